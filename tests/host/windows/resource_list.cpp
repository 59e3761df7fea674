// Lists the resources of a Windows executable as the system reads them, one summary line each
// (tests/host/cases/resource_summary.h), standard output in binary mode:
//   resource_list EXE
// A resource named by a text instead of a number is listed with the identifier 4294967295.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <vector>

#include "tests/host/cases/resource_summary.h"

namespace {

using orvandel::test_support::ResourceRecord;

// Numeric identifiers fit in 16 bits, so this value cannot be mistaken for one of them.
constexpr uint32_t kNamed = 0xFFFFFFFF;

// A numeric identifier is passed as the pointer's own value, with all bits above the low 16 zero;
// otherwise the pointer leads to a text.
uint32_t NumberOf(LPCSTR name) {
  return IS_INTRESOURCE(name) ? static_cast<uint32_t>(reinterpret_cast<ULONG_PTR>(name)) : kNamed;
}

// The innermost of three nested enumerations: types, names, languages. The LONG_PTR handed down
// through them is the address of main's vector. A resource that cannot be found or loaded is still
// recorded, with empty bytes, so it shows up in the list.
BOOL CALLBACK AddLanguage(HMODULE module, LPCSTR type, LPCSTR name, WORD language,
                          LONG_PTR records) {
  // The language is given explicitly because FindResourceA would choose one itself, and several
  // languages of one name could then yield the same data.
  const HRSRC found = FindResourceExA(module, type, name, language);
  const HGLOBAL loaded = found != nullptr ? LoadResource(module, found) : nullptr;
  const auto* data = static_cast<const char*>(loaded != nullptr ? LockResource(loaded) : nullptr);
  const DWORD size = found != nullptr ? SizeofResource(module, found) : 0;
  reinterpret_cast<std::vector<ResourceRecord>*>(records)->push_back(
      {NumberOf(type), NumberOf(name), language, data != nullptr ? std::string(data, size) : ""});
  return TRUE;
}

// Returning TRUE keeps the enumeration going; FALSE would end it after the first name.
BOOL CALLBACK AddName(HMODULE module, LPCSTR type, LPSTR name, LONG_PTR records) {
  EnumResourceLanguagesA(module, type, name, AddLanguage, records);
  return TRUE;
}

BOOL CALLBACK AddType(HMODULE module, LPSTR type, LONG_PTR records) {
  EnumResourceNamesA(module, type, AddName, records);
  return TRUE;
}

}  // namespace

int main(int argc, char** argv) {
  // In text mode each line feed would become a carriage return and a line feed, and the output
  // would no longer match a byte-for-byte comparison.
  _setmode(_fileno(stdout), _O_BINARY);
  if (argc != 2) {
    std::fprintf(stderr, "usage: resource_list EXE\n");
    return 2;
  }
  // Loaded as data, the executable is mapped for its resources without its code being run.
  const HMODULE module =
      LoadLibraryExA(argv[1], nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  if (module == nullptr) {
    std::fprintf(stderr, "resource_list: cannot load %s: error %lu\n", argv[1], GetLastError());
    return 1;
  }
  std::vector<ResourceRecord> records;
  EnumResourceTypesA(module, AddType, reinterpret_cast<LONG_PTR>(&records));
  for (const std::string& line : orvandel::test_support::SummaryLines(records))
    std::printf("%s\n", line.c_str());
  FreeLibrary(module);
  return 0;
}
