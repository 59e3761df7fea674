// The executable's resources: FindResourceA, SizeofResource, LoadResource, LockResource,
// FreeResource, LoadStringA and GetModuleHandleA.
#include <algorithm>
#include <cstring>
#include <string>

#include "resource_table.h"
#include "windows.h"

// Serves integer-identified resources and strings straight from a constant table linked into the
// executable. FindResourceA returns the address of a table entry as its handle; SizeofResource and
// LoadResource cast it back, and LoadResource already yields the data pointer that LockResource
// passes through. LoadStringA goes through FindString instead and converts the UTF-16 text to
// UTF-8 in the caller's buffer. The module handle is the executable's start address, and null
// stands for it as well.
extern "C" const char __executable_start[];  // the executable's first byte, from the linker

namespace {

using orvandel::win32::ResourceTableEntry;
using orvandel::win32::ResourceTableHeader;

HMODULE ExecutableHandle() {
  return reinterpret_cast<HMODULE>(const_cast<char*>(__executable_start));
}

const ResourceTableHeader& Header() {
  return *reinterpret_cast<const ResourceTableHeader*>(orvandel_resource_table);
}

const ResourceTableEntry* Entries() {
  return reinterpret_cast<const ResourceTableEntry*>(orvandel_resource_table +
                                                     sizeof(ResourceTableHeader));
}

bool IsOurModule(HMODULE module) {
  return module == nullptr || module == ExecutableHandle();
}

// Scans in table order and ignores the language, so the first entry with this type and identifier
// wins.
const ResourceTableEntry* FindEntry(uint32_t type, uint32_t id) {
  for (uint32_t i = 0; i < Header().count; ++i) {
    const ResourceTableEntry& entry = Entries()[i];
    if (entry.type == type && entry.id == id)
      return &entry;
  }
  return nullptr;
}

const ResourceTableEntry* EntryOf(HRSRC resource) {
  return reinterpret_cast<const ResourceTableEntry*>(resource);
}

const unsigned char* DataOf(const ResourceTableEntry& entry) {
  return orvandel_resource_table + entry.offset;
}

// The text of string id from its block: 16 counted UTF-16 texts, each a length unit first.
bool FindString(UINT id, std::u16string* text) {
  // Block numbers start at 1: string 37 is in block 3 (37 / 16 + 1), slot 5 (37 % 16).
  const ResourceTableEntry* block = FindEntry(6, id / 16 + 1);
  if (block == nullptr)
    return false;
  const unsigned char* data = DataOf(*block);
  size_t position = 0;
  for (UINT slot = 0; slot <= id % 16; ++slot) {
    // Earlier slots must be walked because each text's length stands only in front of it. The
    // length counts units while size and position count bytes, hence the doubling; both checks
    // keep reads inside the block.
    if (position + 2 > block->size)
      return false;
    uint16_t length;
    std::memcpy(&length, data + position, 2);
    position += 2;
    if (position + 2u * length > block->size)
      return false;
    if (slot == id % 16) {
      text->resize(length);
      std::memcpy(text->data(), data + position, 2u * length);
      return true;
    }
    position += 2u * length;
  }
  return false;
}

}  // namespace

HMODULE WINAPI GetModuleHandleA(LPCSTR module_name) {
  if (module_name == nullptr)
    return ExecutableHandle();
  SetLastError(ERROR_MOD_NOT_FOUND);
  return nullptr;
}

HRSRC WINAPI FindResourceA(HMODULE module, LPCSTR name, LPCSTR type) {
  if (!IsOurModule(module)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  if (!IS_INTRESOURCE(name) || !IS_INTRESOURCE(type)) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);  // Only integer identifiers are compiled in.
    return nullptr;
  }
  const auto* entry = FindEntry(static_cast<uint32_t>(reinterpret_cast<ULONG_PTR>(type)),
                                static_cast<uint32_t>(reinterpret_cast<ULONG_PTR>(name)));
  if (entry == nullptr) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  return reinterpret_cast<HRSRC>(const_cast<ResourceTableEntry*>(entry));
}

DWORD WINAPI SizeofResource(HMODULE module, HRSRC resource) {
  if (!IsOurModule(module) || resource == nullptr)
    return 0;
  return EntryOf(resource)->size;
}

HGLOBAL WINAPI LoadResource(HMODULE module, HRSRC resource) {
  if (!IsOurModule(module) || resource == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return const_cast<unsigned char*>(DataOf(*EntryOf(resource)));
}

LPVOID WINAPI LockResource(HGLOBAL resource) {
  return resource;
}

// Resources are part of the executable's image: there is nothing to free.
BOOL WINAPI FreeResource(HGLOBAL) {
  return FALSE;
}

int WINAPI LoadStringA(HINSTANCE instance, UINT id, LPSTR buffer, int buffer_max) {
  if (buffer == nullptr || buffer_max <= 0)
    return 0;
  // Done before the lookup, so the failure returns below leave an empty string in the buffer.
  buffer[0] = '\0';
  std::u16string text;
  if (!IsOurModule(instance) || !FindString(id, &text)) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return 0;
  }
  // An empty slot gives 0 without setting an error. It must return before the conversion, since
  // WideCharToMultiByte rejects a count of 0.
  if (text.empty())
    return 0;
  const int length = static_cast<int>(text.size());
  // A capacity of 0 only measures; the second call then fills a string of exactly that size. The
  // count excludes a terminator, so none is converted.
  const int bytes =
      WideCharToMultiByte(CP_ACP, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
  if (bytes <= 0)
    return 0;
  std::string converted(static_cast<size_t>(bytes), '\0');
  WideCharToMultiByte(CP_ACP, 0, text.data(), length, converted.data(), bytes, nullptr, nullptr);
  // One byte is kept for the terminator. For "aé" (61 C3 A9) and a buffer of 3, kept starts at 2,
  // where A9 is a continuation byte, so it drops to 1 and only "a" is copied.
  int kept = std::min(bytes, buffer_max - 1);
  // Never cut a character in half: back up to the start of a UTF-8 sequence.
  while (kept > 0 && kept < bytes && (static_cast<unsigned char>(converted[kept]) & 0xC0) == 0x80) {
    --kept;
  }
  std::memcpy(buffer, converted.data(), static_cast<size_t>(kept));
  buffer[kept] = '\0';
  return kept;
}
