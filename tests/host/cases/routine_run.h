// Running a routine case against the platform's services: our layer on Linux, the system's on
// Windows. The program that runs it carries the unit tests' resources (string 300 of 600
// characters, RCDATA 2000 of 1024 bytes and 2001 of 1025, the real messages and main class).
#pragma once

#include <string>

#include "tests/host/cases/routines.h"

namespace orvandel::test_support {

// What the case's routine reports.
std::string RunRoutine(const RoutineCase& c);

}  // namespace orvandel::test_support
