#include "web/command_line.h"
