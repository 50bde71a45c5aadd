/*
 * Grants page permissions and decides on the save prompt for downloads by checking URLs with
 * isServicePage against the given service.
 */
#include "web/page_requests.h"

#include "web/navigation_rules.h"

namespace tidewick {

bool grantsPermission(PermissionKind kind, std::optional<std::string_view> pageUrl, ServiceScope service) {
  switch (kind) {
    case PermissionKind::CameraOrMicrophone:
    case PermissionKind::DeviceList: return isServicePage(pageUrl, service);
    // Other kinds are refused even to the service's own page.
    default: return false;
  }
}

bool downloadAsksWhereToSave(std::optional<std::string_view> pageUrl, std::optional<std::string_view> downloadUrl,
                             ServiceScope service) {
  // An absent download URL must return here, before it is dereferenced below.
  if (!isServicePage(pageUrl, service) || !downloadUrl) return false;
  std::string_view source = *downloadUrl;
  // A blob: URL carries the origin of the page that made it.
  constexpr std::string_view kBlob = "blob:";
  if (source.starts_with(kBlob)) source.remove_prefix(kBlob.size());
  return isServicePage(source, service);
}

}  // namespace tidewick
