// Loading an application module from memory and finding its entry.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace orvandel::vm {

// The application module's exported C entry.
using ApplicationEntry = int (*)(int argc, const char16_t* const* argv);
inline constexpr char kApplicationEntryName[] = "orvandel_main";

enum class ModuleFile {
  kMemory,         // an anonymous memory file (memfd); falls back to kTemporaryFile without one
  kTemporaryFile,  // a private (0600) temporary file, removed once loaded
};

struct LoadedModule {
  ApplicationEntry entry = nullptr;  // null when loading failed
  std::string error;                 // what went wrong, when entry is null
};

// Loads image as a shared object and finds its entry. A module stays loaded for the process's
// life (it is never unloaded: its code may still run on other threads) and a name is loaded
// once: later calls with that name give the first load's entry. Thread-safe.
LoadedModule LoadApplicationModule(const std::string& name, std::span<const uint8_t> image,
                                   ModuleFile file = ModuleFile::kMemory);

}  // namespace orvandel::vm
