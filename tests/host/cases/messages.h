// The host's five messages, as its string table holds them.
#pragma once

#include <string>

namespace orvandel::test_support {

// ExpectedProgramResources lists the five in this order, which puts them in slots 0 to 4 of block
// 17, identifiers 256 to 260: (17 - 1) * 16 = 256 for this one. The LF is part of each text.
inline const std::string kVmUnsupported =
    "The Java Virtual Machine does not support this application.\n";
inline const std::string kVmNotFound =
    "Unable to start the application.  The Java Virtual Machine cannot be found.\n";
inline const std::string kClassNotFound =
    "Unable to start the application.  Unable to locate class file.\n";
inline const std::string kBadClassResource =
    "Unable to start the application.  Invalid class resource.\n";
inline const std::string kNoMainClass =
    "Unable to start the application.  No main class specified.\n";

}  // namespace orvandel::test_support
