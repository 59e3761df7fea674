// The lines of a list box, packed: their bytes back to back in large blocks and a small index
// entry per line, instead of a string object and a heap block per line. A list of millions of
// short lines takes little more than its bytes, and emptying it frees a few hundred blocks, not
// millions. Not thread-safe: the list box guards it with its lock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace orvandel {

class LineStore {
 public:
  LineStore() = default;
  LineStore(const LineStore&) = delete;
  LineStore& operator=(const LineStore&) = delete;
  LineStore(LineStore&&) = default;
  LineStore& operator=(LineStore&&) = default;

  size_t size() const { return places_.size(); }
  bool empty() const { return places_.empty(); }
  // Line `index`; the view is valid until the store next changes. REQUIRES: index < size().
  std::string_view At(size_t index) const;
  // Every line, in order.
  std::vector<std::string> Lines() const;

  void Append(std::string_view line);
  // REQUIRES: index < size().
  void Set(size_t index, std::string_view line);
  // REQUIRES: index < size().
  void Remove(size_t index);

 private:
  struct Place {
    uint32_t block;   // index into blocks_; for an empty line, none
    uint32_t offset;  // of the line's first byte in its block
    uint32_t length;  // of the line
  };

  Place Store(std::string_view line);
  // Copies the live lines into new blocks once lines replaced or removed have left more dead
  // bytes than live ones.
  void CompactIfMostlyDead();

  std::vector<std::unique_ptr<char[]>> blocks_;  // the bytes of the lines
  std::vector<Place> places_;                    // where each line is, in order
  size_t open_used_ = 0;                         // bytes used of the block short lines are added to
  size_t open_capacity_ = 0;                     // its size; 0 while there is none
  uint32_t open_block_ = 0;                      // its index in blocks_, when open_capacity_ > 0
  size_t live_bytes_ = 0;                        // bytes of the lines in places_
  size_t dead_bytes_ = 0;  // bytes of lines replaced or removed, still in blocks_
};

}  // namespace orvandel
