#include "gtk/gtk_web_view.h"

#include <cairo.h>
#include <libsoup/soup.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>

#include "handles/glib_handle.h"
#include "web/downloads.h"
#include "web/user_agent.h"

namespace tidewick::gtk {
namespace {

using CookiePtr = Handle<SoupCookie, soup_cookie_free>;

std::string userDirectory(const char* base) {
  GCharPtr path{g_build_filename(base, "tidewick", nullptr)};
  return path.get();
}

std::optional<std::string> optionalText(const char* text) {
  if (!text) return std::nullopt;
  return std::string(text);
}

std::optional<std::string> requestUri(WebKitURIRequest* request) {
  return optionalText(request ? webkit_uri_request_get_uri(request) : nullptr);
}

std::optional<std::string> navigationUri(WebKitNavigationAction* action) {
  return requestUri(webkit_navigation_action_get_request(action));
}

// The engine hands over the network stack's own errors (GIO's, its resolver's and its TLS errors) for a host it
// could not reach.
LoadFailureCause loadFailureCause(const GError* error) {
  // Only the main frame's loads are reported, so this is the main frame's navigation to a mailto: link or the like.
  if (g_error_matches(error, WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_CANNOT_SHOW_URI)) {
    return LoadFailureCause::UnsupportedScheme;
  }
  if (error->domain == WEBKIT_POLICY_ERROR ||
      g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED) ||
      g_error_matches(error, WEBKIT_PLUGIN_ERROR, WEBKIT_PLUGIN_ERROR_WILL_HANDLE_LOAD) ||
      g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) {
    return LoadFailureCause::Cancelled;
  }
  if (error->domain == G_RESOLVER_ERROR) return LoadFailureCause::NameNotResolved;
  if (error->domain == G_TLS_ERROR) return LoadFailureCause::InsecureConnection;
  if (g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_TRANSPORT)) {
    return LoadFailureCause::ConnectionLost;
  }
  if (error->domain == G_IO_ERROR) {
    switch (error->code) {
      case G_IO_ERROR_CONNECTION_REFUSED: return LoadFailureCause::ConnectionRefused;
      case G_IO_ERROR_HOST_NOT_FOUND: return LoadFailureCause::NameNotResolved;
      case G_IO_ERROR_HOST_UNREACHABLE:
      case G_IO_ERROR_NETWORK_UNREACHABLE: return LoadFailureCause::Unreachable;
      case G_IO_ERROR_TIMED_OUT: return LoadFailureCause::TimedOut;
      case G_IO_ERROR_CONNECTION_CLOSED:
      case G_IO_ERROR_NOT_CONNECTED: return LoadFailureCause::ConnectionLost;
      case G_IO_ERROR_PROXY_FAILED:
      case G_IO_ERROR_PROXY_AUTH_FAILED:
      case G_IO_ERROR_PROXY_NEED_AUTH:
      case G_IO_ERROR_PROXY_NOT_ALLOWED: return LoadFailureCause::ProxyFailed;
      default: break;
    }
  }
  return LoadFailureCause::Other;
}

PermissionKind permissionKind(WebKitPermissionRequest* request) {
  if (WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(request)) {
    return webkit_user_media_permission_is_for_display_device(WEBKIT_USER_MEDIA_PERMISSION_REQUEST(request))
               ? PermissionKind::ScreenCapture
               : PermissionKind::CameraOrMicrophone;
  }
  if (WEBKIT_IS_DEVICE_INFO_PERMISSION_REQUEST(request)) return PermissionKind::DeviceList;
  if (WEBKIT_IS_POINTER_LOCK_PERMISSION_REQUEST(request)) return PermissionKind::PointerLock;
  if (WEBKIT_IS_GEOLOCATION_PERMISSION_REQUEST(request)) return PermissionKind::Geolocation;
  if (WEBKIT_IS_NOTIFICATION_PERMISSION_REQUEST(request)) return PermissionKind::Notifications;
  if (WEBKIT_IS_CLIPBOARD_PERMISSION_REQUEST(request)) return PermissionKind::Clipboard;
  if (WEBKIT_IS_MEDIA_KEY_SYSTEM_PERMISSION_REQUEST(request)) return PermissionKind::MediaKeySystem;
  if (WEBKIT_IS_WEBSITE_DATA_ACCESS_PERMISSION_REQUEST(request)) return PermissionKind::WebsiteDataAccess;
  return PermissionKind::Other;
}

