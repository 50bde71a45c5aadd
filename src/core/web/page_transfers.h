// What a page gets of the user's data when the user hands it over: an image pasted from the clipboard, files
// dropped from a file manager, the clipboard read by the page's own script. The engine hands a page none of the
// first two, so the program does, through the page script below.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/service_address.h"

namespace tidewick {

/// Whether the page on top (`pageUrl`, the main frame's) gets a pasted image or dropped files from the program: a
/// service page only. Sub-frames never do: the page script runs in the main frame alone.
bool pageReceivesTransfers(std::optional<std::string_view> pageUrl, ServiceScope service);

/// Whether a page's `navigator.clipboard.read()` or `readText()` may go ahead. The engine's request names neither
/// the frame nor its origin, and a frame can move the focus to its parent before it reads, so any frame of the page
/// may be the one asking. `frameOrigins` are the origins of the documents started in the page's frames (the main
/// frame's included) since the main frame last committed a load, as the page script reports them
/// ("http://127.0.0.1:8731"); the view keeps at most kMaxFrameOriginsKept and then adds "" for "more". Allowed only
/// when the page on top is a service page and every one of them is the service's: a page with a frame of another
/// site, a sandboxed frame ("null") or an origin not known reads nothing.
bool clipboardReadAllowed(std::optional<std::string_view> pageUrl, const std::vector<std::string>& frameOrigins,
                          ServiceScope service);
inline constexpr std::size_t kMaxFrameOriginsKept = 64;

/// The local files a `text/uri-list` names (RFC 2483: one URI a line, CRLF or LF, "#" lines are comments), as
/// paths, in order, each once: only `file:` URIs of this machine (no host, or "localhost"). Other URIs (web links)
/// and lines that are not URIs are left out.
///
/// Example: "# from the file manager\r\nfile:///home/ann/Report%201.pdf\r\nhttps://example.com/\r\n" gives
/// {"/home/ann/Report 1.pdf"}.
std::vector<std::string> localFilesOfUriList(std::string_view uriList);

/// How much of a drop's files is read and handed to the page. A chat takes screenshots, documents and archives;
/// the files are read into memory and copied into the web process, so the drop is bounded.
inline constexpr std::size_t kMaxDroppedFiles = 32;
inline constexpr std::uint64_t kMaxDroppedFileBytes = 64ull << 20;    // 64 MiB each
inline constexpr std::uint64_t kMaxDroppedTotalBytes = 128ull << 20;  // 128 MiB for the whole drop

/// One dropped path as the file system describes it.
struct DroppedEntry {
  std::string path;
  bool regularFile = false;  ///< not a folder, device or socket; a link counts as what it points to
  std::uint64_t size = 0;
};

/// The entries handed to the page, in the drop's order: regular files only (a folder is not a file the page can
/// read), each within kMaxDroppedFileBytes, at most kMaxDroppedFiles of them, and only as long as the whole stays
/// within kMaxDroppedTotalBytes (a file that would pass it is left out, later smaller ones still fit).
std::vector<DroppedEntry> filesHandedToPage(const std::vector<DroppedEntry>& entries);

/// The script the program runs in every frame, in a script world of its own that the page cannot see (named
/// kPageScriptWorld), posting to the message handler kPageScriptHandler of that world. In every frame it reports
/// the document's origin; in the main frame it also turns a paste that the engine hands over empty into one that
/// carries the clipboard's image, and dispatches the drag and drop events of files the program reads.
std::string_view pageScript();
inline constexpr char kPageScriptWorld[] = "tidewick";
/// The page script's drag functions, as function bodies for the engine to call in that world with named
/// arguments: `x` and `y` (the pointer, in the page's CSS pixels), `names` and `types` (the files', in order, as
/// one text each: the engine's call takes no list of texts, so the names are joined by "/", which no file name
/// holds, and the types by " ", which no type holds). The first answers "copy" where the page takes the drop and
/// "none" elsewhere; the last whether it took it.
inline constexpr char kDragOverCall[] =
    "const kinds = types.split(' '); return __tidewickDrag.over(x, y, names.split('/').map(function (name, i) { "
    "return {name: name, type: kinds[i]}; }));";
inline constexpr char kDragLeaveCall[] = "__tidewickDrag.leave(); return null;";
inline constexpr char kDropCall[] = "return __tidewickDrag.drop(x, y);";
inline constexpr char kPageScriptHandler[] = "tidewick";

}  // namespace tidewick
