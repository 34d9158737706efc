#pragma once

// A level's data source: a Vardun level folder, or a project level through its opener.

#include <string>
#include <string_view>

#include "data/level/data_source.h"

namespace halvren::data {

// Opens the DataSource of a level folder of Vardun's `dat` folder. A failed
// open closes what it opened and answers its error. While a project opener is
// installed, every request goes to it instead.
Result<DataSource> openClassicDataSource(const std::string& datFolder, std::string_view levelName);

// The project's provider, installed by start-up when a project or package is
// loaded; null to go back to Vardun's own levels.
using DataSourceOpener = Result<DataSource> (*)(std::string_view levelName);
void installProjectDataSourceOpener(DataSourceOpener opener);

}  // namespace halvren::data
