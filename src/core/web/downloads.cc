#include "web/downloads.h"

#include "text/translation.h"

namespace tidewick {
namespace {

// The body's pattern: the file's name ("%s") and why the download failed.
const char* failureBody(DownloadFailure failure) {
  switch (failure) {
    // TRANSLATORS: the body of "Download failed"; %s is the file's name.
    case DownloadFailure::Network: return _("%s: the connection was lost.");
    // TRANSLATORS: the body of "Download failed"; %s is the file's name.
    case DownloadFailure::Destination: return _("%s: the file could not be written there.");
    case DownloadFailure::Cancelled:
    case DownloadFailure::Other: break;
  }
  // TRANSLATORS: the body of "Download failed" when nothing more is known; %s is the file's name.
  return _("%s: the download stopped before the end.");
}

}  // namespace

DownloadNotice downloadFinishedNotice(std::string_view fileName) {
  return DownloadNotice{_("Download finished"), std::string(fileName)};
}

DownloadNotice downloadFailedNotice(std::string_view fileName, DownloadFailure failure) {
  return DownloadNotice{_("Download failed"), fillIn(failureBody(failure), fileName)};
}

bool toldOfFailure(DownloadFailure failure) { return failure != DownloadFailure::Cancelled; }

std::string fileNameOf(std::string_view path) {
  while (path.size() > 1 && path.ends_with('/')) path.remove_suffix(1);
  const std::size_t slash = path.rfind('/');
  if (slash == std::string_view::npos || slash + 1 == path.size()) return std::string(path);
  return std::string(path.substr(slash + 1));
}

// TRANSLATORS: a button of "Download finished": opens the file in its application.
std::string openButtonText() { return _("Open"); }

// TRANSLATORS: a button of "Download finished": shows the file in the file manager.
std::string showInFolderButtonText() { return _("Show in Folder"); }

}  // namespace tidewick
