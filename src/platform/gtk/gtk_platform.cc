/*
 * Carries out the desktop, dialog and main-loop ports with GTK and GLib. User events travel from
 * toolkit callbacks to the attached controller, which must be set before menus, views, windows or
 * the status item are created. Callbacks pass through C interfaces as heap objects behind a
 * `gpointer`, each paired with a function that deletes it when GLib drops the source or signal
 * handler. Message dialogs block their caller in a nested main loop, whereas the file chooser
 * returns at once and answers through a callback. The main window is only borrowed here, so its
 * owner must keep it alive while dialogs or quit may use it.
 */
#include "platform/gtk/gtk_platform.h"

#include <gdk/gdkx.h>
#include <keybinder.h>

#include "platform/gtk/ayatana_status_item.h"
#include "platform/gtk/gobject_ptr.h"

namespace tidewick::gtk {
namespace {

using Job = std::function<void()>;

// G_SOURCE_REMOVE makes GLib drop the source after this one run, and dropping it calls deleteJob.
// The job must not be deleted here as well.
gboolean runOnce(gpointer data) {
  (*static_cast<Job*>(data))();
  return G_SOURCE_REMOVE;
}

// The job is kept between ticks and freed only when its source goes away, so whatever it captures
// must live as long as the main loop runs.
gboolean runRepeatedly(gpointer data) {
  (*static_cast<Job*>(data))();
  return G_SOURCE_CONTINUE;
}

void deleteJob(gpointer data) { delete static_cast<Job*>(data); }

// What one menu entry needs to reach the controller. Each signal connection owns its own copy,
// which deleteMenuActionTarget frees together with the closure.
struct MenuActionTarget {
  AppDelegate* controller;
  MainMenuAction action;
};

void onMenuAction(GSimpleAction*, GVariant*, gpointer data) {
  auto* target = static_cast<MenuActionTarget*>(data);
  target->controller->perform(target->action);
}

void deleteMenuActionTarget(gpointer data, GClosure*) { delete static_cast<MenuActionTarget*>(data); }

}  // namespace

GtkPlatform::GtkPlatform(GtkApplication* application) : application(application) {}

void GtkPlatform::attach(AppDelegate& delegate) { controller = &delegate; }

// Gives the size of the work area, which leaves out panels and docks; its position is dropped.
// Some displays name no primary monitor, so the first one stands in. Without a display or a
// monitor there is no size.
std::optional<Size> GtkPlatform::visibleScreenFrame() {
  GdkDisplay* display = gdk_display_get_default();
  if (!display) return std::nullopt;
  GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
  if (!monitor && gdk_display_get_n_monitors(display) > 0) monitor = gdk_display_get_monitor(display, 0);
  if (!monitor) return std::nullopt;
  GdkRectangle area;
  gdk_monitor_get_workarea(monitor, &area);
  return Size{static_cast<double>(area.width), static_cast<double>(area.height)};
}

// GMenu has no separator item: lines are drawn between sections instead. Items gather in
// `section`, which is closed at each separator and once more after the last item. For example, two
// items, a separator and one item give a section of two and a section of one.
void GtkPlatform::installMainMenu(const std::vector<MainMenu>& menus) {
  ObjectPtr<GMenu> bar{g_menu_new()};
  for (const MainMenu& menu : menus) {
    ObjectPtr<GMenu> submenu{g_menu_new()};
    ObjectPtr<GMenu> section{g_menu_new()};
    for (const MainMenuItem& item : menu.items) {
      if (item.separator) {
        g_menu_append_section(submenu.get(), nullptr, G_MENU_MODEL(section.get()));
        // The submenu holds its own reference to the finished section, so letting go of it here is
        // fine.
        section.reset(g_menu_new());
        continue;
      }
      const std::string name = actionName(item.action);
      GSimpleAction* action = g_simple_action_new(name.c_str(), nullptr);
      g_signal_connect_data(action, "activate", G_CALLBACK(onMenuAction), new MenuActionTarget{controller, item.action},
                            deleteMenuActionTarget, GConnectFlags(0));
      g_action_map_add_action(G_ACTION_MAP(application), G_ACTION(action));
      // The action map took its own reference, so only the creating one is dropped.
      g_object_unref(action);
      // GTK finds the application's own actions under the "app." prefix; the map itself stores the
      // bare name.
      const std::string detailed = "app." + name;
      g_menu_append(section.get(), item.title.c_str(), detailed.c_str());
      std::vector<const char*> accelerators;
      for (const std::string& accelerator : item.accelerators) accelerators.push_back(accelerator.c_str());
      // GTK reads the array up to a null pointer. An item without accelerators passes just that
      // null, which clears the action's shortcuts.
      accelerators.push_back(nullptr);
      gtk_application_set_accels_for_action(application, detailed.c_str(), accelerators.data());
    }
    g_menu_append_section(submenu.get(), nullptr, G_MENU_MODEL(section.get()));
    g_menu_append_submenu(bar.get(), menu.title.c_str(), G_MENU_MODEL(submenu.get()));
  }
  gtk_application_set_menubar(application, G_MENU_MODEL(bar.get()));
}

std::unique_ptr<WebView> GtkPlatform::createWebView() {
  auto view = std::make_unique<GtkWebView>();
  view->connect(*controller);
  return view;
}

// `content` must come from createWebView, because the cast to GtkWebView is not checked.
std::unique_ptr<Window> GtkPlatform::createWindow(const WindowSettings& settings, WebView& content) {
  auto window = std::make_unique<GtkMainWindow>(application, settings, static_cast<GtkWebView&>(content).widget(),
                                                *controller);
  mainWindow = window.get();
  return window;
}

std::unique_ptr<StatusItem> GtkPlatform::createStatusItem() {
  // Where no panel hosts StatusNotifierItems the indicator falls back to a classic tray icon by itself.
  return std::make_unique<AyatanaStatusItem>(*controller);
}

bool GtkPlatform::registerHotKey(std::function<void(EventTime)> pressed) {
  // A global grab exists on X11 only; elsewhere, or where another program holds Alt+Space, there is no hot key.
  if (!GDK_IS_X11_DISPLAY(gdk_display_get_default())) return false;
  keybinder_init();
  // Stored before binding, since the key handler calls it through `self`. The handler is a plain C
  // callback and cannot capture, so the platform passes itself as the user data and must outlive
  // the binding.
  hotKeyPressed = std::move(pressed);
  return keybinder_bind(
      "<Alt>space",
      [](const char*, void* self) {
        // The time of the key press is available only while the handler runs, so it is read here
        // and passed along.
        static_cast<GtkPlatform*>(self)->hotKeyPressed(keybinder_get_current_event_time());
      },
      this);
}

void GtkPlatform::openUrl(const std::string& url) {
  // Whether a handler took it is not looked at: the page stays either way.
  g_app_info_launch_default_for_uri_async(url.c_str(), nullptr, nullptr, nullptr, nullptr);
}

void GtkPlatform::quit() {
  // Saved first, because g_application_quit ends the main loop without sending the windows a close
  // request.
  if (mainWindow) mainWindow->saveFrame();
  g_application_quit(G_APPLICATION(application));
}

GtkWindow* GtkPlatform::visibleMainWindow() {
  if (!mainWindow || !mainWindow->isVisible()) return nullptr;
  return mainWindow->gtkWindow();
}

// The dialog comes without buttons: the caller adds them, runs it and destroys it.
GtkWidget* GtkPlatform::messageDialog(const std::string& message) {
  // The page's text is data, never a format or markup.
  GtkWidget* dialog = gtk_message_dialog_new(visibleMainWindow(), GTK_DIALOG_MODAL, GTK_MESSAGE_OTHER,
                                             GTK_BUTTONS_NONE, "%s", message.c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), "");
  return dialog;
}

