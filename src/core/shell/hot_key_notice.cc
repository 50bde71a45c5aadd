#include "shell/hot_key_notice.h"

namespace tidewick {

NoticeDecision decideHotKeyNotice(const std::optional<HotKeyNotice>& told, std::string_view accelerator,
                                  std::string_view desktop, HotKeyOutcome outcome) {
  if (accelerator.empty() || outcome == HotKeyOutcome::Had) return {false, std::nullopt};
  HotKeyNotice now{std::string(accelerator), std::string(desktop)};
  const bool toldAlready = told == now;
  return {!toldAlready, std::move(now)};
}

HotKeyNoticeText hotKeyNoticeText(std::string_view label, HotKeyOutcome outcome) {
  const std::string key(label);
  const std::string advice =
      "Choose another key, or bind the command \"tidewick --toggle\" to a key in your desktop's keyboard settings.";
  switch (outcome) {
    case HotKeyOutcome::Taken:
      return {key + " is taken", "Another program uses " + key + ", so it cannot show and hide Tidewick. " + advice};
    case HotKeyOutcome::NoPortal:
      return {key + " cannot show Tidewick here",
              "This desktop does not let programs have a key of their own (it offers no global shortcuts portal). "
              "Bind the command \"tidewick --toggle\" to a key in your desktop's keyboard settings."};
    case HotKeyOutcome::NotBound:
      return {key + " was not given to Tidewick", "The desktop did not bind " + key + " for Tidewick. " + advice};
    case HotKeyOutcome::Had: break;
  }
  return {};
}

std::string hotKeyNoticeLine(const HotKeyNoticeText& text) { return "tidewick: " + text.title + ". " + text.body; }

}  // namespace tidewick
