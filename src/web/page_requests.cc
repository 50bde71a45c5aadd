#include "web/page_requests.h"

#include "web/navigation_rules.h"

namespace tidewick {

bool grantsPermission(PermissionKind kind, std::optional<std::string_view> pageUrl, std::string_view serviceHost,
                      std::string_view serviceDomain) {
  switch (kind) {
    case PermissionKind::CameraOrMicrophone:
    case PermissionKind::DeviceList: return isServicePage(pageUrl, serviceHost, serviceDomain);
    default: return false;
  }
}

bool downloadAsksWhereToSave(std::optional<std::string_view> pageUrl, std::optional<std::string_view> downloadUrl,
                             std::string_view serviceHost, std::string_view serviceDomain) {
  if (!isServicePage(pageUrl, serviceHost, serviceDomain) || !downloadUrl) return false;
  std::string_view source = *downloadUrl;
  // A blob: URL carries the origin of the page that made it.
  constexpr std::string_view kBlob = "blob:";
  if (source.starts_with(kBlob)) source.remove_prefix(kBlob.size());
  return isServicePage(source, serviceHost, serviceDomain);
}

}  // namespace tidewick