// One application notification per page notification, whose id the engine keeps for its lifetime.
std::string notificationId(WebKitNotification* notification) {
  return "page-" + std::to_string(webkit_notification_get_id(notification));
}

}  // namespace

GtkWebView::GtkWebView(const WebViewSetup& setup, WebViewDelegate& delegate,
                       desktop::ApplicationNotifications& notifications)
    : delegate(delegate), notifications(notifications) {
  // Cookies and site data persist under the XDG directories, so the user stays signed in across launches.
  const std::string dataDirectory = userDirectory(g_get_user_data_dir());
  const std::string cacheDirectory = userDirectory(g_get_user_cache_dir());
  // The session's cookies and cached pages are the user's alone.
  g_mkdir_with_parents(dataDirectory.c_str(), 0700);
  g_mkdir_with_parents(cacheDirectory.c_str(), 0700);
  ObjectPtr<WebKitWebsiteDataManager> dataManager{webkit_website_data_manager_new(
      "base-data-directory", dataDirectory.c_str(), "base-cache-directory", cacheDirectory.c_str(), nullptr)};
  GCharPtr cookieFile{g_build_filename(dataDirectory.c_str(), "cookies.sqlite", nullptr)};
  webkit_cookie_manager_set_persistent_storage(webkit_website_data_manager_get_cookie_manager(dataManager.get()),
                                               cookieFile.get(), WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
  ObjectPtr<WebKitWebContext> context{webkit_web_context_new_with_website_data_manager(dataManager.get())};
  // Before the first web process starts (at the first load). Nothing is added to what WebKit binds into the
  // sandbox: files the user picks for an upload reach the page through WebKit's own file chooser request, downloads
  // and cookies are written by the network process, which runs outside it, and the snapshot by this process.
  webkit_web_context_set_sandbox_enabled(context.get(), setup.sandboxed);
  // Checking as the user types, in the languages given, set before the first page: WebKit picks none by itself,
  // and with none set nothing is underlined.
  webkit_web_context_set_spell_checking_enabled(context.get(), TRUE);
  std::vector<const gchar*> languages;
  for (const std::string& language : setup.spellingLanguages) languages.push_back(language.c_str());
  languages.push_back(nullptr);
  webkit_web_context_set_spell_checking_languages(context.get(), languages.data());

  ObjectPtr<WebKitSettings> settings{webkit_settings_new()};
  // "Inspect Element" in the context menu only for whoever asked for it.
  webkit_settings_set_enable_developer_extras(settings.get(), setup.webInspector);
  webkit_settings_set_media_playback_requires_user_gesture(settings.get(), FALSE);
  const std::string userAgent = userAgentWith(webkit_settings_get_user_agent(settings.get()));
  webkit_settings_set_user_agent(settings.get(), userAgent.c_str());
  // No back-forward swipe: with it, WebKit keeps a picture of the view in this process for every history entry the
  // page leaves (4.7 MiB for a 1360x900 window), up to 400 MiB in all, and a service whose pages move by history
  // entries gets there within a week of use. Back stays in the View menu.
  webkit_settings_set_enable_back_forward_navigation_gestures(settings.get(), FALSE);
  // javascript-can-open-windows-automatically stays off: a script opens a window only from a click, so a frame
  // cannot flood the desktop with pop-ups.
  webkit_settings_set_enable_media_stream(settings.get(), TRUE);
  if (setup.compositing == Compositing::Off) {
    webkit_settings_set_hardware_acceleration_policy(settings.get(), WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  }
  ObjectPtr<WebKitWebsitePolicies> policies{
      webkit_website_policies_new_with_policies("autoplay", WEBKIT_AUTOPLAY_ALLOW, nullptr)};

  ObjectPtr<WebKitUserContentManager> contents{webkit_user_content_manager_new()};
  view.reset(WEBKIT_WEB_VIEW(g_object_ref_sink(
      g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context.get(), "settings", settings.get(), "website-policies",
                   policies.get(), "user-content-manager", contents.get(), nullptr))));
  transfers = std::make_unique<PageTransfers>(view.get(), contents.get(), delegate);
  // The view paints no background of its own: where a page leaves its background open, the window's shows.
  const GdkRGBA transparent{0, 0, 0, 0};
  webkit_web_view_set_background_color(view.get(), &transparent);

  g_signal_connect(view.get(), "decide-policy", G_CALLBACK(onDecidePolicy), this);
  g_signal_connect(view.get(), "create", G_CALLBACK(onCreate), this);
  g_signal_connect(view.get(), "load-changed", G_CALLBACK(onLoadChanged), this);
  g_signal_connect(view.get(), "load-failed", G_CALLBACK(onLoadFailed), this);
  g_signal_connect(view.get(), "permission-request", G_CALLBACK(onPermissionRequest), this);
  g_signal_connect(view.get(), "run-file-chooser", G_CALLBACK(onRunFileChooser), this);
  g_signal_connect(view.get(), "script-dialog", G_CALLBACK(onScriptDialog), this);
  g_signal_connect(view.get(), "web-process-terminated", G_CALLBACK(onWebProcessTerminated), this);
  // The context is this view's alone, so every download it reports is this view's.
  g_signal_connect(webkit_web_view_get_context(view.get()), "download-started", G_CALLBACK(onDownloadStarted), this);
  g_signal_connect(webkit_web_view_get_context(view.get()), "initialize-notification-permissions",
                   G_CALLBACK(onInitializeNotificationPermissions), this);
  g_signal_connect(view.get(), "show-notification", G_CALLBACK(onShowNotification), this);
  g_signal_connect(webkit_web_view_get_find_controller(view.get()), "counted-matches", G_CALLBACK(onCountedMatches),
                   this);
  g_signal_connect(view.get(), "print", G_CALLBACK(onPrint), this);
}

GtkWebView::~GtkWebView() = default;

void GtkWebView::load(const std::string& url) { webkit_web_view_load_uri(view.get(), url.c_str()); }

void GtkWebView::reload() { webkit_web_view_reload(view.get()); }

std::optional<std::string> GtkWebView::currentUrl() { return optionalText(webkit_web_view_get_uri(view.get())); }

bool GtkWebView::mayShowInMainFrame(const std::optional<std::string>& url) {
  return delegate.decidePolicyForNavigation(url, TargetFrame::Main);
}

bool GtkWebView::canGoBack() { return webkit_web_view_can_go_back(view.get()); }

void GtkWebView::goBack() { webkit_web_view_go_back(view.get()); }

double GtkWebView::zoom() { return webkit_web_view_get_zoom_level(view.get()); }

void GtkWebView::setZoom(double zoom) { webkit_web_view_set_zoom_level(view.get(), zoom); }

void GtkWebView::evaluateScript(const std::string& script) {
  webkit_web_view_evaluate_javascript(view.get(), script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr,
                                      nullptr, nullptr, nullptr);
}

void GtkWebView::allCookies(std::function<void(std::vector<CookieRecord>)> answer) {
  WebKitCookieManager* cookies =
      webkit_website_data_manager_get_cookie_manager(webkit_web_view_get_website_data_manager(view.get()));
  auto* pending = new std::function<void(std::vector<CookieRecord>)>(std::move(answer));
  webkit_cookie_manager_get_all_cookies(
      cookies, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        std::unique_ptr<std::function<void(std::vector<CookieRecord>)>> reply(
            static_cast<std::function<void(std::vector<CookieRecord>)>*>(data));
        const ListPtr list{
            webkit_cookie_manager_get_all_cookies_finish(WEBKIT_COOKIE_MANAGER(source), result, nullptr)};
        std::vector<CookieRecord> records;
        for (GList* item = list.get(); item; item = item->next) {
          const CookiePtr cookie{static_cast<SoupCookie*>(item->data)};
          records.push_back(CookieRecord{soup_cookie_get_name(cookie.get()), soup_cookie_get_value(cookie.get()),
                                         soup_cookie_get_domain(cookie.get()),
                                         soup_cookie_get_secure(cookie.get()) != FALSE});
        }
        (*reply)(std::move(records));
      },
      pending);
}

