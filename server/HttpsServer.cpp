#include "server/HttpsServer.h"

#include "server/Throttle.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/version.hpp>

#include <spdlog/spdlog.h>

#include <sys/resource.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <utility>

namespace Zenmoor::Server {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace ssl = asio::ssl;
using tcp = asio::ip::tcp;

// What the front counts, for the metrics (any thread reads them).
struct FrontCounters {
  std::atomic<size_t> open{0};
  std::atomic<size_t> receiving{0};  // requests whose head has arrived and whose body is still coming
  std::atomic<unsigned long long> accepted{0}, refused{0}, acceptFailures{0}, handshakeFailures{0};
  size_t maxConnections = 0;
};

std::string FrontMetrics(const FrontCounters& c) {
  std::string out;
  auto metric = [&](const char* name, const char* type, const char* help, unsigned long long value) {
    out += std::string("# HELP ") + name + " " + help + "\n# TYPE " + name + " " + type + "\n" + name + " " +
           std::to_string(value) + "\n";
  };
  metric("zenmoor_connections_open", "gauge", "Connections open now.", c.open.load());
  metric("zenmoor_requests_receiving", "gauge", "Requests whose head has arrived and whose body is still being read.",
         c.receiving.load());
  metric("zenmoor_connections_max", "gauge", "Connections allowed at once.", c.maxConnections);
  metric("zenmoor_connections_accepted_total", "counter", "Connections accepted.", c.accepted.load());
  metric("zenmoor_connections_refused_total", "counter", "Connections closed at once for the cap.", c.refused.load());
  metric("zenmoor_accept_failures_total", "counter", "Failed accepts (such as out of descriptors).",
         c.acceptFailures.load());
  metric("zenmoor_tls_handshake_failures_total", "counter", "Failed TLS handshakes.", c.handshakeFailures.load());
  return out;
}

// One connection: handshake, then requests one after another until the peer closes.
class Session : public std::enable_shared_from_this<Session> {
 public:
  Session(tcp::socket socket, ssl::context& tls, ApiHandler& handler, FrontCounters& counters)
      : stream_(std::move(socket), tls), handler_(handler), counters_(counters) {
    ++counters_.open;
  }
  ~Session() {
    SetReceiving(false);
    --counters_.open;
  }
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // Drops the connection at once (the server is stopping).
  void Abort() {
    beast::error_code ignored;
    beast::get_lowest_layer(stream_).socket().close(ignored);
  }

  // The server is stopping: a connection waiting for a request closes now; a request under way is
  // read to its end (within `grace`), answered, and then the connection closes.
  void BeginDrain(std::chrono::seconds grace) {
    draining_ = true;
    if (!reading_) return;  // handshaking or answering: closes after the reply
    if (!parser_ || (!parser_->got_some() && buffer_.size() == 0)) {
      Abort();
      return;
    }
    beast::get_lowest_layer(stream_).expires_after(grace);
  }

  void Begin() {
    beast::get_lowest_layer(stream_).expires_after(std::chrono::seconds(HttpsServer::kTimeoutSeconds));
    stream_.async_handshake(ssl::stream_base::server,
                            [self = shared_from_this()](beast::error_code ec) { self->OnHandshake(ec); });
  }

 private:
  void OnHandshake(beast::error_code ec) {
    if (ec) {
      ++counters_.handshakeFailures;
      spdlog::info("TLS handshake failed: {}", ec.message());
      return;
    }
    if (draining_) {
      Close();
      return;
    }
    Read();
  }

  void Read() {
    parser_.emplace();
    parser_->body_limit(HttpsServer::kBodyLimit);
    // The buffer may already hold the next pipelined request: it is read from there first.
    beast::get_lowest_layer(stream_).expires_after(std::chrono::seconds(HttpsServer::kTimeoutSeconds));
    reading_ = true;
    http::async_read_header(stream_, buffer_, *parser_, [self = shared_from_this()](beast::error_code ec, size_t) {
      if (ec) {
        self->OnRead(ec);
        return;
      }
      self->SetReceiving(true);
      http::async_read(self->stream_, self->buffer_, *self->parser_,
                       [self](beast::error_code bodyEc, size_t) { self->OnRead(bodyEc); });
    });
  }

