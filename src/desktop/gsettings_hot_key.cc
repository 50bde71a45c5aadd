/*
 * Keeps the hot key in GSettings when a usable schema is found at construction, and otherwise in a
 * string for this run; whether `settings` is null decides which. A new key reaches the watcher
 * through the settings signal in the first case and by a direct call in the second, both by way of
 * changed(). The notice and the last working key take another path: they are groups of the state
 * file, loaded afresh for each read and replaced whole when written.
 */
#include "desktop/gsettings_hot_key.h"

#include <utility>
#include <vector>

#include "desktop/window_state_file.h"
#include "shell/hot_key_setting.h"

namespace tidewick::desktop {
namespace {

constexpr char kSchemaId[] = "app.tidewick.Tidewick";
constexpr char kHotKeyKey[] = "hot-key";
// Beside the window's frame, in its key file.
constexpr char kNoticeGroup[] = "HotKeyNotice";
// The key last known to work, for --help.
constexpr char kBoundGroup[] = "HotKeyBound";

using SchemaPtr = Handle<GSettingsSchema, g_settings_schema_unref>;
using SchemaSourcePtr = Handle<GSettingsSchemaSource, g_settings_schema_source_unref>;
using SchemaKeyPtr = Handle<GSettingsSchemaKey, g_settings_schema_key_unref>;

// GLib aborts on a schema it does not know, so it is looked up first: beside the program, then the system's.
SchemaPtr findSchema(const std::string& executable) {
  // Null where the system has no compiled schemas. As parent of the source below, it lets that
  // recursive lookup reach the system's schemas too.
  GSettingsSchemaSource* system = g_settings_schema_source_get_default();
  GCharPtr binDirectory{g_path_get_dirname(executable.c_str())};
  // For /opt/t/bin/tidewick this gives /opt/t/bin/../share/glib-2.0/schemas; the file system
  // resolves the dots.
  GCharPtr directory{g_build_filename(binDirectory.get(), "..", "share", "glib-2.0", "schemas", nullptr)};
  GCharPtr compiled{g_build_filename(directory.get(), "gschemas.compiled", nullptr)};
  if (g_file_test(compiled.get(), G_FILE_TEST_IS_REGULAR)) {
    GError* error = nullptr;
    // Not trusted: a damaged file is refused here rather than read.
    const SchemaSourcePtr own{g_settings_schema_source_new_from_directory(directory.get(), system, FALSE, &error)};
    const ErrorPtr failed{error};
    if (own) {
      if (SchemaPtr schema{g_settings_schema_source_lookup(own.get(), kSchemaId, TRUE)}) return schema;
    }
  }
  if (!system) return SchemaPtr{};
  return SchemaPtr{g_settings_schema_source_lookup(system, kSchemaId, TRUE)};
}

// Asks whether the key exists before fetching it, since GLib aborts on a key the schema lacks. A
// key of another type is turned down because hotKey() reads a string.
bool hasStringKey(GSettingsSchema* schema) {
  if (!g_settings_schema_has_key(schema, kHotKeyKey)) return false;
  const SchemaKeyPtr key{g_settings_schema_get_key(schema, kHotKeyKey)};
  return g_variant_type_equal(g_settings_schema_key_get_value_type(key.get()), G_VARIANT_TYPE_STRING);
}

class Watch : public Registration {
 public:
  explicit Watch(std::function<void()>& watcher) : watcher(watcher) {}
  ~Watch() override { watcher = nullptr; }

