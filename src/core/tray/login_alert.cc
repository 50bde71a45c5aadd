#include "tray/login_alert.h"

#include "text/translation.h"

namespace tidewick {

AlertText openAtLoginFailure(std::string_view error) {
  // TRANSLATORS: "Open at login" is the tray menu's check box of that name.
  return {_("Couldn't change Open at login"),
          // TRANSLATORS: %s is the system's reason, as it reports it.
          fillIn(_("Check that your autostart folder can be written, then try again. (%s)"), error)};
}

}  // namespace tidewick
