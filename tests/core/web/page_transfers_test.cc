#include "web/page_transfers.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tidewick {
namespace {

constexpr ServiceScope kService{"app.tidewick.app", "tidewick.app"};
constexpr std::string_view kServicePage = "https://app.tidewick.app/chat";

// Pasted images and dropped files go to the service's own pages in the main frame, and nowhere else.
TEST(PageTransfersTest, OnlyServicePagesReceiveThem) {
  struct Row {
    const char* name;
    std::optional<std::string_view> page;
    bool receives;
  };
  const Row rows[] = {
      {"the service's chat", kServicePage, true},
      {"a sibling host", "https://files.tidewick.app/", true},
      {"another site", "https://example.com/", false},
      {"a lookalike host", "https://eviltidewick.app/", false},
      {"a host cut short", "https://app.tidewick.app;.evil.example/", false},
      {"a local file", "file:///home/ann/notes.html", false},
      {"a blank page", "about:blank", false},
      {"no page yet", std::nullopt, false},
  };
  for (const auto& [name, page, receives] : rows) EXPECT_EQ(pageReceivesTransfers(page, kService), receives) << name;
}

// The page's own clipboard reads: a service page whose frames all hold the service's documents.
TEST(PageTransfersTest, ClipboardReadsNeedTheServiceInEveryFrame) {
  using Origins = std::vector<std::string>;
  const std::string service = "https://app.tidewick.app";
  struct Row {
    const char* name;
    std::optional<std::string_view> page;
    Origins origins;
    bool allowed;
  };
  const Row rows[] = {
      {"the service's page alone", kServicePage, {service}, true},
      {"with a frame of a sibling host", kServicePage, {service, "https://files.tidewick.app"}, true},
      {"with a frame of another site", kServicePage, {service, "https://example.com"}, false},
      {"another site's frame first", kServicePage, {"https://example.com", service}, false},
      {"with a sandboxed frame", kServicePage, {service, "null"}, false},
      {"more frames than were kept", kServicePage, {service, ""}, false},
      {"nothing reported yet", kServicePage, {}, false},
      {"with a lookalike frame", kServicePage, {service, "https://eviltidewick.app"}, false},
      {"with a file: frame", kServicePage, {service, "file://"}, false},
      {"service frames in another site's page", "https://example.com/", {service}, false},
      {"a page and frame outside the scope", "http://127.0.0.1:8731/compose", {"http://127.0.0.1:8731"}, false},
      {"no page", std::nullopt, {service}, false},
  };
  for (const auto& [name, page, origins, allowed] : rows) {
    EXPECT_EQ(clipboardReadAllowed(page, origins, kService), allowed) << name;
  }
  // The configured host counts as the service's, port and all.
  constexpr ServiceScope local{"127.0.0.1", "tidewick.app"};
  EXPECT_TRUE(clipboardReadAllowed("http://127.0.0.1:8731/compose", {"http://127.0.0.1:8731"}, local));
  EXPECT_FALSE(
      clipboardReadAllowed("http://127.0.0.1:8731/compose", {"http://127.0.0.1:8731", "http://localhost:8731"}, local));
}

TEST(PageTransfersTest, UriListsGiveTheLocalFilesOnly) {
  struct Row {
    const char* name;
    std::string_view list;
    std::vector<std::string> paths;
  };
  const Row rows[] = {
      {"one file, as file managers end it", "file:///home/ann/notes.txt\r\n", {"/home/ann/notes.txt"}},
      {"two files, LF only, no last line end",
       "file:///home/ann/a.png\nfile:///home/ann/b.png",
       {"/home/ann/a.png", "/home/ann/b.png"}},
      {"escapes are read", "file:///home/ann/Report%201.pdf\r\n", {"/home/ann/Report 1.pdf"}},
      {"comments and blank lines", "# copied\r\n\r\nfile:///tmp/x\r\n", {"/tmp/x"}},
      {"localhost is this machine", "file://localhost/tmp/x\r\n", {"/tmp/x"}},
      {"another machine's file", "file://server/share/x\r\n", {}},
      {"web links", "https://example.com/a.png\r\nhttp://127.0.0.1/\r\n", {}},
      {"a web link among files", "https://example.com/\r\nfile:///tmp/y\r\n", {"/tmp/y"}},
      {"the same file twice", "file:///tmp/x\r\nfile:///tmp/%78\r\n", {"/tmp/x"}},
      {"text that is no URI", "/home/ann/notes.txt\r\nnotes\r\n", {}},
      {"a relative file URI", "file:notes.txt\r\n", {}},
      {"nothing", "", {}},
  };
  for (const auto& [name, list, paths] : rows) EXPECT_EQ(localFilesOfUriList(list), paths) << name;
}

std::vector<std::string> pathsOf(const std::vector<DroppedEntry>& entries) {
  std::vector<std::string> paths;
  for (const DroppedEntry& entry : entries) paths.push_back(entry.path);
  return paths;
}

TEST(PageTransfersTest, DropsAreBounded) {
  constexpr std::uint64_t kMiB = 1 << 20;
  struct Row {
    const char* name;
    std::vector<DroppedEntry> entries;
    std::vector<std::string> handed;
  };
  const Row rows[] = {
      {"two files", {{"a", true, 11}, {"b", true, 9}}, {"a", "b"}},
      {"an empty file is a file", {{"a", true, 0}}, {"a"}},
      {"a folder is left out", {{"dir", false, 4096}, {"b", true, 9}}, {"b"}},
      {"a file just at the bound", {{"a", true, kMaxDroppedFileBytes}}, {"a"}},
      {"a file past the bound", {{"big", true, kMaxDroppedFileBytes + 1}, {"b", true, 1}}, {"b"}},
      {"the whole past its bound: the one that passes it is left out, a later small one fits",
       {{"a", true, 60 * kMiB}, {"b", true, 60 * kMiB}, {"c", true, 60 * kMiB}, {"d", true, 8 * kMiB}},
       {"a", "b", "d"}},
      {"nothing dropped", {}, {}},
  };
  for (const auto& [name, entries, handed] : rows) EXPECT_EQ(pathsOf(filesHandedToPage(entries)), handed) << name;

  std::vector<DroppedEntry> many;
  for (std::size_t i = 0; i < kMaxDroppedFiles + 5; ++i) many.push_back({std::to_string(i), true, 1});
  const std::vector<DroppedEntry> handed = filesHandedToPage(many);
  ASSERT_EQ(handed.size(), kMaxDroppedFiles);
  EXPECT_EQ(handed.back().path, std::to_string(kMaxDroppedFiles - 1)) << "the first ones, in order";
}

}  // namespace
}  // namespace tidewick
