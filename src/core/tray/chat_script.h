// Handing a task to the assistant: the request typed into the web application's chat.
#pragma once

#include <string>
#include <string_view>

namespace tidewick {

/// The text as a JavaScript string literal, quotes included: the JSON string form with the quotation mark,
/// reverse solidus, solidus and U+0000..U+001F escaped and every other character kept as UTF-8.
std::string jsString(std::string_view text);

/// The request for the assistant: Let's start this task now: "<title>". Walk me through it ...
std::string chatRequestText(std::string_view title);

/// The script that opens the chat route, types the request for `title` into the chat input and submits it.
std::string goTaskScript(std::string_view title);

}  // namespace tidewick
