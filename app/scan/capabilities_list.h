// Reading a CAPABILITIES reply (the status line and the list after it) into what the server says
// it offers. Labels are read in any letter case; arguments are kept as the server wrote them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/scan/server_facts.h"

namespace orvandel {

// Whether `status`, the reply to CAPABILITIES, announces a capability list: its code is 101.
bool AnnouncesCapabilities(std::string_view status);

// What the capability lines `lines` (after the status line, without the end line ".") say.
// Labels it does not know are passed over, as are empty lines.
ServerCapabilities ReadCapabilities(const std::vector<std::string>& lines);

}  // namespace orvandel
