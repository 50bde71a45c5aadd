#include "gtk/gtk_dialogs.h"

namespace tidewick::gtk {

GtkDialogs::GtkDialogs(GtkDesktop& desktop) : desktop(desktop) {}

GtkWindow* GtkDialogs::visibleMainWindow() {
  GtkMainWindow* window = desktop.mainWindow();
  if (!window || !window->isVisible()) return nullptr;
  return window->gtkWindow();
}

GtkWidget* GtkDialogs::messageDialog(const std::string& message) {
  // The page's text is data, never a format or markup.
  GtkWidget* dialog = gtk_message_dialog_new(visibleMainWindow(), GTK_DIALOG_MODAL, GTK_MESSAGE_OTHER,
                                             GTK_BUTTONS_NONE, "%s", message.c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), "");
  return dialog;
}

void GtkDialogs::alert(const std::string& message) {
  GtkWidget* dialog = messageDialog(message);
  gtk_dialog_add_button(GTK_DIALOG(dialog), "OK", GTK_RESPONSE_OK);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
  gtk_dialog_run(GTK_DIALOG(dialog));
  gtk_widget_destroy(dialog);
}

bool GtkDialogs::confirm(const std::string& message) {
  GtkWidget* dialog = messageDialog(message);
  gtk_dialog_add_button(GTK_DIALOG(dialog), "OK", GTK_RESPONSE_OK);
  gtk_dialog_add_button(GTK_DIALOG(dialog), "Cancel", GTK_RESPONSE_CANCEL);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
  const bool confirmed = gtk_dialog_run(GTK_DIALOG(dialog)) == GTK_RESPONSE_OK;
  gtk_widget_destroy(dialog);
  return confirmed;
}

std::optional<std::string> GtkDialogs::prompt(const std::string& message, const std::string& defaultText) {
  GtkWidget* dialog = messageDialog(message);
  GtkWidget* field = gtk_entry_new();
  gtk_widget_set_size_request(field, 320, 24);
  gtk_entry_set_text(GTK_ENTRY(field), defaultText.c_str());
  gtk_entry_set_activates_default(GTK_ENTRY(field), TRUE);
  gtk_container_add(GTK_CONTAINER(gtk_message_dialog_get_message_area(GTK_MESSAGE_DIALOG(dialog))), field);
  gtk_widget_show(field);
  gtk_dialog_add_button(GTK_DIALOG(dialog), "OK", GTK_RESPONSE_OK);
  gtk_dialog_add_button(GTK_DIALOG(dialog), "Cancel", GTK_RESPONSE_CANCEL);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
  std::optional<std::string> answer;
  if (gtk_dialog_run(GTK_DIALOG(dialog)) == GTK_RESPONSE_OK) answer = gtk_entry_get_text(GTK_ENTRY(field));
  gtk_widget_destroy(dialog);
  return answer;
}

void GtkDialogs::chooseFiles(bool multiple, std::function<void(std::optional<std::vector<std::string>>)> chosen) {
  GtkFileChooserNative* chooser = gtk_file_chooser_native_new(
      nullptr, desktop.mainWindow() ? desktop.mainWindow()->gtkWindow() : nullptr, GTK_FILE_CHOOSER_ACTION_OPEN, nullptr, nullptr);
  gtk_file_chooser_set_select_multiple(GTK_FILE_CHOOSER(chooser), multiple);
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(chooser), FALSE);
  using Chosen = std::function<void(std::optional<std::vector<std::string>>)>;
  g_signal_connect_data(
      chooser, "response", G_CALLBACK(+[](GtkNativeDialog* dialog, gint response, gpointer data) {
        std::optional<std::vector<std::string>> files;
        if (response == GTK_RESPONSE_ACCEPT) {
          files.emplace();
          GSList* names = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(dialog));
          for (GSList* name = names; name; name = name->next) files->push_back(static_cast<char*>(name->data));
          g_slist_free_full(names, g_free);
        }
        (*static_cast<Chosen*>(data))(std::move(files));
        g_object_unref(dialog);  // the chooser lives until it is answered
      }),
      new Chosen(std::move(chosen)), [](gpointer data, GClosure*) { delete static_cast<Chosen*>(data); },
      GConnectFlags(0));
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser));
}

void GtkDialogs::chooseSaveLocation(const std::string& suggestedName,
                                    std::function<void(std::optional<std::string>)> chosen) {
  // The native chooser goes through the desktop portal where there is one.
  GtkFileChooserNative* chooser = gtk_file_chooser_native_new(
      nullptr, desktop.mainWindow() ? desktop.mainWindow()->gtkWindow() : nullptr, GTK_FILE_CHOOSER_ACTION_SAVE,
      nullptr, nullptr);
  gtk_file_chooser_set_do_overwrite_confirmation(GTK_FILE_CHOOSER(chooser), TRUE);
  if (!suggestedName.empty()) gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(chooser), suggestedName.c_str());
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(chooser), FALSE);
  using Chosen = std::function<void(std::optional<std::string>)>;
  g_signal_connect_data(
      chooser, "response", G_CALLBACK(+[](GtkNativeDialog* dialog, gint response, gpointer data) {
        std::optional<std::string> path;
        if (response == GTK_RESPONSE_ACCEPT) {
          if (char* name = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog))) {
            path = name;
            g_free(name);
          }
        }
        (*static_cast<Chosen*>(data))(std::move(path));
        g_object_unref(dialog);  // the chooser lives until it is answered
      }),
      new Chosen(std::move(chosen)), [](gpointer data, GClosure*) { delete static_cast<Chosen*>(data); },
      GConnectFlags(0));
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser));
}

void GtkDialogs::failureAlert(const std::string& message, const std::string& informative) {
  GtkWidget* dialog = messageDialog(message);
  gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", informative.c_str());
  gtk_dialog_add_button(GTK_DIALOG(dialog), "OK", GTK_RESPONSE_OK);
  gtk_dialog_run(GTK_DIALOG(dialog));
  gtk_widget_destroy(dialog);
}

void GtkDialogs::aboutPanel() {
  gtk_show_about_dialog(visibleMainWindow(), "program-name", "Tidewick", "version", "1.0", "comments",
                        "A desktop companion for the Tidewick assistant", nullptr);
}

}  // namespace tidewick::gtk
