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

/// What the web engine is told its render device is when compositing is off: a name that is no DRM node, so that
/// neither this process nor a web process finds a main device (as on a machine without a GPU), and this process
/// does not open a GL display to look for one.
inline constexpr std::string_view kNoRenderDevice = "none";

/// The switches for a compositing choice. WebKit's memory-pressure monitor, which polls /proc in this process for
/// the whole session, is always off. Without compositing nothing in this process draws with GL, so nothing may
/// load a GL driver (a software one maps about 20 MiB of LLVM): the DMA-BUF renderer is off (it only carries
/// composited frames), GDK does not probe GL (GDK_GL=disable), and WebKit is given its render device
/// (kNoRenderDevice) instead of finding it through a GL display. Scrollbars are the classic ones
/// (GTK_OVERLAY_SCROLLING=0): overlay scrollbars show and fade after every load and scroll, and without
/// compositing each step of that repaints the page on the CPU. A variable the user has set, to any value, is left
/// alone.
std::vector<EngineSwitch> engineSwitches(Compositing compositing,
                                         const std::function<bool(std::string_view name)>& userHasSet);

/// The switches of `set` (the names engineSwitches gave and were set) that are taken back when web content runs
/// outside its sandbox: the render device. There, a web process told that there is no render device does not follow
/// the dark style (the page stays light whatever GTK prefers; WebKitGTK 2.50), so WebKit finds its device itself.
std::vector<std::string> switchesOutsideSandbox(const std::vector<std::string>& set);

}  // namespace tidewick
