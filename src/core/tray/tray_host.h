// Where the status menu is drawn: on the tray item while a panel shows it, in the window's menu bar otherwise.
#pragma once

#include <optional>

namespace tidewick {

enum class MenuPlace { Tray, Window };

/// What the desktop says about the panel that would show the tray item.
enum class TrayHostEvent {
  /// org.kde.StatusNotifierWatcher got an owner on the session bus (reported at start when it has one).
  WatcherAppeared,
  /// The watcher's name lost its owner (reported at start when it has none).
  WatcherVanished,
  /// The watcher answered that a host (a panel) is registered with it.
  HostRegistered,
  /// The watcher answered that no host is registered with it, or could not answer.
  HostUnregistered,
  /// The tray item registered with the watcher.
  ItemConnected,
  /// The tray item has no watcher to register with, or lost it.
  ItemDisconnected,
};

/// Follows those reports. The menu belongs on the tray only while a watcher is on the bus, it says a host is
/// registered, and the item is registered with it; anywhere else a user could not reach it. Until all three have
/// been told since the watcher last appeared, the place is not decided: at start that keeps a menu out of the
/// window on desktops whose panel is about to show the item.
class TrayHost {
 public:
  /// Takes one report; the place the menu belongs now, or nothing while that is not known yet.
  std::optional<MenuPlace> after(TrayHostEvent event);
  std::optional<MenuPlace> place() const;

 private:
  std::optional<bool> watcher;
  std::optional<bool> host;
  std::optional<bool> item;
};

}  // namespace tidewick