  void SetReceiving(bool on) {
    if (on == receiving_) return;
    receiving_ = on;
    if (on) {
      ++counters_.receiving;
    } else {
      --counters_.receiving;
    }
  }

  void OnRead(beast::error_code ec) {
    reading_ = false;
    SetReceiving(false);
    if (ec == http::error::end_of_stream || ec == asio::error::eof || ec == ssl::error::stream_truncated) {
      Close();
      return;
    }
    if (ec == http::error::body_limit) {
      Respond(413, R"({"error":413,"reason":"the body is too large"})", false, /*drainAfter=*/true);
      return;
    }
    if (ec) {
      if (ec != beast::error::timeout) spdlog::info("bad request: {}", ec.message());
      if (ec == beast::error::timeout || ec == asio::error::operation_aborted) return;
      Respond(400, R"({"error":400,"reason":"malformed HTTP request"})", false);
      return;
    }
    const auto& request = parser_->get();
    const std::string method(request.method_string());
    const std::string target(request.target());
    const std::string_view path = std::string_view(target).substr(0, target.find('?'));
    const bool keepAlive = request.keep_alive() && !draining_;
    if (path == "/health" || path == "/metrics") {
      if (method != "GET") {
        Respond(405, R"({"error":405,"reason":"use GET"})", keepAlive);
      } else if (path == "/health") {
        ApiResponse out = handler_.Health();
        Respond(out.status, std::move(out.body), keepAlive);
      } else {
        Respond(200, handler_.MetricsText() + FrontMetrics(counters_), keepAlive, false,
                "text/plain; version=0.0.4; charset=utf-8");
      }
      return;
    }
    beast::error_code ignored;
    const auto remote = beast::get_lowest_layer(stream_).socket().remote_endpoint(ignored);
    ApiResponse out = handler_.Handle(method, target, request.body(), ignored ? "" : remote.address().to_string());
    // The Authorization header is the player's token: it is never logged.
    spdlog::info("{} {} -> {}", method, target, out.status);
    Respond(out.status, std::move(out.body), keepAlive);
  }

  void Respond(int status, std::string body, bool keepAlive, bool drainAfter = false,
               const char* contentType = "application/json; charset=UTF-8") {
    auto response = std::make_shared<http::response<http::string_body>>(
        static_cast<http::status>(status), 11);
    response->set(http::field::server, "zenmoor-server");
    response->set(http::field::content_type, contentType);
    response->keep_alive(keepAlive);
    response->body() = std::move(body);
    response->prepare_payload();
    beast::get_lowest_layer(stream_).expires_after(std::chrono::seconds(HttpsServer::kTimeoutSeconds));
    http::async_write(stream_, *response,
                      [self = shared_from_this(), response, keepAlive, drainAfter](beast::error_code ec, size_t) {
                        if (ec) return;
                        if (keepAlive && !self->draining_) {
                          self->Read();
                        } else if (drainAfter) {
                          self->Drain(kDrainLimit);
                        } else {
                          self->Close();
                        }
                      });
  }

  // After refusing a request whose body is still arriving: drops what the client still sends (up to
  // `left` bytes, until it pauses), so that closing does not reset the connection and discard the
  // refusal before the client has read it.
  void Drain(size_t left) {
    beast::get_lowest_layer(stream_).expires_after(kDrainPause);
    stream_.async_read_some(asio::buffer(drain_), [self = shared_from_this(), left](beast::error_code ec, size_t n) {
      if (ec == beast::error::timeout) return;  // the client paused: the stream has closed the socket
      if (ec || n >= left) {
        self->Close();
        return;
      }
      self->Drain(left - n);
    });
  }

  void Close() {
    beast::get_lowest_layer(stream_).expires_after(std::chrono::seconds(5));
    stream_.async_shutdown([self = shared_from_this()](beast::error_code) {});
  }

