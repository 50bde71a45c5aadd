#include "startup/rendering_mode.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <string_view>

namespace tidewick {
namespace {

// WebKit reads its two switches as "set to anything but 0".
bool webkitSwitchOn(const std::optional<std::string>& value) { return value && *value != "0"; }

// Mesa's boolean environment reading: these spellings are true, anything else leaves the default (false).
bool mesaFlagOn(const std::optional<std::string>& value) {
  if (!value) return false;
  constexpr std::array<std::string_view, 4> kTrue{"1", "true", "y", "yes"};
  return std::find(kTrue.begin(), kTrue.end(), *value) != kTrue.end();
}

bool softwareGalliumDriver(const std::optional<std::string>& value) {
  constexpr std::array<std::string_view, 3> kSoftware{"llvmpipe", "softpipe", "swr"};
  return value && std::find(kSoftware.begin(), kSoftware.end(), *value) != kSoftware.end();
}

// Render nodes of drivers that only move buffers and draw nothing: Mesa falls back to llvmpipe on them. A
// driver not known here counts as a GPU, so an unfamiliar machine keeps the engine's default.
bool rendersNothing(const std::string& driver) { return driver == "vgem" || driver == "vkms"; }

}  // namespace

Compositing chooseCompositing(const RenderingFacts& facts) {
  if (webkitSwitchOn(facts.disableCompositing)) return Compositing::Off;
  if (webkitSwitchOn(facts.forceCompositing)) return Compositing::EngineDefault;
  if (mesaFlagOn(facts.libglAlwaysSoftware) || softwareGalliumDriver(facts.galliumDriver)) return Compositing::Off;
  const bool gpu = std::any_of(facts.renderNodeDrivers.begin(), facts.renderNodeDrivers.end(),
                               [](const std::string& driver) { return !rendersNothing(driver); });
  return gpu ? Compositing::EngineDefault : Compositing::Off;
}

std::vector<EngineSwitch> engineSwitches(Compositing compositing,
                                         const std::function<bool(std::string_view name)>& userHasSet) {
  std::vector<EngineSwitch> wanted{{"WEBKIT_DISABLE_MEMORY_PRESSURE_MONITOR", "1"}};
  if (compositing == Compositing::Off) {
    wanted.push_back({"WEBKIT_DISABLE_DMABUF_RENDERER", "1"});
    wanted.push_back({"GDK_GL", "disable"});
    wanted.push_back({"WEBKIT_WEB_RENDER_DEVICE_FILE", std::string(kNoRenderDevice)});
    wanted.push_back({"GTK_OVERLAY_SCROLLING", "0"});
  }
  std::erase_if(wanted, [&](const EngineSwitch& engineSwitch) { return userHasSet(engineSwitch.name); });
  return wanted;
}

std::vector<std::string> switchesOutsideSandbox(const std::vector<std::string>& set) {
  std::vector<std::string> takenBack;
  std::copy_if(set.begin(), set.end(), std::back_inserter(takenBack),
               [](const std::string& name) { return name == "WEBKIT_WEB_RENDER_DEVICE_FILE"; });
  return takenBack;
}

}  // namespace tidewick
