#include "net/web_host.h"

#include <unicode/bytestream.h>
#include <unicode/idna.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace tidewick {
namespace {

bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }

int hexValue(char c) {
  if (isAsciiDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::vector<std::string_view> splitOnDots(std::string_view text) {
  std::vector<std::string_view> parts;
  for (std::size_t start = 0;;) {
    const std::size_t dot = text.find('.', start);
    parts.push_back(text.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
    if (dot == std::string_view::npos) return parts;
    start = dot + 1;
  }
}

// Above every value an address part may have; a longer number stays here instead of wrapping around.
constexpr std::uint64_t kTooLarge = std::uint64_t{1} << 40;

// One part of an IPv4 address: decimal, octal after a "0", hexadecimal after "0x" (which alone is 0).
std::optional<std::uint64_t> ipv4Number(std::string_view part) {
  if (part.empty()) return std::nullopt;
  unsigned radix = 10;
  if (part.size() >= 2 && part[0] == '0' && (part[1] == 'x' || part[1] == 'X')) {
    radix = 16;
    part.remove_prefix(2);
  } else if (part.size() >= 2 && part[0] == '0') {
    radix = 8;
    part.remove_prefix(1);
  }
  std::uint64_t value = 0;
  for (const char c : part) {
    const int digit = hexValue(c);
    if (digit < 0 || static_cast<unsigned>(digit) >= radix) return std::nullopt;
    value = std::min(value * radix + static_cast<unsigned>(digit), kTooLarge);
  }
  return value;
}

// The engine takes a name for an IPv4 address as soon as its last label is a number, and then refuses it
// rather than look it up if it is no address: "a.0x7f" and "1.2.3.09" are no hosts at all.
bool endsInANumber(std::string_view name) {
  std::vector<std::string_view> parts = splitOnDots(name);
  if (parts.back().empty()) {
    if (parts.size() == 1) return false;
    parts.pop_back();
  }
  const std::string_view last = parts.back();
  if (!last.empty() && last.find_first_not_of("0123456789") == std::string_view::npos) return true;
  return ipv4Number(last).has_value();
}

std::optional<std::string> ipv4Address(std::string_view name) {
  std::vector<std::string_view> parts = splitOnDots(name);
  if (parts.back().empty() && parts.size() > 1) parts.pop_back();
  if (parts.size() > 4) return std::nullopt;
  std::vector<std::uint64_t> numbers;
  for (const std::string_view part : parts) {
    const std::optional<std::uint64_t> number = ipv4Number(part);
    if (!number) return std::nullopt;
    numbers.push_back(*number);
  }
  // The last number fills every byte the parts before it leave: "127.1" is 127.0.0.1.
  const std::uint64_t last = numbers.back();
  if (last >= (std::uint64_t{1} << (8 * (5 - numbers.size())))) return std::nullopt;
  std::uint64_t address = last;
  for (std::size_t i = 0; i + 1 < numbers.size(); ++i) {
    if (numbers[i] > 255) return std::nullopt;
    address += numbers[i] << (8 * (3 - i));
  }
  std::string text;
  for (int shift = 24; shift >= 0; shift -= 8) {
    if (!text.empty()) text += '.';
    text += std::to_string((address >> shift) & 0xFF);
  }
  return text;
}

using Ipv6Pieces = std::array<std::uint16_t, 8>;

// The standard's IPv6 parser: hexadecimal pieces, one "::" at most, a dotted IPv4 address as the last two pieces.
std::optional<Ipv6Pieces> ipv6Pieces(std::string_view text) {
  Ipv6Pieces pieces{};
  std::size_t pieceIndex = 0;
  std::optional<std::size_t> compress;
  std::size_t at = 0;
  const auto c = [&](std::size_t offset = 0) { return at + offset < text.size() ? text[at + offset] : '\0'; };
  const auto atEnd = [&] { return at >= text.size(); };
  if (c() == ':') {
    if (c(1) != ':') return std::nullopt;
    at += 2;
    compress = ++pieceIndex;
  }
  while (!atEnd()) {
    if (pieceIndex == 8) return std::nullopt;
    if (c() == ':') {
      if (compress) return std::nullopt;
      ++at;
      compress = ++pieceIndex;
      continue;
    }
    unsigned value = 0;
    std::size_t length = 0;
    while (length < 4 && !atEnd() && hexValue(c()) >= 0) {
      value = value * 16 + static_cast<unsigned>(hexValue(c()));
      ++at;
      ++length;
    }
    if (c() == '.') {
      if (length == 0 || pieceIndex > 6) return std::nullopt;
      at -= length;
      int numbersSeen = 0;
      while (!atEnd()) {
        if (numbersSeen > 0) {
          if (c() != '.' || numbersSeen >= 4) return std::nullopt;
          ++at;
        }
        if (atEnd() || !isAsciiDigit(c())) return std::nullopt;
        std::optional<unsigned> piece;
        while (!atEnd() && isAsciiDigit(c())) {
          const auto digit = static_cast<unsigned>(c() - '0');
          if (piece == 0u) return std::nullopt;  // no leading zeros
          piece = piece ? *piece * 10 + digit : digit;
          if (*piece > 255) return std::nullopt;
          ++at;
        }
        pieces[pieceIndex] = static_cast<std::uint16_t>(pieces[pieceIndex] * 0x100 + *piece);
        ++numbersSeen;
        if (numbersSeen == 2 || numbersSeen == 4) ++pieceIndex;
      }
      if (numbersSeen != 4) return std::nullopt;
      break;
    }
    if (c() == ':') {
      ++at;
      if (atEnd()) return std::nullopt;
    } else if (!atEnd()) {
      return std::nullopt;
    }
    pieces[pieceIndex++] = static_cast<std::uint16_t>(value);
  }
  if (compress) {
    std::size_t swaps = pieceIndex - *compress;
    for (std::size_t index = 7; index != 0 && swaps > 0; --index, --swaps) {
      std::swap(pieces[index], pieces[*compress + swaps - 1]);
    }
  } else if (pieceIndex != 8) {
    return std::nullopt;
  }
  return pieces;
}

// Lower-case hexadecimal pieces, the first of the longest runs of two or more zero pieces written as "::".
std::string ipv6Text(const Ipv6Pieces& pieces) {
  std::optional<std::size_t> compress;
  std::size_t longest = 1;
  for (std::size_t start = 0; start < 8;) {
    if (pieces[start] != 0) {
      ++start;
      continue;
    }
    std::size_t end = start;
    while (end < 8 && pieces[end] == 0) ++end;
    if (end - start > longest) {
      compress = start;
      longest = end - start;
    }
    start = end;
  }
  static constexpr char kHexDigits[] = "0123456789abcdef";
  std::string text;
  for (std::size_t index = 0; index < 8; ++index) {
    if (compress == index) {
      text += index == 0 ? "::" : ":";
      index += longest - 1;
      continue;
    }
    bool started = false;
    for (int shift = 12; shift >= 0; shift -= 4) {
      const unsigned digit = (pieces[index] >> shift) & 0xF;
      if (digit == 0 && !started && shift != 0) continue;
      started = true;
      text += kHexDigits[digit];
    }
    if (index != 7) text += ':';
  }
  return text;
}

// "%" and two hexadecimal digits become the byte they name; any other "%" stays as it is.
std::string percentDecoded(std::string_view text) {
  std::string decoded;
  decoded.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 && hexValue(text[i + 2]) >= 0) {
      decoded += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
      i += 2;
    } else {
      decoded += text[i];
    }
  }
  return decoded;
}

const icu::IDNA* uts46() {
  // The standard's options: no STD3 rules and no hyphen or length checks (ICU reports those, and they are let
  // through below), bidi and joiner checks, non-transitional processing (ß and ZWJ stay).
  static const std::unique_ptr<icu::IDNA> idna = [] {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::IDNA> created(icu::IDNA::createUTS46Instance(
        UIDNA_CHECK_BIDI | UIDNA_CHECK_CONTEXTJ | UIDNA_NONTRANSITIONAL_TO_ASCII | UIDNA_NONTRANSITIONAL_TO_UNICODE,
        status));
    return U_SUCCESS(status) ? std::move(created) : nullptr;
  }();
  return idna.get();
}

// The errors ICU reports for checks the standard turns off.
constexpr std::uint32_t kIgnoredIdnaErrors = UIDNA_ERROR_EMPTY_LABEL | UIDNA_ERROR_LABEL_TOO_LONG |
                                             UIDNA_ERROR_DOMAIN_NAME_TOO_LONG | UIDNA_ERROR_LEADING_HYPHEN |
                                             UIDNA_ERROR_TRAILING_HYPHEN | UIDNA_ERROR_HYPHEN_3_4;

std::optional<std::string> domainToAscii(const std::string& domain) {
  const icu::IDNA* idna = uts46();
  if (!idna) return std::nullopt;
  std::string ascii;
  icu::StringByteSink<std::string> sink(&ascii);
  icu::IDNAInfo info;
  UErrorCode status = U_ZERO_ERROR;
  // Bytes that are no UTF-8 are read as U+FFFD, which UTS #46 disallows.
  idna->nameToASCII_UTF8(icu::StringPiece(domain.data(), static_cast<int32_t>(domain.size())), sink, info, status);
  if (U_FAILURE(status) || (info.getErrors() & ~kIgnoredIdnaErrors) != 0 || ascii.empty()) return std::nullopt;
  return ascii;
}

bool isForbiddenInDomain(char c) {
  const auto byte = static_cast<unsigned char>(c);
  if (byte <= 0x20 || byte == 0x7F) return true;
  return std::string_view("#%/:<>?@[\\]^|").find(c) != std::string_view::npos;
}

}  // namespace

std::optional<std::string> webHost(std::string_view text) {
  if (text.starts_with('[')) {
    if (!text.ends_with(']')) return std::nullopt;
    const std::optional<Ipv6Pieces> pieces = ipv6Pieces(text.substr(1, text.size() - 2));
    if (!pieces) return std::nullopt;
    return ipv6Text(*pieces);
  }
  const std::optional<std::string> ascii = domainToAscii(percentDecoded(text));
  if (!ascii) return std::nullopt;
  for (const char c : *ascii) {
    if (isForbiddenInDomain(c)) return std::nullopt;
  }
  if (endsInANumber(*ascii)) return ipv4Address(*ascii);
  return ascii;
}

}  // namespace tidewick
