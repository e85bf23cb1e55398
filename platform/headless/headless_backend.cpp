// The recording backend.
#include "platform/headless/headless_backend.h"

namespace xyscope {

HeadlessExit::HeadlessExit(int exit_code)
    : std::runtime_error("process ended with exit code " + std::to_string(exit_code)), code(exit_code) {}

ScriptExhausted::ScriptExhausted() : std::runtime_error("the key script ran out") {}

HeadlessBackend::HeadlessBackend(std::vector<KeyPress> script) : script_(script.begin(), script.end()) {}

std::string HeadlessBackend::OpenScreen() {
  if (!open_failure_.empty()) return open_failure_;
  open_ = true;
  return {};
}

void HeadlessBackend::CloseScreen() {
  open_ = false;
  ++close_count_;
}

KeyPress HeadlessBackend::NextKey(const Screen& screen) {
  ++frames_shown_;
  if (keep_last_frame_) {
    last_frame_.assign(screen.pixels().begin(), screen.pixels().end());
    last_texts_ = screen.texts();
  }
  if (keep_all_frames_) frames_.push_back(Frame{screen.pixels(), screen.texts(), screen.pixel_calls()});
  if (script_.empty()) throw ScriptExhausted();
  const KeyPress key = script_.front();
  script_.pop_front();
  return key;
}

void HeadlessBackend::DiscardKeys() { script_.clear(); }

void HeadlessBackend::WriteConsoleLine(std::string_view cp866) { console_lines_.emplace_back(cp866); }

void HeadlessBackend::WriteDiagnostic(std::string_view utf8) { diagnostics_.emplace_back(utf8); }

void HeadlessBackend::Exit(int code) { throw HeadlessExit(code); }

}  // namespace xyscope
