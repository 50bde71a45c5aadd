// KDE's own keys read from kglobalaccel on a private bus: its stand-in answers on a thread of its own, since the
// adapter waits for the answers on the calling thread, as it does on the program's main loop.
#include "desktop/kglobalaccel_desktop_keys.h"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <future>
#include <ostream>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "handles/glib_handle.h"

namespace tidewick {

// A failure shows the lists read, not their bytes.
void PrintTo(const DesktopKeyList& list, std::ostream* out) {
  *out << list.action << ":";
  // Each accelerator brings its own leading space, so a list without any ends at the colon.
  // GoogleTest finds this function by argument-dependent lookup, which is why it stands outside
  // the unnamed namespace below.
  for (const std::string& accelerator : list.accelerators) *out << " " << accelerator;
}

namespace {

using TestDBusPtr = ObjectPtr<GTestDBus>;
using NodeInfoPtr = Handle<GDBusNodeInfo, g_dbus_node_info_unref>;
using ContextPtr = Handle<GMainContext, g_main_context_unref>;

// Two interfaces share the name org.kde.kglobalaccel.Component and differ in the type that
// allShortcutInfos returns. GLib checks an answer against the registered interface, so a string
// could not be sent through the first of them. serve() picks interfaces by position (0, 1 or 2),
// so their order here matters.
constexpr char kXml[] = R"xml(<node>
  <interface name="org.kde.KGlobalAccel"><method name="allComponents"><arg type="ao" direction="out"/></method>
  </interface>
  <interface name="org.kde.kglobalaccel.Component">
    <method name="allShortcutInfos"><arg type="a(ssssssaiai)" direction="out"/></method>
  </interface>
  <interface name="org.kde.kglobalaccel.Component">
    <method name="allShortcutInfos"><arg type="s" direction="out"/></method>
  </interface>
</node>)xml";

// One entry of an allShortcutInfos answer, cut down to the fields these tests vary; infosOf()
// fills in the rest.
struct Shortcut {
  std::string name;
  // May be empty: the expected list is then called by `name`, as with KWin's "Window Operations
  // Menu".
  std::string friendlyName;
  // Key numbers sent as int32 in this order; a 0 is expected to give no accelerator.
  std::vector<int> active;
};

// How a component answers allShortcutInfos.
struct Component {
  std::string name;
  std::vector<Shortcut> shortcuts;
  // With WrongType or Silent, `shortcuts` are never sent, whatever they hold.
  enum Answer { Infos, WrongType, Silent } answer = Infos;
};

// A component that answers garbage is served with an interface of its own, which GLib lets it answer with.
bool garbled(const Component& component) { return component.answer == Component::WrongType; }

// D-Bus object paths allow letters, digits and underscores between slashes, so
// "org.kde.krunner.desktop" becomes "/component/org_kde_krunner_desktop". Names that differ in
// punctuation alone would share a path, and the second registration there would fail.
std::string pathOf(const std::string& component) {
  std::string path = "/component/";
  for (const char c : component) path += g_ascii_isalnum(c) ? c : '_';
  return path;
}

// Returns a floating reference, which the call that sends the answer takes over, so the caller
// must not release it as well.
GVariant* infosOf(const Component& component) {
  GVariantBuilder infos;
  g_variant_builder_init(&infos, G_VARIANT_TYPE("a(ssssssaiai)"));
  for (const Shortcut& shortcut : component.shortcuts) {
    // The numbers are copied, so the variant does not depend on the vector. The element size has
    // to match int32's four bytes.
    GVariant* active =
        g_variant_new_fixed_array(G_VARIANT_TYPE_INT32, shortcut.active.data(), shortcut.active.size(), sizeof(int));
    // The "@ai" places take over the two floating arrays. The second array is empty in each entry,
    // so keys can come from the active one alone.
    g_variant_builder_add(&infos, "(ssssss@ai@ai)", shortcut.name.c_str(), shortcut.friendlyName.c_str(),
                          component.name.c_str(), component.name.c_str(), "default", "Default Context", active,
                          g_variant_new_fixed_array(G_VARIANT_TYPE_INT32, nullptr, 0, sizeof(int)));
  }
  // A D-Bus answer is a tuple of its out arguments, hence the outer parentheses around the array;
  // this also consumes the builder.
  return g_variant_new("(a(ssssssaiai))", &infos);
}

// org.kde.kglobalaccel with `components` under their paths; `silent`: allComponents is never answered.
class KGlobalAccelStandIn {
 public:
  // Returns once the service is reachable or has failed to start, so a test never races its
  // startup.
  KGlobalAccelStandIn(const std::string& address, std::vector<Component> components, bool silent)
      : components(std::move(components)), silent(silent) {
    std::promise<bool> ready;
    std::future<bool> owned = ready.get_future();
    // The address is copied into the thread, while the promise is borrowed: it lives on this stack
    // frame, which the wait below keeps in place until the thread has set it.
    thread = std::thread([this, address, &ready] { serve(address, ready); });
    started = owned.get();
  }
  // A null `loop` means serve() gave up before running one; its thread then ends by itself and
  // needs just the join.
  ~KGlobalAccelStandIn() {
    // The quit is queued on the serving thread's context instead of called from here. Called
    // directly before g_main_loop_run() had begun, it would be lost; queued, it is dispatched once
    // the loop runs.
    if (loop) g_main_context_invoke(context.get(), quit, loop.get());
    thread.join();
  }
  // False where the connection, a registration or the name request failed.
  bool started = false;

