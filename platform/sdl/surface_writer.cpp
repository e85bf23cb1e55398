// The frame-to-surface writer: change detection and the scaling loops.
//
// Why not SDL's own blitters: the frame as an 8-bit palette surface blitted
// with SDL_BlitSurface (Blit1to4, a table lookup per pixel) costs about as
// much per source pixel as the loop below at scale 1, and SDL cannot scale
// while it converts: SDL_BlitScaled from 8 to 32 bits falls back to its slow
// per-pixel blitter, so the only SDL route is a 32-bit copy of the frame
// followed by SDL_SoftStretch, which steps a fixed-point source position for
// every window pixel. At scale 2 that alone is several instructions per
// window pixel, far more than the whole-surface SDL_FillRect (under half an
// instruction per pixel) that a present must not exceed. Building each
// source row once at the window's scale and copying it to the other rows
// costs a table lookup per source pixel plus a memcpy per extra row.
#include "platform/sdl/surface_writer.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace xyscope::sdl {

namespace {

constexpr int kW = kScreenWidth;
constexpr int kH = kScreenHeight;
// Changed rows this close are one rectangle: one more upload call costs
// more than a few unchanged rows.
constexpr int kJoinGap = 4;

constexpr bool kLittle = std::endian::native == std::endian::little;

// The first eight-column group where two rows differ, and the end of the
// last one, in columns; the rows are known to differ there.
// Both look only at columns [from, to), whole groups of eight.
int FirstDifference(const std::uint8_t* a, const std::uint8_t* b, int from, int to) {
  for (int i = from; i < to; i += 8) {
    if (std::memcmp(a + i, b + i, 8) != 0) return i;
  }
  return to;
}

int EndOfDifference(const std::uint8_t* a, const std::uint8_t* b, int from, int to) {
  for (int i = to - 8; i >= from; i -= 8) {
    if (std::memcmp(a + i, b + i, 8) != 0) return i + 8;
  }
  return from;
}

bool Differs(const std::uint8_t* a, const std::uint8_t* b, int from, int to) {
  return to > from && std::memcmp(a + from, b + from, static_cast<std::size_t>(to - from)) != 0;
}

static_assert(kW % 8 == 0, "rows are compared eight bytes at a time");

// Eight source pixels, `word` being their bytes, at whole scale K into a
// 32-bit surface row. Most of a frame is black and the rest sparse dots, so
// the group is filled black with plain stores (which the compiler makes
// vector stores) and only its other bytes are looked up.
template <int K>
[[gnu::always_inline]] inline void ExpandGroup(std::uint64_t word, const std::uint8_t* src, const std::uint32_t* table, std::uint32_t* out) {
  const std::uint32_t black = table[0];  // a copy: out might alias table
  for (int j = 0; j < 8 * K; ++j) out[j] = black;
  while (word != 0) {
    // Byte j of the word is src[j], whatever the byte order.
    const int j = (kLittle ? std::countr_zero(word) : std::countl_zero(word)) / 8;
    const std::uint32_t v = table[src[j] & 0x0F];
    for (int c = 0; c < K; ++c) out[j * K + c] = v;
    word &= ~(std::uint64_t{0xFF} << (kLittle ? 8 * j : 56 - 8 * j));
  }
}

// One source row of n pixels (a multiple of 8) at whole scale K into a
// 32-bit surface row. With kSkipShown the surface already shows `shown`,
// and sixteen pixels equal to it are left alone: two loads and compares
// decide that, less than writing them again. Groups that differ are copied
// into `shown` on the way, so it keeps up with the surface.
template <int K, bool kSkipShown>
void ExpandRow(const std::uint8_t* src, std::uint8_t* shown, int n, const std::uint32_t* table,
               std::uint32_t* out) {
  auto load = [](const std::uint8_t* p) {
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
  };
  // Eight pixels starting at i, when they differ from what is shown.
  auto group = [&](int i) {
    const std::uint64_t word = load(src + i);
    if constexpr (kSkipShown) {
      if (word == load(shown + i)) return;
      std::memcpy(shown + i, src + i, 8);
    }
    ExpandGroup<K>(word, src + i, table, out + i * K);
  };
  int i = 0;
  if constexpr (kSkipShown) {
    // Thirty-two pixels per test: the usual group is unchanged black.
    for (; i + 32 <= n; i += 32) {
      const std::uint64_t d = (load(src + i) ^ load(shown + i)) | (load(src + i + 8) ^ load(shown + i + 8)) |
                              (load(src + i + 16) ^ load(shown + i + 16)) |
                              (load(src + i + 24) ^ load(shown + i + 24));
      if (d == 0) continue;
      for (int j = 0; j < 32; j += 8) group(i + j);
    }
  }
  for (; i < n; i += 8) group(i);
}

template <int K>
void ExpandRowAt(const std::uint8_t* src, std::uint8_t* shown, int n, const std::uint32_t* table,
                 std::uint32_t* out) {
  if (shown) {
    ExpandRow<K, true>(src, shown, n, table, out);
  } else {
    ExpandRow<K, false>(src, shown, n, table, out);
  }
}

void ExpandRowAnyScale(const std::uint8_t* src, int n, int k, const std::uint32_t* table, std::uint32_t* out) {
  for (int i = 0; i < n; ++i, out += k) std::fill(out, out + k, table[src[i] & 0x0F]);
}

// One pixel of bpp bytes, in the byte order SDL uses for that depth.
void StorePixel(std::uint8_t* p, std::uint32_t v, int bpp) {
  switch (bpp) {
    case 1:
      *p = static_cast<std::uint8_t>(v);
      break;
    case 2: {
      const auto h = static_cast<std::uint16_t>(v);
      std::memcpy(p, &h, 2);
      break;
    }
    case 3:
      if constexpr (kLittle) {
        p[0] = static_cast<std::uint8_t>(v);
        p[1] = static_cast<std::uint8_t>(v >> 8);
        p[2] = static_cast<std::uint8_t>(v >> 16);
      } else {
        p[0] = static_cast<std::uint8_t>(v >> 16);
        p[1] = static_cast<std::uint8_t>(v >> 8);
        p[2] = static_cast<std::uint8_t>(v);
      }
      break;
    default:
      std::memcpy(p, &v, 4);
      break;
  }
}

}  // namespace

