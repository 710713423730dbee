/*
 * Opens blocking TLS connections to a loopback port and carries raw bytes over them for the tests.
 * RawExchange runs the whole path: connect, handshake, write, then read until the connection ends.
 * Failures while setting up are thrown, while those of the handshake, reads and writes come back
 * as error codes worked out by TlsCallFailure. That relies on errno and OpenSSL's error queue,
 * both kept per thread, being cleared just before the call.
 */
#include "tests/server/FrontTestUtil.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <sys/socket.h>

#include <cerrno>
#include <climits>
#include <stdexcept>

#include "tests/engine/net/support/SocketBio.h"

namespace zmtest {

namespace {

// Takes the oldest queued OpenSSL error as the reason and drops the rest, so that they are not
// blamed on a later call. The exception is returned for the caller to throw.
std::runtime_error FrontTlsError(const std::string& what) {
  char reason[256] = "no detail";
  if (unsigned long code = ERR_get_error()) ERR_error_string_n(code, reason, sizeof reason);
  ERR_clear_error();
  return std::runtime_error(std::string("TLS client: ").append(what).append(" (").append(reason).append(")"));
}

// A blocking socket connected to 127.0.0.1:port.
int ConnectLoopback(unsigned short port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) throw std::system_error(errno, std::system_category(), "socket");
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  int result;
  do {
    result = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  } while (result != 0 && errno == EINTR);
  if (result != 0) {
    // Saved first, because close may overwrite errno.
    const int error = errno;
    ::close(fd);
    throw std::system_error(error, std::system_category(), std::string("connect to 127.0.0.1:").append(std::to_string(port)));
  }
  return fd;
}

}  // namespace

void TcpSocket::close() {
  if (fd_ >= 0) ::close(fd_);
  // Makes a second call harmless: the destructor also closes, and by then the number may belong to
  // another descriptor.
  fd_ = -1;
}

TlsContext::TlsContext(const std::string& caFile) : ctx_(SSL_CTX_new(TLS_client_method())) {
  if (!ctx_) throw FrontTlsError("no TLS context");
  SSL_CTX_set_options(ctx_, SSL_OP_NO_COMPRESSION);
  if (!caFile.empty()) {
    if (SSL_CTX_load_verify_locations(ctx_, caFile.c_str(), nullptr) != 1) {
      // Freed by hand, since the destructor does not run for an object whose constructor throws.
      SSL_CTX_free(ctx_);
      throw FrontTlsError(std::string("cannot load the CA file ").append(caFile));
    }
    // Without a CA file the mode stays at OpenSSL's client default, which completes the handshake
    // whatever certificate is presented.
    SSL_CTX_set_verify(ctx_, SSL_VERIFY_PEER, nullptr);
  }
}

TlsContext::~TlsContext() { SSL_CTX_free(ctx_); }

TlsStream::TlsStream(TlsContext& context, int fd) : socket_(fd), ssl_(SSL_new(context.native_handle())) {
  BIO* bio = ssl_ ? testsupport::NewSocketBio(fd) : nullptr;
  if (!bio) {
    // SSL_free accepts null, so this serves both failures. The socket needs no step here:
    // `socket_` is already built and closes it as the exception leaves.
    SSL_free(ssl_);
    throw FrontTlsError("no TLS connection");
  }
  // The SSL takes over the BIO, passed for both directions, and SSL_free releases it.
  SSL_set_bio(ssl_, bio, bio);
  SSL_set_connect_state(ssl_);
}

// The SSL goes first and the socket is closed after it, when the members are destroyed.
TlsStream::~TlsStream() { SSL_free(ssl_); }

