// Telling the user, once, that the hot key cannot be had: when to tell, and what to say.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "shell/desktop_keys.h"
#include "shell/hot_key_outcome.h"
#include "shell/hot_key_way.h"

namespace tidewick {

/// What the user was told could not be had: the key (an accelerator) and the desktop it was on.
struct HotKeyNotice {
  std::string accelerator;
  std::string desktop;

  bool operator==(const HotKeyNotice&) const = default;
};

struct NoticeDecision {
  /// Whether to tell the user now.
  bool tell = false;
  /// What is kept for the next time; nothing forgets what was told.
  std::optional<HotKeyNotice> keep;

  bool operator==(const NoticeDecision&) const = default;
};

/// Whether to tell the user that `accelerator` cannot be had on `desktop`, given what was told before (`told`, kept
/// between runs). A key that cannot be had is told once for that key and desktop; it is told again only after the
/// key changed, or was had in between (a key had, or no hot key at all, forgets what was told).
NoticeDecision decideHotKeyNotice(const std::optional<HotKeyNotice>& told, std::string_view accelerator,
                                  std::string_view desktop, HotKeyOutcome outcome);

/// The notice's words: what is taken, and what to do about it.
struct HotKeyNoticeText {
  std::string title;
  std::string body;

  bool operator==(const HotKeyNoticeText&) const = default;
};

/// The notice for the key named `label` ("Alt+Space") that could not be had for `outcome` (not Had).
HotKeyNoticeText hotKeyNoticeText(std::string_view label, HotKeyOutcome outcome);

/// The notice where more is known: what the desktop itself does with the key (`use`, for Taken), and which way the
/// key can work here (a desktop that runs Tidewick with a shortcut of its own is offered that, for NoPortal).
HotKeyNoticeText hotKeyNoticeText(std::string_view label, HotKeyOutcome outcome,
                                  const std::optional<DesktopKeyUse>& use, HotKeyWay way);

/// The same notice as one line for standard error, where no notification server shows it.
std::string hotKeyNoticeLine(const HotKeyNoticeText& text);

/// The notice's button, which opens the hot key chooser.
std::string chooseKeyButtonText();

}  // namespace tidewick
