/*
 * Checks three decisions about what a page may ask for: permissions, the origins that may notify
 * from the start, and downloads that open a save dialog. Permissions and downloads depend on the
 * page on top being a service page, and downloads also on the file's own URL and on the frame that
 * started it. The origins come from the configured address alone. The permission and download
 * tables share one service scope, while the origins table resolves an address for each row.
 */
#include "web/page_requests.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tidewick {
namespace {

constexpr std::string_view kHost = "app.tidewick.app";
constexpr std::string_view kDomain = "tidewick.app";
constexpr ServiceScope kService{kHost, kDomain};
constexpr std::string_view kServicePage = "https://app.tidewick.app/chat";
constexpr std::string_view kOtherPage = "https://example.com/";

// Camera, microphone, the device list and notifications follow the page on top; every other kind is refused even to
// the service.
TEST(PermissionRuleTest, GrantsMediaToServicePagesAndNothingElseToAnyone) {
  struct Row {
    const char* name;
    PermissionKind kind;
    std::optional<std::string_view> page;
    bool granted;
  };
  const Row rows[] = {
      {"camera on the service", PermissionKind::CameraOrMicrophone, kServicePage, true},
      {"devices on a sibling host", PermissionKind::DeviceList, "https://meet.tidewick.app/", true},
      {"camera on another site", PermissionKind::CameraOrMicrophone, kOtherPage, false},
      {"devices on another site", PermissionKind::DeviceList, kOtherPage, false},
      {"camera with no page", PermissionKind::CameraOrMicrophone, std::nullopt, false},
      {"camera on a blank page", PermissionKind::CameraOrMicrophone, "about:blank", false},
      {"camera on an odd service URL", PermissionKind::CameraOrMicrophone, "https://app.tidewick.app/?q=%", true},
      {"camera on a page whose host is cut short", PermissionKind::CameraOrMicrophone,
       "https://app.tidewick.app;.evil.example/", false},
      {"screen capture on the service", PermissionKind::ScreenCapture, kServicePage, false},
      {"pointer lock on the service", PermissionKind::PointerLock, kServicePage, false},
      {"location on the service", PermissionKind::Geolocation, kServicePage, false},
      {"notifications on the service", PermissionKind::Notifications, kServicePage, true},
      {"notifications on a sibling host", PermissionKind::Notifications, "https://help.tidewick.app/", true},
      {"notifications on another site", PermissionKind::Notifications, kOtherPage, false},
      {"notifications on a lookalike host", PermissionKind::Notifications, "https://eviltidewick.app/", false},
      {"notifications with no page", PermissionKind::Notifications, std::nullopt, false},
      {"notifications on a blank page", PermissionKind::Notifications, "about:blank", false},
      {"notifications on a data page", PermissionKind::Notifications, "data:text/html,<p>hi", false},
      {"notifications on a page whose host is cut short", PermissionKind::Notifications,
       "https://app.tidewick.app;.evil.example/", false},
      {"clipboard on the service", PermissionKind::Clipboard, kServicePage, false},
      {"protected media on the service", PermissionKind::MediaKeySystem, kServicePage, false},
      {"website data on the service", PermissionKind::WebsiteDataAccess, kServicePage, false},
      {"unknown kind on the service", PermissionKind::Other, kServicePage, false},
      {"pointer lock on another site", PermissionKind::PointerLock, kOtherPage, false},
  };
  for (const auto& [name, kind, page, granted] : rows) {
    EXPECT_EQ(grantsPermission(kind, page, kService), granted) << name;
  }
}

// The origins that read "granted" from the start: HOME's when it is a service page, and the https origins of the
// service domain and of the built-in host, each once.
TEST(NotificationOriginsTest, TheServicesOriginsOnly) {
  struct Row {
    const char* name;
    // No value stands for the built-in address, which is a different case from an address that is
    // given but is no web page.
    std::optional<std::string> configured;
    std::vector<std::string> origins;
  };
  // The order is part of the expectation, because the vectors are compared element by element.
  const std::vector<std::string> builtIn = {"https://app.tidewick.app", "https://tidewick.app"};
  const Row rows[] = {
      {"built-in service", std::nullopt, builtIn},
      {"built-in address with a path", "https://app.tidewick.app/tasks/", builtIn},
      {"a host of its own, with a port",
       "http://127.0.0.1:8731/",
       {"http://127.0.0.1:8731", "https://tidewick.app", "https://app.tidewick.app"}},
      {"a host of its own, with a query and a fragment",
       "https://tasks.example.org/app?x#y",
       {"https://tasks.example.org", "https://tidewick.app", "https://app.tidewick.app"}},
      {"an IPv6 address",
       "http://[::1]:8080/",
       {"http://[::1]:8080", "https://tidewick.app", "https://app.tidewick.app"}},
      {"a home that is no web page", "file:///srv/tidewick/", {"https://tidewick.app", "https://app.tidewick.app"}},
      {"a home on another scheme", "ftp://tasks.example.org/", {"https://tidewick.app", "https://app.tidewick.app"}},
  };
  for (const auto& [name, configured, origins] : rows) {
    EXPECT_EQ(notificationOrigins(resolveServiceAddress(configured)), origins) << name;
  }
}

// The save dialog for a file a service page asks for while a service page shows: from any web host when the main
// frame (the service page itself) went to it, from the service's hosts only when a frame started it or the view
// does not say; everything else is cancelled.
TEST(DownloadRuleTest, AsksForWhatTheServicePageStarted) {
  constexpr auto Main = TargetFrame::Main;
  constexpr auto Sub = TargetFrame::Sub;
  // The same value that means a new window in the navigation tests; for a download it means the
  // view did not say which frame started it.
  constexpr auto Unknown = TargetFrame::None;
  struct Row {
    const char* name;
    // The page showing when the download is decided, not the place the file comes from. It has to
    // be a service page before the file's URL matters at all.
    std::optional<std::string_view> page;
    std::optional<std::string_view> download;
    TargetFrame startedIn;
    bool asks;
  };
  const Row rows[] = {
      {"attachment from the service", kServicePage, "https://app.tidewick.app/export.csv", Unknown, true},
      {"attachment from the service in a frame", kServicePage, "https://app.tidewick.app/export.csv", Sub, true},
      {"attachment from a sibling host", kServicePage, "https://files.tidewick.app/a.pdf", Unknown, true},
      {"the service page's file on a storage host", kServicePage, "https://store.example-cdn.net/a.pdf?sig=1", Main,
       true},
      {"storage host over http", kServicePage, "http://127.0.0.2:8080/a.pdf", Main, true},
      {"file the service page made", kServicePage, "blob:https://app.tidewick.app/5f0c-11", Unknown, true},
      {"file the service page made, in the main frame", kServicePage, "blob:https://app.tidewick.app/5f0c-11", Main,
       true},
      {"odd escape in the file's URL", kServicePage, "https://app.tidewick.app/100%", Unknown, true},
      {"attachment from another site's frame", kServicePage, "https://ads.example/payload.exe", Sub, false},
      {"another host, frame not known", kServicePage, "https://ads.example/payload.exe", Unknown, false},
      {"file another site's frame made", kServicePage, "blob:https://ads.example/5f0c-11", Sub, false},
      {"file of another site, even in the main frame", kServicePage, "blob:https://ads.example/5f0c-11", Main, false},
      {"data URL names no origin", kServicePage, "data:application/octet-stream,x", Main, false},
      {"blob of a data URL", kServicePage, "blob:null/5f0c-11", Main, false},
      {"lookalike host in a frame", kServicePage, "https://eviltidewick.app/a", Sub, false},
      {"file URL", kServicePage, "file:///etc/passwd", Main, false},
      {"ftp URL in the main frame", kServicePage, "ftp://files.example/a", Main, false},
      {"download URL unknown", kServicePage, std::nullopt, Main, false},
      {"service file while a blank page shows", "about:blank", "https://app.tidewick.app/export.csv", Unknown, false},
      {"storage file while another site shows", "https://ads.example/", "https://store.example-cdn.net/a", Main, false},
      {"service file with no page", std::nullopt, "https://app.tidewick.app/export.csv", Main, false},
      {"service file on a page whose host is cut short", "https://app.tidewick.app;.evil.example/",
       "https://app.tidewick.app/export.csv", Main, false},
      {"file URL whose host is cut short, in a frame", kServicePage, "https://app.tidewick.app;.evil.example/a", Sub,
       false},
  };
  for (const auto& [name, page, download, startedIn, asks] : rows) {
    // Page and download are both optional views and stand side by side, so swapping them would
    // still compile; the page comes first.
    EXPECT_EQ(downloadAsksWhereToSave(page, download, startedIn, kService), asks) << name;
  }
}

}  // namespace
}  // namespace tidewick
