/*
 * Checks a whole archive in one forward sweep and then serves lookups from the views it kept. A
 * running offset passes from the table through the names to the data, and each stored offset must
 * equal it, so a gap or an overlap makes Open fail. Because of that sweep, Find can hand out spans
 * without checking bounds again.
 */
#include "host/vm/class_archive.h"

#include <cstring>
#include <unordered_set>

#include "host/vm/class_archive_name.h"

namespace orvandel::vm {
namespace {

constexpr size_t kHeaderSize = 16;
constexpr size_t kEntrySize = 12;
constexpr uint32_t kThirdHeaderWord = 1;
constexpr uint32_t kFourthHeaderWord = 0;

// Built byte by byte, so neither the machine's byte order nor the alignment of p matters: 28 00 00
// 00 gives 40.
uint32_t ReadWord(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// The zero-terminated text at offset, when its zero byte lies inside the archive.
std::optional<std::string_view> TextAt(std::span<const uint8_t> archive, uint64_t offset) {
  // Tested first, so that the subtraction in the search below cannot wrap.
  if (offset >= archive.size())
    return std::nullopt;
  const void* end = std::memchr(archive.data() + offset, 0, archive.size() - offset);
  if (end == nullptr)
    return std::nullopt;
  const auto* begin = reinterpret_cast<const char*>(archive.data() + offset);
  return std::string_view(begin, static_cast<const char*>(end) - begin);
}

struct Row {
  uint32_t name_offset;
  uint32_t size;
  uint32_t data_offset;
};

// Checks no bounds: index must be below a count that Open has already held against the archive's
// size.
Row RowAt(std::span<const uint8_t> archive, uint32_t index) {
  const uint8_t* row = archive.data() + kHeaderSize + kEntrySize * index;
  return {ReadWord(row), ReadWord(row + 4), ReadWord(row + 8)};
}

// The names, each where the previous one ended, the first right after the table; distinct.
// Returns where the names area ends, or nothing.
std::optional<uint64_t> ReadNames(std::span<const uint8_t> archive, uint32_t count,
                                  std::vector<std::string_view>* names) {
  // With two entries the first name must start at 16 + 2 * 12 = 40; if it has 5 characters, the
  // next must start at 46. The sum is 64-bit, so it cannot wrap round to match a 32-bit field.
  uint64_t offset = kHeaderSize + kEntrySize * static_cast<uint64_t>(count);
  std::unordered_set<std::string_view> seen;
  for (uint32_t i = 0; i < count; ++i) {
    if (RowAt(archive, i).name_offset != offset)
      return std::nullopt;
    const auto name = TextAt(archive, offset);
    if (!name || !IsClassArchiveName(*name) || !seen.insert(*name).second)
      return std::nullopt;
    names->push_back(*name);
    offset += name->size() + 1;
  }
  return offset;
}

}  // namespace

std::optional<ClassArchive> ClassArchive::Open(std::span<const uint8_t> archive) {
  if (archive.size() < kHeaderSize || std::memcmp(archive.data(), "DNRC", 4) != 0 ||
      ReadWord(archive.data() + 8) != kThirdHeaderWord ||
      ReadWord(archive.data() + 12) != kFourthHeaderWord) {
    return std::nullopt;
  }
  const uint32_t count = ReadWord(archive.data() + 4);
  // Dividing avoids the overflow that multiplying a huge count could bring: 50 bytes leave room
  // for (50 - 16) / 12 = 2 entries. This also limits the reservations below and keeps every RowAt
  // inside the archive.
  if (count > (archive.size() - kHeaderSize) / kEntrySize)
    return std::nullopt;
  std::vector<std::string_view> names;
  names.reserve(count);
  const auto names_end = ReadNames(archive, count, &names);
  if (!names_end)
    return std::nullopt;
  // The data, each entry's where the previous one ended, the first right after the names, the
  // last ending with the archive.
  uint64_t offset = *names_end;
  ClassArchive result;
  result.entries_.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    const Row row = RowAt(archive, i);
    // The offset never passes the archive's end, since the names end inside it and each accepted
    // size fits in what is left; the subtraction therefore cannot wrap.
    if (row.data_offset != offset || row.size > archive.size() - offset)
      return std::nullopt;
    result.entries_.push_back({names[i], archive.subspan(offset, row.size)});
    offset += row.size;
  }
  if (offset != archive.size())
    return std::nullopt;
  return result;
}

std::optional<std::span<const uint8_t>> ClassArchive::Find(std::string_view name) const {
  // An entry of size 0 is found and gives an empty span, which differs from the nothing returned
  // for an unknown name.
  for (const Entry& entry : entries_) {
    if (entry.name == name)
      return entry.data;
  }
  return std::nullopt;
}

}  // namespace orvandel::vm
