// The text that tells how many servers the server list holds, shown by the Find Servers page,
// the finder, pruning and orvandel-cli's harvest alike.
#pragma once

#include <cstdint>
#include <string>

namespace orvandel {

// "Found N servers".
std::string FoundServersText(int32_t count);

}  // namespace orvandel
