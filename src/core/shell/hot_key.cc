#include "shell/hot_key.h"

#include "text/translation.h"

namespace tidewick {

bool isWaylandSession(std::string_view waylandDisplay, std::string_view sessionType) {
  return !waylandDisplay.empty() || sessionType == "wayland";
}

bool asksPortalFirst(DisplayKind display, bool waylandSession) { return display == DisplayKind::X11 && waylandSession; }

HotKeySource hotKeySource(DisplayKind display, bool waylandSession, bool x11GrabFailed,
                          std::optional<unsigned> portalVersion) {
  const bool canGrab = display == DisplayKind::X11 && !x11GrabFailed;
  if (canGrab && !waylandSession) return HotKeySource::X11Grab;
  // Version 0 is no interface at all; every published version has CreateSession, BindShortcuts and Activated.
  if (portalVersion && *portalVersion >= 1) return HotKeySource::Portal;
  return canGrab ? HotKeySource::X11Grab : HotKeySource::None;
}

bool portalNeedsBinding(bool sessionListsShortcut, bool keyChanged, bool oldKeyForgotten) {
  return !sessionListsShortcut || (keyChanged && !oldKeyForgotten);
}

HotKeyOutcome portalOutcome(bool listed, const std::optional<std::vector<int>>& desktopKeys) {
  if (!listed) return HotKeyOutcome::NotBound;
  if (!desktopKeys) return HotKeyOutcome::Had;
  for (const int key : *desktopKeys) {
    if (key != 0) return HotKeyOutcome::Had;
  }
  return HotKeyOutcome::Taken;
}

std::optional<std::string> kglobalaccelComponentPath(std::string_view component) {
  if (component.empty()) return std::nullopt;
  std::string path = "/component/";
  for (const char c : component) {
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    path += plain ? c : '_';
  }
  return path;
}

std::uint32_t portalPressTime(DisplayKind display, std::uint64_t timestamp) {
  if (display == DisplayKind::X11) return 0;
  // Wayland event times are 32-bit milliseconds that wrap; the portal's wider stamp wraps the same way.
  return static_cast<std::uint32_t>(timestamp);
}

std::string portalToken(unsigned serial) { return "tidewick_" + std::to_string(serial); }

std::optional<std::string> portalRequestPath(std::string_view uniqueName, std::string_view token) {
  if (uniqueName.size() < 2 || uniqueName.front() != ':') return std::nullopt;
  std::string sender;
  for (const char c : uniqueName.substr(1)) {
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
    // The portal only swaps dots; anything else (a "-" is allowed in bus names) makes no object path.
    if (c == '.') {
      sender += '_';
    } else if (plain) {
      sender += c;
    } else {
      return std::nullopt;
    }
  }
  return "/org/freedesktop/portal/desktop/request/" + sender + "/" + std::string(token);
}

bool HotKeyPresses::pressed() {
  const bool repeat = held && releasesReported;
  held = true;
  return !repeat;
}

void HotKeyPresses::released() {
  held = false;
  releasesReported = true;
}

// TRANSLATORS: the desktop's keyboard settings list the hot key under this name.
std::string portalShortcutDescription() { return _("Show or hide Tidewick"); }

}  // namespace tidewick
