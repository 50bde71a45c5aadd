/*
 * Makes the task API misbehave in one chosen way at a time. A request to the control listener sets
 * the mode in the shared Impl, and serve reads it when a task request arrives. Faults that libsoup
 * can express are set on the message; for the others the connection is taken away and a
 * RawConnection writes raw bytes on it, then deletes itself when it ends. The optional TLS
 * listener does its own handshake and passes the stream on to the main server. The callbacks run
 * on the main loop without locks and point to the Impl, which must outlive them.
 */
#include "faults.h"

#include <gio/gio.h>

#include <array>
#include <string>
#include <memory>
#include <utility>

#include "handles/glib_handle.h"
#include "net/uri_handle.h"

namespace tidewick {
namespace {

constexpr char kJson[] = "application/json";
constexpr unsigned kDripSeconds = 30;
// Counts the padding; the document is this plus the text around it.
constexpr std::size_t kLargeBytes = 50u * 1000 * 1000;
// 1,073,741,824 spaces before compression, which gzipOf feeds as 1024 pieces of 1 MiB.
constexpr std::size_t kBombBytes = std::size_t{1} << 30;

struct NamedFault {
  std::string_view name;
  Fault fault;
};
// Read in both directions: faultNamed turns a name into a mode, faultName a mode into its name for
// the log. A new Fault needs a row here, or no control request can select it and the log shows
// "?".
constexpr NamedFault kFaults[] = {
    {"none", Fault::kNone},
    {"refuse", Fault::kRefuse},
    {"stall", Fault::kStall},
    {"drip", Fault::kDrip},
    {"500", Fault::kStatus500},
    {"401", Fault::kStatus401},
    {"short-length", Fault::kShortLength},
    {"short-chunked", Fault::kShortChunked},
    {"malformed", Fault::kMalformed},
    {"large", Fault::kLarge},
    {"large-chunked", Fault::kLargeChunked},
    {"gzip-bomb", Fault::kGzipBomb},
    {"big-number", Fault::kBigNumber},
    {"redirect-301", Fault::kRedirect301},
    {"redirect-302", Fault::kRedirect302},
    {"redirect-303", Fault::kRedirect303},
    {"redirect-307", Fault::kRedirect307},
    {"redirect-308", Fault::kRedirect308},
};

std::string_view faultName(Fault fault) {
  for (const auto& [name, value] : kFaults) {
    if (value == fault) return name;
  }
  return "?";
}

// 0 means "not a redirect", which serve uses as its test.
unsigned redirectStatus(Fault fault) {
  switch (fault) {
    case Fault::kRedirect301: return 301;
    case Fault::kRedirect302: return 302;
    case Fault::kRedirect303: return 303;
    case Fault::kRedirect307: return 307;
    case Fault::kRedirect308: return 308;
    default: return 0;
  }
}

// A gzip stream of `prefix`, `spaces` spaces and `suffix`, made with GIO's zlib.
GBytes* gzipOf(const std::string& prefix, std::size_t spaces, const std::string& suffix) {
  const ObjectPtr<GConverter> held{G_CONVERTER(g_zlib_compressor_new(G_ZLIB_COMPRESSOR_FORMAT_GZIP, 9))};
  GConverter* compressor = held.get();
  GByteArray* out = g_byte_array_new();
  // One block of spaces is fed over and over, so the inflated text is never in memory as a whole.
  std::array<char, 1 << 20> blanks;
  blanks.fill(' ');
  std::array<char, 1 << 16> buffer;
  // One call may take part of the input or fill the output buffer, so this loops, moving past what
  // was read and keeping what was written.
  auto feed = [&](const char* data, std::size_t size, GConverterFlags flags) {
    for (;;) {
      gsize read = 0;
      gsize written = 0;
      const GConverterResult result =
          g_converter_convert(compressor, data, size, buffer.data(), buffer.size(), flags, &read, &written, nullptr);
      g_byte_array_append(out, reinterpret_cast<const guint8*>(buffer.data()), static_cast<guint>(written));
      data += read;
      size -= read;
      if (result == G_CONVERTER_ERROR || result == G_CONVERTER_FINISHED) return;
      // Between pieces it is enough that the input is used up; the compressor may hold output back
      // for later. With INPUT_AT_END the loop goes on until FINISHED, when the gzip trailer is out
      // as well.
      if (size == 0 && flags == G_CONVERTER_NO_FLAGS) return;
    }
  };
  feed(prefix.data(), prefix.size(), G_CONVERTER_NO_FLAGS);
  for (std::size_t left = spaces; left > 0;) {
    const std::size_t piece = std::min(left, blanks.size());
    feed(blanks.data(), piece, G_CONVERTER_NO_FLAGS);
    left -= piece;
  }
  // Must be the last feed: it closes the stream.
  feed(suffix.data(), suffix.size(), G_CONVERTER_INPUT_AT_END);
  // Hands the array's memory to the GBytes without a copy; the caller owns the one reference.
  return g_byte_array_free_to_bytes(out);
}

}  // namespace

// Exact match. An unknown name gives nothing, which the control handler answers with 400.
std::optional<Fault> faultNamed(std::string_view name) {
  for (const auto& [known, fault] : kFaults) {
    if (known == name) return fault;
  }
  return std::nullopt;
}

// `today` goes in as it is, so it must need no JSON escaping; a YYYY-MM-DD date doesn't. The text
// must end in the root's "}", because gzipBomb cuts that one character off to add a member. A
// padding of 3 adds the member "padding" with the value "xxx".
std::string faultTaskDocument(std::string_view today, std::size_t padding) {
  std::string body = R"({"today": ")";
  body += today;
  body += R"(", "tasks": [{"id": "fault-1", "title": ")";
  body += kFaultTaskTitle;
  body += R"(", "date": ")";
  body += today;
  body += R"(", "priority": "must"}])";
  if (padding > 0) {
    body += R"(, "padding": ")";
    body.append(padding, 'x');
    body += '"';
  }
  body += '}';
  return body;
}

