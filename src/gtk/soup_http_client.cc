#include "gtk/soup_http_client.h"

#include <thread>

#include "gtk/gobject_ptr.h"

namespace tidewick::gtk {

SoupHttpClient::SoupHttpClient()
    // The Cookie header is built from the web view's cookies, so the session keeps none itself; TLS certificates
    // are checked against the system store, libsoup's default.
    : session(soup_session_new_with_options("timeout", 60, nullptr)) {}

SoupHttpClient::~SoupHttpClient() { g_object_unref(session); }

void SoupHttpClient::send(HttpRequest request, std::function<void(HttpResponse)> completion) {
  // libsoup allows concurrent synchronous sends from several threads on one session; waiting, decoding and
  // ordering then all stay off the main thread.
  std::thread([session = ObjectPtr<SoupSession>(SOUP_SESSION(g_object_ref(session))), request = std::move(request),
               completion = std::move(completion)] {
    HttpResponse response;
    ObjectPtr<SoupMessage> message{soup_message_new(request.method.c_str(), request.url.c_str())};
    if (message) {
      SoupMessageHeaders* headers = soup_message_get_request_headers(message.get());
      for (const auto& [name, value] : request.headers) soup_message_headers_replace(headers, name.c_str(), value.c_str());
      if (!request.body.empty()) {
        GBytes* body = g_bytes_new(request.body.data(), request.body.size());
        soup_message_set_request_body_from_bytes(message.get(), nullptr, body);
        g_bytes_unref(body);
      }
      GError* error = nullptr;
      GBytes* body = soup_session_send_and_read(session.get(), message.get(), nullptr, &error);
      if (body) {
        response.status = static_cast<int>(soup_message_get_status(message.get()));
        gsize size = 0;
        const auto* data = static_cast<const char*>(g_bytes_get_data(body, &size));
        if (data) response.body.assign(data, size);
        g_bytes_unref(body);
      }
      if (error) g_error_free(error);
    }
    completion(std::move(response));
  }).detach();
}

}  // namespace tidewick::gtk
