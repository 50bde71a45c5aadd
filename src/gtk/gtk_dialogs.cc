#include "gtk/gtk_dialogs.h"

#include "gtk/hot_key_chooser.h"
#include "handles/glib_handle.h"
#include "startup/version.h"
#include "text/translation.h"

namespace tidewick::gtk {

namespace {

// A chooser is let go only once its response has been handled all the way down: destroyed inside that emission,
// the dialog's file list still runs on and trips GTK's own assertions.
void releaseWhenIdle(GtkNativeDialog* dialog) {
  g_idle_add(
      [](gpointer chooser) {
        g_object_unref(chooser);
        return G_SOURCE_REMOVE;
      },
      dialog);
}

// A native file chooser, which goes through the desktop portal where there is one, over the main window.
GtkFileChooserNative* newChooser(GtkMainWindow* mainWindow, GtkFileChooserAction action) {
  return gtk_file_chooser_native_new(nullptr, mainWindow ? mainWindow->gtkWindow() : nullptr, action, nullptr, nullptr);
}

// Told the chooser when the user accepted, null when they cancelled.
using ChooserAnswer = std::function<void(GtkFileChooser* accepted)>;

// Shows the chooser without blocking the main window and hands its one answer over.
void showChooser(GtkFileChooserNative* chooser, ChooserAnswer answered) {
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(chooser), FALSE);
  g_signal_connect_data(
      chooser, "response", G_CALLBACK(+[](GtkNativeDialog* dialog, gint response, gpointer data) {
        releaseWhenIdle(dialog);  // the chooser lives until it is answered
        (*static_cast<ChooserAnswer*>(data))(response == GTK_RESPONSE_ACCEPT ? GTK_FILE_CHOOSER(dialog) : nullptr);
      }),
      new ChooserAnswer(std::move(answered)),
      [](gpointer data, GClosure*) { delete static_cast<ChooserAnswer*>(data); }, GConnectFlags(0));
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser));
}

// A free-standing, application-modal message window: it belongs to no other window, so it shows the same whether
// the main window is on screen or hidden, and while it is open the program's other windows take no input.
// (GtkDialog is made to be attached to a parent and complains without one.)
class MessageWindow {
 public:
  MessageWindow(const std::string& message, const std::string& informative) {
    window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    held.reset(G_OBJECT(g_object_ref_sink(window)));
    gtk_window_set_title(GTK_WINDOW(window), "");
    gtk_window_set_modal(GTK_WINDOW(window), TRUE);
    gtk_window_set_type_hint(GTK_WINDOW(window), GDK_WINDOW_TYPE_HINT_DIALOG);
    gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER);
    gtk_window_set_resizable(GTK_WINDOW(window), FALSE);
    content = gtk_box_new(GTK_ORIENTATION_VERTICAL, 12);
    gtk_container_set_border_width(GTK_CONTAINER(content), 18);
    gtk_container_add(GTK_CONTAINER(window), content);
    // The page's text is data, never a format or markup.
    GtkWidget* primary = label(message);
    if (!informative.empty()) {
      const Handle<PangoAttrList, pango_attr_list_unref> bold{pango_attr_list_new()};
      pango_attr_list_insert(bold.get(), pango_attr_weight_new(PANGO_WEIGHT_BOLD));
      gtk_label_set_attributes(GTK_LABEL(primary), bold.get());
      label(informative);
    }
    buttons = gtk_button_box_new(GTK_ORIENTATION_HORIZONTAL);
    gtk_button_box_set_layout(GTK_BUTTON_BOX(buttons), GTK_BUTTONBOX_END);
    gtk_box_set_spacing(GTK_BOX(buttons), 6);
    gtk_box_pack_end(GTK_BOX(content), buttons, FALSE, FALSE, 0);
    g_signal_connect(window, "delete-event", G_CALLBACK(onDelete), this);
    g_signal_connect(window, "key-press-event", G_CALLBACK(onKeyPress), this);
  }
  ~MessageWindow() { gtk_widget_destroy(window); }
  MessageWindow(const MessageWindow&) = delete;
  MessageWindow& operator=(const MessageWindow&) = delete;

  GtkEntry* addField(const std::string& text) {
    GtkWidget* field = gtk_entry_new();
    gtk_widget_set_size_request(field, 320, -1);
    gtk_entry_set_text(GTK_ENTRY(field), text.c_str());
    gtk_entry_set_activates_default(GTK_ENTRY(field), TRUE);
    gtk_box_pack_start(GTK_BOX(content), field, FALSE, FALSE, 0);
    focus = field;
    return GTK_ENTRY(field);
  }

  /// The first button added is the default one, answered by Return.
  void addButton(const char* title, int response) {
    GtkWidget* button = gtk_button_new_with_label(title);
    g_object_set_data(G_OBJECT(button), "response", GINT_TO_POINTER(response));
    g_signal_connect(button, "clicked", G_CALLBACK(onClicked), this);
    gtk_container_add(GTK_CONTAINER(buttons), button);
    if (!defaultButton) {
      defaultButton = button;
      gtk_widget_set_can_default(button, TRUE);
    }
  }

  /// Shows the window and waits, in a nested main loop, for a button, Escape or the window's close button
  /// (both of which answer Cancel).
  int run() {
    gtk_widget_show_all(window);
    gtk_widget_grab_default(defaultButton);
    gtk_widget_grab_focus(focus ? focus : defaultButton);
    gtk_window_present(GTK_WINDOW(window));
    const MainLoopPtr running{g_main_loop_new(nullptr, FALSE)};
    loop = running.get();
    g_main_loop_run(loop);
    loop = nullptr;
    gtk_widget_hide(window);
    return response;
  }

 private:
  GtkWidget* label(const std::string& text) {
    GtkWidget* widget = gtk_label_new(text.c_str());
    gtk_label_set_line_wrap(GTK_LABEL(widget), TRUE);
    gtk_label_set_max_width_chars(GTK_LABEL(widget), 60);
    gtk_label_set_xalign(GTK_LABEL(widget), 0);
    gtk_box_pack_start(GTK_BOX(content), widget, FALSE, FALSE, 0);
    return widget;
  }

  void answer(int given) {
    if (!loop || !g_main_loop_is_running(loop)) return;
    response = given;
    g_main_loop_quit(loop);
  }

  static void onClicked(GtkButton* button, gpointer self) {
    static_cast<MessageWindow*>(self)->answer(GPOINTER_TO_INT(g_object_get_data(G_OBJECT(button), "response")));
  }
  static gboolean onDelete(GtkWidget*, GdkEvent*, gpointer self) {
    static_cast<MessageWindow*>(self)->answer(GTK_RESPONSE_CANCEL);
    return TRUE;  // destroyed by its owner
  }
  static gboolean onKeyPress(GtkWidget*, GdkEventKey* event, gpointer self) {
    if (event->keyval != GDK_KEY_Escape) return FALSE;
    static_cast<MessageWindow*>(self)->answer(GTK_RESPONSE_CANCEL);
    return TRUE;
  }

  GtkWidget* window = nullptr;
  ObjectPtr<GObject> held;  // the window's own reference, dropped after it is destroyed
  GtkWidget* content = nullptr;
  GtkWidget* buttons = nullptr;
  GtkWidget* defaultButton = nullptr;
  GtkWidget* focus = nullptr;
  GMainLoop* loop = nullptr;
  int response = GTK_RESPONSE_CANCEL;
};

}  // namespace

