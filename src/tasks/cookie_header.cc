#include "tasks/cookie_header.h"
