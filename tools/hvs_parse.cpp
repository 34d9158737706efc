// Developer tool: parses the .hvs scripts of a project's src/ folder and
// prints each parse fault the way a level start does.
#include <cstdio>
#include <string>

#include "app/start/seams.h"
#include "base/log.h"
#include "script/project_scan.h"
#include "script/traits.h"

int main(int argc, char** argv) {
    halvren::app::installSeams();
    using namespace halvren;
    if (argc != 2) {
        std::fprintf(stderr, "usage: hvs_parse <project folder>\n");
        return 2;
    }
    setLogLevel(LogLevel::info);
    script::loadFoundation();  // a fault in the built-in texts stops here
    auto report = script::scanProjectScripts(argv[1]);
    if (!report) {
        logErrorf(argv[1], "/src: ", errorName(report.error()));
        return 1;
    }
    std::printf("%zu files, %zu left out\n", report->files, report->leftOut);
    return report->leftOut == 0 ? 0 : 1;
}
