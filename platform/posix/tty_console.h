// The desktop's text console: lines go straight to the controlling terminal
// (/dev/tty) so they reach the user even when standard output is redirected,
// and to standard output when there is no terminal. CP866 is transcoded to
// UTF-8 unless the locale's code set is CP866 itself.
#pragma once

#include <string>
#include <string_view>

namespace xyscope {

class TtyConsole {
 public:
  // Opens /dev/tty, or falls back to standard output; reads the locale.
  TtyConsole();
  // Writes to an already open descriptor, for tests.
  TtyConsole(int fd, bool transcode_to_utf8);
  ~TtyConsole();
  TtyConsole(const TtyConsole&) = delete;
  TtyConsole& operator=(const TtyConsole&) = delete;

  // Writes one CP866 line and a line break; returns false if the write failed.
  bool WriteLine(std::string_view cp866) const;

  int fd() const { return fd_; }

 private:
  int fd_;
  bool owns_fd_;
  bool transcode_;
};

// True when the code set named by nl_langinfo(CODESET) is CP866.
bool IsCp866CodeSet(std::string_view codeset);

// Writes all of data to fd, retrying on short writes and EINTR. Safe to call
// from a signal handler.
bool WriteAll(int fd, const char* data, std::size_t size);

}  // namespace xyscope