// No base address: the page is an about:blank document of no origin, kept apart from the service's cookies and
// storage, while the view reports `failedUrl` as its address and reloads that.
void GtkWebView::showFailurePage(const std::string& html, const std::string& failedUrl) {
  webkit_web_view_load_alternate_html(view.get(), html.c_str(), failedUrl.c_str(), nullptr);
}

void GtkWebView::writeSnapshot(const std::string& path) {
  struct Job {
    std::string path;
  };
  webkit_web_view_get_snapshot(
      view.get(), WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        std::unique_ptr<Job> job(static_cast<Job*>(data));
        cairo_surface_t* surface = webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(source), result, nullptr);
        if (!surface) return;
        std::string png;
        const cairo_status_t encoded = cairo_surface_write_to_png_stream(
            surface,
            [](void* closure, const unsigned char* data, unsigned int length) {
              static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
              return CAIRO_STATUS_SUCCESS;
            },
            &png);
        cairo_surface_destroy(surface);
        if (encoded != CAIRO_STATUS_SUCCESS) return;
        // Written beside the path, flushed to the disk and renamed onto it: a reader, or the next start after a kill
        // or a power cut, sees the old picture or the new one, never half of one, and a link at the path is
        // replaced rather than followed. A failed write (no such folder, no permission) is silent, like every
        // snapshot failure.
        g_file_set_contents_full(job->path.c_str(), png.data(), static_cast<gssize>(png.size()),
                                 GFileSetContentsFlags(G_FILE_SET_CONTENTS_CONSISTENT | G_FILE_SET_CONTENTS_DURABLE),
                                 0666, nullptr);
      },
      new Job{path});
}

