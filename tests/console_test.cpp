// The terminal console: the code set of the farewell lines, and the check for
// CP866 locales.
#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/core/cp866.h"
#include "platform/posix/tty_console.h"
#include "tests/cp866_utf8.h"

namespace xyscope {
namespace {

std::string WriteThroughPipe(std::string_view codeset, std::string_view cp866) {
  int fds[2];
  EXPECT_EQ(pipe(fds), 0);
  {
    TtyConsole console(fds[1], codeset);
    EXPECT_TRUE(console.WriteLine(cp866));
  }
  close(fds[1]);
  std::string out;
  char buf[256];
  for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) out.append(buf, static_cast<std::size_t>(n));
  close(fds[0]);
  return out;
}

TEST(TtyConsole, WritesEachLineInTheCodeSetOfTheLocale) {
  // Three letters, a space and a shade block, which CP1251 lacks.
  const std::string line = cp866::FromUtf8("Эту ░");
  const std::pair<const char*, std::string> cases[] = {
      {"UTF-8", "Эту ░\n"},
      {"utf8", "Эту ░\n"},
      {"CP866", "\x9D\xE2\xE3 \xB0\n"},
      {"IBM866", "\x9D\xE2\xE3 \xB0\n"},
      {"KOI8-R", "\xFC\xD4\xD5 \x90\n"},
      {"CP1251", "\xDD\xF2\xF3 ?\n"},
      // The C locale, and code sets iconv has no table for, get UTF-8.
      {"ANSI_X3.4-1968", "Эту ░\n"},
      {"NO-SUCH-CODE-SET", "Эту ░\n"},
      {"", "Эту ░\n"},
  };
  for (const auto& [codeset, expected] : cases) EXPECT_EQ(WriteThroughPipe(codeset, line), expected) << codeset;
}

TEST(TtyConsole, ALineLongerThanTheConversionBufferComesOutWhole) {
  // 700 letters through iconv (KOI8-R), and 700 two-byte letters of UTF-8:
  // several rounds of the converter's buffer each.
  std::string line;
  for (int i = 0; i < 700; ++i) line += cp866::FromUtf8(i % 2 ? "Ж" : "z");
  std::string koi8, utf8;
  for (int i = 0; i < 700; ++i) {
    koi8 += i % 2 ? "\xF6" : "z";
    utf8 += i % 2 ? "Ж" : "z";
  }
  EXPECT_EQ(WriteThroughPipe("KOI8-R", line), koi8 + "\n");
  EXPECT_EQ(WriteThroughPipe("UTF-8", line), utf8 + "\n");
}

TEST(TtyConsole, AFailedWriteIsReported) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  close(fds[0]);
  close(fds[1]);
  const TtyConsole console(fds[1], "UTF-8");
  EXPECT_FALSE(console.WriteLine("x"));
}

TEST(TtyConsole, RecognisesTheNamesOfCp866) {
  for (const char* name : {"CP866", "cp866", "IBM866", "ibm-866", "866"}) EXPECT_TRUE(IsCp866CodeSet(name)) << name;
  for (const char* name : {"UTF-8", "ANSI_X3.4-1968", "KOI8-R", "CP1251", ""})
    EXPECT_FALSE(IsCp866CodeSet(name)) << name;
}

}  // namespace
}  // namespace xyscope
