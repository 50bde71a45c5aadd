// The adapters that speak on the session bus, on a private bus of their own: the launcher entry's Update signals and
// Query answers as docks see them, and the file manager asked to show a file (or its folder opened otherwise).
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "desktop/dbus_launcher_entry.h"
#include "desktop/file_manager.h"
#include "handles/glib_handle.h"
#include "private_bus.h"

namespace tidewick {
namespace {

// The program's side of the bus under test; the desktop's (docks, the file manager) its peer.
class SessionBusTest : public PrivateBusTest {
 protected:
  // Runs the main loop until `done` holds, or `seconds` have passed.
  template <typename Done>
  void spinUntil(Done done, double seconds = 5) {
    const gint64 deadline = g_get_monotonic_time() + static_cast<gint64>(seconds * G_USEC_PER_SEC);
    while (!done() && g_get_monotonic_time() < deadline) g_main_context_iteration(nullptr, FALSE);
  }

  ObjectPtr<GDBusConnection>& program = subject;
  ObjectPtr<GDBusConnection>& desktop = peer;
};

// The property names of an (app URI, properties) pair, in order.
std::vector<std::string> names(GVariant* pair) {
  std::vector<std::string> keys;
  const VariantPtr properties{g_variant_get_child_value(pair, 1)};
  GVariantIter iter;
  g_variant_iter_init(&iter, properties.get());
  const char* key = nullptr;
  GVariant* value = nullptr;
  while (g_variant_iter_next(&iter, "{&sv}", &key, &value)) {
    keys.emplace_back(key);
    g_variant_unref(value);
  }
  return keys;
}

// Each Update carries what it changes: the count, or the progress bar; Query answers the bar only while it shows.
TEST_F(SessionBusTest, LauncherEntrySendsWhatChangedAndAnswersTheBarWhileItShows) {
  std::vector<VariantPtr> updates;
  g_dbus_connection_signal_subscribe(
      desktop.get(), nullptr, "com.canonical.Unity.LauncherEntry", "Update", nullptr, nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
      [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* parameters,
         gpointer data) { static_cast<std::vector<VariantPtr>*>(data)->emplace_back(g_variant_ref(parameters)); },
      &updates, nullptr);
  // The subscription is on the bus before anything is sent.
  g_dbus_connection_flush_sync(desktop.get(), nullptr, nullptr);
  const VariantPtr ping{g_dbus_connection_call_sync(desktop.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                    "org.freedesktop.DBus", "GetId", nullptr, nullptr,
                                                    G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr)};
  const std::string sender = g_dbus_connection_get_unique_name(program.get());
  // Answered on this thread's loop, which spins while the answer comes.
  const auto query = [&] {
    VariantPtr answer;
    g_dbus_connection_call(
        desktop.get(), sender.c_str(), desktop::kLauncherEntryPath, "com.canonical.Unity.LauncherEntry", "Query",
        nullptr, G_VARIANT_TYPE("(sa{sv})"), G_DBUS_CALL_FLAGS_NONE, 5000, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
          static_cast<VariantPtr*>(data)->reset(
              g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr));
        },
        &answer);
    spinUntil([&] { return answer != nullptr; });
    return answer;
  };

  desktop::DBusLauncherEntry entry(program.get(), LauncherCount{2, true});
  entry.setCount(LauncherCount{3, true});
  entry.setProgress(LauncherProgress{0.25, true});
  spinUntil([&] { return updates.size() >= 2; });
  ASSERT_EQ(updates.size(), 2u);
  EXPECT_EQ(names(updates[0].get()), (std::vector<std::string>{"count", "count-visible"}));
  EXPECT_EQ(names(updates[1].get()), (std::vector<std::string>{"progress", "progress-visible"}));
  const VariantPtr bar{g_variant_get_child_value(updates[1].get(), 1)};
  double progress = 0;
  gboolean visible = FALSE;
  ASSERT_TRUE(g_variant_lookup(bar.get(), "progress", "d", &progress));
  ASSERT_TRUE(g_variant_lookup(bar.get(), "progress-visible", "b", &visible));
  EXPECT_DOUBLE_EQ(progress, 0.25);
  EXPECT_TRUE(visible);

  VariantPtr answer = query();
  ASSERT_TRUE(answer);
  EXPECT_EQ(names(answer.get()), (std::vector<std::string>{"count", "count-visible", "progress", "progress-visible"}));

  entry.setProgress(LauncherProgress{0, false});
  answer = query();
  ASSERT_TRUE(answer);
  EXPECT_EQ(names(answer.get()), (std::vector<std::string>{"count", "count-visible"})) << "the bar went";
}

// A file manager on the bus is asked to show the file; without one, the folder is handed back to be opened.
TEST_F(SessionBusTest, FileManagerShowsTheFileOrTheFolderOpensOtherwise) {
  std::optional<std::string> folder;
  desktop::showInFileManager(program.get(), "/home/u/Downloads/report 1.pdf",
                             [&](std::string uri) { folder = std::move(uri); });
  spinUntil([&] { return folder.has_value(); });
  EXPECT_EQ(folder, "file:///home/u/Downloads") << "no file manager: the folder";

  static const char* const kXml = R"(<node><interface name="org.freedesktop.FileManager1">
      <method name="ShowItems"><arg type="as" direction="in"/><arg type="s" direction="in"/></method>
    </interface></node>)";
  const Handle<GDBusNodeInfo, g_dbus_node_info_unref> node{g_dbus_node_info_new_for_xml(kXml, nullptr)};
  std::vector<std::string> shown;
  static const GDBusInterfaceVTable vtable = {
      [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* parameters,
         GDBusMethodInvocation* invocation, gpointer data) {
        const char** uris = nullptr;
        const char* startup = nullptr;
        g_variant_get(parameters, "(^a&s&s)", &uris, &startup);
        for (const char** each = uris; each && *each; ++each)
          static_cast<std::vector<std::string>*>(data)->push_back(*each);
        g_free(uris);
        g_dbus_method_invocation_return_value(invocation, nullptr);
      },
      nullptr,
      nullptr,
      {}};
  ASSERT_NE(g_dbus_connection_register_object(desktop.get(), "/org/freedesktop/FileManager1", node->interfaces[0],
                                              &vtable, &shown, nullptr, nullptr),
            0u);
  const VariantPtr owned{g_dbus_connection_call_sync(
      desktop.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
      g_variant_new("(su)", "org.freedesktop.FileManager1", 4u), G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, 5000,
      nullptr, nullptr)};
  ASSERT_TRUE(owned);

  folder.reset();
  desktop::showInFileManager(program.get(), "/home/u/Downloads/report 1.pdf",
                             [&](std::string uri) { folder = std::move(uri); });
  spinUntil([&] { return !shown.empty(); });
  EXPECT_EQ(shown, (std::vector<std::string>{"file:///home/u/Downloads/report%201.pdf"}));
  spinUntil([] { return false; }, 0.5);  // what a late fallback would need
  EXPECT_FALSE(folder) << "the folder opened as well";
}

}  // namespace
}  // namespace tidewick
