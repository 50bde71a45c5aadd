/*
 * Fills translated patterns with values, either through printf formatting or by splicing in one
 * value uninterpreted.
 */
#include "text/translation.h"

#include <cstdarg>

#include "handles/glib_handle.h"

namespace tidewick {

std::string formatText(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  const GCharPtr text{g_strdup_vprintf(format, arguments)};
  va_end(arguments);
  return text.get();
}

std::string fillIn(std::string_view pattern, std::string_view value) {
  const std::size_t at = pattern.find("%s");
  // Without a "%s" the pattern comes back unchanged and the value is dropped.
  if (at == std::string_view::npos) return std::string(pattern);
  std::string text(pattern.substr(0, at));
  text += value;
  // For "%s  (late)", at is 0, so the tail starts at 2, past the marker.
  text += pattern.substr(at + 2);
  return text;
}

}  // namespace tidewick
