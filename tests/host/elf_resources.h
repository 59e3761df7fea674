// The resources of a Linux host executable, read from its file: the table that
// compile_resources assembles into it (host/win32/resource_table.h), found by its symbol
// orvandel_resource_table in the file's symbol table.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tests/host/cases/resource_summary.h"

namespace orvandel::test_support {

// The executable's resources, or nothing (and why, in *error) when the file is not a 64-bit
// little-endian ELF file with that symbol and a table inside it.
std::optional<std::vector<ResourceRecord>> ReadElfResources(const std::string& path,
                                                            std::string* error);

}  // namespace orvandel::test_support
