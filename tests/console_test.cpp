// The terminal console: transcoding and the code-set check.
#include "platform/posix/tty_console.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/cp866.h"

namespace xyscope {
namespace {

std::string WriteThroughPipe(bool transcode, std::string_view cp866) {
  int fds[2];
  EXPECT_EQ(pipe(fds), 0);
  {
    TtyConsole console(fds[1], transcode);
    EXPECT_TRUE(console.WriteLine(cp866));
  }
  close(fds[1]);
  std::string out;
  char buf[256];
  for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) out.append(buf, static_cast<std::size_t>(n));
  close(fds[0]);
  return out;
}

TEST(TtyConsole, WritesUtf8ToAUtf8Terminal) {
  const std::string line = cp866::FromUtf8("работы Вы найдёте");
  EXPECT_EQ(WriteThroughPipe(true, line), "работы Вы найдёте\n");
}

TEST(TtyConsole, WritesCp866BytesToACp866Terminal) {
  const std::string line = cp866::FromUtf8("Эту");
  EXPECT_EQ(WriteThroughPipe(false, line), "\x9D\xE2\xE3\n");
}

TEST(TtyConsole, RecognisesTheNamesOfCp866) {
  for (const char* name : {"CP866", "cp866", "IBM866", "ibm-866", "866"}) EXPECT_TRUE(IsCp866CodeSet(name)) << name;
  for (const char* name : {"UTF-8", "ANSI_X3.4-1968", "KOI8-R", "CP1251", ""}) EXPECT_FALSE(IsCp866CodeSet(name)) << name;
}

}  // namespace
}  // namespace xyscope
