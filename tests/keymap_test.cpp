// The SDL key translation table.
#include "platform/sdl/keymap.h"

#include <gtest/gtest.h>

#include "tests/facts.h"

namespace xyscope::sdl {
namespace {

// Gives key events and text to the SDL front end's two translators and compares the key presses
// that come out. TranslateKeyDown answers with one press, or with std::nullopt where a key means
// nothing or its character will arrive as text. TranslateText is that other path and appends its
// presses to a list.
struct KeyRow {
  SDL_Scancode scancode;
  KeyPress expected;
};

TEST(KeyMap, KeypadEnterIsEnterAndTabIsAKey) {
  EXPECT_EQ(TranslateKeyDown(SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, KMOD_NONE), KeyPress::Char(13)) << "keypad Enter";
  // The window has no focus to move, so Tab is a key (the page leaves it to
  // the browser).
  EXPECT_EQ(TranslateKeyDown(SDL_SCANCODE_TAB, SDLK_TAB, KMOD_NONE), KeyPress::Char(9));
}

TEST(KeyMap, CtrlLettersAreControlCodesInAnyLayout) {
  // SDL numbers the scancodes of A to Z in a row, and i + 1 is the control code: Ctrl+A gives 1
  // and Ctrl+Z gives 26.
  for (int i = 0; i < 26; ++i) {
    const auto sc = static_cast<SDL_Scancode>(SDL_SCANCODE_A + i);
    const auto code = static_cast<std::uint8_t>(i + 1);
    EXPECT_EQ(TranslateKeyDown(sc, SDLK_a + i, KMOD_LCTRL), KeyPress::Char(code));
    // A Cyrillic layout reports the letter's own key code.
    EXPECT_EQ(TranslateKeyDown(sc, 0x0430 + i, KMOD_RCTRL), KeyPress::Char(code));
    // A press here as well would enter the letter twice, once as a key and once as text.
    EXPECT_EQ(TranslateKeyDown(sc, SDLK_a + i, KMOD_NONE), std::nullopt) << "letters come as text";
  }
}

TEST(KeyMap, CtrlPauseIsCtrlBreakAndPauseAloneIsNothing) {
  EXPECT_EQ(TranslateKeyDown(SDL_SCANCODE_PAUSE, SDLK_PAUSE, KMOD_LCTRL), KeyPress::CtrlBreak());
  EXPECT_EQ(TranslateKeyDown(SDL_SCANCODE_PAUSE, SDLK_PAUSE, KMOD_NONE), std::nullopt);
}

TEST(KeyMap, KeypadActsAsGreyKeysOnlyWithNumLockOff) {
  const KeyRow rows[] = {
      {SDL_SCANCODE_KP_7, KeyPress::Scan(71)}, {SDL_SCANCODE_KP_8, KeyPress::Scan(72)},
      {SDL_SCANCODE_KP_9, KeyPress::Scan(73)}, {SDL_SCANCODE_KP_4, KeyPress::Scan(75)},
      {SDL_SCANCODE_KP_6, KeyPress::Scan(77)}, {SDL_SCANCODE_KP_1, KeyPress::Scan(79)},
      {SDL_SCANCODE_KP_2, KeyPress::Scan(80)}, {SDL_SCANCODE_KP_3, KeyPress::Scan(81)},
      {SDL_SCANCODE_KP_0, KeyPress::Scan(82)}, {SDL_SCANCODE_KP_PERIOD, KeyPress::Scan(83)},
  };
  for (const KeyRow& row : rows) {
    // The key code is passed as 0, so the answer must come from the scancode and Num Lock alone.
    EXPECT_EQ(TranslateKeyDown(row.scancode, 0, KMOD_NONE), row.expected) << SDL_GetScancodeName(row.scancode);
    EXPECT_EQ(TranslateKeyDown(row.scancode, 0, KMOD_NUM), std::nullopt) << "digits come as text";
  }
}

TEST(KeyMap, TextBecomesOneCp866CodePerCharacter) {
  std::vector<KeyPress> keys;
  TranslateText("Gh7 ", keys);
  // Each letter is two bytes in UTF-8 and one code in CP866, 0x86 and 0xF1.
  TranslateText("Жё", keys);
  TranslateText("€", keys);  // not in CP866: dropped
  const std::vector<KeyPress> expected = {KeyPress::Char('G'), KeyPress::Char('h'),  KeyPress::Char('7'),
                                          KeyPress::Char(' '), KeyPress::Char(0x86), KeyPress::Char(0xF1)};
  EXPECT_EQ(keys, expected);
}

}  // namespace
}  // namespace xyscope::sdl
