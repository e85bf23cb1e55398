// Quoting outside text for messages.
#include "platform/core/quoted.h"

#include "platform/core/cp866.h"

namespace xyscope {

namespace {

// Code points a terminal could take for something else than text: C0 and C1
// controls, line and paragraph separators, and the bidirectional overrides
// that turn the rest of the line around.
bool NeedsEscape(char32_t cp) {
  return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F) || cp == 0x2028 || cp == 0x2029 || (cp >= 0x202A && cp <= 0x202E) ||
         (cp >= 0x2066 && cp <= 0x2069) || cp == 0xFEFF;
}

}  // namespace

std::string Quoted(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out = "\"";
  std::string piece;
  std::size_t shown = 0;
  for (std::size_t pos = 0; pos < text.size(); ++shown) {
    const std::size_t start = pos;
    const char32_t cp = cp866::DecodeUtf8(text, pos);
    const bool malformed = cp == 0xFFFD && !(pos - start == 3 && text.substr(start, 3) == "\xEF\xBF\xBD");
    piece.clear();
    if (malformed) {
      const auto byte = static_cast<unsigned char>(text[start]);
      piece += "\\x";
      piece += kHex[byte >> 4];
      piece += kHex[byte & 15];
    } else if (cp == '\n') {
      piece += "\\n";
    } else if (cp == '\t') {
      piece += "\\t";
    } else if (cp == '\r') {
      piece += "\\r";
    } else if (cp == '"' || cp == '\\') {
      piece += '\\';
      piece += static_cast<char>(cp);
    } else if (cp < 0x100 && NeedsEscape(cp)) {
      piece += "\\x";
      piece += kHex[cp >> 4];
      piece += kHex[cp & 15];
    } else if (NeedsEscape(cp)) {
      piece += "\\u{";
      for (int shift = 12; shift >= 0; shift -= 4) piece += kHex[(cp >> shift) & 15];
      piece += '}';
    } else {
      piece.append(text.substr(start, pos - start));
    }
    // Cut at kQuotedLength characters, or earlier where escapes (up to ten
    // bytes each) would make the shown form longer than a line can hold.
    if (shown == kQuotedLength || out.size() - 1 + piece.size() > kQuotedBytes) {
      out += "...";
      break;
    }
    out += piece;
  }
  out += '"';
  return out;
}

}  // namespace xyscope
