// Reading a DNRC class archive: a 16-byte header ("DNRC", entry count, two words), a table of
// 12-byte entries (name offset, size, data offset; 32-bit little-endian, offsets from the first
// byte), the names (each ended by a zero byte) and the entries' data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace orvandel::vm {

class ClassArchive {
 public:
  // Checks the layout the writer keeps: the magic and the header words 1 and 0; the names
  // back to back in entry order from the end of the table, each printable ASCII without
  // blanks, none empty, no two alike; the data back to back in entry order from the end of the
  // names, the last entry ending with the archive. Returns nothing when any of that fails.
  // The result refers into archive, which must outlive it.
  static std::optional<ClassArchive> Open(std::span<const uint8_t> archive);

  // The data of the first entry with exactly this name, or nothing.
  std::optional<std::span<const uint8_t>> Find(std::string_view name) const;

  size_t EntryCount() const { return entries_.size(); }
  // REQUIRES: index < EntryCount().
  std::string_view NameAt(size_t index) const { return entries_[index].name; }
  std::span<const uint8_t> DataAt(size_t index) const { return entries_[index].data; }

 private:
  struct Entry {
    std::string_view name;          // without its zero byte
    std::span<const uint8_t> data;  // the entry's bytes
  };

  ClassArchive() = default;

  std::vector<Entry> entries_;  // in archive order
};

}  // namespace orvandel::vm
