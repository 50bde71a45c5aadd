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

}  // namespace tidewick
