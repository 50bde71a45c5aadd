#include "shell/hot_key_way.h"

#include "shell/desktop_keys.h"
#include "text/translation.h"

namespace tidewick {

HotKeyWay hotKeyWay(const HotKeyFacts& facts) {
  if (facts.shortcutInPlace && facts.desktopShortcuts) return HotKeyWay::DesktopShortcut;
  if (facts.display == DisplayKind::X11 || !facts.noPortal) return HotKeyWay::Listens;
  return facts.desktopShortcuts ? HotKeyWay::DesktopShortcut : HotKeyWay::BindYourself;
}

ShortcutStep desktopShortcutStep(const std::optional<std::string>& ours, std::string_view wanted, bool chosen) {
  if (wanted.empty()) return ours ? ShortcutStep::Remove : ShortcutStep::Keep;
  if (ours && sameKey(*ours, wanted)) return ShortcutStep::Keep;
  return chosen || ours ? ShortcutStep::Write : ShortcutStep::Keep;
}

std::string toggleCommand(std::string_view executable) {
  bool plain = !executable.empty();
  for (const char c : executable) {
    const bool safe = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' ||
                      c == '.' || c == '_' || c == '-' || c == '+';
    if (!safe) plain = false;
  }
  std::string command;
  if (plain) {
    command = executable;
  } else {
    // Single quotes keep everything but a single quote, which ends them, is escaped, and opens them again.
    command = "'";
    for (const char c : executable) command += c == '\'' ? std::string("'\\''") : std::string(1, c);
    command += "'";
  }
  return command + " --toggle";
}

std::string swayBinding(const KeyCombination& key) {
  std::string binding = "bindsym ";
  if (key.super) binding += "Mod4+";
  if (key.control) binding += "Control+";
  if (key.alt) binding += "Mod1+";
  if (key.shift) binding += "Shift+";
  return binding + key.key + " exec tidewick --toggle";
}

std::optional<KeyCombination> helpHotKey(std::string_view setting, const std::optional<std::string>& bound) {
  const std::optional<KeyCombination> key = effectiveHotKey(setting);
  if (!key || !bound || !sameKey(*bound, acceleratorText(*key))) return std::nullopt;
  return key;
}

std::string hotKeyWayText(HotKeyWay way, const std::optional<KeyCombination>& key, std::string_view desktop) {
  switch (way) {
    case HotKeyWay::Listens:
      // TRANSLATORS: in the hot key chooser, under the key; "it" is the key.
      return _("Tidewick listens for it while it runs.");
    case HotKeyWay::DesktopShortcut:
      if (!desktop.empty()) {
        // TRANSLATORS: in the hot key chooser, under the key; %s is the desktop, "GNOME".
        return fillIn(_("Your desktop runs Tidewick with it: the key becomes a shortcut in %s's keyboard settings."),
                      desktop);
      }
      return _("Your desktop runs Tidewick with it: the key becomes a shortcut in its keyboard settings.");
    case HotKeyWay::BindYourself: break;
  }
  const KeyCombination shown = key ? *key : *readAccelerator(kDefaultHotKey);
  // TRANSLATORS: in the hot key chooser; %s is a line of sway's configuration, kept as it is.
  return fillIn(_("This desktop lets no program have a key of its own. Bind the command \"tidewick --toggle\" in "
                  "its settings; on sway, add to its configuration: %s"),
                swayBinding(shown));
}

}  // namespace tidewick