// The version has 21 digits, while unsigned 64-bit integers end at 20; "spent" is the negative
// case. 1e400 and the ratio lie above the largest double, about 1.8e308. `today` goes in unescaped
// here too.
std::string bigNumberDocument(std::string_view today) {
  std::string body = R"({"version": 123456789012345678901, "today": ")";
  body += today;
  body += R"(", "tasks": [{"id": "big-1", "estimate": 1e400, "title": ")";
  body += kBigNumberTaskTitle;
  body += R"(", "date": ")";
  body += today;
  body += R"(", "spent": -98765432109876543210987654321}], "ratio": 1.7976931348623157e309})";
  return body;
}

// A connection taken from the server to write raw bytes on, for answers HTTP libraries refuse to produce. It lives
// until the client closes it (or a write fails), and logs when and after how long that happened.
struct RawConnection {
  RawConnection(Faults::Impl* owner, GIOStream* stream, std::string mode)
      : owner(owner), stream(stream), mode(std::move(mode)) {}
  // Used for the log line in `end`, so it must outlive the connection.
  Faults::Impl* owner;
  // An owned reference, released in `end`.
  GIOStream* stream;
  std::string mode;
  gint64 started = g_get_monotonic_time();
  // The id of the drip timer; 0 when there is none.
  guint drip = 0;
  // Takes the bytes that are thrown away. It is a member because the read fills it after
  // waitForClose has returned.
  std::array<char, 4096> sink;

  // Synchronous, so bytes reach the stream in the order of the calls. The outcome is not looked at
  // here; the pending read is what learns that the client has gone.
  void write(std::string_view bytes) {
    g_output_stream_write_all(g_io_stream_get_output_stream(stream), bytes.data(), bytes.size(), nullptr, nullptr,
                              nullptr);
  }
  void waitForClose();
  void end(const char* how);
  static void onRead(GObject* source, GAsyncResult* result, gpointer data);
  static gboolean onDrip(gpointer data);
};

// The state behind Faults, shared by the request handlers, the idle callback and the TLS
// callbacks. The server is borrowed from the caller.
struct Faults::Impl {
  SoupServer* server;
  unsigned port;
  std::string today;
  Log log;
  Fault fault = Fault::kNone;
  SoupServer* control = nullptr;
  // 0 until startControl has run. Redirects carry this port, so the control listener must be up
  // before a redirect mode is used.
  unsigned controlPort = 0;
  GSocketService* tls = nullptr;
  // Read for each incoming TLS connection, so it must be set before the listener starts.
  GTlsCertificate* certificate = nullptr;
  // Made on first use and kept, since compressing 1 GiB takes a while.
  GBytes* bomb = nullptr;

