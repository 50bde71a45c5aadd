// tidewick-demo-service: a local stand-in for the hosted service, for the README's run command and the
// end-to-end tests. Plain HTTP on 127.0.0.1 only.
#include <glib-unix.h>
#include <libsoup/soup.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "demo_content.h"
#include "handles/glib_handle.h"
#include "net/uri_handle.h"
#include "faults.h"
#include "tray/chat_script.h"
#include "pages.h"

namespace tidewick {
namespace {

constexpr char kHtml[] = "text/html; charset=utf-8";
constexpr char kJson[] = "application/json";

// The state shared by the request handlers. run() holds the one instance on its stack and each
// PathHandler refers to it, so it must outlive the server. Sessions, done tasks and chats live in
// memory and start empty with each process.
struct Service {
  SoupServer* server = nullptr;
  // Stays 0 until run() has the listener up; the pages that need it read it at request time.
  unsigned port = 0;
  std::FILE* log = stderr;
  std::optional<std::string> tasksPath;
  std::string today;
  std::optional<std::string> automaticUser;     // signs in every page visit that has no session, under this name
  std::map<std::string, std::string> sessions;  // token → the name given at sign-in
  // Ids are added by markDone and not removed, and signing out leaves them. The set is shared by
  // all sessions: a task done under one name is gone for the others too.
  std::set<std::string> done;
  std::vector<std::string> chats;
  Faults* faults = nullptr;  // with --control-port-file only
};

// Writes by length because a string_view need not end in a null byte. The flush after each line
// lets a process following the log see a request without waiting for a full buffer.
void logLine(Service& service, std::string_view line) {
  std::fwrite(line.data(), 1, line.size(), service.log);
  std::fputc('\n', service.log);
  std::fflush(service.log);
}

// Log lines and pages need UTF-8; a request may carry any bytes.
std::string validUtf8(std::string_view bytes) {
  return takeString(g_utf8_make_valid(bytes.data(), static_cast<gssize>(bytes.size())));
}

// Has the shape soup_message_headers_foreach calls for. The value parameter stays unnamed, so a
// header's value cannot reach the log through here.
void addHeaderName(const char* name, const char*, gpointer names) {
  static_cast<std::vector<std::string>*>(names)->emplace_back(name);
}

// "REQ <method> <path[?query]> headers=<names>". Names only: values may carry the session cookie. The path is
// re-escaped because the server decodes it, and a decoded path may hold line breaks or bytes that are not UTF-8.
std::string requestLogLine(SoupServerMessage* msg) {
  std::string line = "REQ ";
  line += soup_server_message_get_method(msg);
  line += ' ';
  GUri* uri = soup_server_message_get_uri(msg);
  // The last argument, FALSE, also escapes non-ASCII text: a decoded "é" is logged as "%C3%A9" and
  // a line break as "%0A", which keeps one request on one line.
  line += takeString(g_uri_escape_string(g_uri_get_path(uri), G_URI_RESERVED_CHARS_ALLOWED_IN_PATH, FALSE));
  if (const char* query = g_uri_get_query(uri)) (line += '?') += query;
  std::vector<std::string> names;
  soup_message_headers_foreach(soup_server_message_get_request_headers(msg), addHeaderName, &names);
  line += " headers=";
  for (std::size_t i = 0; i < names.size(); ++i) (line += i > 0 ? "," : "") += names[i];
  return line;
}

// ---- Requests ----

void respond(SoupServerMessage* msg, guint status, const char* contentType, std::string_view body) {
  // SOUP_MEMORY_COPY makes libsoup take its own copy, so callers may pass a temporary such as the
  // string a page function returns. Without the copy, the response would point at freed memory
  // once the handler is done.
  soup_server_message_set_status(msg, status, nullptr);
  soup_server_message_set_response(msg, contentType, SOUP_MEMORY_COPY, body.data(), body.size());
}

void redirectHome(SoupServerMessage* msg) {
  // With 303 the browser fetches the new place with GET, even after the POST of the sign-in form,
  // so reloading the app page does not send the form again.
  soup_server_message_set_status(msg, SOUP_STATUS_SEE_OTHER, nullptr);
  soup_message_headers_replace(soup_server_message_get_response_headers(msg), "Location", "/");
}

std::string requestBody(SoupServerMessage* msg) {
  const BytesPtr bytes{soup_message_body_flatten(soup_server_message_get_request_body(msg))};
  gsize size = 0;
  // An empty GBytes gives a null pointer, which std::string must not be built from, hence the
  // fallback to "". The text is copied because the data goes away with `bytes`.
  const auto* data = static_cast<const char*>(g_bytes_get_data(bytes.get(), &size));
  return std::string(data != nullptr ? data : "", size);
}

// The session tokens this request presents that this process issued.
std::vector<std::string> knownSessionTokens(Service& service, SoupServerMessage* msg) {
  std::vector<std::string> tokens;
  const char* header = soup_message_headers_get_list(soup_server_message_get_request_headers(msg), "Cookie");
  if (header == nullptr) return tokens;
  for (std::string& value : cookieValues(header, "session")) {
    // A token from an earlier run of the service is not in the map and is skipped, so that client
    // counts as signed out. Tokens that pass keep the order of the header.
    if (service.sessions.contains(value)) tokens.push_back(std::move(value));
  }
  return tokens;
}

std::optional<std::string> signedInUser(Service& service, SoupServerMessage* msg) {
  const std::vector<std::string> tokens = knownSessionTokens(service, msg);
  if (tokens.empty()) return std::nullopt;
  // at() finds its entry because knownSessionTokens returns just tokens that are in the map. When
  // a request presents several, the first one decides the name.
  return service.sessions.at(tokens.front());
}

// A new session for `name`, its cookie set on the response.
void startSession(Service& service, SoupServerMessage* msg, const std::string& name) {
  // A UUID consists of hex digits and dashes, so it can stand in the cookie without quoting or
  // escaping.
  const std::string token = takeString(g_uuid_string_random());
  service.sessions[token] = name;
  // Plain http on loopback, so no Secure; Max-Age keeps the session across restarts of the client.
  const std::string cookie = "session=" + token + "; Path=/; Max-Age=86400; HttpOnly; SameSite=Lax";
  soup_message_headers_append(soup_server_message_get_response_headers(msg), "Set-Cookie", cookie.c_str());
  logLine(service, "SIGNIN");
}

void signIn(Service& service, SoupServerMessage* msg, std::string_view) {
  // Stays empty when the form has no "name" field; the sign-in still goes through, with an empty
  // name.
  std::string name;
  const std::string body = requestBody(msg);
  if (const HashTablePtr form{soup_form_decode(body.c_str())}) {
    // The looked-up value belongs to `form`, so it is copied here, before the table is released at
    // the end of the block.
    if (const auto* value = static_cast<const char*>(g_hash_table_lookup(form.get(), "name"))) name = validUtf8(value);
  }
  startSession(service, msg, name);
  redirectHome(msg);
}

// The app page; a visit without a session signs in on its own when the service was started so.
void serveApp(Service& service, SoupServerMessage* msg, std::string_view) {
  // The user agent is no secret; the tests check what the program calls itself on the wire.
  const char* agent = soup_message_headers_get_one(soup_server_message_get_request_headers(msg), "User-Agent");
  logLine(service, "AGENT " + validUtf8(agent ? agent : ""));
  std::optional<std::string> user = signedInUser(service, msg);
  if (!user && service.automaticUser) {
    // The new cookie is on the response, not on this request, so asking signedInUser again would
    // still find nobody. Setting `user` directly makes this first page show the name already.
    user = *service.automaticUser;
    startSession(service, msg, *user);
  }
  respond(msg, SOUP_STATUS_OK, kHtml, appPage(service.port, user));
}

void signOut(Service& service, SoupServerMessage* msg, std::string_view) {
  // Ends the sessions this request presents; sessions held by other clients go on. A request
  // without a known token still gets the expired cookie and the redirect.
  for (const std::string& token : knownSessionTokens(service, msg)) service.sessions.erase(token);
  // Max-Age=0 makes the browser drop the cookie. Name and Path must match those in startSession,
  // or the browser would treat this as a different cookie and keep the old one.
  soup_message_headers_append(soup_server_message_get_response_headers(msg), "Set-Cookie",
                              "session=; Path=/; Max-Age=0; HttpOnly; SameSite=Lax");
  redirectHome(msg);
  logLine(service, "SIGNOUT");
}

void serveTasks(Service& service, SoupServerMessage* msg, std::string_view) {
  // Comes before the session check, so a fault switched on through the control listener shows
  // whether or not the client is signed in.
  if (service.faults != nullptr && service.faults->serve(msg, false)) return;
  if (!signedInUser(service, msg)) return respond(msg, SOUP_STATUS_UNAUTHORIZED, kJson, "{}");
  if (!service.tasksPath) {
    return respond(msg, SOUP_STATUS_OK, kJson, sampleTaskDocument(service.today, service.done));
  }
  // Read at every request, so a test can change the document while the service runs.
  gchar* contents = nullptr;
  gsize length = 0;
  GError* error = nullptr;
  if (!g_file_get_contents(service.tasksPath->c_str(), &contents, &length, &error)) {
    // The temporary ErrorPtr lives until the end of the full expression, so the message is still
    // valid while it is printed. The client just sees a 500 with an empty object.
    g_printerr("tidewick-demo-service: cannot read the task document: %s\n", ErrorPtr(error)->message);
    return respond(msg, SOUP_STATUS_INTERNAL_SERVER_ERROR, kJson, "{}");
  }
  const GCharPtr owned{contents};
  // Uses the length read, not a search for a null byte. Done tasks are left out of the answer
  // alone; the file on disk stays as it is.
  const std::string body = withoutDoneTasks(std::string_view(contents, length), service.done);
  respond(msg, SOUP_STATUS_OK, kJson, body);
}

// Checks run from the outside in: fault, session, marker header, content type, body, id. The first
// that fails decides the answer, and nothing is recorded before all have passed. The id is not
// looked up in the task document, so an unknown one is accepted too and simply matches no task.
void markDone(Service& service, SoupServerMessage* msg, std::string_view taskId) {
  if (service.faults != nullptr && service.faults->serve(msg, true)) return;
  if (!signedInUser(service, msg)) return respond(msg, SOUP_STATUS_UNAUTHORIZED, kJson, "{}");
  SoupMessageHeaders* headers = soup_server_message_get_request_headers(msg);
  const char* marker = soup_message_headers_get_one(headers, "X-Vesk");
  // Returns the type without its parameters, so "application/json; charset=utf-8" passes the
  // comparison below, which also ignores case.
  const char* contentType = soup_message_headers_get_content_type(headers, nullptr);
  if (marker == nullptr || std::strcmp(marker, "1") != 0) {
    return respond(msg, SOUP_STATUS_BAD_REQUEST, kJson, R"({"ok":false,"error":"X-Vesk: 1 is missing"})");
  }
  if (contentType == nullptr || g_ascii_strcasecmp(contentType, "application/json") != 0) {
    return respond(msg, SOUP_STATUS_BAD_REQUEST, kJson, R"({"ok":false,"error":"not application/json"})");
  }
  if (!isMarkDoneBody(requestBody(msg))) {
    return respond(msg, SOUP_STATUS_BAD_REQUEST, kJson, R"({"ok":false,"error":"not a status change to Done"})");
  }
  // The view covers part of the path, so its length goes along. Ids have to be UTF-8 because they
  // are written to the log and compared with ids from a JSON document.
  if (!g_utf8_validate(taskId.data(), static_cast<gssize>(taskId.size()), nullptr)) {
    return respond(msg, SOUP_STATUS_BAD_REQUEST, kJson, R"({"ok":false,"error":"the task id is not UTF-8"})");
  }
  // Marking the same task twice leaves one id in the set, but both requests are logged and both
  // get an ok.
  service.done.emplace(taskId);
  logLine(service, "DONE " + jsString(taskId));
  respond(msg, SOUP_STATUS_OK, kJson, R"({"ok":true})");
}

void listChats(Service& service, SoupServerMessage* msg, std::string_view) {
  respond(msg, SOUP_STATUS_OK, kJson, jsonStringArray(service.chats));
}

void receiveChat(Service& service, SoupServerMessage* msg, std::string_view) {
  if (!signedInUser(service, msg)) return respond(msg, SOUP_STATUS_UNAUTHORIZED, kJson, "{}");
  std::optional<std::string> text = chatMessageText(requestBody(msg));
  if (!text)
    return respond(msg, SOUP_STATUS_BAD_REQUEST, kJson, R"({"ok":false,"error":"expected {\"text\": string}"})");
  // Logging has to come before the next line, which moves the text out of the optional.
  logLine(service, "CHAT " + jsString(*text));
  service.chats.push_back(std::move(*text));
  respond(msg, SOUP_STATUS_OK, kJson, R"({"ok":true})");
}

// Takes a body of any form, needs no session and stores nothing: the log line is its one lasting
// effect. Invalid bytes are replaced first, since the log holds UTF-8.
void receiveNote(Service& service, SoupServerMessage* msg, std::string_view) {
  logLine(service, "NOTE " + jsString(validUtf8(requestBody(msg))));
  respond(msg, SOUP_STATUS_OK, kJson, R"({"ok":true})");
}

void serveOtherSite(Service&, SoupServerMessage* msg, std::string_view) {
  respond(msg, SOUP_STATUS_OK, kHtml, otherSitePage());
}

void serveStormFrame(Service&, SoupServerMessage* msg, std::string_view) {
  respond(msg, SOUP_STATUS_OK, kHtml, stormFramePage());
}

void serveNotifyFrame(Service&, SoupServerMessage* msg, std::string_view) {
  respond(msg, SOUP_STATUS_OK, kHtml, notifyFramePage());
}

void serveSchemesFrame(Service&, SoupServerMessage* msg, std::string_view) {
  respond(msg, SOUP_STATUS_OK, kHtml, schemesFramePage());
}

void serveRendering(Service&, SoupServerMessage* msg, std::string_view) {
  respond(msg, SOUP_STATUS_OK, kHtml, renderingPage());
}

void serveConversation(Service&, SoupServerMessage* msg, std::string_view) {
  respond(msg, SOUP_STATUS_OK, kHtml, conversationPage());
}

void serveBusy(Service&, SoupServerMessage* msg, std::string_view) { respond(msg, SOUP_STATUS_OK, kHtml, busyPage()); }

// A small file sent as an attachment, which a browser saves instead of showing. "from" (letters, digits and "-")
// names who asked, so a test can tell the saved copies apart.
void serveAttachment(Service&, SoupServerMessage* msg, std::string_view) {
  // Kept when the query has no "from", or one that is empty, longer than 40 bytes or holds another
  // character: "from=frame-2" gives the body "attachment from frame-2", while "from=a%20b" gives
  // "attachment from unknown".
  std::string from = "unknown";
  if (const char* query = g_uri_get_query(soup_server_message_get_uri(msg))) {
    if (const HashTablePtr params{soup_form_decode(query)}) {
      const auto* value = static_cast<const char*>(g_hash_table_lookup(params.get(), "from"));
      const std::string_view text = value != nullptr ? value : "";
      if (!text.empty() && text.size() <= 40 &&
          text.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-") == text.npos) {
        from = text;
      }
    }
  }
  soup_message_headers_replace(soup_server_message_get_response_headers(msg), "Content-Disposition",
                               "attachment; filename=\"tidewick-demo-attachment.txt\"");
  respond(msg, SOUP_STATUS_OK, "text/plain; charset=utf-8", "attachment from " + from + "\n");
}

void servePageTools(Service& service, SoupServerMessage* msg, std::string_view) {
  respond(msg, SOUP_STATUS_OK, kHtml, pageToolsPage(service.port));
}

// An attachment whose connection closes part way: the head announces more than the body brings. Answered on the
// connection itself, which the server gives up for it.
void serveBrokenAttachment(Service&, SoupServerMessage* msg, std::string_view) {
  // Keeps the server from sending a normal response when this handler returns. The idle callback
  // then takes over the connection from the main loop, outside the server's own handling of the
  // request.
  soup_server_message_pause(msg);
  g_idle_add(
      [](gpointer data) -> gboolean {
        // Takes over the reference added by g_object_ref below, so the message survives until the
        // callback runs and is released on both ways out.
        const ObjectPtr<SoupServerMessage> held{static_cast<SoupServerMessage*>(data)};
        const ObjectPtr<GIOStream> stream{soup_server_message_steal_connection(held.get())};
        if (!stream) return G_SOURCE_REMOVE;
        // Announces 100000 bytes and brings 1000, so the client is still waiting for 99000 when
        // the stream is closed below. That is what makes the download break off instead of
        // finishing short.
        const std::string answer =
            "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 100000\r\n"
            "Content-Disposition: attachment; filename=\"tidewick-demo-broken.txt\"\r\n\r\n" +
            std::string(1000, 'x');
        g_output_stream_write_all(g_io_stream_get_output_stream(stream.get()), answer.data(), answer.size(), nullptr,
                                  nullptr, nullptr);
        g_io_stream_close(stream.get(), nullptr, nullptr);
        // The callback must run once: its reference to the message is given up here, and a second
        // run would use a released object.
        return G_SOURCE_REMOVE;
      },
      g_object_ref(msg));
}

// "/bounce?to=<url>" answers with a redirect to that URL: a site that sends the visitor back somewhere.
void bounce(Service&, SoupServerMessage* msg, std::string_view) {
  const char* query = g_uri_get_query(soup_server_message_get_uri(msg));
  // Decodes the percent escapes, so "to=%2Fcompose" leads to "/compose". A missing query, one that
  // cannot be parsed and one without "to" all end in the 400 below.
  const HashTablePtr params{query ? g_uri_parse_params(query, -1, "&", G_URI_PARAMS_NONE, nullptr) : nullptr};
  const char* to = params ? static_cast<const char*>(g_hash_table_lookup(params.get(), "to")) : nullptr;
  if (!to) {
    respond(msg, SOUP_STATUS_BAD_REQUEST, kHtml, messagePage("Nowhere to go"));
  } else {
    soup_server_message_set_status(msg, SOUP_STATUS_FOUND, nullptr);
    soup_message_headers_replace(soup_server_message_get_response_headers(msg), "Location", to);
  }
}

// The pages for pasting and dropping.
void serveCompose(Service& service, SoupServerMessage* msg, std::string_view) {
  respond(msg, SOUP_STATUS_OK, kHtml, composePage(service.port));
}

void serveClipboardFrame(Service&, SoupServerMessage* msg, std::string_view) {
  respond(msg, SOUP_STATUS_OK, kHtml, clipboardFramePage());
}

// `code` is whatever follows "/join/", already decoded by the server, so it may hold slashes or
// bytes that are not UTF-8; the latter are replaced before they reach the page.
void serveJoin(Service&, SoupServerMessage* msg, std::string_view code) {
  respond(msg, SOUP_STATUS_OK, kHtml, joinPage(validUtf8(code)));
}

// ---- Paths ----

// Answers one request; `below` is what follows the prefix of a "/*" path, empty for the others.
using Serve = void (*)(Service& service, SoupServerMessage* msg, std::string_view below);

// What a path answers to each method; a method without a function is not found there.
struct Methods {
  Serve get = nullptr;
  Serve post = nullptr;
};

// One registered path with what answers it. The server owns the object through the destroy
// callback given in handle(), while `service` is a plain reference.
struct PathHandler {
  Service& service;
  std::string path;  // of a "/*" path, the prefix with its "/"
  bool below;        // a "/*" path: the paths under the prefix, not the prefix itself
  Methods methods;
};

void notFound(SoupServerMessage* msg, std::string_view path) {
  // Clients of the API get JSON, everyone else a page. "/api" without the final slash counts as a
  // page.
  if (path.starts_with("/api/"))
    return respond(msg, SOUP_STATUS_NOT_FOUND, kJson, R"({"ok":false,"error":"not found"})");
  respond(msg, SOUP_STATUS_NOT_FOUND, kHtml, messagePage("Not found"));
}

void handleRequest(SoupServer*, SoupServerMessage* msg, const char*, GHashTable*, gpointer data) {
  const PathHandler& handler = *static_cast<const PathHandler*>(data);
  // Logged before the path and method are checked, so requests that end as not found appear in the
  // log as well.
  logLine(handler.service, requestLogLine(msg));
  soup_message_headers_replace(soup_server_message_get_response_headers(msg), "Cache-Control", "no-store");
  // The server hands over the path already percent-decoded ("%2F" included), so a task id that holds "/" arrives
  // whole whichever way the client escaped it. It picked this handler by the longest registered prefix only.
  const std::string_view path = g_uri_get_path(soup_server_message_get_uri(msg));
  const std::string_view method = soup_server_message_get_method(msg);
  // Other methods, HEAD among them, give a null function and are answered as not found, not with a
  // 405.
  const Serve serve = method == "GET" ? handler.methods.get : method == "POST" ? handler.methods.post : nullptr;
  // The server also passes deeper paths to a handler, so "/compose/x" arrives at "/compose" and is
  // turned away here because it is not equal. For the prefix "/api/tasks/", "/api/tasks/42"
  // matches and leaves "42", but "/api/tasks/" alone does not, as nothing follows the prefix.
  const bool matches =
      handler.below ? path.starts_with(handler.path) && path.size() > handler.path.size() : path == handler.path;
  if (serve == nullptr || !matches) return notFound(msg, path);
  serve(handler.service, msg, path.substr(handler.path.size()));
}

// Serves `path`, or with a final "/*" every path below it. "/" also gets every path that no other handler takes.
void handle(Service& service, std::string_view path, Methods methods) {
  const bool below = path.ends_with("/*");
  if (below) path.remove_suffix(1);
  auto* handler = new PathHandler{service, std::string(path), below, methods};
  soup_server_add_handler(service.server, handler->path.c_str(), handleRequest, handler,
                          [](gpointer data) { delete static_cast<PathHandler*>(data); });
}

void addHandlers(Service& service) {
  handle(service, "/", {.get = serveApp});
  handle(service, "/signin", {.post = signIn});
  handle(service, "/signout", {.get = signOut});
  handle(service, "/outside", {.get = serveOtherSite});
  handle(service, "/popup", {.get = serveOtherSite});
  handle(service, "/storm-frame", {.get = serveStormFrame});
  handle(service, "/notify-frame", {.get = serveNotifyFrame});
  handle(service, "/schemes-frame", {.get = serveSchemesFrame});
  handle(service, "/attachment", {.get = serveAttachment});
  handle(service, "/rendering", {.get = serveRendering});
  handle(service, "/conversation", {.get = serveConversation});
  handle(service, "/busy", {.get = serveBusy});
  handle(service, "/bounce", {.get = bounce});
  handle(service, "/page-tools", {.get = servePageTools});
  handle(service, "/broken-attachment", {.get = serveBrokenAttachment});
  handle(service, "/join/*", {.get = serveJoin});
  handle(service, "/compose", {.get = serveCompose});
  handle(service, "/clipboard-frame", {.get = serveClipboardFrame});
  handle(service, "/api/tasks", {.get = serveTasks});
  // Registered apart from the list above, because its handler needs the id. A GET for a single
  // task is therefore not found, and so is a POST to the list.
  handle(service, "/api/tasks/*", {.post = markDone});
  handle(service, "/api/chat", {.get = listChats, .post = receiveChat});
  handle(service, "/api/note", {.post = receiveNote});
}

// ---- Start ----

// g_file_set_contents writes a temporary file and renames it: a reader never sees half a number.
bool writePortFile(const char* path, unsigned port) {
  const std::string text = std::to_string(port) + "\n";
  GError* error = nullptr;
  if (!g_file_set_contents(path, text.c_str(), static_cast<gssize>(text.size()), &error)) {
    g_printerr("tidewick-demo-service: cannot write %s: %s\n", path, ErrorPtr(error)->message);
    return false;
  }
  return true;
}

gboolean quitLoop(gpointer loop) {
  g_main_loop_quit(static_cast<GMainLoop*>(loop));
  // Keeps the signal source installed. Removing it would restore the default action, and a second
  // SIGTERM during shutdown would then kill the process before the log is closed.
  return G_SOURCE_CONTINUE;
}

// Owns the strings GOption allocates and frees them in its destructor, so it must not be copied:
// two copies would free the same strings. A new string option also has to be added to the
// destructor's list.
struct Options {
  int port = 0;
  gchar* portFile = nullptr;
  gchar* logPath = nullptr;
  gchar* tasksPath = nullptr;
  gchar* today = nullptr;
  gchar* signInAs = nullptr;
  gchar* controlPortFile = nullptr;
  gchar* tlsCertificate = nullptr;
  gchar* tlsKey = nullptr;
  gchar* tlsPortFile = nullptr;

