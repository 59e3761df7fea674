// Loading an application module from memory and finding its entry.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include <windows.h>

namespace orvandel::vm {

// The application module's exported C entry.
using ApplicationEntry = int (*)(int argc, const WCHAR* const* argv);
inline constexpr char kApplicationEntryName[] = "orvandel_main";

enum class ModuleFile {
  kMemory,         // an anonymous memory file (memfd); falls back to kTemporaryFile without one
  kTemporaryFile,  // a private temporary file, removed once it is no longer needed
};

struct LoadedModule {
  ApplicationEntry entry = nullptr;  // null when loading failed
  std::string error;                 // what went wrong, when entry is null
  // Where the platform unloads a module once its run is over, this holds it loaded (and its
  // file in place) until the last copy ends; empty where modules stay loaded.
  std::shared_ptr<void> hold;
};

// Loads image as a loadable module and finds its entry.
// Linux: a module stays loaded for the process's life (it is never unloaded: its code may still
// run on other threads) and a name is loaded once: later calls with that name give the first
// load's entry; the temporary file, when one is used, is removed once loaded.
// Windows: the image is written to a private temporary file and loaded from there (file is
// ignored: there are no memory files); the module is unloaded and the file removed when hold
// ends (a loaded image's file cannot be removed), so each call loads anew, and the
// application's threads must have ended with its entry.
// Thread-safe.
LoadedModule LoadApplicationModule(const std::string& name, std::span<const uint8_t> image,
                                   ModuleFile file = ModuleFile::kMemory);

}  // namespace orvandel::vm
