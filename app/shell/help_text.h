// The fixed text of the Help Topics page: 68 lines separated by line feeds, the 66th the
// product's home page, the text ending with a line feed.
#pragma once

#include <string>

namespace orvandel {

std::string HelpText(const std::string& home_page);

}  // namespace orvandel
