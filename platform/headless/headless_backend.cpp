// The recording backend.
#include "platform/headless/headless_backend.h"

namespace xyscope {

// Plays scripted key presses to the program and records what it draws and writes. Between
// OpenScreen and CloseScreen the drawing calls report here as to an observer, building up the
// current texts and pixel count until a clear resets them. A key read marks the frame as shown,
// and Exit or a read past the script's end leaves by throwing.
HeadlessExit::HeadlessExit(int exit_code)
    : std::runtime_error("process ended with exit code " + std::to_string(exit_code)), code(exit_code) {}

ScriptExhausted::ScriptExhausted() : std::runtime_error("the key script ran out") {}

HeadlessBackend::HeadlessBackend(std::vector<KeyPress> script) {
  for (const KeyPress& key : script) script_.push_back(KeyRun{key, 1});
  keys_left_ = script.size();
}

HeadlessBackend::HeadlessBackend(std::vector<KeyRun> script) {
  for (const KeyRun& run : script) {
    // A zero count would wrap round to a huge one at NextKey's decrement.
    if (run.count == 0) continue;
    script_.push_back(run);
    keys_left_ += run.count;
  }
}

HeadlessBackend::~HeadlessBackend() { RemoveDrawObserver(this); }

std::string HeadlessBackend::OpenScreen() {
  if (!open_failure_.empty()) return open_failure_;
  open_ = true;
  SetDrawObserver(this);
  return {};
}

void HeadlessBackend::CloseScreen() {
  open_ = false;
  ++close_count_;
  RemoveDrawObserver(this);
}

void HeadlessBackend::KeepFrame(const Screen& screen) {
  last_frame_.assign(screen.pixels().begin(), screen.pixels().end());
  last_texts_ = texts_;
}

KeyPress HeadlessBackend::NextKey(const Screen& screen) {
  // Counted before the script is checked, so a read that throws counts too.
  ++frames_shown_;
  if (keep_all_frames_) frames_.push_back(Frame{screen.pixels(), texts_, pixel_calls_});
  if (script_.empty()) {
    KeepFrame(screen);
    throw ScriptExhausted();
  }
  // Tested before the decrement: one run of count 3 copies the frame only at its third read.
  if (keys_left_ == 1) KeepFrame(screen);
  KeyRun& run = script_.front();
  const KeyPress key = run.key;
  if (--run.count == 0) script_.pop_front();
  --keys_left_;
  return key;
}

void HeadlessBackend::DiscardKeys() {
  // The next NextKey then throws ScriptExhausted.
  script_.clear();
  keys_left_ = 0;
}

void HeadlessBackend::WriteConsoleLine(std::string_view cp866) { console_lines_.emplace_back(cp866); }

void HeadlessBackend::WriteDiagnostic(std::string_view utf8) { diagnostics_.emplace_back(utf8); }

void HeadlessBackend::Exit(int code) { throw HeadlessExit(code); }

void HeadlessBackend::OnClear() {
  texts_.clear();
  pixel_calls_ = 0;
}

void HeadlessBackend::OnText(int x, int y, std::string_view cp866) {
  texts_.push_back(DrawnText{x, y, std::string(cp866)});
}

void HeadlessBackend::OnPixel(int, int, int) { ++pixel_calls_; }

}  // namespace xyscope
