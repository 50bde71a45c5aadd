// What the fuzz targets share: reporting a broken property so that libFuzzer keeps the input.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace tidewick::fuzz {

/// Prints the property that failed and the text it failed on (escaped), then aborts: libFuzzer saves the input.
[[noreturn]] inline void fail(std::string_view property, std::string_view text) {
  std::fprintf(stderr, "\nProperty broken: %.*s\nOn: \"", static_cast<int>(property.size()), property.data());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7f && c != '"' && c != '\\') {
      std::fputc(c, stderr);
    } else {
      std::fprintf(stderr, "\\x%02x", byte);
    }
  }
  std::fputs("\"\n", stderr);
  std::abort();
}

}  // namespace tidewick::fuzz
