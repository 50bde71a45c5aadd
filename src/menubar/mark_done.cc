#include "menubar/mark_done.h"
