// Entry point: settles the service address, creates the one controller and runs GTK's main loop.
#include <gtk/gtk.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/app_delegate.h"
#include "shell/service_address.h"
#include "gtk/gobject_ptr.h"
#include "gtk/glib_main_queue.h"
#include "gtk/glib_worker.h"
#include "gtk/gtk_desktop.h"
#include "gtk/gtk_dialogs.h"
#include "gtk/soup_http_client.h"
#include "gtk/xdg_login_items.h"
#include "web/command_line.h"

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

std::optional<std::string> readConfiguredBaseUrl(const std::string& infoPath) {
  gchar* contents = nullptr;
  gsize length = 0;
  if (!g_file_get_contents(infoPath.c_str(), &contents, &length, nullptr)) return std::nullopt;
  GCharPtr owned{contents};
  return configuredBaseUrl(std::string_view(contents, length));
}

void onActivate(GApplication*, gpointer data) {
  AppDelegate& controller = *static_cast<AppDelegate*>(data);
  if (!controller.launched()) {
    controller.applicationDidFinishLaunching();
  } else {
    controller.applicationShouldHandleReopen();
  }
}

// A link given at start arrives here instead of "activate"; it is parked before launch loads the first page.
void onOpen(GApplication*, GFile** files, gint count, const gchar*, gpointer data) {
  AppDelegate& controller = *static_cast<AppDelegate*>(data);
  std::vector<std::string> urls;
  for (gint i = 0; i < count; ++i) {
    GCharPtr uri{g_file_get_uri(files[i])};
    urls.emplace_back(uri.get());
  }
  controller.openURLs(urls);
  if (!controller.launched()) controller.applicationDidFinishLaunching();
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv, argv + argc);
  const std::string executable = executablePath(argv[0]);
  const std::string infoPath = infoJsonPath(executable);
  // Answered before GTK starts: no display is needed, and a running instance is not contacted.
  switch (commandLineRequest(arguments)) {
    case CommandLineRequest::kHelp:
      std::fputs(usageText(infoPath).c_str(), stdout);
      return std::fflush(stdout) == 0 ? 0 : 1;
    case CommandLineRequest::kVersion:
      std::fputs(versionText(TIDEWICK_VERSION).c_str(), stdout);
      return std::fflush(stdout) == 0 ? 0 : 1;
    case CommandLineRequest::kRun:
      break;
  }
  const ServiceAddress address = resolveServiceAddress(readConfiguredBaseUrl(infoPath));

  GtkApplication* application = gtk_application_new("app.tidewick.Tidewick", G_APPLICATION_HANDLES_OPEN);
  g_set_application_name("Tidewick");
  gtk_window_set_default_icon_name("app.tidewick.Tidewick");
  // The controller and its platform live until the process ends; nothing is torn down before exit.
  auto* desktop = new gtk::GtkDesktop(application);
  auto* dialogs = new gtk::GtkDialogs(*desktop);
  auto* mainQueue = new gtk::GLibMainQueue();
  auto* http = new gtk::SoupHttpClient();
  auto* loginItems = new gtk::XdgLoginItems(executable);
  auto* worker = new gtk::GLibWorker();
  auto* controller =
      new AppDelegate(address, arguments, Ports{*desktop, *dialogs, *mainQueue, *http, *loginItems, *worker});
  desktop->attach(*controller);
  g_signal_connect(application, "activate", G_CALLBACK(onActivate), controller);
  g_signal_connect(application, "open", G_CALLBACK(onOpen), controller);

  // GApplication rejects options it does not know, "--snapshot" among them.
  const std::vector<std::string> forwarded = applicationArguments(arguments);
  std::vector<char*> forwardedArgv;
  for (const std::string& argument : forwarded) forwardedArgv.push_back(const_cast<char*>(argument.c_str()));
  forwardedArgv.push_back(nullptr);
  const int status = g_application_run(G_APPLICATION(application), static_cast<int>(forwarded.size()),
                                       forwardedArgv.data());
  // Nothing may run behind main's back while static objects are torn down: requests in flight are cancelled and
  // the worker's thread is joined.
  http->shutdown();
  worker->shutdown();
  return status;
}
