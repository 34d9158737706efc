#pragma once

// The UI's fonts, cursor, banners and transient UI state.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <SDL3/SDL.h>

#include "classic/classic_texts.h"
#include "ui/ui_asset_names.h"
#include "data/archive/asset_roots.h"
#include "data/image/bitmap_font.h"
#include "data/level/inf_table.h"
#include "data/image/rgba_image.h"
#include "data/image/texture_font.h"
#include "data/image/texture_set.h"
#include "data/image/ui_fonts.h"
#include "platform/sdl_handles.h"
#include "render/raster/frame_arena.h"
#include "render/scene/text_draw.h"
#include "ui/text/cached_text.h"
#include "ui/text/icon_cache.h"

namespace halvren::ui {

// The font the scriptlet runner lays dialogue out with, and its widths.
struct DialogueFont {
    std::unique_ptr<data::OwnedBitmapFont> font;
    std::array<std::int32_t, 256> widths{};
    std::array<bool, 256> widthPresent{};
    bool present = false;
};

// The message font: one table of glyph rectangles over two atlases, which
// `text` draws with (the combat texts' font).
struct MessageFont {
    std::array<platform::TextureHandle, 2> atlases;
    render::TextFont text;  // its pages borrowed from `atlases`
};

// The HUD strip's state between frames, empty with its GameUi.
inline constexpr std::size_t kHudShutterRows = 32;
struct HudStripState {
    std::uint64_t lastTick = 0;  // the World tick of the last per-tick work
    bool canAct = false;
    bool canActKnown = false;
    bool shuttersReady = false;
    std::array<float, kHudShutterRows> shutters{};  // fractional frames of the HUD set
};

struct GameUi {
    data::AssetRoots roots;
    data::TextureSet panel, cursor, fighterInfo, border, spinner, atlas, skills, intro, heroStats, dialogBox, report,
        itemList, scrollbar;
    platform::TextureHandle plate;
    data::FontRects hpFont{};
    const data::BitmapFont* smallFont = nullptr;
    const data::BitmapFont* systemFont = nullptr;
    data::RgbaImage strip;  // 640 × 68
    platform::TextureHandle stripTexture;
    MessageFont messageFont;
    data::RgbaImage frame;  // 640 × 480: the panels' texts
    platform::TextureHandle frameTexture;
    HudStripState hud;
    // The HUD's icons by name and the texts drawn through the cache.
    IconCache icons;
    TextTextureCache textCache;
    // The frame captured for the game-over screen; while it exists that
    // screen is drawn in place of every mode but the transition.
    platform::TextureHandle gameOverBackground;
    bool present = false;
};

struct InventoryUi {
    data::AssetRoots roots;
    const data::BitmapFont* smallFont = nullptr;
    const data::BitmapFont* systemFont = nullptr;
    const classic::ClassicTextTable* texts = nullptr;
    data::RgbaImage buffer;  // 640 × 480: the item screens' texts
    platform::TextureHandle bufferTexture;
    data::TextureSet inventory, itemList, giveMan, examine, examineBox, atlas;
    data::FontRects hpFont{};
    data::RgbaImage secondBuffer;
    IconCache itemIcons;
    platform::TextureHandle popupTexture;  // `buffer` uploaded by the action popup and the loot screen
    bool present = false;
};

struct SafeUi {
    data::AssetRoots roots;
    data::TextureSet safe, atlas;
    data::FontRects safeFont{};
    bool present = false;
};

struct CreditsLine {
    std::string_view text;  // into the credits file kept with the menu resources
    bool hasColon = false;
    std::uint8_t language = 0;
};

// The menu's title model: its part textures, loaded once a run, the clock
// its clip runs by, and the scratch its posed vertices go to each frame.
struct TitleModel {
    std::array<platform::TextureHandle, 8> parts;
    std::unique_ptr<render::raster::FrameArena> scratch = std::make_unique<render::raster::FrameArena>();
    std::uint64_t clockStart = 0;  // ms of the menu clock at the first draw
    bool loadTextures = true;      // off: the parts stay untextured, so none is drawn
    bool loaded = false;
};

struct MenuResources {
    data::RgbaImage buffer;  // 640 × 480
    std::array<SDL_BlendMode, 4> blendModes{};  // additive, darken, screen, multiply
    data::AssetRoots roots;
    data::TextureFont menuFont, glowFont;
    std::array<platform::TextureHandle, 8> textures;  // logo, light, circle, flare, lens, lens2, arrow, cursor
    std::array<data::BitmapFont, 10> creditsFonts{};
    std::array<bool, 10> creditsFontPresent{};
    std::vector<std::unique_ptr<std::string>> fontBuffers;
    data::TextureSet save, credits;
    std::unique_ptr<std::string> creditsText;
    std::vector<CreditsLine> creditsLines;
    platform::TextureHandle creditsTexture;  // `buffer` uploaded each credits frame
    std::string caption;                     // the main page's caption; none drawn when empty
    TitleModel title;
    std::uint64_t startTicks = 0;
    bool present = false;
};

// What the screens share of the start-up asset loading. GameUi and
// InventoryUi point into `fonts`, so this record outlives them.
struct SharedUiAssets {
    data::UiFonts fonts;
    DialogueFont dialogueFont;
    data::InfTable examine;
    data::InfTable areaExamine;
};

// The UI's small and system fonts from the common archives.
data::UiFonts loadUiFonts(const std::string& datFolder, const UiAssetNames& names, std::uint32_t language);

// The five blocks, each independent: a block that fails logs its warning
// ("inventory: ", "safe: ", "menu: "; the first two blocks are silent) and
// leaves its record empty. The inventory block also fills the examine texts.
void loadDialogueFont(DialogueFont& dialogue, const std::string& datFolder, const UiAssetNames& names,
                      std::uint32_t language);
void loadGameUi(GameUi& ui, const data::UiFonts& fonts, SDL_Renderer* renderer, const std::string& datFolder,
                const UiAssetNames& names, std::uint32_t language);
void loadInventoryUi(InventoryUi& ui, SharedUiAssets& shared, SDL_Renderer* renderer, const std::string& datFolder,
                     const UiAssetNames& names);
void loadSafeUi(SafeUi& ui, SDL_Renderer* renderer, const std::string& datFolder, const UiAssetNames& names);
void loadMenuResources(MenuResources& menu, SDL_Renderer* renderer, const std::string& datFolder,
                       const UiAssetNames& names, std::uint32_t language);

void releaseGameUi(GameUi& ui);
void releaseInventoryUi(InventoryUi& ui);
void releaseSafeUi(SafeUi& ui);
void releaseMenuResources(MenuResources& menu);

// The credits text split into lines with their section languages.
std::vector<CreditsLine> splitCreditsText(std::string_view text, std::uint32_t editionLanguage);

}  // namespace halvren::ui
