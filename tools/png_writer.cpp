// PNG output through libpng, and the choice of how to reach the path.
#include "tools/png_writer.h"

#include <fcntl.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/graphics.h"

namespace xyscope {

namespace {

// What the libpng callbacks learnt: the errno of a failed write or flush,
// else libpng's own message.
struct Sink {
  FILE* file = nullptr;
  int error = 0;
  char message[160] = {};
};

extern "C" void OnPngError(png_structp png, png_const_charp message) {
  auto* sink = static_cast<Sink*>(png_get_error_ptr(png));
  std::snprintf(sink->message, sizeof sink->message, "%s", message ? message : "unknown error");
  png_longjmp(png, 1);
}

// Our format is fixed and valid; a warning could only be about it.
extern "C" void OnPngWarning(png_structp, png_const_charp) {}

extern "C" void OnPngWrite(png_structp png, png_bytep data, png_size_t size) {
  auto* sink = static_cast<Sink*>(png_get_io_ptr(png));
  errno = 0;
  if (std::fwrite(data, 1, size, sink->file) != size) {
    sink->error = errno != 0 ? errno : EIO;
    png_error(png, "write failed");
  }
}

extern "C" void OnPngFlush(png_structp png) {
  auto* sink = static_cast<Sink*>(png_get_io_ptr(png));
  if (std::fflush(sink->file) != 0) {
    sink->error = errno != 0 ? errno : EIO;
    png_error(png, "flush failed");
  }
}

// Encodes into an open file; false if libpng or a write failed, with the
// cause in sink. row is scratch space for one packed output row. libpng
// reports errors by longjmp, so this function keeps no C++ objects of its
// own.
bool Encode(Sink& sink, const std::uint8_t* pixels, int width, int height, int scale, png_byte* row) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &sink, OnPngError, OnPngWarning);
  if (!png) {
    std::snprintf(sink.message, sizeof sink.message, "out of memory");
    return false;
  }
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    std::snprintf(sink.message, sizeof sink.message, "out of memory");
    return false;
  }
  const auto w = static_cast<std::size_t>(width * scale);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, &sink, OnPngWrite, OnPngFlush);
  png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(height * scale), 4,
               PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_color palette[16];
  for (std::size_t i = 0; i < 16; ++i) {
    palette[i] = {static_cast<png_byte>(kPalette[i] >> 16), static_cast<png_byte>(kPalette[i] >> 8),
                  static_cast<png_byte>(kPalette[i])};
  }
  png_set_PLTE(png, info, palette, 16);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) {
    std::memset(row, 0, (w + 1) / 2);
    for (std::size_t x = 0; x < w; ++x) {
      const auto index = static_cast<std::size_t>(y * width) + x / static_cast<std::size_t>(scale);
      const unsigned p = pixels[index] & 0x0Fu;
      row[x / 2] = static_cast<png_byte>(row[x / 2] | (x % 2 == 0 ? p << 4 : p));
    }
    for (int k = 0; k < scale; ++k) png_write_row(png, row);
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

// Encodes into fd and flushes; with sync, also to the disk. Closes fd.
// Returns the cause of a failure, or an empty string.
std::string EncodeInto(int fd, bool sync, const std::vector<std::uint8_t>& pixels, int width, int height,
                       int scale) {
  Sink sink;
  sink.file = fdopen(fd, "wb");
  if (!sink.file) {
    const std::string cause = std::strerror(errno);
    close(fd);
    return cause;
  }
  std::vector<png_byte> row(static_cast<std::size_t>(width * scale + 1) / 2);
  std::string cause;
  if (!Encode(sink, pixels.data(), width, height, scale, row.data())) {
    cause = sink.error != 0 ? std::strerror(sink.error) : std::string("PNG encoding failed: ") + sink.message;
  } else if (std::fflush(sink.file) != 0 || (sync && fsync(fd) != 0)) {
    cause = std::strerror(errno);
  }
  if (std::fclose(sink.file) != 0 && cause.empty()) cause = std::strerror(errno);
  return cause;
}

// Follows symbolic links from path to the name they end in, where nothing
// is yet; exists tells whether something was found there after all. An
// empty result is an error, in errno.
std::string FollowLinks(std::string path, struct stat& st, bool& exists) {
  for (int hops = 0; hops < 40; ++hops) {
    if (lstat(path.c_str(), &st) != 0) {
      exists = false;
      return path;
    }
    if (!S_ISLNK(st.st_mode)) {
      exists = true;
      return path;
    }
    std::string target(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 256) + 1, '\0');
    const ssize_t n = readlink(path.c_str(), target.data(), target.size());
    if (n < 0 || static_cast<std::size_t>(n) >= target.size()) {
      exists = false;
      errno = n < 0 ? errno : ENAMETOOLONG;
      return {};
    }
    target.resize(static_cast<std::size_t>(n));
    if (target.front() != '/') {
      const std::size_t slash = path.rfind('/');
      if (slash != std::string::npos) target = path.substr(0, slash + 1) + target;
    }
    path = target;
  }
  exists = false;
  errno = ELOOP;
  return {};
}

