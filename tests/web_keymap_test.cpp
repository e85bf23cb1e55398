// The page's key translation table: KeyboardEvent code and key to PC codes,
// and which keys the browser must leave alone.
#include <gtest/gtest.h>

#include <string>

#include "platform/core/pc_keys.h"
#include "platform/web/keymap.h"
#include "tests/facts.h"

namespace xyscope::web {
namespace {

// Feeds hand-built key events to TranslateKeyDown and checks its two results independently: the PC
// key press, if there is one, and whether the page must stop the browser's own action for the key.
// Fixed tables of rows go through ExpectAll, while ranges of keys are looped over and call
// TranslateKeyDown directly. Plain, Ctrl and Alt build the usual events, and a row that needs
// another mix of modifiers spells its event out. The tests share no state, so their order does not
// matter.
struct Case {
  const char* what;
  KeyEvent event;
  std::optional<KeyPress> press;
  bool prevent_default;
};

// The arguments are views, so a caller that builds the code in a std::string must keep that string
// alive until the event is translated. The loops below do so with named locals.
KeyEvent Plain(std::string_view code, std::string_view key) { return {.code = code, .key = key}; }
KeyEvent Ctrl(std::string_view code, std::string_view key) { return {.code = code, .key = key, .ctrl = true}; }
KeyEvent Alt(std::string_view code, std::string_view key) { return {.code = code, .key = key, .alt = true}; }

// EXPECT rather than ASSERT lets the remaining rows run after a mismatch, and the row's text tells
// which one failed.
void ExpectAll(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    const Translation t = TranslateKeyDown(c.event);
    EXPECT_EQ(t.press, c.press) << c.what;
    EXPECT_EQ(t.prevent_default, c.prevent_default) << c.what;
  }
}

// Both Enter keys must give the same character code, so the program cannot tell them apart. Ctrl
// on a grey key such as Home is ignored rather than making a different key.
TEST(WebKeyMap, KeysWithoutTextGiveTheirPcCodesAndDoNotScrollThePage) {
  ExpectAll({
      {"Esc", Plain("Escape", "Escape"), KeyPress::Char(pc::kEscape), true},
      {"Enter", Plain("Enter", "Enter"), KeyPress::Char(pc::kEnter), true},
      {"keypad Enter", Plain("NumpadEnter", "Enter"), KeyPress::Char(pc::kEnter), true},
      {"Backspace", Plain("Backspace", "Backspace"), KeyPress::Char(pc::kBackspace), true},
      {"Home", Plain("Home", "Home"), KeyPress::Scan(pc::kHome), true},
      {"Up", Plain("ArrowUp", "ArrowUp"), KeyPress::Scan(pc::kUp), true},
      {"PgUp", Plain("PageUp", "PageUp"), KeyPress::Scan(pc::kPageUp), true},
      {"Left", Plain("ArrowLeft", "ArrowLeft"), KeyPress::Scan(pc::kLeft), true},
      {"Right", Plain("ArrowRight", "ArrowRight"), KeyPress::Scan(pc::kRight), true},
      {"End", Plain("End", "End"), KeyPress::Scan(pc::kEnd), true},
      {"Down", Plain("ArrowDown", "ArrowDown"), KeyPress::Scan(pc::kDown), true},
      {"PgDn", Plain("PageDown", "PageDown"), KeyPress::Scan(pc::kPageDown), true},
      {"Ins", Plain("Insert", "Insert"), KeyPress::Scan(pc::kInsert), true},
      {"Del", Plain("Delete", "Delete"), KeyPress::Scan(pc::kDelete), true},
      {"Ctrl+Home is still Home", Ctrl("Home", "Home"), KeyPress::Scan(pc::kHome), true},
      {"Shift+Up is still Up", {.code = "ArrowUp", .key = "ArrowUp"}, KeyPress::Scan(pc::kUp), true},
  });
}

// The two results part here: the program gets the key and the browser still acts on it. The
// expected scan code comes from pc::FunctionKey because the codes are not one run: F1 is 59 and
// F10 is 68, but F11 is 133, not 69.
TEST(WebKeyMap, FunctionKeysReachTheProgramAndKeepTheirBrowserMeaning) {
  for (int n = 1; n <= 12; ++n) {
    const std::string code = "F" + std::to_string(n);
    const Translation t = TranslateKeyDown(Plain(code, code));
    EXPECT_EQ(t.press, KeyPress::Scan(pc::FunctionKey(n))) << code;
    EXPECT_FALSE(t.prevent_default) << code << " (F5 reloads, F11 is full screen)";
  }
  // The names just outside F1 to F12 must give no key, so a leading F followed by a number is not
  // enough.
  EXPECT_EQ(TranslateKeyDown(Plain("F13", "F13")).press, std::nullopt);
  EXPECT_EQ(TranslateKeyDown(Plain("F0", "F0")).press, std::nullopt);
}

// The code names the same physical key whether NumLock is on or off, so only the key text can tell
// the two meanings apart. Numpad7 with "Home" is scan code 71, but with "7" it is the character
// 55.
TEST(WebKeyMap, KeypadActsAsGreyKeysOnlyWhileItsKeyIsNotADigit) {
  const struct {
    const char* code;
    const char* numlock_off_key;
    const char* digit;
    std::uint8_t scan;
  } rows[] = {
      {"Numpad7", "Home", "7", pc::kHome},        {"Numpad8", "ArrowUp", "8", pc::kUp},
      {"Numpad9", "PageUp", "9", pc::kPageUp},    {"Numpad4", "ArrowLeft", "4", pc::kLeft},
      {"Numpad6", "ArrowRight", "6", pc::kRight}, {"Numpad1", "End", "1", pc::kEnd},
      {"Numpad2", "ArrowDown", "2", pc::kDown},   {"Numpad3", "PageDown", "3", pc::kPageDown},
      {"Numpad0", "Insert", "0", pc::kInsert},    {"NumpadDecimal", "Delete", ".", pc::kDelete},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(TranslateKeyDown(Plain(row.code, row.numlock_off_key)).press, KeyPress::Scan(row.scan)) << row.code;
    // One byte is enough for the expected code: each digit entry, the decimal point included, is a
    // single ASCII character, and CP866 keeps ASCII unchanged.
    EXPECT_EQ(TranslateKeyDown(Plain(row.code, row.digit)).press,
              KeyPress::Char(static_cast<std::uint8_t>(row.digit[0])))
        << row.code << " with NumLock on";
  }
  // With NumLock off the middle key reports "Clear", which has no grey key to stand for, so
  // nothing is expected.
  EXPECT_EQ(TranslateKeyDown(Plain("Numpad5", "Clear")).press, std::nullopt);
}

// In these rows the browser's action is stopped exactly when a press comes out, so a key the
// program cannot use is left to the browser. The capital Cyrillic letters run from 0x80, and Э, 29
// places after А, is 0x9D. AltGr arrives as Ctrl and Alt together, so that pair must be read as
// typed text and not as a Ctrl shortcut. The malformed case is a lead byte without its
// continuation byte.
TEST(WebKeyMap, PrintableCharactersGiveTheirCp866Codes) {
  ExpectAll({
      {"G is 71, not Home", Plain("KeyG", "G"), KeyPress::Char(71), true},
      {"h", Plain("KeyH", "h"), KeyPress::Char('h'), true},
      {"space, which would scroll", Plain("Space", " "), KeyPress::Char(32), true},
      {"Cyrillic capital Э", Plain("Quote", "Э"), KeyPress::Char(0x9D), true},
      {"Cyrillic small я", Plain("KeyZ", "я"), KeyPress::Char(0xEF), true},
      {"ё", Plain("Backquote", "ё"), KeyPress::Char(0xF1), true},
      {"AltGr typing a character CP866 lacks",
       {.code = "KeyE", .key = "€", .ctrl = true, .alt = true},
       std::nullopt,
       false},
      {"AltGr on Windows (Ctrl+Alt) typing @",
       {.code = "KeyQ", .key = "@", .ctrl = true, .alt = true},
       KeyPress::Char('@'),
       true},
      {"a character CP866 lacks", Plain("KeyE", "€"), std::nullopt, false},
      {"a dead key", Plain("Quote", "Dead"), std::nullopt, false},
      {"an IME composition", Plain("KeyA", "Process"), std::nullopt, false},
      {"a lone modifier", Plain("ShiftLeft", "Shift"), std::nullopt, false},
      {"an empty key", Plain("", ""), std::nullopt, false},
      {"two code points", Plain("KeyA", "ab"), std::nullopt, false},
      {"malformed UTF-8", Plain("KeyA", "\xD0"), std::nullopt, false},
  });
}

// A letter's control code is its place in the alphabet, so Ctrl+A is 1 and Ctrl+Z is 26. The key
// text is used when it is a Latin letter; otherwise, as with ж, the letter in the code name
// decides. Like the function keys, these reach the program without being taken from the browser.
TEST(WebKeyMap, CtrlLettersAreControlCodesInAnyLayoutAndTheBrowserKeepsItsShortcuts) {
  for (int i = 0; i < 26; ++i) {
    const std::string code = std::string("Key") + static_cast<char>('A' + i);
    const std::string latin(1, static_cast<char>('a' + i));
    const auto control = KeyPress::Char(static_cast<std::uint8_t>(i + 1));
    const Translation t = TranslateKeyDown(Ctrl(code, latin));
    EXPECT_EQ(t.press, control) << code;
    EXPECT_FALSE(t.prevent_default) << code << " (Ctrl+W, Ctrl+R stay the browser's)";
    // A Cyrillic layout: the key's US place decides.
    EXPECT_EQ(TranslateKeyDown(Ctrl(code, "ж")).press, control) << code << " in a Cyrillic layout";
  }
  // A layout's own Latin letter wins over the place: Ctrl+Z on a German Y key.
  EXPECT_EQ(TranslateKeyDown(Ctrl("KeyY", "z")).press, KeyPress::Char(26));
  // Digits have no control code in this table, so Ctrl with a digit must not fall back to the
  // plain character.
  EXPECT_EQ(TranslateKeyDown(Ctrl("Digit1", "1")).press, std::nullopt);
}

// Two signs are each enough for a break: the key text "Cancel", whatever the code and modifiers,
// or Pause with Ctrl held. Pause without either must not stop the program.
TEST(WebKeyMap, CtrlPauseIsCtrlBreakAndPauseAloneIsNothing) {
  ExpectAll({
      {"Ctrl+Pause", Ctrl("Pause", "Pause"), KeyPress::CtrlBreak(), true},
      {"Ctrl+Pause reported as Cancel", Ctrl("Pause", "Cancel"), KeyPress::CtrlBreak(), true},
      // Some systems send Ctrl+Break as Cancel with the Ctrl already gone
      // from the event, and with a code other than Pause.
      {"Cancel without Ctrl", Plain("Pause", "Cancel"), KeyPress::CtrlBreak(), true},
      {"Cancel with another code", Plain("", "Cancel"), KeyPress::CtrlBreak(), true},
      {"Pause", Plain("Pause", "Pause"), std::nullopt, false},
  });
}

// Alt or Meta turns a grey key into a browser shortcut, so the program must not see it as well.
// The last row is the exception: Alt with a letter that yields a CP866 character is delivered, yet
// the default is not stopped, unlike the AltGr rows where Ctrl is also set.
TEST(WebKeyMap, TabMetaAndAltCombinationsStayTheBrowsers) {
  ExpectAll({
      {"Tab moves the focus", Plain("Tab", "Tab"), std::nullopt, false},
      {"Alt+Left goes back", Alt("ArrowLeft", "ArrowLeft"), std::nullopt, false},
      {"Alt+Home goes home", Alt("Home", "Home"), std::nullopt, false},
      {"Meta+R reloads", {.code = "KeyR", .key = "r", .meta = true}, std::nullopt, false},
      {"Meta+Left", {.code = "ArrowLeft", .key = "ArrowLeft", .meta = true}, std::nullopt, false},
      {"Option+letter on a Mac types its character", Alt("KeyE", "ё"), KeyPress::Char(0xF1), false},
  });
}

}  // namespace
}  // namespace xyscope::web
