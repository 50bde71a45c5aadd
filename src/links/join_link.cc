#include "links/join_link.h"
