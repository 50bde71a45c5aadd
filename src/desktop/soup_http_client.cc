#include "desktop/soup_http_client.h"

#include <algorithm>
#include <array>
#include <string>
#include <utility>

#include "handles/glib_handle.h"

namespace tidewick::desktop {

// One request from send() to its completion and the release of its connection. Exactly one asynchronous step
// (send, read, close) is pending at a time, and only its callback frees the exchange, so a step never finds it gone.
struct SoupHttpClient::Exchange {
  SoupHttpClient* client = nullptr;
  ObjectPtr<SoupMessage> message;
  ObjectPtr<GCancellable> cancellable{g_cancellable_new()};
  ObjectPtr<GInputStream> body;
  std::size_t maxBodyBytes = 0;
  int status = 0;
  bool complete = false;  // the whole body was read
  guint deadline = 0;
  std::string received;
  std::array<char, 64 * 1024> chunk;
  std::function<void(HttpResponse)> completion;

  void start(int timeoutSeconds);
  void readNext();
  void finish(int finalStatus);
  void release();

  static gboolean onDeadline(gpointer data);
  static gboolean onInvalid(gpointer data);
  static void onSent(GObject* source, GAsyncResult* result, gpointer data);
  static void onRead(GObject* source, GAsyncResult* result, gpointer data);
  static void onClosed(GObject* source, GAsyncResult* result, gpointer data);
};

namespace {

// What libsoup would decode is not asked for (the decoder is off, so no Accept-Encoding goes out); an answer that
// still arrives encoded is refused rather than inflated without a bound.
bool plainContent(SoupMessageHeaders* headers) {
  const char* encoding = soup_message_headers_get_one(headers, "Content-Encoding");
  return encoding == nullptr || g_ascii_strcasecmp(encoding, "identity") == 0;
}

}  // namespace

void SoupHttpClient::Exchange::start(int timeoutSeconds) {
  // One deadline for the whole exchange, queueing and a slow body included: libsoup's own time-out restarts at
  // every read and a server dripping a byte now and then never meets it.
  deadline = g_timeout_add(static_cast<guint>(std::max(timeoutSeconds, 1)) * 1000u, onDeadline, this);
  soup_session_send_async(client->session.get(), message.get(), G_PRIORITY_DEFAULT, cancellable.get(), onSent, this);
}

void SoupHttpClient::Exchange::readNext() {
  g_input_stream_read_async(body.get(), chunk.data(), chunk.size(), G_PRIORITY_DEFAULT, cancellable.get(), onRead,
                            this);
}

// Delivers the outcome (status 0 is a failure, with no body), then lets go of the connection.
void SoupHttpClient::Exchange::finish(int finalStatus) {
  if (deadline != 0) g_source_remove(deadline);
  deadline = 0;
  if (completion) {
    auto deliver = std::move(completion);
    completion = nullptr;
    HttpResponse response;
    response.status = finalStatus;
    if (finalStatus != 0) response.body = std::move(received);
    try {
      deliver(std::move(response));
    } catch (...) {
      g_warning("tidewick: an HTTP completion failed");
    }
  }
  std::string().swap(received);
  release();
}

void SoupHttpClient::Exchange::release() {
  if (!body) {
    client->inFlight.erase(this);
    delete this;
    return;
  }
  // A body left unread is dropped with its connection: closing with the cancellable cancelled ends libsoup's I/O
  // at once, where a plain close would read the rest of the body, blocking.
  if (!complete) g_cancellable_cancel(cancellable.get());
  g_input_stream_close_async(body.get(), G_PRIORITY_DEFAULT, cancellable.get(), onClosed, this);
}

gboolean SoupHttpClient::Exchange::onDeadline(gpointer data) {
  auto* exchange = static_cast<Exchange*>(data);
  exchange->deadline = 0;
  // The pending step then ends with an error and finishes the exchange as a failure.
  g_cancellable_cancel(exchange->cancellable.get());
  return G_SOURCE_REMOVE;
}

gboolean SoupHttpClient::Exchange::onInvalid(gpointer data) {
  static_cast<Exchange*>(data)->finish(0);
  return G_SOURCE_REMOVE;
}

void SoupHttpClient::Exchange::onSent(GObject* source, GAsyncResult* result, gpointer data) {
  auto* exchange = static_cast<Exchange*>(data);
  try {
    exchange->body.reset(soup_session_send_finish(SOUP_SESSION(source), result, nullptr));
    if (!exchange->body) return exchange->finish(0);
    SoupMessage* message = exchange->message.get();
    exchange->status = static_cast<int>(soup_message_get_status(message));
    if (exchange->maxBodyBytes == 0) return exchange->finish(exchange->status);
    SoupMessageHeaders* headers = soup_message_get_response_headers(message);
    if (!plainContent(headers)) return exchange->finish(0);
    // A declared length over the limit fails before a byte of the body is read.
    if (soup_message_headers_get_encoding(headers) == SOUP_ENCODING_CONTENT_LENGTH) {
      const goffset length = soup_message_headers_get_content_length(headers);
      if (length < 0 || static_cast<std::size_t>(length) > exchange->maxBodyBytes) return exchange->finish(0);
      exchange->received.reserve(static_cast<std::size_t>(length));
    }
    exchange->readNext();
  } catch (...) {
    exchange->finish(0);
  }
}

void SoupHttpClient::Exchange::onRead(GObject* source, GAsyncResult* result, gpointer data) {
  auto* exchange = static_cast<Exchange*>(data);
  try {
    const gssize count = g_input_stream_read_finish(G_INPUT_STREAM(source), result, nullptr);
    if (count < 0) return exchange->finish(0);  // cut short, cancelled by the deadline, or a transport error
    if (count == 0) {
      exchange->complete = true;
      return exchange->finish(exchange->status);
    }
    // Checked while reading too: a chunked body or a false length declares nothing.
    if (exchange->received.size() + static_cast<std::size_t>(count) > exchange->maxBodyBytes) {
      return exchange->finish(0);
    }
    exchange->received.append(exchange->chunk.data(), static_cast<std::size_t>(count));
    exchange->readNext();
  } catch (...) {
    exchange->finish(0);
  }
}

void SoupHttpClient::Exchange::onClosed(GObject* source, GAsyncResult* result, gpointer data) {
  auto* exchange = static_cast<Exchange*>(data);
  g_input_stream_close_finish(G_INPUT_STREAM(source), result, nullptr);
  exchange->body.reset();
  exchange->release();
}

// libsoup's default of two connections per host lets two stalled requests hold back every later refresh and
// "Mark done" until their deadlines; a few more keep the user's actions moving meanwhile.
SoupHttpClient::SoupHttpClient() : session(soup_session_new_with_options("max-conns-per-host", 8, nullptr)) {
  // No cookie jar: libsoup adds none unless asked. No content decoder: an inflated body would escape the limit.
  soup_session_remove_feature_by_type(session.get(), SOUP_TYPE_CONTENT_DECODER);
}

SoupHttpClient::~SoupHttpClient() {
  shutdown();
  // Cancelled exchanges still have a step pending that refers to this client; they end within a few iterations.
  const gint64 end = g_get_monotonic_time() + G_USEC_PER_SEC;
  while (!inFlight.empty() && g_get_monotonic_time() < end) g_main_context_iteration(nullptr, FALSE);
}

void SoupHttpClient::shutdown() {
  stopped = true;
  for (Exchange* exchange : inFlight) {
    exchange->completion = nullptr;
    g_cancellable_cancel(exchange->cancellable.get());
  }
}

void SoupHttpClient::send(HttpRequest request, std::function<void(HttpResponse)> completion) {
  if (stopped) return;
  auto* exchange = new Exchange;
  exchange->client = this;
  exchange->completion = std::move(completion);
  exchange->maxBodyBytes = request.maxBodyBytes;
  inFlight.insert(exchange);
  exchange->message.reset(soup_message_new(request.method.c_str(), request.url.c_str()));
  if (!exchange->message) {
    // Completed from the main loop like every other request, never from inside send().
    g_idle_add(Exchange::onInvalid, exchange);
    return;
  }
  SoupMessage* message = exchange->message.get();
  // A redirect would carry the Cookie header to wherever it points; a 3xx is an answer like any other.
  soup_message_set_flags(message, SOUP_MESSAGE_NO_REDIRECT);
  SoupMessageHeaders* headers = soup_message_get_request_headers(message);
  for (const auto& [name, value] : request.headers) soup_message_headers_replace(headers, name.c_str(), value.c_str());
  if (!request.body.empty()) {
    const BytesPtr bytes{g_bytes_new(request.body.data(), request.body.size())};
    soup_message_set_request_body_from_bytes(message, nullptr, bytes.get());
  }
  exchange->start(request.timeoutSeconds);
}

}  // namespace tidewick::desktop