  beast::ssl_stream<beast::tcp_stream> stream_;
  ApiHandler& handler_;
  FrontCounters& counters_;
  bool reading_ = false;
  bool receiving_ = false;
  bool draining_ = false;
  beast::flat_buffer buffer_;
  std::optional<http::request_parser<http::string_body>> parser_;
  static constexpr size_t kDrainLimit = 4 * HttpsServer::kBodyLimit;
  static constexpr std::chrono::milliseconds kDrainPause{300};
  std::array<char, 16384> drain_{};
};

// The cap when none is given: the descriptor limit less room for the store, logs and certificates.
size_t DefaultMaxConnections() {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return 10000;
  const auto descriptors = static_cast<size_t>(limit.rlim_cur);
  return descriptors > 128 ? std::min<size_t>(descriptors - 64, 100000) : std::max<size_t>(descriptors / 2, 1);
}

}  // namespace

struct HttpsServer::Impl {
  Impl(ApiHandler& h, ServerLimits limits)
      : handler(h), maxConnections(limits.maxConnections ? limits.maxConnections : DefaultMaxConnections()) {
    counters.maxConnections = maxConnections;
  }

  void Accept() {
    acceptor.async_accept(asio::make_strand(io), [this](beast::error_code ec, tcp::socket socket) {
      if (ec) {
        if (ec == asio::error::operation_aborted || !acceptor.is_open()) return;
        ++counters.acceptFailures;
        // Out of descriptors or memory: the same error comes back at once until something
        // closes, so wait, longer each time, before the next try.
        const auto pause = acceptBackoff.Next();
        if (size_t held = 0; acceptLog.Allow(std::chrono::steady_clock::now(), held))
          spdlog::warn("accept failed: {}; retrying in {} ms ({} more failures since the last line)", ec.message(),
                       pause.count(), held);
        backoffTimer.expires_after(pause);
        backoffTimer.async_wait([this](beast::error_code timerEc) {
          if (!timerEc && acceptor.is_open()) Accept();
        });
        return;
      }
      acceptBackoff.Reset();
      if (counters.open.load() >= maxConnections) {
        // Full: closing at once frees the descriptor and tells the client to come back later.
        ++counters.refused;
        if (size_t held = 0; refusedLog.Allow(std::chrono::steady_clock::now(), held))
          spdlog::warn("connection refused: {} open, the most allowed ({} more refused since the last line)",
                       counters.open.load(), held);
        beast::error_code ignored;
        socket.close(ignored);
      } else {
        ++counters.accepted;
        auto session = std::make_shared<Session>(std::move(socket), tls, handler, counters);
        std::erase_if(sessions, [](const std::weak_ptr<Session>& w) { return w.expired(); });
        sessions.push_back(session);
        session->Begin();
      }
      Accept();
    });
  }

  // Declared before the I/O context: sessions still held by its handlers count down on the way out.
  FrontCounters counters;
  ApiHandler& handler;
  const size_t maxConnections;
  asio::io_context io{1};
  asio::steady_timer backoffTimer{io};
  Backoff acceptBackoff;
  LogLimiter acceptLog{std::chrono::seconds(10)};
  LogLimiter refusedLog{std::chrono::seconds(10)};
  ssl::context tls{ssl::context::tls_server};
  tcp::acceptor acceptor{io};
  std::optional<asio::signal_set> signals;
  std::vector<std::weak_ptr<Session>> sessions;

  // Refuses new connections, lets the requests under way be answered, and ends Run() when every
  // connection has closed or after kDrainSeconds, whichever comes first.
  void Drain() {
    beast::error_code ignored;
    acceptor.close(ignored);
    backoffTimer.cancel();
    spdlog::info("stopping: {} connections to finish", counters.open.load());
    for (auto& weak : sessions) {
      if (auto session = weak.lock()) session->BeginDrain(std::chrono::seconds(kDrainSeconds));
    }
    drainDeadline = std::chrono::steady_clock::now() + std::chrono::seconds(kDrainSeconds);
    WaitForDrain();
  }
  void WaitForDrain() {
    if (counters.open.load() == 0 || std::chrono::steady_clock::now() >= drainDeadline) {
      Shutdown();
      return;
    }
    drainTimer.expires_after(std::chrono::milliseconds(20));
    drainTimer.async_wait([this](beast::error_code ec) {
      if (!ec) WaitForDrain();
    });
  }
  static constexpr int kDrainSeconds = 10;
  asio::steady_timer drainTimer{io};
  std::chrono::steady_clock::time_point drainDeadline{};

