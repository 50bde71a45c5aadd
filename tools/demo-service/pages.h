// The demo service's HTML pages, made from the files of pages/ that are compiled in.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tidewick {

/// The web application's page. Signed out (`userName` empty) it is the sign-in form; signed in it is the app:
/// the task list, the chat view (routed by location.hash "#chat") and a link to another host. Both carry the
/// scenario runner for `?e2e=<name>`. `port` is this server's port, used for the other-host URLs.
std::string appPage(unsigned port, const std::optional<std::string>& userName);

/// The page of the "other site" (/outside and /popup).
std::string otherSitePage();

/// The page of another host's frame (/storm-frame) that calls window.open in a loop, reports how many windows it
/// got as the note "storm-opened:<n>", then navigates itself to /attachment?from=frame.
std::string stormFramePage();

/// The page of another host's frame (/notify-frame) that shows a notification and asks for the permission, without
/// any click, and reports "frame-permission:<state>", "frame-notification-shown" or "-error", "frame-request:<answer>".
std::string notifyFramePage();

/// The page of another host's frame (/schemes-frame) that makes one try per key pressed in it: a new window, a
/// link with a new-window target or the top page sent to another program's scheme, javascript:, data:, blob: or
/// file:, then a web link and a mail link; noted "schemes-frame-try:<n>:<way>:<url>", and "schemes-frame-done"
/// (also posted to the page) at the key after the last.
std::string schemesFramePage();

/// A page of CSS transforms, a video element and a long list scrolled part way down: what a change of the web
/// view's rendering settings must draw the same.
std::string renderingPage();

/// A long conversation that scrolls the page itself (the desktop benchmark's scrolling page).
std::string conversationPage();

/// A page that never rests: a 10 ms timer and an endless animation (the benchmark's hidden-window page).
std::string busyPage();

/// A chat box for pasting and dropping (/compose): a text field, an editable element, a drop zone, a file input, a
/// button that reads the clipboard; each reports what it received as notes. "?prevent=paste" makes its paste
/// handlers cancel the paste, "?frame=other" adds another host's frame (/clipboard-frame, on `port`).
std::string composePage(unsigned port);

/// Another host's frame (/clipboard-frame) with a text field that reports a paste as "frame-paste:types=…:files=<n>",
/// and a button that reads the clipboard when clicked: "frame-read:<text>" or
/// "frame-read-refused:<error>"; at the second click it moves the focus to its parent first and reports as
/// "frame-read-after-focusing-parent".
std::string clipboardFramePage();
/// A page of known text for finding and printing (the word "harbour" three times, in three letter cases; a
/// paragraph for the screen only and one for print only) with a link to the service's file on another host of
/// this server ("localhost:<port>"). `tool` (from "?tool=") adds what a scenario needs: "own-find" (the page takes
/// Ctrl+F itself and notes "page-find"), "page-print" (the key "p" calls window.print()), "storage-download"
/// (the link is followed at once), "broken-download" (a link to /broken-attachment on that host, followed at once).
/// It notes "page-tools-ready:<tool>" once loaded.
std::string pageToolsPage(unsigned port);

/// The join page for `code` (raw text; it is escaped here).
std::string joinPage(std::string_view code);

/// A bare page for errors.
std::string messagePage(std::string_view title);

}  // namespace tidewick
