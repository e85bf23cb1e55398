// A backend without a screen: keys come from a script, and it records what a
// user would have seen - the frame shown when the program waits for a key,
// the text lines drawn into it, and the console lines. Used by the tests and
// by xyscope-render.
#pragma once

#include <cstdint>
#include <deque>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/backend.h"
#include "platform/core/graphics.h"
#include "platform/core/key_run.h"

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

// A text drawn by OutTextXY, as the recorder saw the call.
struct DrawnText {
  int x = 0;
  int y = 0;
  std::string cp866;
  friend bool operator==(const DrawnText&, const DrawnText&) = default;
};

class HeadlessBackend final : public Backend, public DrawObserver {
 public:
  // What the screen showed when the program asked for a key.
  struct Frame {
    Screen::Pixels pixels;
    std::vector<DrawnText> texts;
    std::uint32_t pixel_calls = 0;
  };

  explicit HeadlessBackend(std::vector<KeyPress> script = {});
  explicit HeadlessBackend(std::vector<KeyRun> script);
  ~HeadlessBackend() override;
  HeadlessBackend(HeadlessBackend&&) = default;
  HeadlessBackend& operator=(HeadlessBackend&&) = default;

  // Makes OpenScreen fail with this reason, as if there were no display.
  void FailOpenWith(std::string reason) { open_failure_ = std::move(reason); }
  // Keeps every frame, not only the last (a frame is 300 KB).
  void KeepAllFrames(bool keep) { keep_all_frames_ = keep; }

  // While the screen is open the backend watches the drawing calls.
  std::string OpenScreen() override;
  void CloseScreen() override;
  KeyPress NextKey(const Screen& screen) override;
  void DiscardKeys() override;
  void WriteConsoleLine(std::string_view cp866) override;
  void WriteDiagnostic(std::string_view utf8) override;
  [[noreturn]] void Exit(int code) override;

  void OnClear() override;
  void OnText(int x, int y, std::string_view cp866) override;
  void OnPixel(int x, int y, int colour) override;

  // Frames shown, one per key read that started a key (not the second read
  // of an extended key).
  std::uint64_t frames_shown() const { return frames_shown_; }
  const std::vector<Frame>& frames() const { return frames_; }
  // The frame shown when the script's last key was read (the Esc that ends
  // a run, usually), or when a read found the script empty; empty before.
  // Earlier frames are not copied, so long scripts cost no more per key.
  const std::vector<std::uint8_t>& last_frame() const { return last_frame_; }
  // The texts drawn into that frame.
  const std::vector<DrawnText>& last_texts() const { return last_texts_; }
  // The texts drawn and PutPixel calls made since the last ClearDevice.
  const std::vector<DrawnText>& texts() const { return texts_; }
  std::uint32_t pixel_calls() const { return pixel_calls_; }
  const std::vector<std::string>& console_lines() const { return console_lines_; }
  const std::vector<std::string>& diagnostics() const { return diagnostics_; }
  std::uint64_t keys_left() const { return keys_left_; }
  bool screen_open() const { return open_; }
  int close_count() const { return close_count_; }

 private:
  void KeepFrame(const Screen& screen);

  std::deque<KeyRun> script_;
  std::uint64_t keys_left_ = 0;
  std::string open_failure_;
  bool keep_all_frames_ = false;
  bool open_ = false;
  int close_count_ = 0;
  std::uint64_t frames_shown_ = 0;
  std::vector<Frame> frames_;
  std::vector<std::uint8_t> last_frame_;
  std::vector<DrawnText> last_texts_;
  std::vector<DrawnText> texts_;
  std::uint32_t pixel_calls_ = 0;
  std::vector<std::string> console_lines_;
  std::vector<std::string> diagnostics_;
};

}  // namespace xyscope
