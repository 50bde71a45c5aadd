// The libsoup client against a local server on the same main loop: limits in time and size, redirects, encodings,
// completion on the main loop, and quit.
#include "desktop/soup_http_client.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tidewick {
namespace {

// A server on 127.0.0.1 whose answer a test chooses; it counts the requests it got.
class TestServer {
 public:
  using Answer = std::function<void(SoupServer*, SoupServerMessage*)>;
  // The handler keeps `this` as its data, so the object must stay where it was built for as long
  // as the server runs.
  explicit TestServer(Answer answer) : answer(std::move(answer)) {
    server = SOUP_SERVER(g_object_new(SOUP_TYPE_SERVER, nullptr));
    // A null path makes the handler take requests for any path.
    soup_server_add_handler(
        server, nullptr,
        [](SoupServer* server, SoupServerMessage* msg, const char*, GHashTable*, gpointer data) {
          auto* self = static_cast<TestServer*>(data);
          // Counted before the answer runs, so a request that is paused and never answered counts
          // too.
          ++self->requests;
          // A request without a Cookie header leaves the last value as it was; an empty
          // `lastCookie` thus means that no cookie has come.
          if (const char* cookie =
                  soup_message_headers_get_one(soup_server_message_get_request_headers(msg), "Cookie")) {
            self->lastCookie = cookie;
          }
          // Looked up at each request, so a test may replace `answer` after construction.
          self->answer(server, msg);
        },
        this, nullptr);
    // Port 0 lets the system pick a free one, which is then read back from the server's URI. IPv4
    // alone is enough, as `url` names 127.0.0.1.
    soup_server_listen_local(server, 0, SOUP_SERVER_LISTEN_IPV4_ONLY, nullptr);
    GSList* uris = soup_server_get_uris(server);
    url = "http://127.0.0.1:" + std::to_string(g_uri_get_port(static_cast<GUri*>(uris->data))) + "/";
    // The caller owns both the list and the URIs in it.
    g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
  }
  ~TestServer() {
    // The timers go first, since they append to messages of this server; removing one also
    // releases the message reference it holds.
    for (guint source : timers) g_source_remove(source);
    soup_server_disconnect(server);
    g_object_unref(server);
  }

