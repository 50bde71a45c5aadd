#include "shell/hot_key_setting.h"

#include <array>
#include <utility>

#include "text/translation.h"

namespace tidewick {
namespace {

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool sameWord(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

bool isKeyNameCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Sets the modifier named `name`; false for a name that is not one of ours.
bool holdModifier(std::string_view name, KeyCombination& combination) {
  if (sameWord(name, "shift")) {
    combination.shift = true;
  } else if (sameWord(name, "control") || sameWord(name, "ctrl") || sameWord(name, "primary")) {
    combination.control = true;
  } else if (sameWord(name, "alt") || sameWord(name, "mod1")) {
    combination.alt = true;
  } else if (sameWord(name, "super") || sameWord(name, "mod4")) {
    combination.super = true;
  } else {
    return false;
  }
  return true;
}

// Keys whose keysym names are words while people read them as the character on the key.
constexpr std::array<std::pair<std::string_view, std::string_view>, 12> kPunctuation{{
    {"plus", "+"},
    {"minus", "-"},
    {"equal", "="},
    {"comma", ","},
    {"period", "."},
    {"slash", "/"},
    {"semicolon", ";"},
    {"apostrophe", "'"},
    {"grave", "`"},
    {"bracketleft", "["},
    {"bracketright", "]"},
    {"backslash", "Backslash"},
}};

std::string keyLabel(std::string_view key) {
  if (key.size() == 1) return std::string(1, upper(key.front()));
  for (const auto& [name, label] : kPunctuation) {
    if (key == name) return std::string(label);
  }
  // "space" → "Space", "Page_Up" → "Page Up", "F1" and "Return" as they are.
  std::string label(key);
  label.front() = upper(label.front());
  for (char& c : label) {
    if (c == '_') c = ' ';
  }
  return label;
}

bool isModifierKey(std::string_view key) {
  for (const std::string_view side : {"_L", "_R"}) {
    if (!key.ends_with(side)) continue;
    const std::string_view base = key.substr(0, key.size() - 2);
    for (const std::string_view modifier : {"Shift", "Control", "Alt", "Meta", "Super", "Hyper"}) {
      if (base == modifier) return true;
    }
  }
  return key == "ISO_Level3_Shift" || key == "ISO_Level5_Shift" || key == "Caps_Lock" || key == "Num_Lock" ||
         key == "Mode_switch";
}

bool noModifiers(const KeyCombination& combination) {
  return !combination.shift && !combination.control && !combination.alt && !combination.super;
}

}  // namespace

std::optional<KeyCombination> readAccelerator(std::string_view accelerator) {
  KeyCombination combination;
  std::string_view rest = accelerator;
  while (rest.starts_with('<')) {
    const std::size_t end = rest.find('>');
    if (end == std::string_view::npos || !holdModifier(rest.substr(1, end - 1), combination)) return std::nullopt;
    rest.remove_prefix(end + 1);
  }
  if (rest.empty()) return std::nullopt;
  for (const char c : rest) {
    if (!isKeyNameCharacter(c)) return std::nullopt;
  }
  combination.key = rest.size() == 1 ? std::string(1, lower(rest.front())) : std::string(rest);
  return combination;
}

std::string acceleratorText(const KeyCombination& combination) {
  std::string text;
  if (combination.shift) text += "<Shift>";
  if (combination.control) text += "<Control>";
  if (combination.alt) text += "<Alt>";
  if (combination.super) text += "<Super>";
  return text + combination.key;
}

bool isUsableHotKey(const KeyCombination& combination) {
  return combination.control || combination.alt || combination.super;
}

std::optional<KeyCombination> effectiveHotKey(std::string_view setting) {
  if (setting.empty()) return std::nullopt;
  const std::optional<KeyCombination> chosen = readAccelerator(setting);
  if (chosen && isUsableHotKey(*chosen)) return chosen;
  return readAccelerator(kDefaultHotKey);
}

std::string hotKeyLabel(const std::optional<KeyCombination>& combination) {
  if (!combination) return "";
  std::string label;
  if (combination->shift) label += "Shift+";
  if (combination->control) label += "Ctrl+";
  if (combination->alt) label += "Alt+";
  if (combination->super) label += "Super+";
  return label + keyLabel(combination->key);
}

std::string portalTrigger(const KeyCombination& combination) {
  std::string trigger;
  if (combination.control) trigger += "CTRL+";
  if (combination.alt) trigger += "ALT+";
  if (combination.shift) trigger += "SHIFT+";
  if (combination.super) trigger += "LOGO+";
  return trigger + combination.key;
}

std::string refusedCombinationText() {
  return _("Hold Ctrl, Alt or Super with the key: without one, the key would be taken from every program.");
}

ChooserAnswer chooserAnswer(const KeyCombination& pressed) {
  if (pressed.key.empty() || isModifierKey(pressed.key)) return {ChooserStep::Wait, ""};
  if (noModifiers(pressed) && pressed.key == "Escape") return {ChooserStep::Cancel, ""};
  if (noModifiers(pressed) && pressed.key == "BackSpace") return {ChooserStep::Clear, ""};
  if (!isUsableHotKey(pressed) && (pressed.key == "Tab" || pressed.key == "ISO_Left_Tab")) {
    return {ChooserStep::MoveFocus, ""};
  }
  if (!isUsableHotKey(pressed)) return {ChooserStep::Refuse, ""};
  return {ChooserStep::Accept, acceleratorText(pressed)};
}

}  // namespace tidewick
