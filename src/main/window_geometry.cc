#include "main/window_geometry.h"
