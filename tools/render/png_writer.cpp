// PNG output through libpng; the file itself is reached by PendingFile.
#include "tools/render/png_writer.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <new>
#include <utility>

#include "platform/core/graphics.h"

namespace xyscope {

namespace {

// ---- Encoding. Into memory, so that the file is touched only once the
// size of the whole picture is known.

struct Sink {
  std::vector<std::uint8_t>* out = nullptr;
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
  bool stored = true;
  try {
    sink->out->insert(sink->out->end(), data, data + size);
  } catch (const std::bad_alloc&) {
    stored = false;
  }
  if (!stored) png_error(png, "out of memory");
}

extern "C" void OnPngFlush(png_structp) {}

// Encodes into sink.out; false, with libpng's message in sink, on failure.
// row is scratch space for one output row, a byte per pixel, which
// png_set_packing packs two to a byte. libpng reports errors by longjmp, so
// this function keeps no C++ objects of its own.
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
  png_set_packing(png);
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* line = pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
    for (std::size_t x = 0; x < w; ++x) row[x] = line[x / static_cast<std::size_t>(scale)] & 0x0Fu;
    for (int k = 0; k < scale; ++k) png_write_row(png, row);
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

std::string EncodePng(const std::vector<std::uint8_t>& pixels, int width, int height, int scale,
                      std::vector<std::uint8_t>& out) {
  Sink sink;
  sink.out = &out;
  std::vector<png_byte> row(static_cast<std::size_t>(width * scale));
  if (!Encode(sink, pixels.data(), width, height, scale, row.data())) {
    return std::string("PNG encoding failed: ") + sink.message;
  }
  return {};
}

std::string PendingPng::Stage(const std::string& path, const std::vector<std::uint8_t>& pixels, int width, int height,
                              int scale) {
  std::vector<std::uint8_t> png;
  if (std::string cause = EncodePng(pixels, width, height, scale, png); !cause.empty()) return cause;
  return file_.Stage(path, std::move(png), "a picture");
}

std::string WritePng(const std::string& path, const std::vector<std::uint8_t>& pixels, int width, int height,
                     int scale) {
  PendingPng png;
  if (std::string cause = png.Stage(path, pixels, width, height, scale); !cause.empty()) return cause;
  return png.Commit();
}

}  // namespace xyscope
