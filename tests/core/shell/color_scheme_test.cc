/*
 * Checks how the desktop's light or dark setting is read and then followed. colorSchemeFromSetting
 * turns a settings value into a scheme or into nothing; ColorSchemeFollower takes such results as
 * events and returns the next step to take. The tests therefore need no running portal: one builds
 * values from text, the other plays lists of events to a follower and compares its steps.
 */
#include "shell/color_scheme.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <vector>

#include "handles/glib_handle.h"

namespace tidewick {

// Beside the type, where GoogleTest finds it for failure messages.
std::ostream& operator<<(std::ostream& out, const ColorSchemeStep& step) {
  // There is no default case, so a compiler can warn when an Action is added without its text; the
  // return after the switch covers a value outside the enumerators.
  switch (step.action) {
    case ColorSchemeStep::Action::Nothing: return out << "nothing";
    case ColorSchemeStep::Action::AskReadOne: return out << "ask ReadOne";
    case ColorSchemeStep::Action::AskRead: return out << "ask Read";
    case ColorSchemeStep::Action::Apply:
      return out << "apply " << (step.scheme == ColorScheme::Dark ? "dark" : "light");
  }
  return out;
}

namespace {

// The value as the portal sends it, written in GVariant's text format: ReadOne and SettingChanged give the number
// in a variant, Debian 12's Read in one more.
TEST(ColorSchemeTest, ASettingValueMeansAScheme) {
  struct Row {
    const char* name;
    const char* value;
    std::optional<ColorScheme> scheme;
  };
  // Wrapping and type are judged apart: up to two variant layers are peeled off, five are too
  // many, and what remains must be a uint32. An int32 or a byte is refused even though it holds
  // the number for dark. 0 and 2 both give light, but 3 gives no scheme rather than passing for
  // light.
  const Row rows[] = {
      {"prefer dark", "<uint32 1>", ColorScheme::Dark},
      {"no preference", "<uint32 0>", ColorScheme::Light},
      {"prefer light", "<uint32 2>", ColorScheme::Light},
      {"prefer dark, wrapped once more by Read", "<<uint32 1>>", ColorScheme::Dark},
      {"prefer light, wrapped once more by Read", "<<uint32 2>>", ColorScheme::Light},
      {"the bare number", "uint32 1", ColorScheme::Dark},
      {"a value with no meaning yet", "<uint32 3>", std::nullopt},
      {"the largest number", "<uint32 4294967295>", std::nullopt},
      {"a signed number", "<int32 1>", std::nullopt},
      {"a byte", "<byte 1>", std::nullopt},
      {"text", "<'prefer-dark'>", std::nullopt},
      {"a flag", "<true>", std::nullopt},
      {"a tuple holding the number", "<(uint32 1,)>", std::nullopt},
      {"wrapped past any portal", "<<<<<uint32 1>>>>>", std::nullopt},
  };
  for (const auto& [name, text, scheme] : rows) {
    // GLib returns a floating reference, and sinking it gives VariantPtr a reference of its own to
    // hold. The text must be valid, as g_variant_new_parsed aborts on a syntax error instead of
    // returning null; uint32 is spelled out because a bare number is read as int32.
    const VariantPtr value{g_variant_ref_sink(g_variant_new_parsed(text))};
    EXPECT_EQ(colorSchemeFromSetting(value.get()), scheme) << name;
  }
  EXPECT_EQ(colorSchemeFromSetting(nullptr), std::nullopt) << "no answer";
}

// The portal's answers as they arrive, each with the step expected after it: ReadOne first, Read only where the
// portal does not know ReadOne, and a signalled change newer than any read.
TEST(ColorSchemeFollowerTest, ReadsOnceAndAChangeBeatsAnEarlierRead) {
  enum class Kind { Answered, Failed, Changed };
  struct Event {
    Kind kind;
    std::optional<ColorScheme> scheme;  // what an answer or a change asks for
    // Matters for Failed events alone; the helpers for the other kinds fill in Other, which the
    // loop does not pass on.
    ColorSchemeReadFailure failure = ColorSchemeReadFailure::Other;
    ColorSchemeStep expected;
  };
  struct Row {
    const char* name;
    std::vector<Event> events;
  };
  using A = ColorSchemeStep::Action;
  const ColorScheme dark = ColorScheme::Dark;
  const ColorScheme light = ColorScheme::Light;
  const ColorSchemeStep nothing{};
  const ColorSchemeStep askRead{A::AskRead};
  const ColorSchemeStep applyDark{A::Apply, dark};
  const ColorSchemeStep applyLight{A::Apply, light};
  const auto answered = [](std::optional<ColorScheme> scheme, ColorSchemeStep expected) {
    return Event{Kind::Answered, scheme, ColorSchemeReadFailure::Other, expected};
  };
  const auto failed = [](ColorSchemeReadFailure failure, ColorSchemeStep expected) {
    return Event{Kind::Failed, std::nullopt, failure, expected};
  };
  const auto changed = [](std::optional<ColorScheme> scheme, ColorSchemeStep expected) {
    return Event{Kind::Changed, scheme, ColorSchemeReadFailure::Other, expected};
  };
  constexpr ColorSchemeReadFailure unknownMethod = ColorSchemeReadFailure::UnknownMethod;
  constexpr ColorSchemeReadFailure other = ColorSchemeReadFailure::Other;
  // Two facts carry over from event to event. Once Read has been asked, a second UnknownMethod
  // ends the matter instead of asking again. Once a change has come, the answer or failure of a
  // read yields nothing, even if the change itself had no scheme to apply.
  const Row rows[] = {
      {"ReadOne answers dark", {answered(dark, applyDark)}},
      {"ReadOne answers light, then changes follow",
       {answered(light, applyLight), changed(dark, applyDark), changed(light, applyLight)}},
      {"ReadOne answers a value with no meaning", {answered(std::nullopt, nothing)}},
      {"no ReadOne: Read is asked and its answer applied", {failed(unknownMethod, askRead), answered(dark, applyDark)}},
      {"no ReadOne and no Read: asked once only", {failed(unknownMethod, askRead), failed(unknownMethod, nothing)}},
      {"no ReadOne, Read fails otherwise", {failed(unknownMethod, askRead), failed(other, nothing)}},
      {"no portal or no such setting: nothing more", {failed(other, nothing)}},
      {"no portal, yet a change comes", {failed(other, nothing), changed(dark, applyDark)}},
      {"a change before ReadOne answers: the answer is older", {changed(dark, applyDark), answered(light, nothing)}},
      {"a change before Read answers: the answer is older",
       {failed(unknownMethod, askRead), changed(light, applyLight), answered(dark, nothing)}},
      {"a change before ReadOne fails: no Read is needed", {changed(dark, applyDark), failed(unknownMethod, nothing)}},
      {"a change with no meaning still makes the read older",
       {changed(std::nullopt, nothing), answered(dark, nothing)}},
  };
  for (const auto& [name, events] : rows) {
    // The follower remembers earlier events, so each row gets a new one. started() comes first
    // because its step, AskReadOne, is the question a row's first answer or failure replies to.
    ColorSchemeFollower follower;
    EXPECT_EQ(follower.started(), ColorSchemeStep{A::AskReadOne}) << name;
    int number = 0;
    for (const auto& [kind, scheme, failure, expected] : events) {
      ++number;
      ColorSchemeStep step;
      // A Kind added without a case here would leave step at its default, which passes unnoticed
      // wherever nothing is expected.
      switch (kind) {
        case Kind::Answered: step = follower.readAnswered(scheme); break;
        case Kind::Failed: step = follower.readFailed(failure); break;
        case Kind::Changed: step = follower.changeSignalled(scheme); break;
      }
      EXPECT_EQ(step, expected) << name << ", event " << number;
    }
  }
}

}  // namespace
}  // namespace tidewick
