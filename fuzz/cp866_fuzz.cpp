// Fuzzes the UTF-8 decoder and the UTF-8 <-> CP866 conversions. libFuzzer
// hands over a buffer of exactly the input's size, so a read past its end
// is caught by AddressSanitizer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/core/cp866.h"
#include "tests/cp866_utf8.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace xyscope::cp866;
  const std::string_view input(reinterpret_cast<const char*>(data), size);

  // Every step advances, and yields a scalar value or U+FFFD. Where no
  // U+FFFD came out, encoding the values again gives back the input byte for
  // byte: so no overlong form, surrogate or value past U+10FFFF was let in.
  std::string again;
  bool malformed = false;
  for (std::size_t pos = 0; pos < input.size();) {
    const std::size_t before = pos;
    const char32_t cp = DecodeUtf8(input, pos);
    Check(pos > before && pos <= input.size());
    Check(cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF));
    if (cp == 0xFFFD && input.substr(before, pos - before) != "\xEF\xBF\xBD") {
      malformed = true;
      Check(pos == before + 1);
    }
    AppendUtf8(again, cp);
  }
  if (!malformed) Check(again == input);

  // CP866 survives the trip through UTF-8 whole.
  const std::string cp866 = FromUtf8(input);
  const std::string utf8 = ToUtf8(cp866);
  Check(FromUtf8(utf8) == cp866);
  Check(FromUtf8(ToUtf8(input)) == input);
  return 0;
}