  void setFault(Fault next);
  void handleControl(SoupServerMessage* msg);
  void steal(SoupServerMessage* msg, Fault fault);
  void startRaw(GIOStream* stream, Fault fault);
  GBytes* gzipBomb();
};

// Keeps one read pending, with `this` as its data. The object may therefore be deleted only while
// no read is under way: in onRead, or before the first call of this method.
void RawConnection::waitForClose() {
  g_input_stream_read_async(g_io_stream_get_input_stream(stream), sink.data(), sink.size(), G_PRIORITY_DEFAULT, nullptr,
                            onRead, this);
}

// Deletes the object, so a caller must return at once and touch nothing of it. The timer goes
// first because it holds a pointer to this object.
void RawConnection::end(const char* how) {
  if (drip != 0) g_source_remove(drip);
  drip = 0;
  const double seconds = static_cast<double>(g_get_monotonic_time() - started) / G_USEC_PER_SEC;
  // Whole seconds, cut off and not rounded: 45,700,000 microseconds are logged as 45s.
  owner->log("CLOSED " + mode + " " + how + " after " + std::to_string(static_cast<int>(seconds)) + "s");
  g_io_stream_close(stream, nullptr, nullptr);
  g_object_unref(stream);
  delete this;
}

void RawConnection::onRead(GObject* source, GAsyncResult* result, gpointer data) {
  auto* connection = static_cast<RawConnection*>(data);
  const gssize count = g_input_stream_read_finish(G_INPUT_STREAM(source), result, nullptr);
  // 0 is the end of the stream and -1 an error such as a reset; both count as closed by the
  // client. More than 0 starts the next read.
  if (count > 0) return connection->waitForClose();  // whatever the client still sends is ignored
  connection->end("by the client");
}

gboolean RawConnection::onDrip(gpointer data) {
  auto* connection = static_cast<RawConnection*>(data);
  // One byte of a body that never ends; the pending read notices when the client gives up.
  connection->write(" ");
  return G_SOURCE_CONTINUE;
}

// `port` must be the port the server really listens on, not 0: leaving the refuse mode listens
// again on this number.
Faults::Faults(SoupServer* server, unsigned port, std::string today, Log log)
    : impl(new Impl{server, port, std::move(today), std::move(log)}) {}

void Faults::Impl::setFault(Fault next) {
  // Choosing the current mode again does nothing and logs nothing, so the server is not
  // disconnected or made to listen twice.
  if (next == fault) return;
  if (next == Fault::kRefuse) {
    // The handlers stay registered, so listening again is enough to bring the API back.
    soup_server_disconnect(server);
  } else if (fault == Fault::kRefuse) {
    GError* error = nullptr;
    if (!soup_server_listen_local(server, port, SOUP_SERVER_LISTEN_IPV4_ONLY, &error)) {
      log(std::string("FAULT cannot listen again: ") + ErrorPtr(error)->message);
    }
  }
  // Made now, while the control request waits, so that the first faulty answer is not held up by
  // the compression.
  if (next == Fault::kGzipBomb) gzipBomb();
  fault = next;
  log("FAULT MODE " + std::string(faultName(next)));
}

// The result stays owned by the Impl; callers must not release it.
GBytes* Faults::Impl::gzipBomb() {
  if (bomb == nullptr) {
    // A valid document once inflated: a client that inflates it without a bound publishes its one task.
    const std::string document = faultTaskDocument(today);
    // The document loses its final "}", gains a "padding" member filled with spaces, and gets the
    // closing quote and brace back at the end.
    bomb = gzipOf(document.substr(0, document.size() - 1) + ", \"padding\": \"", kBombBytes, "\"}");
  }
  return bomb;
}

