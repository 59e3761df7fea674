// Where a shared case runs: the Linux host on our layer, or the Windows host under Wine.
#pragma once

namespace orvandel::test_support {

enum class Platform { kLinux, kWindows };

}  // namespace orvandel::test_support
