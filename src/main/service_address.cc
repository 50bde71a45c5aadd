#include "main/service_address.h"
