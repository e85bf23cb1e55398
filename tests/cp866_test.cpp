// Code page 866 both ways.
#include "platform/cp866.h"

#include <gtest/gtest.h>

namespace xyscope::cp866 {
namespace {

TEST(Cp866, RussianLettersSitWhereTheCodePageHasThem) {
  const std::pair<const char*, std::uint8_t> cases[] = {
      {"А", 0x80}, {"Я", 0x9F}, {"а", 0xA0}, {"п", 0xAF}, {"р", 0xE0},
      {"я", 0xEF}, {"Ё", 0xF0}, {"ё", 0xF1}, {"░", 0xB0}, {"№", 0xFC}};
  for (const auto& [utf8, byte] : cases) {
    EXPECT_EQ(FromUtf8(utf8), std::string(1, static_cast<char>(byte))) << utf8;
    EXPECT_EQ(ToUtf8(std::string(1, static_cast<char>(byte))), utf8);
  }
}

TEST(Cp866, EveryByteSurvivesTheTripThroughUtf8) {
  for (int b = 0; b < 256; ++b) {
    const std::string one(1, static_cast<char>(b));
    EXPECT_EQ(FromUtf8(ToUtf8(one)), one) << b;
  }
}

TEST(Cp866, CompileTimeTextMatchesTheRuntimeConversion) {
  constexpr Text title("Исследуемый сигнал на входе Y: ");
  static_assert(title.size == 31);
  EXPECT_EQ(std::string(title.view()), FromUtf8("Исследуемый сигнал на входе Y: "));
  constexpr Text quoted("\"Эталонный\" сигнал на входе X: ");
  static_assert(quoted.size == 31);
}

TEST(Cp866, MalformedUtf8IsSkippedNotLoopedOn) {
  EXPECT_EQ(FromUtf8("a\xD0"), "a");         // cut short
  EXPECT_EQ(FromUtf8("\xFF" "b\x80"), "b");  // stray bytes
  EXPECT_EQ(FromUtf8("\xD0\x41"), "A");      // lead byte without its tail
}

}  // namespace
}  // namespace xyscope::cp866
