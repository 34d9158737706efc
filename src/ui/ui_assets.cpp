/*
 * Loads the images, fonts and texts of the game, inventory, safe and menu screens, and releases
 * them again. Each screen owns its asset roots and thus its own archive cache, and its loader
 * either fills the struct and sets present last or releases what it had loaded. Required parts
 * stop the load on failure, while optional ones stay empty. The game and inventory screens borrow
 * the small and system fonts, so loadUiFonts has to run first and its result has to outlive them.
 * The inventory loader also needs the classic texts to be installed beforehand.
 */
#include "ui/ui_assets.h"

#include <new>
#include <utility>

#include <stb_image.h>

#include "base/embedded.h"
#include "base/log.h"
#include "base/line_reader.h"
#include "base/text.h"
#include "data/archive/asset_reader.h"
#include "data/archive/dat_archive.h"
#include "data/archive/mount_tables.h"
#include "data/image/texture_3df.h"
#include "data/image/ui_fonts.h"
#include "data/image/texture_3df_loader.h"

namespace halvren::ui {

namespace {

constexpr std::string_view kSpriteDat = "common/sprite.dat";
constexpr std::string_view kOtherDat = "common/other.dat";

// The folder is the one root and so comes first, which openCommonArchive and loadCreditsFonts rely
// on when they take the front root as an ArchivesRoot.
data::AssetRoots archivesRoots(const std::string& datFolder) {
    data::AssetRoots roots;
    roots.roots.push_back(data::ArchivesRoot{datFolder, {}});
    return roots;
}

// Opens an archive through the roots' cache; a missing one is FileNotFound.
Status openCommonArchive(data::AssetRoots& roots, std::string_view path) {
    auto& root = std::get<data::ArchivesRoot>(roots.roots.front());
    HV_TRY_ASSIGN(const data::DatArchive* archive, data::openArchiveCached(root, path));
    if (!archive) return Error::FileNotFound;
    return {};
}

// keepPixels leaves the decoded pixels in the set beside the textures; a set without them can be
// drawn but gives drawIconFrame nothing to build a shadow from.
Result<data::TextureSet> loadImage(data::AssetRoots& roots, SDL_Renderer* renderer, std::string_view path,
                                   bool keepPixels) {
    HV_TRY_ASSIGN(const std::string bytes, data::readAsset(roots, path));
    return data::loadImageAsset(renderer, path, bytes, keepPixels);
}

// An optional image: empty when it cannot be read or decoded.
data::TextureSet optionalImage(data::AssetRoots& roots, SDL_Renderer* renderer, std::string_view path) {
    auto set = loadImage(roots, renderer, path, true);
    return set ? std::move(*set) : data::TextureSet{};
}

// A missing table and one that cannot be parsed both come back as errors. The callers choose
// whether that is fatal, as for the safe's font, or an empty table, as for the hp font.
Result<data::FontRects> loadGlyphTable(data::AssetRoots& roots, std::string_view name) {
    HV_TRY_ASSIGN(const std::string path, data::fontTablePath(name));
    HV_TRY_ASSIGN(const std::string bytes, data::readAsset(roots, path));
    return data::parseFontRects(bytes);
}

data::RgbaImage zeroedImage(std::uint32_t width, std::uint32_t height) {
    auto made = data::makeRgbaImage(width, height);
    return made ? std::move(*made) : data::RgbaImage{};  // valueOr would copy the pixels
}

platform::TextureHandle plateTexture(SDL_Renderer* renderer) {
    const auto png = findEmbeddedAsset("ui/plate.png");
    if (!png) return nullptr;
    int w = 0, h = 0, channels = 0;
    // The final 4 makes stb_image return RGBA whatever the file holds, matching the four bytes per
    // pixel that the copy below relies on.
    stbi_uc* pixels = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(png->data()), static_cast<int>(png->size()),
                                            &w, &h, &channels, 4);
    if (!pixels) return nullptr;
    auto image = data::makeRgbaImage(static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h));
    platform::TextureHandle texture;
    if (image) {
        std::copy(pixels, pixels + image->pixels.size(), image->pixels.begin());
        if (auto made = data::createLinearTexture(renderer, *image)) texture = std::move(*made);
    }
    // Reached whether or not the image and texture were made, so the decoder's buffer is freed on
    // both paths.
    stbi_image_free(pixels);
    return texture;
}

