/*
 * Reads an ELF file whole into memory and copies the resource records out of it without running
 * it. SymbolOffset turns the table's symbol into a file offset, and ReadElfResources walks the
 * table from there. Reads go through FileImage, which answers with nothing, or with empty text,
 * for a place outside the file, so a damaged offset ends in an error message.
 */
#include "tests/host/elf_resources.h"

#include <elf.h>

#include <cstring>
#include <fstream>
#include <iterator>

#include "host/win32/resource_table.h"

namespace orvandel::test_support {
namespace {

using orvandel::win32::ResourceTableEntry;
using orvandel::win32::ResourceTableHeader;

// A file's bytes with reads checked against its end.
class FileImage {
 public:
  explicit FileImage(std::string bytes) : bytes_(std::move(bytes)) {}

  // The object of type T at offset, or nothing when it does not fit.
  template <typename T>
  std::optional<T> At(uint64_t offset) const {
    // Subtracting after the first test cannot wrap, whereas offset + sizeof(T) could for a huge
    // offset taken from the file.
    if (offset > bytes_.size() || sizeof(T) > bytes_.size() - offset)
      return std::nullopt;
    T value;
    // Copied, not cast, because the offset may not be aligned for T.
    std::memcpy(&value, bytes_.data() + offset, sizeof(T));
    return value;
  }

  std::optional<std::string> Bytes(uint64_t offset, uint64_t size) const {
    if (offset > bytes_.size() || size > bytes_.size() - offset)
      return std::nullopt;
    return bytes_.substr(offset, size);
  }

  std::string Text(uint64_t offset) const {
    if (offset >= bytes_.size())
      return {};
    // The search for the terminator stops at the end of the file, so a name that lacks one is cut
    // there.
    return std::string(bytes_.c_str() + offset,
                       strnlen(bytes_.c_str() + offset, bytes_.size() - offset));
  }

 private:
  std::string bytes_;
};

// Where in the file the symbol's object lies, or nothing.
std::optional<uint64_t> SymbolOffset(const FileImage& file, const char* wanted) {
  const auto header = file.At<Elf64_Ehdr>(0);
  if (!header || std::memcmp(header->e_ident, ELFMAG, SELFMAG) != 0 ||
      header->e_ident[EI_CLASS] != ELFCLASS64 || header->e_ident[EI_DATA] != ELFDATA2LSB) {
    return std::nullopt;
  }
  auto section = [&](uint64_t index) {
    return file.At<Elf64_Shdr>(header->e_shoff + index * sizeof(Elf64_Shdr));
  };
  for (uint64_t s = 0; s < header->e_shnum; ++s) {
    const auto symbols = section(s);
    if (!symbols || symbols->sh_type != SHT_SYMTAB)
      continue;
    // In a symbol table's section header, sh_link is the index of the section that holds its
    // names.
    const auto names = section(symbols->sh_link);
    if (!names)
      return std::nullopt;
    for (uint64_t at = 0; at + sizeof(Elf64_Sym) <= symbols->sh_size; at += sizeof(Elf64_Sym)) {
      const auto symbol = file.At<Elf64_Sym>(symbols->sh_offset + at);
      if (!symbol || file.Text(names->sh_offset + symbol->st_name) != wanted)
        continue;
      const auto home = section(symbol->st_shndx);
      if (!home || symbol->st_value < home->sh_addr)
        return std::nullopt;
      // st_value is an address, not a file position: a symbol at 0x4010 in a section loaded at
      // 0x4000 and stored at 0x3000 lies at 0x3010.
      return home->sh_offset + (symbol->st_value - home->sh_addr);
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::vector<ResourceRecord>> ReadElfResources(const std::string& path,
                                                            std::string* error) {
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened reads as empty, so it is reported below as having no table
  // symbol.
  const FileImage file{
      std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>())};
  const auto table = SymbolOffset(file, "orvandel_resource_table");
  if (!table) {
    *error = path + ": no resource table symbol";
    return std::nullopt;
  }
  const auto header = file.At<ResourceTableHeader>(*table);
  if (!header) {
    *error = path + ": the resource table lies outside the file";
    return std::nullopt;
  }
  std::vector<ResourceRecord> records;
  for (uint32_t i = 0; i < header->count; ++i) {
    // Entries follow the header without a gap, and an entry's offset counts from the start of the
    // table, not of the file. One bad entry drops the records read so far.
    const auto entry = file.At<ResourceTableEntry>(*table + sizeof(ResourceTableHeader) +
                                                   i * sizeof(ResourceTableEntry));
    const auto bytes = entry ? file.Bytes(*table + entry->offset, entry->size) : std::nullopt;
    if (!bytes) {
      *error = path + ": resource " + std::to_string(i) + " lies outside the file";
      return std::nullopt;
    }
    records.push_back({entry->type, entry->id, entry->language, *bytes});
  }
  return records;
}

}  // namespace orvandel::test_support
