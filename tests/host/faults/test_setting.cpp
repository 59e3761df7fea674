/*
 * Compares NAME=VALUE in place in the environment's text; the '=' must follow the name at once, so
 * "launch" does not match "launcher=1".
 */
#include "tests/host/faults/test_setting.h"

#include <cstdlib>
#include <cstring>

namespace orvandel::test_support {

std::optional<unsigned long> TestSetting(const char* variable, const char* name, int base) {
  const char* setting = std::getenv(variable);
  const size_t length = std::strlen(name);
  if (setting == nullptr || std::strncmp(setting, name, length) != 0 || setting[length] != '=')
    return std::nullopt;
  return std::strtoul(setting + length + 1, nullptr, base);
}

}  // namespace orvandel::test_support
