// How a stand-in application module exports its entry, as the virtual machine finds it:
//   ORVANDEL_MODULE_ENTRY int orvandel_main(int argc, const EntryText* const* argv)
// EntryText is the platform's UTF-16 unit.
#pragma once

#ifdef _WIN32
#define ORVANDEL_MODULE_ENTRY extern "C" __declspec(dllexport)
using EntryText = wchar_t;
#else
#define ORVANDEL_MODULE_ENTRY extern "C" __attribute__((visibility("default")))
using EntryText = char16_t;
#endif
