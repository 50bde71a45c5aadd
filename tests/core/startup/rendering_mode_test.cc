/*
 * Checks how facts about the machine and its environment become settings for the web engine.
 * chooseCompositing reduces RenderingFacts to Off or EngineDefault, engineSwitches turns that
 * choice into variables with values while skipping names the user has set, and
 * switchesOutsideSandbox picks from the names that were set those to be taken back. The
 * environment is passed in as plain data and a predicate, so these tests neither read nor change
 * the variables of the process. Later tests chain the functions to check that the steps fit
 * together.
 */
#include "startup/rendering_mode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace tidewick {
namespace {

// The rows fix an order of precedence: the user's disable switch, then the force switch, then
// Mesa's software settings, then the render nodes.
TEST(ChooseCompositingTest, FollowsTheMachineAndTheUsersSwitches) {
  using enum Compositing;
  using Env = std::optional<std::string>;
  // Unset and set to empty text are distinct inputs, which is why the fields are optionals.
  const Env unset;
  struct Row {
    const char* name;
    std::vector<std::string> renderNodeDrivers;
    Env libglAlwaysSoftware, galliumDriver, disableCompositing, forceCompositing;
    Compositing expected;
  };
  // One driver that is not vgem or vkms is enough for a GPU, so vgem beside nouveau gives
  // EngineDefault. An unreadable driver appears as "" and counts as a GPU, whereas an empty list
  // means no node at all. The value "0" turns a switch off: a disable switch of "0" on i915
  // changes nothing, and a force switch of "0" does not help a machine without a node.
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
    // Filled by position, so the order has to match the struct's. The last four values share one
    // type, and swapping two of them would still compile.
    const RenderingFacts facts{row.renderNodeDrivers, row.libglAlwaysSoftware, row.galliumDriver,
                               row.disableCompositing, row.forceCompositing};
    EXPECT_EQ(chooseCompositing(facts), row.expected) << row.name;
  }
}

TEST(EngineSwitchesTest, FollowTheChoiceAndLeaveTheUsersOwn) {
  using enum Compositing;
  // Name and value are both compared, and the vectors below are compared in order, so these
  // switches must be produced in the sequence in which they are declared here.
  const EngineSwitch monitorOff{"WEBKIT_DISABLE_MEMORY_PRESSURE_MONITOR", "1"};
  const EngineSwitch dmabufOff{"WEBKIT_DISABLE_DMABUF_RENDERER", "1"};
  const EngineSwitch gdkGlOff{"GDK_GL", "disable"};
  const EngineSwitch noRenderDevice{"WEBKIT_WEB_RENDER_DEVICE_FILE", "none"};
  const EngineSwitch classicScrollbars{"GTK_OVERLAY_SCROLLING", "0"};
  struct Row {
    const char* name;
    Compositing compositing;
    // std::less<> lets contains() look up a string_view without building a string first.
    std::set<std::string, std::less<>> userSet;
    std::vector<EngineSwitch> expected;
  };
  // Only the presence of the user's variable counts, not its value. Each one found removes just
  // its own switch and leaves the order of the others: with the user's renderer setting, Off gives
  // four switches instead of five. Under EngineDefault the memory monitor switch is the only one.
  const Row rows[] = {
      {"no compositing: no GL anywhere in this process, classic scrollbars",
       Off,
       {},
       {monitorOff, dmabufOff, gdkGlOff, noRenderDevice, classicScrollbars}},
      {"a GPU composites: GL, the renderer and overlay scrollbars stay", EngineDefault, {}, {monitorOff}},
      {"user's own renderer setting, even 0",
       Off,
       {"WEBKIT_DISABLE_DMABUF_RENDERER"},
       {monitorOff, gdkGlOff, noRenderDevice, classicScrollbars}},
      {"user's own monitor setting",
       Off,
       {"WEBKIT_DISABLE_MEMORY_PRESSURE_MONITOR"},
       {dmabufOff, gdkGlOff, noRenderDevice, classicScrollbars}},
      {"user's own GDK GL flags, render device and scrollbars",
       Off,
       {"GDK_GL", "WEBKIT_WEB_RENDER_DEVICE_FILE", "GTK_OVERLAY_SCROLLING"},
       {monitorOff, dmabufOff}},
      {"user set every one",
       Off,
       {"WEBKIT_DISABLE_MEMORY_PRESSURE_MONITOR", "WEBKIT_DISABLE_DMABUF_RENDERER", "GDK_GL",
        "WEBKIT_WEB_RENDER_DEVICE_FILE", "GTK_OVERLAY_SCROLLING"},
       {}},
      {"an unrelated variable changes nothing", EngineDefault, {"WEBKIT_DISABLE_COMPOSITING_MODE"}, {monitorOff}},
  };
  for (const Row& row : rows) {
    // Captures the row by reference and is used only within this pass of the loop.
    const auto userHasSet = [&](std::string_view name) { return row.userSet.contains(name); };
    EXPECT_EQ(engineSwitches(row.compositing, userHasSet), row.expected) << row.name;
  }
}

