// The backend for a browser page: a 640x480 canvas, keydown events on it,
// and a console area under it. Keys are read with Emscripten's Asyncify:
// the program's blocking read suspends it until the page's keydown handler
// wakes it, so the page runs nothing at all while it waits.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/core/backend.h"
#include "platform/core/frame_changes.h"
#include "platform/core/graphics.h"
#include "platform/core/key_queue.h"
#include "platform/core/palette.h"

namespace xyscope::web {

// The lines of text drawn since the last ClearDevice, as drawn (CP866): the
// page mirrors them as real text for a screen reader. They are put into
// Unicode only when the page is handed them, after the frame is out.
class TextRecorder final : public DrawObserver {
 public:
  void OnClear() override { text_.clear(); }
  void OnText(int x, int y, std::string_view cp866) override;
  void OnPixel(int /*x*/, int /*y*/, int /*colour*/) override {}
  // One line per OutTextXY call, each ended by a line break.
  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

// The Y signal's settings that a frame shows, as the page's links and saved
// pictures name them; the phase is its whole index, 0..11.
struct Settings {
  int amplitude = 0;
  int multiplier = 0;
  int phase = 0;
};

class WebBackend final : public Backend {
 public:
  // The bytes of a keydown's code, and of its key, that the page hands over.
  static constexpr int kKeyField = 64;

  // Starts taking the keydown events of the page's canvas. settings reads
  // the program's current settings; the page is handed them with each frame.
  explicit WebBackend(Settings (*settings)());
  ~WebBackend() override;
  WebBackend(const WebBackend&) = delete;
  WebBackend& operator=(const WebBackend&) = delete;

  // Shows the canvas and focuses it; fails when the page has no 2D canvas.
  std::string OpenScreen() override;
  // Clears the canvas and hides it.
  void CloseScreen() override;
  // Presents the screen if it changed and no key is queued, with the
  // settings it shows and the text drawn on it, then awaits the next
  // keydown without a timer or an animation frame.
  KeyPress NextKey(const Screen& screen) override;
  void DiscardKeys() override;
  // Appends the line, as Unicode text, to the console area under the canvas.
  void WriteConsoleLine(std::string_view cp866) override;
  // Shows the line in the console area and in the browser's developer console.
  void WriteDiagnostic(std::string_view utf8) override;
  // Stops taking keys, shows the exit code and the restart button, and ends
  // the program where it is: a restart runs a fresh instance of it.
  [[noreturn]] void Exit(int code) override;

  // OnKeyDown's answer: the browser must not act on the key too; a key
  // press was queued.
  static constexpr int kPreventDefault = 1;
  static constexpr int kQueued = 2;
  // Queues the key press a keydown gives, if any; answers in the bits above.
  int OnKeyDown(std::string_view code, std::string_view key, bool ctrl, bool alt, bool meta);

 private:
  void Present(const Screen& screen);
  void PresentPixels(const Screen& screen);
  // The settings, then the text drawn, for the frame just put.
  void PresentText();
  void StopKeys();

  Settings (*settings_)();
  TextRecorder text_;
  std::string shown_text_;  // the text last handed to the page, in CP866
  KeyQueue queue_;
  bool listening_ = false;
  // Where the page writes a keydown's code and key for OnKeyDown.
  std::array<char, 2 * kKeyField> key_fields_{};
  bool presented_any_ = false;
  std::uint64_t presented_generation_ = 0;
  // The canvas's ImageData, in the module's memory.
  std::unique_ptr<std::uint32_t[]> rgba_;
  // What the canvas shows, to find what a frame changes.
  ChangeFinder changes_;
};

}  // namespace xyscope::web
