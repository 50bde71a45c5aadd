#include "web/navigation_rules.h"
