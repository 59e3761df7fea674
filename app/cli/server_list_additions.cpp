#include "app/cli/server_list_additions.h"

#include "app/cli/list_input.h"
#include "app/cli/output.h"
#include "app/io/lines_file.h"

namespace orvandel::cli {

std::optional<std::vector<std::string>> ReadServerListInto(std::string_view command,
                                                           const std::optional<std::string>& into) {
  if (!into)
    return std::vector<std::string>();
  return ReadListFile(command, *into, std::vector<std::string>());
}

ExitStatus ShowAndKeepAdditions(std::string_view command, const std::vector<std::string>& added,
                                const std::optional<std::string>& into,
                                const std::vector<std::string>& list) {
  std::string printed;
  for (const std::string& name : added)
    printed += name + "\n";
  const WriteResult shown = WriteStandardOutput(printed);
  if (into && !added.empty()) {
    const WriteResult written = WriteLinesFile(*into, list);
    if (!written.ok) {
      Complain(command, "cannot write " + *into + ": " + written.error);
      return kFileFailed;
    }
  }
  if (!shown.ok) {
    Complain(command, "cannot write standard output: " + shown.error);
    return kFileFailed;
  }
  return kDone;
}

}  // namespace orvandel::cli
