#include "tasks/task_decoder.h"
