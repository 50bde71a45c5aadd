// The hot key setting through GSettings (schema app.tidewick.Tidewick, key hot-key), and what the user was told
// about it, kept in the state folder beside the window's frame.
#pragma once

#include <gio/gio.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/ports.h"
#include "handles/glib_handle.h"

namespace tidewick::desktop {

class GSettingsHotKey : public HotKeySettings {
 public:
  /// `executable` is the running program: a compiled schema beside it (<prefix>/share/glib-2.0/schemas for
  /// <prefix>/bin, the build tree's shape too) comes before the system's. Where no schema can be found, or it is
  /// broken, the setting lives in memory for this run, starting at the default.
  explicit GSettingsHotKey(const std::string& executable);
  ~GSettingsHotKey() override;
  GSettingsHotKey(const GSettingsHotKey&) = delete;
  GSettingsHotKey& operator=(const GSettingsHotKey&) = delete;

  std::string hotKey() override;
  void setHotKey(const std::string& accelerator) override;
  std::unique_ptr<Registration> watchHotKey(std::function<void()> changed) override;
  std::optional<HotKeyNotice> toldAbout() override;
  void keepToldAbout(const std::optional<HotKeyNotice>& notice) override;
  void keepBoundHotKey(const std::optional<std::string>& accelerator) override;
  /// The key last kept as working; nothing when none was.
  std::optional<std::string> boundHotKey();

 private:
  static void onChanged(GSettings*, const gchar*, gpointer self);
  void changed();
  // Replaces `group` of the state file with `values` (none: the group goes).
  void keepInState(const char* group, const std::vector<std::pair<const char*, std::string>>& values);

  ObjectPtr<GSettings> settings;
  // Without a schema: the value for this run.
  std::string inMemory;
  std::function<void()> watcher;
  std::string stateFile;
};

}  // namespace tidewick::desktop
