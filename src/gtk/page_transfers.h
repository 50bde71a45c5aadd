// Images pasted from the clipboard and files dropped from other programs, handed to the page by the program: the
// engine gives a page neither (web/page_transfers.h). The page script asks, this reads the clipboard and the files.
#pragma once

#include <webkit2/webkit2.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/delegates.h"
#include "handles/glib_handle.h"
#include "web/page_transfers.h"

namespace tidewick::gtk {

class PageTransfers {
 public:
  /// Adds the page script to `contents` (before the view's first page) and takes file drags from other programs
  /// at `view`, before the engine's own handlers.
  PageTransfers(WebKitWebView* view, WebKitUserContentManager* contents, WebViewDelegate& delegate);
  ~PageTransfers();
  PageTransfers(const PageTransfers&) = delete;
  PageTransfers& operator=(const PageTransfers&) = delete;

  /// The origins the page's frames reported since the main frame last committed a load, each once, at most
  /// kMaxFrameOriginsKept and then "" for more.
  const std::vector<std::string>& frameOrigins() const { return origins; }
  /// A new page in the main frame: its frames report afresh.
  void mainFrameCommitted() { origins.clear(); }

 private:
  struct FileDrag;

  static gboolean onScriptMessage(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                                  gpointer self);
  static gboolean onDragMotion(GtkWidget*, GdkDragContext*, gint x, gint y, guint time, gpointer self);
  static void onDragLeave(GtkWidget*, GdkDragContext*, guint time, gpointer self);
  static gboolean onDragDrop(GtkWidget*, GdkDragContext*, gint x, gint y, guint time, gpointer self);
  static void onDragDataReceived(GtkWidget*, GdkDragContext*, gint x, gint y, GtkSelectionData*, guint info, guint time,
                                 gpointer self);

  void frameStarted(const std::string& origin);
  void pasteImage(WebKitScriptMessageReply* reply, JSCContext* context);
  void handOverDrop(WebKitScriptMessageReply* reply, JSCContext* context);
  // Tells the page script where the drag is, and the drag source what the page said.
  void moveDrag(gint x, gint y, guint time);
  bool takesDrag(GdkDragContext* context) const;

  WebKitWebView* view;
  WebKitUserContentManager* contents;
  WebViewDelegate& delegate;
  std::vector<std::string> origins;
  std::unique_ptr<FileDrag> drag;
  // The files of the last drop the page took, until the page script asks for them.
  std::vector<DroppedEntry> dropped;
  // Answers that come back after this is gone find it gone.
  std::shared_ptr<PageTransfers*> alive;
};

}  // namespace tidewick::gtk
