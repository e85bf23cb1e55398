// xyscope-render: the oscilloscope without a screen. Presses the keys given
// on the command line, then Esc, and writes the last frame as a PNG, or the
// two signals of its settings as a WAV.
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/backend.h"
#include "platform/core/graphics.h"
#include "platform/core/pc_keys.h"
#include "platform/core/quoted.h"
#include "platform/headless/headless_backend.h"
#include "platform/posix/std_fds.h"
#include "platform/posix/tty_console.h"
#include "src/oscilloscope.h"
#include "tools/render/file_writer.h"
#include "tools/render/png_writer.h"
#include "tools/render/render_args.h"
#include "tools/render/sound.h"
#include "tools/render/wav_writer.h"

namespace {

// One line on standard error; nothing is left to tell if that fails.
int Fail(int code, const std::string& message) {
  const std::string line = "xyscope-render: " + message + "\n";
  (void)xyscope::WriteAll(STDERR_FILENO, line.data(), line.size());
  return code;
}

// Writes text on fd (standard output, or standard error when the picture
// took standard output); a closed or failing one is an error.
int Print(int fd, const std::string& text, unsigned closed_fds, std::string_view what) {
  if (closed_fds & (1u << fd)) {
    return Fail(2, "cannot print " + std::string(what) + ": standard " + (fd == STDOUT_FILENO ? "output" : "error") +
                       " is closed");
  }
  if (!xyscope::WriteAll(fd, text.data(), text.size())) {
    return Fail(2, "cannot print " + std::string(what) + ": " + std::strerror(errno));
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace xyscope;
  const unsigned closed_fds = OpenClosedStandardFds();
  // A picture past `ulimit -f`, or a reader gone from the pipe, is a write
  // error to report, not a reason to die with half a file and no word.
  signal(SIGXFSZ, SIG_IGN);
  signal(SIGPIPE, SIG_IGN);
  std::string error;
  const auto options = render::ParseArgs(std::vector<std::string>(argv + 1, argv + argc), error);
  if (!options) return Fail(2, error);
  if (options->help) return Print(STDOUT_FILENO, render::Usage(), closed_fds, "the usage");
  if (options->version) return Print(STDOUT_FILENO, render::VersionLine() + "\n", closed_fds, "the version");
  std::vector<KeyRun> script = options->keys;
  if (script.empty() || script.back().key != KeyPress::Char(pc::kEscape))
    script.push_back({KeyPress::Char(pc::kEscape)});
  HeadlessBackend backend(std::move(script));
  SetBackend(backend);
  try {
    RunOscilloscope();
  } catch (const HeadlessExit& e) {
    return Fail(1, "the program ended with exit code " + std::to_string(e.code));
  }
  const bool sound = !options->wav.empty();
  const std::string& path = sound ? options->wav : options->out;
  // Asked before writing: a replaced file is a new one.
  const bool on_stdout = IsStandardOutput(path);
  if (on_stdout && (closed_fds & (1u << STDOUT_FILENO))) {
    return Fail(2, "cannot write " + Quoted(path) + ": standard output is closed");
  }
  std::vector<std::uint8_t> content;
  std::string silent;  // why Y gives no tone, when it gives none
  if (sound) {
    const sound::YSignal y{SignalSettings.AmplitudeY, SignalSettings.MultiplierY,
                           static_cast<int>(SignalSettings.PhaseY)};
    const auto frames = static_cast<std::int64_t>(std::llround(options->seconds * sound::kSampleRate));
    error = EncodeWav(sound::Samples(y, frames), 2, sound::kSampleRate, content);
    silent = sound::WhySilent(y);
  } else {
    error = EncodePng(backend.last_frame(), kScreenWidth, kScreenHeight, options->scale, content);
  }
  // The labels are printed after the file is ready to land and before it
  // does, so that labels that cannot be printed leave the path as it was,
  // as every other exit code 2 before the last step does. (A file on
  // standard output or a FIFO has gone by then; the labels follow it, on
  // standard error or standard output.)
  PendingFile file;
  if (error.empty()) error = file.Stage(path, std::move(content), sound ? "sound" : "a picture");
  if (!error.empty()) return Fail(2, "cannot write " + Quoted(path) + ": " + error);
  // In the terminal's code set, as the program's farewell.
  const ConsoleEncoding encoding(LocaleCodeSet());
  std::string labels;
  for (const DrawnText& text : backend.last_texts()) labels += encoding.Encode(text.cp866) + "\n";
  // Labels on standard output would spoil a picture there.
  if (const int code = Print(on_stdout ? STDERR_FILENO : STDOUT_FILENO, labels, closed_fds, "the labels")) {
    return code;
  }
  error = file.Commit();
  if (!error.empty()) return Fail(2, "cannot write " + Quoted(path) + ": " + error);
  // A note, not a failure: the file is what the formulas give.
  if (!silent.empty()) (void)Fail(0, "note: the right channel (Y) is silent: " + silent);
  return 0;
}
