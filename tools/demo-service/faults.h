// Misbehaviour on demand for the task API, so that one run of the client meets every fault a network or a service
// can show: switched through a control listener while the service runs.
#pragma once

#include <libsoup/soup.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tidewick {

enum class Fault {
  kNone,
  kRefuse,  // the service's listener is closed: connections are refused
  kStall,   // the connection is accepted and nothing is ever answered
  kDrip,    // a 200 whose body arrives one byte every 30 s
  kStatus500,
  kStatus401,
  kShortLength,   // Content-Length larger than the body sent, then the connection closes
  kShortChunked,  // a chunked body that stops without its last chunk, then the connection closes
  kMalformed,     // 200 with a document cut in the middle
  kLarge,         // 200 with a valid 50 MB document, its length declared
  kLargeChunked,  // the same, chunked, so no length is declared
  kGzipBomb,      // 200, Content-Encoding gzip, 1 MB inflating to 1 GiB of a valid document
  kBigNumber,     // 200 with a valid document whose ignored members hold numbers no double or integer can hold
  kRedirect301,
  kRedirect302,
  kRedirect303,
  kRedirect307,
  kRedirect308,
};

/// The fault called `name` in the control URL ("none", "refuse", "stall", "drip", "500", "401", "short-length",
/// "short-chunked", "malformed", "large", "large-chunked", "gzip-bomb", "big-number", "redirect-301" … "-308").
std::optional<Fault> faultNamed(std::string_view name);

/// The only task of the documents the faults carry: a client that publishes it took a faulty answer.
inline constexpr std::string_view kFaultTaskTitle = "Must not show: a faulty answer was taken";
/// The due task of the big-number document, which is valid and must be taken.
inline constexpr std::string_view kBigNumberTaskTitle = "Numbers beyond any double";

/// A valid task document with one task due `today`, called kFaultTaskTitle, plus `padding` bytes in an ignored
/// member.
std::string faultTaskDocument(std::string_view today, std::size_t padding = 0);
/// A valid task document with one task due `today`, called kBigNumberTaskTitle, and huge numbers (21 digits, 1e400)
/// in ignored members at the top level and inside the task.
std::string bigNumberDocument(std::string_view today);

/// The fault modes of one demo service: its task API's listener, a control listener (which is also the "other
/// host" redirects point at) and, on request, a TLS listener with a certificate the caller made.
class Faults {
 public:
  using Log = std::function<void(std::string_view)>;
  Faults(SoupServer* server, unsigned port, std::string today, Log log);

  /// Starts the control listener on a free port of 127.0.0.1; its port, or 0 on failure.
  unsigned startControl();
  /// Starts a TLS listener on a free port, which hands connections that complete the handshake to the service's
  /// server; its port, or 0 on failure (with `error` set).
  unsigned startTls(const char* certificatePath, const char* keyPath, std::string& error);

  /// Answers a request to the task API (`markDone`: "api/tasks/<id>") by the current fault; false when there is
  /// none and the service answers normally.
  bool serve(SoupServerMessage* msg, bool markDone);

  struct Impl;

 private:
  Impl* impl;
};

}  // namespace tidewick
