// Window size and page zoom arithmetic.
#pragma once

#include <optional>
#include <string_view>

namespace tidewick {

/// The main window's frame name: the group under which its size, and the page zoom beside it, are kept between runs.
inline constexpr std::string_view kMainFrameName = "TidewickMain";

struct Size {
  double width = 0;
  double height = 0;
};

/// The window's content size for the main screen's usable area: 85 % of its width up to 1400 and 90 % of its
/// height up to 950; 1280 x 860 when there is no screen.
Size windowContentSize(std::optional<Size> visibleFrame);

/// The window size kept from an earlier run, fitted into the screen's usable area as it is now (a screen may have
/// shrunk or gone since). Nothing when no size was kept or it is unusable (a side not above zero, not a number).
std::optional<Size> restoredWindowSize(std::optional<Size> saved, std::optional<Size> visibleFrame);

inline constexpr double kZoomStep = 0.1;
inline constexpr double kMaxZoom = 2.0;
inline constexpr double kMinZoom = 0.5;
inline constexpr double kResetZoom = 1.0;

/// One step in or out from the current zoom, clamped to [0.5, 2.0] after the step; no rounding.
double zoomedIn(double current);
double zoomedOut(double current);

/// The zoom to start the page at from the one an earlier run kept: clamped to [0.5, 2.0] as a step is (a hand-edited
/// or older file may hold any number). Nothing when none was kept or it is not a finite number: the page then starts
/// at the engine's own zoom.
std::optional<double> restoredZoom(std::optional<double> kept);

}  // namespace tidewick
