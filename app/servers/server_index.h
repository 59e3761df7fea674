// How many times each text stands in the valid part of the server table (positions 0 to m-1),
// so that the duplicate test is one hash lookup instead of a walk over the whole table.
//
// Not thread-safe by itself: ServerList keeps one under its mutex and changes it in the same step
// as its entries.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

namespace orvandel {

class ServerIndex {
 public:
  ServerIndex() = default;
  ServerIndex(const ServerIndex&) = delete;
  ServerIndex& operator=(const ServerIndex&) = delete;

  // Whether `host` stands at least once (case-sensitive, byte for byte).
  bool Contains(std::string_view host) const { return counts_.find(host) != counts_.end(); }
  // Counts one more occurrence of `host`.
  void Add(std::string_view host);
  // Counts one occurrence of `host` less; a text not counted is ignored.
  void Remove(std::string_view host);
  void Clear() { counts_.clear(); }
  // Number of distinct texts counted.
  size_t distinct() const { return counts_.size(); }

 private:
  // Lets the map be asked with a string_view, so a lookup copies nothing.
  struct Hash {
    using is_transparent = void;
    size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
  };
  std::unordered_map<std::string, int32_t, Hash, std::equal_to<>> counts_;  // text -> occurrences
};

}  // namespace orvandel
