/*
 * Translates logical paths such as "textures/a.dds" into an archive path and an entry name, and
 * back again. The path's first folder chooses between the common table, whose archives are fixed,
 * and the level table, whose archives lie in a folder named after the level. The forward functions
 * write into the caller's MappedBuffers without allocating, and mapLogicalPath copies the result
 * into strings. Rows are tried in order and the first match wins, which the way back depends on
 * where several rows share an archive.
 */
#include "data/archive/mount_tables.h"

#include <array>
#include <cstring>

#include "base/text.h"
#include "data/archive/name_index.h"
#include "data/archive/safe_path.h"

namespace halvren::data {

namespace {

// The entry name is entryTemplate followed by the path after the prefix, with backslashes:
// "textures/a/b.dds" becomes "gfx_3d\textures\a\b.dds" in common/other.dat. For
// logicalPathOfEntry, a row with a narrower template or a suffix must stand before the wider rows
// of the same archive, or the wider one takes its entries.
struct CommonRow {
    std::string_view prefix;
    std::string_view archive;
    std::string_view entryTemplate;
    std::string_view suffix;  // empty: none required
};

// Each prefix is one folder name and its "/" (mapLogicalPathInto relies on it).
constexpr std::array<CommonRow, 9> commonRows{{
    {"textures/", "common/other.dat", "gfx_3d\\textures\\", ""},
    {"effects/", "common/other.dat", "gfx_3d\\effects\\", ""},
    {"models/", "common/other.dat", "gfx_3d\\", ""},
    {"fonts/", "common/other.dat", "", ".fnt"},
    {"other/", "common/other.dat", "", ""},
    {"sprites/", "common/sprite.dat", "", ""},
    {"sounds/", "common/sound.dat", "", ""},
    {"music/", "common/voice.dat", "", ".mp3"},
    {"voice/", "common/voice.dat", "", ""},
}};

constexpr bool isOneFolderPrefix(std::string_view prefix) {
    // The first '/' must also be the last character, so "a/b/" fails. Empty text needs its own
    // test: find gives npos for it, and size() - 1 wraps to that same value.
    return !prefix.empty() && prefix.find('/') == prefix.size() - 1;
}
constexpr bool allOneFolderPrefixes() {
    for (const CommonRow& row : commonRows) {
        if (!isOneFolderPrefix(row.prefix)) return false;
    }
    return true;
}
// A new row whose prefix has no folder or several stops the build here instead of silently never
// matching.
static_assert(allOneFolderPrefixes());

// With `prefix` set, `name` is only the start of what follows the level and the rest is appended
// to the entry name: "levels/arena/background.jpg" gives "background\arena.jpg" in
// arena/sprite.dat. Without it, `name` must match completely: "levels/arena/walk.wm" gives
// "arena.wm" in arena/other.dat. The catch-all "files/" comes last so that the way back prefers
// the named files.
struct LevelRow {
    std::string_view name;
    bool prefix;
    std::string_view archiveFile;
    std::string_view entryTemplate;  // "{l}" is the level name
};

constexpr std::array<LevelRow, 9> levelRows{{
    {"background.", true, "sprite.dat", "background\\{l}."},
    {"sprites/", true, "sprite.dat", ""},
    {"walk.wm", false, "other.dat", "{l}.wm"},
    {"walk2.wm2", false, "other.dat", "{l}.wm2"},
    {"grid.cm", false, "other.dat", "{l}.cm"},
    {"areas.ar", false, "other.dat", "{l}.ar"},
    {"paths.ap", false, "other.dat", "{l}.ap"},
    {"lights.lts", false, "other.dat", "{l}.lts"},
    {"files/", true, "other.dat", ""},
}};

constexpr std::string_view levelsPrefix = "levels/";
static_assert(isOneFolderPrefix(levelsPrefix));

std::string expandTemplate(std::string_view entryTemplate, std::string_view level) {
    std::string out;
    std::size_t pos = 0;
    while (pos < entryTemplate.size()) {
        std::size_t mark = entryTemplate.find("{l}", pos);
        if (mark == std::string_view::npos) {
            out.append(entryTemplate.substr(pos));
            break;
        }
        out.append(entryTemplate.substr(pos, mark - pos));
        out.append(level);
        // Goes on behind the three characters of "{l}" in the template; the inserted level is not
        // searched, so a "{l}" inside it stays as it is.
        pos = mark + 3;
    }
    return out;
}

void appendReplacing(std::string& out, std::string_view text, char from, char to) {
    for (char c : text) out.push_back(c == from ? to : c);
}

// Equal ASCII case-insensitively, with "/" and "\" the same separator.
bool equalsPathNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char ca = a[i] == '\\' ? '/' : text::lowerAscii(a[i]);
        char cb = b[i] == '\\' ? '/' : text::lowerAscii(b[i]);
        if (ca != cb) return false;
    }
    return true;
}

