/*
 * Feeds host strings to webHost and compares the text it returns, or its refusal, with what the
 * browser engine writes. The three tests follow the kinds a host can turn out to be: a name, an
 * IPv4 address in one of its many spellings, or a bracketed IPv6 address. Each test walks its own
 * table, whose rows do not depend on one another.
 */
#include "net/web_host.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

namespace tidewick {
namespace {

using namespace std::string_view_literals;

// Every expected value is what WebKitGTK 2.50 writes as the hostname of the same host.
TEST(WebHostTest, WritesNamesAsTheEngineDoes) {
  struct Row {
    const char* name;
    std::string_view host;
    // Empty when webHost must refuse the host, which keeps a refusal apart from any string it
    // could return.
    std::optional<std::string> expected;
  };
  // The rows together fix an order of work: percent-decode, map by UTS #46, then look for
  // forbidden characters. "a%7Cb.example" holds no bar until it is decoded, and the full-width
  // colon turns into ":" only in the mapping, so an earlier check would let both through.
  // "b%C3%BCcher" must become the two UTF-8 bytes of one letter before it can be mapped to
  // punycode.
  const Row rows[] = {
      {"lower case already", "app.tidewick.app", "app.tidewick.app"},
      {"capitals lowered", "App.Tidewick-Business.Example", "app.tidewick-business.example"},
      {"a semicolon stays", "a;b.app.tidewick.app", "a;b.app.tidewick.app"},
      {"other punctuation the engine keeps", "a!$&'()*+,=_~-.example", "a!$&'()*+,=_~-.example"},
      {"escaped letters decoded", "%61pp.tidewick.app", "app.tidewick.app"},
      {"escaped capitals decoded and lowered", "%41PP.tidewick.app", "app.tidewick.app"},
      {"a trailing dot stays", "a.example.", "a.example."},
      {"hyphens where DNS would refuse them", "-ab--c-.example", "-ab--c-.example"},
      {"an empty label", "a..example", "a..example"},
      {"a label past 63 letters",
       "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa.example",
       "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa.example"},
      // UTS #46, non-transitional.
      {"an umlaut", "b\u00fccher.example", "xn--bcher-kva.example"},
      {"an umlaut in capitals", "B\u00dcCHER.example", "xn--bcher-kva.example"},
      {"an umlaut escaped as UTF-8", "b%C3%BCcher.example", "xn--bcher-kva.example"},
      {"sharp s kept", "fa\u00df.de", "xn--fa-hia.de"},
      {"ideographic full stops", "app\u3002tidewick\u3002app", "app.tidewick.app"},
      {"full-width letters", "\uff41\uff50\uff50.tidewick.app", "app.tidewick.app"},
      {"a soft hyphen is dropped", "x\u00adapp.tidewick.app", "xapp.tidewick.app"},
      {"a name made long by its escapes",
       "\u00fcaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa.example",
       "xn--aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa-tgh.example"},
      {"punycode already", "xn--bcher-kva.example", "xn--bcher-kva.example"},
      {"punycode in capitals", "XN--BCHER-KVA.example", "xn--bcher-kva.example"},
      {"punycode that decodes to nothing valid", "xn--a.example", std::nullopt},
      {"a joiner out of context", "a\u200db.example", std::nullopt},
      {"Latin and Hebrew in one label", "ab\u05d0.example", std::nullopt},
      {"bytes that are no UTF-8", "a%FF.example", std::nullopt},
      {"only a soft hyphen", "\u00ad", std::nullopt},
      // Characters no host may hold, written or escaped.
      {"empty", "", std::nullopt},
      {"a space", "a b.example", std::nullopt},
      {"a caret", "a^b.example", std::nullopt},
      {"a bar", "a|b.example", std::nullopt},
      {"an escaped bar", "a%7Cb.example", std::nullopt},
      {"an escaped slash", "evil.example%2F.tidewick.app", std::nullopt},
      {"an escaped percent", "a%25b", std::nullopt},
      {"an escape that is none", "a%zzb", std::nullopt},
      {"an escaped NUL", "app.tidewick.app%00.evil.example", std::nullopt},
      {"a less-than sign", "a<b", std::nullopt},
      {"a full-width colon becomes a colon", "a\uff1ab.example", std::nullopt},
  };
  for (const auto& [name, host, expected] : rows) {
    EXPECT_EQ(webHost(host), expected) << name;
  }
}

TEST(WebHostTest, WritesIpv4AddressesAsFourDecimalNumbers) {
  struct Row {
    const char* name;
    std::string_view host;
    std::optional<std::string> expected;
  };
  // The last number fills the bytes the earlier ones leave. In "127.1" the 1 covers three bytes,
  // and "2130706433" is 127 * 16777216 + 1 and covers all four. Its limit shrinks accordingly:
  // after one part it is 256 * 256 * 256 - 1 = 16777215. An earlier part stops at 255, so 0x100 =
  // 256 is one too many.
  const Row rows[] = {
      {"four decimal numbers", "127.0.0.1", "127.0.0.1"},
      {"one number", "2130706433", "127.0.0.1"},
      {"two numbers", "127.1", "127.0.0.1"},
      {"three numbers", "127.0.1", "127.0.0.1"},
      {"hexadecimal", "0x7f.0.0.1", "127.0.0.1"},
      {"hexadecimal in capitals", "0X7F.0.0.0X1", "127.0.0.1"},
      {"octal", "0177.0.0.1", "127.0.0.1"},
      {"all three at once", "0x7f.0.01", "127.0.0.1"},
      {"an escaped digit", "127.0.0.%31", "127.0.0.1"},
      {"full-width digits", "\uff11\uff12\uff17.0.0.1", "127.0.0.1"},
      {"a trailing dot", "127.0.0.1.", "127.0.0.1"},
      {"hexadecimal without digits is 0", "0x", "0.0.0.0"},
      {"the largest address", "4294967295", "255.255.255.255"},
      {"the last number fills three bytes", "1.16777215", "1.255.255.255"},
      {"one past the largest address", "4294967296", std::nullopt},
      {"the last number one past three bytes", "1.16777216", std::nullopt},
      {"a number far too large", "999999999999999999999", std::nullopt},
      {"a part before the last above 255", "0x100.1", std::nullopt},
      {"five numbers", "1.2.3.4.5", std::nullopt},
      {"an octal number with a 9", "1.2.3.09", std::nullopt},
      {"a leading zero before a 9", "09.1", std::nullopt},
      {"a name ending in a hexadecimal number", "a.0x7f", std::nullopt},
      {"a name ending in digits", "app.tidewick.1", std::nullopt},
      {"an empty part", "127..1", std::nullopt},
      {"a name with a number before its last label", "1.example", "1.example"},
      {"a last label that is hexadecimal letters only", "a.b.cafe", "a.b.cafe"},
      {"a last label that is no number", "127.0.0.1x", "127.0.0.1x"},
  };
  for (const auto& [name, host, expected] : rows) {
    EXPECT_EQ(webHost(host), expected) << name;
  }
}

TEST(WebHostTest, WritesIpv6AddressesCompressed) {
  struct Row {
    const char* name;
    // A string_view carries its own length, which the row with a NUL inside needs. Without the sv
    // suffix that literal would end at the NUL and arrive as "[::1", which is refused as unclosed,
    // so the row would pass without testing the NUL.
    std::string_view host;
    std::optional<std::string> expected;
  };
  // The longest run of zero pieces is compressed, the first one on a tie, and a run of one is
  // written out. A trailing IPv4 address becomes two pieces, 1 * 256 + 2 = 0x102 and 3 * 256 + 4 =
  // 0x304; it is read more strictly than a bare one, as four decimal parts without leading zeros.
  // Percent escapes are not decoded inside brackets.
  const Row rows[] = {
      {"compressed already", "[::1]", "::1"},
      {"every piece written", "[0:0:0:0:0:0:0:1]", "::1"},
      {"leading zeros and capitals", "[0000:0000::00AB]", "::ab"},
      {"all zeros", "[::]", "::"},
      {"zeros at the end", "[1::]", "1::"},
      {"the first of two longest runs", "[0:0:1:0:0:1:0:0]", "::1:0:0:1:0:0"},
      {"the longest run, not the first", "[1:0:0:2:0:0:0:3]", "1:0:0:2::3"},
      {"a single zero piece stays", "[1:0:2:3:4:5:6:7]", "1:0:2:3:4:5:6:7"},
      {"an IPv4 address at the end", "[::ffff:1.2.3.4]", "::ffff:102:304"},
      {"no brackets is a name", "::1", std::nullopt},
      {"an unclosed bracket", "[::1", std::nullopt},
      {"two compressions", "[1::2::3]", std::nullopt},
      {"nine pieces", "[1:2:3:4:5:6:7:8:9]", std::nullopt},
      {"seven pieces", "[1:2:3:4:5:6:7]", std::nullopt},
      {"five hexadecimal digits", "[12345::]", std::nullopt},
      {"a colon at the end", "[1:2:3:4:5:6:7:]", std::nullopt},
      {"an IPv4 address with three parts", "[::1.2.3]", std::nullopt},
      {"an IPv4 part with a leading zero", "[::1.2.3.04]", std::nullopt},
      {"an IPv4 part above 255", "[::1.2.3.256]", std::nullopt},
      {"an escape inside the brackets", "[::%31]", std::nullopt},
      {"a zone", "[fe80::1%25eth0]", std::nullopt},
      {"a NUL inside", "[::1\0]"sv, std::nullopt},
  };
  for (const auto& [name, host, expected] : rows) {
    EXPECT_EQ(webHost(host), expected) << name;
  }
}

}  // namespace
}  // namespace tidewick
