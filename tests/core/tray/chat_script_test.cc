#include "tray/chat_script.h"

#include <gtest/gtest.h>
#include <simdjson.h>

#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace tidewick {
namespace {

using namespace std::string_literals;

// The JSON string form: quotation mark, reverse solidus and solidus escaped with a reverse solidus; \b \f \n \r \t as
// short escapes; the other characters U+0000..U+001F as \u00xx with lower-case hex; everything else as UTF-8 bytes.
TEST(JsStringTest, EscapesExactly) {
  struct Row {
    const char* name;
    std::string input;
    std::string expected;
  };
  const Row rows[] = {
      {"empty", "", R"("")"},
      {"plain", "abc", R"("abc")"},
      {"quotation mark", R"(say "hi")", R"("say \"hi\"")"},
      {"apostrophe kept", "it's", R"("it's")"},
      {"reverse solidus", R"(a\b)", R"("a\\b")"},
      {"solidus", "</script>", R"("<\/script>")"},
      {"backspace", "\b", R"("\b")"},
      {"form feed", "\f", R"("\f")"},
      {"line feed", "a\nb", R"("a\nb")"},
      {"carriage return", "\r", R"("\r")"},
      {"tab", "\t", R"("\t")"},
      {"NUL", "\0"s, R"("\u0000")"},
      {"U+0001", "\x01", R"("\u0001")"},
      {"U+000B has no short escape", "\x0b", R"("\u000b")"},
      {"U+001F", "\x1f", R"("\u001f")"},
      {"U+007F kept", "\x7f", "\"\x7f\""},
      {"U+2028 kept", "\u2028", "\"\u2028\""},
      {"accents kept", "caf\u00e9", "\"caf\u00e9\""},
      {"emoji kept", "\U0001F389", "\"\U0001F389\""},
      {"mixed", "\"\\/\n", R"("\"\\\/\n")"},
  };
  for (const auto& [name, input, expected] : rows) {
    EXPECT_EQ(jsString(input), expected) << name;
  }
}

// Whatever the text, a JSON reader (and so a script engine) reads the literal back as exactly that text.
TEST(JsStringTest, RoundTripsThroughAJsonParser) {
  std::vector<std::string> inputs;
  std::string allAscii;
  for (int byte = 0; byte <= 0x7f; ++byte) {
    inputs.push_back(std::string(1, static_cast<char>(byte)));
    allAscii += static_cast<char>(byte);
  }
  inputs.push_back(allAscii);
  inputs.push_back("");
  inputs.push_back("Let's start this task now: \"C:\\tmp\\new\" / done\r\n\t\u2028\u2029\ufeff");
  inputs.push_back("e\u0301 \u00e9 \u4e2d\u6587 \U0001F468\u200D\U0001F469\u200D\U0001F467 \U0001F1E9\U0001F1EA");
  inputs.push_back("\\u0041 \\\" \\/ ");  // texts that look like escapes

  simdjson::dom::parser parser;
  for (const std::string& input : inputs) {
    const std::string literal = jsString(input);
    for (const char c : literal) {
      EXPECT_GE(static_cast<unsigned char>(c), 0x20) << "raw control character in " << literal;
    }
    std::string_view parsed;
    const auto error = parser.parse(simdjson::padded_string(literal)).get_string().get(parsed);
    ASSERT_EQ(error, simdjson::SUCCESS) << literal;
    EXPECT_EQ(parsed, input) << literal;
  }
}

// The request names the title between quotation marks, unchanged.
TEST(ChatRequestTextTest, FramesTheTitle) {
  struct Row {
    const char* name;
    const char* title;
    const char* expected;
  };
  const Row rows[] = {
      {"plain", "Send invoice",
       "Let's start this task now: \"Send invoice\". Walk me through it step by step and do whatever you can for me."},
      {"empty", "", "Let's start this task now: \"\". Walk me through it step by step and do whatever you can for me."},
      {"quotes kept", "a \"b\" \\c",
       "Let's start this task now: \"a \"b\" \\c\". Walk me through it step by step and do whatever you can for me."},
  };
  for (const auto& [name, title, expected] : rows) {
    EXPECT_EQ(chatRequestText(title), expected) << name;
  }
}

// Text with its spaces and line feeds taken out, so that a check does not depend on how the script is laid out.
std::string withoutWhitespace(std::string_view text) {
  std::string kept;
  for (const char c : text) {
    if (c != ' ' && c != '\n') kept += c;
  }
  return kept;
}

// The script opens "#chat" unless the hash already starts with it, waits 600 ms, fills "#chat-input" with the
// request as one string literal and submits "#chat-form". The title reaches the script only inside that literal:
// whatever it holds, the code around the literal is the same.
TEST(ChatScriptTest, FillsTheRequestAsOneLiteralAndSubmits) {
  struct Row {
    const char* name;
    std::string title;
    std::string titleInLiteral;
  };
  const Row rows[] = {
      {"plain", "Send invoice", "Send invoice"},
      {"quotes, solidus, reverse solidus, line feed, non-ASCII", "Pay \"rent\" / C:\\tmp\n\u00e9",
       R"(Pay \"rent\" \/ C:\\tmp\n)"
       "\u00e9"},
      {"a title that closes the literal and the script", "\"); alert(1); //</script>",
       R"(\"); alert(1); \/\/<\/script>)"},
      {"apostrophes", "it's 'done'", "it's 'done'"},
  };
  std::set<std::string> frames;
  for (const auto& [name, title, titleInLiteral] : rows) {
    const std::string literal = "\"Let's start this task now: \\\"" + titleInLiteral +
                                "\\\". Walk me through it step by step and do whatever you can for me.\"";
    std::string script = goTaskScript(title);
    const std::string filled = "i.value = " + literal + ";";
    const std::size_t at = script.find(filled);
    ASSERT_NE(at, std::string::npos) << name << ": " << script;
    EXPECT_EQ(script.find(filled, at + 1), std::string::npos) << name << ": filled twice";
    frames.insert(withoutWhitespace(script.replace(at, filled.size(), "i.value = <request>;")));
  }
  ASSERT_EQ(frames.size(), 1u) << "the title changed the script outside its literal";

  // The steps, in this order.
  const std::string frame = *frames.begin();
  const char* steps[] = {
      "if (!location.hash.startsWith('#chat')) location.hash = '#chat';",
      "setTimeout(function(){",
      "var i = document.querySelector('#chat-input'); if (!i) return;",
      "i.value = <request>;",
      "document.querySelector('#chat-form').requestSubmit();",
      "}, 600);",
  };
  std::size_t from = 0;
  for (const char* step : steps) {
    const std::size_t at = frame.find(withoutWhitespace(step), from);
    ASSERT_NE(at, std::string::npos) << step << " in " << frame;
    from = at + 1;
  }
}

}  // namespace
}  // namespace tidewick
