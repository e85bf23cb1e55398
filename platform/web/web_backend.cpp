// The browser backend: the canvas, the keydown queue and the console area.
// The page (page.js) passes a host object as Module.xyscope; the EM_JS
// bodies below only call into it, so the page keeps all of its DOM work.
#include "platform/web/web_backend.h"

#include <emscripten.h>

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/core/cp866.h"
#include "platform/web/keymap.h"

namespace {

// clang-format off
EM_JS(int, xy_open, (const void* rgba, int bytes), { return Module.xyscope.open(HEAPU8.buffer, rgba, bytes) ? 1 : 0; });
EM_JS(void, xy_close, (), { Module.xyscope.close(); });
EM_JS(void, xy_present, (), { Module.xyscope.present(); });
EM_JS(void, xy_settings, (int amplitude, int multiplier, int phase), { Module.xyscope.settings(amplitude, multiplier, phase); });
EM_JS(void, xy_text, (const char* utf8), { Module.xyscope.text(UTF8ToString(utf8)); });
EM_JS(void, xy_line, (const char* utf8), { Module.xyscope.line(UTF8ToString(utf8)); });
EM_JS(void, xy_diagnostic, (const char* utf8), { Module.xyscope.diagnostic(UTF8ToString(utf8)); });
EM_JS(void, xy_ended, (int code), { Module.xyscope.ended(code); });
// Suspends the program until the keydown handler wakes it (xy_listen):
// Asyncify unwinds the program's stack out of the module and keeps it, and
// the wake-up rewinds it to return from here. It is the module's one
// import that suspends (ASYNCIFY_IMPORTS).
EM_JS(void, xy_wait, (), { Asyncify.handleSleep(function(wakeUp) { Module.xyscopeWake = wakeUp; }); });
// Ends the program where it is: the exception leaves every frame of the
// module's stack, and the runtime's start of main, the page's key handler
// and its microtask all take "unwind" as an end, not a failure.
EM_JS(void, xy_stop, (), { throw "unwind"; });
// Has the page hand each keydown on its canvas to xy_key_down, the event's
// code and key as UTF-8 in fields, half of it each, cut to fit, and keeps
// the browser from acting on the keys the program takes; returns 0 where
// the page cannot.
EM_JS(int, xy_listen, (void* backend, char* fields, int half), {
  var encoder = new TextEncoder();
  function put(text, at) {
    text = text || "";
    // Codes, and most keys, are ASCII: written byte for byte, with no
    // array made for each key.
    var n = Math.min(text.length, half);
    for (var i = 0; i < n; i++) {
      var c = text.charCodeAt(i);
      if (c > 127) {
        var bytes = encoder.encode(text).subarray(0, half);
        HEAPU8.set(bytes, at);
        return bytes.length;
      }
      HEAPU8[at + i] = c;
    }
    return n;
  }
  // Wakes the waiting program, if it waits, on the keys queued: it reads
  // them, draws and presents the frame, and waits again, all before this
  // returns. Called from here, not from inside xy_key_down, so that no
  // frame of the module is on its stack but the program's. The page hears
  // of a failure in the program as of a failed promise, with its reason:
  // from an event listener WebKit reports only "Script error." for a page
  // opened from disk. The program's end is no failure.
  var scheduled = false;
  function resume() {
    scheduled = false;
    var wake = Module.xyscopeWake;
    if (!wake) return;
    Module.xyscopeWake = null;
    try {
      wake();
    } catch (error) {
      if (error !== "unwind") Promise.reject(error);
    }
  }
  return Module.xyscope.keys(function(event) {
    var code = put(event.code, fields);
    var key = put(event.key, fields + half);
    var modifiers = (event.ctrlKey ? 1 : 0) | (event.altKey ? 2 : 0) | (event.metaKey ? 4 : 0);
    // Bit 0: the browser must not act on the key too; bit 1: a key press
    // was queued, for the program to read.
    var answer = _xy_key_down(backend, fields, code, key, modifiers);
    // A key from the keyboard comes in an event of its own, and its frame
    // is drawn at once, in this handler. Keys that a script dispatches
    // together (the page's buttons and links) wake the program in a
    // microtask, so all of them are queued before it reads the first, and
    // only the last frame is shown.
    if ((answer & 2) !== 0 && !scheduled) {
      if (event.isTrusted) {
        resume();
      } else {
        scheduled = true;
        queueMicrotask(resume);
      }
    }
    if ((answer & 1) !== 0) event.preventDefault();
  }) ? 1 : 0;
});
EM_JS(void, xy_unlisten, (), { Module.xyscope.keys(null); });
// clang-format on

}  // namespace