void GtkWebView::editingCommand(EditCommand command) {
  const char* name = WEBKIT_EDITING_COMMAND_UNDO;
  switch (command) {
    case EditCommand::Undo: name = WEBKIT_EDITING_COMMAND_UNDO; break;
    case EditCommand::Redo: name = WEBKIT_EDITING_COMMAND_REDO; break;
    case EditCommand::Cut: name = WEBKIT_EDITING_COMMAND_CUT; break;
    case EditCommand::Copy: name = WEBKIT_EDITING_COMMAND_COPY; break;
    case EditCommand::Paste: name = WEBKIT_EDITING_COMMAND_PASTE; break;
    case EditCommand::SelectAll: name = WEBKIT_EDITING_COMMAND_SELECT_ALL; break;
  }
  webkit_web_view_execute_editing_command(view.get(), name);
}

namespace {

constexpr guint32 kFindOptions = WEBKIT_FIND_OPTIONS_CASE_INSENSITIVE | WEBKIT_FIND_OPTIONS_WRAP_AROUND;
// Counting stops there; a page with more matches shows this many.
constexpr guint kMostMatches = 10000;
// Attachment responses remembered until their download starts, which follows at once.
constexpr std::size_t kAttachmentsKept = 8;

bool isAttachment(WebKitURIResponse* response) {
  SoupMessageHeaders* headers = response ? webkit_uri_response_get_http_headers(response) : nullptr;
  if (!headers) return false;
  char* disposition = nullptr;
  if (!soup_message_headers_get_content_disposition(headers, &disposition, nullptr)) return false;
  const GCharPtr owned{disposition};
  return g_ascii_strcasecmp(disposition, "attachment") == 0;
}

DownloadFailure downloadFailure(const GError* error) {
  if (g_error_matches(error, WEBKIT_DOWNLOAD_ERROR, WEBKIT_DOWNLOAD_ERROR_CANCELLED_BY_USER)) {
    return DownloadFailure::Cancelled;
  }
  if (g_error_matches(error, WEBKIT_DOWNLOAD_ERROR, WEBKIT_DOWNLOAD_ERROR_DESTINATION)) {
    return DownloadFailure::Destination;
  }
  if (g_error_matches(error, WEBKIT_DOWNLOAD_ERROR, WEBKIT_DOWNLOAD_ERROR_NETWORK)) return DownloadFailure::Network;
  return DownloadFailure::Other;
}

// The download's local path, once it has one.
std::optional<std::string> downloadPath(WebKitDownload* download) {
  const char* destination = webkit_download_get_destination(download);
  if (!destination) return std::nullopt;
  const GCharPtr path{g_filename_from_uri(destination, nullptr, nullptr)};
  if (!path) return std::nullopt;
  return std::string(path.get());
}

}  // namespace

