// What the program must carry, on every platform: the string table block 17 in English (United
// States), 1033, with the five messages and eleven empty entries; RCDATA 1001, the main class
// name "Quorvane" and its zero byte; RCDATA 1000, the class archive; both RCDATA language
// neutral, 0. Nothing else.
#pragma once

#include <string>
#include <vector>

#include "tests/host/cases/resource_summary.h"

namespace orvandel::test_support {

// archive: the bytes of the class archive that the build wrote for the program.
std::vector<ResourceRecord> ExpectedProgramResources(const std::string& archive);

}  // namespace orvandel::test_support