// Every request the control listener gets that is not a control request comes from a client that followed a
// redirect; it is logged as ELSEWHERE and answered with the faulty document.
void Faults::Impl::handleControl(SoupServerMessage* msg) {
  GUri* uri = soup_server_message_get_uri(msg);
  const std::string_view path = g_uri_get_path(uri);
  if (path == "/control/fault") {
    std::optional<Fault> next;
    // No query, no "mode" and an unknown name all leave `next` empty; the answer is then 400 and
    // the mode stays as it was.
    if (const HashTablePtr query{g_uri_get_query(uri) ? soup_form_decode(g_uri_get_query(uri)) : nullptr}) {
      if (const auto* name = static_cast<const char*>(g_hash_table_lookup(query.get(), "mode")))
        next = faultNamed(name);
    }
    if (!next) {
      soup_server_message_set_status(msg, SOUP_STATUS_BAD_REQUEST, nullptr);
      return;
    }
    // Set before the answer goes out, so a client that has read "ok" can count on the new mode.
    setFault(*next);
    soup_server_message_set_status(msg, SOUP_STATUS_OK, nullptr);
    soup_server_message_set_response(msg, "text/plain", SOUP_MEMORY_STATIC, "ok", 2);
    return;
  }
  // Escaped again because the path arrives decoded and could hold line breaks, which would split
  // the log line.
  log("ELSEWHERE " + std::string(soup_server_message_get_method(msg)) + " " +
      takeString(g_uri_escape_string(g_uri_get_path(uri), G_URI_RESERVED_CHARS_ALLOWED_IN_PATH, FALSE)));
  const std::string body = faultTaskDocument(today);
  soup_server_message_set_status(msg, SOUP_STATUS_OK, nullptr);
  soup_server_message_set_response(msg, kJson, SOUP_MEMORY_COPY, body.data(), body.size());
}

// Carries the arguments of `steal` to the idle callback, which deletes it. It holds its own
// reference to the message, so the message is still there when the callback runs.
struct Theft {
  Faults::Impl* owner;
  SoupServerMessage* msg;
  Fault fault;
};

// The connection is taken from the main loop, once the handler has returned and the message is paused.
void Faults::Impl::steal(SoupServerMessage* msg, Fault fault) {
  // Without the pause libsoup would send an answer of its own once the handler returns.
  soup_server_message_pause(msg);
  g_idle_add(
      [](gpointer data) -> gboolean {
        auto* theft = static_cast<Theft*>(data);
        GIOStream* stream = soup_server_message_steal_connection(theft->msg);
        // Without a stream there is nothing to write on, but the message reference and the Theft
        // are released all the same.
        if (stream != nullptr) theft->owner->startRaw(stream, theft->fault);
        g_object_unref(theft->msg);
        delete theft;
        return G_SOURCE_REMOVE;
      },
      new Theft{this, SOUP_SERVER_MESSAGE(g_object_ref(msg)), fault});
}

// Takes over the stream. Modes that end here return through `end`; the others go on to
// waitForClose, which notices when the client gives up.
void Faults::Impl::startRaw(GIOStream* stream, Fault fault) {
  auto* connection = new RawConnection{this, stream, std::string(faultName(fault))};
  const std::string document = faultTaskDocument(today);
  switch (fault) {
    case Fault::kStall: break;
    case Fault::kDrip:
      // Announces 100,000 bytes and sends one. At a byte every 30 s the other 99,999 would take
      // about 35 days, so a client without a limit on the whole transfer hangs.
      connection->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 100000\r\n\r\n{");
      connection->drip = g_timeout_add_seconds(kDripSeconds, RawConnection::onDrip, connection);
      break;
    case Fault::kShortLength:
      // The whole document, valid on its own, but less than announced.
      connection->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                        std::to_string(document.size() + 1000) + "\r\n\r\n" + document);
      // The object is gone after this, so it must not go on to waitForClose.
      return connection->end("by the service");
    case Fault::kShortChunked: {
      char size[32];
      // Chunk sizes are hexadecimal: a document of 160 bytes is announced as a0. The second
      // chunk's 100 means 256 bytes, of which 8 are sent.
      g_snprintf(size, sizeof size, "%zx\r\n", document.size());
      // A whole valid document in the first chunk, then a chunk of blanks (still valid JSON) that stops halfway.
      connection->write(
          std::string("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n") +
          size + document + "\r\n100\r\n        ");
      return connection->end("by the service");
    }
    default: break;
  }
  connection->waitForClose();
}

