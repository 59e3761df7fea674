// Checking a host run against its case, for the Linux and the Wine runs alike.
#pragma once

#include <ostream>
#include <string>

#include "tests/host/cases/host_runs.h"
#include "tests/host/cases/routines.h"
#include "tests/host/process_runner.h"

namespace orvandel::test_support {

// Expects the run's output and exit code of the case on platform, by a build with pointers of
// pointer_bits.
void ExpectHostRun(const HostRunCase& c, Platform platform, int pointer_bits,
                   const ProcessResult& result);

// Cases show as their names in test output.
void PrintTo(const HostRunCase& c, std::ostream* out);
void PrintTo(const RoutineCase& c, std::ostream* out);

// Makes the case's files, empty, in folder.
void MakeCaseFiles(const HostRunCase& c, const std::string& folder);

}  // namespace orvandel::test_support
