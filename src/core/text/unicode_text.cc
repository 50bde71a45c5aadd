#include "text/unicode_text.h"

#include <unicode/brkiter.h>
#include <unicode/bytestream.h>
#include <unicode/normalizer2.h>
#include <unicode/ucasemap.h>
#include <unicode/utext.h>

#include <cstdint>
#include <cstring>
#include <memory>

#include "handles/handle.h"

namespace tidewick {
namespace {

// One character break iterator per thread: creating one costs far more than walking a short title.
icu::BreakIterator* characterBreaks() {
  thread_local const std::unique_ptr<icu::BreakIterator> breaks = [] {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> created(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    return U_SUCCESS(status) ? std::move(created) : nullptr;
  }();
  return breaks.get();
}

// Boundaries of the extended grapheme clusters of `text`, as byte offsets, calling `visit(end)` for each cluster
// until it returns false.
template <typename Visit>
void forEachGraphemeEnd(std::string_view text, Visit visit) {
  icu::BreakIterator* breaks = characterBreaks();
  if (!breaks) return;
  UErrorCode status = U_ZERO_ERROR;
  const Handle<UText, utext_close> utext(
      utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status));
  breaks->setText(utext.get(), status);
  if (U_FAILURE(status)) return;
  breaks->first();
  for (int32_t end = breaks->next(); end != icu::BreakIterator::DONE; end = breaks->next()) {
    if (!visit(static_cast<std::size_t>(end))) return;
  }
}

}  // namespace

// Eight bytes at a time: it runs on every date of a possibly long task list.
bool isAscii(std::string_view text) {
  std::uint64_t bits = 0;
  std::size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    std::uint64_t word;
    std::memcpy(&word, text.data() + i, 8);
    bits |= word;
  }
  for (; i < text.size(); ++i) bits |= static_cast<unsigned char>(text[i]);
  return (bits & 0x8080808080808080u) == 0;
}

std::string toNFC(std::string_view text) {
  if (isAscii(text)) return std::string(text);
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
  if (U_FAILURE(status)) return std::string(text);
  std::string out;
  icu::StringByteSink<std::string> sink(&out, static_cast<int32_t>(text.size()));
  nfc->normalizeUTF8(0, icu::StringPiece(text.data(), static_cast<int32_t>(text.size())), sink, nullptr, status);
  if (U_FAILURE(status)) return std::string(text);
  return out;
}

int compareText(std::string_view a, std::string_view b) {
  // UTF-8 byte order is code point order, so NFC forms compare correctly as bytes.
  if (isAscii(a) && isAscii(b)) return a.compare(b);
  return toNFC(a).compare(toNFC(b));
}

std::string asciiLowerCase(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

std::string toLowerCase(std::string_view text) {
  if (isAscii(text)) return asciiLowerCase(text);
  UErrorCode status = U_ZERO_ERROR;
  // The root locale ("") gives the language-independent full mapping.
  const Handle<UCaseMap, ucasemap_close> map(ucasemap_open("", 0, &status));
  if (U_FAILURE(status)) return std::string(text);
  std::string out(text.size() + 16, '\0');
  for (int attempt = 0; attempt < 2; ++attempt) {
    status = U_ZERO_ERROR;
    int32_t length = ucasemap_utf8ToLower(map.get(), out.data(), static_cast<int32_t>(out.size()), text.data(),
                                          static_cast<int32_t>(text.size()), &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
      out.resize(static_cast<std::size_t>(length));
      continue;
    }
    if (U_FAILURE(status)) return std::string(text);
    out.resize(static_cast<std::size_t>(length));
    return out;
  }
  return std::string(text);
}

std::size_t graphemeCount(std::string_view text) {
  std::size_t count = 0;
  forEachGraphemeEnd(text, [&](std::size_t) {
    ++count;
    return true;
  });
  return count;
}

std::string graphemePrefix(std::string_view text, std::size_t count) {
  if (count == 0) return {};
  std::size_t seen = 0;
  std::size_t cut = text.size();
  forEachGraphemeEnd(text, [&](std::size_t end) {
    if (++seen < count) return true;
    cut = end;
    return false;
  });
  return std::string(text.substr(0, cut));
}

}  // namespace tidewick
