// Owning handles for what GLib, GObject and the libraries built on them hand over to be freed.
#pragma once

#include <glib-object.h>

#include <string>

#include "handles/handle.h"

namespace tidewick {

using GCharPtr = Handle<char, g_free>;
using ErrorPtr = Handle<GError, g_error_free>;
using BytesPtr = Handle<GBytes, g_bytes_unref>;
using KeyFilePtr = Handle<GKeyFile, g_key_file_unref>;
/// A NULL-terminated array of strings, each freed with it (g_settings_get_strv).
using StrvPtr = Handle<char*, g_strfreev>;
using VariantPtr = Handle<GVariant, g_variant_unref>;
using HashTablePtr = Handle<GHashTable, g_hash_table_unref>;
using DateTimePtr = Handle<GDateTime, g_date_time_unref>;
using MainLoopPtr = Handle<GMainLoop, g_main_loop_unref>;
/// A list whose nodes are owned; what they point to is not.
using ListPtr = Handle<GList, g_list_free>;
/// A list whose nodes are owned; what they point to is not.
using SListPtr = Handle<GSList, g_slist_free>;
template <typename T>
using ObjectPtr = Handle<T, g_object_unref>;

/// The text of a string that GLib hands over to be freed, freeing it; "" for null.
inline std::string takeString(char* text) {
  const GCharPtr owned{text};
  return owned ? owned.get() : "";
}

}  // namespace tidewick
