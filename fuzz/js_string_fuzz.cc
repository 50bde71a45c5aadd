// jsString's literal reads back as its text: a JSON parser (and so a script engine) turns it into exactly the input,
// it holds no raw control character (U+0000..U+001F), and "</" never appears in it. Text that is not UTF-8 cannot
// be read back as a JSON string; for it only the last two hold.
#include <simdjson.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "oracle.h"
#include "tray/chat_script.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tidewick;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::string literal = jsString(text);
  for (const char c : literal) {
    if (static_cast<unsigned char>(c) < 0x20) fuzz::fail("the literal holds no raw control character", text);
  }
  if (literal.find("</") != std::string::npos) fuzz::fail("the literal never holds \"</\"", text);
  if (!simdjson::validate_utf8(text.data(), text.size())) return 0;

  static simdjson::dom::parser parser;
  std::string_view readBack;
  if (parser.parse(literal).get_string().get(readBack) != simdjson::SUCCESS) {
    fuzz::fail("the literal is one JSON string", text);
  }
  if (readBack != text) fuzz::fail("the literal reads back as its text", text);
  return 0;
}
