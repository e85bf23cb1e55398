// UTF-8 text in CP866, for tests that write the program's texts as
// characters: the program's own texts are made at compile time.
#pragma once

#include <string>
#include <string_view>

#include "platform/core/cp866.h"

namespace xyscope::cp866 {

// UTF-8 to CP866; characters the code page lacks are dropped.
inline std::string FromUtf8(std::string_view utf8) {
  std::string out;
  for (std::size_t pos = 0; pos < utf8.size();) {
    const int byte = FromUnicode(DecodeUtf8(utf8, pos));
    if (byte >= 0) out += static_cast<char>(byte);
  }
  return out;
}

}  // namespace xyscope::cp866
