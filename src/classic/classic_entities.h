#pragma once

// How a class file's entry names and groups map onto entity kinds and classic ids.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace halvren::classic {

// The class-file group of an entry name under "classes\" (0 fighter ft_*.ss,
// 1 cw_*.s, 2 ca_*.s, 3 ci_*.s, 4 wp_*.s or .ss) and its name part between
// the prefix and the last dot; nothing for any other name.
struct ClassEntryForm {
    std::uint8_t group = 0;
    std::string_view namePart;
};
std::optional<ClassEntryForm> classEntryForm(std::string_view entryName);

// The installed kind of a group (0 hero, 1 fighter, 2 weapon, 3 item).
std::uint8_t entityKindOfGroup(std::uint8_t group);

// A classic id as the table keeps it: 0 when absent.
std::uint32_t classicIdForTable(std::optional<std::uint32_t> id);

// For Vardun's own data: reads the numbered texts of common/lang.dat (with
// the edition language) and builds and installs the entity table from the
// class and hero files. Never fails; problems are logged as "entities: ".
void loadClassicTextsAndEntities(const std::string& datFolder);

// Texts, classes and the entity table at start: for a package or project
// through buildEntityTable, else from Vardun's archives in the `dat` folder.
void loadTextsAndEntities(const std::string& datFolder, bool projectLoaded);

}  // namespace halvren::classic