void GtkWebView::find(const std::string& text) {
  WebKitFindController* finder = webkit_web_view_get_find_controller(view.get());
  webkit_find_controller_search(finder, text.c_str(), kFindOptions, kMostMatches);
  webkit_find_controller_count_matches(finder, text.c_str(), kFindOptions, kMostMatches);
}

void GtkWebView::findNext() { webkit_find_controller_search_next(webkit_web_view_get_find_controller(view.get())); }

void GtkWebView::findPrevious() {
  webkit_find_controller_search_previous(webkit_web_view_get_find_controller(view.get()));
}

void GtkWebView::endFind() { webkit_find_controller_search_finish(webkit_web_view_get_find_controller(view.get())); }

void GtkWebView::onCountedMatches(WebKitFindController*, guint count, gpointer self) {
  // The engine says G_MAXUINT for more matches than it was asked to count.
  static_cast<GtkWebView*>(self)->delegate.findMatchesCounted(count > kMostMatches ? kMostMatches : count);
}

void GtkWebView::print() {
  const ObjectPtr<WebKitPrintOperation> operation{webkit_print_operation_new(view.get())};
  onPrint(view.get(), operation.get(), this);
}

// The menu's Print and the page's window.print() alike: GTK's print dialog above the window, which prints the page
// with its print style sheet.
gboolean GtkWebView::onPrint(WebKitWebView* view, WebKitPrintOperation* operation, gpointer) {
  GtkWidget* toplevel = gtk_widget_get_toplevel(GTK_WIDGET(view));
  webkit_print_operation_run_dialog(operation, GTK_IS_WINDOW(toplevel) ? GTK_WINDOW(toplevel) : nullptr);
  return TRUE;
}