GtkDialogs::GtkDialogs(GtkDesktop& desktop) : desktop(desktop) {}

GtkWindow* GtkDialogs::visibleMainWindow() {
  GtkMainWindow* window = desktop.mainWindow();
  if (!window || !window->isVisible()) return nullptr;
  return window->gtkWindow();
}

void GtkDialogs::alert(const std::string& message) {
  MessageWindow dialog(message, "");
  dialog.addButton(_("OK"), GTK_RESPONSE_OK);
  dialog.run();
}

bool GtkDialogs::confirm(const std::string& message) {
  MessageWindow dialog(message, "");
  dialog.addButton(_("OK"), GTK_RESPONSE_OK);
  dialog.addButton(_("Cancel"), GTK_RESPONSE_CANCEL);
  return dialog.run() == GTK_RESPONSE_OK;
}

std::optional<std::string> GtkDialogs::prompt(const std::string& message, const std::string& defaultText) {
  MessageWindow dialog(message, "");
  GtkEntry* field = dialog.addField(defaultText);
  dialog.addButton(_("OK"), GTK_RESPONSE_OK);
  dialog.addButton(_("Cancel"), GTK_RESPONSE_CANCEL);
  if (dialog.run() != GTK_RESPONSE_OK) return std::nullopt;
  return std::string(gtk_entry_get_text(field));
}

void GtkDialogs::chooseFiles(bool multiple, std::function<void(std::optional<std::vector<std::string>>)> chosen) {
  GtkFileChooserNative* chooser = newChooser(desktop.mainWindow(), GTK_FILE_CHOOSER_ACTION_OPEN);
  gtk_file_chooser_set_select_multiple(GTK_FILE_CHOOSER(chooser), multiple);
  // Opened in the home folder: GTK's own chooser otherwise opens on its Recent view, whose keyboard focus sits on a
  // widget that is not realized, and the first key typed there (a path, Ctrl+L) ends in a GTK critical.
  gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(chooser), g_get_home_dir());
  showChooser(chooser, [chosen = std::move(chosen)](GtkFileChooser* accepted) {
    std::optional<std::vector<std::string>> files;
    if (accepted) {
      files.emplace();
      const SListPtr names{gtk_file_chooser_get_filenames(accepted)};
      for (GSList* name = names.get(); name; name = name->next) {
        files->push_back(GCharPtr(static_cast<char*>(name->data)).get());
      }
    }
    chosen(std::move(files));
  });
}

void GtkDialogs::chooseSaveLocation(const std::string& suggestedName,
                                    std::function<void(std::optional<std::string>)> chosen) {
  GtkFileChooserNative* chooser = newChooser(desktop.mainWindow(), GTK_FILE_CHOOSER_ACTION_SAVE);
  gtk_file_chooser_set_do_overwrite_confirmation(GTK_FILE_CHOOSER(chooser), TRUE);
  if (!suggestedName.empty()) gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(chooser), suggestedName.c_str());
  showChooser(chooser, [chosen = std::move(chosen)](GtkFileChooser* accepted) {
    std::optional<std::string> path;
    if (accepted) {
      if (const GCharPtr name{gtk_file_chooser_get_filename(accepted)}) path = name.get();
    }
    chosen(std::move(path));
  });
}

void GtkDialogs::failureAlert(const std::string& message, const std::string& informative) {
  MessageWindow dialog(message, informative);
  dialog.addButton(_("OK"), GTK_RESPONSE_OK);
  dialog.run();
}

void GtkDialogs::chooseHotKey(const std::string& current, const std::string& way,
                              std::function<std::optional<std::string>(const std::string&)> refusal,
                              std::function<void(std::optional<std::string>)> chosen) {
  showHotKeyChooser(visibleMainWindow(), current, way, std::move(refusal), std::move(chosen));
}

void GtkDialogs::aboutPanel() {
  gtk_show_about_dialog(visibleMainWindow(), "program-name", "Tidewick", "version", kVersion, "comments",
                        _("A desktop companion for the Tidewick assistant"), nullptr);
}

}  // namespace tidewick::gtk
