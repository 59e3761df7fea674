#include "app/scan/result_block.h"

namespace orvandel {

namespace {

std::string CellText(const ResultRow& row, size_t cell) {
  return cell < row.size() && row[cell] ? *row[cell] : std::string();
}

}  // namespace

std::vector<BlockLine> ResultBlock(const std::string& host, const ResultRow& row,
                                   const std::vector<std::string>& groups) {
  const std::string server_address = "news://" + host;
  std::vector<BlockLine> block;
  block.push_back({host + "     Speed" + CellText(row, kSpeedCell) + " k/sec" +
                       "   post: " + CellText(row, kPostingCell),
                   server_address});
  block.push_back({CellText(row, kBannerCell), server_address});
  for (size_t y = 0; y < groups.size(); ++y) {
    const std::string* estimate = GroupCell(row, y);
    if (estimate == nullptr)
      continue;
    block.push_back({"        " + groups[y] + "    " + *estimate + " articles",
                     server_address + "/" + groups[y]});
  }
  block.push_back({" ", server_address});
  return block;
}

}  // namespace orvandel