platform::TextureHandle messageAtlas(SDL_Renderer* renderer, data::AssetRoots& roots, std::string_view name) {
    auto path = data::texture3dfPath(text::cat(name, ".3df"), 256);
    if (!path) return nullptr;
    auto bytes = data::readAsset(roots, *path);
    if (!bytes) return nullptr;
    auto image = data::decode3dfImage(*bytes);
    if (!image) return nullptr;
    auto made = data::createLinearTexture(renderer, *image);
    if (!made) return nullptr;
    platform::TextureHandle texture = std::move(*made);
    // With additive blending black texels leave the screen unchanged. An atlas that cannot be set
    // to it is dropped rather than drawn with another blend mode.
    if (!SDL_SetTextureBlendMode(texture.get(), SDL_BLENDMODE_ADD)) {
        logSdlError();
        return nullptr;
    }
    return texture;
}

// Layers the localized font over the base one: page 0 is the base and page 1 the localized atlas.
// A code present in both ends with the localized glyph and pageOf 1, and a code found in the base
// alone keeps pageOf 0.
void loadMessageFont(GameUi& ui, SDL_Renderer* renderer, const UiAssetNames& names, std::uint32_t language) {
    std::vector<std::string> fontNames;
    if (auto base = data::bitmapFontBaseName(names.msgFont)) fontNames.push_back(*base);
    else return;
    if (auto localized = data::localizedFontName(names.msgFont, language); localized && *localized) {
        fontNames.push_back(**localized);
    }
    for (std::uint8_t i = 0; i < fontNames.size(); ++i) {
        if (auto table = loadGlyphTable(ui.roots, fontNames[i])) {
            for (std::size_t code = 0; code < 256; ++code) {
                if (!(*table)[code].present) continue;
                ui.messageFont.text.glyphs[code] = (*table)[code];
                ui.messageFont.text.pageOf[code] = i;
            }
        }
        ui.messageFont.atlases[i] = messageAtlas(renderer, ui.roots, fontNames[i]);
        // A borrowed pointer: the atlas handle beside it owns the texture. It is null when the
        // atlas could not be loaded, even if the glyph table was.
        ui.messageFont.text.pages[i] = ui.messageFont.atlases[i].get();
    }
}

// Stops at the first required part that fails and leaves the struct half filled; loadInventoryUi
// then releases it. Tables already put into shared stay there, as the release does not touch them.
Status fillInventoryUi(InventoryUi& ui, SharedUiAssets& shared, SDL_Renderer* renderer, const std::string& datFolder,
                       const UiAssetNames& names) {
    ui.roots = archivesRoots(datFolder);
    HV_TRY(openCommonArchive(ui.roots, kSpriteDat));
    HV_TRY(openCommonArchive(ui.roots, kOtherDat));
    const data::UiFonts& fonts = shared.fonts;
    if (!fonts.small || !fonts.system) return Error::NotFound;
    // Pointers into shared.fonts, so the fonts must not be replaced while this UI is in use.
    ui.smallFont = &fonts.small->font;
    ui.systemFont = &fonts.system->font;

    ui.texts = classic::currentClassicTexts();
    if (!ui.texts) return Error::NotFound;
    {
        HV_TRY_ASSIGN(data::DatArchive lang, data::openDatArchive(datFolder, "common/lang.dat"));
        auto readTable = [&](std::string_view entryName, std::string_view marker) -> Result<data::InfTable> {
            const data::DatEntry* entry = lang.findEntry(entryName);
            if (!entry) return Error::NotFound;
            auto bytes = data::readArchiveEntry(lang, *entry);
            if (!bytes) return Error::NotFound;
            return data::readInfTable(*bytes, marker);
        };
        auto items = readTable("items.inf", "ITEM_EXAMINE:");
        auto areas = readTable("activeareas.inf", "AREA_EXAMINE:");
        // Closed before either result is looked at, so the early return for a failed items table
        // does not leave the archive open.
        data::closeDatArchive(lang);
        if (!items) return items.error();
        shared.examine = std::move(*items);
        shared.areaExamine = areas ? std::move(*areas) : data::InfTable{};
    }
    HV_TRY_ASSIGN(ui.buffer, data::makeRgbaImage(640, 480));
    HV_TRY_ASSIGN(ui.inventory, loadImage(ui.roots, renderer, names.inventory, true));
    ui.itemList = optionalImage(ui.roots, renderer, names.itemList);
    ui.giveMan = optionalImage(ui.roots, renderer, names.giveMan);
    ui.examine = optionalImage(ui.roots, renderer, names.examine);
    ui.examineBox = optionalImage(ui.roots, renderer, names.examineBox);
    ui.atlas = optionalImage(ui.roots, renderer, names.atlas);
    ui.hpFont = loadGlyphTable(ui.roots, names.hpFont).valueOr(data::FontRects{});
    ui.secondBuffer = zeroedImage(640, 480);
    ui.present = true;
    return {};
}

