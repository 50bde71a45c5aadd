#include "tray/tray_host.h"

namespace tidewick {

std::optional<MenuPlace> TrayHost::after(TrayHostEvent event) {
  switch (event) {
    case TrayHostEvent::WatcherAppeared:
      watcher = true;
      host.reset();  // a new watcher is asked afresh
      break;
    case TrayHostEvent::WatcherVanished:
      watcher = false;
      host.reset();
      break;
    case TrayHostEvent::HostRegistered:
    case TrayHostEvent::HostUnregistered:
      // An answer only counts from a watcher that is there; one that left meanwhile says nothing about the next.
      if (watcher == true) host = event == TrayHostEvent::HostRegistered;
      break;
    case TrayHostEvent::ItemConnected: item = true; break;
    case TrayHostEvent::ItemDisconnected: item = false; break;
  }
  return place();
}

std::optional<MenuPlace> TrayHost::place() const {
  // Any "no" that is known decides; a "yes" needs all three.
  if (watcher == false || host == false || item == false) return MenuPlace::Window;
  if (!watcher || !host || !item) return std::nullopt;
  return MenuPlace::Tray;
}

}  // namespace tidewick