// Navigation actions carry no frame information: they are let through here and a web link leaving the service
// is caught at its main-frame response. Requests for a new window are the "no frame" case.
gboolean GtkWebView::onDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                    gpointer self) {
  auto* web = static_cast<GtkWebView*>(self);
  bool allow = true;
  switch (type) {
    case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION: {
      WebKitNavigationAction* action =
          webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
      if (webkit_navigation_action_is_redirect(action)) {
        allow = web->loads.redirectAllowed([web](const auto& url) { return web->mayShowInMainFrame(url); });
      } else {
        web->loads.navigationRequested(navigationUri(action));
      }
      break;
    }
    case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION:
      allow = web->delegate.decidePolicyForNavigation(
          navigationUri(
              webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision))),
          TargetFrame::None);
      break;
    case WEBKIT_POLICY_DECISION_TYPE_RESPONSE: {
      auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
      const TargetFrame frame =
          webkit_response_policy_decision_is_main_frame_main_resource(response) ? TargetFrame::Main : TargetFrame::Sub;
      const std::optional<std::string> url = requestUri(webkit_response_policy_decision_get_request(response));
      // An attachment becomes a download, not a page: the download rule judges it as it starts, knowing the frame
      // from here, since the download itself names none.
      if (url && isAttachment(webkit_response_policy_decision_get_response(response))) {
        auto& kept = web->attachmentResponses;
        kept.emplace_back(*url, frame);
        if (kept.size() > kAttachmentsKept) kept.erase(kept.begin());
        break;
      }
      allow = web->delegate.decidePolicyForNavigation(url, frame);
      break;
    }
    default: break;
  }
  if (allow) return FALSE;  // WebKit's own handling goes ahead (show, or download what it cannot show)
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

GtkWidget* GtkWebView::onCreate(WebKitWebView*, WebKitNavigationAction* action, gpointer self) {
  static_cast<GtkWebView*>(self)->delegate.createWebView(navigationUri(action));
  return nullptr;
}

void GtkWebView::onLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer self) {
  auto* web = static_cast<GtkWebView*>(self);
  switch (event) {
    case WEBKIT_LOAD_STARTED: web->loads.started(); break;
    case WEBKIT_LOAD_REDIRECTED: web->loads.redirected(optionalText(webkit_web_view_get_uri(view))); break;
    case WEBKIT_LOAD_COMMITTED:
      web->loads.committed();
      web->transfers->mainFrameCommitted();
      break;
    case WEBKIT_LOAD_FINISHED:
      if (web->loads.finished()) web->delegate.didFinishNavigation();
      break;
  }
}

gboolean GtkWebView::onLoadFailed(WebKitWebView*, WebKitLoadEvent event, gchar* failingUri, GError* error,
                                  gpointer self) {
  auto* web = static_cast<GtkWebView*>(self);
  const LoadFailure failure{loadFailureCause(error), event == WEBKIT_LOAD_STARTED || event == WEBKIT_LOAD_REDIRECTED,
                            optionalText(failingUri)};
  // The delegate shows the program's own failure page (showFailurePage) before it returns.
  if (web->loads.failed(failure, [web](const auto& url) { return web->mayShowInMainFrame(url); })) {
    web->delegate.didFailNavigation(failure);
  }
  return TRUE;  // handled: the engine's own error page never shows
}

gboolean GtkWebView::onPermissionRequest(WebKitWebView*, WebKitPermissionRequest* request, gpointer self) {
  // Every kind is answered here, so none is left to the engine's own default.
  auto* web = static_cast<GtkWebView*>(self);
  const PermissionKind kind = permissionKind(request);
  if (kind == PermissionKind::Clipboard ? web->delegate.decideClipboardRead(web->transfers->frameOrigins())
                                        : web->delegate.decidePermission(kind)) {
    webkit_permission_request_allow(request);
  } else {
    webkit_permission_request_deny(request);
  }
  return TRUE;
}

void GtkWebView::onWebProcessTerminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer self) {
  WebProcessEnd end = WebProcessEnd::Crashed;
  if (reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT) end = WebProcessEnd::ExceededMemoryLimit;
  if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) end = WebProcessEnd::EndedByUs;
  static_cast<GtkWebView*>(self)->delegate.webContentProcessDidTerminate(end);
}

// Asked each time the engine starts a web content process: the service's origins read "granted" from the start.
void GtkWebView::onInitializeNotificationPermissions(WebKitWebContext* context, gpointer self) {
  GList* allowed = nullptr;
  for (const std::string& origin : static_cast<GtkWebView*>(self)->delegate.notificationOrigins()) {
    if (WebKitSecurityOrigin* made = webkit_security_origin_new_for_uri(origin.c_str())) {
      allowed = g_list_append(allowed, made);
    }
  }
  webkit_web_context_initialize_notification_permissions(context, allowed, nullptr);
  g_list_free_full(allowed, reinterpret_cast<GDestroyNotify>(webkit_security_origin_unref));
}

