// What a page may have of the desktop beyond showing itself: permissions and downloads.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/service_address.h"
#include "web/navigation_rules.h"

namespace tidewick {

/// The kinds of permission a page can ask for.
enum class PermissionKind {
  CameraOrMicrophone,
  DeviceList,  ///< The names of the cameras and microphones.
  ScreenCapture,
  PointerLock,
  Geolocation,
  Notifications,
  Clipboard,
  MediaKeySystem,  ///< Protected media playback.
  WebsiteDataAccess,
  Other,
};

/// The answer to a permission request from the page on top (`pageUrl`, the main frame's). Camera, microphone, the
/// device list and notifications go to service pages only. Every other kind is denied, whoever asks; the clipboard
/// is clipboardReadAllowed's (web/page_transfers.h), which needs the focused frame. Requests are answered at once,
/// so the user is never prompted.
bool grantsPermission(PermissionKind kind, std::optional<std::string_view> pageUrl, ServiceScope service);

/// The origins the engine is told at start have notifications granted, so that a service page reading
/// `Notification.permission` sees "granted" before it ever asks: HOME's (when it is a service page), and the https
/// origins of the service domain and of the built-in host. A service host not named here gets the permission when
/// its page asks (grantsPermission); every other origin starts without it. Each origin once, as
/// "scheme://host[:port]".
std::vector<std::string> notificationOrigins(const ServiceAddress& address);

/// Whether a download goes to the save dialog (true) or is cancelled (false). Only a file that a service page asks
/// for asks where to save it, while a service page is on top (`pageUrl`, the main frame's):
/// - started in the main frame (a service page's link or script, followed by the main frame): any http(s) URL, as
///   services keep their files on storage hosts of their own (`https://files.example-cdn.net/…`);
/// - started in a sub-frame, or where the view does not say which frame (None): an http(s) URL of a service host;
/// - either way, a blob: URL that a service page made.
/// Anything else is cancelled: another site's frame or pop-up, a data: URL (it names no origin to check), any
/// download while no service page shows.
bool downloadAsksWhereToSave(std::optional<std::string_view> pageUrl, std::optional<std::string_view> downloadUrl,
                             TargetFrame startedIn, ServiceScope service);

}  // namespace tidewick
