// The machine's rendering facts, read once at start.
#pragma once

#include "shell/rendering_mode.h"

namespace tidewick::gtk {

/// Render nodes under /dev/dri and their kernel drivers from sysfs, and the environment switches. A directory
/// read and a few symlinks: no GL context is created to ask which renderer it would get.
RenderingFacts readRenderingFacts();

}  // namespace tidewick::gtk
