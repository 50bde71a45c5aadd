#include "menubar/chat_script.h"