namespace {

// The error of a TLS call that returned `result`: the peer's close, a socket error or a TLS failure.
std::error_code TlsCallFailure(SSL* ssl, int result) {
  // Read before the OpenSSL calls below can change it.
  const int saved = errno;
  const int kind = SSL_get_error(ssl, result);
  // OpenSSL 3 reports a connection that ended without a TLS close as a protocol error with this
  // reason, so it is told apart here and becomes ECONNRESET instead of EPROTO.
  const bool unexpectedEof = ERR_GET_REASON(ERR_peek_last_error()) == SSL_R_UNEXPECTED_EOF_WHILE_READING;
  ERR_clear_error();
  if (kind == SSL_ERROR_ZERO_RETURN) return std::error_code(ESHUTDOWN, std::system_category());
  if (kind == SSL_ERROR_SYSCALL && saved != 0) return std::error_code(saved, std::system_category());
  if (kind == SSL_ERROR_SYSCALL || unexpectedEof) return std::error_code(ECONNRESET, std::system_category());
  return std::error_code(EPROTO, std::system_category());
}

// SSL_read and SSL_write take an int length. A larger buffer is moved in part, and the caller's
// loop carries on from the count returned.
int ClampToInt(size_t size) { return static_cast<int>(std::min<size_t>(size, INT_MAX)); }

}  // namespace

std::error_code TlsStream::Handshake() {
  ERR_clear_error();
  errno = 0;
  const int r = SSL_do_handshake(ssl_);
  return r == 1 ? std::error_code() : TlsCallFailure(ssl_, r);
}

size_t TlsStream::Read(void* data, size_t size, std::error_code& ec) {
  ec.clear();
  if (size == 0) return 0;
  ERR_clear_error();
  errno = 0;
  const int r = SSL_read(ssl_, data, ClampToInt(size));
  if (r > 0) return static_cast<size_t>(r);
  ec = TlsCallFailure(ssl_, r);
  return 0;
}

size_t TlsStream::Write(const void* data, size_t size, std::error_code& ec) {
  ec.clear();
  if (size == 0) return 0;
  ERR_clear_error();
  errno = 0;
  const int r = SSL_write(ssl_, data, ClampToInt(size));
  if (r > 0) return static_cast<size_t>(r);
  ec = TlsCallFailure(ssl_, r);
  return 0;
}

// `ctx` is declared before `stream`, so it exists when the stream is made from it and outlives it.
TlsClient::TlsClient(unsigned short port, const std::string& caFile) : ctx(caFile), stream(ctx, ConnectLoopback(port)) {}

bool TlsClient::PeerIs(const std::string& certificateFile) {
  // SSL_get1_peer_certificate hands over a reference of its own, which the pointer releases. It is
  // null before a handshake, and the answer is then false.
  std::unique_ptr<X509, decltype(&X509_free)> peer(SSL_get1_peer_certificate(stream.native_handle()), X509_free);
  std::unique_ptr<std::FILE, decltype(&std::fclose)> file(std::fopen(certificateFile.c_str(), "r"), std::fclose);
  if (!peer || !file) return false;
  std::unique_ptr<X509, decltype(&X509_free)> expected(PEM_read_X509(file.get(), nullptr, nullptr, nullptr),
                                                       X509_free);
  return expected && X509_cmp(peer.get(), expected.get()) == 0;
}

std::string TlsClient::Exchange(const std::string& bytes) {
  std::error_code ec;
  // The server may answer and close before all is written: what it sent is still read.
  for (size_t sent = 0; sent < bytes.size() && !ec;) sent += stream.Write(bytes.data() + sent, bytes.size() - sent, ec);
  std::string reply;
  char chunk[4096];
  do {
    // Read clears the code left by a failed write, and returns 0 on failure, so the last round
    // appends nothing. The loop ends on the peer's close as on any other error.
    reply.append(chunk, stream.Read(chunk, sizeof chunk, ec));
  } while (!ec);
  return reply;
}

std::string RawExchange(unsigned short port, const std::string& caFile, const std::string& bytes) {
  TlsClient client(port, caFile);
  // A failed handshake gives an empty string, the same as a server that closed without answering.
  if (client.Handshake()) return {};
  return client.Exchange(bytes);
}

}  // namespace zmtest
