// The terminal console.
#include "platform/posix/tty_console.h"

#include <fcntl.h>
#include <langinfo.h>
#include <unistd.h>

#include <cerrno>
#include <cctype>
#include <clocale>

#include "platform/cp866.h"

namespace xyscope {

bool IsCp866CodeSet(std::string_view codeset) {
  std::string upper;
  for (char c : codeset) {
    if (c != '-' && c != '_') upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return upper == "CP866" || upper == "IBM866" || upper == "866";
}

bool WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

TtyConsole::TtyConsole() : fd_(::open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC)), owns_fd_(fd_ >= 0) {
  if (fd_ < 0) fd_ = STDOUT_FILENO;
  std::setlocale(LC_CTYPE, "");
  transcode_ = !IsCp866CodeSet(nl_langinfo(CODESET));
}

TtyConsole::TtyConsole(int fd, bool transcode_to_utf8) : fd_(fd), owns_fd_(false), transcode_(transcode_to_utf8) {}

TtyConsole::~TtyConsole() {
  if (owns_fd_) ::close(fd_);
}

bool TtyConsole::WriteLine(std::string_view cp866) const {
  std::string line = transcode_ ? cp866::ToUtf8(cp866) : std::string(cp866);
  line += '\n';
  return WriteAll(fd_, line.data(), line.size());
}

}  // namespace xyscope