// True means the message is answered or its connection is about to be taken, so the caller must
// leave it alone. False means it was not touched. In the refuse mode a request that still gets
// through receives the normal answer.
bool Faults::serve(SoupServerMessage* msg, bool markDone) {
  Impl& self = *impl;
  const Fault fault = self.fault;
  if (fault == Fault::kNone || fault == Fault::kRefuse) return false;
  self.log("FAULT " + std::string(faultName(fault)) + " " + soup_server_message_get_method(msg) +
           (markDone ? " done" : " tasks"));
  SoupMessageHeaders* headers = soup_server_message_get_response_headers(msg);
  const std::string document = faultTaskDocument(self.today);
  // Copies the body, since the strings passed in end with this call.
  const auto respond = [&](guint status, const std::string& body) {
    soup_server_message_set_status(msg, status, nullptr);
    soup_server_message_set_response(msg, kJson, SOUP_MEMORY_COPY, body.data(), body.size());
  };
  if (const unsigned status = redirectStatus(fault)) {
    // The two paths let the ELSEWHERE log line show whether a list request or a mark-done request
    // was followed.
    const std::string target =
        "http://127.0.0.1:" + std::to_string(self.controlPort) + (markDone ? "/api/tasks/redirected" : "/api/tasks");
    // The redirect carries a valid document too, so a client that reads the body without looking
    // at the status shows the fault task.
    respond(status, document);
    soup_message_headers_replace(headers, "Location", target.c_str());
    return true;
  }
  switch (fault) {
    case Fault::kStall:
    case Fault::kDrip:
    case Fault::kShortLength:
    // Returns before any byte is sent; the raw answer starts from the main loop.
    case Fault::kShortChunked: self.steal(msg, fault); return true;
    // The body is a valid document, so only the status tells the client to turn it down. The same
    // goes for 401.
    case Fault::kStatus500: respond(SOUP_STATUS_INTERNAL_SERVER_ERROR, document); return true;
    case Fault::kStatus401: respond(SOUP_STATUS_UNAUTHORIZED, document); return true;
    // The declared length matches the half that is sent: the transfer is complete and only the
    // JSON is broken.
    case Fault::kMalformed: respond(SOUP_STATUS_OK, document.substr(0, document.size() / 2)); return true;
    case Fault::kBigNumber: respond(SOUP_STATUS_OK, bigNumberDocument(self.today)); return true;
    case Fault::kLarge:
    case Fault::kLargeChunked: {
      const std::string large = faultTaskDocument(self.today, kLargeBytes);
      if (fault == Fault::kLargeChunked) {
        // Must be chosen before the headers go out; with the default encoding libsoup declares a
        // Content-Length.
        soup_message_headers_set_encoding(headers, SOUP_ENCODING_CHUNKED);
        soup_server_message_set_status(msg, SOUP_STATUS_OK, nullptr);
        soup_message_headers_set_content_type(headers, kJson, nullptr);
        SoupMessageBody* body = soup_server_message_get_response_body(msg);
        // Pieces of 1 MiB: a little over 50,000,000 bytes make 48 of them, the last one shorter,
        // hence the min.
        for (std::size_t at = 0; at < large.size(); at += 1 << 20) {
          soup_message_body_append(body, SOUP_MEMORY_COPY, large.data() + at,
                                   std::min<std::size_t>(1 << 20, large.size() - at));
        }
        soup_message_body_complete(body);
      } else {
        respond(SOUP_STATUS_OK, large);
      }
      return true;
    }
    case Fault::kGzipBomb: {
      soup_server_message_set_status(msg, SOUP_STATUS_OK, nullptr);
      soup_message_headers_set_content_type(headers, kJson, nullptr);
      // The header only labels the bytes, which gzipBomb has compressed already.
      soup_message_headers_replace(headers, "Content-Encoding", "gzip");
      SoupMessageBody* body = soup_server_message_get_response_body(msg);
      soup_message_body_append_bytes(body, self.gzipBomb());
      soup_message_body_complete(body);
      return true;
    }
    default: return false;
  }
}

// Call it once, before a redirect mode can be chosen.
unsigned Faults::startControl() {
  Impl& self = *impl;
  self.control = SOUP_SERVER(g_object_new(SOUP_TYPE_SERVER, "server-header", "tidewick-demo-control", nullptr));
  // A null path registers the handler for every path, which is how followed redirects reach
  // handleControl.
  soup_server_add_handler(
      self.control, nullptr,
      [](SoupServer*, SoupServerMessage* msg, const char*, GHashTable*, gpointer data) {
        static_cast<Impl*>(data)->handleControl(msg);
      },
      impl, nullptr);
  // Port 0 lets the system choose; the number is then read back from the server's URI.
  if (!soup_server_listen_local(self.control, 0, SOUP_SERVER_LISTEN_IPV4_ONLY, nullptr)) return 0;
  const UriListPtr uris{soup_server_get_uris(self.control)};
  self.controlPort = uris ? static_cast<unsigned>(g_uri_get_port(static_cast<GUri*>(uris->data))) : 0;
  return self.controlPort;
}

