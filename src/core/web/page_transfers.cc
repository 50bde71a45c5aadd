/*
 * Decides which pages may receive pasted or dropped data and read the clipboard, and holds the
 * script that brings the data into the page. For a drag, one function turns a URI list into local
 * paths and another cuts a list of entries down to the size and count limits. The C++ functions
 * keep no state between calls; the state of a drag in progress lives in the script.
 */
#include "web/page_transfers.h"

#include <glib.h>

#include <algorithm>

#include "handles/glib_handle.h"
#include "web/navigation_rules.h"

namespace tidewick {

bool pageReceivesTransfers(std::optional<std::string_view> pageUrl, ServiceScope service) {
  return isServicePage(pageUrl, service);
}

bool clipboardReadAllowed(std::optional<std::string_view> pageUrl, const std::vector<std::string>& frameOrigins,
                          ServiceScope service) {
  // An origin is a URL without a path; "null" (a sandboxed frame, a data: document) is nobody's page.
  const auto isServiceOrigin = [service](const std::string& origin) {
    return origin.find('/') != std::string::npos && isServicePage(origin + "/", service);
  };
  // The request does not say which frame asks, so a single frame of another origin denies it for
  // the whole page. The empty check is needed because all_of is true for an empty list: with no
  // frame reported yet, the answer is no.
  return isServicePage(pageUrl, service) && !frameOrigins.empty() &&
         std::all_of(frameOrigins.begin(), frameOrigins.end(), isServiceOrigin);
}

std::vector<std::string> localFilesOfUriList(std::string_view uriList) {
  std::vector<std::string> paths;
  while (!uriList.empty()) {
    const std::size_t end = uriList.find('\n');
    std::string_view line = uriList.substr(0, end);
    // A last line without a newline consumes all that is left, which ends the loop. The view
    // `line` stays valid, as only the bounds of `uriList` move.
    uriList.remove_prefix(end == std::string_view::npos ? uriList.size() : end + 1);
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (line.empty() || line.front() == '#') continue;
    const std::string uri(line);
    GCharPtr host;
    char* hostName = nullptr;
    const GCharPtr path{g_filename_from_uri(uri.c_str(), &hostName, nullptr)};
    // GLib allocates the host name separately from the path, so it needs an owner before any
    // `continue` below.
    host.reset(hostName);
    if (!path || (host && g_ascii_strcasecmp(host.get(), "localhost") != 0)) continue;
    if (std::find(paths.begin(), paths.end(), path.get()) == paths.end()) paths.emplace_back(path.get());
  }
  return paths;
}

std::vector<DroppedEntry> filesHandedToPage(const std::vector<DroppedEntry>& entries) {
  std::vector<DroppedEntry> handed;
  std::uint64_t total = 0;
  for (const DroppedEntry& entry : entries) {
    if (handed.size() == kMaxDroppedFiles) break;
    // An entry that does not fit is passed over and the later ones are still tried: with 5 bytes
    // left, an 8-byte file is skipped and a 3-byte one after it is taken. Comparing with the
    // remainder avoids overflow in a sum, and the subtraction cannot wrap because `total` only
    // grows by sizes that fitted.
    if (!entry.regularFile || entry.size > kMaxDroppedFileBytes || entry.size > kMaxDroppedTotalBytes - total) {
      continue;
    }
    total += entry.size;
    handed.push_back(entry);
  }
  return handed;
}

namespace {

// Runs in a script world of the program's own: the page sees the events it dispatches, never its functions or its
// message handler. `ask` posts to the program and resolves with its answer.
constexpr std::string_view kPageScript = R"js((function () {
  'use strict';
  const handler = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.tidewick;
  if (!handler) return;
  const ask = function (message) { return handler.postMessage(message); };
  const top = window === window.top;
  // The program hands bytes over as base64 text.
  const bytesOf = function (base64) {
    const text = atob(base64);
    const bytes = new Uint8Array(text.length);
    for (let i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i);
    return bytes;
  };

