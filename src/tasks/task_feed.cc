#include "tasks/task_feed.h"
