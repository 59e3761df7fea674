// Reading the host's resource script: the part of the Windows resource-script language that the
// host uses.
//
//   #include "file"            (a header's #define lines or another script; searched beside the
//                               including file, then in the include folders)
//   #define NAME value         (a number or a string; NAME stands for it from then on)
//   #pragma ...                (ignored)
//   // and /* */ comments
//   LANGUAGE primary, sub      (the language of the resources that follow; MAKELANGID)
//   STRINGTABLE [LANGUAGE p, s] BEGIN id ["text" ...] ... END
//   id RCDATA [LANGUAGE p, s] "file"
//   id RCDATA [LANGUAGE p, s] BEGIN "bytes", number, numberL ... END
//
// BEGIN/END may be braces. Numbers are decimal or 0x hexadecimal; in RCDATA a number is a 16-bit
// word, with an L suffix a 32-bit one, little-endian. Texts take the escapes \n \r \t \0 \\ \"
// \xHH and "" for a quote; an RCDATA text is its bytes with no terminator added; a string table
// text is ASCII. LANG_NEUTRAL, SUBLANG_NEUTRAL, LANG_ENGLISH and SUBLANG_ENGLISH_US are known.
// String table entries go to blocks of 16 (block id / 16 + 1) of counted UTF-16 texts, as in a
// compiled Windows executable.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace orvandel::tools {

struct CompiledResource {
  uint32_t type = 0;      // 6 string block, 10 RCDATA
  uint32_t id = 0;        // identifier; block number for a string block
  uint32_t language = 0;  // language identifier
  std::string bytes;      // the data, when file is empty
  std::string file;       // a file whose content is the data (resolved path)
};

struct ScriptResult {
  std::vector<CompiledResource> resources;  // in script order, string blocks first
  std::vector<std::string> read_files;      // every script and header read
  std::string error;                        // "file:line: what", empty on success
};

ScriptResult CompileResourceScript(const std::string& path,
                                   const std::vector<std::string>& include_folders);

}  // namespace orvandel::tools
