/*
 * Stateless arithmetic on window sizes and zoom factors; each result depends on the arguments
 * alone.
 */
#include "shell/window_geometry.h"

#include <algorithm>
#include <cmath>

namespace tidewick {

Size windowContentSize(std::optional<Size> visibleFrame) {
  if (!visibleFrame) return Size{1280, 860};
  // A 1920 x 1080 area gives 1400 x 950, as 1632 and 972 both exceed their caps.
  return Size{std::min(0.85 * visibleFrame->width, 1400.0), std::min(0.9 * visibleFrame->height, 950.0)};
}

std::optional<Size> restoredWindowSize(std::optional<Size> saved, std::optional<Size> visibleFrame) {
  // Written so that NaN fails too.
  if (!saved || !(saved->width > 0) || !(saved->height > 0)) return std::nullopt;
  // Without this check, an area with a zero side would shrink the window to nothing.
  if (!visibleFrame || !(visibleFrame->width > 0) || !(visibleFrame->height > 0)) return saved;
  return Size{std::min(saved->width, visibleFrame->width), std::min(saved->height, visibleFrame->height)};
}

double zoomedIn(double current) { return std::min(current + kZoomStep, kMaxZoom); }

double zoomedOut(double current) { return std::max(current - kZoomStep, kMinZoom); }

std::optional<double> restoredZoom(std::optional<double> kept) {
  // Must precede the clamp, which would let NaN through.
  if (!kept || !std::isfinite(*kept)) return std::nullopt;
  return std::clamp(*kept, kMinZoom, kMaxZoom);
}

}  // namespace tidewick