// Each step here is required, unlike in the inventory: without the safe's image, atlas or font the
// whole screen is released.
Status fillSafeUi(SafeUi& ui, SDL_Renderer* renderer, const std::string& datFolder, const UiAssetNames& names) {
    ui.roots = archivesRoots(datFolder);
    HV_TRY(openCommonArchive(ui.roots, kSpriteDat));
    HV_TRY(openCommonArchive(ui.roots, kOtherDat));
    HV_TRY_ASSIGN(ui.safe, loadImage(ui.roots, renderer, names.safe, true));
    HV_TRY_ASSIGN(ui.atlas, loadImage(ui.roots, renderer, names.atlas, false));
    HV_TRY_ASSIGN(ui.safeFont, loadGlyphTable(ui.roots, names.safeFont));
    ui.present = true;
    return {};
}

Status composeMenuBlendModes(MenuResources& menu) {
    const auto compose = [](SDL_BlendFactor src, SDL_BlendFactor dst) {
        return SDL_ComposeCustomBlendMode(src, dst, SDL_BLENDOPERATION_ADD, SDL_BLENDFACTOR_ZERO, SDL_BLENDFACTOR_ONE,
                                          SDL_BLENDOPERATION_ADD);
    };
    menu.blendModes = {
        compose(SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE),
        compose(SDL_BLENDFACTOR_ZERO, SDL_BLENDFACTOR_ONE_MINUS_SRC_COLOR),
        compose(SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_COLOR),
        compose(SDL_BLENDFACTOR_DST_COLOR, SDL_BLENDFACTOR_ZERO),
    };
    for (SDL_BlendMode mode : menu.blendModes) {
        if (mode == SDL_BLENDMODE_INVALID) return Error::Sdl;
    }
    return {};
}

// The credits fonts: the base in every slot, then each language's glyphs.
Status loadCreditsFonts(MenuResources& menu, const std::string& datFolder, const UiAssetNames& names) {
    HV_TRY_ASSIGN(const std::string basePath, data::bitmapFontPath(names.creditsFont));
    auto base = data::readAsset(menu.roots, basePath);
    if (!base) {
        // A menu without a credits font is accepted and its font slots stay untouched; a read
        // error of another kind is passed on.
        if (base.error() == Error::NotFound) return {};
        return base.error();
    }
    // Each file's bytes get their own heap string, so a growing fontBuffers does not move them
    // under a font parsed from them.
    menu.fontBuffers.push_back(std::make_unique<std::string>(std::move(*base)));
    HV_TRY_ASSIGN(const data::BitmapFont baseFont, data::parseBitmapFont(*menu.fontBuffers.back()));
    // Filling all slots first means a language without its own file, or with gaps in it, still has
    // the base glyphs.
    menu.creditsFonts.fill(baseFont);
    menu.creditsFontPresent.fill(true);

    auto& root = std::get<data::ArchivesRoot>(menu.roots.roots.front());
    HV_TRY_ASSIGN(const data::DatArchive* other, data::openArchiveCached(root, kOtherDat));
    if (!other) return Error::FileNotFound;
    const std::string prefix = text::cat(names.creditsFont, "_");
    const std::string own = text::cat(names.creditsFont, "_1.fnt");
    (void)datFolder;
    for (const data::DatEntry& entry : other->entries) {
        if (!text::startsWithNoCase(entry.name, prefix) || text::equalsNoCase(entry.name, own)) continue;
        if (entry.name.size() <= prefix.size()) continue;
        // With the built-in name the prefix is 01_credits_ (11 characters), so 01_credits_3.fnt
        // has its digit at index 11 and goes to slot 3. The size check before this keeps the index
        // inside the name.
        const char digit = entry.name[prefix.size()];
        if (digit < '0' || digit > '9') continue;
        const auto logical = data::logicalPathOfEntry(kOtherDat, entry.name);
        if (!logical) continue;
        // Once such an entry is listed, failing to read or parse it fails the menu load, unlike a
        // missing base font.
        HV_TRY_ASSIGN(std::string bytes, data::readAsset(menu.roots, *logical));
        menu.fontBuffers.push_back(std::make_unique<std::string>(std::move(bytes)));
        HV_TRY_ASSIGN(const data::BitmapFont variant, data::parseBitmapFont(*menu.fontBuffers.back()));
        data::BitmapFont& slot = menu.creditsFonts[static_cast<std::size_t>(digit - '0')];
        for (std::size_t code = 0; code < 256; ++code) {
            if (variant.glyphs[code].present) slot.glyphs[code] = variant.glyphs[code];
        }
    }
    return {};
}

