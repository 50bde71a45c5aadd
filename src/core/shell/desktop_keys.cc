#include "shell/desktop_keys.h"

#include <array>
#include <utility>

#include "text/translation.h"

namespace tidewick {
namespace {

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string lowered(std::string_view text) {
  std::string result(text);
  for (char& c : result) c = lower(c);
  return result;
}

// The key in one spelling for comparing: the desktops look key names up without regard to case.
std::optional<std::string> comparable(std::string_view accelerator) {
  if (accelerator.empty() || accelerator == "disabled") return std::nullopt;
  std::optional<KeyCombination> key = readAccelerator(accelerator);
  if (!key) return std::nullopt;
  key->key = lowered(key->key);
  return acceleratorText(*key);
}

enum class Deed { WindowMenu, SwitchWindows, RunDialog, Overview, InputSource, CloseWindow, Terminal };

// The actions people meet most, under each desktop's names for them.
constexpr std::array<std::pair<std::string_view, Deed>, 16> kDeeds{{
    {"activate-window-menu", Deed::WindowMenu},
    {"popup_menu_key", Deed::WindowMenu},
    {"switch-applications", Deed::SwitchWindows},
    {"switch-windows", Deed::SwitchWindows},
    {"switch-group", Deed::SwitchWindows},
    {"cycle_windows_key", Deed::SwitchWindows},
    {"panel-run-dialog", Deed::RunDialog},
    {"toggle-overview", Deed::Overview},
    {"toggle-application-view", Deed::Overview},
    {"switch-input-source", Deed::InputSource},
    {"switch-input-source-backward", Deed::InputSource},
    {"close", Deed::CloseWindow},
    {"close_window_key", Deed::CloseWindow},
    {"terminal", Deed::Terminal},
    {"run-command-terminal", Deed::Terminal},
    {"switch-panels", Deed::SwitchWindows},
}};

std::optional<Deed> deedOf(const DesktopKeyUse& use) {
  if (use.custom) return std::nullopt;
  for (const auto& [action, deed] : kDeeds) {
    if (use.action == action) return deed;
  }
  return std::nullopt;
}

// Qt's modifier bits; the keypad's and the group switch's make keys no accelerator names.
constexpr int kQtShift = 0x02000000;
constexpr int kQtControl = 0x04000000;
constexpr int kQtAlt = 0x08000000;
constexpr int kQtMeta = 0x10000000;
constexpr int kQtModifiers = static_cast<int>(0xfe000000u);

// Qt's codes for keys beyond printable ASCII, with their keysym names.
constexpr std::array<std::pair<int, std::string_view>, 17> kQtSpecialKeys{{
    {0x01000000, "Escape"},
    {0x01000001, "Tab"},
    {0x01000003, "BackSpace"},
    {0x01000004, "Return"},
    {0x01000006, "Insert"},
    {0x01000007, "Delete"},
    {0x01000008, "Pause"},
    {0x01000009, "Print"},
    {0x01000010, "Home"},
    {0x01000011, "End"},
    {0x01000012, "Left"},
    {0x01000013, "Up"},
    {0x01000014, "Right"},
    {0x01000015, "Down"},
    {0x01000016, "Page_Up"},
    {0x01000017, "Page_Down"},
    {0x01000055, "Menu"},
}};
constexpr int kQtF1 = 0x01000030;
constexpr int kQtF35 = 0x01000052;

// Printable ASCII other than letters and digits, as keysyms name it (from "!" on).
constexpr std::array<std::string_view, 32> kPunctuationKeysyms{
    "exclam",       "quotedbl",    "numbersign", "dollar",  "percent",   "ampersand", "apostrophe",  "parenleft",
    "parenright",   "asterisk",    "plus",       "comma",   "minus",     "period",    "slash",       "colon",
    "semicolon",    "less",        "equal",      "greater", "question",  "at",        "bracketleft", "backslash",
    "bracketright", "asciicircum", "underscore", "grave",   "braceleft", "bar",       "braceright",  "asciitilde"};

std::optional<std::string> qtKeyName(int key) {
  if (key == 0x20) return "space";
  if (key >= 'A' && key <= 'Z') return std::string(1, static_cast<char>(key - 'A' + 'a'));
  if (key >= '0' && key <= '9') return std::string(1, static_cast<char>(key));
  if (key >= 0x21 && key <= 0x2f) return std::string(kPunctuationKeysyms[key - 0x21]);
  if (key >= 0x3a && key <= 0x40) return std::string(kPunctuationKeysyms[key - 0x3a + 15]);
  if (key >= 0x5b && key <= 0x60) return std::string(kPunctuationKeysyms[key - 0x5b + 22]);
  if (key >= 0x7b && key <= 0x7e) return std::string(kPunctuationKeysyms[key - 0x7b + 28]);
  if (key >= kQtF1 && key <= kQtF35) return "F" + std::to_string(key - kQtF1 + 1);
  for (const auto& [code, name] : kQtSpecialKeys) {
    if (key == code) return std::string(name);
  }
  return std::nullopt;
}

}  // namespace

KeyDesktop keyDesktop(std::string_view currentDesktop) {
  while (!currentDesktop.empty()) {
    const std::size_t colon = currentDesktop.find(':');
    const std::string name = lowered(currentDesktop.substr(0, colon));
    if (name == "gnome" || name == "gnome-classic" || name == "gnome-flashback" || name == "ubuntu") {
      return KeyDesktop::Gnome;
    }
    if (name == "x-cinnamon" || name == "cinnamon") return KeyDesktop::Cinnamon;
    if (name == "mate") return KeyDesktop::Mate;
    if (name == "xfce") return KeyDesktop::Xfce;
    if (name == "kde") return KeyDesktop::Kde;
    if (colon == std::string_view::npos) break;
    currentDesktop.remove_prefix(colon + 1);
  }
  return KeyDesktop::Other;
}

std::string keyDesktopName(KeyDesktop desktop) {
  switch (desktop) {
    case KeyDesktop::Gnome: return "GNOME";
    case KeyDesktop::Cinnamon: return "Cinnamon";
    case KeyDesktop::Mate: return "MATE";
    case KeyDesktop::Xfce: return "Xfce";
    case KeyDesktop::Kde: return "KDE Plasma";
    case KeyDesktop::Other: break;
  }
  return "";
}

std::vector<std::string> desktopKeySchemas(KeyDesktop desktop) {
  switch (desktop) {
    case KeyDesktop::Gnome:
      return {"org.gnome.desktop.wm.keybindings", "org.gnome.shell.keybindings", "org.gnome.mutter.keybindings",
              "org.gnome.mutter.wayland.keybindings", "org.gnome.settings-daemon.plugins.media-keys"};
    case KeyDesktop::Cinnamon:
      return {"org.cinnamon.desktop.keybindings.wm", "org.cinnamon.desktop.keybindings.media-keys",
              "org.cinnamon.desktop.keybindings"};
    case KeyDesktop::Mate:
      return {"org.mate.Marco.window-keybindings", "org.mate.Marco.global-keybindings",
              "org.mate.SettingsDaemon.plugins.media-keys"};
    case KeyDesktop::Xfce:
    case KeyDesktop::Kde:
    case KeyDesktop::Other: break;
  }
  return {};
}

std::optional<CustomShortcutStore> customShortcutStore(KeyDesktop desktop) {
  switch (desktop) {
    case KeyDesktop::Gnome:
      return CustomShortcutStore{"org.gnome.settings-daemon.plugins.media-keys",
                                 "custom-keybindings",
                                 "org.gnome.settings-daemon.plugins.media-keys.custom-keybinding",
                                 "command",
                                 "/org/gnome/settings-daemon/plugins/media-keys/custom-keybindings/tidewick/",
                                 "/org/gnome/settings-daemon/plugins/media-keys/custom-keybindings/tidewick/",
                                 false,
                                 ""};
    case KeyDesktop::Cinnamon:
      return CustomShortcutStore{"org.cinnamon.desktop.keybindings",
                                 "custom-list",
                                 "org.cinnamon.desktop.keybindings.custom-keybinding",
                                 "command",
                                 "/org/cinnamon/desktop/keybindings/custom-keybindings/tidewick/",
                                 "tidewick",
                                 true,
                                 "/org/cinnamon/desktop/keybindings/custom-keybindings/"};
    case KeyDesktop::Mate:
      return CustomShortcutStore{
          "", "",    "org.mate.control-center.keybinding", "action", "/org/mate/desktop/keybindings/tidewick/",
          "", false, "/org/mate/desktop/keybindings/"};
    case KeyDesktop::Xfce:
    case KeyDesktop::Kde:
    case KeyDesktop::Other: break;
  }
  return std::nullopt;
}

std::string customShortcutPath(const CustomShortcutStore& store, std::string_view entry) {
  if (!store.entriesAreNames) return std::string(entry);
  return store.folder + std::string(entry) + "/";
}

std::optional<std::string> qtKeyAccelerator(int code) {
  const int modifiers = code & kQtModifiers;
  if ((modifiers & ~(kQtShift | kQtControl | kQtAlt | kQtMeta)) != 0) return std::nullopt;
  const std::optional<std::string> name = qtKeyName(code & ~kQtModifiers);
  if (!name) return std::nullopt;
  KeyCombination key;
  key.shift = (modifiers & kQtShift) != 0;
  key.control = (modifiers & kQtControl) != 0;
  key.alt = (modifiers & kQtAlt) != 0;
  key.super = (modifiers & kQtMeta) != 0;
  key.key = *name;
  return acceleratorText(key);
}

bool sameKey(std::string_view a, std::string_view b) {
  const std::optional<std::string> first = comparable(a);
  return first && first == comparable(b);
}

std::optional<DesktopKeyUse> desktopKeyUse(const KeyCombination& key, KeyDesktop desktop,
                                           const std::vector<DesktopKeyList>& lists) {
  const std::string ours = acceleratorText(key);
  for (const DesktopKeyList& list : lists) {
    for (const std::string& accelerator : list.accelerators) {
      if (sameKey(accelerator, ours)) return DesktopKeyUse{desktop, list.action, list.custom};
    }
  }
  return std::nullopt;
}

std::string desktopKeyUseText(std::string_view label, const DesktopKeyUse& use) {
  const std::string key(label);
  const std::string desktop = keyDesktopName(use.desktop);
  if (const std::optional<Deed> deed = deedOf(use)) {
    switch (*deed) {
      // TRANSLATORS: %1$s is a key, "Alt+Space"; %2$s the desktop, "GNOME".
      case Deed::WindowMenu: return formatText(_("%1$s opens %2$s's window menu"), key.c_str(), desktop.c_str());
      case Deed::SwitchWindows:
        // TRANSLATORS: %1$s is a key, "Alt+Tab"; %2$s the desktop, "GNOME".
        return formatText(_("%1$s switches windows in %2$s"), key.c_str(), desktop.c_str());
      case Deed::RunDialog:
        // TRANSLATORS: %1$s is a key, "Alt+F2"; %2$s the desktop, "GNOME".
        return formatText(_("%1$s opens %2$s's command prompt"), key.c_str(), desktop.c_str());
      case Deed::Overview:
        // TRANSLATORS: %1$s is a key, "Super+A"; %2$s the desktop, "GNOME".
        return formatText(_("%1$s opens %2$s's overview"), key.c_str(), desktop.c_str());
      case Deed::InputSource:
        // TRANSLATORS: %1$s is a key, "Super+Space"; %2$s the desktop, "GNOME".
        return formatText(_("%1$s switches the keyboard layout in %2$s"), key.c_str(), desktop.c_str());
      case Deed::CloseWindow:
        // TRANSLATORS: %1$s is a key, "Alt+F4"; %2$s the desktop, "GNOME".
        return formatText(_("%1$s closes windows in %2$s"), key.c_str(), desktop.c_str());
      case Deed::Terminal:
        // TRANSLATORS: %1$s is a key, "Ctrl+Alt+T"; %2$s the desktop, "GNOME".
        return formatText(_("%1$s opens a terminal in %2$s"), key.c_str(), desktop.c_str());
    }
  }
  // TRANSLATORS: %1$s is a key, "Ctrl+Alt+T"; %2$s the desktop, "GNOME"; %3$s the shortcut's name in the desktop's
  // settings, "Terminal" or "activate-window-menu".
  return formatText(_("%1$s is %2$s's shortcut for “%3$s”"), key.c_str(), desktop.c_str(), use.action.c_str());
}

}  // namespace tidewick
