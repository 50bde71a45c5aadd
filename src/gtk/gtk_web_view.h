// The web view port on WebKitGTK: one WebKitWebView with a persistent data store, its signals handed to the
// controller.
#pragma once

#include <webkit2/webkit2.h>

#include <optional>
#include <string>

#include "app/app_delegate.h"
#include "app/ports.h"
#include "shell/rendering_mode.h"
#include "handles/glib_handle.h"

namespace tidewick::gtk {

class GtkWebView : public WebView {
 public:
  explicit GtkWebView(Compositing compositing);
  ~GtkWebView() override;

  /// Connects the view's decision, dialog and load signals to the controller.
  void connect(AppDelegate& controller);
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
  void writeSnapshot(const std::string& path) override;
  void editingCommand(EditCommand command) override;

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
  static gboolean onDecideDestination(WebKitDownload*, gchar* suggestedName, gpointer self);

  ObjectPtr<WebKitWebView> view;
  AppDelegate* controller = nullptr;
  // A load counts as finished only when it did not fail; WebKit's own error page for a failed load doesn't either.
  bool loadFailed = false;
  bool errorPageComing = false;
  // The address the latest navigation asked for, and the main frame's address while its load waits for an answer:
  // a redirect is judged by the address that answered with it.
  std::optional<std::string> requestedUri;
  std::optional<std::string> provisionalUri;
};

}  // namespace tidewick::gtk
