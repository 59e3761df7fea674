// The name a server is kept under in the history and the banned list: its host in the form the
// article finder compares with the server list ("in the list"), so that case, port and URL form
// of an entry make no difference.
#pragma once

#include <string>
#include <string_view>

namespace orvandel {

std::string HistoryKeyOf(std::string_view entry);

}  // namespace orvandel
