// Key names and options of xyscope-render.
#include "tools/render/render_args.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <string_view>

#include "platform/core/cp866.h"
#include "platform/core/pc_keys.h"
#include "platform/core/quoted.h"

namespace xyscope::render {

namespace {

// Ignores case byte by byte, so "home" finds "Home", while bytes outside ASCII fold only as the C
// locale in force says. The sizes are compared first because this form of std::equal takes no end
// for b and would read past a shorter one. The casts matter since tolower is undefined for a
// negative char.
bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

}  // namespace

std::string VersionLine() { return std::string("xyscope-render ") + XYSCOPE_VERSION; }

// The key table is searched first and without regard to case; only a name not found there is tried
// as a single character, whose case is kept, so "q" and "Q" are different presses.
std::optional<KeyPress> KeyByName(const std::string& name) {
  for (const pc::NamedKey& n : pc::kKeys) {
    if (SameName(n.name, name)) return n.press;
  }
  // One character stands for itself, in CP866.
  std::size_t pos = 0;
  // An empty argument has nothing to decode and falls through to nothing, which ParseArgs reports
  // as an unknown key.
  if (!name.empty()) {
    const char32_t cp = cp866::DecodeUtf8(name, pos);
    const int byte = cp866::FromUnicode(cp);
    // The decoder must have used up the whole name: "ж" is two bytes and pos ends at 2, but "qq"
    // leaves pos at 1 of 2 and is refused. U+FFFD, the replacement character, is refused as well,
    // and so is a NUL byte.
    if (pos == name.size() && cp != 0xFFFD && byte > 0) return KeyPress::Char(static_cast<std::uint8_t>(byte));
  }
  return std::nullopt;
}

// One pass from left to right, so the first bad argument is the one reported, and --help or
// --version wins only over what follows it. How options combine is checked after the loop, which
// lets them come in any order among the keys.
std::optional<Options> ParseArgs(const std::vector<std::string>& args, std::string& error) {
  Options options;
  bool have_out = false;
  bool have_wav = false;
  // Kept apart from the values because a default can also be given outright: "--scale 1" with
  // --wav must still be refused, though options.scale looks untouched.
  bool have_scale = false;
  bool have_seconds = false;
  bool seen_esc = false;
  std::uint64_t total = 0;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--help" || arg == "-h") {
      options.help = true;
      return options;
    }
    if (arg == "--version") {
      options.version = true;
      return options;
    }
    if (arg == "--out" || arg == "--wav" || arg == "--scale" || arg == "--seconds") {
      if (i + 1 >= args.size()) {
        error = arg + " needs a value";
        return std::nullopt;
      }
      // The value is taken as it stands and skipped by the loop, so "--out --help" names a file
      // called "--help".
      const std::string& value = args[++i];
      if (arg == "--out" || arg == "--wav") {
        // A reference, so that setting it below marks whichever of the two options this is.
        bool& have = arg == "--out" ? have_out : have_wav;
        if (have) {
          error = arg + " given twice";
          return std::nullopt;
        }
        if (value.empty()) {
          error = arg + " needs a file name";
          return std::nullopt;
        }
        (arg == "--out" ? options.out : options.wav) = value;
        have = true;
      } else if (arg == "--seconds") {
        if (have_seconds) {
          error = "--seconds given twice";
          return std::nullopt;
        }
        double seconds = 0;
        const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), seconds);
        // from_chars stops at the first character it cannot use, so "5s" converts but leaves end
        // short and is refused. The range is written as a negated "inside" test because from_chars
        // also accepts "nan", which fails every comparison and would slip through a test for
        // "outside".
        if (ec != std::errc() || end != value.data() + value.size() || !(seconds >= 0.001 && seconds <= kMaxSeconds)) {
          error = "bad length " + Quoted(value) + ": use seconds from 0.001 to " +
                  std::to_string(static_cast<int>(kMaxSeconds)) + ", such as 5 or 0.5";
          return std::nullopt;
        }
        options.seconds = seconds;
        have_seconds = true;
      } else {
        if (have_scale) {
          error = "--scale given twice";
          return std::nullopt;
        }
        int scale = 0;
        const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), scale);
        if (ec != std::errc() || end != value.data() + value.size() || scale < 1 || scale > 8) {
          error = "bad scale " + Quoted(value) + ": use a whole number from 1 to 8";
          return std::nullopt;
        }
        options.scale = scale;
        have_scale = true;
      }
      continue;
    }
    // The size test lets a bare "--" go on to the key lookup, and a single "-" is a key like other
    // characters. "--x*3" is refused here, before its count is looked at.
    if (arg.size() > 2 && arg.rfind("--", 0) == 0) {
      error = "unknown option " + Quoted(arg);
      return std::nullopt;
    }
    // NAME*N presses NAME N times; a lone "*" is the character itself.
    std::string name = arg;
    long count = 1;
    // The last star splits, so "**3" presses the star three times. "**" has an empty count and is
    // refused, and "*5", whose only star comes first, is looked up whole as a name.
    const std::size_t star = arg.rfind('*');
    if (star != std::string::npos && star > 0) {
      name = arg.substr(0, star);
      const std::string digits = arg.substr(star + 1);
      const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), count);
      // Bounding each count here keeps the sum below from wrapping: it grows by at most
      // kMaxKeyPresses before it is checked again.
      if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size() || count < 1 ||
          count > static_cast<long>(kMaxKeyPresses)) {
        error = "bad count in " + Quoted(arg) + ": use NAME*N with N from 1 to " + std::to_string(kMaxKeyPresses);
        return std::nullopt;
      }
    }
    const auto key = KeyByName(name);
    if (!key) {
      error = "unknown key " + Quoted(name) + " (see --help for the key names)";
      return std::nullopt;
    }
    // Counted in full even past an Esc, so the limit does not depend on
    // where the Esc falls.
    total += static_cast<std::uint64_t>(count);
    // Catches runs that pass one by one: Home*6000000 End*6000000 comes to 12,000,000.
    if (total > kMaxKeyPresses) {
      error = "too many key presses: at most " + std::to_string(kMaxKeyPresses) + " in all";
      return std::nullopt;
    }
    // Keys after the first Esc are still checked for name and count but not stored: "Left Esc Up"
    // keeps Left and Esc.
    if (!seen_esc) options.keys.push_back(KeyRun{*key, static_cast<std::uint64_t>(count)});
    // The last run is the first Esc here even when this is a later one, as nothing is stored after
    // it. "Esc*3" adds 3 to the total but is kept as one press.
    if (*key == KeyPress::Char(pc::kEscape)) {
      // The program stops reading at the first Esc.
      options.keys.back().count = 1;
      seen_esc = true;
    }
  }
  if (have_out && have_wav) {
    error = "--out and --wav: give one of them, the picture or the sound";
    return std::nullopt;
  }
  if (!have_out && !have_wav) {
    error = "missing --out FILE.png or --wav FILE.wav";
    return std::nullopt;
  }
  // Exactly one of --out and --wav is known to be given by now, so a missing --wav means a
  // picture.
  if (have_seconds && !have_wav) {
    error = "--seconds is the length of the sound: it goes with --wav";
    return std::nullopt;
  }
  if (have_scale && !have_out) {
    error = "--scale enlarges the picture: it goes with --out";
    return std::nullopt;
  }
  return options;
}