// Stricter than optionalImage: a missing file gives an empty set, while a damaged one is an error
// that stops the menu load.
Result<data::TextureSet> imageOrEmpty(data::AssetRoots& roots, SDL_Renderer* renderer, std::string_view path,
                                      bool keepPixels) {
    auto set = loadImage(roots, renderer, path, keepPixels);
    if (!set && set.error() == Error::NotFound) return data::TextureSet{};
    return set;
}

Status fillMenuResources(MenuResources& menu, SDL_Renderer* renderer, const std::string& datFolder,
                         const UiAssetNames& names, std::uint32_t language) {
    HV_TRY_ASSIGN(menu.buffer, data::makeRgbaImage(640, 480));
    HV_TRY(composeMenuBlendModes(menu));
    menu.roots = archivesRoots(datFolder);
    HV_TRY(openCommonArchive(menu.roots, kSpriteDat));
    HV_TRY(openCommonArchive(menu.roots, kOtherDat));
    const data::AssetReader reader = data::assetReaderOf(menu.roots);

    HV_TRY_ASSIGN(const std::string menuBase, data::bitmapFontBaseName(names.menuFont));
    HV_TRY_ASSIGN(const auto menuLocalized, data::localizedFontName(names.menuFont, language));
    // Without a localized name the menu font uses its own name with _1_1 added, while the glow
    // font falls back to its base.
    menu.menuFont = data::loadTextureFont(renderer, reader, menuBase,
                                          menuLocalized ? *menuLocalized : text::cat(names.menuFont, "_1_1"));
    HV_TRY_ASSIGN(const std::string glowBase, data::bitmapFontBaseName(names.menuGlow));
    HV_TRY_ASSIGN(const auto glowLocalized, data::localizedFontName(names.menuGlow, language));
    menu.glowFont = data::loadTextureFont(renderer, reader, glowBase, glowLocalized ? *glowLocalized : glowBase);

    // The position here is the index in menu.textures, from the logo at 0 to the cursor at 7, so
    // the order must match the code that draws them.
    const std::string* textures[8] = {&names.menuLogo, &names.light, &names.circle, &names.flare,
                                      &names.lens,     &names.lens2, &names.arrow,  &names.menuCursor};
    // A texture that cannot be loaded is left out; the menu draws without it.
    for (std::size_t i = 0; i < 8; ++i) {
        if (auto texture = data::loadTexture3df(renderer, reader, *textures[i])) menu.textures[i] = std::move(*texture);
    }

    HV_TRY(loadCreditsFonts(menu, datFolder, names));
    HV_TRY_ASSIGN(menu.save, imageOrEmpty(menu.roots, renderer, names.save, true));
    HV_TRY_ASSIGN(menu.credits, imageOrEmpty(menu.roots, renderer, names.credits, false));

    HV_TRY_ASSIGN(data::DatArchive lang, data::openDatArchive(datFolder, "common/lang.dat"));
    // The archive is required but this entry is not: without it the menu loads with no credits
    // lines.
    if (const data::DatEntry* entry = lang.findEntry(names.creditsText)) {
        auto bytes = data::readArchiveEntry(lang, *entry);
        if (!bytes) {
            data::closeDatArchive(lang);
            return bytes.error();
        }
        // Stored on the heap before it is split, so the text the lines are cut from stays at one
        // address when the menu struct is moved.
        menu.creditsText = std::make_unique<std::string>(std::move(*bytes));
        menu.creditsLines = splitCreditsText(*menu.creditsText, language);
    }
    data::closeDatArchive(lang);
    // Taken after loading, so the time spent on it does not count.
    menu.startTicks = SDL_GetTicks();
    menu.present = true;
    return {};
}

}  // namespace