 private:
  static gboolean quit(gpointer loop) {
    g_main_loop_quit(static_cast<GMainLoop*>(loop));
    return G_SOURCE_REMOVE;
  }

  void serve(const std::string& address, std::promise<bool>& ready) {
    context.reset(g_main_context_new());
    // GDBus delivers calls in the context that is the thread's default at registration. Without
    // this push they would go to the main context, which does not run while the adapter blocks the
    // test's thread, and nothing would be answered.
    g_main_context_push_thread_default(context.get());
    const ObjectPtr<GDBusConnection> connection{
        g_dbus_connection_new_for_address_sync(address.c_str(),
                                               GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                                    G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
                                               nullptr, nullptr, nullptr)};
    const NodeInfoPtr node{g_dbus_node_info_new_for_xml(kXml, nullptr)};
    const GDBusInterfaceVTable vtable{onCall, nullptr, nullptr, {}};
    bool registered = connection && node;
    if (registered) {
      // Registration returns 0 on failure; the first failure makes the loop below skip the
      // remaining components.
      registered = g_dbus_connection_register_object(connection.get(), "/kglobalaccel", node->interfaces[0], &vtable,
                                                     this, nullptr, nullptr) != 0;
      for (const Component& component : components) {
        registered = registered && g_dbus_connection_register_object(connection.get(), pathOf(component.name).c_str(),
                                                                     node->interfaces[garbled(component) ? 2 : 1],
                                                                     &vtable, this, nullptr, nullptr) != 0;
      }
    }
    // The name is asked for after the objects are in place, so whoever sees the name owned finds
    // the paths there too. If a registration failed, it is not requested at all.
    const VariantPtr name{
        registered ? g_dbus_connection_call_sync(connection.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                 "org.freedesktop.DBus", "RequestName",
                                                 g_variant_new("(su)", "org.kde.kglobalaccel", 0u),
                                                 G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr)
                   : nullptr};
    // Created before the promise is set, so that the destructor, on the other thread, sees the
    // final value of `loop`.
    if (name) loop.reset(g_main_loop_new(context.get(), FALSE));
    // From here on the constructor may return and the promise be gone, so nothing below may touch
    // it.
    ready.set_value(name != nullptr);
    if (loop) g_main_loop_run(loop.get());
    // Each held invocation keeps a reference to the connection; dropping them here lets the
    // connection go when this function ends.
    unanswered.clear();
    g_main_context_pop_thread_default(context.get());
  }

  // Runs on the serving thread and reads `components` without a lock, since nothing changes them
  // after construction. Each route must either answer the invocation or keep it, exactly once.
  static void onCall(GDBusConnection*, const gchar*, const gchar* path, const gchar*, const gchar* method, GVariant*,
                     GDBusMethodInvocation* invocation, gpointer data) {
    auto* self = static_cast<KGlobalAccelStandIn*>(data);
    if (g_str_equal(method, "allComponents")) {
      if (self->silent) return self->keepUnanswered(invocation);
      GVariantBuilder paths;
      g_variant_builder_init(&paths, G_VARIANT_TYPE("ao"));
      // Garbled and silent components are listed like the others, so a reader learns of their
      // trouble only by asking them.
      for (const Component& component : self->components) {
        g_variant_builder_add(&paths, "o", pathOf(component.name).c_str());
      }
      return g_dbus_method_invocation_return_value(invocation, g_variant_new("(ao)", &paths));
    }
    // Paths are rebuilt with pathOf(), as at registration, to find the component that was asked.
    for (const Component& component : self->components) {
      if (pathOf(component.name) != path) continue;
      switch (component.answer) {
        case Component::Infos: return g_dbus_method_invocation_return_value(invocation, infosOf(component));
        case Component::WrongType:
          return g_dbus_method_invocation_return_value(invocation, g_variant_new("(s)", "garbage"));
        case Component::Silent: return self->keepUnanswered(invocation);
      }
    }
    g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.UnknownObject", path);
  }

  // Takes over the invocation's reference without answering it.
  void keepUnanswered(GDBusMethodInvocation* invocation) { unanswered.emplace_back(invocation); }