void ChangedRects(const std::uint8_t* now, const std::uint8_t* before, std::vector<SDL_Rect>& out,
                  const Box& within) {
  out.clear();
  // Only the columns and rows where either frame has ink can differ.
  const int x0 = std::max(0, within.left) & ~7;
  const int x1 = std::min(kW, (within.right + 7) & ~7);
  const int y0 = std::max(0, within.top);
  const int y1 = std::min(kH, within.bottom);
  if (x1 <= x0 || y1 <= y0) return;
  const auto span = static_cast<std::size_t>(x1 - x0);
  const auto rows_equal = [&](const std::uint8_t* a, const std::uint8_t* b, int rows) {
    if (x0 == 0 && x1 == kW) return std::memcmp(a, b, static_cast<std::size_t>(rows * kW)) == 0;
    for (int i = 0; i < rows; ++i) {
      if (std::memcmp(a + i * kW + x0, b + i * kW + x0, span) != 0) return false;
    }
    return true;
  };
  bool open = false;
  int top = 0, bottom = 0, left = 0, right = 0;  // the open run of changed rows
  for (int y = y0; y < y1;) {
    if (open && y - bottom > kJoinGap) {
      out.push_back(SDL_Rect{left, top, right - left, bottom - top});
      open = false;
    }
    const std::uint8_t* a = now + y * kW;
    const std::uint8_t* b = before + y * kW;
    if (!open) {
      // Away from any change, eight rows at a time: memcmp is by far the
      // cheapest way to learn that nothing changed.
      const int rows = std::min(8, y1 - y);
      if (rows_equal(a, b, rows)) {
        y += rows;
        continue;
      }
      while (rows_equal(a, b, 1)) {
        ++y;
        a += kW;
        b += kW;
      }
      open = true;
      top = y;
      bottom = y + 1;
      left = FirstDifference(a, b, x0, x1);
      right = EndOfDifference(a, b, x0, x1);
      ++y;
      continue;
    }
    // Near the open run only a change outside its columns needs finding
    // exactly; inside them, whether there is one is enough.
    const int l = Differs(a, b, x0, left) ? FirstDifference(a, b, x0, x1) : left;
    const int r = Differs(a, b, right, x1) ? EndOfDifference(a, b, x0, x1) : right;
    if (l != left || r != right || Differs(a, b, left, right)) {
      bottom = y + 1;
      left = l;
      right = r;
    }
    ++y;
  }
  if (open) out.push_back(SDL_Rect{left, top, right - left, bottom - top});
  // Too many: join the two neighbours closest together, until few enough.
  while (out.size() > static_cast<std::size_t>(kMaxChangedRects)) {
    std::size_t best = 0;
    int best_gap = kH;
    for (std::size_t i = 0; i + 1 < out.size(); ++i) {
      const int gap = out[i + 1].y - (out[i].y + out[i].h);
      if (gap < best_gap) {
        best_gap = gap;
        best = i;
      }
    }
    SDL_Rect& a = out[best];
    const SDL_Rect& b = out[best + 1];
    const int l = std::min(a.x, b.x);
    const int r = std::max(a.x + a.w, b.x + b.w);
    a = SDL_Rect{l, a.y, r - l, b.y + b.h - a.y};
    out.erase(out.begin() + static_cast<std::ptrdiff_t>(best) + 1);
  }
}

