// The global hot key: the setting followed, the key asked for, the user told once when it cannot be had, and the
// chooser.
#include "app/app_delegate.h"
#include "shell/hot_key_notice.h"
#include "shell/hot_key_setting.h"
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

void AppDelegate::registerHotKey() {
  if (!hotKeyWatch) hotKeyWatch = ports.hotKeySettings.watchHotKey([this] { hotKeyChanged(); });
  // A key can be grabbed once: the old one goes before the new one is asked for.
  hotKey.reset();
  if (hotKeyAccelerator.empty()) {
    hotKeyOutcome("", HotKeyOutcome::Had);  // no key: what was told is forgotten
    return;
  }
  const std::string accelerator = hotKeyAccelerator;
  hotKey = ports.desktop.registerHotKey(
      accelerator,
      // Presses are handled on a later pass of the main loop, after the key event itself.
      [this](Activation by) { ports.mainQueue.post([this, by] { toggle(by); }); },
      [this, accelerator](HotKeyOutcome outcome) { hotKeyOutcome(accelerator, outcome); });
}

void AppDelegate::hotKeyChanged() {
  // A write of the value already there changes nothing.
  if (!readHotKey()) return;
  if (status) status->setTooltip(statusTooltip(hotKeyName));
  statusMenuChanged();
  registerHotKey();
}

void AppDelegate::hotKeyOutcome(const std::string& accelerator, HotKeyOutcome outcome) {
  if (accelerator != hotKeyAccelerator) return;  // about a key given up since
  const std::optional<HotKeyNotice> told = ports.hotKeySettings.toldAbout();
  const NoticeDecision decision = decideHotKeyNotice(told, accelerator, ports.desktop.desktopName(), outcome);
  if (decision.keep != told) ports.hotKeySettings.keepToldAbout(decision.keep);
  if (!decision.tell) return;
  const HotKeyNoticeText text = hotKeyNoticeText(hotKeyName, outcome);
  ports.desktop.notify(text.title, text.body, chooseKeyButtonText(), MainMenuAction::ChooseHotKey);
}

void AppDelegate::chooseHotKey() {
  if (hotKey && hotKey->configure()) return;
  // The chooser is a dialog of the window, which a desktop places over it. Asked for with the window hidden (the
  // notice's button), a free chooser would go wherever the desktop puts new windows: GNOME on Wayland, its corner.
  if (!window->isVisible()) show();
  ports.dialogs.chooseHotKey(hotKeyAccelerator, [this](std::optional<std::string> chosen) {
    if (chosen) ports.hotKeySettings.setHotKey(*chosen);
  });
}

}  // namespace tidewick