  // Refuses new connections and drops the open ones, then ends Run().
  void Shutdown() {
    beast::error_code ignored;
    acceptor.close(ignored);
    backoffTimer.cancel();
    for (auto& weak : sessions) {
      if (auto session = weak.lock()) session->Abort();
    }
    sessions.clear();
    io.stop();
  }
};

HttpsServer::HttpsServer(ApiHandler& handler, ServerLimits limits)
    : impl_(std::make_unique<Impl>(handler, limits)) {}

size_t HttpsServer::openConnections() const { return impl_->counters.open.load(); }
size_t HttpsServer::maxConnections() const { return impl_->maxConnections; }
HttpsServer::~HttpsServer() = default;

bool HttpsServer::Start(const std::string& address, unsigned short port, const TlsFiles& files,
                        std::string& error) {
  beast::error_code ec;
  impl_->tls.set_options(ssl::context::default_workarounds | ssl::context::no_sslv2 | ssl::context::no_sslv3 |
                         ssl::context::no_tlsv1 | ssl::context::no_tlsv1_1);
  // TLS 1.2 with forward-secret AEAD suites only (TLS 1.3 has no others).
  if (SSL_CTX_set_cipher_list(impl_->tls.native_handle(),
                              "ECDHE-ECDSA-AES128-GCM-SHA256:ECDHE-RSA-AES128-GCM-SHA256:"
                              "ECDHE-ECDSA-AES256-GCM-SHA384:ECDHE-RSA-AES256-GCM-SHA384:"
                              "ECDHE-ECDSA-CHACHA20-POLY1305:ECDHE-RSA-CHACHA20-POLY1305") != 1) {
    error = "cannot set the TLS cipher suites";
    return false;
  }
  SSL_CTX_set_options(impl_->tls.native_handle(), SSL_OP_CIPHER_SERVER_PREFERENCE | SSL_OP_NO_RENEGOTIATION);
  if (!KeyFileIsPrivate(files.privateKey, error)) return false;
  if (auto left = SecondsToExpiry(files.certificate); left && *left <= 0)
    spdlog::warn("the certificate {} has expired", files.certificate);
  impl_->tls.use_certificate_chain_file(files.certificate, ec);
  if (ec) {
    error = "cannot read the certificate " + files.certificate + ": " + ec.message();
    return false;
  }
  impl_->tls.use_private_key_file(files.privateKey, ssl::context::pem, ec);
  if (ec) {
    error = "cannot read the private key " + files.privateKey + ": " + ec.message();
    return false;
  }
  const auto ip = asio::ip::make_address(address, ec);
  if (ec) {
    error = "not an IP address: " + address;
    return false;
  }
  tcp::endpoint endpoint(ip, port);
  auto& acceptor = impl_->acceptor;
  acceptor.open(endpoint.protocol(), ec);
  if (!ec) acceptor.set_option(asio::socket_base::reuse_address(true), ec);
  if (!ec) acceptor.bind(endpoint, ec);
  if (!ec) acceptor.listen(asio::socket_base::max_listen_connections, ec);
  if (ec) {
    error = "cannot listen on " + address + ":" + std::to_string(port) + ": " + ec.message();
    return false;
  }
  impl_->Accept();
  return true;
}

unsigned short HttpsServer::port() const {
  beast::error_code ec;
  auto endpoint = impl_->acceptor.local_endpoint(ec);
  return ec ? 0 : endpoint.port();
}

void HttpsServer::Run() { impl_->io.run(); }

void HttpsServer::Stop() {
  asio::post(impl_->io, [this] { impl_->Shutdown(); });
}

void HttpsServer::StopOnSignals() {
  impl_->signals.emplace(impl_->io, SIGINT, SIGTERM);
  impl_->signals->async_wait([this](beast::error_code ec, int) {
    if (!ec) impl_->Drain();
  });
}

}  // namespace Zenmoor::Server