void GtkPlatform::alert(const std::string& message) {
  GtkWidget* dialog = messageDialog(message);
  gtk_dialog_add_button(GTK_DIALOG(dialog), "OK", GTK_RESPONSE_OK);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
  // Timers and posted jobs still run in this nested loop, so state may have changed by the time it
  // returns.
  gtk_dialog_run(GTK_DIALOG(dialog));
  gtk_widget_destroy(dialog);
}

bool GtkPlatform::confirm(const std::string& message) {
  GtkWidget* dialog = messageDialog(message);
  gtk_dialog_add_button(GTK_DIALOG(dialog), "OK", GTK_RESPONSE_OK);
  gtk_dialog_add_button(GTK_DIALOG(dialog), "Cancel", GTK_RESPONSE_CANCEL);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
  // Escape or closing the dialog gives a response other than OK and so counts as a refusal.
  const bool confirmed = gtk_dialog_run(GTK_DIALOG(dialog)) == GTK_RESPONSE_OK;
  gtk_widget_destroy(dialog);
  return confirmed;
}

// OK on an empty field gives an empty string; Cancel or closing the dialog gives no value.
std::optional<std::string> GtkPlatform::prompt(const std::string& message, const std::string& defaultText) {
  GtkWidget* dialog = messageDialog(message);
  GtkWidget* field = gtk_entry_new();
  gtk_widget_set_size_request(field, 320, 24);
  gtk_entry_set_text(GTK_ENTRY(field), defaultText.c_str());
  // Lets Enter in the field press the default button, OK.
  gtk_entry_set_activates_default(GTK_ENTRY(field), TRUE);
  gtk_container_add(GTK_CONTAINER(gtk_message_dialog_get_message_area(GTK_MESSAGE_DIALOG(dialog))), field);
  // gtk_dialog_run shows the dialog but not widgets added to it, so the field is shown by itself.
  gtk_widget_show(field);
  gtk_dialog_add_button(GTK_DIALOG(dialog), "OK", GTK_RESPONSE_OK);
  gtk_dialog_add_button(GTK_DIALOG(dialog), "Cancel", GTK_RESPONSE_CANCEL);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
  std::optional<std::string> answer;
  // The entry owns its text, so it is copied into `answer` before the dialog is destroyed.
  if (gtk_dialog_run(GTK_DIALOG(dialog)) == GTK_RESPONSE_OK) answer = gtk_entry_get_text(GTK_ENTRY(field));
  gtk_widget_destroy(dialog);
  return answer;
}

