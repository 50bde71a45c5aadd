// The "Mark done" request to the task API.
#pragma once

#include <optional>
#include <string_view>

#include "net/http.h"

namespace tidewick {

/// POST `home` + "api/tasks/" + `taskId` (escaped for a path; a "/" in the id stays a separator) with the headers
/// Cookie (sent even when empty), X-Vesk: 1 and Content-Type: application/json and the body
/// {"kind":"status","value":"Done"}. Absent when `home` is not an absolute URL, and when the id is empty or has a
/// "." or ".." segment: the HTTP stack drops such segments, and the request would then reach another path of the
/// service ("../../signin") with the session cookie.
std::optional<HttpRequest> markDoneRequest(std::string_view home, std::string_view taskId,
                                           std::string_view cookieHeader);

}  // namespace tidewick
