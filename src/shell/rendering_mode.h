// Whether the web view composites its layers through GL, chosen from what the machine offers.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tidewick {

/// What start-up learns about the machine's rendering without creating a GL context.
struct RenderingFacts {
  /// The kernel driver of each DRM render node (/dev/dri/renderD*); "" where it could not be read.
  std::vector<std::string> renderNodeDrivers;
  /// Mesa's switches to its software rasterisers: LIBGL_ALWAYS_SOFTWARE and GALLIUM_DRIVER.
  std::optional<std::string> libglAlwaysSoftware;
  std::optional<std::string> galliumDriver;
  /// WebKit's own switches, WEBKIT_DISABLE_COMPOSITING_MODE and WEBKIT_FORCE_COMPOSITING_MODE.
  std::optional<std::string> disableCompositing;
  std::optional<std::string> forceCompositing;
};

enum class Compositing {
  EngineDefault,  // leave WebKit's hardware acceleration policy alone
  Off,            // never composite: without a GPU, compositing runs on a software GL at a high CPU cost
};

/// Off where no GPU renders (no render node, only nodes of drivers that cannot render, or Mesa told to render in
/// software) or the user disabled compositing; the engine's default where a GPU renders or the user forced
/// compositing. Disabling wins over forcing, as it does inside WebKit.
Compositing chooseCompositing(const RenderingFacts& facts);

/// An environment variable that WebKit reads as it starts, set for this process and its helper processes only.
struct EngineSwitch {
  std::string name;
  std::string value;
  bool operator==(const EngineSwitch&) const = default;
};

/// The switches for a compositing choice. WebKit's memory-pressure monitor, which polls /proc in this process for
/// the whole session, is always off. Without compositing the DMA-BUF renderer is off too: it only carries
/// composited frames, and readying it for a web process costs the UI process a GL display. A variable the user
/// has set, to any value, is left alone.
std::vector<EngineSwitch> engineSwitches(Compositing compositing,
                                         const std::function<bool(std::string_view name)>& userHasSet);

}  // namespace tidewick