// Text appended into a fixed buffer; one that does not fit spoils the whole.
class BoundedText {
public:
    // The buffer must have room for mappedTextLimit bytes and outlive the views taken from it.
    explicit BoundedText(char* buffer) : buffer_(buffer) {}
    void append(std::string_view text) {
        // size_ never exceeds the limit, so the subtraction cannot wrap. A text that does not fit
        // is left out whole, yet shorter ones may still be appended after it, so view() means
        // something only while fits() is true.
        if (text.size() > mappedTextLimit - size_) {
            fits_ = false;
            return;
        }
        std::memcpy(buffer_ + size_, text.data(), text.size());
        size_ += text.size();
    }
    // `text` with every '/' written as '\'.
    void appendBackslashed(std::string_view text) {
        // Only the bytes added by this call are rewritten.
        const std::size_t start = size_;
        append(text);
        if (!fits_) return;
        for (std::size_t i = start; i < size_; ++i) {
            if (buffer_[i] == '/') buffer_[i] = '\\';
        }
    }
    // `text` folded to ASCII lower case with every '/' written as '\', eight
    // bytes at a time; false (and nothing appended) when it holds a NUL byte.
    bool appendFoldedBackslashed(std::string_view text) {
        if (text.size() > mappedTextLimit - size_) {
            fits_ = false;
            // False is kept for a NUL byte; text that is too long shows in fits(), which the
            // caller has to ask as well.
            return true;
        }
        char* out = buffer_ + size_;
        std::uint64_t zero = 0;
        std::size_t i = 0;
        for (; i + 8 <= text.size(); i += 8) {
            const std::uint64_t word = wide::load(text.data() + i);
            // Matches are gathered over all words and tested once at the end, which keeps the loop
            // free of branches.
            zero |= wide::bytesEqual(word, 0);
            // The sum below needs 0x80 in each matching byte and 0 elsewhere: shifted right by 7
            // that is 1, and times 0x73 it gives 0x73 in just the slash bytes, where 0x2F ^ 0x73 =
            // 0x5C.
            const std::uint64_t slashes = wide::bytesEqual(word, '/');
            // '/' (0x2F) and '\' (0x5C) differ in 0x73; fold first, as neither is a letter.
            const std::uint64_t mended = wide::lowerWord(word) ^ ((slashes >> 7) * ('/' ^ '\\'));
            std::memcpy(out + i, &mended, 8);
        }
        // The last bytes, at most seven, go one at a time so that nothing is read or written past
        // the text's length.
        for (; i < text.size(); ++i) {
            const char c = text[i];
            zero |= c == '\0';
            out[i] = c == '/' ? '\\' : text::lowerAscii(c);
        }
        // size_ has not moved yet, so the bytes already written stay outside view().
        if (zero != 0) return false;
        size_ += text.size();
        return true;
    }
    // Does what expandTemplate does, but into the fixed buffer; a piece that does not fit clears
    // fits_.
    void appendTemplate(std::string_view entryTemplate, std::string_view level) {
        std::size_t pos = 0;
        while (pos < entryTemplate.size()) {
            std::size_t mark = entryTemplate.find("{l}", pos);
            if (mark == std::string_view::npos) {
                append(entryTemplate.substr(pos));
                return;
            }
            append(entryTemplate.substr(pos, mark - pos));
            append(level);
            pos = mark + 3;
        }
    }
    bool fits() const { return fits_; }
    std::string_view view() const { return {buffer_, size_}; }

private:
    char* buffer_;
    std::size_t size_ = 0;
    bool fits_ = true;
};

