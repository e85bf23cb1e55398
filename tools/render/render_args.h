// Command line of xyscope-render: key names to key presses, and options.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/backend.h"
#include "platform/core/key_run.h"

namespace xyscope::render {

// The most key presses one command may ask for. At some 25 µs a key that is
// a few minutes of drawing; more is surely a typo.
inline constexpr std::uint64_t kMaxKeyPresses = 10'000'000;

// The longest sound --wav writes: five minutes, some 55 MB.
inline constexpr double kMaxSeconds = 300.0;

struct Options {
  std::vector<KeyRun> keys;  // up to and including the first Esc, if any
  std::string out;           // the picture; empty when the sound is asked for
  std::string wav;           // the sound; empty when the picture is
  double seconds = 5.0;      // the sound's length
  int scale = 1;
  bool help = false;
  bool version = false;
};

// Parses argv[1..]. On bad input returns nothing and sets error to one line
// naming what is wrong.
std::optional<Options> ParseArgs(const std::vector<std::string>& args, std::string& error);

// The key press for one name ("Home", "F7", "q", "ж"), or nothing.
std::optional<KeyPress> KeyByName(const std::string& name);

// The usage text, with the key names.
std::string Usage();

// "xyscope-render" and its version, one line.
std::string VersionLine();

}  // namespace xyscope::render
