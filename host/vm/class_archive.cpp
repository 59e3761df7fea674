#include "host/vm/class_archive.h"

#include <cstring>

namespace orvandel::vm {
namespace {

constexpr size_t kHeaderSize = 16;
constexpr size_t kEntrySize = 12;

uint32_t ReadWord(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// The zero-terminated name at offset, when its zero byte lies inside the archive.
std::optional<std::string_view> TextAt(std::span<const uint8_t> archive, uint32_t offset) {
  if (offset >= archive.size())
    return std::nullopt;
  const void* end = std::memchr(archive.data() + offset, 0, archive.size() - offset);
  if (end == nullptr)
    return std::nullopt;
  const auto* begin = reinterpret_cast<const char*>(archive.data() + offset);
  return std::string_view(begin, static_cast<const char*>(end) - begin);
}

}  // namespace

std::optional<ClassArchive> ClassArchive::Open(std::span<const uint8_t> archive) {
  if (archive.size() < kHeaderSize || std::memcmp(archive.data(), "DNRC", 4) != 0) {
    return std::nullopt;
  }
  const uint32_t count = ReadWord(archive.data() + 4);
  if (count > (archive.size() - kHeaderSize) / kEntrySize)
    return std::nullopt;
  ClassArchive result;
  result.entries_.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* row = archive.data() + kHeaderSize + kEntrySize * i;
    const uint32_t size = ReadWord(row + 4);
    const uint32_t data_offset = ReadWord(row + 8);
    const auto name = TextAt(archive, ReadWord(row));
    if (!name || data_offset > archive.size() || size > archive.size() - data_offset) {
      return std::nullopt;
    }
    result.entries_.push_back({*name, archive.subspan(data_offset, size)});
  }
  return result;
}

std::optional<std::span<const uint8_t>> ClassArchive::Find(std::string_view name) const {
  for (const Entry& entry : entries_) {
    if (entry.name == name)
      return entry.data;
  }
  return std::nullopt;
}

}  // namespace orvandel::vm