// Key names and the press limit come from the tables and constants the parser uses. The other
// figures, such as 300 seconds, scale 8 and 220 Hz, are plain text and must be changed here by
// hand.
std::string Usage() {
  std::string text =
      "Usage: xyscope-render [KEY...] --out FILE.png [--scale K]\n"
      "       xyscope-render [KEY...] --wav FILE.wav [--seconds S]\n"
      "       xyscope-render --help | --version\n"
      "Runs the oscilloscope without a screen, presses the keys in order, then Esc,\n"
      "writes the last frame drawn as a 16-colour PNG, or its two signals as sound,\n"
      "and prints the frame's two label lines.\n"
      "\n"
      "  --out FILE.png  where to write the picture; - is standard output, and the\n"
      "                  labels then go to standard error\n"
      "  --scale K       enlarge each pixel to KxK, K from 1 to 8 (default 1)\n"
      "  --wav FILE.wav  write the sound instead: a stereo WAV, 48 kHz, 16-bit, with\n"
      "                  X = sin(2 pi f t) on the left and\n"
      "                  Y = A/100 cos(m 2 pi f t + p pi/6) on the right, f = 220 Hz,\n"
      "                  for Y's amplitude A, multiplier m and phase p; 1 is full\n"
      "                  scale and Y is clipped past it. Y is silent where it gives\n"
      "                  no tone (m = 0, or |m| f above 20 kHz), and a note on\n"
      "                  standard error says why. - is standard output, as above\n"
      "  --seconds S     the sound's length, from 0.001 to 300 (default 5)\n"
      "  --version       print the version\n"
      "\n"
      "Keys:";
  for (const pc::NamedKey& n : pc::kKeys) {
    text += ' ';
    text += n.name;
  }
  text +=
      "\n"
      "  or a single character, which stands for itself;\n"
      "  NAME*N presses NAME N times, for example Home*12.\n"
      "  At most " +
      std::to_string(kMaxKeyPresses) +
      " key presses in all.\n"
      "  Home/End change the Y amplitude, Left/Right its frequency, Up/Down its phase.\n"
      "\n"
      "\n"
      "Exit code 0 when the picture or sound is written and the labels printed, 2 on\n"
      "bad input or when either cannot be written, 1 if the program itself ended early.\n"
      "\n"
      "Examples: xyscope-render Left Left Up Up Up --out fig.png\n"
      "          xyscope-render Left Up Up Up --wav octave.wav --seconds 10\n";
  return text;
}

}  // namespace xyscope::render
