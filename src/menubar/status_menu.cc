#include "menubar/status_menu.h"
