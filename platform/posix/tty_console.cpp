// The terminal console.
#include "platform/posix/tty_console.h"

#include <fcntl.h>
#include <langinfo.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <clocale>

#include "platform/core/cp866.h"

namespace xyscope {

namespace {

// The code set's name in capitals without '-' and '_': "utf8", "UTF-8" and
// "utf_8" are one.
std::string Normalised(std::string_view codeset) {
  std::string upper;
  for (char c : codeset) {
    if (c != '-' && c != '_') upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return upper;
}

}  // namespace

bool IsCp866CodeSet(std::string_view codeset) {
  const std::string upper = Normalised(codeset);
  return upper == "CP866" || upper == "IBM866" || upper == "866";
}

ConsoleEncoding::ConsoleEncoding(std::string_view codeset) {
  // The names compared below are in this stripped form: "ANSI_X3.4-1968", which glibc gives for
  // the C locale, becomes "ANSIX3.41968".
  const std::string upper = Normalised(codeset);
  if (IsCp866CodeSet(codeset)) {
    kind_ = Kind::kCp866;
  } else if (upper.empty() || upper == "UTF8" || upper == "ANSIX3.41968" || upper == "ASCII" || upper == "USASCII") {
    kind_ = Kind::kUtf8;
  } else {
    // iconv_open takes the target first, and gets the name as spelled, not the stripped form.
    converter_ = iconv_open(std::string(codeset).c_str(), "CP866");
    // A code set iconv does not know falls back to UTF-8, so converter_ is used and closed only
    // under kIconv.
    kind_ = converter_ == reinterpret_cast<iconv_t>(-1) ? Kind::kUtf8 : Kind::kIconv;
  }
}

ConsoleEncoding::~ConsoleEncoding() {
  if (kind_ == Kind::kIconv) iconv_close(converter_);
}

std::string ConsoleEncoding::Encode(std::string_view cp866) const {
  switch (kind_) {
    case Kind::kCp866: return std::string(cp866);
    case Kind::kUtf8: return cp866::ToUtf8(cp866);
    case Kind::kIconv: break;
  }
  // The converter is kept between calls, so it is put back to its initial shift state before each
  // text.
  iconv(converter_, nullptr, nullptr, nullptr, nullptr);
  std::string out;
  std::string in(cp866);
  char* in_ptr = in.data();
  std::size_t in_left = in.size();
  char buffer[256];
  while (in_left > 0) {
    char* out_ptr = buffer;
    std::size_t out_left = sizeof buffer;
    const std::size_t done = iconv(converter_, &in_ptr, &in_left, &out_ptr, &out_left);
    // Saved before append, which may allocate and change errno.
    const int error = errno;
    out.append(buffer, sizeof buffer - out_left);
    if (done != static_cast<std::size_t>(-1)) break;
    // The buffer was full: its bytes are in out by now and in_ptr has moved past what was
    // converted, so the next turn goes on from there.
    if (error == E2BIG) continue;
    // A character the code set lacks (EILSEQ), or anything else: mark it
    // and go on with the next byte; CP866 has one byte per character.
    out += '?';
    ++in_ptr;
    --in_left;
  }
  char* out_ptr = buffer;
  std::size_t out_left = sizeof buffer;
  iconv(converter_, nullptr, nullptr, &out_ptr, &out_left);  // a stateful code set's closing shift
  out.append(buffer, sizeof buffer - out_left);
  return out;
}

std::string LocaleCodeSet() {
  // Without this the process stays in the C locale, and nl_langinfo would not tell the user's code
  // set.
  std::setlocale(LC_CTYPE, "");
  return nl_langinfo(CODESET);
}

// A negative offset writes at the descriptor's own position. Short writes are continued: if 4 of
// 10 bytes are taken, the next turn offers the other 6. On false, errno holds the reason.
bool WriteAll(int fd, const void* bytes, std::size_t size, off_t offset) {
  const auto* data = static_cast<const char*>(bytes);
  while (size > 0) {
    const ssize_t n = offset >= 0 ? ::pwrite(fd, data, size, offset) : ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    // A write that takes nothing would take nothing again.
    if (n <= 0) {
      // A write that returns 0 sets no errno, and callers report it.
      if (n == 0) errno = EIO;
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
    if (offset >= 0) offset += n;
  }
  return true;
}

TtyConsole::TtyConsole()
    : fd_(::open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC)), owns_fd_(fd_ >= 0), encoding_(LocaleCodeSet()) {
  // owns_fd_ was settled from the result of open, so standard output is only borrowed and the
  // destructor leaves it open.
  if (fd_ < 0) fd_ = STDOUT_FILENO;
}

TtyConsole::TtyConsole(int fd, std::string_view codeset) : fd_(fd), owns_fd_(false), encoding_(codeset) {}

TtyConsole::~TtyConsole() {
  if (owns_fd_) ::close(fd_);
}

std::string_view TtyConsole::name() const {
  if (owns_fd_) return "the terminal";
  return fd_ == STDOUT_FILENO ? "standard output" : "the console";
}

bool TtyConsole::WriteLine(std::string_view cp866) const {
  std::string line = encoding_.Encode(cp866);
  // Added after encoding, so that it follows any closing shift and goes out in the same write as
  // the text.
  line += '\n';
  return WriteAll(fd_, line.data(), line.size());
}

}  // namespace xyscope
