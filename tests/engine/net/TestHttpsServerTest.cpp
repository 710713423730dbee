// The HTTPS test server as the other suites rely on it, spoken to in raw bytes over TLS: framing
// (keep-alive, pipelining, chunked bodies, HTTP/1.0), the error replies for what it cannot read,
// and a hanging reply that still lets the server stop.
#include "tests/engine/net/support/TestHttpsServer.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509_vfy.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>

#include "tests/engine/net/support/SocketBio.h"

using testsupport::CannedReply;
using testsupport::RecordedRequest;
using testsupport::TestHttpsServer;

namespace {

// A blocking TLS connection to the server that verifies its certificate as one for 127.0.0.1.
class RawConnection {
 public:
  // Failing to set up the context or to connect throws, but a failed handshake is only recorded,
  // so tests assert handshake() before sending.
  explicit RawConnection(const TestHttpsServer& server) : ctx_(SSL_CTX_new(TLS_client_method())) {
    if (!ctx_ || SSL_CTX_load_verify_locations(ctx_, server.caFile().c_str(), nullptr) != 1)
      throw std::runtime_error(std::string("no client context for ").append(server.caFile()));
    // Without this a client's handshake succeeds whatever certificate the server shows. The file
    // loaded above is the only source of trust, as the system's CAs are not added.
    SSL_CTX_set_verify(ctx_, SSL_VERIFY_PEER, nullptr);
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port and address fields are in network byte order.
    address.sin_port = htons(server.port());
    if (fd_ < 0 || ::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
      throw std::runtime_error("cannot connect to the test server");
    ssl_ = SSL_new(ctx_);
    BIO* bio = testsupport::NewSocketBio(fd_);
    // Passing the same BIO for reading and writing hands over a single reference, which SSL_free
    // releases.
    SSL_set_bio(ssl_, bio, bio);
    // Has to precede SSL_connect, as the name check is part of verifying the certificate during
    // the handshake.
    X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(ssl_), "127.0.0.1");
    handshake_ = SSL_connect(ssl_) == 1;
    // OpenSSL's error queue belongs to the thread, and entries left in it can distort how a later
    // call's result is judged.
    ERR_clear_error();
  }
  ~RawConnection() {
    // The SSL object goes before the descriptor its BIO uses. No SSL_shutdown is called, so the
    // server sees the connection end without a TLS close message.
    SSL_free(ssl_);
    ::close(fd_);
    SSL_CTX_free(ctx_);
  }
  bool handshake() const { return handshake_; }

  // Partial writes are not enabled, so a blocking SSL_write succeeds only with the full length. A
  // failed ASSERT leaves this method but not the calling test.
  void Send(const std::string& bytes) { ASSERT_EQ(SSL_write(ssl_, bytes.data(), static_cast<int>(bytes.size())), static_cast<int>(bytes.size())); }
  // Everything the server sends until it closes the connection.
  std::string ReadToClose() {
    // Bytes that ReadUntil has already taken are not included, so after a 100 Continue this
    // returns just the final reply.
    std::string all;
    char chunk[4096];
    // SSL_read returns zero or less for a clean close and for an error, and both end the loop
    // alike.
    for (int n; (n = SSL_read(ssl_, chunk, sizeof chunk)) > 0;) all.append(chunk, static_cast<size_t>(n));
    ERR_clear_error();
    return all;
  }
  // Reads until `text` has come (or the connection closed) and returns all read so far.
  std::string ReadUntil(const std::string& text) {
    char chunk[4096];
    // The search comes before the read, so the call does not block when the text has already
    // arrived. A read may also bring in bytes beyond the text.
    for (int n; received_.find(text) == std::string::npos && (n = SSL_read(ssl_, chunk, sizeof chunk)) > 0;)
      received_.append(chunk, static_cast<size_t>(n));
    ERR_clear_error();
    return received_;
  }

