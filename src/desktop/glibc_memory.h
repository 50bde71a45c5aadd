// The memory port on glibc's allocator.
#pragma once

#include "app/ports.h"

namespace tidewick::desktop {

class GlibcMemory : public Memory {
 public:
  void returnFreed() override;
};

}  // namespace tidewick::desktop
