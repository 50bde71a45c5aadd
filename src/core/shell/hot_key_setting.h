// The hot key the user chose: reading GTK's accelerator syntax, naming the key in texts and to the portal, and the
// chooser's answer to a key pressed in it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tidewick {

/// The setting's default: Alt+Space. The empty text means no hot key.
inline constexpr std::string_view kDefaultHotKey = "<Alt>space";

/// A key with the modifiers held with it, as GTK's accelerator syntax writes it: "<Control><Alt>space" holds Ctrl
/// and Alt, and its key is the X keysym named "space".
struct KeyCombination {
  bool shift = false;
  bool control = false;
  bool alt = false;
  bool super = false;
  /// The keysym's name ("space", "k", "F1", "Page_Up"); a single letter is kept lower-case, as GTK reads it.
  std::string key;

  bool operator==(const KeyCombination&) const = default;
};

/// Reads an accelerator: modifiers in angle brackets in any case (Shift; Control, Ctrl or Primary; Alt or Mod1;
/// Super or Mod4), then a key name of letters, digits and "_". Nothing for the empty text and for anything else
/// (another modifier, no key, a stray character).
std::optional<KeyCombination> readAccelerator(std::string_view accelerator);

/// The accelerator in one spelling: "<Shift><Control><Alt><Super>key", only the modifiers held.
std::string acceleratorText(const KeyCombination& combination);

/// Whether a combination may be a global hot key: a modifier other than Shift is held, so that typing in other
/// programs never meets it.
bool isUsableHotKey(const KeyCombination& combination);

/// The hot key a setting's value stands for: nothing for "" (no hot key); the default for a value that cannot be
/// read or is not usable (a bare key would be taken from every program), as for a missing setting.
std::optional<KeyCombination> effectiveHotKey(std::string_view setting);

/// The key as texts name it, in the desktop's words, modifiers in GTK's order: "Alt+Space", "Shift+Ctrl+K",
/// "Super+Page Up". "" for no hot key.
std::string hotKeyLabel(const std::optional<KeyCombination>& combination);

/// The key as the GlobalShortcuts portal's preferred trigger: "ALT+space", "CTRL+ALT+space", "LOGO+k".
std::string portalTrigger(const KeyCombination& combination);

/// What a key pressed in the hot key chooser does.
enum class ChooserStep {
  /// A modifier alone: the combination is not complete yet.
  Wait,
  /// Tab or Shift+Tab: the focus moves on, as everywhere, so the window's buttons are reached.
  MoveFocus,
  /// Escape: the window closes and the key stays.
  Cancel,
  /// Backspace: no hot key from now on.
  Clear,
  /// A key without a modifier other than Shift: refused, with a word why.
  Refuse,
  /// The combination becomes the hot key.
  Accept,
};

struct ChooserAnswer {
  ChooserStep step = ChooserStep::Wait;
  /// For Accept, the new accelerator.
  std::string accelerator;

  bool operator==(const ChooserAnswer&) const = default;
};

/// The chooser's answer to a key pressed with modifiers held. Escape and Backspace pressed alone cancel and clear,
/// Tab moves on; with Ctrl, Alt or Super they are combinations like any other.
ChooserAnswer chooserAnswer(const KeyCombination& pressed);

/// Why a combination was refused, for the chooser to show.
std::string refusedCombinationText();

}  // namespace tidewick
