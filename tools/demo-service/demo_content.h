// What the demo service serves and checks, apart from the pages: the task document, dates, request bodies and
// the session cookie.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace tidewick {

/// Whether `text` is a real calendar date written YYYY-MM-DD.
bool isIsoDate(std::string_view text);

/// The local date today, YYYY-MM-DD.
std::string localToday();

/// The date `days` after `date` (negative: before). `date` must satisfy isIsoDate.
std::string addDays(std::string_view date, int days);

/// The id of the built-in sample task whose title is full of characters that need escaping.
inline constexpr std::string_view kTrickyTaskId = "inbox/8";
/// Its title.
inline constexpr std::string_view kTrickyTaskTitle =
    "Reply to Ana's \"quick\" question \\ path/to\nsecond line \U0001F680";

/// The built-in task-list document for `today`, leaving out the tasks whose id is in `done`.
std::string sampleTaskDocument(std::string_view today, const std::set<std::string>& done);

/// `body` without the tasks whose id is in `done`. A body that is not a valid task-list document, or that holds
/// none of those tasks, comes back byte for byte.
std::string withoutDoneTasks(std::string_view body, const std::set<std::string>& done);

/// The values of the cookies called `name` in a Cookie header, in order.
std::vector<std::string> cookieValues(std::string_view cookieHeader, std::string_view name);

/// Whether `body` is the JSON object of a "mark done" request: "kind" is "status" and "value" is "Done".
bool isMarkDoneBody(std::string_view body);

/// The "text" string of a chat message body {"text": ...}; nothing when the body is anything else.
std::optional<std::string> chatMessageText(std::string_view body);

/// A JSON array of strings.
std::string jsonStringArray(const std::vector<std::string>& items);

}  // namespace tidewick