// The machine's facts decide, through the choice, whether this process may load a GL driver at all.
TEST(EngineSwitchesTest, GlIsKeptOutOnlyWhereNoGpuRenders) {
  const auto nothingSet = [](std::string_view) { return false; };
  struct Row {
    const char* name;
    std::vector<std::string> renderNodeDrivers;
    std::optional<std::string> libglAlwaysSoftware;
    bool glKeptOut;
  };
  // Traced for vgem alone: the node does not count as a GPU, the choice is Off, and the three
  // switches checked below are present. For i915 they are absent, unless Mesa's software flag is
  // "1".
  const Row rows[] = {
      {"a machine without a GPU", {}, std::nullopt, true},
      {"only a buffer-sharing node", {"vgem"}, std::nullopt, true},
      {"an Intel GPU", {"i915"}, std::nullopt, false},
      {"an AMD GPU beside vgem", {"vgem", "amdgpu"}, std::nullopt, false},
      {"a GPU that Mesa is told not to use", {"i915"}, "1", true},
  };
  for (const Row& row : rows) {
    // The fields are set by name here; those left alone keep their defaults, so no other switch
    // influences the choice.
    RenderingFacts facts;
    facts.renderNodeDrivers = row.renderNodeDrivers;
    facts.libglAlwaysSoftware = row.libglAlwaysSoftware;
    const std::vector<EngineSwitch> switches = engineSwitches(chooseCompositing(facts), nothingSet);
    // Looks at names only, as the exact values are already compared in the previous test.
    const auto has = [&](std::string_view name) {
      return std::any_of(switches.begin(), switches.end(), [&](const EngineSwitch& s) { return s.name == name; });
    };
    // These three have to appear or stay away together. A mixture would block GL in one place and
    // allow it in another.
    EXPECT_EQ(has("GDK_GL"), row.glKeptOut) << row.name;
    EXPECT_EQ(has("WEBKIT_WEB_RENDER_DEVICE_FILE"), row.glKeptOut) << row.name;
    EXPECT_EQ(has("GTK_OVERLAY_SCROLLING"), row.glKeptOut) << row.name;
  }
}

// Outside the sandbox only the render device is taken back, and only where this program set it: what the user set
// stays theirs, and the other switches hold whatever the sandbox.
TEST(EngineSwitchesTest, OutsideTheSandboxTheRenderDeviceIsTakenBack) {
  const auto nothingSet = [](std::string_view) { return false; };
  // switchesOutsideSandbox works on names, so the values are dropped here and the order is kept.
  const auto names = [](const std::vector<EngineSwitch>& switches) {
    std::vector<std::string> set;
    for (const EngineSwitch& engineSwitch : switches) set.push_back(engineSwitch.name);
    return set;
  };
  // Reports only the render device as the user's own. engineSwitches then leaves it out, so it is
  // not among the names set by this program and cannot be taken back.
  const auto userSetDevice = [](std::string_view name) { return name == "WEBKIT_WEB_RENDER_DEVICE_FILE"; };
  struct Row {
    const char* name;
    std::vector<std::string> set;
    std::vector<std::string> expected;
  };
  // The inputs come from engineSwitches itself, so a renamed variable would be noticed. Off
  // supplies five names, of which the device alone is returned; EngineDefault supplies just the
  // monitor switch, which stays, so the result is empty.
  const Row rows[] = {
      {"no GPU: the device", names(engineSwitches(Compositing::Off, nothingSet)), {"WEBKIT_WEB_RENDER_DEVICE_FILE"}},
      {"a GPU: nothing", names(engineSwitches(Compositing::EngineDefault, nothingSet)), {}},
      {"the user's own device stays", names(engineSwitches(Compositing::Off, userSetDevice)), {}},
      {"nothing set", {}, {}},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(switchesOutsideSandbox(row.set), row.expected) << row.name;
  }
}

}  // namespace
}  // namespace tidewick
