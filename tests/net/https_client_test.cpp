#include "net/https_client.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "i18n/i18n.h"
#include "net/local_http_server.h"

namespace vexo {
namespace {

class HttpsClientTest : public testing::LocalHttpServerSuite {
 protected:
  void SetUp() override {
    LocalHttpServerSuite::SetUp();
    set_language(Lang::En);
  }
  void TearDown() override { set_language(Lang::Fr); }

  Result<HttpReply> get(const std::string& path, std::size_t cap = 4u << 20) const {
    HttpRequest request{.url = server_->url(path), .max_body_bytes = cap};
    return https_get(request);
  }
  // A failure text never carries the address: no host, no port, no path.
  void expect_failure(const Result<HttpReply>& reply, const std::string& text) const {
    ASSERT_FALSE(reply.ok());
    EXPECT_EQ(reply.error(), text);
    EXPECT_EQ(reply.error().find("127.0.0.1"), std::string::npos);
    EXPECT_EQ(reply.error().find(std::to_string(server_->port())), std::string::npos);
  }
};

std::string https_test_body(const HttpReply& reply) {
  return std::string(reply.body.begin(), reply.body.end());
}

TEST_F(HttpsClientTest, StatusesAreRepliesWithTheirHeadersAndBodies) {
  struct Case {
    const char* path;
    long status;
    bool success;
    const char* body;
  };
  const Case cases[] = {
      {"/hello", 200, true, "hello"},
      {"/status/204", 204, true, ""},
      {"/status/399", 399, true, "status body"},
      {"/status/404", 404, false, "status body"},
      {"/status/500", 500, false, "status body"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const auto reply = get(c.path);
    ASSERT_TRUE(reply.ok()) << reply.error();
    EXPECT_EQ(reply->status, c.status);
    EXPECT_EQ(reply->success(), c.success);
    EXPECT_EQ(https_test_body(*reply), c.body);
  }
  const auto hello = get("/hello");
  ASSERT_TRUE(hello.ok());
  EXPECT_EQ(hello->header("x-vexo-probe"), "42");
  EXPECT_EQ(hello->header("X-VEXO-PROBE"), "42");
  EXPECT_EQ(hello->header("Content-Length"), "5");
  EXPECT_EQ(hello->header("X-Vexo-Absent"), std::nullopt);
}

TEST_F(HttpsClientTest, SendsAcceptAllTheUserAgentAndTheRequestHeaders) {
  HttpRequest request{.url = server_->url("/echo"),
                      .headers = {{"X-Vexo-Key", "k1"}},
                      .user_agent = "VexoTest/1.0 (+https://example.org)"};
  const auto reply = https_get(request);
  ASSERT_TRUE(reply.ok()) << reply.error();
  EXPECT_EQ(https_test_body(*reply), "VexoTest/1.0 (+https://example.org)|*/*|k1");
  // A header that would smuggle another line into the request is refused, not sent.
  request.headers = {{"X-Vexo-Key", "k1\r\nHost: elsewhere"}};
  expect_failure(https_get(request), "Download failed: invalid request");
}

TEST_F(HttpsClientTest, GzipAnswersAreInflated) {
  const auto reply = get("/gzip");
  ASSERT_TRUE(reply.ok()) << reply.error();
  std::string expected;
  for (int i = 0; i < 100; ++i) expected += "inflated text ";
  EXPECT_EQ(https_test_body(*reply), expected);
}

TEST_F(HttpsClientTest, BodiesOverTheCapAreTransportErrors) {
  struct Case {
    const char* path;
    bool ok;
  };
  const Case cases[] = {
      {"/big/1000", true},            // exactly the cap
      {"/big/1001", false},           // announced length over the cap
      {"/stream/1000", true},         // no length, exactly the cap
      {"/stream/1001", false},        // no length: stopped while receiving
      {"/gzip-zeros/1000", true},     // inflated to exactly the cap
      {"/gzip-zeros/200000", false},  // small on the wire, over the cap once inflated
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const auto reply = get(c.path, 1000);
    if (c.ok) {
      ASSERT_TRUE(reply.ok()) << reply.error();
      EXPECT_EQ(reply->body.size(), 1000u);
    } else {
      expect_failure(reply, "Download failed: reply too large");
      EXPECT_TRUE(is_reply_too_large(reply.error()));
    }
  }
  set_language(Lang::Fr);
  const auto french = get("/big/1001", 1000);
  expect_failure(french, "Téléchargement impossible : réponse trop volumineuse");
  EXPECT_TRUE(is_reply_too_large(french.error()));
  EXPECT_FALSE(is_reply_too_large("Téléchargement impossible : connexion impossible"));
}

TEST_F(HttpsClientTest, RedirectsStayOnHttpsOrOnThisMachineAndAreFew) {
  const auto same = get("/redirect/same");
  ASSERT_TRUE(same.ok()) << same.error();
  EXPECT_EQ(same->status, 200);
  EXPECT_EQ(https_test_body(*same), "hello");
  EXPECT_EQ(same->header("X-Vexo-Probe"), "42");  // the last answer's headers only

  expect_failure(get("/redirect/external-http"), "Download failed: redirect refused");
  expect_failure(get("/redirect/loop"), "Download failed: too many redirects");
  HttpRequest none{.url = server_->url("/redirect/same"), .max_redirects = 0};
  expect_failure(https_get(none), "Download failed: too many redirects");
}

TEST_F(HttpsClientTest, PlainHttpElsewhereIsRefusedBeforeAnyConnection) {
  // Had any of these been tried, the failure would be a missing server or a connection,
  // not the refusal.
  const char* refused[] = {
      "http://example.invalid/tile.png",
      "http://10.0.0.1/",
      "http://127.0.0.1@example.invalid/",
      "http://127.0.0.2/",
      "ftp://127.0.0.1/",
      "file:///etc/passwd",
  };
  for (const char* url : refused) {
    SCOPED_TRACE(url);
    const auto reply = https_get(HttpRequest{.url = url});
    ASSERT_FALSE(reply.ok());
    EXPECT_EQ(reply.error(), "Download failed: address refused, only https is allowed");
  }
  for (const char* url : {"", "not an address", "https://"}) {
    SCOPED_TRACE(url);
    const auto reply = https_get(HttpRequest{.url = url});
    ASSERT_FALSE(reply.ok());
    EXPECT_EQ(reply.error(), "Download failed: invalid address");
  }
  // The machine's own name is loopback too.
  const auto local = https_get(
      HttpRequest{.url = "http://localhost:" + std::to_string(server_->port()) + "/hello"});
  ASSERT_TRUE(local.ok()) << local.error();
  EXPECT_EQ(https_test_body(*local), "hello");
}

TEST_F(HttpsClientTest, StopAndTimeoutEndASlowTransfer) {
  std::stop_source stop;
  std::jthread stopper([&stop] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    stop.request_stop();
  });
  expect_failure(https_get(HttpRequest{.url = server_->url("/slow")}, stop.get_token()),
                 "Download failed: stopped");
  // Already stopped: nothing is fetched.
  expect_failure(https_get(HttpRequest{.url = server_->url("/hello")}, stop.get_token()),
                 "Download failed: stopped");
  HttpRequest slow{.url = server_->url("/slow"), .timeout_s = 0.3};
  expect_failure(https_get(slow), "Download failed: timed out");
}

TEST_F(HttpsClientTest, AClosedPortIsAConnectionFailure) {
  testing::LocalHttpServer gone;
  ASSERT_TRUE(gone.running());
  const std::string url = gone.url("/hello");
  gone.stop();
  const auto reply = https_get(HttpRequest{.url = url});
  ASSERT_FALSE(reply.ok());
  EXPECT_EQ(reply.error(), "Download failed: could not connect");
}

// A caster's source table is plain http to another machine: allowed for that request alone,
// with the NTRIP 1 status line read as a 200 and nothing of the user's sent in the clear.
TEST_F(HttpsClientTest, PlainHttpToACasterIsAllowedOnlyWhereAsked) {
  testing::LocalHttpServer caster(VEXO_SOURCE_DIR "/tests/net/ntrip_caster_server.py");
  ASSERT_TRUE(caster.running());
  const std::string root = "http://127.0.0.2:" + std::to_string(caster.port());

  const auto refused = https_get(HttpRequest{.url = root + "/"});
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error(), "Download failed: address refused, only https is allowed");

