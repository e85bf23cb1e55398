// xyscope-render: the oscilloscope without a screen. Presses the keys given
// on the command line, then Esc, and writes the last frame as a PNG.
#include <iostream>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/cp866.h"
#include "platform/graphics.h"
#include "platform/headless/headless_backend.h"
#include "platform/pc_keys.h"
#include "src/oscilloscope.h"
#include "tools/png_writer.h"
#include "tools/render_args.h"

// Arguments become a key script, the headless backend plays it to the oscilloscope, and the last
// frame and its texts come back from that backend. The picture is written before the texts are
// printed, so a failed write leaves no labels on standard output. Bad arguments or a failed write
// end with 2, a run cut short by HeadlessExit with 1.
int main(int argc, char** argv) {
  using namespace xyscope;
  std::string error;
  const auto options = render::ParseArgs(std::vector<std::string>(argv + 1, argv + argc), error);
  if (!options) {
    std::cerr << "xyscope-render: " << error << "\n";
    return 2;
  }
  if (options->help) {
    std::cout << render::Usage();
    return 0;
  }
  std::vector<KeyRun> script = options->keys;
  // ParseArgs stores nothing past the first Esc, so looking at the last key is enough: `Left`
  // becomes Left, Esc, and `Left Esc` stays as it is.
  if (script.empty() || script.back().key != KeyPress::Char(pc::kEscape)) script.push_back({KeyPress::Char(pc::kEscape)});
  HeadlessBackend backend(std::move(script));
  SetBackend(backend);
  try {
    RunOscilloscope();
  } catch (const HeadlessExit& e) {
    std::cerr << "xyscope-render: the program ended with exit code " << e.code << "\n";
    return 1;
  }
  error = WritePng(options->out, backend.last_frame(), kScreenWidth, kScreenHeight, options->scale);
  if (!error.empty()) {
    std::cerr << "xyscope-render: " << error << "\n";
    return 2;
  }
  for (const DrawnText& text : backend.last_texts()) std::cout << cp866::ToUtf8(text.cp866) << "\n";
  return 0;
}
