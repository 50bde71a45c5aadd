// The program's texts in the user's language: gettext's lookups in the text domain "tidewick".
//
// Every text shown to the user is written in English in the source and looked up here: _("Edit"), N_() to mark a
// text that is looked up later, C_("context", "text") where one English word needs two translations, and
// g_dngettext(GETTEXT_PACKAGE, "1 task", "%zu tasks", n) for a count. `tools/translations.py pot` gathers them into
// po/tidewick.pot. What reaches the service (the chat request, headers, the user agent) is never looked up.
#pragma once

#ifndef GETTEXT_PACKAGE
#define GETTEXT_PACKAGE "tidewick"
#endif
// The lookups name the domain themselves (g_dgettext): they do not depend on textdomain(), which main leaves alone
// so that GTK's own texts (and its right-to-left layout) follow the session's language as in any GTK program.
#include <glib.h>
#include <glib/gi18n-lib.h>

#include <string>
#include <string_view>

namespace tidewick {

/// `format` filled in as printf does: for a translated text with a count ("Today: %zu tasks").
std::string formatText(const char* format, ...) G_GNUC_PRINTF(1, 2);

/// The translated `pattern` with its first "%s" replaced by `value` byte for byte (a task title may hold any byte,
/// NUL included): for a text around one value, which a language may put first or last ("%s  (late)").
std::string fillIn(std::string_view pattern, std::string_view value);

}  // namespace tidewick
