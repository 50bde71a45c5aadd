// The web view port on WebKitGTK: one WebKitWebView with a persistent data store, its signals handed to the
// delegate.
#pragma once

#include <webkit2/webkit2.h>

#include <memory>
#include <optional>
#include <utility>
#include <string>
#include <vector>

#include "app/ports.h"
#include "desktop/application_notifications.h"
#include "gtk/page_transfers.h"
#include "handles/glib_handle.h"
#include "startup/rendering_mode.h"
#include "web/main_frame_loads.h"

namespace tidewick::gtk {

/// What the web view is made with, settled once before its first page.
struct WebViewSetup {
  Compositing compositing = Compositing::EngineDefault;
  /// Its web processes run in WebKit's bubblewrap sandbox.
  bool sandboxed = false;
  /// The dictionaries text fields are checked in as the user types (spellCheckingLanguages).
  std::vector<std::string> spellingLanguages;
  /// The context menu offers the web inspector ("Inspect Element").
  bool webInspector = false;
};

class GtkWebView : public WebView {
 public:
  /// The view's decisions, dialogs and loads go to `delegate`; the pages' notifications are shown through
  /// `notifications`.
  GtkWebView(const WebViewSetup& setup, WebViewDelegate& delegate, desktop::ApplicationNotifications& notifications);
  ~GtkWebView() override;
  GtkWebView(const GtkWebView&) = delete;
  GtkWebView& operator=(const GtkWebView&) = delete;
  GtkWidget* widget() { return GTK_WIDGET(view.get()); }

  void load(const std::string& url) override;
  void reload() override;
  std::optional<std::string> currentUrl() override;
  bool canGoBack() override;
  void goBack() override;
  double zoom() override;
  void setZoom(double zoom) override;
  void evaluateScript(const std::string& script) override;
  void allCookies(std::function<void(std::vector<CookieRecord>)> answer) override;
  void showFailurePage(const std::string& html, const std::string& failedUrl) override;
  void writeSnapshot(const std::string& path) override;
  void editingCommand(EditCommand command) override;
  void find(const std::string& text) override;
  void findNext() override;
  void findPrevious() override;
  void endFind() override;
  void print() override;

 private:
  static gboolean onDecidePolicy(WebKitWebView*, WebKitPolicyDecision*, WebKitPolicyDecisionType, gpointer self);
  static GtkWidget* onCreate(WebKitWebView*, WebKitNavigationAction*, gpointer self);
  static void onLoadChanged(WebKitWebView*, WebKitLoadEvent, gpointer self);
  static gboolean onLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar*, GError*, gpointer self);
  static gboolean onPermissionRequest(WebKitWebView*, WebKitPermissionRequest*, gpointer self);
  static gboolean onRunFileChooser(WebKitWebView*, WebKitFileChooserRequest*, gpointer self);
  static gboolean onScriptDialog(WebKitWebView*, WebKitScriptDialog*, gpointer self);
  static void onWebProcessTerminated(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer self);
  static void onDownloadStarted(WebKitWebContext*, WebKitDownload*, gpointer self);
  static void onInitializeNotificationPermissions(WebKitWebContext*, gpointer self);
  static gboolean onShowNotification(WebKitWebView*, WebKitNotification*, gpointer self);
  static void onNotificationClicked(WebKitNotification*, gpointer self);
  static void onNotificationClosed(WebKitNotification*, gpointer self);
  static gboolean onDecideDestination(WebKitDownload*, gchar* suggestedName, gpointer self);
  static void onCountedMatches(WebKitFindController*, guint count, gpointer self);
  static gboolean onPrint(WebKitWebView*, WebKitPrintOperation* operation, gpointer self);
  // Follows an accepted download to its end.
  void followDownload(WebKitDownload* download);

  // Judges an address as a page for the main frame.
  bool mayShowInMainFrame(const std::optional<std::string>& url);

  ObjectPtr<WebKitWebView> view;
  WebViewDelegate& delegate;
  desktop::ApplicationNotifications& notifications;
  MainFrameLoads loads;
  std::unique_ptr<PageTransfers> transfers;
  // Attachments the view was answered with lately, with the frame each came to: the download each becomes names
  // no frame.
  std::vector<std::pair<std::string, TargetFrame>> attachmentResponses;
  DownloadId lastDownload = 0;
};

}  // namespace tidewick::gtk
