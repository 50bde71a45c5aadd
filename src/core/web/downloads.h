// A download once it is under way: what the user is told when it ends.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tidewick {

/// One download, numbered by the platform as it starts.
using DownloadId = std::uint64_t;

/// Why a download stopped before its end.
enum class DownloadFailure {
  /// The user cancelled it (the save dialog), or the program did: nothing to tell.
  Cancelled,
  /// The connection failed or the server stopped answering.
  Network,
  /// The file could not be written where the user chose.
  Destination,
  Other,
};

/// A notification's title and body.
struct DownloadNotice {
  std::string title;
  std::string body;

  bool operator==(const DownloadNotice&) const = default;
};

/// "Download finished", with the file's name as the body.
DownloadNotice downloadFinishedNotice(std::string_view fileName);

/// "Download failed", with the file's name and the reason in the body.
/// Example: ("report.pdf", Network) gives the body "report.pdf: the connection was lost.".
DownloadNotice downloadFailedNotice(std::string_view fileName, DownloadFailure failure);

/// Whether the user hears of a download that stopped: not of one they cancelled.
bool toldOfFailure(DownloadFailure failure);

/// The last part of a local path, as the notification names the file: "/home/a/Downloads/r.pdf" gives "r.pdf".
std::string fileNameOf(std::string_view path);

/// The finished notice's buttons.
std::string openButtonText();
std::string showInFolderButtonText();

}  // namespace tidewick
