// Join links: any code taken from a link is 10 to 100 characters of A-Z, a-z, 0-9, "_" and "-", and the page it
// opens is the service address with the path "/join/<code>" and no query. Every text of that pattern is taken back
// from a plain join link.
#include <glib.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "links/join_link.h"
#include "oracle.h"

namespace tidewick {
namespace {

constexpr std::array<const char*, 6> kHomes = {
    "https://app.tidewick.app/", "http://127.0.0.1:8731/",    "https://svc.example.com/app/?q=1#f",
    "http://localhost:8080",     "https://me:pw@h.example/x", "https://h.example/a?b=c/join/x?y",
};

bool matchesCodePattern(std::string_view text) {
  if (text.size() < 10 || text.size() > 100) return false;
  for (const char c : text) {
    if (!g_ascii_isalnum(c) && c != '_' && c != '-') return false;
  }
  return true;
}

void checkJoinUrl(std::string_view link, const std::string& code, const char* home) {
  const std::optional<std::string> target = joinTarget({std::string(link)}, home);
  if (!target) fuzz::fail("a join link with a code opens a page", link);
  GUri* uri = g_uri_parse(target->c_str(), G_URI_FLAGS_ENCODED, nullptr);
  if (!uri) fuzz::fail("the join page's URL parses", *target);
  const bool joinPath = std::string_view(g_uri_get_path(uri)) == "/join/" + code;
  const bool noQuery = g_uri_get_query(uri) == nullptr;
  g_uri_unref(uri);
  if (!joinPath) fuzz::fail("the join page's path is /join/<code>", *target);
  if (!noQuery) fuzz::fail("the join page's URL has no query", *target);
}

}  // namespace
}  // namespace tidewick

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tidewick;
  const std::string_view input(reinterpret_cast<const char*>(data), size);

  // The input as a link.
  // One service address per input, taken by its length, keeps each run short.
  const char* home = kHomes[size % kHomes.size()];
  const std::optional<std::string> code = joinCodeFromLink(input);
  if (code) {
    if (!matchesCodePattern(*code)) fuzz::fail("a code from a link matches the code pattern", input);
    checkJoinUrl(input, *code, home);
  } else if (joinTarget({std::string(input)}, home)) {
    fuzz::fail("a link without a code opens nothing", input);
  }

  // The input as a code.
  if (isValidJoinCode(input) != matchesCodePattern(input)) fuzz::fail("isValidJoinCode is the code pattern", input);
  if (matchesCodePattern(input)) {
    const std::string text(input);
    for (const std::string& link : {"tidewick://join/" + text, "tidewick:///join//" + text + "/more?x#y"}) {
      if (joinCodeFromLink(link) != text) fuzz::fail("a join link gives back its code", link);
    }
  }
  return 0;
}
