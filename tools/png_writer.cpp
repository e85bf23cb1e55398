// PNG output through libpng.
#include "tools/png_writer.h"

#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include "platform/graphics.h"

namespace xyscope {

namespace {

// Encodes into an open file; false if libpng failed. row is scratch space
// for one packed output row. libpng reports errors by longjmp, so this
// function keeps no C++ objects of its own.
bool Encode(FILE* file, const std::uint8_t* pixels, int width, int height, int scale, png_byte* row) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  const auto w = static_cast<std::size_t>(width * scale);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file);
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

}  // namespace

std::string WritePng(const std::string& path, const std::vector<std::uint8_t>& pixels, int width, int height,
                     int scale) {
  std::string temp = path + ".XXXXXX";
  const int fd = mkstemp(temp.data());
  if (fd < 0) return "cannot write \"" + path + "\": " + std::strerror(errno);
  FILE* file = fdopen(fd, "wb");
  if (!file) {
    const std::string reason = std::strerror(errno);
    close(fd);
    unlink(temp.c_str());
    return "cannot write \"" + path + "\": " + reason;
  }
  // mkstemp makes the file private; a picture is for sharing, so give it
  // the permissions the user's umask allows, as a plain create would.
  const mode_t mask = umask(0);
  umask(mask);
  fchmod(fd, static_cast<mode_t>(0666 & ~mask));
  std::vector<png_byte> row(static_cast<std::size_t>(width * scale + 1) / 2);
  const bool encoded = Encode(file, pixels.data(), width, height, scale, row.data());
  const bool flushed = std::fflush(file) == 0 && fsync(fd) == 0;
  const int saved = errno;
  const bool closed = std::fclose(file) == 0;
  if (!encoded || !flushed || !closed) {
    unlink(temp.c_str());
    return "cannot write \"" + path + "\": " + (encoded ? std::strerror(saved) : "PNG encoding failed");
  }
  if (std::rename(temp.c_str(), path.c_str()) != 0) {
    const std::string reason = std::strerror(errno);
    unlink(temp.c_str());
    return "cannot write \"" + path + "\": " + reason;
  }
  return {};
}

}  // namespace xyscope