  Answer answer;
  SoupServer* server;
  std::string url;
  int requests = 0;
  std::string lastCookie;
  // Source ids that are still active: the destructor removes each, so a timer put here must not
  // end by itself.
  std::vector<guint> timers;
};

// The body is copied, so a temporary string will do. The answer is sent after the handler returns,
// which lets callers still replace headers once this has been called.
void reply(SoupServerMessage* msg, guint status, const std::string& body) {
  soup_server_message_set_status(msg, status, nullptr);
  soup_server_message_set_response(msg, "application/json", SOUP_MEMORY_COPY, body.data(), body.size());
}

// Runs the main loop until `done` or a guard far beyond every limit used here.
void runUntil(const std::function<bool()>& done, unsigned guardSeconds = 20) {
  // Client and server share the default main context, so this one loop drives both. Running into
  // the guard is not reported here; callers check what they waited for.
  const gint64 end = g_get_monotonic_time() + gint64{guardSeconds} * G_USEC_PER_SEC;
  while (!done() && g_get_monotonic_time() < end) {
    // The iteration does not block, so that the guard is checked even when nothing happens; the 1
    // ms sleep keeps an idle wait from spinning.
    if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(1000);
  }
}

struct Outcome {
  // Empty as long as the client has not completed; a failure is a response too, with status 0.
  std::optional<HttpResponse> response;
  bool completedInsideSend = false;
};

// Turns the asynchronous send into a blocking call and records whether the completion came from
// inside send() or later, from the main loop.
Outcome fetch(desktop::SoupHttpClient& client, HttpRequest request) {
  Outcome outcome;
  // True just while send() is on the stack; the callback copies it, which is how a completion that
  // came too early is noticed.
  bool sending = true;
  client.send(std::move(request), [&](HttpResponse response) {
    outcome.completedInsideSend = sending;
    outcome.response = std::move(response);
  });
  sending = false;
  runUntil([&] { return outcome.response.has_value(); });
  return outcome;
}

HttpRequest get(const std::string& url, std::size_t maxBodyBytes, int timeoutSeconds = 5) {
  HttpRequest request;
  request.method = "GET";
  request.url = url;
  // Sent with each request so that tests can see which server received it.
  request.headers = {{"Cookie", "session=s1"}};
  request.maxBodyBytes = maxBodyBytes;
  request.timeoutSeconds = timeoutSeconds;
  return request;
}

// Appends one byte of a chunked body every 200 ms, forever: each read makes progress, the whole never ends.
void drip(TestServer& server, SoupServerMessage* msg) {
  soup_server_message_set_status(msg, SOUP_STATUS_OK, nullptr);
  // Chunked, because a body without an end has no length to declare.
  soup_message_headers_set_encoding(soup_server_message_get_response_headers(msg), SOUP_ENCODING_CHUNKED);
  // This reference belongs to the timer and is released by its destroy notify, so the message
  // outlives the handler.
  g_object_ref(msg);
  server.timers.push_back(g_timeout_add_full(
      G_PRIORITY_DEFAULT, 200,
      [](gpointer data) -> gboolean {
        auto* msg = static_cast<SoupServerMessage*>(data);
        soup_message_body_append(soup_server_message_get_response_body(msg), SOUP_MEMORY_STATIC, " ", 1);
        // The server pauses the message when it runs out of chunks to write; without this call the
        // new byte would not be sent.
        soup_server_message_unpause(msg);
        return G_SOURCE_CONTINUE;
      },
      msg, g_object_unref));
}

TEST(SoupHttpClientTest, AnswersWithinTheLimitsArriveWhole) {
  // Exactly the 100 bytes that the first row allows, so the limit itself still passes.
  const std::string hundred(100, 'x');
  struct Row {
    const char* name;
    std::function<void(SoupServerMessage*)> answer;
    std::size_t maxBodyBytes;
    int status;
    std::string body;
  };
  const Row rows[] = {
      {"body exactly at the limit", [&](SoupServerMessage* msg) { reply(msg, 200, hundred); }, 100, 200, hundred},
      {"error status with its body", [&](SoupServerMessage* msg) { reply(msg, 500, "{}"); }, 100, 500, "{}"},
      {"identity encoding is plain",
       [&](SoupServerMessage* msg) {
         reply(msg, 200, "{}");
         soup_message_headers_replace(soup_server_message_get_response_headers(msg), "Content-Encoding", "identity");
       },
       100, 200, "{}"},
      {"status only: the body is not read", [&](SoupServerMessage* msg) { reply(msg, 201, hundred); }, 0, 201, ""},
      {"empty body", [&](SoupServerMessage* msg) { reply(msg, 204, ""); }, 100, 204, ""},
  };
  // Each row gets its own server and client, so cookies and connections cannot carry over from one
  // row to the next.
  for (const Row& row : rows) {
    TestServer server([&](SoupServer*, SoupServerMessage* msg) { row.answer(msg); });
    desktop::SoupHttpClient client;
    // The row's limit decides how the body is treated: with 0, the 201 row expects an empty body
    // although the server sends 100 bytes.
    const Outcome outcome = fetch(client, get(server.url + "api/tasks", row.maxBodyBytes));
    ASSERT_TRUE(outcome.response) << row.name;
    EXPECT_FALSE(outcome.completedInsideSend) << row.name;
    EXPECT_EQ(outcome.response->status, row.status) << row.name;
    EXPECT_EQ(outcome.response->body, row.body) << row.name;
    EXPECT_EQ(server.lastCookie, "session=s1") << row.name;
  }
}

TEST(SoupHttpClientTest, EveryFaultEndsAsAFailureWithinTheDeadline) {
  // One byte more than the 100 that the requests below allow.
  const std::string over(101, 'x');
  struct Row {
    const char* name;
    std::function<void(TestServer&, SoupServerMessage*)> answer;
  };
  const Row rows[] = {
      {"declared length over the limit", [&](TestServer&, SoupServerMessage* msg) { reply(msg, 200, over); }},
      {"chunked body over the limit",
       [&](TestServer&, SoupServerMessage* msg) {
         soup_server_message_set_status(msg, SOUP_STATUS_OK, nullptr);
         soup_message_headers_set_encoding(soup_server_message_get_response_headers(msg), SOUP_ENCODING_CHUNKED);
         SoupMessageBody* body = soup_server_message_get_response_body(msg);
         // No length is declared, so the excess shows only while reading: 40 and 80 bytes are
         // within the limit of 100, the third chunk makes 120.
         for (int i = 0; i < 3; ++i)
           soup_message_body_append(body, SOUP_MEMORY_STATIC, "0123456789012345678901234567890123456789", 40);
         // The body ends properly, which leaves its size as the one reason to fail.
         soup_message_body_complete(body);
       }},
      {"gzip encoded",
       [&](TestServer&, SoupServerMessage* msg) {
         reply(msg, 200, "{}");
         // The body stays plain "{}"; the header alone has to make the answer a failure.
         soup_message_headers_replace(soup_server_message_get_response_headers(msg), "Content-Encoding", "gzip");
       }},
      {"no answer at all", [&](TestServer&, SoupServerMessage* msg) { soup_server_message_pause(msg); }},
      {"a byte now and then, never the end", [&](TestServer& server, SoupServerMessage* msg) { drip(server, msg); }},
  };
  for (const Row& row : rows) {
    // A row's answer needs the server itself, to store timers in it, so the server starts with an
    // empty answer and gets the real one before any request is sent.
    TestServer server([](SoupServer*, SoupServerMessage*) {});
    server.answer = [&](SoupServer*, SoupServerMessage* msg) { row.answer(server, msg); };
    desktop::SoupHttpClient client;
    // One second for the whole exchange. The dripping row delivers about five bytes in that time,
    // far below the size limit and never idle for long, so only a deadline over the total can end
    // it.
    const Outcome outcome = fetch(client, get(server.url + "api/tasks", 100, 1));
    ASSERT_TRUE(outcome.response) << row.name << ": no completion";
    EXPECT_EQ(outcome.response->status, 0) << row.name;
    // What had arrived before the fault is not handed over.
    EXPECT_EQ(outcome.response->body, "") << row.name;
  }
}

TEST(SoupHttpClientTest, RedirectsComeBackUnfollowed) {
  // Stands outside the loops, so its counters cover all ten requests: five statuses, each with two
  // limits.
  TestServer elsewhere([](SoupServer*, SoupServerMessage* msg) { reply(msg, 200, "{}"); });
  for (const guint status : {301u, 302u, 303u, 307u, 308u}) {
    TestServer service([&](SoupServer*, SoupServerMessage* msg) {
      reply(msg, status, "");
      // An absolute address on another port; following it would show up in that server's counters.
      soup_message_headers_replace(soup_server_message_get_response_headers(msg), "Location",
                                   (elsewhere.url + "api/tasks").c_str());
    });
    desktop::SoupHttpClient client;
    // Covers both ways of treating a body: read up to 100 bytes, or not read at all.
    for (const std::size_t limit : {std::size_t{100}, std::size_t{0}}) {
      HttpRequest request = get(service.url + "api/tasks/a", limit);
      // A POST with a body, so following a redirect could also repeat a change or turn it into a
      // GET.
      request.method = "POST";
      request.body = R"({"kind":"status","value":"Done"})";
      const Outcome outcome = fetch(client, std::move(request));
      ASSERT_TRUE(outcome.response) << status;
      EXPECT_EQ(outcome.response->status, static_cast<int>(status)) << status << " limit " << limit;
    }
  }
  EXPECT_EQ(elsewhere.requests, 0) << "a redirect was followed";
  // The session cookie stayed with the server it was meant for.
  EXPECT_EQ(elsewhere.lastCookie, "");
}

TEST(SoupHttpClientTest, AnUnusableUrlFailsFromTheMainLoop) {
  desktop::SoupHttpClient client;
  // No server is needed: the URL is refused before anything is sent, yet the failure still has to
  // arrive through the loop.
  const Outcome outcome = fetch(client, get("not a url", 100));
  ASSERT_TRUE(outcome.response);
  EXPECT_FALSE(outcome.completedInsideSend);
  EXPECT_EQ(outcome.response->status, 0);
}

TEST(SoupHttpClientTest, ShutdownCancelsRequestsInFlightWithoutCompletingThem) {
  // The paused message keeps the first request in flight until shutdown.
  TestServer server([](SoupServer*, SoupServerMessage* msg) { soup_server_message_pause(msg); });
  desktop::SoupHttpClient client;
  int completions = 0;
  client.send(get(server.url + "api/tasks", 100, 1), [&](HttpResponse) { ++completions; });
  // Waits until the server has the request; otherwise shutdown might come before it was sent, and
  // cancelling in flight would go untested.
  runUntil([&] { return server.requests > 0; });
  ASSERT_EQ(server.requests, 1);
  client.shutdown();
  // A send after shutdown is accepted but dropped: neither its callback nor the server's counter
  // may move.
  client.send(get(server.url + "api/tasks", 100, 1), [&](HttpResponse) { ++completions; });
  // Well past the deadline: neither the cancelled request nor the one sent after shutdown completes.
  runUntil([] { return false; }, 2);
  EXPECT_EQ(completions, 0);
  EXPECT_EQ(server.requests, 1) << "a request went out after shutdown";
}

}  // namespace
}  // namespace tidewick
