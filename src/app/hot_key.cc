// The global hot key: the setting followed, the key asked for (or left to the desktop that uses it, or to the
// desktop's own shortcut that runs Tidewick), the user told once when it cannot be had, and the chooser.
#include "app/app_delegate.h"
#include "shell/desktop_keys.h"
#include "shell/hot_key_notice.h"
#include "shell/hot_key_setting.h"
#include "shell/hot_key_way.h"
#include "tray/status_menu.h"

namespace tidewick {

bool AppDelegate::readHotKey() {
  const std::optional<KeyCombination> key = effectiveHotKey(ports.hotKeySettings.hotKey());
  const std::string accelerator = key ? acceleratorText(*key) : "";
  const bool changed = accelerator != hotKeyAccelerator;
  hotKeyAccelerator = accelerator;
  hotKeyName = hotKeyLabel(key);
  return changed;
}

HotKeyWay AppDelegate::hotKeyWayHere() {
  return hotKeyWay({ports.desktop.displayKind(), hotKeyNoPortal, ports.desktopKeys.holdsCustomShortcuts(),
                    ports.desktopKeys.ourShortcut().has_value()});
}

std::optional<DesktopKeyUse> AppDelegate::desktopUseOf(const std::string& accelerator) {
  const std::optional<KeyCombination> key = readAccelerator(accelerator);
  if (!key) return std::nullopt;
  return desktopKeyUse(*key, ports.desktopKeys.desktop(), ports.desktopKeys.keyLists());
}

void AppDelegate::registerHotKey() {
  if (!hotKeyWatch) hotKeyWatch = ports.hotKeySettings.watchHotKey([this] { hotKeyChanged(); });
  // A key can be grabbed once: the old one goes before the new one is asked for.
  hotKey.reset();
  hotKeyDesktopUse.reset();
  setBoundHotKey(false);
  std::optional<std::string> ours = ports.desktopKeys.ourShortcut();
  const ShortcutStep step = desktopShortcutStep(ours, hotKeyAccelerator, false);
  if (step == ShortcutStep::Remove) ports.desktopKeys.removeShortcut();
  if (hotKeyAccelerator.empty()) {
    hotKeyOutcome("", HotKeyOutcome::Had);  // no key: what was told is forgotten
    return;
  }
  const std::string accelerator = hotKeyAccelerator;
  const std::optional<DesktopKeyUse> use = desktopUseOf(accelerator);
  // Tidewick's shortcut follows the setting; a key the desktop uses for something else is not written over it.
  if (step == ShortcutStep::Write && !use && ports.desktopKeys.writeShortcut(accelerator)) ours = accelerator;
  // The desktop runs Tidewick with the key: a grab of the same key would toggle twice, or fail.
  if (ours && sameKey(*ours, accelerator)) {
    hotKeyOutcome(accelerator, HotKeyOutcome::Had);
    return;
  }
  // An X11 grab succeeds where the window manager binds the key per window, and silently takes the key from it.
  if (use && ports.desktop.displayKind() == DisplayKind::X11) {
    hotKeyDesktopUse = use;
    hotKeyOutcome(accelerator, HotKeyOutcome::Taken);
    return;
  }
  hotKey = ports.desktop.registerHotKey(
      accelerator,
      // Presses are handled on a later pass of the main loop, after the key event itself.
      [this](Activation by) { ports.mainQueue.post([this, by] { toggle(by); }); },
      [this, accelerator](HotKeyOutcome outcome) { hotKeyOutcome(accelerator, outcome); });
}

void AppDelegate::hotKeyChanged() {
  // A write of the value already there changes nothing.
  if (!readHotKey()) return;
  registerHotKey();
}

void AppDelegate::setBoundHotKey(bool bound) {
  ports.hotKeySettings.keepBoundHotKey(bound ? std::optional<std::string>(hotKeyAccelerator) : std::nullopt);
  const std::string name = bound ? hotKeyName : "";
  if (name == boundHotKeyName) return;
  boundHotKeyName = name;
  if (status) status->setTooltip(statusTooltip(boundHotKeyName));
  statusMenuChanged();
}

void AppDelegate::hotKeyOutcome(const std::string& accelerator, HotKeyOutcome outcome) {
  if (accelerator != hotKeyAccelerator) return;  // about a key given up since
  if (outcome == HotKeyOutcome::NoPortal) hotKeyNoPortal = true;
  setBoundHotKey(outcome == HotKeyOutcome::Had && !accelerator.empty());
  const std::optional<HotKeyNotice> told = ports.hotKeySettings.toldAbout();
  const NoticeDecision decision = decideHotKeyNotice(told, accelerator, ports.desktop.desktopName(), outcome);
  if (decision.keep != told) ports.hotKeySettings.keepToldAbout(decision.keep);
  if (!decision.tell) return;
  const HotKeyNoticeText text = hotKeyNoticeText(hotKeyName, outcome, hotKeyDesktopUse, hotKeyWayHere());
  ports.desktop.notify(text.title, text.body, chooseKeyButtonText(), MainMenuAction::ChooseHotKey);
}

void AppDelegate::chooseHotKey() {
  if (hotKey && hotKey->configure()) return;
  // The chooser is a dialog of the window, which a desktop places over it. Asked for with the window hidden (the
  // notice's button), a free chooser would go wherever the desktop puts new windows: GNOME on Wayland, its corner.
  if (!window->isVisible()) show();
  const HotKeyWay way = hotKeyWayHere();
  // Where Tidewick grabs the key or the desktop runs it, a key the desktop uses itself is refused in its words;
  // a portal answers for itself, and a desktop of neither is told by the user.
  const bool refuseDesktopKeys = way == HotKeyWay::DesktopShortcut ||
                                 (way == HotKeyWay::Listens && ports.desktop.displayKind() == DisplayKind::X11);
  auto refusal = [this, refuseDesktopKeys](const std::string& accelerator) -> std::optional<std::string> {
    if (!refuseDesktopKeys) return std::nullopt;
    const std::optional<DesktopKeyUse> use = desktopUseOf(accelerator);
    if (!use) return std::nullopt;
    return desktopKeyUseText(hotKeyLabel(readAccelerator(accelerator)), *use);
  };
  const std::string wayText =
      hotKeyWayText(way, readAccelerator(hotKeyAccelerator), keyDesktopName(ports.desktopKeys.desktop()));
  ports.dialogs.chooseHotKey(hotKeyAccelerator, wayText, refusal, [this, way](std::optional<std::string> chosen) {
    if (!chosen) return;
    if (way == HotKeyWay::DesktopShortcut &&
        desktopShortcutStep(ports.desktopKeys.ourShortcut(), *chosen, true) == ShortcutStep::Write) {
      ports.desktopKeys.writeShortcut(*chosen);
    }
    const std::optional<KeyCombination> key = effectiveHotKey(*chosen);
    const bool same = (key ? acceleratorText(*key) : "") == hotKeyAccelerator;
    ports.hotKeySettings.setHotKey(*chosen);
    // The setting reports no change for its own value: the shortcut just made is taken up here.
    if (same) registerHotKey();
  });
}

}  // namespace tidewick
