// The machine's rendering facts, read once at start, and the engine switches that follow from them.
#pragma once

#include <string>
#include <vector>

#include "startup/rendering_mode.h"

namespace tidewick::desktop {

/// Render nodes under /dev/dri and their kernel drivers from sysfs, and the environment switches. A directory
/// read and a few symlinks: no GL context is created to ask which renderer it would get.
RenderingFacts readRenderingFacts();

/// The rendering choice, and the names of the engine switches this process set in its own environment: programs
/// started from here (the browser) must not inherit them.
struct EngineEnvironment {
  Compositing compositing = Compositing::EngineDefault;
  std::vector<std::string> switchesSet;
};

/// Chooses the rendering mode and sets its engine switches. Runs before GTK starts and before any thread exists:
/// changing the environment is not safe while another thread may read it.
EngineEnvironment prepareEngineEnvironment();

/// Takes back the switches that web content outside its sandbox must not have (switchesOutsideSandbox), once the
/// sandbox is known to be off and before the first web process starts.
void takeBackOutsideSandbox(EngineEnvironment& engine);

}  // namespace tidewick::desktop
