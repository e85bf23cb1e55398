// Text from outside (an argument, an environment variable) quoted for a
// one-line message, so that nothing in it can move the terminal's cursor,
// start an escape sequence or break the line.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace xyscope {

// text in double quotes, safe to show on a terminal in a one-line message:
// control characters, invalid UTF-8, '"' and '\\' are escaped (\n, \x1B,
// \u{202E} ...), and a text longer than kQuotedLength characters, or whose
// shown form would pass kQuotedBytes bytes, is cut there and ends in "...".
std::string Quoted(std::string_view text);
inline constexpr std::size_t kQuotedLength = 60;
inline constexpr std::size_t kQuotedBytes = 160;

}  // namespace xyscope
