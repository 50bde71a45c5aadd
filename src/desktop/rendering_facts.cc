/*
 * Reads the render nodes' drivers and four environment variables, has a compositing mode chosen
 * from them, and writes the engine switches for that mode into the process environment. The facts
 * are read before a switch is written, so the choice rests on the environment as it was found. The
 * names set travel in EngineEnvironment, from which some are later unset.
 */
#include "desktop/rendering_facts.h"

#include <glib.h>

#include <string>

#include "handles/glib_handle.h"

namespace tidewick::desktop {
namespace {

std::optional<std::string> environment(const char* name) {
  const char* value = g_getenv(name);
  if (!value) return std::nullopt;
  return std::string(value);
}

// /sys/class/drm/renderD128/device/driver -> .../drivers/i915
std::string driverOf(const char* node) {
  GCharPtr link{g_build_filename("/sys/class/drm", node, "device", "driver", nullptr)};
  GCharPtr target{g_file_read_link(link.get(), nullptr)};
  // An unreadable link gives an empty name, so the node still counts in renderNodeDrivers.
  if (!target) return "";
  GCharPtr name{g_path_get_basename(target.get())};
  return name.get();
}

}  // namespace

RenderingFacts readRenderingFacts() {
  RenderingFacts facts;
  // Without a readable /dev/dri the driver list stays empty.
  if (GDir* dri = g_dir_open("/dev/dri", 0, nullptr)) {
    while (const char* entry = g_dir_read_name(dri)) {
      if (g_str_has_prefix(entry, "renderD")) facts.renderNodeDrivers.push_back(driverOf(entry));
    }
    g_dir_close(dri);
  }
  facts.libglAlwaysSoftware = environment("LIBGL_ALWAYS_SOFTWARE");
  facts.galliumDriver = environment("GALLIUM_DRIVER");
  facts.disableCompositing = environment("WEBKIT_DISABLE_COMPOSITING_MODE");
  facts.forceCompositing = environment("WEBKIT_FORCE_COMPOSITING_MODE");
  return facts;
}

EngineEnvironment prepareEngineEnvironment() {
  EngineEnvironment prepared;
  prepared.compositing = chooseCompositing(readRenderingFacts());
  // A variable set to an empty string counts as set too.
  const auto userHasSet = [](std::string_view name) { return g_getenv(std::string(name).c_str()) != nullptr; };
  for (const EngineSwitch& engineSwitch : engineSwitches(prepared.compositing, userHasSet)) {
    g_setenv(engineSwitch.name.c_str(), engineSwitch.value.c_str(), TRUE);
    prepared.switchesSet.push_back(engineSwitch.name);
  }
  return prepared;
}

void takeBackOutsideSandbox(EngineEnvironment& engine) {
  // Other threads run by now. glibc's unsetenv only moves the pointers of its list and frees no string, so a getenv
  // elsewhere meanwhile finds a variable or misses it, and reads no freed memory.
  for (const std::string& name : switchesOutsideSandbox(engine.switchesSet)) {
    g_unsetenv(name.c_str());
    // Dropped from the list as well, so that switchesSet names just the switches still in place.
    std::erase(engine.switchesSet, name);
  }
}

}  // namespace tidewick::desktop
