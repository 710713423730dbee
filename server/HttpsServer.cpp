#include "server/HttpsServer.h"

#include "server/RequestOrigin.h"
#include "server/ServerLog.h"
#include "server/Throttle.h"

#include <boost/asio/dispatch.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>

#include <spdlog/spdlog.h>

#include <sched.h>
#include <sys/resource.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <mutex>
#include <thread>
#include <utility>

namespace Zenmoor::Server {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace ssl = asio::ssl;
using tcp = asio::ip::tcp;
using nlohmann::json;

// What the front counts, for the metrics (any thread reads them).
struct FrontCounters {
  std::atomic<size_t> open{0};
  std::atomic<size_t> receiving{0};  // requests whose head has arrived and whose body is still coming
  std::atomic<unsigned long long> accepted{0}, refused{0}, acceptFailures{0}, handshakeFailures{0};
  std::atomic<unsigned long long> reloads{0}, reloadsRefused{0};
  std::atomic<long long> certificateExpiry{0};  // Unix time at which the served certificate expires
  size_t maxConnections = 0;
  unsigned ioThreads = 0;
};

long long UnixNow() {
  using namespace std::chrono;
  return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

std::string FrontMetrics(const FrontCounters& c, const ApiWorker& worker) {
  std::string out;
  auto metric = [&](const char* name, const char* type, const char* help, auto value, const char* labels = "") {
    if (*labels == 0 || std::string_view(labels).find("result=\"ok\"") != std::string_view::npos)
      out += std::string("# HELP ") + name + " " + help + "\n# TYPE " + name + " " + type + "\n";
    out += std::string(name) + labels + " " + std::to_string(value) + "\n";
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
  metric("zenmoor_io_threads", "gauge", "Threads running TLS and HTTP.", c.ioThreads);
  metric("zenmoor_api_waiting", "gauge", "Requests read and waiting for the API handler.", worker.waiting());
  metric("zenmoor_tls_certificate_expiry_seconds", "gauge", "Seconds until the served certificate expires.",
         c.certificateExpiry.load() - UnixNow());
  metric("zenmoor_tls_reloads_total", "counter", "Certificate reloads, by result.", c.reloads.load(),
         "{result=\"ok\"}");
  metric("zenmoor_tls_reloads_total", "counter", "", c.reloadsRefused.load(), "{result=\"refused\"}");
  return out;
}

bool IsRankingQuery(std::string_view path) { return path == "/api/QueryRanking" || path == "/api/IndieQueryRanking"; }

std::string ErrorBody(int status, std::string_view reason) {
  return json{{"error", status}, {"reason", reason}}.dump();
}

// What a connection needs of the server.
struct Front {
  ApiHandler& handler;
  ApiWorker& worker;
  FrontCounters& counters;
  const WebOrigins& webOrigins;
  const std::vector<std::string>& trustedProxies;
};

struct Reply {
  int status = 200;
  std::string body;
  HeaderList headers;
  const char* contentType = "application/json; charset=UTF-8";
};

// One connection: handshake, then requests one after another until the peer closes. Every member
// is touched on the connection's strand only.
class Session : public std::enable_shared_from_this<Session> {
 public:
  Session(tcp::socket socket, std::shared_ptr<ssl::context> tls, const Front& front)
      : tls_(std::move(tls)), stream_(std::move(socket), *tls_), front_(front) {
    ++front_.counters.open;
  }
  ~Session() {
    SetReceiving(false);
    --front_.counters.open;
  }
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  auto executor() { return stream_.get_executor(); }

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
    beast::error_code ignored;
    const auto remote = beast::get_lowest_layer(stream_).socket().remote_endpoint(ignored);
    if (!ignored) peer_ = remote.address().to_string();
    beast::get_lowest_layer(stream_).expires_after(std::chrono::seconds(HttpsServer::kTimeoutSeconds));
    stream_.async_handshake(ssl::stream_base::server,
                            [self = shared_from_this()](beast::error_code ec) { self->OnHandshake(ec); });
  }

 private:
  void OnHandshake(beast::error_code ec) {
    if (ec) {
      ++front_.counters.handshakeFailures;
      spdlog::debug("TLS handshake failed: {}", ec.message());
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
      ++front_.counters.receiving;
    } else {
      --front_.counters.receiving;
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
      Respond({413, ErrorBody(413, "the body is too large")}, false, /*drainAfter=*/true);
      return;
    }
    if (ec) {
      // A connection that failed or was cut gets no answer; only a request that does not parse does.
      if (ec == beast::error::timeout || ec.category() == asio::error::get_system_category() ||
          ec.category() == asio::error::get_ssl_category() || ec.category() == ssl::error::get_stream_category())
        return;
      LogEvent(spdlog::level::info, "bad_request", {{"error", ec.message()}});
      Respond({400, ErrorBody(400, "malformed HTTP request")}, false);
      return;
    }
    auto& request = parser_->get();
    const std::string method(request.method_string());
    std::string target(request.target());
    const std::string path = target.substr(0, target.find('?'));
    const bool keepAlive = request.keep_alive() && !draining_;
    const std::string origin(request[http::field::origin]);
    auto self = shared_from_this();

    if (path == "/health" || path == "/metrics") {
      if (method != "GET") {
        Respond({405, ErrorBody(405, "use GET")}, keepAlive);
        return;
      }
      const bool health = path == "/health";
      front_.worker.Run([self, health, keepAlive] {
        Reply reply;
        if (health) {
          ApiResponse out = self->front_.handler.Health();
          reply = {out.status, std::move(out.body)};
        } else {
          reply = {200, self->front_.handler.MetricsText() + FrontMetrics(self->front_.counters, self->front_.worker),
                   {}, "text/plain; version=0.0.4; charset=utf-8"};
        }
        asio::dispatch(self->executor(),
                       [self, keepAlive, reply = std::move(reply)]() mutable { self->Respond(std::move(reply), keepAlive); });
      });
      return;
    }

    if (method == "OPTIONS") {  // a browser asking whether its page may call the API
      Reply reply;
      const std::string asked(request[http::field::access_control_request_method]);
      if (front_.webOrigins.ForPreflight(origin, asked, reply.headers)) {
        reply.status = 204;
      } else {
        reply = {403, ErrorBody(403, "this origin may not call the API")};
      }
      LogRequest(method, path, reply.status, "", std::chrono::steady_clock::now());
      Respond(std::move(reply), keepAlive);
      return;
    }

    std::string address = peer_;
    if (auto forwarded = request.find("X-Forwarded-For"); forwarded != request.end())
      address = ClientAddress(address, std::string_view(forwarded->value().data(), forwarded->value().size()),
                              front_.trustedProxies);
    // A browser cannot send a GET with a body: the ranking query comes as POST from there.
    std::string apiMethod = method == "POST" && IsRankingQuery(path) ? "GET" : method;
    HeaderList cors = front_.webOrigins.ForResponse(origin);
    const auto started = std::chrono::steady_clock::now();
    front_.worker.Run([self, method, apiMethod = std::move(apiMethod), target = std::move(target), path,
                       body = std::move(request.body()), address = std::move(address), cors = std::move(cors),
                       keepAlive, started]() mutable {
      // A write is answered from the store's writer thread once it is on disk; the reply goes out
      // on the connection's own strand.
      self->front_.handler.HandleAsync(
          apiMethod, target, body, address,
          [self, method, path, address, keepAlive, started, cors = std::move(cors)](ApiResponse out) mutable {
            asio::dispatch(self->executor(), [self, method, path, address, keepAlive, started,
                                              reply = Reply{out.status, std::move(out.body), std::move(cors)}]() mutable {
              // Neither the Authorization header (the player's token) nor the body is logged.
              self->LogRequest(method, path, reply.status, address, started);
              self->Respond(std::move(reply), keepAlive);
            });
          });
    });
  }

  void LogRequest(const std::string& method, const std::string& path, int status, const std::string& address,
                  std::chrono::steady_clock::time_point started) {
    const auto level = status < 400 ? spdlog::level::debug : spdlog::level::info;
    if (!spdlog::default_logger_raw()->should_log(level)) return;
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    LogEvent(level, "request",
             {{"method", method}, {"path", path}, {"status", status}, {"client", address},
              {"ms", std::round(ms * 100) / 100}});
  }

  void Respond(Reply reply, bool keepAlive, bool drainAfter = false) {
    auto response =
        std::make_shared<http::response<http::string_body>>(static_cast<http::status>(reply.status), 11);
    response->set(http::field::server, "zenmoor-server");
    if (reply.status != 204) response->set(http::field::content_type, reply.contentType);
    for (auto& [name, value] : reply.headers) response->set(name, value);
    response->keep_alive(keepAlive);
    response->body() = std::move(reply.body);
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

  std::shared_ptr<ssl::context> tls_;  // the certificate this connection was accepted with
  beast::ssl_stream<beast::tcp_stream> stream_;
  Front front_;
  std::string peer_;  // the client's address ("" when unknown), read once at the start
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

// The cores this process may run on (taskset counts), at least one.
unsigned UsableCores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return static_cast<unsigned>(CPU_COUNT(&set));
  return std::max(1u, std::thread::hardware_concurrency());
}

// One I/O thread per usable core but one, which is left to the store's own threads (the SQLite
// writer, its log sync and checkpoints take most of a core under a write load); one on one core.
unsigned DefaultIoThreads() {
  const unsigned cores = UsableCores();
  return cores > 1 ? cores - 1 : 1;
}

}  // namespace

struct HttpsServer::Impl {
  Impl(ApiHandler& h, FrontOptions o)
      : handler(h),
        options(std::move(o)),
        maxConnections(options.maxConnections ? options.maxConnections : DefaultMaxConnections()),
        threads(options.ioThreads ? options.ioThreads : DefaultIoThreads()),
        worker(options.apiThreading),
        webOrigins(options.webOrigins),
        io(static_cast<int>(threads)) {
    counters.maxConnections = maxConnections;
    counters.ioThreads = threads;
  }

  // Declared before the I/O context: sessions still held by its handlers count down on the way out.
  FrontCounters counters;
  ApiHandler& handler;
  const FrontOptions options;
  const size_t maxConnections;
  const unsigned threads;
  ApiWorker worker;
  const WebOrigins webOrigins;
  asio::io_context io;
  // The acceptor, the session list, the timers and the signals are touched on this strand only.
  asio::strand<asio::io_context::executor_type> control{asio::make_strand(io)};
  asio::steady_timer backoffTimer{control};
  asio::steady_timer drainTimer{control};
  asio::steady_timer certificateTimer{control};
  Backoff acceptBackoff;
  LogLimiter acceptLog{std::chrono::seconds(10)};
  LogLimiter refusedLog{std::chrono::seconds(10)};
  tcp::acceptor acceptor{control};
  std::optional<asio::signal_set> stopSignals, hangups;
  std::vector<std::weak_ptr<Session>> sessions;
  const Front front{handler, worker, counters, webOrigins, options.trustedProxies};

  // The certificate for new connections, replaced by a reload.
  std::mutex tlsMutex;
  std::shared_ptr<ssl::context> tls;
  TlsFiles files;
  std::string filesStamp;      // what the files held when last read
  long long lastExpiryWarning = 0;

  std::shared_ptr<ssl::context> CurrentTls() {
    std::lock_guard lock(tlsMutex);
    return tls;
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
        // A reply goes out whole in one write: it need not wait for the client's acknowledgement of
        // the one before (Nagle), which the client may delay.
        beast::error_code ignored;
        socket.set_option(tcp::no_delay(true), ignored);
        auto session = std::make_shared<Session>(std::move(socket), CurrentTls(), front);
        std::erase_if(sessions, [](const std::weak_ptr<Session>& w) { return w.expired(); });
        sessions.push_back(session);
        asio::dispatch(session->executor(), [session] { session->Begin(); });
      }
      Accept();
    });
  }

  // Runs `action` on each open connection's strand.
  template <class Action>
  void ForEachSession(Action action) {
    for (auto& weak : sessions) {
      if (auto session = weak.lock()) asio::dispatch(session->executor(), [session, action] { action(*session); });
    }
  }

  void StopListening() {
    beast::error_code ignored;
    acceptor.close(ignored);
    backoffTimer.cancel();
    certificateTimer.cancel();
    if (stopSignals) stopSignals->cancel(ignored);
    if (hangups) hangups->cancel(ignored);
  }

  // Refuses new connections, lets the requests under way be answered, and ends Run() when every
  // connection has closed or after kDrainSeconds, whichever comes first.
  void Drain() {
    StopListening();
    spdlog::info("stopping: {} connections to finish", counters.open.load());
    ForEachSession([](Session& s) { s.BeginDrain(std::chrono::seconds(kDrainSeconds)); });
    WaitForClose(std::chrono::steady_clock::now() + std::chrono::seconds(kDrainSeconds), [this] { Shutdown(); });
  }

  // Refuses new connections and drops the open ones, then ends Run().
  void Shutdown() {
    StopListening();
    ForEachSession([](Session& s) { s.Abort(); });
    sessions.clear();
    // The aborted connections finish on their strands; then (or after a second) the threads end.
    WaitForClose(std::chrono::steady_clock::now() + std::chrono::seconds(1), [this] { io.stop(); });
  }

  template <class Then>
  void WaitForClose(std::chrono::steady_clock::time_point deadline, Then then) {
    if (counters.open.load() == 0 || std::chrono::steady_clock::now() >= deadline) {
      then();
      return;
    }
    drainTimer.expires_after(std::chrono::milliseconds(20));
    drainTimer.async_wait([this, deadline, then](beast::error_code ec) {
      if (ec != asio::error::operation_aborted) WaitForClose(deadline, then);
    });
  }
  static constexpr int kDrainSeconds = 10;

  bool Load(bool refuseExpired, std::string& error) {
    if (!options.selfSignedFolder.empty()) {
      // A self-signed certificate is ours to renew: made anew when it expires within a week.
      TlsFiles renewed;
      if (!EnsureSelfSigned(options.selfSignedFolder, renewed, error)) return false;
    }
    const std::string stamp = FilesStamp(files);
    std::shared_ptr<ssl::context> fresh;
    if (std::shared_ptr<SSL_CTX> handle = MakeServerContext(files, refuseExpired, error)) {
      // The Asio context takes a reference of its own and frees it with the context.
      SSL_CTX_up_ref(handle.get());
      fresh = std::make_shared<ssl::context>(handle.get());
    }
    {
      std::lock_guard lock(tlsMutex);
      filesStamp = stamp;  // a refused pair is not read again until the files change
      if (!fresh) return false;
      tls = std::move(fresh);
    }
    if (const auto left = SecondsToExpiry(files.certificate)) counters.certificateExpiry = UnixNow() + *left;
    return true;
  }

  bool Reload(std::string& error) {
    if (!Load(/*refuseExpired=*/true, error)) {
      ++counters.reloadsRefused;
      LogEvent(spdlog::level::err, "certificate_refused", {{"reason", error}, {"kept", "the certificate in use"}});
      return false;
    }
    ++counters.reloads;
    LogEvent(spdlog::level::info, "certificate_loaded", {{"certificate", DescribeCertificate(files.certificate)}});
    return true;
  }

  // Picks up replaced files and renews a self-signed certificate in time; warns of an expiry coming.
  void CheckCertificate() {
    std::string error;
    bool renew = false;
    if (!options.selfSignedFolder.empty()) {
      const auto left = SecondsToExpiry(files.certificate);
      renew = !left || *left <= kRenewDays * 86400;
    }
    std::string loadedStamp;
    {
      std::lock_guard lock(tlsMutex);
      loadedStamp = filesStamp;
    }
    if (renew || FilesStamp(files) != loadedStamp) Reload(error);
    const long long left = counters.certificateExpiry.load() - UnixNow();
    if (left < kWarnDays * 86400 && UnixNow() - lastExpiryWarning >= 86400) {
      lastExpiryWarning = UnixNow();
      LogEvent(spdlog::level::warn, "certificate_expiring",
               {{"certificate", files.certificate}, {"days_left", left / 86400}});
    }
    ScheduleCertificateCheck();
  }
  void ScheduleCertificateCheck() {
    certificateTimer.expires_after(options.certificateCheck);
    certificateTimer.async_wait([this](beast::error_code ec) {
      if (!ec) CheckCertificate();
    });
  }
  static constexpr long long kRenewDays = 7, kWarnDays = 14;

  void WaitForHangup() {
    hangups->async_wait([this](beast::error_code ec, int) {
      if (ec) return;
      std::string error;
      Reload(error);
      WaitForHangup();
    });
  }
};

