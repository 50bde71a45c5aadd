// The memory port on glibc's allocator.
#pragma once

#include "app/ports.h"

namespace tidewick::gtk {

class GlibcMemory : public Memory {
 public:
  void returnFreed() override;
};

}  // namespace tidewick::gtk
