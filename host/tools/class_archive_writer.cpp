/*
 * Builds a DNRC archive in memory by measuring first and writing second. The first loop checks the
 * names and adds up the sizes, so a failure returns before the caller's archive is touched. The
 * later loops append table, names and data in exactly the order the computed offsets assume.
 */
#include "host/tools/class_archive_writer.h"

#include <cstdint>

#include "host/vm/class_archive_name.h"

namespace orvandel::tools {
namespace {

// Shifts out the low byte first, whatever the byte order of the building machine.
void AppendWord(uint32_t value, std::string* out) {
  for (int shift = 0; shift < 32; shift += 8)
    out->push_back(static_cast<char>(value >> shift));
}

}  // namespace

bool WriteClassArchive(const std::vector<ArchiveEntry>& entries, std::string* archive,
                       std::string* error) {
  uint64_t names_size = 0;
  uint64_t data_size = 0;
  for (const ArchiveEntry& entry : entries) {
    if (!vm::IsClassArchiveName(entry.name)) {
      *error = "an entry name must be printable ASCII without blanks: \"" + entry.name + "\"";
      return false;
    }
    names_size += entry.name.size() + 1;
    data_size += entry.data.size();
  }
  // Two entries named "A" and "Bc" give names_begin 16 + 24 = 40 and names_size 2 + 3 = 5, so data
  // starts at 45.
  const uint64_t names_begin = 16 + 12 * static_cast<uint64_t>(entries.size());
  const uint64_t total = names_begin + names_size + data_size;
  if (total > UINT32_MAX) {
    *error = "the archive would be larger than 4 GiB";
    return false;
  }
  archive->clear();
  archive->reserve(total);
  archive->append("DNRC");
  AppendWord(static_cast<uint32_t>(entries.size()), archive);
  AppendWord(1, archive);
  AppendWord(0, archive);
  uint64_t name_offset = names_begin;
  uint64_t data_offset = names_begin + names_size;
  // Each offset must advance by what the loops below append for that entry, the name's zero byte
  // included.
  for (const ArchiveEntry& entry : entries) {
    AppendWord(static_cast<uint32_t>(name_offset), archive);
    AppendWord(static_cast<uint32_t>(entry.data.size()), archive);
    AppendWord(static_cast<uint32_t>(data_offset), archive);
    name_offset += entry.name.size() + 1;
    data_offset += entry.data.size();
  }
  for (const ArchiveEntry& entry : entries) {
    archive->append(entry.name);
    archive->push_back('\0');
  }
  for (const ArchiveEntry& entry : entries)
    archive->append(entry.data);
  return true;
}

}  // namespace orvandel::tools
