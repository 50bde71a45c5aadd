/*
 * Sizes a window from the visible screen area and steps a zoom factor within fixed limits.
 */
#include "shell/window_geometry.h"

#include <algorithm>

namespace tidewick {

Size windowContentSize(std::optional<Size> visibleFrame) {
  if (!visibleFrame) return Size{1280, 860};
  // A 1920x1080 frame gives 1400x950, both capped; 1000x800 gives 850x720.
  return Size{std::min(0.85 * visibleFrame->width, 1400.0), std::min(0.9 * visibleFrame->height, 950.0)};
}

double zoomedIn(double current) { return std::min(current + kZoomStep, kMaxZoom); }

double zoomedOut(double current) { return std::max(current - kZoomStep, kMinZoom); }

}  // namespace tidewick
