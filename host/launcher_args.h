// The record the host's main thread hands to the launcher thread.
#pragma once

#include "host/class_launcher.h"

// Lives in WinMain's frame; written before the launcher thread starts, only read afterwards.
struct LauncherArgs {
  int argument_count;        // the C run time's count, the program name included
  char** argument_vector;    // the C run time's vector; entry 0 is the program
  IClassLauncher* launcher;  // created and owned (the only reference) by the main thread
  DWORD main_thread_id;      // where the quit message goes
};
