/*
 * Loads the numbered texts from one archive and builds the entity table from class and hero
 * entries in several others. Each chosen entry goes from its archive bytes through a name filter
 * and an id scan into an EntityEntry, and the collected entries are cut down to install rows
 * handed over in a single call. The texts come first, and failing to load them does not hold up
 * the table. An error while scanning means no table is installed at all, whereas a folder whose
 * archive won't open is just passed over.
 */
#include "classic/classic_entities.h"

#include <cmath>
#include <memory>
#include <new>
#include <vector>

#include "classic/classic_texts.h"
#include "base/log.h"
#include "base/memory_boundary.h"
#include "base/text.h"
#include "classic/build_entity_table.h"
#include "classic/classic_id.h"
#include "classic/entity_table.h"
#include "classic/folder_names.h"
#include "data/archive/dat_archive.h"
#include "data/level/row_cache_generation.h"

namespace halvren::classic {

namespace {

constexpr std::string_view kOtherDat = "common/other.dat";
constexpr std::string_view kClassesFolder = "classes\\";

// An empty secondExtension means there is none. classEntryForm has to skip it explicitly, because
// every name ends with the empty string.
struct GroupForm {
    std::string_view prefix;
    std::string_view extension;
    std::string_view secondExtension;
};

// The position in this array is the group number, so the order must stay in step with kGroupKinds
// and with the bound of 5 in classEntryForm.
constexpr GroupForm kGroupForms[] = {
    {"ft_", ".ss", ""}, {"cw_", ".s", ""}, {"ca_", ".s", ""}, {"ci_", ".s", ""}, {"wp_", ".s", ".ss"},
};

// Indexed by group, with one more element than kGroupForms: index 5 is the group scanHeroes gives
// to .hro entries, and it maps to kind 0. Groups 1 and 4 share kind 2, groups 2 and 3 share kind
// 3.
constexpr std::uint8_t kGroupKinds[] = {1, 2, 3, 3, 2, 0};

// Every failure just leaves without installing. The catch sits inside the open archive's scope, so
// running out of memory while building the table still reaches the close at the end.
void loadTexts(const std::string& datFolder) {
    auto lang = data::openDatArchive(datFolder, "common/lang.dat");
    if (!lang) return;
    const data::DatEntry* entry = lang->findEntry("string.tab");
    if (entry) {
        auto bytes = data::readArchiveEntry(*lang, *entry);
        if (bytes) {
            try {
                ClassicTextTable table;
                // Behind a pointer the string keeps its address when the table is moved on, so
                // whatever in the texts refers to these bytes stays valid. A short string held
                // directly could change address with the move.
                table.bytes = std::make_unique<const std::string>(std::move(*bytes));
                auto texts = readNumberedTexts(*table.bytes);
                if (texts) {
                    table.texts = std::move(*texts);
                    installClassicTexts(std::move(table));
                    data::nextRowCacheGeneration();
                }
            } catch (const std::bad_alloc&) {
                // Without the texts the names stay as they are; play goes on.
            }
        }
    }
    data::closeDatArchive(*lang);
}

// Class texts of common/other.dat by entry name, for the "#include " search.
classic::ClassTextLookup classLookup(const data::DatArchive& other) {
    // The lambda holds only a reference, so the archive must stay open and in place as long as the
    // lookup is used. buildEntities closes it after the last hero scan for that reason.
    return [&other](std::string_view entryName) -> std::optional<std::string> {
        const data::DatEntry* entry = other.findEntry(entryName);
        if (!entry) return std::nullopt;
        auto bytes = data::readArchiveEntry(other, *entry);
        if (!bytes) return std::nullopt;
        return std::move(bytes).value();
    };
}

// The first entry that can't be read or made ends the scan with its error. Entries whose names fit
// no group are skipped before their bytes are read.
Status scanClasses(const data::DatArchive& other, std::vector<classic::EntityEntry>& entries) {
    const classic::ClassTextLookup lookup = classLookup(other);
    for (const data::DatEntry& entry : other.entries) {
        const auto form = classEntryForm(entry.name);
        if (!form) continue;
        HV_TRY_ASSIGN(std::string textBytes, data::readArchiveEntry(other, entry));
        // Groups 0 and 4 may take their id from includes, up to 4 levels down; groups 1 to 3 count
        // only an id in their own text. Having no id is not an error, and the table then gets 0.
        const std::optional<std::uint32_t> id = (form->group == 0 || form->group == 4)
                                            ? classic::classicIdOfClass(lookup, textBytes, 4)
                                            : classic::scanClassicId(textBytes);
        HV_TRY_ASSIGN(classic::EntityEntry made, classic::makeEntityEntry(form->group, kOtherDat, entry.name,
                                                                          form->namePart, id, textBytes, false));
        entries.push_back(std::move(made));
    }
    return {};
}

// The lookup is passed in apart from the archive because buildEntities always gives the one over
// common/other.dat: heroes from a folder's archive resolve their includes there, not in their own
// archive.
Status scanHeroes(const data::DatArchive& archive, std::string_view archivePath, const classic::ClassTextLookup& lookup,
                  std::vector<classic::EntityEntry>& entries) {
    for (const data::DatEntry& entry : archive.entries) {
        if (!text::endsWithNoCase(entry.name, ".hro")) continue;
        HV_TRY_ASSIGN(std::string textBytes, data::readArchiveEntry(archive, entry));
        const std::optional<std::uint32_t> id = classic::classicIdOfClass(lookup, textBytes, 4);
        std::string_view namePart = entry.name;
        const std::size_t slash = namePart.rfind('\\');
        if (slash != std::string_view::npos) namePart.remove_prefix(slash + 1);
        // Drops ".hro", which the check above guarantees is there. The extension holds no
        // backslash, so cutting the folder first can't leave fewer than 4 characters: "a\b.hro"
        // becomes "b.hro", then "b".
        namePart.remove_suffix(4);
        HV_TRY_ASSIGN(classic::EntityEntry made,
                      classic::makeEntityEntry(5, archivePath, entry.name, namePart, id, textBytes, false));
        entries.push_back(std::move(made));
    }
    return {};
}

// Scan errors are kept in status instead of being returned at once, so that both the folder
// archives and the common one are closed before the error goes out.
Status buildEntities(const std::string& datFolder, const std::vector<std::string>& folders) {
    HV_TRY_ASSIGN(data::DatArchive other, data::openDatArchive(datFolder, kOtherDat));
    std::vector<classic::EntityEntry> entries;
    Status status = scanClasses(other, entries);
    if (status) {
        const classic::ClassTextLookup lookup = classLookup(other);
        status = scanHeroes(other, kOtherDat, lookup, entries);
        for (std::size_t i = 0; status && i < folders.size(); ++i) {
            auto path = classic::otherDatPath(folders[i]);
            if (!path) continue;
            auto archive = data::openDatArchive(datFolder, *path);
            if (!archive) continue;
            status = scanHeroes(*archive, *path, lookup, entries);
            data::closeDatArchive(*archive);
        }
    }
    data::closeDatArchive(other);
    HV_TRY(status);

    std::vector<classic::EntityInstall> installs;
    installs.reserve(entries.size());
    // Rows keep the scan order: classes, then the common heroes, then each folder's heroes.
    // Duplicates are not filtered here.
    for (const classic::EntityEntry& e : entries) {
        installs.push_back({e.displayName, classicIdForTable(e.classicId), entityKindOfGroup(e.group)});
    }
    return classic::installEntityTable(installs);
}

}  // namespace

// For "classes\wp_axe.ss" the rest is "wp_axe.ss": it fails ".s", since its last two characters
// are "ss", then matches ".ss" and gives group 4 with name part "axe".
std::optional<ClassEntryForm> classEntryForm(std::string_view entryName) {
    if (!text::startsWithNoCase(entryName, kClassesFolder)) return std::nullopt;
    const std::string_view rest = entryName.substr(kClassesFolder.size());
    for (std::uint8_t group = 0; group < 5; ++group) {
        const GroupForm& form = kGroupForms[group];
        if (!text::startsWithNoCase(rest, form.prefix)) continue;
        for (std::string_view extension : {form.extension, form.secondExtension}) {
            if (extension.empty() || !text::endsWithNoCase(rest, extension)) continue;
            // The extra 1 demands at least one character of name: "ft_.ss" has 6 characters where
            // 7 are needed, so it is refused.
            if (rest.size() < form.prefix.size() + extension.size() + 1) continue;
            const std::string_view body = rest.substr(form.prefix.size());
            return ClassEntryForm{group, body.substr(0, body.rfind('.'))};
        }
    }
    return std::nullopt;
}

std::uint8_t entityKindOfGroup(std::uint8_t group) { return group < 6 ? kGroupKinds[group] : 4; }

// An id that is really 0 and a missing one look the same from here on.
std::uint32_t classicIdForTable(std::optional<std::uint32_t> id) { return id.value_or(0); }

void loadClassicTextsAndEntities(const std::string& datFolder) {
    loadTexts(datFolder);
    // The table's build is a boundary: without it play goes on.
    const Status built = withMemoryBoundary([&] {
        // A failed folder listing counts as an empty one, so the classes and common heroes still
        // make a table.
        std::vector<std::string> folders = classic::listFolderNames(datFolder).valueOr({});
        return buildEntities(datFolder, folders);
    });
    if (!built) logWarningf("entities: ", errorName(built.error()));
}

void loadTextsAndEntities(const std::string& datFolder, bool projectLoaded) {
    if (projectLoaded) {
        buildEntityTable();
        return;
    }
    loadClassicTextsAndEntities(datFolder);
}

}  // namespace halvren::classic
