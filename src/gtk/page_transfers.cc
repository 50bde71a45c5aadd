/*
 * Carries clipboard images and files dragged from other programs into the page, using GTK signals
 * on the view and messages from the page script. A drag goes from motion, which requests the file
 * list, through the received data and repeated calls into the page, to the drop. The dropped paths
 * then wait in `dropped` until a script message collects them, and only then are the contents
 * read. One drag at a time is tracked, recognised by its context pointer. Several steps finish in
 * later callbacks, which hold a weak pointer to `alive` and check it before they touch the object.
 */
#include "gtk/page_transfers.h"

#include <fcntl.h>
#include <glib/gstdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string_view>
#include <utility>

namespace tidewick::gtk {
namespace {

using ReplyPtr = Handle<WebKitScriptMessageReply, webkit_script_message_reply_unref>;
using UserScriptPtr = Handle<WebKitUserScript, webkit_user_script_unref>;

constexpr char kUriList[] = "text/uri-list";

void answer(WebKitScriptMessageReply* reply, JSCValue* value) {
  webkit_script_message_reply_return_value(reply, value);
}

void answerNothing(WebKitScriptMessageReply* reply, JSCContext* context) {
  const ObjectPtr<JSCValue> nothing{jsc_value_new_null(context)};
  answer(reply, nothing.get());
}

// A missing property comes back as undefined, which is not a string, so absent and wrongly typed
// properties both give "". Nothing is converted: a number under `name` also gives "".
std::string stringProperty(JSCValue* object, const char* name) {
  const ObjectPtr<JSCValue> value{jsc_value_object_get_property(object, name)};
  if (!value || !jsc_value_is_string(value.get())) return {};
  return takeString(jsc_value_to_string(value.get()));
}

// Bytes for the page script, which makes them a file: base64 text, since the engine's answer to a script message
// carries no ArrayBuffer (it arrives empty).
ObjectPtr<JSCValue> bytesValue(JSCContext* context, std::string_view bytes) {
  const GCharPtr text{g_base64_encode(reinterpret_cast<const guchar*>(bytes.data()), bytes.size())};
  return ObjectPtr<JSCValue>{jsc_value_new_string(context, text.get())};
}

// As other browsers do, the type follows the file's name; "" where nothing is known of it.
std::string mimeTypeOf(const std::string& path) {
  // With no data passed, the guess rests on the name alone and the file is not opened. That
  // matters because moveDrag asks again for every file each time the pointer moves.
  const GCharPtr contentType{g_content_type_guess(path.c_str(), nullptr, 0, nullptr)};
  if (!contentType || g_content_type_is_unknown(contentType.get())) return {};
  const GCharPtr mime{g_content_type_get_mime_type(contentType.get())};
  return mime ? mime.get() : "";
}

// The display form is valid UTF-8 even where the name on disk is not, as the script engine's
// strings require. It can therefore differ from the real name, so files are opened by their path
// and not by this.
std::string displayName(const std::string& path) { return takeString(g_filename_display_basename(path.c_str())); }

// The contents of a regular file of at most `limit` bytes, and when it was changed.
// Opened without waiting and checked as opened: a path swapped for a pipe or a device since the drag began must not
// hold the program up.
struct FileContents {
  std::string bytes;
  double modifiedMilliseconds = 0;
};
std::optional<FileContents> readRegularFile(const std::string& path, std::uint64_t limit) {
  const int descriptor = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (descriptor < 0) return std::nullopt;
  struct stat status {};
  std::optional<FileContents> read;
  if (fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode) &&
      static_cast<std::uint64_t>(status.st_size) <= limit) {
    FileContents contents;
    contents.modifiedMilliseconds = static_cast<double>(status.st_mtime) * 1000;
    contents.bytes.reserve(static_cast<std::size_t>(status.st_size));
    char buffer[65536];
    ssize_t got = 0;
    // The bound is checked again on each read because the file may grow after fstat. With a limit
    // of 100 and a file of 90 bytes that has grown to 120, the first read gets 120, the loop stops
    // with `got` at 120 rather than 0, and the caller receives nothing instead of a truncated
    // file.
    while ((got = ::read(descriptor, buffer, sizeof buffer)) > 0 && contents.bytes.size() + got <= limit) {
      contents.bytes.append(buffer, static_cast<std::size_t>(got));
    }
    if (got == 0) read = std::move(contents);  // the whole file, not an error or one that grew past the bound
  }
  close(descriptor);
  return read;
}

}  // namespace

