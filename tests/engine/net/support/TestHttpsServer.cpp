#include "tests/engine/net/support/TestHttpsServer.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <unistd.h>

#include <utility>

#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace testsupport {
namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

namespace {

struct Pem {
  std::string cert;
  std::string key;
};

std::string Bio(BIO* bio) {
  char* data = nullptr;
  long n = BIO_get_mem_data(bio, &data);
  std::string out(data, static_cast<size_t>(n));
  BIO_free(bio);
  return out;
}

// A self-signed P-256 certificate for 127.0.0.1 and localhost, valid for a day.
Pem MakeCertificate() {
  EVP_PKEY* key = EVP_EC_gen("P-256");
  if (!key) throw std::runtime_error("key generation failed");
  X509* x = X509_new();
  X509_set_version(x, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(x), static_cast<long>(::getpid()) + 1);
  X509_gmtime_adj(X509_getm_notBefore(x), -60);
  X509_gmtime_adj(X509_getm_notAfter(x), 24 * 3600);
  X509_set_pubkey(x, key);
  X509_NAME* name = X509_get_subject_name(x);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
  X509_set_issuer_name(x, name);
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, x, x, nullptr, nullptr, 0);
  for (auto [nid, value] : {std::pair{NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost"},
                            std::pair{NID_basic_constraints, "critical,CA:TRUE"}}) {
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    X509_add_ext(x, ext, -1);
    X509_EXTENSION_free(ext);
  }
  X509_sign(x, key, EVP_sha256());
  BIO* cb = BIO_new(BIO_s_mem());
  PEM_write_bio_X509(cb, x);
  BIO* kb = BIO_new(BIO_s_mem());
  PEM_write_bio_PrivateKey(kb, key, nullptr, nullptr, 0, nullptr, nullptr);
  Pem pem{Bio(cb), Bio(kb)};
  X509_free(x);
  EVP_PKEY_free(key);
  return pem;
}

}  // namespace

struct TestHttpsServer::Impl {
  asio::io_context io;
  asio::ssl::context tls{asio::ssl::context::tls_server};
  tcp::acceptor acceptor{io};
  std::thread thread;
  std::filesystem::path caPath;
  mutable std::mutex mutex;
  Handler handler;
  std::vector<RecordedRequest> recorded;
  // Connections whose reply hangs are kept here until the server stops.
  std::vector<std::shared_ptr<void>> parked;

  void Accept() {
    acceptor.async_accept([this](beast::error_code ec, tcp::socket socket) {
      if (ec) return;
      auto stream = std::make_shared<beast::ssl_stream<beast::tcp_stream>>(std::move(socket), tls);
      stream->async_handshake(asio::ssl::stream_base::server, [this, stream](beast::error_code hec) {
        if (!hec) Read(stream);
      });
      Accept();
    });
  }

  void Read(std::shared_ptr<beast::ssl_stream<beast::tcp_stream>> stream) {
    auto buffer = std::make_shared<beast::flat_buffer>();
    auto req = std::make_shared<http::request<http::string_body>>();
    http::async_read(*stream, *buffer, *req, [this, stream, buffer, req](beast::error_code ec, std::size_t) {
      if (ec) return;
      RecordedRequest r;
      r.method = std::string(req->method_string());
      r.target = std::string(req->target());
      for (const auto& field : *req) {
        std::string name(field.name_string());
        for (auto& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        r.headers[name] = std::string(field.value());
      }
      r.body = req->body();
      Handler h;
      {
        std::lock_guard lock(mutex);
        recorded.push_back(r);
        h = handler;
      }
      CannedReply reply = h ? h(r) : CannedReply{404, "", "text/plain", false};
      if (reply.hang) {
        std::lock_guard lock(mutex);
        parked.push_back(stream);
        return;
      }
      auto res = std::make_shared<http::response<http::string_body>>();
      res->version(req->version());
      res->result(static_cast<http::status>(reply.status));
      res->set(http::field::content_type, reply.contentType);
      res->body() = reply.body;
      res->keep_alive(req->keep_alive());
      res->prepare_payload();
      http::async_write(*stream, *res, [this, stream, res, keep = req->keep_alive()](beast::error_code wec, std::size_t) {
        if (!wec && keep) Read(stream);
      });
    });
  }
};

TestHttpsServer::TestHttpsServer(Handler handler) : impl_(std::make_unique<Impl>()) {
  impl_->handler = std::move(handler);
  Pem pem = MakeCertificate();
  impl_->tls.use_certificate_chain(asio::buffer(pem.cert));
  impl_->tls.use_private_key(asio::buffer(pem.key), asio::ssl::context::pem);
  static std::atomic<int> serial{0};
  impl_->caPath = std::filesystem::temp_directory_path() /
                  ("zm-test-ca-" + std::to_string(::getpid()) + "-" + std::to_string(serial++) + ".pem");
  if (FILE* f = std::fopen(impl_->caPath.c_str(), "wb")) {
    std::fwrite(pem.cert.data(), 1, pem.cert.size(), f);
    std::fclose(f);
  }
  tcp::endpoint endpoint(asio::ip::make_address("127.0.0.1"), 0);
  impl_->acceptor.open(endpoint.protocol());
  impl_->acceptor.set_option(asio::socket_base::reuse_address(true));
  impl_->acceptor.bind(endpoint);
  impl_->acceptor.listen();
  impl_->Accept();
  impl_->thread = std::thread([this] { impl_->io.run(); });
}

TestHttpsServer::~TestHttpsServer() {
  impl_->io.stop();
  if (impl_->thread.joinable()) impl_->thread.join();
  impl_->parked.clear();
  std::error_code ec;
  std::filesystem::remove(impl_->caPath, ec);
}

unsigned short TestHttpsServer::port() const { return impl_->acceptor.local_endpoint().port(); }
std::string TestHttpsServer::origin() const { return "https://127.0.0.1:" + std::to_string(port()); }
std::string TestHttpsServer::caFile() const { return impl_->caPath.string(); }

std::vector<RecordedRequest> TestHttpsServer::requests() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->recorded;
}

void TestHttpsServer::SetHandler(Handler handler) {
  std::lock_guard lock(impl_->mutex);
  impl_->handler = std::move(handler);
}

}  // namespace testsupport