 private:
  // Refers to the owner's member, so a registration must be destroyed before the GSettingsHotKey
  // that gave it out.
  std::function<void()>& watcher;
};

}  // namespace

GSettingsHotKey::GSettingsHotKey(const std::string& executable)
    : inMemory(kDefaultHotKey), stateFile(windowStateFilePath()) {
  const SchemaPtr schema = findSchema(executable);
  if (!schema || !hasStringKey(schema.get())) return;
  settings.reset(g_settings_new_full(schema.get(), nullptr, nullptr));
  // The signal's detail spells out the value of kHotKeyKey, so the two must change together.
  g_signal_connect(settings.get(), "changed::hot-key", G_CALLBACK(onChanged), this);
}

GSettingsHotKey::~GSettingsHotKey() {
  // The handler holds a bare `this`, which must not be called once the object is gone.
  if (settings) g_signal_handlers_disconnect_by_data(settings.get(), this);
}

std::string GSettingsHotKey::hotKey() {
  if (!settings) return inMemory;
  return takeString(g_settings_get_string(settings.get(), kHotKeyKey));
}

void GSettingsHotKey::setHotKey(const std::string& accelerator) {
  if (settings) {
    // The change comes back through the signal, as one made from outside does.
    g_settings_set_string(settings.get(), kHotKeyKey, accelerator.c_str());
    return;
  }
  // Stored before the call, so that a watcher asking hotKey() gets the new value.
  inMemory = accelerator;
  changed();
}

std::unique_ptr<Registration> GSettingsHotKey::watchHotKey(std::function<void()> changed) {
  watcher = std::move(changed);
  return std::make_unique<Watch>(watcher);
}

void GSettingsHotKey::onChanged(GSettings*, const gchar*, gpointer self) {
  static_cast<GSettingsHotKey*>(self)->changed();
}

void GSettingsHotKey::changed() {
  // Empty before a watch starts and after its registration is gone; calling an empty std::function
  // throws.
  if (watcher) watcher();
}

std::optional<HotKeyNotice> GSettingsHotKey::toldAbout() {
  const KeyFilePtr keyFile{g_key_file_new()};
  if (!g_key_file_load_from_file(keyFile.get(), stateFile.c_str(), G_KEY_FILE_NONE, nullptr)) return std::nullopt;
  GCharPtr key{g_key_file_get_string(keyFile.get(), kNoticeGroup, "key", nullptr)};
  GCharPtr desktop{g_key_file_get_string(keyFile.get(), kNoticeGroup, "desktop", nullptr)};
  // Half a notice counts as none: a group with `key` but no `desktop` gives nullopt.
  if (!key || !desktop) return std::nullopt;
  return HotKeyNotice{key.get(), desktop.get()};
}

void GSettingsHotKey::keepToldAbout(const std::optional<HotKeyNotice>& notice) {
  if (notice) {
    keepInState(kNoticeGroup, {{"key", notice->accelerator}, {"desktop", notice->desktop}});
  } else {
    keepInState(kNoticeGroup, {});
  }
}

void GSettingsHotKey::keepBoundHotKey(const std::optional<std::string>& accelerator) {
  // Spares the file a write when nothing changes: the same key again, or none given and none
  // stored.
  if (accelerator == boundHotKey()) return;
  if (accelerator) {
    keepInState(kBoundGroup, {{"key", *accelerator}});
  } else {
    keepInState(kBoundGroup, {});
  }
}

std::optional<std::string> GSettingsHotKey::boundHotKey() {
  const KeyFilePtr keyFile{g_key_file_new()};
  if (!g_key_file_load_from_file(keyFile.get(), stateFile.c_str(), G_KEY_FILE_NONE, nullptr)) return std::nullopt;
  GCharPtr key{g_key_file_get_string(keyFile.get(), kBoundGroup, "key", nullptr)};
  if (!key) return std::nullopt;
  return std::string(key.get());
}

void GSettingsHotKey::keepInState(const char* group, const std::vector<std::pair<const char*, std::string>>& values) {
  // The window's frame is in the same file: what is there stays.
  updateKeyFile(stateFile, [&](GKeyFile* keyFile) {
    // Removing first drops names that `values` does not have. An absent group is no error here,
    // and with empty `values` nothing is put back.
    g_key_file_remove_group(keyFile, group, nullptr);
    for (const auto& [name, value] : values) g_key_file_set_string(keyFile, group, name, value.c_str());
  });
}

}  // namespace tidewick::desktop
