// A backend without a screen: keys come from a script, and it records what a
// user would have seen - the frame shown at each key read, the text lines
// drawn into it, and the console lines. Used by the tests and by
// xyscope-render.
#pragma once

#include <cstdint>
#include <deque>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/graphics.h"

namespace xyscope {

// Thrown by HeadlessBackend::Exit, so a test can see how the process would
// have ended.
struct HeadlessExit : std::runtime_error {
  explicit HeadlessExit(int exit_code);
  int code;
};

// Thrown when the program asks for a key after the script ran out.
struct ScriptExhausted : std::runtime_error {
  ScriptExhausted();
};

class HeadlessBackend final : public Backend {
 public:
  // What the screen showed when the program asked for a key.
  struct Frame {
    Screen::Pixels pixels;
    std::vector<DrawnText> texts;
    std::uint32_t pixel_calls = 0;
  };

  explicit HeadlessBackend(std::vector<KeyPress> script = {});

  // Makes OpenScreen fail with this reason, as if there were no display.
  void FailOpenWith(std::string reason) { open_failure_ = std::move(reason); }
  // Keeps every frame, not only the last (a frame is 300 KB).
  void KeepAllFrames(bool keep) { keep_all_frames_ = keep; }
  // Skips copying the frame at each key read, for benchmarks.
  void KeepLastFrame(bool keep) { keep_last_frame_ = keep; }

  std::string OpenScreen() override;
  void CloseScreen() override;
  KeyPress NextKey(const Screen& screen) override;
  void DiscardKeys() override;
  void WriteConsoleLine(std::string_view cp866) override;
  void WriteDiagnostic(std::string_view utf8) override;
  [[noreturn]] void Exit(int code) override;

  // Frames shown, one per key read that started a key (not the second read
  // of an extended key).
  std::uint64_t frames_shown() const { return frames_shown_; }
  const std::vector<Frame>& frames() const { return frames_; }
  // The frame shown at the most recent key read; empty before any.
  const std::vector<std::uint8_t>& last_frame() const { return last_frame_; }
  // The texts drawn into that frame.
  const std::vector<DrawnText>& last_texts() const { return last_texts_; }
  const std::vector<std::string>& console_lines() const { return console_lines_; }
  const std::vector<std::string>& diagnostics() const { return diagnostics_; }
  std::size_t keys_left() const { return script_.size(); }
  bool screen_open() const { return open_; }
  int close_count() const { return close_count_; }

 private:
  std::deque<KeyPress> script_;
  std::string open_failure_;
  bool keep_all_frames_ = false;
  bool keep_last_frame_ = true;
  bool open_ = false;
  int close_count_ = 0;
  std::uint64_t frames_shown_ = 0;
  std::vector<Frame> frames_;
  std::vector<std::uint8_t> last_frame_;
  std::vector<DrawnText> last_texts_;
  std::vector<std::string> console_lines_;
  std::vector<std::string> diagnostics_;
};

}  // namespace xyscope
