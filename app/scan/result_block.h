// The lines a probe appends to the results list box for one server, each with the news address
// that the line opens.
#pragma once

#include <string>
#include <vector>

#include "app/scan/result_row.h"

namespace orvandel {

struct BlockLine {
  std::string text;     // the line shown
  std::string address;  // what "Go to selection" opens for it
};

// The block of server `host` from its row: the head (speed and posting), the banner, one line per
// wanted newsgroup whose cell holds an estimate, and a separator of one blank.
// `groups` are the wanted newsgroups whose cells the row holds, in order.
std::vector<BlockLine> ResultBlock(const std::string& host, const ResultRow& row,
                                   const std::vector<std::string>& groups);

}  // namespace orvandel
