// The Windows front end's own parts: the key table, the picture's place in
// the window, and the text conversions of the console.
#include <gtest/gtest.h>

#include <optional>

#include "platform/core/pc_keys.h"
#include "platform/win32/console.h"
#include "platform/win32/keymap.h"
#include "platform/win32/win32_backend.h"

namespace xyscope::win32 {
namespace {

// Checks the parts of the Windows front end that can be called with plain values, without opening
// a window. Keyboard input is split between two functions: TranslateKeyDown handles keys known by
// their virtual-key code, and TranslateChar handles typed characters. A key down that will also
// arrive as a character must give nothing, or one press would count twice. The remaining tests
// cover the picture's rectangle, the window's minimum size, and the console's text conversions.
struct KeyCase {
  const char* name;
  KeyDown key;
  std::optional<KeyPress> press;
};

// The flags after the virtual key are Ctrl, then Alt. Ctrl with a letter gives 1 to 26, but with
// Alt also down it is AltGr, so Q must not become control code 17. Ctrl+Pause comes from Windows
// as VK_CANCEL, which is why VK_PAUSE itself gives nothing.
TEST(Win32KeymapTest, KeyDownsGiveThePcCodesOfTheirKeys) {
  const KeyCase cases[] = {
      {"Esc", {VK_ESCAPE}, KeyPress::Char(27)},
      {"Enter", {VK_RETURN}, KeyPress::Char(13)},
      {"Backspace", {VK_BACK}, KeyPress::Char(8)},
      {"Tab", {VK_TAB}, KeyPress::Char(9)},
      {"Home", {VK_HOME}, KeyPress::Scan(71)},
      {"Up", {VK_UP}, KeyPress::Scan(72)},
      {"PageUp", {VK_PRIOR}, KeyPress::Scan(73)},
      {"Left", {VK_LEFT}, KeyPress::Scan(75)},
      {"Right", {VK_RIGHT}, KeyPress::Scan(77)},
      {"End", {VK_END}, KeyPress::Scan(79)},
      {"Down", {VK_DOWN}, KeyPress::Scan(80)},
      {"PageDown", {VK_NEXT}, KeyPress::Scan(81)},
      {"Insert", {VK_INSERT}, KeyPress::Scan(82)},
      {"Delete", {VK_DELETE}, KeyPress::Scan(83)},
      {"F1", {VK_F1}, KeyPress::Scan(59)},
      {"F10, a system key", {VK_F10, false, false}, KeyPress::Scan(68)},
      {"F11", {VK_F11}, KeyPress::Scan(133)},
      {"F12", {VK_F12}, KeyPress::Scan(134)},
      {"Ctrl+Home", {VK_HOME, true, false}, KeyPress::Scan(71)},
      {"Ctrl+A", {'A', true, false}, KeyPress::Char(1)},
      {"Ctrl+C is a key, not a break", {'C', true, false}, KeyPress::Char(3)},
      {"Ctrl+Z", {'Z', true, false}, KeyPress::Char(26)},
      {"Ctrl+Pause", {VK_CANCEL, true, false}, KeyPress::CtrlBreak()},
      {"a letter alone comes as a character", {'G'}, std::nullopt},
      {"AltGr+Q comes as a character", {'Q', true, true}, std::nullopt},
      {"a keypad digit with NumLock on comes as a character", {VK_NUMPAD8}, std::nullopt},
      {"Pause without Ctrl", {VK_PAUSE}, std::nullopt},
      {"Alt+F4 closes the window through the system", {VK_F4, false, true}, std::nullopt},
      {"Shift alone", {VK_SHIFT}, std::nullopt},
  };
  for (const KeyCase& c : cases) EXPECT_EQ(TranslateKeyDown(c.key), c.press) << c.name;
}

TEST(Win32KeymapTest, CharactersGiveTheirCp866Codes) {
  EXPECT_EQ(TranslateChar(L'G'), KeyPress::Char(71));
  EXPECT_EQ(TranslateChar(L'7'), KeyPress::Char('7'));
  EXPECT_EQ(TranslateChar(L'~'), KeyPress::Char('~'));
  EXPECT_EQ(TranslateChar(L'А'), KeyPress::Char(0x80));
  EXPECT_EQ(TranslateChar(L'я'), KeyPress::Char(0xEF));
  EXPECT_EQ(TranslateChar(L'ё'), KeyPress::Char(0xF1));
  EXPECT_EQ(TranslateChar(L'№'), KeyPress::Char(0xFC));
}

// Esc, Enter and Ctrl with a letter also produce control characters, but their key downs have
// already given a press, so these are dropped here.
TEST(Win32KeymapTest, ControlCharactersAndCharactersCp866LacksGiveNothing) {
  // The last unit is half of a surrogate pair, which is no character by itself. The cast in the
  // message prints its number.
  for (const wchar_t unit : {L'\0', L'\x01', L'\x1B', L'\r', L'\x7F', L'€', L'ä', wchar_t{0xD83D}}) {
    EXPECT_EQ(TranslateChar(unit), std::nullopt) << static_cast<int>(unit);
  }
}

// At 1920x1080 the width allows scale 3 but the height only 2, so the picture is 1280x960 with
// margins of 320 and 60. Right and bottom lie one past the last pixel.
TEST(Win32WindowTest, ThePictureIsCentredAtTheLargestWholeScaleThatFits) {
  // RECT is a plain C structure without an equality operator.
  auto equal = [](RECT a, RECT b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
  };
  EXPECT_TRUE(equal(PictureRect(640, 480), RECT{0, 0, 640, 480}));
  EXPECT_TRUE(equal(PictureRect(1024, 768), RECT{192, 144, 832, 624}));
  EXPECT_TRUE(equal(PictureRect(1920, 1080), RECT{320, 60, 1600, 1020}));
  // One row short of scale 2 drops to scale 1, and the odd margin (959 - 480) / 2 rounds down to
  // 239.
  EXPECT_TRUE(equal(PictureRect(1280, 959), RECT{320, 239, 960, 719}));
  EXPECT_TRUE(equal(PictureRect(1280, 960), RECT{0, 0, 1280, 960}));
  // Smaller than the frame: the whole frame, scaled down to fit, centred.
  EXPECT_TRUE(equal(PictureRect(320, 240), RECT{0, 0, 320, 240}));
  // Height limits here: 400 * 640 / 480 gives 533 whole pixels, and (600 - 533) / 2 leaves 33 on
  // the left.
  EXPECT_TRUE(equal(PictureRect(600, 400), RECT{33, 0, 566, 400}));
  EXPECT_TRUE(equal(PictureRect(640, 465), RECT{10, 0, 630, 465}));
  // Three quarters of a pixel would truncate to a height of 0, yet the picture must keep at least
  // one pixel each way.
  EXPECT_TRUE(equal(PictureRect(1, 1), RECT{0, 0, 1, 1}));
}

// An exact fit counts: 640 + 16 is 656 and 480 + 39 is 519. Each side is then tried one pixel
// short, since either alone must refuse.
TEST(Win32WindowTest, TheWindowFitsOnlyWithItsFrameAndTheFrameAtScale1) {
  EXPECT_TRUE(WindowFits(656, 519, 16, 39));
  EXPECT_FALSE(WindowFits(655, 519, 16, 39));
  EXPECT_FALSE(WindowFits(656, 518, 16, 39));
  // A 640x480 screen, less the task bar.
  EXPECT_FALSE(WindowFits(640, 450, 16, 39));
}

TEST(Win32ConsoleTest, Utf8BecomesUtf16WithSurrogatesAndReplacements) {
  EXPECT_EQ(Widen("xyscope: Осциллограф"), L"xyscope: Осциллограф");
  // These four bytes are U+1F600, which needs two UTF-16 units because wchar_t is 16 bits on
  // Windows.
  EXPECT_EQ(Widen("\xF0\x9F\x98\x80"), std::wstring({wchar_t{0xD83D}, wchar_t{0xDE00}}));
  // The invalid byte becomes one U+FFFD and decoding resumes at the next byte, so the z survives.
  EXPECT_EQ(Widen("a\xFFz"), L"a\xFFFDz");
}

// The system's wording depends on its language, so only the shape is checked: no line break, and
// the code, 2 for this error, in brackets.
TEST(Win32ConsoleTest, ErrorTextsAreOneLineWithTheirCode) {
  const std::string text = ErrorText(ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(text.find('\n'), std::string::npos) << text;
  EXPECT_NE(text.find("(2)"), std::string::npos) << text;
  // More than four characters means there is more than the bracketed code and a space.
  EXPECT_GT(text.size(), 4u);
  EXPECT_EQ(ErrorText(ERROR_SUCCESS), "the system gave no reason");
}

}  // namespace
}  // namespace xyscope::win32
