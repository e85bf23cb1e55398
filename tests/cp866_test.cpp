// Code page 866 both ways.
#include "platform/core/cp866.h"

#include <gtest/gtest.h>

#include "tests/cp866_utf8.h"

namespace xyscope::cp866 {
namespace {

// Converts text between UTF-8 and CP866 in both directions and compares the bytes. FromUtf8 calls
// DecodeUtf8 until its position reaches the end, and drops what the code page lacks; ToUtf8 goes
// the other way, and AppendUtf8 encodes single code points. On malformed input DecodeUtf8 must
// give U+FFFD and step over one byte, which is what keeps FromUtf8's loop moving. The tests share
// no state.
TEST(Cp866, RussianLettersSitWhereTheCodePageHasThem) {
  const std::pair<const char*, std::uint8_t> cases[] = {{"А", 0x80}, {"Я", 0x9F}, {"а", 0xA0}, {"п", 0xAF},
                                                        {"р", 0xE0}, {"я", 0xEF}, {"Ё", 0xF0}, {"ё", 0xF1},
                                                        {"░", 0xB0}, {"№", 0xFC}};
  for (const auto& [utf8, byte] : cases) {
    EXPECT_EQ(FromUtf8(utf8), std::string(1, static_cast<char>(byte))) << utf8;
    EXPECT_EQ(ToUtf8(std::string(1, static_cast<char>(byte))), utf8);
  }
}

// Getting the same value back for all 256 bytes also shows that no two of them share a character.
TEST(Cp866, EveryByteSurvivesTheTripThroughUtf8) {
  for (int b = 0; b < 256; ++b) {
    const std::string one(1, static_cast<char>(b));
    EXPECT_EQ(FromUtf8(ToUtf8(one)), one) << b;
  }
}

TEST(Cp866, CompileTimeTextMatchesTheRuntimeConversion) {
  constexpr Text title("Исследуемый сигнал на входе Y: ");
  // The size counts CP866 bytes, one per character, though each Cyrillic letter of the literal
  // takes two bytes in UTF-8.
  static_assert(title.size == 31);
  EXPECT_EQ(std::string(title.view()), FromUtf8("Исследуемый сигнал на входе Y: "));
  constexpr Text quoted("\"Эталонный\" сигнал на входе X: ");
  static_assert(quoted.size == 31);
}

TEST(Cp866, MalformedUtf8IsSkippedNotLoopedOn) {
  EXPECT_EQ(FromUtf8("a\xD0"), "a");  // cut short
  // The literal is split because a hex escape takes in every hex digit that follows, and "b" is
  // one.
  EXPECT_EQ(FromUtf8("\xFF"
                     "b\x80"),
            "b");                        // stray bytes
  // Only the lead byte is skipped: a decoder that stepped over both bytes would lose the "A".
  EXPECT_EQ(FromUtf8("\xD0\x41"), "A");  // lead byte without its tail
}

TEST(Cp866, OverlongFormsSurrogatesAndValuesPastTheLastCodePointAreMalformed) {
  const char* cases[] = {
      "\xC0\x80",              // NUL, overlong
      "\xC1\x81",              // "A", overlong
      "\xE0\x80\xAF",          // "/", overlong
      "\xE0\x9F\xBF",          // U+07FF, overlong
      "\xF0\x8F\xBF\xBF",      // U+FFFF, overlong
      "\xED\xA0\x80",          // U+D800, a surrogate
      "\xED\xBF\xBF",          // U+DFFF, a surrogate
      "\xF4\x90\x80\x80",      // U+110000
      "\xF5\x80\x80\x80",      // past any code point
      "\xF8\x88\x80\x80\x80",  // a five-byte form
  };
  for (const char* bytes : cases) {
    const std::string_view text(bytes);
    std::size_t pos = 0;
    EXPECT_EQ(DecodeUtf8(text, pos), U'\xFFFD') << text;
    EXPECT_EQ(pos, 1u) << "one byte skipped";
    EXPECT_EQ(FromUtf8(text), "") << "nothing of it comes through";
  }
}

TEST(Cp866, TheFirstAndLastOfEachLengthAreDecodedAndEncoded) {
  const std::pair<const char*, char32_t> cases[] = {
      {"\xC2\x80", 0x80},       {"\xDF\xBF", 0x7FF},      {"\xE0\xA0\x80", 0x800},       {"\xED\x9F\xBF", 0xD7FF},
      {"\xEE\x80\x80", 0xE000}, {"\xEF\xBF\xBF", 0xFFFF}, {"\xF0\x90\x80\x80", 0x10000}, {"\xF4\x8F\xBF\xBF", 0x10FFFF},
  };
  for (const auto& [bytes, cp] : cases) {
    const std::string_view text(bytes);
    std::size_t pos = 0;
    EXPECT_EQ(DecodeUtf8(text, pos), cp) << text;
    EXPECT_EQ(pos, text.size());
    std::string encoded;
    AppendUtf8(encoded, cp);
    EXPECT_EQ(encoded, text) << std::hex << static_cast<std::uint32_t>(cp);
  }
  // NUL needs its length given, since a view made from a bare "\0" would be empty.
  for (const auto& [cp, bytes] :
       {std::pair<char32_t, std::string_view>{0x7F, "\x7F"}, {0x00, std::string_view("\0", 1)}}) {
    std::string encoded;
    AppendUtf8(encoded, cp);
    EXPECT_EQ(encoded, bytes) << "one byte up to 0x7F";
  }
}

TEST(Cp866, AViewCutInsideACharacterIsReadNoFurtherThanItsEnd) {
  // The whole character sits in memory after the cut, so a decoder that
  // reads one byte too far would find it and decode it.
  for (const std::string_view whole : {"\xD0\x90", "\xE2\x96\x91", "\xF0\x9F\x98\x80"}) {
    for (std::size_t cut = 1; cut < whole.size(); ++cut) {
      const std::string_view view = whole.substr(0, cut);
      std::size_t pos = 0;
      EXPECT_EQ(DecodeUtf8(view, pos), U'\xFFFD') << whole.size() << " bytes cut at " << cut;
      EXPECT_EQ(pos, 1u);
    }
  }
  // With the position at the end there is no byte to step over, so it stays put. A caller's loop
  // has to test the position before each call, as FromUtf8 does, or it would never finish.
  std::size_t at_end = 2;
  EXPECT_EQ(DecodeUtf8(std::string_view("ab"), at_end), U'\xFFFD');
  EXPECT_EQ(at_end, 2u) << "nothing is read at the end";
}

}  // namespace
}  // namespace xyscope::cp866