HttpsServer::HttpsServer(ApiHandler& handler, FrontOptions options)
    : impl_(std::make_unique<Impl>(handler, std::move(options))) {}

size_t HttpsServer::openConnections() const { return impl_->counters.open.load(); }
size_t HttpsServer::maxConnections() const { return impl_->maxConnections; }
unsigned HttpsServer::ioThreads() const { return impl_->threads; }
HttpsServer::~HttpsServer() = default;

bool HttpsServer::Start(const std::string& address, unsigned short port, const TlsFiles& files,
                        std::string& error) {
  impl_->files = files;
  // At start an expired certificate of the operator's is served with a warning rather than not at all.
  if (!impl_->Load(/*refuseExpired=*/false, error)) return false;
  beast::error_code ec;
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
  // Before Run(): nothing else touches the acceptor or the timers yet.
  impl_->Accept();
  impl_->ScheduleCertificateCheck();
  return true;
}

unsigned short HttpsServer::port() const {
  beast::error_code ec;
  auto endpoint = impl_->acceptor.local_endpoint(ec);
  return ec ? 0 : endpoint.port();
}

void HttpsServer::Run() {
  impl_->worker.Start();
  std::vector<std::thread> more;
  for (unsigned i = 1; i < impl_->threads; ++i) more.emplace_back([this] { impl_->io.run(); });
  impl_->io.run();
  for (auto& thread : more) thread.join();
  // Writes still in the store's hands are answered (to connections that are gone) before the
  // connections' strands are destroyed.
  impl_->worker.Stop();
  impl_->handler.WaitForAnswers();
}

void HttpsServer::Stop() {
  asio::post(impl_->control, [this] { impl_->Shutdown(); });
}

bool HttpsServer::ReloadCertificate(std::string& error) { return impl_->Reload(error); }

void HttpsServer::HandleSignals() {
  // Before Run(): nothing else touches the signal sets yet.
  impl_->stopSignals.emplace(impl_->control, SIGINT, SIGTERM);
  impl_->stopSignals->async_wait([this](beast::error_code ec, int) {
    if (!ec) impl_->Drain();
  });
  impl_->hangups.emplace(impl_->control, SIGHUP);
  impl_->WaitForHangup();
}

}  // namespace Zenmoor::Server