SDL_Rect FitRect(int w, int h) {
  int dw, dh;
  const int k = std::min(w / kW, h / kH);
  if (k >= 1) {
    dw = kW * k;
    dh = kH * k;
  } else if (static_cast<long>(w) * kH <= static_cast<long>(h) * kW) {
    dw = w;
    dh = static_cast<int>(static_cast<long>(w) * kH / kW);
  } else {
    dh = h;
    dw = static_cast<int>(static_cast<long>(h) * kW / kH);
  }
  return SDL_Rect{(w - dw) / 2, (h - dh) / 2, std::max(dw, 1), std::max(dh, 1)};
}

bool SurfaceWriter::Prepare(SDL_Surface* surface) {
  valid_ = false;
  const SDL_PixelFormat* format = surface->format;
  for (std::size_t i = 0; i < 16; ++i) {
    const std::uint32_t rgb = kPalette[i];
    mapped_[i] = SDL_MapRGB(format, static_cast<Uint8>(rgb >> 16), static_cast<Uint8>(rgb >> 8),
                            static_cast<Uint8>(rgb));
  }
  dest_ = FitRect(surface->w, surface->h);
  const int k = dest_.w / kW;
  const int bpp = format->BytesPerPixel;
  scale_ = (bpp == 4 && k >= 1 && dest_.w == kW * k && dest_.h == kH * k) ? k : 0;
  if (scale_ == 0) {
    source_column_.resize(static_cast<std::size_t>(dest_.w));
    for (int x = 0; x < dest_.w; ++x) {
      source_column_[static_cast<std::size_t>(x)] = static_cast<int>(static_cast<long>(x) * kW / dest_.w);
    }
    row_.assign(static_cast<std::size_t>(dest_.w) * static_cast<std::size_t>(bpp), 0);
  }
  // The bars around the picture; the picture itself is written next.
  const int below = dest_.y + dest_.h;
  const int right = dest_.x + dest_.w;
  const SDL_Rect bars[] = {
      {0, 0, surface->w, dest_.y},
      {0, below, surface->w, surface->h - below},
      {0, dest_.y, dest_.x, dest_.h},
      {right, dest_.y, surface->w - right, dest_.h},
  };
  for (const SDL_Rect& bar : bars) {
    if (bar.w > 0 && bar.h > 0 && SDL_FillRect(surface, &bar, mapped_[0]) != 0) return false;
  }
  surface_ = surface;
  w_ = surface->w;
  h_ = surface->h;
  format_ = format->format;
  return true;
}

SDL_Rect SurfaceWriter::ToSurface(const SDL_Rect& s) const {
  // Surface column x shows source column x * kW / dest_.w, so the columns
  // showing [s.x, s.x + s.w) start at the ceiling of s.x * dest_.w / kW.
  auto up = [](long a, long size, long whole) { return static_cast<int>((a * size + whole - 1) / whole); };
  const int x0 = up(s.x, dest_.w, kW), x1 = up(s.x + s.w, dest_.w, kW);
  const int y0 = up(s.y, dest_.h, kH), y1 = up(s.y + s.h, dest_.h, kH);
  return SDL_Rect{dest_.x + x0, dest_.y + y0, x1 - x0, y1 - y0};
}

