// Settings of the host's test doubles, read from the environment: VARIABLE="NAME=VALUE", one
// name at a time.
#pragma once

#include <optional>

namespace orvandel::test_support {

// The value of name in the environment variable, read in base (16 or 10), or nothing when the
// variable is unset or names another setting. Allocates nothing: allocation functions call it.
std::optional<unsigned long> TestSetting(const char* variable, const char* name, int base);

}  // namespace orvandel::test_support