// One drag from another program while it is over the view. It starts as AskedForFiles and moves
// once, when the data arrives, to Files or Refused. The reference on `context` keeps its address
// from being reused, so comparing pointers is enough to tell whether a signal or a late answer
// belongs to this drag.
struct PageTransfers::FileDrag {
  enum class State { AskedForFiles, Files, Refused };
  ObjectPtr<GdkDragContext> context;
  State state = State::AskedForFiles;
  std::vector<DroppedEntry> files;
  gint x = 0;
  gint y = 0;
  guint time = 0;
  // The drag left the view; the toolkit says so before a drop too, so the page hears of it only if no drop follows.
  bool leaving = false;
};

PageTransfers::PageTransfers(WebKitWebView* view, WebKitUserContentManager* contents, WebViewDelegate& delegate)
    : view(view), contents(contents), delegate(delegate), alive(std::make_shared<PageTransfers*>(this)) {
  const std::string source(pageScript());
  // Every frame gets the script, since each reports its own origin, and gets it before the
  // document's own scripts run. The calls made later for drag over, leave and drop name the same
  // script world, because functions defined in one world cannot be seen from another.
  const UserScriptPtr script{webkit_user_script_new_for_world(source.c_str(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                                              WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START,
                                                              kPageScriptWorld, nullptr, nullptr)};
  webkit_user_content_manager_add_script(contents, script.get());
  webkit_user_content_manager_register_script_message_handler_with_reply(contents, kPageScriptHandler,
                                                                         kPageScriptWorld);
  // The signal's detail has to be the name the handler was registered under, or the messages would
  // not reach onScriptMessage.
  const std::string signal = std::string("script-message-with-reply-received::") + kPageScriptHandler;
  g_signal_connect(contents, signal.c_str(), G_CALLBACK(onScriptMessage), this);
  // Connected to the view itself, these run before the engine's own class handlers, and a drag taken here never
  // reaches them: the engine would hand the page no files and load the file in their place.
  g_signal_connect(view, "drag-motion", G_CALLBACK(onDragMotion), this);
  g_signal_connect(view, "drag-leave", G_CALLBACK(onDragLeave), this);
  g_signal_connect(view, "drag-drop", G_CALLBACK(onDragDrop), this);
  g_signal_connect(view, "drag-data-received", G_CALLBACK(onDragDataReceived), this);
}

// The handlers carry a bare `this`, so they must go before the object does. Both pointers are kept
// without a reference, so the view and the content manager must still exist here. Callbacks still
// pending are not cancelled; they find `alive` expired once the members are destroyed.
PageTransfers::~PageTransfers() {
  g_signal_handlers_disconnect_by_data(contents, this);
  g_signal_handlers_disconnect_by_data(view, this);
}

gboolean PageTransfers::onScriptMessage(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                                        gpointer self) {
  auto* transfers = static_cast<PageTransfers*>(self);
  JSCContext* context = jsc_value_get_context(message);
  // A message that is not an object gets the kind "", and so ends in the last branch with a null
  // answer, as an unknown kind does. A "frame" message is answered with null as well, so that the
  // script's wait for a reply ends.
  const std::string kind = jsc_value_is_object(message) ? stringProperty(message, "kind") : "";
  if (kind == "paste") {
    transfers->pasteImage(reply, context);
  } else if (kind == "drop") {
    transfers->handOverDrop(reply, context);
  } else {
    if (kind == "frame") transfers->frameStarted(stringProperty(message, "origin"));
    answerNothing(reply, context);
  }
  return TRUE;
}

void PageTransfers::frameStarted(const std::string& origin) {
  // The list may grow to one more than the limit, the extra entry being the "" that stands for
  // further origins. With a limit of 2, origins A, B, C and D leave A, B and "": C is stored as ""
  // because the size is already 2, and D returns early because the size is 3.
  if (origins.size() > kMaxFrameOriginsKept || std::find(origins.begin(), origins.end(), origin) != origins.end()) {
    return;
  }
  origins.push_back(origins.size() < kMaxFrameOriginsKept ? origin : "");
}

void PageTransfers::pasteImage(WebKitScriptMessageReply* reply, JSCContext* context) {
  if (!delegate.decidePageTransfer()) return answerNothing(reply, context);
  struct Job {
    std::weak_ptr<PageTransfers*> transfers;
    ReplyPtr reply;
    ObjectPtr<JSCContext> context;
  };
  // The clipboard answers after this method has returned, so the job takes its own references to
  // the reply and the context. The callback owns the job and frees it on every path.
  auto* job = new Job{alive, ReplyPtr{webkit_script_message_reply_ref(reply)},
                      ObjectPtr<JSCContext>{JSC_CONTEXT(g_object_ref(context))}};
  gtk_clipboard_request_image(
      gtk_widget_get_clipboard(GTK_WIDGET(view), GDK_SELECTION_CLIPBOARD),
      [](GtkClipboard*, GdkPixbuf* image, gpointer data) {
        const std::unique_ptr<Job> job(static_cast<Job*>(data));
        gchar* png = nullptr;
        gsize size = 0;
        // The image is null when the clipboard holds none, and the order of the tests keeps a null
        // image from reaching the encoder. Each failure still sends null, even when the
        // PageTransfers is gone, because the reply is held by the job and the page is waiting for
        // it.
        if (!image || job->transfers.expired() ||
            !gdk_pixbuf_save_to_buffer(image, &png, &size, "png", nullptr, nullptr)) {
          return answerNothing(job->reply.get(), job->context.get());
        }
        const GCharPtr encoded{png};
        answer(job->reply.get(), bytesValue(job->context.get(), std::string_view(png, size)).get());
      },
      job);
}

void PageTransfers::handOverDrop(WebKitScriptMessageReply* reply, JSCContext* context) {
  // The list is taken before the delegate is asked, so one drop can be collected only once: a
  // second request, or one after a refusal, finds it empty and gets null.
  const std::vector<DroppedEntry> files = std::exchange(dropped, {});
  if (files.empty() || !delegate.decidePageTransfer()) return answerNothing(reply, context);
  const ObjectPtr<JSCValue> list{jsc_value_new_array(context, G_TYPE_NONE)};
  guint index = 0;
  for (const DroppedEntry& file : files) {
    // A file gone or changed meanwhile is left out, or handed over as it is now, within the same bound.
    const std::optional<FileContents> read = readRegularFile(file.path, kMaxDroppedFileBytes);
    if (!read) continue;
    const ObjectPtr<JSCValue> item{jsc_value_new_object(context, nullptr, nullptr)};
    const ObjectPtr<JSCValue> name{jsc_value_new_string(context, displayName(file.path).c_str())};
    const ObjectPtr<JSCValue> type{jsc_value_new_string(context, mimeTypeOf(file.path).c_str())};
    const ObjectPtr<JSCValue> time{jsc_value_new_number(context, read->modifiedMilliseconds)};
    jsc_value_object_set_property(item.get(), "name", name.get());
    jsc_value_object_set_property(item.get(), "type", type.get());
    jsc_value_object_set_property(item.get(), "modified", time.get());
    jsc_value_object_set_property(item.get(), "bytes", bytesValue(context, read->bytes).get());
    // The index advances only for files that were read, so the array has no holes. If the second
    // of three files is gone, the others land at 0 and 1. If none can be read, the page gets an
    // empty array, not null.
    jsc_value_object_set_property_at_index(list.get(), index++, item.get());
  }
  answer(reply, list.get());
}

// Decides from the offered formats alone, before any data is fetched. Atoms are interned, so equal
// names are equal pointers and no strings need comparing.
bool PageTransfers::takesDrag(GdkDragContext* context) const {
  // A drag that starts in the page (text, a link, an image) is the engine's own.
  if (gtk_drag_get_source_widget(context) == GTK_WIDGET(view)) return false;
  const GdkAtom uriList = gdk_atom_intern_static_string(kUriList);
  for (GList* target = gdk_drag_context_list_targets(context); target; target = target->next) {
    if (GDK_POINTER_TO_ATOM(target->data) == uriList) return true;
  }
  return false;
}

gboolean PageTransfers::onDragMotion(GtkWidget* widget, GdkDragContext* context, gint x, gint y, guint time,
                                     gpointer self) {
  auto* transfers = static_cast<PageTransfers*>(self);
  std::unique_ptr<FileDrag>& drag = transfers->drag;
  // Motion arrives many times for one drag, but the list is requested only when the context is
  // new. An older drag is forgotten first, even if the new one turns out to be the engine's, in
  // which case FALSE lets the engine's handler run.
  if (!drag || drag->context.get() != context) {
    drag.reset();
    if (!transfers->takesDrag(context)) return FALSE;
    drag = std::make_unique<FileDrag>();
    drag->context.reset(GDK_DRAG_CONTEXT(g_object_ref(context)));
    gtk_drag_get_data(widget, context, gdk_atom_intern_static_string(kUriList), time);
  }
  drag->x = x;
  drag->y = y;
  drag->time = time;
  drag->leaving = false;
  if (drag->state == FileDrag::State::Files) {
    transfers->moveDrag(x, y, time);
  } else {
    // Until the list has arrived, or once it was refused, the source is told that no action is
    // possible. TRUE is still returned, so the drag stays here and does not fall through to the
    // engine.
    gdk_drag_status(context, static_cast<GdkDragAction>(0), time);
  }
  return TRUE;
}

void PageTransfers::onDragDataReceived(GtkWidget* widget, GdkDragContext* context, gint, gint,
                                       GtkSelectionData* selection, guint, guint, gpointer self) {
  auto* transfers = static_cast<PageTransfers*>(self);
  FileDrag* drag = transfers->drag.get();
  // Data for another context, or data this drag is no longer waiting for, is left to the engine's
  // handler. This signal has no return value to mark it as handled, so the emission has to be
  // stopped by name.
  if (!drag || drag->context.get() != context || drag->state != FileDrag::State::AskedForFiles) return;
  g_signal_stop_emission_by_name(widget, "drag-data-received");  // the engine asked for none of it
  const gint length = gtk_selection_data_get_length(selection);
  std::vector<DroppedEntry> entries;
  // GTK reports a failed transfer as a negative length, which must not reach the cast to an
  // unsigned size below. A failure, an empty list and a refusal by the delegate all leave
  // `entries` empty.
  if (length > 0 && transfers->delegate.decidePageTransfer()) {
    const std::string_view list(reinterpret_cast<const char*>(gtk_selection_data_get_data(selection)),
                                static_cast<std::size_t>(length));
    for (std::string& path : localFilesOfUriList(list)) {
      GStatBuf status;
      // The stat comes before the path is moved into the entry, since the moved-from string could
      // no longer be used. Only metadata is read here; a path that cannot be examined is recorded
      // as not regular, with size 0.
      const bool found = g_stat(path.c_str(), &status) == 0;
      entries.push_back(DroppedEntry{std::move(path), found && S_ISREG(status.st_mode),
                                     found ? static_cast<std::uint64_t>(status.st_size) : 0});
    }
  }
  drag->files = filesHandedToPage(entries);
  drag->state = drag->files.empty() ? FileDrag::State::Refused : FileDrag::State::Files;
  if (drag->state == FileDrag::State::Files) {
    // The pointer may be resting, with no further motion to come, so the page is told at once,
    // using the last position and time that onDragMotion stored.
    transfers->moveDrag(drag->x, drag->y, drag->time);
  } else {
    gdk_drag_status(context, static_cast<GdkDragAction>(0), drag->time);
  }
}

// Needs a current drag with a non-empty file list, which both callers ensure. Names are joined
// with "/", which a file name cannot contain, and types with a space: a.png and b.txt give
// "a.png/b.txt" and "image/png text/plain". An unknown type adds an empty piece, so positions
// still match.
void PageTransfers::moveDrag(gint x, gint y, guint time) {
  std::string names;
  std::string types;
  for (const DroppedEntry& file : drag->files) {
    (names += &file == &drag->files.front() ? "" : "/") += displayName(file.path);
    (types += &file == &drag->files.front() ? "" : " ") += mimeTypeOf(file.path);
  }
  // GTK gives widget coordinates, while the page's own are scaled by the zoom: x = 300 at zoom 1.5
  // is 200 in the page.
  const double zoom = webkit_web_view_get_zoom_level(view);
  GVariantDict arguments;
  g_variant_dict_init(&arguments, nullptr);
  g_variant_dict_insert(&arguments, "x", "d", x / zoom);
  g_variant_dict_insert(&arguments, "y", "d", y / zoom);
  g_variant_dict_insert(&arguments, "names", "s", names.c_str());
  g_variant_dict_insert(&arguments, "types", "s", types.c_str());
  struct Job {
    std::weak_ptr<PageTransfers*> transfers;
    ObjectPtr<GdkDragContext> context;
    guint time;
  };
  webkit_web_view_call_async_javascript_function(
      view, kDragOverCall, -1, g_variant_dict_end(&arguments), kPageScriptWorld, nullptr, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        const std::unique_ptr<Job> job(static_cast<Job*>(data));
        const ObjectPtr<JSCValue> value{
            webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, nullptr)};
        const std::shared_ptr<PageTransfers*> transfers = job->transfers.lock();
        // The answer may come after the drag has left, been dropped or been replaced by another,
        // and then its status must not be sent.
        if (!transfers || !(*transfers)->drag || (*transfers)->drag->context.get() != job->context.get()) return;
        const GCharPtr effect{value && jsc_value_is_string(value.get()) ? jsc_value_to_string(value.get()) : nullptr};
        GdkDragAction action = static_cast<GdkDragAction>(0);
        if (effect && std::strcmp(effect.get(), "copy") == 0) {
          // A page that accepts with "copy" gets a copy if the source offers one, otherwise the
          // action the source suggests. Another answer, or a failed call, leaves the action at 0,
          // which shows the drop as not possible.
          const GdkDragAction offered = gdk_drag_context_get_actions(job->context.get());
          action =
              (offered & GDK_ACTION_COPY) ? GDK_ACTION_COPY : gdk_drag_context_get_suggested_action(job->context.get());
        }
        gdk_drag_status(job->context.get(), action, job->time);
      },
      new Job{alive, ObjectPtr<GdkDragContext>{GDK_DRAG_CONTEXT(g_object_ref(drag->context.get()))}, time});
}

