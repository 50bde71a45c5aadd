#include "shell/login_entry.h"

namespace tidewick {
namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Field codes stand for files, links and the entry's own name; "%%" is a literal percent sign and stays.
bool isFieldCode(char c) {
  switch (c) {
    case 'f':
    case 'F':
    case 'u':
    case 'U':
    case 'd':
    case 'D':
    case 'n':
    case 'N':
    case 'i':
    case 'c':
    case 'k':
    case 'v':
    case 'm': return true;
    default: return false;
  }
}

// The Exec line without field codes outside quotes (inside quotes they are not allowed and left as they are), and
// without the blanks they leave at the ends.
std::string withoutFieldCodes(std::string_view exec) {
  std::string result;
  bool quoted = false;
  for (std::size_t i = 0; i < exec.size(); ++i) {
    const char c = exec[i];
    if (quoted && c == '\\' && i + 1 < exec.size()) {
      result += c;
      result += exec[++i];
      continue;
    }
    if (c == '"') quoted = !quoted;
    if (!quoted && c == '%' && i + 1 < exec.size()) {
      if (isFieldCode(exec[i + 1])) {
        ++i;
        continue;
      }
      if (exec[i + 1] == '%') {
        result += "%%";
        ++i;
        continue;
      }
    }
    result += c;
  }
  const std::size_t first = result.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  std::size_t last = result.size();
  while (last > first && isBlank(result[last - 1])) --last;
  return result.substr(first, last - first);
}

}  // namespace

std::string quotedExecArgument(std::string_view argument) {
  std::string quoted = "\"";
  for (const char c : argument) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
    if (c == '%') quoted += '%';
    quoted += c;
  }
  quoted += '"';
  return quoted;
}

std::string loginEntryExec(std::optional<std::string_view> launcherExec, std::string_view executable) {
  std::string command = launcherExec ? withoutFieldCodes(*launcherExec) : "";
  if (command.empty()) command = quotedExecArgument(executable);
  return command + " --background";
}

std::string desktopEntryValue(std::string_view value) {
  std::string escaped;
  bool leading = true;
  for (const char c : value) {
    switch (c) {
      case ' ': escaped += leading ? "\\s" : " "; break;
      case '\t': escaped += leading ? "\\t" : "\t"; break;
      case '\n': escaped += "\\n"; break;
      case '\r': escaped += "\\r"; break;
      case '\\':
        escaped += "\\\\";
        leading = false;
        break;
      default:
        escaped += c;
        leading = false;
        break;
    }
  }
  return escaped;
}

std::string loginEntryText(std::optional<std::string_view> launcherExec, std::string_view executable) {
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Name=Tidewick\n"
         "Exec=" +
         desktopEntryValue(loginEntryExec(launcherExec, executable)) +
         "\n"
         "Icon=app.tidewick.Tidewick\n"
         "X-GNOME-Autostart-enabled=true\n";
}

}  // namespace tidewick