data::UiFonts loadUiFonts(const std::string& datFolder, const UiAssetNames& names, std::uint32_t language) {
    data::AssetRoots roots = archivesRoots(datFolder);
    data::UiFonts fonts = data::loadUiFonts(data::assetReaderOf(roots), names.smallFont, names.systemFont, language);
    // These roots are temporary: reading is over by now, and closing them keeps no archive open
    // for the fonts.
    data::closeAssetRoots(roots);
    return fonts;
}

void loadDialogueFont(DialogueFont& dialogue, const std::string& datFolder, const UiAssetNames& names,
                      std::uint32_t language) {
    data::AssetRoots roots = archivesRoots(datFolder);
    auto loaded = data::loadBitmapFont(data::assetReaderOf(roots), names.dialogFont, language);
    // Closed before the result is checked, so a missing font does not leave the archives open.
    data::closeAssetRoots(roots);
    // Silent, as this block's record says: no font leaves the record empty.
    if (!loaded) return;
    std::unique_ptr<data::OwnedBitmapFont> font = std::move(*loaded);
    for (std::size_t code = 0; code < 256; ++code) {
        const data::BitmapGlyph& glyph = font->font.glyphs[code];
        dialogue.widthPresent[code] = glyph.present;
        // An absent glyph gets width 0, and widthPresent tells it apart from a glyph that is
        // really zero wide.
        dialogue.widths[code] = glyph.present ? static_cast<std::int32_t>(glyph.width) : 0;
    }
    dialogue.font = std::move(font);
    dialogue.present = true;
}

// The panel is the one required part. Without it the UI is released and no warning is logged here,
// in contrast to the other three screens; the rest may be empty or null.
void loadGameUi(GameUi& ui, const data::UiFonts& fonts, SDL_Renderer* renderer, const std::string& datFolder,
                const UiAssetNames& names, std::uint32_t language) {
    ui.roots = archivesRoots(datFolder);
    auto panel = openCommonArchive(ui.roots, kSpriteDat) ? loadImage(ui.roots, renderer, names.panel, true)
                                                         : Result<data::TextureSet>(Error::FileNotFound);
    if (!panel) {
        releaseGameUi(ui);
        return;
    }
    ui.panel = std::move(*panel);
    ui.panel.shadows.resize(ui.panel.textures.size());  // the empty-hands icon casts one
    ui.plate = plateTexture(renderer);
    ui.cursor = optionalImage(ui.roots, renderer, names.cursor);
    ui.fighterInfo = optionalImage(ui.roots, renderer, names.fighterInfo);
    ui.border = optionalImage(ui.roots, renderer, names.border);
    ui.spinner = optionalImage(ui.roots, renderer, names.spinner);
    ui.atlas = optionalImage(ui.roots, renderer, names.atlas);
    ui.skills = optionalImage(ui.roots, renderer, names.skills);
    ui.intro = optionalImage(ui.roots, renderer, names.intro);
    ui.heroStats = optionalImage(ui.roots, renderer, names.heroStats);
    ui.dialogBox = optionalImage(ui.roots, renderer, names.dialogBox);
    ui.report = optionalImage(ui.roots, renderer, names.report);
    ui.itemList = optionalImage(ui.roots, renderer, names.itemList);
    ui.scrollbar = optionalImage(ui.roots, renderer, names.scrollbar);
    ui.hpFont = loadGlyphTable(ui.roots, names.hpFont).valueOr(data::FontRects{});
    ui.smallFont = fonts.small ? &fonts.small->font : nullptr;
    ui.systemFont = fonts.system ? &fonts.system->font : nullptr;
    ui.strip = zeroedImage(640, 68);
    loadMessageFont(ui, renderer, names, language);
    ui.frame = zeroedImage(640, 480);
    ui.present = true;
}

