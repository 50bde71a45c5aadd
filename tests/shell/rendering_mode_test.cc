/*
 * Checks two decisions made before rendering starts: whether to composite, and which environment
 * switches to hand the web engine. Both are tested as tables, one row per situation, and neither
 * test touches the real machine or environment. chooseCompositing gets its facts as plain values,
 * while engineSwitches gets a Compositing value and a callback telling which variables the user
 * has set. The row's name is printed on a mismatch, and the loop then goes on to the next row.
 */
#include "shell/rendering_mode.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace tidewick {
namespace {

TEST(ChooseCompositingTest, FollowsTheMachineAndTheUsersSwitches) {
  using enum Compositing;
  using Env = std::optional<std::string>;
  // Kept apart from an empty string, which stands for a variable that is set but has no value.
  const Env unset;
  struct Row {
    const char* name;
    // One driver name per render node: an empty list means no node, while an empty name means a
    // node whose driver could not be read.
    std::vector<std::string> renderNodeDrivers;
    Env libglAlwaysSoftware, galliumDriver, disableCompositing, forceCompositing;
    Compositing expected;
  };
  // The last two rows fix the precedence: with no node, software "1" and force "1" give
  // EngineDefault, but disable "1" and force "1" on i915 give Off.
  const Row rows[] = {
      {"no render node: software GL only", {}, unset, unset, unset, unset, Off},
      {"an Intel GPU", {"i915"}, unset, unset, unset, unset, EngineDefault},
      {"an AMD GPU", {"amdgpu"}, unset, unset, unset, unset, EngineDefault},
      {"a virtual GPU of a VM", {"virtio_gpu"}, unset, unset, unset, unset, EngineDefault},
      {"driver unreadable: counted as a GPU", {""}, unset, unset, unset, unset, EngineDefault},
      {"only a buffer-sharing node (vgem)", {"vgem"}, unset, unset, unset, unset, Off},
      {"only a virtual KMS node (vkms)", {"vkms"}, unset, unset, unset, unset, Off},
      {"vgem beside a real GPU", {"vgem", "nouveau"}, unset, unset, unset, unset, EngineDefault},
      {"Mesa told to render in software", {"i915"}, "1", unset, unset, unset, Off},
      {"Mesa's software flag spelled true", {"i915"}, "true", unset, unset, unset, Off},
      {"Mesa's software flag off", {"i915"}, "0", unset, unset, unset, EngineDefault},
      {"Mesa's software flag empty", {"i915"}, "", unset, unset, unset, EngineDefault},
      {"Gallium on llvmpipe", {"amdgpu"}, unset, "llvmpipe", unset, unset, Off},
      {"Gallium on softpipe", {"amdgpu"}, unset, "softpipe", unset, unset, Off},
      {"Gallium on a hardware driver", {"amdgpu"}, unset, "radeonsi", unset, unset, EngineDefault},
      {"user disables compositing on a GPU", {"i915"}, unset, unset, "1", unset, Off},
      {"user's disable switch set to 0", {"i915"}, unset, unset, "0", unset, EngineDefault},
      {"user forces compositing without a GPU", {}, unset, unset, unset, "1", EngineDefault},
      {"user's force switch set to 0", {}, unset, unset, unset, "0", Off},
      {"force beats Mesa's software flag", {}, "1", unset, unset, "1", EngineDefault},
      {"disable beats force", {"i915"}, unset, unset, "1", "1", Off},
  };
  for (const Row& row : rows) {
    // The four optional strings share one type and go in by position, so swapping two would still
    // compile and test the wrong variable.
    const RenderingFacts facts{row.renderNodeDrivers, row.libglAlwaysSoftware, row.galliumDriver,
                               row.disableCompositing, row.forceCompositing};
    EXPECT_EQ(chooseCompositing(facts), row.expected) << row.name;
  }
}

TEST(EngineSwitchesTest, FollowTheChoiceAndLeaveTheUsersOwn) {
  using enum Compositing;
  const EngineSwitch monitorOff{"WEBKIT_DISABLE_MEMORY_PRESSURE_MONITOR", "1"};
  const EngineSwitch dmabufOff{"WEBKIT_DISABLE_DMABUF_RENDERER", "1"};
  struct Row {
    const char* name;
    Compositing compositing;
    // The transparent comparator lets `contains` take a string_view without building a
    // std::string.
    std::set<std::string, std::less<>> userSet;
    std::vector<EngineSwitch> expected;
  };
  // Vectors compare in order, so where both switches are expected the monitor's must come before
  // the renderer's.
  const Row rows[] = {
      {"no compositing: both off", Off, {}, {monitorOff, dmabufOff}},
      {"engine's default keeps its renderer", EngineDefault, {}, {monitorOff}},
      {"user's own renderer setting, even 0", Off, {"WEBKIT_DISABLE_DMABUF_RENDERER"}, {monitorOff}},
      {"user's own monitor setting", Off, {"WEBKIT_DISABLE_MEMORY_PRESSURE_MONITOR"}, {dmabufOff}},
      {"user set both", Off, {"WEBKIT_DISABLE_MEMORY_PRESSURE_MONITOR", "WEBKIT_DISABLE_DMABUF_RENDERER"}, {}},
      {"an unrelated variable changes nothing", EngineDefault, {"WEBKIT_DISABLE_COMPOSITING_MODE"}, {monitorOff}},
  };
  for (const Row& row : rows) {
    const auto userHasSet = [&](std::string_view name) { return row.userSet.contains(name); };
    EXPECT_EQ(engineSwitches(row.compositing, userHasSet), row.expected) << row.name;
  }
}

}  // namespace
}  // namespace tidewick