 private:
  SSL_CTX* ctx_;
  int fd_ = -1;
  SSL* ssl_ = nullptr;
  bool handshake_ = false;
  // Filled by ReadUntil and kept between its calls.
  std::string received_;
};

// The body is "METHOD target [body]", which fixes the lengths the tests expect: "POST /a [hello]"
// is 15 bytes.
CannedReply Echo(const RecordedRequest& r) {
  if (r.target == "/hang") return CannedReply{200, "", "", true};
  if (r.target == "/empty") return CannedReply{204, "", ""};
  return CannedReply{200, std::string(r.method).append(" ").append(r.target).append(" [").append(r.body).append("]"),
                     "text/plain"};
}

TEST(TestHttpsServer, KeepsConnectionsOpenAnswersPipelinedRequestsInOrderAndReadsBothBodyFramings) {
  TestHttpsServer server(Echo);
  RawConnection c(server);
  ASSERT_TRUE(c.handshake()) << "the certificate is valid for 127.0.0.1 and signed by caFile()";
  // All four requests go out in one write. Only the last asks to close, which is what lets
  // ReadToClose end. The chunks of 4 and 6 bytes join to "wikipedia ", whose last space belongs to
  // the data.
  c.Send(
      "POST /a HTTP/1.1\r\nHost: x\r\nContent-Length: 5\r\nX-Mixed-Case:  padded value \r\n\r\nhello"
      "\r\n"  // an empty line between requests is skipped
      "PUT /b HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n"
      "4;name=ext\r\nwiki\r\n6\r\npedia \r\n0\r\nX-Trailer: after\r\n\r\n"
      "HEAD /c HTTP/1.1\r\nHost: x\r\n\r\n"
      "GET /empty HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
  const std::string replies = c.ReadToClose();
  // The HEAD reply announces the 10 bytes of "HEAD /c []" but sends none of them, and the 204 has
  // neither a type nor a length.
  EXPECT_EQ(replies,
            "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 15\r\n\r\nPOST /a [hello]"
            "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 19\r\n\r\nPUT /b [wikipedia ]"
            "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 10\r\n\r\n"
            "HTTP/1.1 204 No Content\r\nConnection: close\r\n\r\n");
  const auto seen = server.requests();
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[0].header("x-mixed-case"), "padded value");
  EXPECT_EQ(seen[0].body, "hello");
  EXPECT_EQ(seen[1].body, "wikipedia ");
  // A field sent after the last chunk is found among the ordinary headers.
  EXPECT_EQ(seen[1].header("x-trailer"), "after");
  EXPECT_EQ(seen[2].method, "HEAD");
}

TEST(TestHttpsServer, AnswersHttp10AndSendsContinueWhenAsked) {
  TestHttpsServer server(Echo);
  {
    RawConnection c(server);
    ASSERT_TRUE(c.handshake());
    c.Send("GET /old HTTP/1.0\r\n\r\n");
    // The request does not ask to close, yet the read ends: an HTTP/1.0 connection closes after
    // its reply by default.
    EXPECT_EQ(c.ReadToClose(), "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 11\r\n\r\nGET /old []");
  }
  RawConnection c(server);
  ASSERT_TRUE(c.handshake());
  c.Send("POST /wait HTTP/1.1\r\nHost: x\r\nExpect: 100-continue\r\nContent-Length: 2\r\nConnection: close\r\n\r\n");
  // The body is held back until the interim reply has come, as a client that sends Expect would
  // do.
  EXPECT_EQ(c.ReadUntil("\r\n\r\n"), "HTTP/1.1 100 Continue\r\n\r\n");
  c.Send("ok");
  EXPECT_EQ(c.ReadToClose(), "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 15\r\n"
                             "Connection: close\r\n\r\nPOST /wait [ok]");
}

TEST(TestHttpsServer, RefusesWhatItCannotReadWithAReplySayingWhyAndCloses) {
  struct Case {
    std::string request;
    // The trailing space makes the status code match in full while leaving the reason phrase open.
    const char* statusLine;
    const char* why;
  };
  // Both size cases are one byte over the limit: 1048577 is 1 MB plus 1, and so is hexadecimal
  // 100001. They are refused on the announced size alone, as no body is sent. The 9000-byte header
  // exceeds the 8192 bytes allowed for a head.
  const Case cases[] = {
      {"GET / HTTP/2.0\r\n\r\n", "HTTP/1.1 505 ", "only HTTP/1.0 and HTTP/1.1"},
      {"GET /\r\n\r\n", "HTTP/1.1 400 ", "malformed request line"},
      {"GET / HTTP/1.1\r\nNo colon here\r\n\r\n", "HTTP/1.1 400 ", "malformed header field"},
      {"POST / HTTP/1.1\r\nContent-Length: 12x\r\n\r\n", "HTTP/1.1 400 ", "malformed Content-Length"},
      {"POST / HTTP/1.1\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\nab", "HTTP/1.1 400 ", "conflicting Content-Length"},
      {"POST / HTTP/1.1\r\nContent-Length: 2\r\nTransfer-Encoding: chunked\r\n\r\n", "HTTP/1.1 400 ", "both Content-Length"},
      {"POST / HTTP/1.1\r\nTransfer-Encoding: gzip\r\n\r\n", "HTTP/1.1 501 ", "last coding is not chunked"},
      {"POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n", "HTTP/1.1 400 ", "malformed chunk size"},
      {"POST / HTTP/1.1\r\nContent-Length: 1048577\r\n\r\n", "HTTP/1.1 413 ", "over 1 MB"},
      {"POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n100001\r\n", "HTTP/1.1 413 ", "over 1 MB"},
      {"GET / HTTP/1.1\r\nX-Big: " + std::string(9000, 'a') + "\r\n\r\n", "HTTP/1.1 431 ", "head over 8 KB"},
  };
  // One server takes all the cases, so the check after the loop covers every one of them. Each
  // case needs a new connection because a refusal closes it.
  TestHttpsServer server(Echo);
  for (const Case& c : cases) {
    RawConnection connection(server);
    ASSERT_TRUE(connection.handshake());
    connection.Send(c.request);
    const std::string reply = connection.ReadToClose();
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(reply.rfind(c.statusLine, 0), 0u) << c.request.substr(0, 80) << "\n" << reply;
    EXPECT_NE(reply.find(c.why), std::string::npos) << reply;
    EXPECT_NE(reply.find("Connection: close\r\n"), std::string::npos) << reply;
  }
  EXPECT_TRUE(server.requests().empty()) << "what cannot be read is not recorded";
}

TEST(TestHttpsServer, AHangingReplyNeitherBlocksOtherConnectionsNorTheServersStop) {
  // Held by pointer so that the test can destroy the server while the hanging connection is still
  // open.
  auto server = std::make_unique<TestHttpsServer>(Echo);
  RawConnection hanging(*server);
  ASSERT_TRUE(hanging.handshake());
  hanging.Send("GET /hang HTTP/1.1\r\nHost: x\r\n\r\n");
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // Sending returns before the server has handled the request, so its record is polled, for at
  // most 10 seconds.
  while (server->requests().empty() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_EQ(server->requests().size(), 1u) << "the hanging request has come";
  {
    RawConnection other(*server);
    ASSERT_TRUE(other.handshake());
    // Asking to close lets ReadToClose end; the complete answer shows that the server still serves
    // others.
    other.Send("GET /fine HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    EXPECT_NE(other.ReadToClose().find("GET /fine []"), std::string::npos);
  }
  ASSERT_EQ(server->requests().size(), 2u);
  // Copied first, because the path is needed after the server is gone.
  const std::string caFile = server->caFile();
  server.reset();  // returns although a reply is still owed
  EXPECT_EQ(hanging.ReadToClose(), "") << "the hanging connection closes with the server, unanswered";
  // access with F_OK tests for existence, so a nonzero result means the file can no longer be
  // found.
  EXPECT_NE(::access(caFile.c_str(), F_OK), 0) << "the certificate file goes with the server";
}

}  // namespace