// Shown through the application (TRUE: handled here), not by the engine: the engine's own notification code, in
// this process, prints criticals on a notification server's answers of the wrong shape, where GLib drops them. A
// click goes back to the engine, which tells the page and emits "clicked".
gboolean GtkWebView::onShowNotification(WebKitWebView*, WebKitNotification* notification, gpointer self) {
  auto* web = static_cast<GtkWebView*>(self);
  // The engine shows the same notification again when the page replaces it; it is followed once.
  g_signal_handlers_disconnect_by_func(notification, reinterpret_cast<gpointer>(onNotificationClicked), self);
  g_signal_handlers_disconnect_by_func(notification, reinterpret_cast<gpointer>(onNotificationClosed), self);
  g_signal_connect(notification, "clicked", G_CALLBACK(onNotificationClicked), self);
  g_signal_connect(notification, "closed", G_CALLBACK(onNotificationClosed), self);
  const char* title = webkit_notification_get_title(notification);
  const char* body = webkit_notification_get_body(notification);
  const std::shared_ptr<WebKitNotification> kept(WEBKIT_NOTIFICATION(g_object_ref(notification)), g_object_unref);
  web->notifications.show(notificationId(notification), title ? title : "", body ? body : "",
                          [kept] { webkit_notification_clicked(kept.get()); });
  return TRUE;
}

// The page closed it, or the engine did for the page.
void GtkWebView::onNotificationClosed(WebKitNotification* notification, gpointer self) {
  static_cast<GtkWebView*>(self)->notifications.withdraw(notificationId(notification));
}

void GtkWebView::onNotificationClicked(WebKitNotification*, gpointer self) {
  static_cast<GtkWebView*>(self)->delegate.notificationClicked();
}

void GtkWebView::onDownloadStarted(WebKitWebContext*, WebKitDownload* download, gpointer self) {
  auto* web = static_cast<GtkWebView*>(self);
  const std::optional<std::string> url = requestUri(webkit_download_get_request(download));
  // The frame an attachment came to; None for a download that was no response of a frame (a link's download
  // attribute, a blob).
  TargetFrame frame = TargetFrame::None;
  auto& kept = web->attachmentResponses;
  const auto found = std::find_if(kept.begin(), kept.end(), [&url](const auto& each) { return each.first == url; });
  if (url && found != kept.end()) {
    frame = found->second;
    kept.erase(found);
  }
  if (!web->delegate.decideDownload(url, frame)) {
    webkit_download_cancel(download);
    return;
  }
  g_signal_connect(download, "decide-destination", G_CALLBACK(onDecideDestination), self);
  web->followDownload(download);
}

void GtkWebView::followDownload(WebKitDownload* download) {
  struct Followed {
    GtkWebView* web;
    DownloadId id;
    bool failed = false;
  };
  auto* followed = new Followed{this, ++lastDownload};
  g_object_set_data_full(G_OBJECT(download), "tidewick-download", followed,
                         [](gpointer data) { delete static_cast<Followed*>(data); });
  g_signal_connect(download, "received-data", G_CALLBACK(+[](WebKitDownload* download, guint64, gpointer data) {
                     auto* each = static_cast<Followed*>(data);
                     each->web->delegate.downloadProgressed(each->id, webkit_download_get_estimated_progress(download));
                   }),
                   followed);
  g_signal_connect(download, "failed", G_CALLBACK(+[](WebKitDownload* download, GError* error, gpointer data) {
                     auto* each = static_cast<Followed*>(data);
                     each->failed = true;
                     const std::optional<std::string> path = downloadPath(download);
                     std::string name = path ? fileNameOf(*path) : "";
                     if (name.empty()) {
                       WebKitURIResponse* response = webkit_download_get_response(download);
                       const char* suggested =
                           response ? webkit_uri_response_get_suggested_filename(response) : nullptr;
                       name = suggested ? suggested : "";
                     }
                     each->web->delegate.downloadFailed(each->id, name, downloadFailure(error));
                   }),
                   followed);
  // After "failed" too: only a download that did not fail is finished.
  g_signal_connect(download, "finished", G_CALLBACK(+[](WebKitDownload* download, gpointer data) {
                     auto* each = static_cast<Followed*>(data);
                     if (each->failed) return;
                     const std::optional<std::string> path = downloadPath(download);
                     if (path) {
                       each->web->delegate.downloadFinished(each->id, *path);
                     } else {
                       each->web->delegate.downloadFailed(each->id, "", DownloadFailure::Other);
                     }
                   }),
                   followed);
}