void loadInventoryUi(InventoryUi& ui, SharedUiAssets& shared, SDL_Renderer* renderer, const std::string& datFolder,
                     const UiAssetNames& names) {
    const Status status = fillInventoryUi(ui, shared, renderer, datFolder, names);
    if (status) return;
    logWarningf("inventory: ", errorName(status.error()));
    releaseInventoryUi(ui);
}

void loadSafeUi(SafeUi& ui, SDL_Renderer* renderer, const std::string& datFolder, const UiAssetNames& names) {
    const Status status = fillSafeUi(ui, renderer, datFolder, names);
    if (status) return;
    logWarningf("safe: ", errorName(status.error()));
    releaseSafeUi(ui);
}

void loadMenuResources(MenuResources& menu, SDL_Renderer* renderer, const std::string& datFolder,
                       const UiAssetNames& names, std::uint32_t language) {
    const Status status = fillMenuResources(menu, renderer, datFolder, names, language);
    if (status) return;
    logWarningf("menu: ", errorName(status.error()));
    releaseMenuResources(menu);
}

// Also runs on a half-loaded UI, as when the panel fails. Textures and caches go before the roots,
// and the final assignment clears present and the borrowed font pointers so nothing stale is left.
void releaseGameUi(GameUi& ui) {
    for (data::TextureSet* set : {&ui.panel, &ui.cursor, &ui.fighterInfo, &ui.border, &ui.spinner, &ui.atlas, &ui.skills,
                                  &ui.intro, &ui.heroStats, &ui.dialogBox, &ui.report, &ui.itemList, &ui.scrollbar}) {
        data::freeTextureSet(*set);
    }
    freeIconCache(ui.icons);
    clearTextCache(ui.textCache);
    ui.gameOverBackground.reset();
    data::closeAssetRoots(ui.roots);
    ui = GameUi{};
}

void releaseInventoryUi(InventoryUi& ui) {
    for (data::TextureSet* set : {&ui.inventory, &ui.itemList, &ui.giveMan, &ui.examine, &ui.examineBox, &ui.atlas}) {
        data::freeTextureSet(*set);
    }
    freeIconCache(ui.itemIcons);
    data::closeAssetRoots(ui.roots);
    ui = InventoryUi{};
}

void releaseSafeUi(SafeUi& ui) {
    data::freeTextureSet(ui.safe);
    data::freeTextureSet(ui.atlas);
    data::closeAssetRoots(ui.roots);
    ui = SafeUi{};
}

// The final assignment drops the credits text together with the lines cut from it, and the credits
// fonts together with their buffers.
void releaseMenuResources(MenuResources& menu) {
    data::freeTextureFont(menu.menuFont);
    data::freeTextureFont(menu.glowFont);
    data::freeTextureSet(menu.save);
    data::freeTextureSet(menu.credits);
    data::closeAssetRoots(menu.roots);
    menu = MenuResources{};
}

// A line starting with # and a digit sets the language of the lines after it and is not itself
// kept. The lines "#2", "Music: A" and "End" give two entries, both with language 2, the first
// flagged for its colon. Just one digit is read, so "#12" means 1.
std::vector<CreditsLine> splitCreditsText(std::string_view text, std::uint32_t editionLanguage) {
    std::vector<CreditsLine> lines;
    // Lines before the first marker take the edition's language, with 0 treated as 1.
    std::uint8_t language = static_cast<std::uint8_t>(editionLanguage == 0 ? 1 : editionLanguage);
    text::LineReader reader(text);
    while (!reader.atEnd()) {
        const std::string_view line = *reader.nextLine();
        if (line.size() >= 2 && line[0] == '#' && line[1] >= '0' && line[1] <= '9') {
            language = static_cast<std::uint8_t>(line[1] - '0');
            continue;
        }
        lines.push_back({line, line.find(':') != std::string_view::npos, language});
    }
    return lines;
}

}  // namespace halvren::ui
