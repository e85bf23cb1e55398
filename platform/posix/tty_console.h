// The desktop's text console: lines go straight to the controlling terminal
// (/dev/tty) so they reach the user even when standard output is redirected,
// and to standard output when there is no terminal. CP866 text is written in
// the code set of the user's locale.
#pragma once

#include <iconv.h>
#include <sys/types.h>

#include <string>
#include <string_view>

namespace xyscope {

// CP866 text in the code set a locale names (nl_langinfo(CODESET)): as is
// for CP866, through our own table for UTF-8, through iconv for any other
// (KOI8-R, CP1251 ...). Characters the code set lacks become "?". Where
// iconv has no table, and for plain ASCII (the C locale, where a terminal
// today is most likely UTF-8), the text is UTF-8.
class ConsoleEncoding {
 public:
  explicit ConsoleEncoding(std::string_view codeset);
  ~ConsoleEncoding();
  ConsoleEncoding(const ConsoleEncoding&) = delete;
  ConsoleEncoding& operator=(const ConsoleEncoding&) = delete;

  // The bytes to write for cp866.
  std::string Encode(std::string_view cp866) const;

 private:
  enum class Kind { kCp866, kUtf8, kIconv };
  Kind kind_ = Kind::kUtf8;
  iconv_t converter_ = reinterpret_cast<iconv_t>(-1);
};

// The code set of the user's locale (LC_CTYPE from the environment).
std::string LocaleCodeSet();

class TtyConsole {
 public:
  // Opens /dev/tty, or falls back to standard output; reads the locale.
  TtyConsole();
  // Writes to an already open descriptor in the given code set, for tests.
  TtyConsole(int fd, std::string_view codeset);
  ~TtyConsole();
  TtyConsole(const TtyConsole&) = delete;
  TtyConsole& operator=(const TtyConsole&) = delete;

  // Writes one CP866 line and a line break; returns false if the write failed
  // (errno says why).
  [[nodiscard]] bool WriteLine(std::string_view cp866) const;

  int fd() const { return fd_; }
  // What the lines go to, for messages: "the terminal", "standard output".
  std::string_view name() const;

 private:
  int fd_;
  bool owns_fd_;
  ConsoleEncoding encoding_;
};

// True when the code set named by nl_langinfo(CODESET) is CP866.
bool IsCp866CodeSet(std::string_view codeset);

// Writes all of data to fd, at its position or, when offset is 0 or more, at
// offset; retries short writes and EINTR. False if a write failed or took
// nothing (errno says why). Every byte xyscope writes on Linux goes through
// here. Safe to call from a signal handler.
[[nodiscard]] bool WriteAll(int fd, const void* data, std::size_t size, off_t offset = -1);

}  // namespace xyscope
