/*
 * Builds the message around the decimal count: 12 gives "Found 12 servers".
 */
#include "app/servers/server_count_text.h"

namespace orvandel {

std::string FoundServersText(int32_t count) {
  return "Found " + std::to_string(count) + " servers";
}

}  // namespace orvandel