// `chosen` runs later, from the main loop, with the file names, or with no value when the choice
// is called off.
void GtkPlatform::chooseFiles(bool multiple, std::function<void(std::optional<std::vector<std::string>>)> chosen) {
  GtkFileChooserNative* chooser = gtk_file_chooser_native_new(
      nullptr, mainWindow ? mainWindow->gtkWindow() : nullptr, GTK_FILE_CHOOSER_ACTION_OPEN, nullptr, nullptr);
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
        // The running signal emission holds a reference of its own, so the chooser and the
        // callback it owns go away only after this handler returns.
        g_object_unref(dialog);  // the chooser lives until it is answered
      }),
      new Chosen(std::move(chosen)), [](gpointer data, GClosure*) { delete static_cast<Chosen*>(data); },
      GConnectFlags(0));
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser));
}

void GtkPlatform::failureAlert(const std::string& message, const std::string& informative) {
  GtkWidget* dialog = messageDialog(message);
  gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", informative.c_str());
  gtk_dialog_add_button(GTK_DIALOG(dialog), "OK", GTK_RESPONSE_OK);
  gtk_dialog_run(GTK_DIALOG(dialog));
  gtk_widget_destroy(dialog);
}

void GtkPlatform::aboutPanel() {
  gtk_show_about_dialog(visibleMainWindow(), "program-name", "Tidewick", "version", "1.0", "comments",
                        "A desktop companion for the Tidewick assistant", nullptr);
}

void GtkPlatform::post(std::function<void()> job) {
  // An idle source queues behind work already waiting, and g_idle_add may be called from any thread.
  g_idle_add_full(G_PRIORITY_DEFAULT_IDLE, runOnce, new Job(std::move(job)), deleteJob);
}

void GtkPlatform::postAfter(unsigned milliseconds, std::function<void()> job) {
  g_timeout_add_full(G_PRIORITY_DEFAULT, milliseconds, runOnce, new Job(std::move(job)), deleteJob);
}

// The first tick comes after a full interval. GLib may shift ticks slightly to group wake-ups, so
// this does not suit exact timing.
void GtkPlatform::repeatEvery(unsigned seconds, std::function<void()> tick) {
  g_timeout_add_seconds_full(G_PRIORITY_DEFAULT, seconds, runRepeatedly, new Job(std::move(tick)), deleteJob);
}

}  // namespace tidewick::gtk
