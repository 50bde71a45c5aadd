// Entry point: settles the service address, creates the one controller and runs GTK's main loop.
#include <glib-unix.h>
#include <gtk/gtk.h>
#include <malloc.h>

#include <clocale>

#include <csignal>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "app/app_delegate.h"
#include "shell/service_address.h"
#include "shell/window_geometry.h"
#include "handles/glib_handle.h"
#include "desktop/glib_main_queue.h"
#include "desktop/glib_worker.h"
#include "desktop/glibc_memory.h"
#include "desktop/gsettings_desktop_keys.h"
#include "desktop/gsettings_hot_key.h"
#include "desktop/kglobalaccel_desktop_keys.h"
#include "desktop/xfconf_desktop_keys.h"
#include "gtk/gtk_desktop.h"
#include "gtk/gtk_dialogs.h"
#include "desktop/portal_color_scheme.h"
#include "desktop/rendering_facts.h"
#include "desktop/sandbox_probe.h"
#include "desktop/soup_http_client.h"
#include "gtk/tidewick_application.h"
#include "gtk/window_identity.h"
#include "desktop/window_state_file.h"
#include "desktop/xdg_login_items.h"
#include "shell/desktop_keys.h"
#include "shell/hot_key.h"
#include "shell/hot_key_setting.h"
#include "startup/command_line.h"
#include "startup/startup_id.h"
#include "startup/version.h"
#include "text/translation.h"

namespace {

using namespace tidewick;

std::string executablePath(const char* argv0) {
  GCharPtr link{g_file_read_link("/proc/self/exe", nullptr)};
  return link ? link.get() : argv0;
}

// <prefix>/bin/tidewick reads <prefix>/share/tidewick/info.json; the build tree has the same shape.
std::string infoJsonPath(const std::string& executable) {
  GCharPtr binDirectory{g_path_get_dirname(executable.c_str())};
  GCharPtr info{g_build_filename(binDirectory.get(), "..", "share", "tidewick", "info.json", nullptr)};
  GCharPtr canonical{g_canonicalize_filename(info.get(), nullptr)};
  return canonical.get();
}

// <prefix>/share/locale beside <prefix>/bin, as installed and in the build tree, where the catalogues are.
std::string localeDirectory(const std::string& executable) {
  GCharPtr binDirectory{g_path_get_dirname(executable.c_str())};
  GCharPtr locale{g_build_filename(binDirectory.get(), "..", "share", "locale", nullptr)};
  GCharPtr canonical{g_canonicalize_filename(locale.get(), nullptr)};
  return canonical.get();
}

// The session's locale (LANGUAGE, LC_ALL, LC_MESSAGES, LANG) decides the language, from the first text on: the
// usage text too. Only the catalogues' folder is set; see text/translation.h for why the default domain is not.
void useSessionLanguage(const std::string& executable) {
  std::setlocale(LC_ALL, "");
  bindtextdomain(GETTEXT_PACKAGE, localeDirectory(executable).c_str());
  bind_textdomain_codeset(GETTEXT_PACKAGE, "UTF-8");
}

// <prefix>/share/icons beside <prefix>/bin, as installed and in the build tree; "" where the icons are not there.
std::string iconThemePath(const std::string& executable) {
  GCharPtr binDirectory{g_path_get_dirname(executable.c_str())};
  GCharPtr icons{g_build_filename(binDirectory.get(), "..", "share", "icons", nullptr)};
  GCharPtr canonical{g_canonicalize_filename(icons.get(), nullptr)};
  return g_file_test(canonical.get(), G_FILE_TEST_IS_DIR) ? canonical.get() : "";
}

std::optional<std::string> readConfiguredBaseUrl(const std::string& infoPath) {
  gchar* contents = nullptr;
  gsize length = 0;
  if (!g_file_get_contents(infoPath.c_str(), &contents, &length, nullptr)) return std::nullopt;
  GCharPtr owned{contents};
  return configuredBaseUrl(std::string_view(contents, length));
}

// The portal's dark style becomes GTK's dark-theme preference, which the web view follows for the page's
// `prefers-color-scheme`.
void applyColorScheme(ColorScheme scheme) {
  GtkSettings* settings = gtk_settings_get_default();
  if (!settings) return;
  g_object_set(settings, "gtk-application-prefer-dark-theme", scheme == ColorScheme::Dark, nullptr);
}

// GTK is ready from here on; the desktop's dark style is read while launch builds the window, and followed.
void onStartup(GApplication* application, gpointer) {
  gtk::identifyWindowsAs(g_application_get_application_id(application));
  new desktop::PortalColorScheme(applyColorScheme);
}

void onActivate(GApplication*, gpointer delegate) {
  static_cast<ApplicationDelegate*>(delegate)->applicationActivated();
}

void onOpen(GApplication*, GFile** files, gint count, const gchar*, gpointer delegate) {
  std::vector<std::string> urls;
  for (gint i = 0; i < count; ++i) {
    GCharPtr uri{g_file_get_uri(files[i])};
    urls.emplace_back(uri.get());
  }
  static_cast<ApplicationDelegate*>(delegate)->applicationOpened(urls);
}

// "--toggle" from a second launch, forwarded by GApplication with the launcher's startup id.
void onToggle(GSimpleAction*, GVariant*, gpointer delegate) {
  static_cast<ApplicationDelegate*>(delegate)->toggleRequested();
}

// The session's stop at logout (TERM) and a terminal's (INT, HUP) quit as "Quit Tidewick" does.
gboolean onStopSignal(gpointer delegate) {
  static_cast<ApplicationDelegate*>(delegate)->perform(MainMenuAction::Quit);
  return G_SOURCE_CONTINUE;
}

// "--refresh" from a second launch (the launcher's "Refresh Tasks" action).
void onRefresh(GSimpleAction*, GVariant*, gpointer delegate) {
  static_cast<ApplicationDelegate*>(delegate)->refreshRequested();
}

void addAction(GtkApplication* application, std::string_view name, GCallback activated, gpointer delegate) {
  const std::string actionName(name);
  const ObjectPtr<GSimpleAction> action{g_simple_action_new(actionName.c_str(), nullptr)};
  g_signal_connect(action.get(), "activate", activated, delegate);
  g_action_map_add_action(G_ACTION_MAP(application), G_ACTION(action.get()));
}

// Hands the requested actions (and any links beside them) to the instance already running. False when this process
// is the first instance, or has no session bus: it then starts as usual, and launching serves the request.
bool forwardActions(GApplication* application, const std::vector<std::string_view>& actions,
                    const std::vector<std::string>& forwarded) {
  GError* error = nullptr;
  if (!g_application_register(application, nullptr, &error)) {
    const ErrorPtr dropped{error};
    return false;
  }
  if (!g_application_get_is_remote(application)) return false;
  for (const std::string_view name : actions) {
    const std::string action(name);
    g_action_group_activate_action(G_ACTION_GROUP(application), action.c_str(), nullptr);
  }
  std::vector<ObjectPtr<GFile>> links;
  std::vector<GFile*> files;
  for (std::size_t i = 1; i < forwarded.size(); ++i) {
    files.push_back(links.emplace_back(g_file_new_for_commandline_arg(forwarded[i].c_str())).get());
  }
  if (!files.empty()) g_application_open(application, files.data(), static_cast<gint>(files.size()), "");
  // The calls above only queue their messages.
  g_dbus_connection_flush_sync(g_application_get_dbus_connection(application), nullptr, nullptr);
  return true;
}

// GTK takes the startup id only from DESKTOP_STARTUP_ID; a Wayland launcher may pass its token in
// XDG_ACTIVATION_TOKEN alone. Neither is left for the programs this one starts (the browser).
void adoptLaunchersStartupId() {
  const char* id = g_getenv("DESKTOP_STARTUP_ID");
  const char* token = g_getenv("XDG_ACTIVATION_TOKEN");
  const auto given = [](const char* value) { return value ? std::optional<std::string_view>(value) : std::nullopt; };
  const std::optional<std::string> chosen = startupId(given(id), given(token));
  g_unsetenv("XDG_ACTIVATION_TOKEN");
  if (chosen) {
    g_setenv("DESKTOP_STARTUP_ID", chosen->c_str(), TRUE);
  } else {
    g_unsetenv("DESKTOP_STARTUP_ID");
  }
}

}  // namespace