void SurfaceWriter::WriteScaled(const std::uint8_t* frame, const SDL_Rect& s, SDL_Surface* surface, int k) {
  auto* base = static_cast<std::uint8_t*>(surface->pixels);
  const std::ptrdiff_t pitch = surface->pitch;
  const std::size_t bytes = static_cast<std::size_t>(s.w) * static_cast<std::size_t>(k) * 4;
  for (int sy = s.y; sy < s.y + s.h; ++sy) {
    std::uint8_t* first = base + (dest_.y + sy * k) * pitch + (dest_.x + s.x * k) * 4;
    auto* out = reinterpret_cast<std::uint32_t*>(first);
    const std::uint8_t* src = frame + sy * kW + s.x;
    std::uint8_t* shown = full_ ? nullptr : last_.data() + sy * kW + s.x;
    switch (k) {
      case 1:
        ExpandRowAt<1>(src, shown, s.w, mapped_, out);
        break;
      case 2:
        ExpandRowAt<2>(src, shown, s.w, mapped_, out);
        break;
      case 3:
        ExpandRowAt<3>(src, shown, s.w, mapped_, out);
        break;
      case 4:
        ExpandRowAt<4>(src, shown, s.w, mapped_, out);
        break;
      default:
        ExpandRowAnyScale(src, s.w, k, mapped_, out);
        break;
    }
    for (int j = 1; j < k; ++j) std::memcpy(first + j * pitch, first, bytes);
  }
}

void SurfaceWriter::WriteGeneric(const std::uint8_t* frame, const SDL_Rect& s, SDL_Surface* surface) {
  const SDL_Rect d = ToSurface(s);
  const int bpp = surface->format->BytesPerPixel;
  auto* base = static_cast<std::uint8_t*>(surface->pixels);
  const std::ptrdiff_t pitch = surface->pitch;
  const std::size_t bytes = static_cast<std::size_t>(d.w) * static_cast<std::size_t>(bpp);
  int built = -1;
  for (int y = d.y; y < d.y + d.h; ++y) {
    const int sy = static_cast<int>(static_cast<long>(y - dest_.y) * kH / dest_.h);
    if (sy != built) {
      const std::uint8_t* src = frame + sy * kW;
      std::uint8_t* out = row_.data();
      for (int x = d.x - dest_.x; x < d.x - dest_.x + d.w; ++x, out += bpp) {
        StorePixel(out, mapped_[src[source_column_[static_cast<std::size_t>(x)]] & 0x0F], bpp);
      }
      built = sy;
    }
    std::memcpy(base + y * pitch + d.x * bpp, row_.data(), bytes);
  }
}

bool SurfaceWriter::Write(const std::uint8_t* frame, const Box& ink, SDL_Surface* surface) {
  rects_.clear();
  full_ = !valid_ || surface != surface_ || surface->w != w_ || surface->h != h_ ||
          surface->format->format != format_;
  if (full_) {
    if (!Prepare(surface)) return false;
    source_.assign(1, SDL_Rect{0, 0, kW, kH});
  } else {
    ChangedRects(frame, last_.data(), source_, Union(ink, last_ink_));
    last_ink_ = ink;
    if (source_.empty()) return true;
  }
  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) {
    valid_ = false;
    return false;
  }
  for (const SDL_Rect& s : source_) {
    if (scale_ != 0) {
      WriteScaled(frame, s, surface, scale_);
    } else {
      WriteGeneric(frame, s, surface);
    }
    if (!full_) rects_.push_back(ToSurface(s));
    // The whole-scale path keeps last_ up to date as it goes.
    if (scale_ == 0 && !full_) {
      for (int y = s.y; y < s.y + s.h; ++y) {
        const std::size_t at = static_cast<std::size_t>(y * kW + s.x);
        std::memcpy(last_.data() + at, frame + at, static_cast<std::size_t>(s.w));
      }
    }
  }
  if (full_) {
    std::memcpy(last_.data(), frame, last_.size());
    last_ink_ = ink;
  }
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  if (full_) rects_.push_back(SDL_Rect{0, 0, surface->w, surface->h});
  valid_ = true;
  return true;
}

}  // namespace xyscope::sdl
