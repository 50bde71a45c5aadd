// The owning-handle template, for whatever a C library hands over to be freed with a function of its own.
#pragma once

#include <memory>

namespace tidewick {

/// Frees a pointer with the library function that owns its kind, e.g. `FreeWith<g_bytes_unref>`.
template <auto free>
struct FreeWith {
  template <typename T>
  void operator()(T* pointer) const {
    free(pointer);
  }
};

/// A unique owner of a `T*` that `free` releases: `Handle<GBytes, g_bytes_unref>`.
template <typename T, auto free>
using Handle = std::unique_ptr<T, FreeWith<free>>;

}  // namespace tidewick