  std::vector<Component> components;
  bool silent;
  ContextPtr context;
  // Stays null unless the name request was answered.
  MainLoopPtr loop;
  std::vector<ObjectPtr<GDBusMethodInvocation>> unanswered;  // held until the end: the caller's time runs out
  std::thread thread;
};

class KGlobalAccelDesktopKeysTest : public ::testing::Test {
 protected:
  void SetUp() override {
    bus.reset(g_test_dbus_new(G_TEST_DBUS_NONE));
    g_test_dbus_up(bus.get());
    program.reset(
        g_dbus_connection_new_for_address_sync(g_test_dbus_get_bus_address(bus.get()),
                                               GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                                    G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
                                               nullptr, nullptr, nullptr));
    ASSERT_TRUE(program);
  }
  void TearDown() override {
    // The client leaves before its bus is stopped.
    program.reset();
    g_test_dbus_down(bus.get());
  }
  std::vector<DesktopKeyList> read(std::vector<Component> components, bool silent = false) {
    KGlobalAccelStandIn standIn(g_test_dbus_get_bus_address(bus.get()), std::move(components), silent);
    EXPECT_TRUE(standIn.started);
    desktop::KGlobalAccelDesktopKeys keys(program.get(), {"app.tidewick.Tidewick", "Tidewick"});
    return keys.keyLists();
  }

  TestDBusPtr bus;
  ObjectPtr<GDBusConnection> program;
};

// The first shortcut's two keys are expected in this order, as "<Alt>space" and "<Alt>F2". The
// second has nothing but 0, so it is expected to vanish altogether.
const Component kKRunner{"org.kde.krunner.desktop",
                         {{"_launch", "Activate KRunner", {0x08000020, 0x01000031 | 0x08000000}},
                          {"RunClipboard", "Run command on clipboard contents", {0}}}};
// Covers an empty friendly name, and a shortcut of two keys of which one is expected back, as
// "<Alt>Tab".
const Component kKWin{"kwin",
                      {{"Window Operations Menu", "", {0x08000000 | 0x01000032}},
                       {"Walk Through Windows", "Walk Through Windows", {0x09000001, 0x28000031}}}};

// Every component's active keys in accelerators, by friendly name (the name where there is none); keys that are
// none or cannot be named are left out, as are shortcuts left without a key.
TEST_F(KGlobalAccelDesktopKeysTest, ReadsEveryComponentsActiveKeys) {
  const std::vector<DesktopKeyList> expected{{"Activate KRunner", {"<Alt>space", "<Alt>F2"}, false},
                                             {"Window Operations Menu", {"<Alt>F3"}, false},
                                             {"Walk Through Windows", {"<Alt>Tab"}, false}};
  EXPECT_EQ(read({kKRunner, kKWin}), expected);
}

// The shortcut the portal made for Tidewick is not the desktop's, under either name KDE's portal gives its component.
TEST_F(KGlobalAccelDesktopKeysTest, LeavesOutTidewicksOwnComponents) {
  // Its key is also KRunner's first, so the result shows that the component decides what is left
  // out, not the key.
  const Component byApplication{"app.tidewick.Tidewick", {{"toggle-window", "Show or hide Tidewick", {0x08000020}}}};
  const Component bySession{"Tidewick", {{"toggle-window", "Show or hide Tidewick", {0x0c000020}}}};
  const std::vector<DesktopKeyList> expected{{"Activate KRunner", {"<Alt>space", "<Alt>F2"}, false}};
  EXPECT_EQ(read({byApplication, kKRunner, bySession}), expected);
}

// A component that answers garbage, or not at all, costs its own keys only, within a bounded wait; without the
// service, or with one that never lists its components, nothing is read.
TEST_F(KGlobalAccelDesktopKeysTest, ABrokenServiceCostsWhatItDoesNotAnswer) {
  Component garbage{"plasmashell", {{"x", "x", {0x08000020}}}, Component::WrongType};
  std::vector<Component> components{garbage, kKWin};
  // They stand between KWin and KRunner, so a read in listed order has KWin's keys before it
  // starts waiting and would reach KRunner after five waits.
  for (int i = 0; i < 5; ++i) components.push_back({"silent" + std::to_string(i), {}, Component::Silent});
  components.push_back(kKRunner);
  const gint64 start = g_get_monotonic_time();
  const std::vector<DesktopKeyList> lists = read(components);
  // Five silent components of a second each: the whole read stops at its own bound, with what was read by then.
  EXPECT_LT(g_get_monotonic_time() - start, 4500 * G_TIME_SPAN_MILLISECOND);
  // KWin comes after the garbled component, so that one did not end the read; KRunner is absent
  // because the time ran out before it.
  const std::vector<DesktopKeyList> kwinOnly{{"Window Operations Menu", {"<Alt>F3"}, false},
                                             {"Walk Through Windows", {"<Alt>Tab"}, false}};
  EXPECT_EQ(lists, kwinOnly);

  EXPECT_TRUE(read({kKRunner}, true).empty());
  desktop::KGlobalAccelDesktopKeys noService(program.get(), {});
  EXPECT_TRUE(noService.keyLists().empty());
  desktop::KGlobalAccelDesktopKeys noBus(nullptr, {});
  EXPECT_TRUE(noBus.keyLists().empty());
}

}  // namespace
}  // namespace tidewick