void PageTransfers::onDragLeave(GtkWidget* widget, GdkDragContext* context, guint, gpointer self) {
  auto* transfers = static_cast<PageTransfers*>(self);
  if (!transfers->drag || transfers->drag->context.get() != context) return;
  g_signal_stop_emission_by_name(widget, "drag-leave");
  // Only marks the drag, and the idle callback settles it. By then a drop has moved `drag` away,
  // or a new motion has cleared the flag; in both cases nothing is left to do.
  transfers->drag->leaving = true;
  auto* pending = new std::weak_ptr<PageTransfers*>(transfers->alive);
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer data) {
        const std::shared_ptr<PageTransfers*> transfers = static_cast<std::weak_ptr<PageTransfers*>*>(data)->lock();
        if (!transfers || !(*transfers)->drag || !(*transfers)->drag->leaving) return G_SOURCE_REMOVE;
        PageTransfers& self = **transfers;
        // The page has heard of this drag only in the Files state, so only then does it need to
        // hear of the leave.
        if (self.drag->state == FileDrag::State::Files) {
          webkit_web_view_call_async_javascript_function(self.view, kDragLeaveCall, -1, nullptr, kPageScriptWorld,
                                                         nullptr, nullptr, nullptr, nullptr);
        }
        self.drag.reset();
        return G_SOURCE_REMOVE;
      },
      pending, [](gpointer data) { delete static_cast<std::weak_ptr<PageTransfers*>*>(data); });
}

