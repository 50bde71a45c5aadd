// The status menu's other places: the window's "Tasks" menu while no panel shows the tray item, and the count on
// the dock.
#include "app/app_delegate.h"
#include "tray/drawn_menu.h"
#include "tray/launcher_entry.h"
#include "tray/status_menu.h"
#include "tray/tray_host.h"

namespace tidewick {

void AppDelegate::followTrayHost() {
  if (status) {
    status->watchConnection(*this);
    trayHostWatch = ports.desktop.watchTrayHost(*this);
  }
  placeStatusMenu();
}

void AppDelegate::trayHostChanged(TrayHostEvent event) {
  trayHost.after(event);
  placeStatusMenu();
}

void AppDelegate::placeStatusMenu() {
  // Without a tray item nothing will ever show the menu but the window.
  const std::optional<MenuPlace> place = status ? trayHost.place() : MenuPlace::Window;
  if (!place) return;
  if (*place == MenuPlace::Window) {
    if (tasksMenu) return;
    tasksMenu = ports.desktop.createTasksMenu(*this);
    drawTasksMenu();
    return;
  }
  if (tasksMenuDrawn.isOpen()) return;  // taken away once it closes
  tasksMenu.reset();
  tasksMenuDrawn = DrawnMenu{};
}

void AppDelegate::drawTasksMenu() {
  if (!tasksMenu) return;
  const std::vector<MenuEntry> entries = windowTasksMenu(statusMenu());
  if (tasksMenuDrawn.draw(entries)) tasksMenu->setMenu(entries);
}

// Drawn at every opening, so the menu shows the state of that moment.
void AppDelegate::tasksMenuNeedsUpdate() { drawTasksMenu(); }

void AppDelegate::tasksMenuDidOpen() { tasksMenuDrawn.opened(); }

void AppDelegate::tasksMenuDidClose() {
  const bool changedWhileOpen = tasksMenuDrawn.closed();
  placeStatusMenu();
  if (changedWhileOpen) drawTasksMenu();
}

void AppDelegate::tasksMenuItemChosen(MenuAction action, std::optional<Task> carriedTask) {
  // The window's own menu: the toolkit knows the click that chose the entry.
  menuItemChosen(action, std::move(carriedTask), {});
}

void AppDelegate::exportLauncherEntry() {
  launcherEntry = ports.desktop.exportLauncherEntry(launcherBadge.current());
  // Downloads may have started before the entry was there.
  if (downloadProgress.current().progressVisible) showLauncherProgress(downloadProgress.current());
}

}  // namespace tidewick
