// Any text as halvren.cfg and options.cfg; what is written back parses to the
// same values.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "app/config/options_file.h"
#include "app/config/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace halvren::config;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    bool complete = false;
    const Settings read = parseSettingsText(text, &complete);
    const std::string written = formatSettingsText(read);
    bool rereadComplete = false;
    const Settings again = parseSettingsText(written, &rereadComplete);
    // Arbitrary input may be incomplete, so the first flag goes unchecked; text the formatter
    // wrote must read back complete. Comparing the two formatted texts covers each value that is
    // written out.
    if (!rereadComplete || formatSettingsText(again) != written) std::abort();

    OptionValues options;
    parseOptionsText(text, options);
    const std::string optionsText = formatOptionsText(options);
    // A fresh record, so a value the written text fails to carry over shows up as a difference
    // instead of surviving from the first parse.
    OptionValues reread;
    parseOptionsText(optionsText, reread);
    if (formatOptionsText(reread) != optionsText) std::abort();
    return 0;
}
