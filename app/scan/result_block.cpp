/*
 * Lays out one server's result as list lines, each paired with the address it opens, and builds
 * the news addresses that the HTML report uses too. Group addresses extend the server address, so
 * both follow the same reading of the entry.
 */
#include "app/scan/result_block.h"

#include <optional>

#include "app/io/news_address.h"
#include "app/io/server_entry.h"

namespace orvandel {

namespace {

std::string CellText(const ResultRow& row, size_t cell) {
  return cell < row.size() && row[cell] ? *row[cell] : std::string();
}

}  // namespace

std::string EntryServerAddress(const std::string& entry) {
  // Read with the newsreader's default port: the address says what the entry says.
  const std::optional<ServerEntry> server = ParseServerEntry(entry);
  return server ? NewsServerAddress(*server) : "news://" + entry;
}

std::string EntryGroupAddress(const std::string& entry, const std::string& group) {
  return EntryServerAddress(entry) + "/" + group;
}

std::vector<BlockLine> ResultBlock(const std::string& entry, const ResultRow& row,
                                   const std::vector<std::string>& groups) {
  const std::string server_address = EntryServerAddress(entry);
  std::vector<BlockLine> block;
  // With "12" as speed and "Yes" as posting the head ends in "Speed12 k/sec   post: Yes"; cells
  // not filled leave their places empty.
  block.push_back({entry + "     Speed" + CellText(row, kSpeedCell) + " k/sec" +
                       "   post: " + CellText(row, kPostingCell),
                   server_address});
  block.push_back({CellText(row, kBannerCell), server_address});
  if (row.tls)
    block.push_back({TlsVerdictText(*row.tls), server_address});
  // Index y pairs a name with its cell, so `groups` must keep the order the row was filled in.
  for (size_t y = 0; y < groups.size(); ++y) {
    const std::string* estimate = GroupCell(row, y);
    if (estimate == nullptr)
      continue;
    block.push_back({"        " + groups[y] + "    " + *estimate + " articles",
                     EntryGroupAddress(entry, groups[y])});
  }
  // Even the separator carries the server's address, so no line of the block is without one.
  block.push_back({" ", server_address});
  return block;
}

}  // namespace orvandel
