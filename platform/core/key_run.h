// A script of key presses in runs, as the headless recorder plays it and the
// renderer's command line writes it.
#pragma once

#include <cstdint>

#include "platform/core/backend.h"

namespace xyscope {

// One key pressed count times in a row; a script of runs stays small however
// many presses it stands for.
struct KeyRun {
  KeyPress key;
  std::uint64_t count = 1;
  friend constexpr bool operator==(const KeyRun&, const KeyRun&) = default;
};

}  // namespace xyscope
