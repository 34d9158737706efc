/*
 * Turns a start error code into text for the log and, when a box is wanted, an SDL message box.
 * handleStartError is the way in: it picks a report by the error and returns the code for the
 * caller to pass on, which the report may have changed. The missing-Vardun and newer-engine
 * reports read the manifest again from the start path, since an Error is a bare code without
 * details. The texts are built apart from logging and boxes, so they can be had without showing
 * anything.
 */
#include "app/start/start_messages.h"

#include <SDL3/SDL.h>

#include "data/mods/manifest_text.h"
#include "base/fs.h"
#include "base/log.h"
#include "base/text.h"
#include "data/mods/manifest.h"
#include "rules/project.h"

namespace halvren::app {

namespace {

// Both limits count bytes, not letters: in UTF-8 a Cyrillic letter takes two, so a Russian message
// reaches its limit with fewer letters.
constexpr std::size_t missingVardunLimit = 1000;
constexpr std::size_t newerEngineLimit = 400;

void showErrorBox(const std::string& message) {
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Halvren", message.c_str(), nullptr);
}

// Trailing separators go first, so "games/demo/" gives "demo" and not an empty name. A path of
// separators alone gives an empty view. The result points into `path` and lives no longer than its
// text.
std::string_view lastComponent(std::string_view path) {
    while (!path.empty() && (path.back() == '/' || path.back() == '\\')) path.remove_suffix(1);
    std::size_t separator = path.find_last_of("/\\");
    return separator == std::string_view::npos ? path : path.substr(separator + 1);
}

}  // namespace

// SDL returns one allocated block that holds the list and its strings, so the comparison has to
// come before SDL_free. Without a list the answer is false, which selects English.
bool prefersRussian() {
    int count = 0;
    SDL_Locale** locales = SDL_GetPreferredLocales(&count);
    if (!locales) return false;
    bool russian = count > 0 && locales[0] && locales[0]->language && std::string_view(locales[0]->language) == "ru";
    SDL_free(locales);
    return russian;
}

void logErrorText(std::string_view text) { logErrorf(text); }

std::string missingVardunMessage(std::string_view name, std::string_view folder, bool russian) {
    std::string message =
        russian ? text::cat("Для ", name, " нужна установленная Vardun, а в «", folder,
                            "» её нет. Укажите папку Vardun в окне запуска (удерживайте Shift при запуске Halvren) "
                            "или задайте её в HALVREN_GAME.")
                : text::cat(name, " needs the installed Vardun, which is not in \"", folder,
                            "\". Choose your Vardun folder in the launcher (hold Shift when starting Halvren) or set "
                            "HALVREN_GAME to it.");
    // The name and the folder can be of any length, so an overlong message is replaced whole by a
    // fixed text that carries neither, rather than cut in the middle of a letter.
    if (message.size() <= missingVardunLimit) return message;
    return russian ? "Для этой игры Halvren нужна установленная Vardun: укажите её папку в окне запуска."
                   : "This Halvren game needs the installed Vardun: choose its folder in the launcher.";
}

std::string newerEngineMessage(std::uint32_t major, std::uint32_t minor) {
    std::string message = text::cat("This game folder is an Halvren project that needs Halvren ", major, ".", minor,
                                    " or newer (this one reads ", data::engineVersion.major, ".",
                                    data::engineVersion.minor, "). Update Halvren to play it.");
    if (message.size() <= newerEngineLimit) return message;
    return "This game folder needs a newer Halvren.";
}

std::optional<Error> reportMissingVardun(const std::string& startPath, const std::optional<std::string>& vardunFolder,
                                         bool showBox) {
    // The manifest decides whether this report applies: for a format other than hvs nothing is
    // logged or shown, and the caller keeps its own error.
    const std::string manifestText = data::readPackageManifestText(startPath);
    if (data::parsePackageManifest(manifestText).format != data::PackageFormat::hvs) return std::nullopt;
    // A project folder is opened from its src/ before Vardun is looked for:
    // without it, the folder is what is missing.
    if (!text::endsWithNoCase(startPath, ".hvp") && fs::isFolder(startPath)) {
        const std::string src = fs::join(startPath, "src");
        if (!fs::isFolder(src)) {
            const bool present = fs::exists(src);
            std::string message = text::cat(text::cutLongWords(src), present ? ": not a folder" : ": folder not found");
            logErrorText(message);
            if (showBox) showErrorBox(message);
            // A file in the place of src gives NotDir, nothing there gives FileNotFound. Either
            // return ends the report before Vardun is mentioned.
            return present ? Error::NotDir : Error::FileNotFound;
        }
    }
    // The folder settled at start-up wins; the manifest's `game` value is named when there was
    // none.
    std::string folder = vardunFolder ? *vardunFolder : std::string(data::parseGameManifest(manifestText).game);
    std::string message = missingVardunMessage(lastComponent(startPath), folder, prefersRussian());
    logErrorText(message);
    if (showBox) showErrorBox(message);
    return Error::NoGame;
}

void checkProjectVersion(const std::string& startPath, bool showBox) {
    data::PackageManifest manifest = data::parsePackageManifest(data::readPackageManifestText(startPath));
    std::string message = newerEngineMessage(manifest.engine.major, manifest.engine.minor);
    logErrorText(message);
    if (showBox) showErrorBox(message);
}

Error handleStartError(Error error, const std::string& startPath, const std::optional<std::string>& vardunFolder,
                       bool showBox) {
    switch (error) {
        case Error::FileNotFound:
        case Error::NotDir:
        case Error::NoGame: {
            // The report's code replaces the original one: FileNotFound for an hvs project whose
            // src is in place becomes NoGame, while for other start paths it stays FileNotFound.
            std::optional<Error> reported = reportMissingVardun(startPath, vardunFolder, showBox);
            return reported ? *reported : error;
        }
        case Error::MissingRow:
            // The warning line is silent at log none; the box is not.
            if (showBox && !rules::missingRowMessage().empty())
                showErrorBox(text::cat("rules: ", rules::missingRowMessage()));
            return error;
        case Error::EngineTooNew:
            checkProjectVersion(startPath, showBox);
            return Error::EngineTooNew;
        default:
            return error;
    }
}

void reportStartSyntax(std::string_view value) {
    logErrorf("--start ", value, ": location:<level>[@<area>] | battle:<battle> | test-room:<character>[@<battle>]");
}

void reportStartTargetMissing(std::string_view value) { logErrorf("--start ", value, ": the project has no battle"); }

}  // namespace halvren::app
