/*
 * Reads the key bindings a desktop keeps in GSettings, and reads, writes and removes the program's
 * own custom shortcut among them. Nothing is cached between calls: each one asks
 * customShortcutStore() for the names and paths and has openStore() turn them into handles. GLib
 * aborts on unknown schemas and keys, so lookups and type checks come before the settings are
 * touched. holdsCustomShortcuts() is the gate of the three methods for our own shortcut; once it
 * says yes, they use the store and its entry schema without testing them again.
 */
#include "desktop/gsettings_desktop_keys.h"

#include <gio/gio.h>

#include <algorithm>
#include <utility>

#include "handles/glib_handle.h"
#include "shell/hot_key_way.h"

namespace tidewick::desktop {
namespace {

using SchemaPtr = Handle<GSettingsSchema, g_settings_schema_unref>;
using SchemaKeyPtr = Handle<GSettingsSchemaKey, g_settings_schema_key_unref>;

constexpr char kShortcutName[] = "Tidewick";

// GLib aborts on a schema it does not know, so each is looked up first; a desktop not installed has none.
SchemaPtr installedSchema(const std::string& id) {
  // The default source is null where no schemas are installed at all. TRUE searches the parent
  // sources as well, so a schema is found in whichever data directory holds it.
  GSettingsSchemaSource* source = g_settings_schema_source_get_default();
  if (!source || id.empty()) return SchemaPtr{};
  return SchemaPtr{g_settings_schema_source_lookup(source, id.c_str(), TRUE)};
}

// The key's type ("as", "s"), nothing where the schema has no such key.
std::optional<std::string> keyType(GSettingsSchema* schema, const char* key) {
  // g_settings_schema_get_key must not be asked for a key the schema lacks, so this test comes
  // first.
  if (!g_settings_schema_has_key(schema, key)) return std::nullopt;
  const SchemaKeyPtr schemaKey{g_settings_schema_get_key(schema, key)};
  return takeString(g_variant_type_dup_string(g_settings_schema_key_get_value_type(schemaKey.get())));
}

// A key binding is a list of accelerators in most schemas, one accelerator in MATE's and older ones.
std::vector<std::string> accelerators(GSettings* settings, GSettingsSchema* schema, const char* key) {
  // A missing key compares unequal to both types and ends as an empty list, as does a key of
  // another type, such as a number or a switch. An "s" key gives a list of one even when its text
  // is empty, so ourShortcut() looks at the text as well.
  const std::optional<std::string> type = keyType(schema, key);
  if (type == "as") {
    const StrvPtr values{g_settings_get_strv(settings, key)};
    std::vector<std::string> result;
    for (char** value = values.get(); value && *value; ++value) result.emplace_back(*value);
    return result;
  }
  if (type == "s") return {takeString(g_settings_get_string(settings, key))};
  return {};
}

std::vector<std::string> stringList(GSettings* settings, const char* key) {
  const StrvPtr values{g_settings_get_strv(settings, key)};
  std::vector<std::string> result;
  for (char** value = values.get(); value && *value; ++value) result.emplace_back(*value);
  return result;
}

// The pointers borrow from `values` and end with the null that GLib expects; `values` only has to
// live until the call returns.
void setStringList(GSettings* settings, const char* key, const std::vector<std::string>& values) {
  std::vector<const char*> pointers;
  for (const std::string& value : values) pointers.push_back(value.c_str());
  pointers.push_back(nullptr);
  g_settings_set_strv(settings, key, pointers.data());
}

// The store's list, and the settings of one shortcut at `path`; empty handles where the schemas are missing.
struct StoreSettings {
  ObjectPtr<GSettings> list;
  SchemaPtr entrySchema;
};

// An empty entrySchema is the one sign of failure, so it is also reset when the list's schema is
// missing or its key is not a list of strings. An empty `list` beside a set entrySchema is no
// failure: that store keeps no list.
StoreSettings openStore(const CustomShortcutStore& store) {
  StoreSettings opened;
  opened.entrySchema = installedSchema(store.entrySchema);
  if (!opened.entrySchema) return opened;
  if (!store.listSchema.empty()) {
    const SchemaPtr listSchema = installedSchema(store.listSchema);
    if (!listSchema || keyType(listSchema.get(), store.listKey.c_str()) != "as") {
      opened.entrySchema.reset();
      return opened;
    }
    opened.list.reset(g_settings_new_full(listSchema.get(), nullptr, nullptr));
  }
  return opened;
}

// The entry schema is relocatable: it has no path of its own, so one must be given, and it has to
// be of the form isSettingsPath() accepts.
ObjectPtr<GSettings> entryAt(GSettingsSchema* schema, const std::string& path) {
  return ObjectPtr<GSettings>{g_settings_new_full(schema, nullptr, path.c_str())};
}

bool listed(const StoreSettings& opened, const CustomShortcutStore& store) {
  if (!opened.list) return true;  // no list: a shortcut is there by its path alone
  const std::vector<std::string> entries = stringList(opened.list.get(), store.listKey.c_str());
  return std::find(entries.begin(), entries.end(), store.ourListEntry) != entries.end();
}

// A path GSettings takes for relocatable settings (it aborts on any other): a slash at both ends, none doubled.
bool isSettingsPath(const std::string& path) {
  // "/a/b/" passes; "/a/b", "a/b/" and "/a//b/" do not.
  return path.size() >= 2 && path.front() == '/' && path.back() == '/' && path.find("//") == std::string::npos;
}

}  // namespace

GSettingsDesktopKeys::GSettingsDesktopKeys(const std::string& currentDesktop, std::string executable)
    : keys(keyDesktop(currentDesktop)), executable(std::move(executable)) {}

// Goes in two passes: first the desktop's fixed schemas, marked false, then the custom shortcuts
// the store's list names, marked true. Schemas that are not installed are skipped, and so are keys
// for which accelerators() finds nothing.
std::vector<DesktopKeyList> GSettingsDesktopKeys::keyLists() {
  std::vector<DesktopKeyList> lists;
  const std::optional<CustomShortcutStore> store = customShortcutStore(keys);
  for (const std::string& id : desktopKeySchemas(keys)) {
    const SchemaPtr schema = installedSchema(id);
    if (!schema) continue;
    const ObjectPtr<GSettings> settings{g_settings_new_full(schema.get(), nullptr, nullptr)};
    const StrvPtr names{g_settings_schema_list_keys(schema.get())};
    for (char** name = names.get(); name && *name; ++name) {
      // The list of custom shortcuts holds paths, not keys; the shortcuts themselves follow.
      if (store && id == store->listSchema && store->listKey == *name) continue;
      std::vector<std::string> bound = accelerators(settings.get(), schema.get(), *name);
      if (!bound.empty()) lists.push_back({*name, std::move(bound), false});
    }
  }
  if (!store) return lists;
  const StoreSettings opened = openStore(*store);
  // Without a list there is no way to enumerate the custom shortcuts, so only the fixed ones are
  // returned.
  if (!opened.entrySchema || !opened.list) return lists;
  for (const std::string& entry : stringList(opened.list.get(), store->listKey.c_str())) {
    // Our own shortcut is left out, so it does not show up as a binding held by something else.
    if (entry == store->ourListEntry) continue;
    const std::string path = customShortcutPath(*store, entry);
    // A path GSettings would refuse (it aborts on one) is no shortcut of the desktop's either.
    if (!isSettingsPath(path)) continue;
    const ObjectPtr<GSettings> shortcut = entryAt(opened.entrySchema.get(), path);
    // Reading a key the schema lacks would abort, so the list entry stands in for the name there,
    // and below also where the name is empty.
    std::string name = g_settings_schema_has_key(opened.entrySchema.get(), "name")
                           ? takeString(g_settings_get_string(shortcut.get(), "name"))
                           : entry;
    std::vector<std::string> bound = accelerators(shortcut.get(), opened.entrySchema.get(), "binding");
    if (!bound.empty()) lists.push_back({name.empty() ? entry : name, std::move(bound), true});
  }
  return lists;
}

bool GSettingsDesktopKeys::holdsCustomShortcuts() {
  const std::optional<CustomShortcutStore> store = customShortcutStore(keys);
  if (!store) return false;
  const StoreSettings opened = openStore(*store);
  // The binding may be of either type, as writeShortcut() handles both, but the command must be a
  // string because it is written as one.
  return opened.entrySchema && keyType(opened.entrySchema.get(), "binding") &&
         keyType(opened.entrySchema.get(), store->commandKey.c_str()) == "s";
}

std::optional<std::string> GSettingsDesktopKeys::ourShortcut() {
  if (!holdsCustomShortcuts()) return std::nullopt;
  const CustomShortcutStore store = *customShortcutStore(keys);
  const StoreSettings opened = openStore(store);
  // The values at our path can outlast their place in the list; a shortcut the list does not name
  // counts as absent.
  if (!listed(opened, store)) return std::nullopt;
  const ObjectPtr<GSettings> ours = entryAt(opened.entrySchema.get(), store.ourPath);
  const std::vector<std::string> bound = accelerators(ours.get(), opened.entrySchema.get(), "binding");
  // This also decides for a store without a list, where listed() is always true: after
  // removeShortcut() the binding is back at its default, and an empty default reads as no
  // shortcut.
  if (bound.empty() || bound.front().empty()) return std::nullopt;
  return bound.front();
}

bool GSettingsDesktopKeys::writeShortcut(const std::string& accelerator) {
  if (!holdsCustomShortcuts()) return false;
  const CustomShortcutStore store = *customShortcutStore(keys);
  const StoreSettings opened = openStore(store);
  const ObjectPtr<GSettings> ours = entryAt(opened.entrySchema.get(), store.ourPath);
  // All three in one change, then the list: the desktop takes a shortcut up as the list names it.
  g_settings_delay(ours.get());
  if (g_settings_schema_has_key(opened.entrySchema.get(), "name")) {
    g_settings_set_string(ours.get(), "name", kShortcutName);
  }
  g_settings_set_string(ours.get(), store.commandKey.c_str(), toggleCommand(executable).c_str());
  // The binding is written in the type the schema declares: "<Super>t" goes in as a list of one
  // for "as" and as plain text otherwise.
  if (keyType(opened.entrySchema.get(), "binding") == "as") {
    const char* const binding[] = {accelerator.c_str(), nullptr};
    g_settings_set_strv(ours.get(), "binding", binding);
  } else {
    g_settings_set_string(ours.get(), "binding", accelerator.c_str());
  }
  g_settings_apply(ours.get());
  // Only a missing entry is added, so writing a second accelerator changes the binding and leaves
  // the list as it is. The new entry goes last and the user's own keep their order.
  if (opened.list && !listed(opened, store)) {
    std::vector<std::string> entries = stringList(opened.list.get(), store.listKey.c_str());
    entries.push_back(store.ourListEntry);
    setStringList(opened.list.get(), store.listKey.c_str(), entries);
  }
  // GSettings writes asynchronously; this waits until the changes have been handed over, so they
  // are not lost if the process ends soon after.
  g_settings_sync();
  return true;
}

// Undoes writeShortcut() in the opposite order: the list lets go of the entry first, then its
// values are reset, so a listed shortcut is never seen half cleared.
void GSettingsDesktopKeys::removeShortcut() {
  if (!holdsCustomShortcuts()) return;
  const CustomShortcutStore store = *customShortcutStore(keys);
  const StoreSettings opened = openStore(store);
  if (opened.list) {
    std::vector<std::string> entries = stringList(opened.list.get(), store.listKey.c_str());
    const auto end = std::remove(entries.begin(), entries.end(), store.ourListEntry);
    // std::remove gathers every occurrence of our entry at the end. When there is none the list is
    // not written, which spares the desktop a change signal for nothing.
    if (end != entries.end()) {
      entries.erase(end, entries.end());
      setStringList(opened.list.get(), store.listKey.c_str(), entries);
    }
  }
  const ObjectPtr<GSettings> ours = entryAt(opened.entrySchema.get(), store.ourPath);
  const StrvPtr names{g_settings_schema_list_keys(opened.entrySchema.get())};
  // Resetting every key of the schema clears the name, command and binding together. In a store
  // without a list this alone removes the shortcut.
  for (char** name = names.get(); name && *name; ++name) g_settings_reset(ours.get(), *name);
  g_settings_sync();
}

}  // namespace tidewick::desktop