gboolean PageTransfers::onDragDrop(GtkWidget*, GdkDragContext* context, gint x, gint y, guint time, gpointer self) {
  auto* transfers = static_cast<PageTransfers*>(self);
  // Taking the drag out of the member ends it for the pending leave callback and for late moveDrag
  // answers. A drag with another context is put back untouched, and the engine handles the drop.
  std::unique_ptr<FileDrag> drag = std::move(transfers->drag);
  if (!drag || drag->context.get() != context) {
    transfers->drag = std::move(drag);
    return FALSE;
  }
  if (drag->state != FileDrag::State::Files) {
    gtk_drag_finish(context, FALSE, FALSE, time);
    return TRUE;
  }
  // The page script asks for the files as soon as the page has taken the drop, maybe before its answer is here.
  transfers->dropped = drag->files;
  const double zoom = webkit_web_view_get_zoom_level(transfers->view);
  GVariantDict arguments;
  g_variant_dict_init(&arguments, nullptr);
  g_variant_dict_insert(&arguments, "x", "d", x / zoom);
  g_variant_dict_insert(&arguments, "y", "d", y / zoom);
  struct Job {
    std::weak_ptr<PageTransfers*> transfers;
    ObjectPtr<GdkDragContext> context;
    guint time;
  };
  webkit_web_view_call_async_javascript_function(
      transfers->view, kDropCall, -1, g_variant_dict_end(&arguments), kPageScriptWorld, nullptr, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        const std::unique_ptr<Job> job(static_cast<Job*>(data));
        const ObjectPtr<JSCValue> value{
            webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, nullptr)};
        const bool taken = value && jsc_value_is_boolean(value.get()) && jsc_value_to_boolean(value.get());
        const std::shared_ptr<PageTransfers*> transfers = job->transfers.lock();
        // A page that did not take the drop must not be able to collect its files later, so the
        // list is emptied.
        if (transfers && !taken) (*transfers)->dropped.clear();
        // The source is told the result even if the PageTransfers is gone, since the job holds the
        // context. The delete argument is FALSE, so the source is not asked to remove its files.
        gtk_drag_finish(job->context.get(), taken, FALSE, job->time);
      },
      new Job{transfers->alive, std::move(drag->context), time});
  return TRUE;
}

}  // namespace tidewick::gtk
