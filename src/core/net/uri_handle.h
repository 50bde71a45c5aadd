// The owning handle for GUri, for the code that builds and takes apart URLs.
#pragma once

#include <glib.h>

#include <memory>
#include <string>
#include <string_view>

#include "handles/glib_handle.h"

namespace tidewick {

using UriPtr = Handle<GUri, g_uri_unref>;

/// A list of URIs; the nodes and the URIs are owned.
inline void freeUriList(GSList* uris) { g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref)); }
using UriListPtr = Handle<GSList, freeUriList>;

/// Parses an absolute URL with its escapes kept, so that a "%2F" in a path stays data and never becomes a
/// separator. Null when the text is not an absolute URL.
inline UriPtr parseEncodedUri(std::string_view text) {
  const std::string copy(text);
  return UriPtr(g_uri_parse(copy.c_str(), G_URI_FLAGS_ENCODED, nullptr));
}

}  // namespace tidewick
