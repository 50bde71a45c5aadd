/*
 * Checks what a user is told about downloads: the notice for a finished or failed one, which
 * failures are told at all, and the file name taken from a path. The three are tested apart, each
 * with plain values.
 */
#include "web/downloads.h"

#include <gtest/gtest.h>

namespace tidewick {
namespace {

TEST(DownloadNoticeTest, NamesTheFileAndWhyItFailed) {
  EXPECT_EQ(downloadFinishedNotice("report.pdf"), (DownloadNotice{"Download finished", "report.pdf"}));
  struct Row {
    const char* name;
    DownloadFailure failure;
    DownloadNotice notice;
  };
  // Cancelled has no row here, because toldOfFailure returns false for it below.
  const Row rows[] = {
      {"network", DownloadFailure::Network, {"Download failed", "report.pdf: the connection was lost."}},
      {"destination",
       DownloadFailure::Destination,
       {"Download failed", "report.pdf: the file could not be written there."}},
      {"anything else",
       DownloadFailure::Other,
       {"Download failed", "report.pdf: the download stopped before the end."}},
  };
  for (const auto& [name, failure, notice] : rows) {
    EXPECT_EQ(downloadFailedNotice("report.pdf", failure), notice) << name;
  }
  // A name is text of the server's choosing: taken as it is, "%s" included.
  EXPECT_EQ(downloadFailedNotice("100%s.txt", DownloadFailure::Network).body, "100%s.txt: the connection was lost.");
}

TEST(DownloadNoticeTest, OnlyFailuresTheUserDidNotAskFor) {
  EXPECT_FALSE(toldOfFailure(DownloadFailure::Cancelled));
  EXPECT_TRUE(toldOfFailure(DownloadFailure::Network));
  EXPECT_TRUE(toldOfFailure(DownloadFailure::Destination));
  EXPECT_TRUE(toldOfFailure(DownloadFailure::Other));
}

TEST(DownloadNoticeTest, FileNameOfAPath) {
  struct Row {
    const char* path;
    const char* name;
  };
  // A trailing slash does not count, so "/home/a/Downloads/" gives "Downloads", while "/" has no
  // name before its slash and stays as it is.
  const Row rows[] = {
      {"/home/a/Downloads/report.pdf", "report.pdf"},
      {"report.pdf", "report.pdf"},
      {"/home/a/Downloads/", "Downloads"},
      {"/", "/"},
      {"", ""},
  };
  for (const auto& [path, name] : rows) EXPECT_EQ(fileNameOf(path), name) << path;
}

}  // namespace
}  // namespace tidewick
