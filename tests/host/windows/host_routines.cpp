// Runs one shared routine case (tests/host/cases/routines.cpp) against the system's services and
// prints what it reports, unchanged (standard output in binary mode):
//   host_routines CASE
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <string>

#include "tests/host/cases/routine_run.h"
#include "tests/host/cases/routines.h"

int main(int argc, char** argv) {
  _setmode(_fileno(stdout), _O_BINARY);
  if (argc != 2) {
    std::fprintf(stderr, "usage: host_routines CASE\n");
    return 2;
  }
  const orvandel::test_support::RoutineCase* c = orvandel::test_support::FindRoutineCase(argv[1]);
  if (c == nullptr) {
    std::fprintf(stderr, "host_routines: no case %s\n", argv[1]);
    return 2;
  }
  const std::string result = orvandel::test_support::RunRoutine(*c);
  std::fwrite(result.data(), 1, result.size(), stdout);
  return 0;
}
