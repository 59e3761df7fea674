/*
 * Packs lines into blocks and finds them through places_, whose order is the order of the lines.
 * Bytes once written stay where they are: replacing or removing a line only abandons its old
 * bytes, and the running totals of live and dead bytes decide when the lines are copied into a
 * fresh store.
 */
#include "app/widgets/line_store.h"

#include <cstring>
#include <utility>

namespace orvandel {

namespace {

// Short lines share blocks of this size; a line longer than a quarter of it gets a block of
// its own, so that no block is left mostly empty.
constexpr size_t kBlockBytes = 64 << 10;
constexpr size_t kOwnBlockBytes = kBlockBytes / 4;

}  // namespace

std::string_view LineStore::At(size_t index) const {
  const Place& place = places_[index];
  if (place.length == 0)
    return {};
  return {blocks_[place.block].get() + place.offset, place.length};
}

std::vector<std::string> LineStore::Lines() const {
  std::vector<std::string> lines;
  lines.reserve(places_.size());
  for (size_t i = 0; i < places_.size(); ++i)
    lines.emplace_back(At(i));
  return lines;
}

LineStore::Place LineStore::Store(std::string_view line) {
  live_bytes_ += line.size();
  if (line.empty())
    return {0, 0, 0};
  // The open block stays open, so later short lines go on filling it. A line of 16,384 bytes still
  // shares a block; one of 16,385 gets its own.
  if (line.size() > kOwnBlockBytes) {
    blocks_.push_back(std::make_unique_for_overwrite<char[]>(line.size()));
    std::memcpy(blocks_.back().get(), line.data(), line.size());
    return {static_cast<uint32_t>(blocks_.size() - 1), 0, static_cast<uint32_t>(line.size())};
  }
  // Also true before the first block, when both are 0. The unused tail of the old block counts as
  // neither live nor dead.
  if (open_capacity_ - open_used_ < line.size()) {
    blocks_.push_back(std::make_unique_for_overwrite<char[]>(kBlockBytes));
    open_block_ = static_cast<uint32_t>(blocks_.size() - 1);
    open_capacity_ = kBlockBytes;
    open_used_ = 0;
  }
  const Place place{open_block_, static_cast<uint32_t>(open_used_),
                    static_cast<uint32_t>(line.size())};
  std::memcpy(blocks_[open_block_].get() + open_used_, line.data(), line.size());
  open_used_ += line.size();
  return place;
}

void LineStore::Append(std::string_view line) {
  places_.push_back(Store(line));
}

void LineStore::Set(size_t index, std::string_view line) {
  dead_bytes_ += places_[index].length;
  live_bytes_ -= places_[index].length;
  places_[index] = Store(line);
  CompactIfMostlyDead();
}

void LineStore::Remove(size_t index) {
  dead_bytes_ += places_[index].length;
  live_bytes_ -= places_[index].length;
  places_.erase(places_.begin() + static_cast<std::ptrdiff_t>(index));
  CompactIfMostlyDead();
}

void LineStore::CompactIfMostlyDead() {
  // The extra block's worth keeps small stores from being copied often: with 1,000 live bytes,
  // 66,536 dead ones are tolerated and one more starts the copy.
  if (dead_bytes_ <= live_bytes_ + kBlockBytes)
    return;
  LineStore packed;
  packed.places_.reserve(places_.size());
  for (size_t i = 0; i < places_.size(); ++i)
    packed.Append(At(i));
  *this = std::move(packed);
}

}  // namespace orvandel
