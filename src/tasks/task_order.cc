#include "tasks/task_order.h"
