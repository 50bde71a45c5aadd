/*
 * Builds the script that puts a request for a task into the web page's chat. The title goes
 * through chatRequestText, which gives plain text, then jsString, which turns that text into one
 * string literal, and goTaskScript sets the literal into fixed script source. The escaping happens
 * only in the second step, so the request has to be complete before it is quoted.
 */
#include "tray/chat_script.h"

namespace tidewick {

std::string jsString(std::string_view text) {
  static constexpr char kHexDigits[] = "0123456789abcdef";
  std::string literal;
  literal.reserve(text.size() + 2);
  literal += '"';
  for (const char c : text) {
    switch (c) {
      case '"': literal += "\\\""; break;
      case '\\': literal += "\\\\"; break;
      // The solidus is escaped too, which keeps "</" out of the script text.
      case '/': literal += "\\/"; break;
      case '\b': literal += "\\b"; break;
      case '\f': literal += "\\f"; break;
      case '\n': literal += "\\n"; break;
      case '\r': literal += "\\r"; break;
      case '\t': literal += "\\t"; break;
      default: {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20) {
          literal += "\\u00";
          literal += kHexDigits[byte >> 4];
          literal += kHexDigits[byte & 0xF];
        } else {
          // Everything else, multi-byte UTF-8 sequences included, goes through byte for byte.
          literal += c;
        }
      }
    }
  }
  literal += '"';
  return literal;
}

std::string chatRequestText(std::string_view title) {
  std::string request = "Let's start this task now: \"";
  request += title;
  request += "\". Walk me through it step by step and do whatever you can for me.";
  return request;
}

std::string goTaskScript(std::string_view title) {
  // The input is looked up 600 ms after the route is set; if it is not there by then, nothing is
  // typed or submitted.
  std::string script =
      "(function(){ if (!location.hash.startsWith('#chat')) location.hash = '#chat';\n"
      "  setTimeout(function(){ var i = document.querySelector('#chat-input'); if (!i) return;\n"
      "    i.value = ";
  // jsString brings its own quotation marks, so the fixed text on either side has none.
  script += jsString(chatRequestText(title));
  script += "; document.querySelector('#chat-form').requestSubmit(); }, 600); })();";
  return script;
}

}  // namespace tidewick
