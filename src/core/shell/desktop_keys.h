// The desktop's own keyboard settings: which desktop's settings apply, whether a key is one the desktop uses
// itself, and the words for what it does with it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/hot_key_setting.h"

namespace tidewick {

/// The desktops whose key settings are read.
enum class KeyDesktop { Gnome, Cinnamon, Mate, Xfce, Kde, Other };

/// Which desktop's key settings apply, from XDG_CURRENT_DESKTOP (a colon-separated list, most specific first):
/// "ubuntu:GNOME" and "GNOME-Classic:GNOME" are GNOME, "X-Cinnamon" Cinnamon, "MATE", "XFCE", "KDE" KDE Plasma. The
/// first name known wins, so "Budgie:GNOME" reads GNOME's.
KeyDesktop keyDesktop(std::string_view currentDesktop);

/// The desktop's own name, as the notice says it ("GNOME", "Cinnamon", "MATE", "Xfce", "KDE Plasma"); "" for Other.
std::string keyDesktopName(KeyDesktop desktop);

/// The GSettings schemas that hold the desktop's own keys, most important first; none for Xfce (its keys are in
/// xfconf), KDE Plasma (kglobalaccel holds them) and Other.
std::vector<std::string> desktopKeySchemas(KeyDesktop desktop);

/// Where a desktop's GSettings keep custom shortcuts: a list naming them, and one relocatable schema per shortcut.
struct CustomShortcutStore {
  /// The schema and key of the list (an array of strings); "" where the desktop keeps no list (MATE reads every
  /// shortcut under one folder).
  std::string listSchema;
  std::string listKey;
  /// The relocatable schema of one shortcut, and its key that holds the command ("command"; MATE's "action").
  std::string entrySchema;
  std::string commandKey;
  /// Tidewick's own shortcut: its path, and what the list holds for it (the path on GNOME, a name on Cinnamon).
  std::string ourPath;
  std::string ourListEntry;
  /// Whether list entries are names under `folder` (Cinnamon) rather than paths (GNOME).
  bool entriesAreNames = false;
  std::string folder;

  bool operator==(const CustomShortcutStore&) const = default;
};

/// The desktop's custom shortcuts in GSettings; nothing where they are not kept there (Xfce keeps them in xfconf,
/// KDE Plasma in its own files).
std::optional<CustomShortcutStore> customShortcutStore(KeyDesktop desktop);

/// The path of the shortcut the list names with `entry`: the entry itself where it is a path, else under the
/// store's folder ("custom0" → "/org/cinnamon/desktop/keybindings/custom-keybindings/custom0/").
std::string customShortcutPath(const CustomShortcutStore& store, std::string_view entry);

/// One setting of the desktop's keys: the action (the setting's key, "activate-window-menu"; a custom shortcut's
/// name; a command Xfce runs) and the keys bound to it, in the desktop's accelerator syntax ("<Alt>space",
/// "<Primary><Alt>t"); an empty list, "" and "disabled" bind nothing.
struct DesktopKeyList {
  std::string action;
  std::vector<std::string> accelerators;
  /// A shortcut the user made (its name is the action) or a command the desktop runs, not one of the desktop's own
  /// actions.
  bool custom = false;

  bool operator==(const DesktopKeyList&) const = default;
};

/// What the desktop does with a key.
struct DesktopKeyUse {
  KeyDesktop desktop = KeyDesktop::Other;
  std::string action;
  bool custom = false;

  bool operator==(const DesktopKeyUse&) const = default;
};

/// A key as KDE's kglobalaccel gives it (a Qt key code: the key's code with Shift 0x02000000, Control 0x04000000,
/// Alt 0x08000000 and Meta 0x10000000 added) in the accelerator syntax readAccelerator reads: 0x08000020 (Alt and
/// Space) → "<Alt>space", 0x14000054 → "<Control><Super>t", 0x01000031 → "F2". Nothing for 0 (no key), a keypad
/// key, a modifier alone and a code not known here.
std::optional<std::string> qtKeyAccelerator(int code);

/// Whether two accelerators are the same key: modifiers as readAccelerator reads them (<Mod1> is <Alt>, <Primary>
/// is <Control>), the key's name in any case ("<Alt>Space" is "<Alt>space"). False when either cannot be read.
bool sameKey(std::string_view a, std::string_view b);

/// The first setting of `lists` that binds `key` on `desktop`, nothing when the desktop leaves the key free.
std::optional<DesktopKeyUse> desktopKeyUse(const KeyCombination& key, KeyDesktop desktop,
                                           const std::vector<DesktopKeyList>& lists);

/// What the desktop does with the key named `label`: "Alt+Space opens GNOME's window menu"; a setting without words
/// of its own is named: "Ctrl+Alt+T is GNOME's shortcut for “Terminal”".
std::string desktopKeyUseText(std::string_view label, const DesktopKeyUse& use);

}  // namespace tidewick