// Both views point into the caller's buffers. The flag for a fixed archive is not set, as a
// level's archive path is built anew for each call.
std::optional<MappedView> finished(const BoundedText& archive, const BoundedText& entry) {
    if (!archive.fits() || !entry.fits()) return std::nullopt;
    return MappedView{archive.view(), entry.view()};
}

// `lowered` must be as long as `path`, since positions found in one are used in the other. The
// archive path takes the level as it was written and the entry name takes it from `lowered`: a
// folded "levels/Arena/walk.wm" gives "Arena/other.dat" and "arena.wm".
std::optional<MappedView> mapLevelPath(std::string_view path, std::string_view lowered, MappedBuffers& buffers) {
    std::string_view afterPrefix = path.substr(levelsPrefix.size());
    std::size_t slash = afterPrefix.find('/');
    // Refuses a path with nothing after the level and one with an empty level, such as
    // "levels//walk.wm".
    if (slash == std::string_view::npos || slash == 0) return std::nullopt;
    std::string_view level = afterPrefix.substr(0, slash);
    // The level name becomes a folder under `dat`.
    if (!isSafePathComponent(level)) return std::nullopt;
    std::string_view rest = afterPrefix.substr(slash + 1);
    // Where `rest` begins in the full path: 7 + 5 + 1 = 13 for "levels/arena/".
    const std::size_t restStart = levelsPrefix.size() + slash + 1;
    for (const LevelRow& row : levelRows) {
        bool fits = row.prefix ? text::startsWith(rest, row.name) : rest == row.name;
        if (!fits) continue;
        BoundedText archive(buffers.archivePath);
        archive.append(level);
        archive.append("/");
        archive.append(row.archiveFile);
        BoundedText entry(buffers.entryName);
        entry.appendTemplate(row.entryTemplate, lowered.substr(levelsPrefix.size(), slash));
        // For a row that matches completely nothing is left here, and the append adds no bytes.
        entry.appendBackslashed(lowered.substr(restStart + row.name.size()));
        return finished(archive, entry);
    }
    return std::nullopt;
}

}  // namespace

// `lowered` supplies the text of the entry name and must match `path` in length; passing `path`
// itself keeps its case. Folder prefixes are compared exactly, so "Textures/" finds no row.
std::optional<MappedView> mapLogicalPathInto(std::string_view path, std::string_view lowered,
                                             MappedBuffers& buffers) {
    // Every row's prefix is one folder name and its "/": the path's first
    // folder picks the row, most rows failing on the size alone.
    const std::size_t slash = path.find('/');
    if (slash == std::string_view::npos) return std::nullopt;
    const std::string_view head = path.substr(0, slash + 1);
    if (path.size() > levelsPrefix.size() && head == levelsPrefix) {
        return mapLevelPath(path, lowered, buffers);
    }
    for (const CommonRow& row : commonRows) {
        if (head != row.prefix) continue;
        if (!row.suffix.empty() && !text::endsWithNoCase(path, row.suffix)) continue;
        BoundedText entry(buffers.entryName);
        entry.append(row.entryTemplate);
        entry.appendBackslashed(lowered.substr(row.prefix.size()));
        if (!entry.fits()) return std::nullopt;
        // The archive view is the table's own text, not a copy in the buffers; the flag tells
        // callers that it outlives them and may be recognized by its address.
        return MappedView{row.archive, entry.view(), true};
    }
    return std::nullopt;
}

