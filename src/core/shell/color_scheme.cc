#include "shell/color_scheme.h"

#include "handles/glib_handle.h"

namespace tidewick {

std::optional<ColorScheme> colorSchemeFromSetting(GVariant* value) {
  if (!value) return std::nullopt;
  // A few levels are enough for every portal seen; deeper nesting is not a setting anyone sends.
  constexpr int kMaxWrapping = 4;
  VariantPtr inner{g_variant_ref(value)};
  for (int level = 0; level < kMaxWrapping && g_variant_is_of_type(inner.get(), G_VARIANT_TYPE_VARIANT); ++level) {
    inner.reset(g_variant_get_variant(inner.get()));
  }
  if (!g_variant_is_of_type(inner.get(), G_VARIANT_TYPE_UINT32)) return std::nullopt;
  switch (g_variant_get_uint32(inner.get())) {
    case 0:
    case 2: return ColorScheme::Light;
    case 1: return ColorScheme::Dark;
    default: return std::nullopt;
  }
}

namespace {

ColorSchemeStep applying(std::optional<ColorScheme> scheme) {
  if (!scheme) return {};
  return {ColorSchemeStep::Action::Apply, *scheme};
}

}  // namespace

ColorSchemeStep ColorSchemeFollower::started() { return {ColorSchemeStep::Action::AskReadOne}; }

ColorSchemeStep ColorSchemeFollower::readAnswered(std::optional<ColorScheme> scheme) {
  if (changeSeen) return {};
  return applying(scheme);
}

ColorSchemeStep ColorSchemeFollower::readFailed(ColorSchemeReadFailure failure) {
  if (changeSeen || fellBack || failure != ColorSchemeReadFailure::UnknownMethod) return {};
  fellBack = true;
  return {ColorSchemeStep::Action::AskRead};
}

ColorSchemeStep ColorSchemeFollower::changeSignalled(std::optional<ColorScheme> scheme) {
  changeSeen = true;
  return applying(scheme);
}

}  // namespace tidewick
