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

// The block of server list entry `entry` from its row: the head (speed and posting), the banner,
// for a server spoken to inside TLS a line with its certificate's verdict (TlsVerdictText), one
// line per wanted newsgroup whose cell holds an estimate, and a separator of one blank.
// `groups` are the wanted newsgroups whose cells the row holds, in order.
std::vector<BlockLine> ResultBlock(const std::string& entry, const ResultRow& row,
                                   const std::vector<std::string>& groups);

// The newsreader's address of server list entry `entry` (ParseServerEntry and NewsServerAddress:
// "news://" and a bare entry, byte for byte; brackets, a port, snews:// where the entry says so)
// and of its newsgroup `group`. An entry that names no server gets "news://" and the entry.
std::string EntryServerAddress(const std::string& entry);
std::string EntryGroupAddress(const std::string& entry, const std::string& group);

}  // namespace orvandel
