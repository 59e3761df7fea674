// Build step: packs files into a DNRC class archive.
//   make_class_archive OUTPUT NAME=FILE [NAME=FILE ...]
// Entries are written in the order given. The output is written to a temporary file beside it
// and renamed over it, so a failed run never leaves a partial archive.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "host/tools/class_archive_writer.h"

namespace {

bool ReadFile(const std::string& path, std::string* data) {
  std::ifstream in(path, std::ios::binary);
  if (!in)
    return false;
  data->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

bool WriteFileReplacing(const std::string& path, const std::string& data) {
  const std::string temporary = path + ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(data.data(), static_cast<std::streamsize>(data.size()));
    out.close();
    if (!out)
      return false;
  }
  std::error_code error;
  std::filesystem::rename(temporary, path, error);
  return !error;
}

int Fail(const std::string& message) {
  std::cerr << "make_class_archive: " << message << "\n";
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2)
    return Fail("usage: make_class_archive OUTPUT NAME=FILE [NAME=FILE ...]");
  std::vector<orvandel::tools::ArchiveEntry> entries;
  for (int i = 2; i < argc; ++i) {
    const std::string argument = argv[i];
    const size_t equals = argument.find('=');
    if (equals == std::string::npos)
      return Fail("not NAME=FILE: " + argument);
    orvandel::tools::ArchiveEntry entry;
    entry.name = argument.substr(0, equals);
    const std::string file = argument.substr(equals + 1);
    if (!ReadFile(file, &entry.data))
      return Fail("cannot read " + file);
    entries.push_back(std::move(entry));
  }
  std::string archive;
  std::string error;
  if (!orvandel::tools::WriteClassArchive(entries, &archive, &error))
    return Fail(error);
  if (!WriteFileReplacing(argv[1], archive))
    return Fail(std::string("cannot write ") + argv[1]);
  return 0;
}
