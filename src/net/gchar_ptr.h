// The owning handle for text that GLib hands over to be freed with g_free.
#pragma once

#include <glib.h>

#include <memory>

namespace tidewick {

struct GFree {
  void operator()(char* text) const { g_free(text); }
};
using GCharPtr = std::unique_ptr<char, GFree>;

}  // namespace tidewick
