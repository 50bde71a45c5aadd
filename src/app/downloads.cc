// Downloads under way: their progress on the dock's icon, and a notification when each ends.
#include <string>

#include "app/app_delegate.h"

namespace tidewick {

// Without a new progress value, or before the launcher entry exists, the dock is left as it is.
void AppDelegate::showLauncherProgress(const std::optional<LauncherProgress>& progress) {
  if (progress && launcherEntry) launcherEntry->setProgress(*progress);
}

void AppDelegate::downloadProgressed(DownloadId id, double fraction) {
  showLauncherProgress(downloadProgress.progressed(id, fraction));
}

void AppDelegate::downloadFinished(DownloadId id, const std::string& path) {
  showLauncherProgress(downloadProgress.ended(id));
  const DownloadNotice notice = downloadFinishedNotice(fileNameOf(path));
  // The buttons can be pressed after this method has returned, so each action holds its own copy
  // of the path and refers to the desktop itself, which must still exist then.
  Desktop& desktop = ports.desktop;
  ports.desktop.notifyWithButtons(
      "download-" + std::to_string(id), notice.title, notice.body,
      {NotificationButton{openButtonText(), [&desktop, path] { desktop.openFile(path); }},
       NotificationButton{showInFolderButtonText(), [&desktop, path] { desktop.showInFolder(path); }}});
}

void AppDelegate::downloadFailed(DownloadId id, const std::string& fileName, DownloadFailure failure) {
  // The progress bar lets go of the download before the check below, so one the user cancelled
  // leaves the bar too, though no notification follows.
  showLauncherProgress(downloadProgress.ended(id));
  if (!toldOfFailure(failure)) return;
  const DownloadNotice notice = downloadFailedNotice(fileName, failure);
  ports.desktop.notifyWithButtons("download-" + std::to_string(id), notice.title, notice.body, {});
}

}  // namespace tidewick
