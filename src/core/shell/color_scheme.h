// The desktop's light or dark style, as the Settings portal's appearance setting gives it.
#pragma once

#include <glib.h>

#include <optional>
#include <string_view>

namespace tidewick {

enum class ColorScheme { Light, Dark };

/// Where the portal keeps the setting.
inline constexpr std::string_view kAppearanceNamespace = "org.freedesktop.appearance";
inline constexpr std::string_view kColorSchemeKey = "color-scheme";

/// The scheme a `color-scheme` value asks for: 1 (prefer dark) is dark, 0 (no preference) and 2 (prefer light)
/// are light. The value may come wrapped in variants (the portal's older Read wraps it in one more); anything but a
/// 32-bit unsigned number inside, or a number with no meaning yet, asks for nothing and the toolkit's own setting
/// stands.
std::optional<ColorScheme> colorSchemeFromSetting(GVariant* value);

/// What the portal's adapter does next.
struct ColorSchemeStep {
  enum class Action {
    Nothing,
    /// Ask the portal's ReadOne for the setting.
    AskReadOne,
    /// Ask the portal's older Read, for portals without ReadOne.
    AskRead,
    /// Apply `scheme`.
    Apply,
  };
  Action action = Action::Nothing;
  ColorScheme scheme = ColorScheme::Light;

  bool operator==(const ColorSchemeStep&) const = default;
};

/// Why a read of the setting failed: the portal has no such method, or anything else (no portal, no such setting).
enum class ColorSchemeReadFailure { UnknownMethod, Other };

/// The order in which the portal's answers count. The setting is read once, with ReadOne, falling back to the older
/// Read on a portal that does not know ReadOne; its changes are signalled from then on, and the adapter subscribes
/// to them before the first read so that none is missed. A change is newer than any read: a read that answers after
/// a change was signalled is ignored, and no fallback read is asked for then. A value that asks for no scheme is
/// not applied, and the toolkit's own setting stands.
class ColorSchemeFollower {
 public:
  /// Subscribed to changes: the first read.
  ColorSchemeStep started();
  /// A read answered with the scheme its value asks for.
  ColorSchemeStep readAnswered(std::optional<ColorScheme> scheme);
  ColorSchemeStep readFailed(ColorSchemeReadFailure failure);
  /// The desktop signalled a change of the setting, to the scheme its value asks for.
  ColorSchemeStep changeSignalled(std::optional<ColorScheme> scheme);

 private:
  bool changeSeen = false;
  bool fellBack = false;
};

}  // namespace tidewick