// Writes straight into an open descriptor that is not a regular file.
std::string WriteStraight(int fd, const std::vector<std::uint8_t>& pixels, int width, int height, int scale) {
  if (isatty(fd)) {
    close(fd);
    return "will not write a picture on a terminal";
  }
  return EncodeInto(fd, false, pixels, width, height, scale);
}

// Writes beside target and renames over it. old_mode is the permissions to
// give the new file when one is replaced, else -1.
std::string Replace(const std::string& target, int old_mode, const std::vector<std::uint8_t>& pixels, int width,
                    int height, int scale) {
  std::string temp = target + ".XXXXXX";
  const int fd = mkstemp(temp.data());
  if (fd < 0) return std::strerror(errno);
  // mkstemp makes the file private; a picture is for sharing, so give it
  // the old file's permissions, or those the user's umask allows, as a plain
  // create would.
  mode_t mode = 0;
  if (old_mode >= 0) {
    mode = static_cast<mode_t>(old_mode) & 0777;
  } else {
    const mode_t mask = umask(0);
    umask(mask);
    mode = static_cast<mode_t>(0666 & ~mask);
  }
  std::string cause;
  if (fchmod(fd, mode) != 0) {
    cause = std::strerror(errno);
    close(fd);
  } else {
    cause = EncodeInto(fd, true, pixels, width, height, scale);
  }
  if (cause.empty() && std::rename(temp.c_str(), target.c_str()) != 0) cause = std::strerror(errno);
  if (!cause.empty()) unlink(temp.c_str());
  return cause;
}

}  // namespace

std::string WritePng(const std::string& path, const std::vector<std::uint8_t>& pixels, int width, int height,
                     int scale) {
  // Standard output, by any name, is written where it stands, as a shell
  // redirection left it.
  if (IsStandardOutput(path)) {
    const int fd = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    if (fd < 0) return std::strerror(errno);
    return WriteStraight(fd, pixels, width, height, scale);
  }
  struct stat st = {};
  if (stat(path.c_str(), &st) == 0) {
    if (S_ISBLK(st.st_mode)) return "will not write a picture over a disk (a block device)";
    if (!S_ISREG(st.st_mode)) {
      // A FIFO, a character device, a directory (which open refuses).
      const int fd = open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
      if (fd < 0) return std::strerror(errno);
      return WriteStraight(fd, pixels, width, height, scale);
    }
    // As the shell's ">" does: a file the user may not write stays as it is.
    if (faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) return std::strerror(errno);
    // The temporary file goes beside the file itself, not beside a link to it.
    char* real = realpath(path.c_str(), nullptr);
    if (!real) return std::strerror(errno);
    const std::string target(real);
    std::free(real);
    return Replace(target, static_cast<int>(st.st_mode), pixels, width, height, scale);
  }
  if (errno != ENOENT) return std::strerror(errno);
  // Nothing there yet, or a link to a name where nothing is yet.
  bool exists = false;
  const std::string target = FollowLinks(path, st, exists);
  if (target.empty()) return std::strerror(errno);
  // No temporary files among the devices: a new name there is made straight.
  if (target.rfind("/dev/", 0) == 0) {
    const int fd = open(target.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | O_CREAT | O_EXCL, 0666);
    if (fd < 0) return std::strerror(errno);
    return WriteStraight(fd, pixels, width, height, scale);
  }
  return Replace(target, -1, pixels, width, height, scale);
}

bool IsStandardOutput(const std::string& path) {
  if (path == "-") return true;
  struct stat out = {}, named = {};
  return fstat(STDOUT_FILENO, &out) == 0 && stat(path.c_str(), &named) == 0 && out.st_dev == named.st_dev &&
         out.st_ino == named.st_ino;
}

}  // namespace xyscope