int main(int argc, char** argv) {
  // A task-list answer is read into one buffer of up to 16 MiB. glibc would raise its mmap threshold to the largest
  // block freed and keep up to twice that in the heap afterwards; with the threshold fixed, such a buffer goes back
  // to the system when it is freed.
  mallopt(M_MMAP_THRESHOLD, 1 << 20);
  // One arena for every thread: malloc_trim gives back the free pages inside every arena but trims the top of the
  // main arena's heap only, and the worker's own arena would keep the top that a huge task list's blocks leave.
  mallopt(M_ARENA_MAX, 1);
  const CommandLine commandLine = readCommandLine(std::vector<std::string>(argv, argv + argc));
  const std::vector<std::string>& arguments = commandLine.arguments;
  adoptLaunchersStartupId();
  const std::string executable = executablePath(argv[0]);
  useSessionLanguage(executable);
  const std::string infoPath = infoJsonPath(executable);
  // Answered before GTK starts: no display is needed, and a running instance is not contacted.
  switch (commandLineRequest(arguments)) {
    case CommandLineRequest::kHelp: {
      desktop::GSettingsHotKey setting(executable);
      const std::string chosen = setting.hotKey();
      std::fputs(usageText(infoPath, hotKeyLabel(helpHotKey(chosen, setting.boundHotKey())),
                           effectiveHotKey(chosen).has_value())
                     .c_str(),
                 stdout);
      return std::fflush(stdout) == 0 ? 0 : 1;
    }
    case CommandLineRequest::kVersion:
      std::fputs(versionText(kVersion).c_str(), stdout);
      return std::fflush(stdout) == 0 ? 0 : 1;
    case CommandLineRequest::kRun: break;
  }
  // Bubblewrap's trial runs while the application registers and GTK starts, instead of before the first web
  // process. A second launch that hands its request over ends it unread as main returns.
  desktop::SandboxTrialRun sandboxTrial = desktop::SandboxTrialRun::startIfNeeded();
  const ServiceAddress address = resolveServiceAddress(readConfiguredBaseUrl(infoPath));
  // Before GTK starts any thread.
  desktop::EngineEnvironment engine = desktop::prepareEngineEnvironment();

  GtkApplication* application = gtk::newTidewickApplication("app.tidewick.Tidewick", G_APPLICATION_HANDLES_OPEN);
  g_set_application_name("Tidewick");
  gtk_window_set_default_icon_name("app.tidewick.Tidewick");
  // The controller and its platform live until the process ends; nothing is torn down before exit.
  auto* desktop = new gtk::GtkDesktop(application, std::move(engine), sandboxTrial);
  desktop->setIconThemePath(iconThemePath(executable));
  auto* dialogs = new gtk::GtkDialogs(*desktop);
  auto* mainQueue = new desktop::GLibMainQueue();
  auto* http = new desktop::SoupHttpClient();
  auto* loginItems = new desktop::XdgLoginItems(executable);
  auto* worker = new desktop::GLibWorker();
  auto* memory = new desktop::GlibcMemory();
  auto* zoomStore = new desktop::KeyFileZoomStore(desktop::windowStateFilePath(), std::string(kMainFrameName));
  auto* hotKeySettings = new desktop::GSettingsHotKey(executable);
  const char* currentDesktop = g_getenv("XDG_CURRENT_DESKTOP");
  // Xfce keeps its keys in xfconf, KDE Plasma in kglobalaccel, the others in GSettings. On a Wayland session KDE's
  // portal decides whether the key can be had, kglobalaccel's other keys with it.
  const KeyDesktop keysOf = keyDesktop(currentDesktop ? currentDesktop : "");
  const char* waylandDisplay = g_getenv("WAYLAND_DISPLAY");
  const char* sessionType = g_getenv("XDG_SESSION_TYPE");
  const bool waylandSession = isWaylandSession(waylandDisplay ? waylandDisplay : "", sessionType ? sessionType : "");
  DesktopKeys* desktopKeys = nullptr;
  if (keysOf == KeyDesktop::Xfce || (keysOf == KeyDesktop::Kde && !waylandSession)) {
    // The session bus for as long as the process runs; xfconf and kglobalaccel answer on it.
    static const ObjectPtr<GDBusConnection> sessionBus{g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr)};
    if (keysOf == KeyDesktop::Xfce) {
      desktopKeys = new desktop::XfconfDesktopKeys(sessionBus.get());
    } else {
      // The portal's component of Tidewick's own shortcut, named after the application or the session.
      desktopKeys = new desktop::KGlobalAccelDesktopKeys(
          sessionBus.get(),
          {g_application_get_application_id(G_APPLICATION(application)), std::string(kPortalSessionToken)});
    }
  } else {
    desktopKeys = new desktop::GSettingsDesktopKeys(currentDesktop ? currentDesktop : "", executable);
  }
  auto* controller = new AppDelegate(address, snapshotPath(arguments),
                                     Ports{*desktop, *dialogs, *mainQueue, *http, *loginItems, *worker, *memory,
                                           *zoomStore, *hotKeySettings, *desktopKeys});
  // A start at login ("--background") shows the window at the first activation only.
  if (startsHidden(commandLine)) controller->startHidden();
  auto* applicationDelegate = static_cast<ApplicationDelegate*>(controller);
  g_signal_connect(application, "startup", G_CALLBACK(onStartup), nullptr);
  g_signal_connect(application, "activate", G_CALLBACK(onActivate), applicationDelegate);
  g_signal_connect(application, "open", G_CALLBACK(onOpen), applicationDelegate);
  addAction(application, kToggleAction, G_CALLBACK(onToggle), applicationDelegate);
  addAction(application, kRefreshAction, G_CALLBACK(onRefresh), applicationDelegate);
  for (const int stop : {SIGTERM, SIGINT, SIGHUP}) g_unix_signal_add(stop, onStopSignal, applicationDelegate);

  // GApplication rejects options it does not know, "--snapshot" among them.
  const std::vector<std::string> forwarded = applicationArguments(arguments);
  int status = 0;
  const std::vector<std::string_view> actions = forwardedActions(commandLine);
  if (activatesRunningInstance(commandLine) || !forwardActions(G_APPLICATION(application), actions, forwarded)) {
    std::vector<char*> forwardedArgv;
    for (const std::string& argument : forwarded) forwardedArgv.push_back(const_cast<char*>(argument.c_str()));
    forwardedArgv.push_back(nullptr);
    status = g_application_run(G_APPLICATION(application), static_cast<int>(forwarded.size()), forwardedArgv.data());
  }
  // Nothing may run behind main's back while static objects are torn down: requests in flight are cancelled and
  // the worker's thread is joined.
  http->shutdown();
  worker->shutdown();
  return status;
}
