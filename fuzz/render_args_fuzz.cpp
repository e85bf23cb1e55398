// Fuzzes xyscope-render's command line: the input is the arguments, split
// at NUL bytes. Whatever they are, the parser returns options within their
// limits or one printable line of error, and quoting an argument gives a
// bounded, control-free text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/quoted.h"
#include "tools/render/render_args.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

// No byte a terminal acts on: C0 controls, DEL, and the UTF-8 form of the
// C1 controls (C2 80..9F).
void CheckPrintable(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    Check(c >= 0x20 && c != 0x7F);
    if (c == 0xC2 && i + 1 < text.size()) {
      const auto next = static_cast<unsigned char>(text[i + 1]);
      Check(next < 0x80 || next > 0x9F);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace xyscope;
  using namespace xyscope::render;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> args;
  for (std::size_t start = 0; start <= input.size() && args.size() < 64;) {
    const std::size_t nul = input.find('\0', start);
    const std::size_t end = nul == std::string_view::npos ? input.size() : nul;
    args.emplace_back(input.substr(start, end - start));
    start = end + 1;
  }

  std::string error;
  const auto options = ParseArgs(args, error);
  if (!options) {
    Check(!error.empty());
    CheckPrintable(error);
    // Each argument shown is cut, so a message stays about one line long.
    Check(error.size() < 400);
  } else if (!options->help && !options->version) {
    Check(error.empty());
    // A picture or a sound, never both.
    Check(options->out.empty() != options->wav.empty());
    Check(options->scale >= 1 && options->scale <= 8);
    Check(options->seconds > 0 && options->seconds <= kMaxSeconds);
    std::uint64_t total = 0;
    for (std::size_t i = 0; i < options->keys.size(); ++i) {
      const auto& run = options->keys[i];
      Check(run.count >= 1);
      total += run.count;
      // Nothing after the first Esc, which is pressed once.
      if (run.key == xyscope::KeyPress::Char(27)) Check(i + 1 == options->keys.size() && run.count == 1);
    }
    Check(total <= kMaxKeyPresses);
  }

  const std::string quoted = Quoted(input);
  Check(quoted.size() >= 2 && quoted.front() == '"' && quoted.back() == '"');
  CheckPrintable(quoted);
  // At most kQuotedLength characters, each shown in at most 8 bytes.
  Check(quoted.size() <= 2 + kQuotedLength * 8 + 3);
  return 0;
}
