// Code page 866: the one-byte Russian DOS encoding that every text of the
// program is kept in. Source files are UTF-8; Cp866Text turns a literal into
// CP866 bytes at compile time, and the other helpers translate at the edges
// (keyboard text in, console lines out, font lookup).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace xyscope::cp866 {

// Unicode code points of the bytes 0x80..0xFF.
inline constexpr std::array<char32_t, 128> kUpperHalf = {
    // 0x80..0x9F: А..Я
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,  //
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,  //
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,  //
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,  //
    // 0xA0..0xAF: а..п
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,  //
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,  //
    // 0xB0..0xDF: shades and box drawing
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  //
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  //
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  //
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  //
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  //
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  //
    // 0xE0..0xEF: р..я
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,  //
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,  //
    // 0xF0..0xFF
    0x0401, 0x0451, 0x0404, 0x0454, 0x0407, 0x0457, 0x040E, 0x045E,  //
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x2116, 0x00A4, 0x25A0, 0x00A0,  //
};

// Unicode code point of one CP866 byte; ASCII stands for itself.
constexpr char32_t ToUnicode(std::uint8_t byte) { return byte < 0x80 ? char32_t{byte} : kUpperHalf[byte - 0x80u]; }

// CP866 byte for a code point, or -1 when the code page has none.
constexpr int FromUnicode(char32_t cp) {
  if (cp < 0x80) return static_cast<int>(cp);
  for (std::size_t i = 0; i < kUpperHalf.size(); ++i) {
    if (kUpperHalf[i] == cp) return static_cast<int>(0x80 + i);
  }
  return -1;
}

// Decodes one UTF-8 sequence at text[pos], advancing pos. Malformed input
// (a stray or cut-short sequence, an overlong form, a surrogate, a value
// above U+10FFFF) yields U+FFFD and skips one byte, so a caller never loops
// forever. Reads no byte at or past text.size(); pos at the end yields
// U+FFFD and stays.
constexpr char32_t DecodeUtf8(std::string_view text, std::size_t& pos) {
  if (pos >= text.size()) return 0xFFFD;
  const auto lead = static_cast<unsigned char>(text[pos]);
  if (lead < 0x80) {
    ++pos;
    return lead;
  }
  // The lead byte sets the length and the range the second byte must lie
  // in: that range is what shuts out overlong forms (C0, C1, E0 80..9F,
  // F0 80..8F), surrogates (ED A0..BF) and values past U+10FFFF (F4 90..,
  // F5..FF).
  std::size_t extra = 0;
  char32_t cp = 0;
  unsigned char low = 0x80, high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    extra = 1;
    cp = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    extra = 2;
    cp = lead & 0x0Fu;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    extra = 3;
    cp = lead & 0x07u;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    ++pos;
    return 0xFFFD;
  }
  if (text.size() - pos <= extra) {
    ++pos;
    return 0xFFFD;
  }
  for (std::size_t i = 1; i <= extra; ++i) {
    const auto next = static_cast<unsigned char>(text[pos + i]);
    if (next < low || next > high) {
      ++pos;
      return 0xFFFD;
    }
    low = 0x80;
    high = 0xBF;
    cp = (cp << 6) | (next & 0x3Fu);
  }
  pos += extra + 1;
  return cp;
}

// Appends the UTF-8 form of one code point.
inline void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// CP866 bytes to UTF-8, for the terminal.
inline std::string ToUtf8(std::string_view cp866) {
  std::string out;
  out.reserve(cp866.size() * 2);
  for (char c : cp866) AppendUtf8(out, ToUnicode(static_cast<std::uint8_t>(c)));
  return out;
}

// Not constexpr: a compile-time text that reaches it stops the build, with
// this name in the compiler's message.
inline void CharacterMissingFromCp866() {}

// A CP866 string built at compile time from a UTF-8 literal. A character
// outside the code page stops the build.
template <std::size_t N>
struct Text {
  std::array<char, N> bytes{};
  std::size_t size = 0;

  consteval explicit Text(const char (&utf8)[N]) {
    const std::string_view in(utf8, N - 1);
    for (std::size_t pos = 0; pos < in.size();) {
      const int byte = FromUnicode(DecodeUtf8(in, pos));
      if (byte < 0) CharacterMissingFromCp866();
      bytes[size++] = static_cast<char>(byte);
    }
  }
  constexpr std::string_view view() const { return {bytes.data(), size}; }
  constexpr operator std::string_view() const { return view(); }
};

}  // namespace xyscope::cp866