  // GOption fills in plain pointers, which the options then own.
  ~Options() {
    for (gchar* text :
         {signInAs, controlPortFile, tlsCertificate, tlsKey, tlsPortFile, portFile, logPath, tasksPath, today}) {
      const GCharPtr owned{text};
    }
  }
};

bool parseOptions(int& argc, char**& argv, Options& options) {
  // The table holds the addresses of the fields in `options`, so parsing writes straight into the
  // caller's object. Fields whose option is not given keep their defaults.
  const GOptionEntry entries[] = {
      {"port", 0, 0, G_OPTION_ARG_INT, &options.port, "Port on 127.0.0.1 (default 0: a free port)", "N"},
      {"port-file", 0, 0, G_OPTION_ARG_FILENAME, &options.portFile, "Write the port there once listening", "PATH"},
      {"log", 0, 0, G_OPTION_ARG_FILENAME, &options.logPath, "Request log (default: standard error)", "PATH"},
      {"tasks", 0, 0, G_OPTION_ARG_FILENAME, &options.tasksPath,
       "Serve this task-list document (read at every request) instead of the built-in sample", "PATH"},
      {"today", 0, 0, G_OPTION_ARG_STRING, &options.today, "Today for the built-in sample (default: the local date)",
       "YYYY-MM-DD"},
      {"sign-in-as", 0, 0, G_OPTION_ARG_STRING, &options.signInAs,
       "Sign every visit of the app page that has no session in as NAME, without the sign-in form", "NAME"},
      {"control-port-file", 0, 0, G_OPTION_ARG_FILENAME, &options.controlPortFile,
       "Start the fault control listener (GET /control/fault?mode=NAME) and write its port there", "PATH"},
      {"tls-certificate", 0, 0, G_OPTION_ARG_FILENAME, &options.tlsCertificate,
       "With --control-port-file: also serve TLS with this PEM certificate", "PATH"},
      {"tls-key", 0, 0, G_OPTION_ARG_FILENAME, &options.tlsKey, "The certificate's PEM private key", "PATH"},
      {"tls-port-file", 0, 0, G_OPTION_ARG_FILENAME, &options.tlsPortFile, "Write the TLS listener's port there",
       "PATH"},
      {nullptr, 0, 0, G_OPTION_ARG_NONE, nullptr, nullptr, nullptr},
  };
  const Handle<GOptionContext, g_option_context_free> context{
      g_option_context_new("- a local stand-in for the Tidewick service")};
  g_option_context_add_main_entries(context.get(), entries, nullptr);
  GError* error = nullptr;
  // Parsing removes the options it knows from argv, so whatever is left after the program name is
  // an unexpected argument, which the next check reports. With --help, GLib prints the usage and
  // exits here.
  if (!g_option_context_parse(context.get(), &argc, &argv, &error)) {
    g_printerr("tidewick-demo-service: %s\n", ErrorPtr(error)->message);
    return false;
  }
  if (argc > 1) {
    g_printerr("tidewick-demo-service: unexpected argument %s\n", argv[1]);
    return false;
  }
  // Checked here because run() casts the port to an unsigned type; -1 would turn into a huge
  // number there.
  if (options.port < 0 || options.port > 65535) {
    g_printerr("tidewick-demo-service: --port must be 0 to 65535\n");
    return false;
  }
  if (options.today != nullptr && !isIsoDate(options.today)) {
    g_printerr("tidewick-demo-service: --today must be a date written YYYY-MM-DD\n");
    return false;
  }
  return true;
}

// Returns 2 for bad arguments, 1 when something cannot be opened or started, and 0 after a signal
// has ended the loop.
int run(int argc, char** argv) {
  Options options;
  if (!parseOptions(argc, argv, options)) return 2;

  // Declared before the server so that it is destroyed after it; the handlers registered with the
  // server refer to it.
  Service service;
  service.today = options.today != nullptr ? options.today : localToday();
  if (options.tasksPath != nullptr) service.tasksPath = options.tasksPath;
  if (options.signInAs != nullptr) service.automaticUser = validUtf8(options.signInAs);
  if (options.logPath != nullptr) {
    // Opened for appending, so a restart with the same path adds to the earlier lines instead of
    // erasing them.
    service.log = std::fopen(options.logPath, "a");
    if (service.log == nullptr) {
      g_printerr("tidewick-demo-service: cannot open the log %s: %s\n", options.logPath, g_strerror(errno));
      return 1;
    }
  }

  const ObjectPtr<SoupServer> server{
      SOUP_SERVER(g_object_new(SOUP_TYPE_SERVER, "server-header", "tidewick-demo-service", nullptr))};
  service.server = server.get();
  // Requests are dispatched by the main loop further down, so the port and the faults, filled in
  // after this call, are in place before a handler reads them.
  addHandlers(service);

  GError* error = nullptr;
  if (!soup_server_listen_local(service.server, static_cast<guint>(options.port), SOUP_SERVER_LISTEN_IPV4_ONLY,
                                &error)) {
    g_printerr("tidewick-demo-service: cannot listen on 127.0.0.1:%d: %s\n", options.port, ErrorPtr(error)->message);
    return 1;
  }
  // With --port 0 the system picked the port; the server's only URI carries it.
  const UriListPtr uris{soup_server_get_uris(service.server)};
  service.port = uris ? static_cast<unsigned>(g_uri_get_port(static_cast<GUri*>(uris->data))) : 0;

  // Created late because it needs the service's real port. service.faults points into this
  // optional, so it must stay where it is, without a reset, while requests are served.
  std::optional<Faults> faults;
  if (options.controlPortFile != nullptr) {
    faults.emplace(service.server, service.port, service.today,
                   [&service](std::string_view line) { logLine(service, line); });
    service.faults = &*faults;
    const unsigned controlPort = faults->startControl();
    if (controlPort == 0 || !writePortFile(options.controlPortFile, controlPort)) return 1;
    // TLS needs both the certificate and the key; with just one of them the listener is not
    // started.
    if (options.tlsCertificate != nullptr && options.tlsKey != nullptr) {
      std::string tlsError;
      const unsigned tlsPort = faults->startTls(options.tlsCertificate, options.tlsKey, tlsError);
      if (tlsPort == 0) {
        g_printerr("tidewick-demo-service: cannot serve TLS: %s\n", tlsError.c_str());
        return 1;
      }
      if (options.tlsPortFile != nullptr && !writePortFile(options.tlsPortFile, tlsPort)) return 1;
    }
  }

  std::printf("listening on http://127.0.0.1:%u/\n", service.port);
  // Standard output is buffered when it goes to a pipe or a file; without the flush, a script
  // waiting for this line would not see it while the service runs.
  std::fflush(stdout);
  // Written last: once this file appears, the control and TLS port files that were asked for are
  // there too, so a waiting script needs to watch just this one.
  if (options.portFile != nullptr && !writePortFile(options.portFile, service.port)) return 1;

  const MainLoopPtr loop{g_main_loop_new(nullptr, FALSE)};
  g_unix_signal_add(SIGTERM, quitLoop, loop.get());
  g_unix_signal_add(SIGINT, quitLoop, loop.get());
  g_main_loop_run(loop.get());

  // Stops listening and drops open connections before the log is closed, because the handlers
  // write to that file. Standard error was not opened here and is left open.
  soup_server_disconnect(service.server);
  if (service.log != stderr) std::fclose(service.log);
  return 0;
}

}  // namespace
}  // namespace tidewick

int main(int argc, char** argv) { return tidewick::run(argc, argv); }
