// The host's routines and the platform services they rely on: one table of cases run in process
// against our layer (Linux) and by tests/host/windows/host_routines.cpp against the system's
// services (under Wine). Each case gives what its routine reports as a text. Where the platforms
// differ on purpose, the case says so and why.
#pragma once

#include <string>
#include <vector>

#include "tests/host/cases/platform.h"

namespace orvandel::test_support {

enum class Routine {
  kCoInitializeTwice,         // on a new thread: CoInitialize, CoInitialize, both undone, again
  kClassObjectWithoutCom,     // CoGetClassObject on a thread that has not joined COM
  kPostToThreadWithoutQueue,  // PostThreadMessageA to a live thread that has no queue
  kQuitEndsPumpMessages,      // CoInitialize gives a queue; PumpMessages returns the quit wParam
  kLoadString,                // LoadStringA(id, buffer of size characters)
  kLoadRcData,                // LoadRcData(id, buffer of capacity size)
  kLoadRcDataWithoutBuffer,   // LoadRcData(id, null, size 77)
  kUtf8ToWide,                // Utf8ToWide(bytes) and CountUtf8Units(bytes)
  kAnsiToWide,                // AnsiToWide(bytes)
  kWideToAnsi,                // WideToAnsi(units, size)
  kAutomationString,          // SysAllocStringLen(units, size), SysStringLen
};

struct RoutineCase {
  const char* name;
  Routine routine;
  std::string bytes = {};     // the text in, for routines of ANSI or UTF-8 text (terminator added)
  std::u16string units = {};  // the text in, for routines of UTF-16 text
  int id = 0;                 // a resource identifier
  int size = 0;               // a buffer size or a text length, as the routine reads it
  std::string expected = {};
  std::string windows_expected = {};  // what Windows reports instead, when it differs
  const char* difference = nullptr;   // why
};

const std::vector<RoutineCase>& RoutineCases();

// The case of that name, or null.
const RoutineCase* FindRoutineCase(const std::string& name);

std::string ExpectedResult(const RoutineCase& c, Platform platform);

}  // namespace orvandel::test_support