namespace {

// Holds one reference each to the socket and the TLS stream while the handshake runs; onHandshake
// releases both.
struct Handshake {
  Faults::Impl* owner;
  GSocketConnection* socket;
  GIOStream* tls;
};

void onHandshake(GObject*, GAsyncResult* result, gpointer data) {
  auto* handshake = static_cast<Handshake*>(data);
  GError* error = nullptr;
  if (g_tls_connection_handshake_finish(G_TLS_CONNECTION(handshake->tls), result, &error)) {
    handshake->owner->log("TLS ACCEPTED");
    const ObjectPtr<GSocketAddress> local{g_socket_connection_get_local_address(handshake->socket, nullptr)};
    const ObjectPtr<GSocketAddress> remote{g_socket_connection_get_remote_address(handshake->socket, nullptr)};
    // From here the connection's requests go through the same handlers as plain ones, faults
    // included. The addresses are passed along because the server gets a bare stream and no
    // socket.
    soup_server_accept_iostream(handshake->owner->server, handshake->tls, local.get(), remote.get(), nullptr);
  } else {
    // A client that turns the certificate down ends up here, which is what the log line lets a
    // test see.
    handshake->owner->log(std::string("TLS REFUSED ") + ErrorPtr(error)->message);
  }
  g_object_unref(handshake->tls);
  g_object_unref(handshake->socket);
  delete handshake;
}

// TRUE tells the service that the connection has been dealt with.
gboolean onTlsIncoming(GSocketService*, GSocketConnection* socket, GObject*, gpointer data) {
  auto* owner = static_cast<Faults::Impl*>(data);
  owner->log("TLS CONNECT");
  GIOStream* tls = g_tls_server_connection_new(G_IO_STREAM(socket), owner->certificate, nullptr);
  if (tls == nullptr) return TRUE;
  // The signal only lends the socket, so a reference is taken for the time the handshake needs.
  auto* handshake = new Handshake{owner, G_SOCKET_CONNECTION(g_object_ref(socket)), tls};
  // Asynchronous, so a slow client does not hold up the main loop.
  g_tls_connection_handshake_async(G_TLS_CONNECTION(tls), G_PRIORITY_DEFAULT, nullptr, onHandshake, handshake);
  return TRUE;
}

}  // namespace

// The certificate is loaded before a socket is opened, so a bad file fails without a listener.
// Each failure sets `error` and returns 0.
unsigned Faults::startTls(const char* certificatePath, const char* keyPath, std::string& error) {
  Impl& self = *impl;
  GError* failure = nullptr;
  self.certificate = g_tls_certificate_new_from_files(certificatePath, keyPath, &failure);
  if (self.certificate == nullptr) {
    error = ErrorPtr(failure)->message;
    return 0;
  }
  self.tls = g_socket_service_new();
  const ObjectPtr<GInetAddress> loopback{g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4)};
  const ObjectPtr<GSocketAddress> address{g_inet_socket_address_new(loopback.get(), 0)};
  GSocketAddress* bound = nullptr;
  const gboolean listening =
      g_socket_listener_add_address(G_SOCKET_LISTENER(self.tls), address.get(), G_SOCKET_TYPE_STREAM,
                                    G_SOCKET_PROTOCOL_TCP, nullptr, &bound, &failure);
  // Owned before the check, so it is released on both ways out; on failure it is null.
  const ObjectPtr<GSocketAddress> boundAddress{bound};
  if (!listening) {
    error = ErrorPtr(failure)->message;
    return 0;
  }
  // The listener was given port 0, so the real number comes from the bound address.
  const unsigned tlsPort = g_inet_socket_address_get_port(G_INET_SOCKET_ADDRESS(bound));
  g_signal_connect(self.tls, "incoming", G_CALLBACK(onTlsIncoming), impl);
  g_socket_service_start(self.tls);
  return tlsPort;
}

}  // namespace tidewick