// The page's keydown handler (xy_listen) calls this for each key. Bit 0 of
// the answer tells it to keep the browser from acting on the key too; bit 1,
// that a key press was queued and a waiting program is to be resumed.
extern "C" EMSCRIPTEN_KEEPALIVE int xy_key_down(xyscope::web::WebBackend* backend, const char* fields, int code_size,
                                                int key_size, int modifiers) {
  const std::string_view code(fields, static_cast<std::size_t>(code_size));
  const std::string_view key(fields + xyscope::web::WebBackend::kKeyField, static_cast<std::size_t>(key_size));
  return backend->OnKeyDown(code, key, (modifiers & 1) != 0, (modifiers & 2) != 0, (modifiers & 4) != 0);
}

namespace xyscope::web {

void TextRecorder::OnText(int /*x*/, int /*y*/, std::string_view cp866) {
  text_ += cp866;
  text_ += '\n';
}

WebBackend::WebBackend(Settings (*settings)())
    : settings_(settings), rgba_(new std::uint32_t[kScreenWidth * kScreenHeight]) {
  SetDrawObserver(&text_);
  listening_ = xy_listen(this, key_fields_.data(), kKeyField) != 0;
}

WebBackend::~WebBackend() {
  StopKeys();
  RemoveDrawObserver(&text_);
}

void WebBackend::StopKeys() {
  if (!listening_) return;
  xy_unlisten();
  listening_ = false;
}

std::string WebBackend::OpenScreen() {
  if (!listening_ || xy_open(rgba_.get(), kScreenWidth * kScreenHeight * 4) == 0)
    return "xyscope: the page has no canvas to draw on";
  presented_any_ = false;
  changes_.Invalidate();
  return {};
}

void WebBackend::CloseScreen() { xy_close(); }

int WebBackend::OnKeyDown(std::string_view code, std::string_view key, bool ctrl, bool alt, bool meta) {
  const Translation t = TranslateKeyDown({.code = code, .key = key, .ctrl = ctrl, .alt = alt, .meta = meta});
  const int prevent = t.prevent_default ? kPreventDefault : 0;
  if (!t.press) return prevent;
  queue_.Push(*t.press);
  return prevent | kQueued;
}

KeyPress WebBackend::NextKey(const Screen& screen) {
  for (;;) {
    if (const auto key = queue_.Pop()) return *key;
    if (!presented_any_ || presented_generation_ != screen.generation()) {
      Present(screen);
      presented_any_ = true;
    }
    xy_wait();
  }
}

void WebBackend::Present(const Screen& screen) {
  PresentPixels(screen);
  PresentText();
}

void WebBackend::PresentText() {
  // The settings and the label lines after the frame, in the same task: the
  // picture is what a key is for, and the page's text follows it at once.
  const Settings s = settings_();
  xy_settings(s.amplitude, s.multiplier, s.phase);
  if (text_.text() != shown_text_) {
    shown_text_ = text_.text();
    xy_text(cp866::ToUtf8(shown_text_).c_str());
  }
}

void WebBackend::PresentPixels(const Screen& screen) {
  // The canvas's RGBA bytes, as little-endian words.
  static constexpr NativeColours kRgba = NativePalette(0, 8, 16, 0xFF000000u);
  presented_generation_ = screen.generation();
  for (const Box& b : changes_.Find(screen)) ConvertBox(screen.pixels(), b, kRgba, rgba_.get(), kScreenWidth, 1);
  // All of the frame is put, even the same picture: a put of the whole
  // canvas costs less than a put of part of it, in Firefox.
  xy_present();
}

void WebBackend::DiscardKeys() { queue_.Clear(); }

void WebBackend::WriteConsoleLine(std::string_view cp866) { xy_line(cp866::ToUtf8(cp866).c_str()); }

void WebBackend::WriteDiagnostic(std::string_view utf8) { xy_diagnostic(std::string(utf8).c_str()); }

void WebBackend::Exit(int code) {
  StopKeys();
  queue_.Clear();
  xy_ended(code);
  xy_stop();
  __builtin_unreachable();
}

}  // namespace xyscope::web
