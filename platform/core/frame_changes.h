// Where a new frame differs from the one a display shows: the frame is
// compared with a copy of the last one shown, row by row, and inside a row
// 32 pixels at a time. The SDL window, the page and xyscope.exe present
// through it; each keeps only its own conversion and upload.
#pragma once

#include <vector>

#include "platform/core/graphics.h"

namespace xyscope {

class ChangeFinder {
 public:
  // The display's contents are unknown: the next Find gives the whole screen.
  void Invalidate() { known_ = false; }

  // Compares the screen with the frame last found and takes it as shown.
  // The boxes, in screen pixels, top to bottom and disjoint, hold every
  // pixel that differs, in whole groups of 32 columns; none when nothing
  // does. A run of changed rows is one
  // box as wide as their changes: a frame's few boxes cost less to upload
  // than many small ones.
  const std::vector<Box>& Find(const Screen& screen);

 private:
  bool known_ = false;
  Screen::Pixels shown_{};
  // Outside it, the frame shown is black.
  Box shown_drawn_{};
  std::vector<Box> boxes_;
};

}  // namespace xyscope
