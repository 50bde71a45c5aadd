#include "shell/hot_key_notice.h"

#include "text/translation.h"

namespace tidewick {

NoticeDecision decideHotKeyNotice(const std::optional<HotKeyNotice>& told, std::string_view accelerator,
                                  std::string_view desktop, HotKeyOutcome outcome) {
  if (accelerator.empty() || outcome == HotKeyOutcome::Had) return {false, std::nullopt};
  HotKeyNotice now{std::string(accelerator), std::string(desktop)};
  const bool toldAlready = told == now;
  return {!toldAlready, std::move(now)};
}

HotKeyNoticeText hotKeyNoticeText(std::string_view label, HotKeyOutcome outcome) {
  const std::string advice =
      _("Choose another key, or bind the command \"tidewick --toggle\" to a key in your desktop's keyboard settings.");
  switch (outcome) {
    case HotKeyOutcome::Taken:
      // TRANSLATORS: %s is the hot key, "Alt+Space"; the title of a notification.
      return {fillIn(_("%s is taken"), label),
              // TRANSLATORS: %s is the hot key, "Alt+Space".
              fillIn(_("Another program uses %s, so it cannot show and hide Tidewick."), label) + " " + advice};
    case HotKeyOutcome::NoPortal:
      // TRANSLATORS: %s is the hot key, "Alt+Space"; the title of a notification.
      return {fillIn(_("%s cannot show Tidewick here"), label),
              _("This desktop does not let programs have a key of their own (it offers no global shortcuts "
                "portal). Bind the command \"tidewick --toggle\" to a key in your desktop's keyboard settings.")};
    case HotKeyOutcome::NotBound:
      // TRANSLATORS: %s is the hot key, "Alt+Space"; the title of a notification.
      return {fillIn(_("%s was not given to Tidewick"), label),
              // TRANSLATORS: %s is the hot key, "Alt+Space".
              fillIn(_("The desktop did not bind %s for Tidewick."), label) + " " + advice};
    case HotKeyOutcome::Had: break;
  }
  return {};
}

HotKeyNoticeText hotKeyNoticeText(std::string_view label, HotKeyOutcome outcome,
                                  const std::optional<DesktopKeyUse>& use, HotKeyWay way) {
  if (outcome == HotKeyOutcome::Taken && use) {
    // TRANSLATORS: %s says what the desktop does with the key, "Alt+Space opens GNOME's window menu".
    return {hotKeyNoticeText(label, outcome).title,
            fillIn(_("%s, so Tidewick leaves the key to the desktop. Choose another key for Tidewick."),
                   desktopKeyUseText(label, *use))};
  }
  if (outcome == HotKeyOutcome::NoPortal && way == HotKeyWay::DesktopShortcut) {
    return {hotKeyNoticeText(label, outcome).title,
            _("This desktop does not let programs have a key of their own, but it can run Tidewick with a shortcut "
              "of its own: choose a key, and Tidewick sets it up in the desktop's keyboard settings.")};
  }
  return hotKeyNoticeText(label, outcome);
}

std::string chooseKeyButtonText() {
  // TRANSLATORS: the notification's button, which opens the window where the hot key is chosen.
  return _("Choose a Key…");
}

std::string hotKeyNoticeLine(const HotKeyNoticeText& text) { return "tidewick: " + text.title + ". " + text.body; }

}  // namespace tidewick
