// Native dialogs on GTK: script dialogs, the file chooser, the failure alert and the about panel.
#pragma once

#include <gtk/gtk.h>

#include "app/ports.h"
#include "gtk/gtk_desktop.h"

namespace tidewick::gtk {

class GtkDialogs : public Dialogs {
 public:
  /// The desktop tells which main window, if any, the dialogs stand above.
  explicit GtkDialogs(GtkDesktop& desktop);

  void alert(const std::string& message) override;
  bool confirm(const std::string& message) override;
  std::optional<std::string> prompt(const std::string& message, const std::string& defaultText) override;
  void chooseFiles(bool multiple, std::function<void(std::optional<std::vector<std::string>>)> chosen) override;
  void chooseSaveLocation(const std::string& suggestedName,
                          std::function<void(std::optional<std::string>)> chosen) override;
  void chooseHotKey(const std::string& current, const std::string& way,
                    std::function<std::optional<std::string>(const std::string&)> refusal,
                    std::function<void(std::optional<std::string>)> chosen) override;
  void failureAlert(const std::string& message, const std::string& informative) override;
  void aboutPanel() override;

 private:
  GtkWindow* visibleMainWindow();

  GtkDesktop& desktop;
};

}  // namespace tidewick::gtk
