// The cells of a server's result row, as the probe fills them and the block and report read them.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/transport/tls_verdict.h"

namespace orvandel {

using ResultCells = std::vector<std::optional<std::string>>;

// One text cell per entry; an absent cell holds no value. A row is indexed, copied and compared
// as its cells (the scan keeps, prunes and reports rows whole); a server spoken to inside TLS also
// carries the verdict on its certificate, which no cell holds, so a plain server's cells stay as
// they were.
struct ResultRow : ResultCells {
  using ResultCells::ResultCells;
  ResultRow() = default;
  ResultRow(ResultCells cells) : ResultCells(std::move(cells)) {}  // NOLINT: rows are cells

  std::optional<TlsVerdict> tls;  // set once a TLS handshake completed; nothing for plain NNTP
};

inline constexpr size_t kHostCell = 0;        // the server list's entry, as written
inline constexpr size_t kBannerCell = 1;      // the greeting from its fifth character on
inline constexpr size_t kSpeedCell = 2;       // the speed text
inline constexpr size_t kPostingCell = 3;     // "Yes" or "No"
inline constexpr size_t kFirstGroupCell = 4;  // then one cell per wanted newsgroup

// An empty row with a cell for each of `group_count` wanted newsgroups.
inline ResultRow EmptyResultRow(size_t group_count) {
  return ResultRow(kFirstGroupCell + group_count);
}

// The article estimate of wanted newsgroup `y` in `row`, or nullptr when it holds none.
// The returned pointer is valid while `row` is unchanged.
inline const std::string* GroupCell(const ResultRow& row, size_t y) {
  const size_t cell = kFirstGroupCell + y;
  if (cell >= row.size() || !row[cell])
    return nullptr;
  return &*row[cell];
}

}  // namespace orvandel
