// Checking a host run against its case, for the Linux and the Wine runs alike.
#pragma once

#include <string>

#include "tests/host/cases/host_runs.h"
#include "tests/host/process_runner.h"

namespace orvandel::testing {

// Expects the run's output and exit code of the case on platform, by a build with pointers of
// pointer_bits.
void ExpectHostRun(const HostRunCase& c, Platform platform, int pointer_bits,
                   const ProcessResult& result);

// Makes the case's files, empty, in folder.
void MakeCaseFiles(const HostRunCase& c, const std::string& folder);

}  // namespace orvandel::testing
