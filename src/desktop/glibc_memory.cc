#include "desktop/glibc_memory.h"

#include <malloc.h>

namespace tidewick::desktop {

// The whole free pages inside the heap go back (madvise), and the free top of the main arena (main.cc keeps every
// thread on it).
void GlibcMemory::returnFreed() { malloc_trim(0); }

}  // namespace tidewick::desktop