gboolean GtkWebView::onDecideDestination(WebKitDownload* download, gchar* suggestedName, gpointer self) {
  // Answered later: the download waits until it has a destination or is cancelled, so nothing is written before
  // the user chose where.
  auto held = std::make_shared<ObjectPtr<WebKitDownload>>(WEBKIT_DOWNLOAD(g_object_ref(download)));
  static_cast<GtkWebView*>(self)->delegate.chooseDownloadDestination(
      suggestedName ? suggestedName : "", [held](std::optional<std::string> path) {
        WebKitDownload* download = held->get();
        GCharPtr uri{path ? g_filename_to_uri(path->c_str(), nullptr, nullptr) : nullptr};
        if (uri) {
          // The save dialog has already asked before replacing a file.
          webkit_download_set_allow_overwrite(download, TRUE);
          webkit_download_set_destination(download, uri.get());
        } else {
          webkit_download_cancel(download);
        }
      });
  return TRUE;
}

gboolean GtkWebView::onRunFileChooser(WebKitWebView*, WebKitFileChooserRequest* request, gpointer self) {
  auto held = std::make_shared<ObjectPtr<WebKitFileChooserRequest>>(WEBKIT_FILE_CHOOSER_REQUEST(g_object_ref(request)));
  static_cast<GtkWebView*>(self)->delegate.runOpenPanel(
      webkit_file_chooser_request_get_select_multiple(request), [held](std::optional<std::vector<std::string>> files) {
        WebKitFileChooserRequest* request = held->get();
        if (files) {
          std::vector<const char*> paths;
          for (const std::string& file : *files) paths.push_back(file.c_str());
          paths.push_back(nullptr);
          webkit_file_chooser_request_select_files(request, paths.data());
        } else {
          webkit_file_chooser_request_cancel(request);
        }
      });
  return TRUE;
}

gboolean GtkWebView::onScriptDialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer self) {
  WebViewDelegate& delegate = static_cast<GtkWebView*>(self)->delegate;
  const std::string message = webkit_script_dialog_get_message(dialog);
  switch (webkit_script_dialog_get_dialog_type(dialog)) {
    case WEBKIT_SCRIPT_DIALOG_ALERT: delegate.runJavaScriptAlert(message); return TRUE;
    case WEBKIT_SCRIPT_DIALOG_CONFIRM:
      webkit_script_dialog_confirm_set_confirmed(dialog, delegate.runJavaScriptConfirm(message));
      return TRUE;
    case WEBKIT_SCRIPT_DIALOG_PROMPT: {
      const char* defaultText = webkit_script_dialog_prompt_get_default_text(dialog);
      const std::optional<std::string> answer = delegate.runJavaScriptTextInput(
          message, defaultText ? std::optional<std::string>(defaultText) : std::nullopt);
      if (answer) webkit_script_dialog_prompt_set_text(dialog, answer->c_str());
      return TRUE;
    }
    default: return FALSE;  // "leave this page?" keeps WebKit's own dialog
  }
}

}  // namespace tidewick::gtk