// Gives what mapLogicalPathInto gives for a folded copy of the path, but common rows fold while
// copying and need no second buffer. A NUL byte in the folded part gives none.
std::optional<MappedView> mapLogicalPathFolding(std::string_view path, MappedBuffers& buffers) {
    const std::size_t slash = path.find('/');
    if (slash == std::string_view::npos) return std::nullopt;
    const std::string_view head = path.substr(0, slash + 1);
    if (path.size() > levelsPrefix.size() && head == levelsPrefix) {
        // May end with this block, because mapLevelPath copies what it needs into `buffers`.
        char lowered[2 * mappedTextLimit];
        if (path.size() > sizeof lowered || !foldLowerAscii(path, lowered)) return std::nullopt;
        return mapLevelPath(path, std::string_view(lowered, path.size()), buffers);
    }
    for (const CommonRow& row : commonRows) {
        if (head != row.prefix) continue;
        if (!row.suffix.empty() && !text::endsWithNoCase(path, row.suffix)) continue;
        BoundedText entry(buffers.entryName);
        entry.append(row.entryTemplate);
        if (!entry.appendFoldedBackslashed(path.substr(row.prefix.size())) || !entry.fits()) return std::nullopt;
        return MappedView{row.archive, entry.view(), true};
    }
    return std::nullopt;
}

std::optional<MappedPath> mapLogicalPath(std::string_view path) {
    MappedBuffers buffers;
    // The path stands in for its own lowered form, so the entry name keeps the caller's case.
    auto mapped = mapLogicalPathInto(path, path, buffers);
    if (!mapped) return std::nullopt;
    return MappedPath{std::string(mapped->archivePath), std::string(mapped->entryName)};
}

// Several logical paths can lead to one entry, and the first matching row decides which is
// returned: "gfx_3d\textures\a.dds" in common/other.dat gives "textures/a.dds", not
// "models/textures/a.dds".
std::optional<std::string> logicalPathOfEntry(std::string_view archivePath, std::string_view entryName) {
    std::size_t separator = archivePath.find_first_of("/\\");
    if (separator == std::string_view::npos) return std::nullopt;
    std::string result;
    // 6 is the length of "common". An archive in that folder is matched against the common rows
    // alone and never taken for a level of that name.
    if (separator == 6 && text::equalsNoCase(archivePath.substr(0, 6), "common")) {
        for (const CommonRow& row : commonRows) {
            if (!equalsPathNoCase(archivePath, row.archive)) continue;
            if (!row.suffix.empty() && !text::endsWithNoCase(entryName, row.suffix)) continue;
            std::string_view prefix = row.entryTemplate;  // common rows are all prefix rows
            if (!text::startsWithNoCase(entryName, prefix)) continue;
            result = std::string(row.prefix);
            appendReplacing(result, entryName.substr(prefix.size()), '\\', '/');
            break;
        }
    } else {
        std::string_view level = archivePath.substr(0, separator);
        std::string_view archiveFile = archivePath.substr(separator + 1);
        for (const LevelRow& row : levelRows) {
            if (!equalsPathNoCase(archiveFile, row.archiveFile)) continue;
            // The template is expanded with the level from the archive path, so "arena.wm" in
            // arena/other.dat gives "levels/arena/walk.wm", while "cave.wm" there falls through to
            // "levels/arena/files/cave.wm".
            std::string expanded = expandTemplate(row.entryTemplate, level);
            std::string_view remainder;
            if (row.prefix) {
                if (!text::startsWithNoCase(entryName, expanded)) continue;
                remainder = entryName.substr(expanded.size());
            } else if (!text::equalsNoCase(entryName, expanded)) {
                continue;
            }
            result = text::cat(levelsPrefix, level, "/", row.name);
            appendReplacing(result, remainder, '\\', '/');
            break;
        }
    }
    // Every row puts its own non-empty prefix into the result, so an empty one means that no row
    // matched.
    if (result.empty() || result.size() > mappedTextLimit) return std::nullopt;
    return result;
}

}  // namespace halvren::data