  // Which origins the page's frames hold, for the page's own clipboard reads: the engine's request does not say
  // who asks.
  ask({kind: 'frame', origin: location.origin});
  if (!top) return;

  // The engine hands a paste of an image over with nothing in it; this one carries the image as a PNG file, as
  // other browsers do. A paste with text (or anything else the engine read) goes on as it came.
  window.addEventListener('paste', function (event) {
    const data = event.clipboardData;
    if (!event.isTrusted || !data || data.types.length !== 0) return;
    event.preventDefault();
    event.stopImmediatePropagation();
    const target = event.target;
    ask({kind: 'paste'}).then(function (png) {
      const transfer = new DataTransfer();
      if (typeof png === 'string') {
        transfer.items.add(new File([bytesOf(png)], 'image.png', {type: 'image/png'}));
      }
      target.dispatchEvent(new ClipboardEvent('paste',
          {clipboardData: transfer, bubbles: true, cancelable: true, composed: true}));
    }, function () {});
  }, true);

  // Files dragged in from another program, which the program reads and hands over: while the drag moves, the
  // files' names and types (no contents, as in other browsers until the drop); at the drop, the files themselves.
  let current = null;
  let accepted = false;
  let shown = [];
  function fileInput(element) {
    return element instanceof HTMLInputElement && element.type === 'file' && !element.disabled ? element : null;
  }
  function transferOf(files) {
    const transfer = new DataTransfer();
    files.forEach(function (file) { transfer.items.add(file); });
    return transfer;
  }
  function fire(type, target, x, y, files) {
    const event = new DragEvent(type, {bubbles: true, cancelable: type !== 'dragleave', composed: true,
                                       clientX: x, clientY: y, dataTransfer: transferOf(files)});
    return !target.dispatchEvent(event);  // true: the page took it (preventDefault)
  }
  function placeholders() {
    return shown.map(function (file) { return new File([], file.name, {type: file.type}); });
  }
  window.__tidewickDrag = {
    over: function (x, y, files) {
      shown = files;
      const target = document.elementFromPoint(x, y) || document.documentElement;
      if (target !== current) {
        fire('dragenter', target, x, y, placeholders());
        if (current) fire('dragleave', current, x, y, placeholders());
        current = target;
      }
      accepted = fire('dragover', target, x, y, placeholders()) || fileInput(target) !== null;
      return accepted ? 'copy' : 'none';
    },
    leave: function () {
      if (current) fire('dragleave', current, 0, 0, placeholders());
      current = null;
      accepted = false;
    },
    drop: function (x, y) {
      const target = current;
      const took = accepted && target !== null;
      current = null;
      accepted = false;
      if (!took) return false;
      ask({kind: 'drop'}).then(function (read) {
        if (!Array.isArray(read)) return;
        const files = read.map(function (file) {
          return new File([bytesOf(file.bytes)], file.name, {type: file.type, lastModified: file.modified});
        });
        const input = fileInput(target);
        // A file input the page leaves alone takes the files, as a browser's does.
        if (!fire('drop', target, x, y, files) && input) {
          input.files = transferOf(input.multiple ? files : files.slice(0, 1)).files;
          input.dispatchEvent(new Event('input', {bubbles: true, composed: true}));
          input.dispatchEvent(new Event('change', {bubbles: true}));
        }
      }, function () {});
      return true;
    },
  };
})();
)js";

}  // namespace

// The view points at a constant that lives as long as the program. The script does nothing without
// its message handler; in a sub-frame it only reports the origin. In the top frame, `over` must
// come before `drop`, which relies on the target and acceptance the last `over` stored. `drop`
// returns true before the files are read, so true means only that the drop was taken on. The paste
// event it dispatches itself is not trusted, so its own listener lets that one through.
std::string_view pageScript() { return kPageScript; }

}  // namespace tidewick
