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

// One connection: handshake, then requests one after another until the peer closes.
class Session : public std::enable_shared_from_this<Session> {
 public:
  Session(tcp::socket socket, ssl::context& tls, ApiHandler& handler, std::atomic<size_t>& open)
      : stream_(std::move(socket), tls), handler_(handler), open_(open) {
    ++open_;
  }
  ~Session() { --open_; }
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // Drops the connection at once (the server is stopping).
  void Abort() {
    beast::error_code ignored;
    beast::get_lowest_layer(stream_).socket().close(ignored);
  }

  void Begin() {
    beast::get_lowest_layer(stream_).expires_after(std::chrono::seconds(HttpsServer::kTimeoutSeconds));
    stream_.async_handshake(ssl::stream_base::server,
                            [self = shared_from_this()](beast::error_code ec) { self->OnHandshake(ec); });
  }

 private:
  void OnHandshake(beast::error_code ec) {
    if (ec) {
      spdlog::info("TLS handshake failed: {}", ec.message());
      return;
    }
    Read();
  }

  void Read() {
    parser_.emplace();
    parser_->body_limit(HttpsServer::kBodyLimit);
    // The buffer may already hold the next pipelined request: it is read from there first.
    beast::get_lowest_layer(stream_).expires_after(std::chrono::seconds(HttpsServer::kTimeoutSeconds));
    http::async_read(stream_, buffer_, *parser_,
                     [self = shared_from_this()](beast::error_code ec, size_t) { self->OnRead(ec); });
  }

  void OnRead(beast::error_code ec) {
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
    ApiResponse out = handler_.Handle(std::string(request.method_string()), std::string(request.target()),
                                      request.body());
    // The Authorization header is the player's token: it is never logged.
    spdlog::info("{} {} -> {}", std::string(request.method_string()), std::string(request.target()), out.status);
    Respond(out.status, std::move(out.body), request.keep_alive());
  }

  void Respond(int status, std::string body, bool keepAlive, bool drainAfter = false) {
    auto response = std::make_shared<http::response<http::string_body>>(
        static_cast<http::status>(status), 11);
    response->set(http::field::server, "zenmoor-server");
    response->set(http::field::content_type, "application/json; charset=UTF-8");
    response->keep_alive(keepAlive);
    response->body() = std::move(body);
    response->prepare_payload();
    beast::get_lowest_layer(stream_).expires_after(std::chrono::seconds(HttpsServer::kTimeoutSeconds));
    http::async_write(stream_, *response,
                      [self = shared_from_this(), response, keepAlive, drainAfter](beast::error_code ec, size_t) {
                        if (ec) return;
                        if (keepAlive) {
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
  std::atomic<size_t>& open_;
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
      : handler(h), maxConnections(limits.maxConnections ? limits.maxConnections : DefaultMaxConnections()) {}

  void Accept() {
    acceptor.async_accept(asio::make_strand(io), [this](beast::error_code ec, tcp::socket socket) {
      if (ec) {
        if (ec == asio::error::operation_aborted || !acceptor.is_open()) return;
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
      if (open.load() >= maxConnections) {
        // Full: closing at once frees the descriptor and tells the client to come back later.
        ++refused;
        if (size_t held = 0; refusedLog.Allow(std::chrono::steady_clock::now(), held))
          spdlog::warn("connection refused: {} open, the most allowed ({} more refused since the last line)",
                       open.load(), held);
        beast::error_code ignored;
        socket.close(ignored);
      } else {
        auto session = std::make_shared<Session>(std::move(socket), tls, handler, open);
        std::erase_if(sessions, [](const std::weak_ptr<Session>& w) { return w.expired(); });
        sessions.push_back(session);
        session->Begin();
      }
      Accept();
    });
  }

  // Declared before the I/O context: sessions still held by its handlers count down on the way out.
  std::atomic<size_t> open{0};
  std::atomic<size_t> refused{0};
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

size_t HttpsServer::openConnections() const { return impl_->open.load(); }
size_t HttpsServer::maxConnections() const { return impl_->maxConnections; }
HttpsServer::~HttpsServer() = default;

bool HttpsServer::Start(const std::string& address, unsigned short port, const TlsFiles& files,
                        std::string& error) {
  beast::error_code ec;
  impl_->tls.set_options(ssl::context::default_workarounds | ssl::context::no_sslv2 | ssl::context::no_sslv3 |
                         ssl::context::no_tlsv1 | ssl::context::no_tlsv1_1);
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
    if (!ec) impl_->Shutdown();
  });
}

}  // namespace Zenmoor::Server