  const auto table = https_get(HttpRequest{.url = root + "/", .allow_plain_http = true});
  ASSERT_TRUE(table.ok()) << table.error();
  EXPECT_EQ(table->status, 200);
  EXPECT_EQ(table->header("Server"), "NTRIP test caster");
  const std::string body = https_test_body(*table);
  EXPECT_TRUE(body.starts_with("STR;MOUNT1;Paris;")) << body;
  EXPECT_TRUE(body.ends_with("ENDSOURCETABLE\r\n")) << body;

  const auto echo = https_get(HttpRequest{
      .url = "http://someone:secret@127.0.0.2:" + std::to_string(caster.port()) + "/echo",
      .allow_plain_http = true});
  ASSERT_TRUE(echo.ok()) << echo.error();
  const std::string request = https_test_body(*echo);
  EXPECT_TRUE(request.starts_with("GET /echo ")) << request;
  EXPECT_EQ(request.find("Authorization"), std::string::npos) << request;
  EXPECT_EQ(request.find("someone"), std::string::npos) << request;

  // Its redirects still lead to https only, even back to itself.
  expect_failure(https_get(HttpRequest{.url = root + "/redirect/http", .allow_plain_http = true}),
                 "Download failed: redirect refused");
}

}  // namespace
}  // namespace vexo
