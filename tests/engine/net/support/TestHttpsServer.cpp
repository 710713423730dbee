/*
 * Runs a small HTTPS/1.x server on a loopback port for tests, with one background thread that
 * polls the sockets and also calls the test's handler. Accept turns each new socket into a
 * Connection, and Drive carries it through the TLS handshake, reading, Parse, Answer and Format
 * until the socket would block. Parse starts from the front of the buffered bytes every time, so a
 * Connection keeps only bytes and flags between wakes. A mutex guards the handler and the recorded
 * requests, which the test's thread shares with the server's. The certificate is made afresh in
 * the constructor and written to a temporary file for clients to trust. Destruction wakes the
 * thread, joins it, and only then frees sockets, TLS context and file.
 */
#include "tests/engine/net/support/TestHttpsServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <list>
#include <mutex>
#include <stdexcept>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>

#include "tests/engine/net/support/SocketBio.h"

namespace testsupport {

namespace {

// What one request may hold: a head of 8 KB, a body of 1 MB.
constexpr size_t kHeadLimit = 8 * 1024;
constexpr size_t kBodyLimit = 1024 * 1024;

struct KeyFree {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct X509Free {
  void operator()(X509* x) const { X509_free(x); }
};

// The key stays in memory; only `pem` is written to disk, for clients to load as their trusted CA.
struct Certificate {
  std::unique_ptr<EVP_PKEY, KeyFree> key;
  std::unique_ptr<X509, X509Free> x509;
  std::string pem;  // the certificate alone
};

// Reports the oldest queued OpenSSL error, then empties the queue so that leftovers are not blamed
// on a later call.
std::runtime_error TlsError(const std::string& what) {
  char reason[256] = "no detail";
  if (unsigned long code = ERR_get_error()) ERR_error_string_n(code, reason, sizeof reason);
  ERR_clear_error();
  return std::runtime_error(std::string("test HTTPS server: ").append(what).append(" (").append(reason).append(")"));
}

std::runtime_error SystemError(const std::string& what) {
  return std::runtime_error(std::string("test HTTPS server: ").append(what).append(": ").append(std::strerror(errno)));
}

// An empty string passes, so callers test for emptiness themselves. The unsigned char parameter
// keeps bytes above 127 from reaching the ctype functions as negative values.
bool Digits(std::string_view s, int base) {
  return std::all_of(s.begin(), s.end(), [base](unsigned char c) {
    return base == 16 ? std::isxdigit(c) != 0 : std::isdigit(c) != 0;
  });
}

// A self-signed P-256 certificate for 127.0.0.1 and localhost, valid for a day.
Certificate MakeCertificate() {
  Certificate c;
  c.key.reset(EVP_EC_gen("P-256"));
  c.x509.reset(X509_new());
  if (!c.key || !c.x509) throw TlsError("key generation failed");
  X509* x = c.x509.get();
  // Version numbers count from zero: 2 means X.509 v3, the version that allows the extensions
  // added below.
  X509_set_version(x, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(x), static_cast<long>(::getpid()) + 1);
  // Starting a minute in the past makes the certificate valid already at the first handshake.
  X509_gmtime_adj(X509_getm_notBefore(x), -60);
  X509_gmtime_adj(X509_getm_notAfter(x), 24 * 3600);
  X509_set_pubkey(x, c.key.get());
  X509_NAME* name = X509_get_subject_name(x);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
  // Issuer equals subject, which makes the certificate self-signed; the same `x` is therefore both
  // issuer and subject in the extension context.
  X509_set_issuer_name(x, name);
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, x, x, nullptr, nullptr, 0);
  // Clients that connect by address match it against the IP entry of the alternative names, not
  // the common name. CA:TRUE lets the certificate act as its own trust anchor.
  for (auto [nid, value] : {std::pair{NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost"},
                            std::pair{NID_basic_constraints, "critical,CA:TRUE"}}) {
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    if (!ext) throw TlsError("certificate extension refused");
    X509_add_ext(x, ext, -1);
    X509_EXTENSION_free(ext);
  }
  // Signing comes after every field and extension is set, because the signature covers them all.
  // The call returns the signature's size, or 0 on failure.
  if (X509_sign(x, c.key.get(), EVP_sha256()) <= 0) throw TlsError("certificate signing failed");
  BIO* bio = BIO_new(BIO_s_mem());
  if (!bio || PEM_write_bio_X509(bio, x) != 1) {
    BIO_free(bio);
    throw TlsError("certificate PEM failed");
  }
  char* data = nullptr;
  // `data` points into the BIO's own memory, so the text is copied before BIO_free.
  const long n = BIO_get_mem_data(bio, &data);
  c.pem.assign(data, static_cast<size_t>(n));
  BIO_free(bio);
  return c;
}

std::string Lower(std::string_view s) {
  std::string out(s);
  for (auto& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Returns a view into the caller's characters, which must outlive the result. CR and LF are not
// trimmed.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// An empty name is refused, and so is one with a space in it: both ": x" and "Host : x" fail as
// header fields.
bool IsToken(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](unsigned char c) {
    return std::isalnum(c) || std::strchr("!#$%&'*+-.^_`|~", c) != nullptr;
  });
}

// True when the comma-separated list `value` holds `token` (case-insensitive).
bool ListHas(const std::string& value, std::string_view token) {
  // Only the list's items are lowered, so `token` must be given in lower case. For "Foo, Close"
  // the items compared are "foo" and "close".
  std::string_view rest = value;
  while (!rest.empty()) {
    const size_t comma = rest.find(',');
    if (Lower(Trim(rest.substr(0, comma))) == token) return true;
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  return false;
}

// One request read off the front of a connection's bytes.
struct Parsed {
  // kIncomplete is the starting state, so returning an untouched or half-filled Parsed means that
  // more bytes are needed.
  enum State { kIncomplete, kComplete, kRefused } state = kIncomplete;
  RecordedRequest request;
  // Drive erases this many bytes, which leaves a following pipelined request at the front of the
  // buffer.
  size_t consumed = 0;   // bytes of the request, head and body
  bool http10 = false;
  bool keepAlive = true;
  bool wantsContinue = false;  // the head asks for "100 Continue" before the body is sent
  int status = 0;              // kRefused: the status of the error reply and why
  std::string error;
};

// Builds a fresh Parsed, so nothing read before the error is carried along with the refusal.
Parsed Refuse(int status, std::string why) {
  Parsed p;
  p.state = Parsed::kRefused;
  p.status = status;
  p.error = std::move(why);
  return p;
}

// Decodes a chunked body starting at `at`; false while more bytes are needed. Trailer fields join
// the request's headers.
bool Dechunk(std::string_view in, size_t at, Parsed& p) {
  // Collected locally and moved into `p` only at the end. An incomplete body is decoded again from
  // its first chunk when more bytes arrive.
  std::string body;
  for (;;) {
    const size_t eol = in.find("\r\n", at);
    if (eol == std::string_view::npos) {
      if (in.size() - at > 1024) p = Refuse(400, "chunk size line longer than 1 KB");
      return false;
    }
    const std::string_view line = in.substr(at, eol - at);
    // For the line "1a;name=value" this leaves "1a", a chunk of 26 bytes.
    const std::string_view digits = Trim(line.substr(0, line.find(';')));  // extensions are ignored
    size_t size = 0;
    // Eight hex digits reach at most 4294967295, so the conversion below cannot overflow. The
    // digit test also keeps out signs, which stoul would accept.
    if (digits.empty() || digits.size() > 8 || !Digits(digits, 16)) {
      p = Refuse(400, "malformed chunk size line");
      return false;
    }
    size = std::stoul(std::string(digits), nullptr, 16);
    // Tested on the announced size, so an oversized chunk is refused before its data has arrived.
    if (body.size() + size > kBodyLimit) {
      p = Refuse(413, "request body over 1 MB");
      return false;
    }
    at = eol + 2;
    if (size == 0) break;
    // The chunk's data and its closing CRLF must both be there. With "5\r\nhello\r\n" at offset 0,
    // `at` is 3 here and moves to 10 for the next size line.
    if (in.size() < at + size + 2) return false;
    if (in.substr(at + size, 2) != "\r\n") {
      p = Refuse(400, "chunk data not followed by CRLF");
      return false;
    }
    body.append(in.substr(at, size));
    at += size + 2;
  }
  // Without trailers the last chunk is "0\r\n\r\n", and the first line read here is already the
  // empty one.
  for (;;) {  // trailer fields up to an empty line
    const size_t eol = in.find("\r\n", at);
    if (eol == std::string_view::npos) {
      if (in.size() - at > kHeadLimit) p = Refuse(431, "chunked trailer over 8 KB");
      return false;
    }
    const std::string_view line = in.substr(at, eol - at);
    at = eol + 2;
    if (line.empty()) break;
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos || !IsToken(line.substr(0, colon))) {
      p = Refuse(400, "malformed trailer field");
      return false;
    }
    // A trailer replaces a header of the same name.
    p.request.headers[Lower(line.substr(0, colon))] = std::string(Trim(line.substr(colon + 1)));
  }
  p.request.body = std::move(body);
  p.consumed = at;
  p.state = Parsed::kComplete;
  return true;
}

// Reads one HTTP/1.x request from the front of `in`: a head, then a body framed by Content-Length
// or by chunked transfer coding (none: no body).
Parsed Parse(std::string_view in) {
  Parsed p;
  const size_t headEnd = in.find("\r\n\r\n");
  // The four bytes of the blank-line ending count towards the limit: a head ending at offset 8188
  // is exactly 8192 bytes and passes. An ending found beyond the limit implies a buffer over the
  // limit, so that case is refused rather than left waiting.
  if (headEnd == std::string_view::npos || headEnd + 4 > kHeadLimit) {
    if (in.size() > kHeadLimit) return Refuse(431, "request head over 8 KB");
    return p;
  }
  // Keeps the CRLF of the last line, so every line of the head ends in one and the searches for it
  // below cannot fail. "GET / HTTP/1.1" without fields leaves an empty head after the request
  // line.
  std::string_view head = in.substr(0, headEnd + 2);
  size_t eol = head.find("\r\n");
  const std::string_view line = head.substr(0, eol);
  head.remove_prefix(eol + 2);
  // Splits at the first and the last space. A line with a single space has both at the same place
  // and is refused; spaces in between end up in the target, which is tested next.
  const size_t sp1 = line.find(' '), sp2 = line.rfind(' ');
  if (sp1 == std::string_view::npos || sp2 == sp1 || !IsToken(line.substr(0, sp1)))
    return Refuse(400, "malformed request line");
  const std::string_view target = line.substr(sp1 + 1, sp2 - sp1 - 1), version = line.substr(sp2 + 1);
  if (target.empty() || target.find(' ') != std::string_view::npos) return Refuse(400, "malformed request target");
  if (version != "HTTP/1.1" && version != "HTTP/1.0") return Refuse(505, "only HTTP/1.0 and HTTP/1.1 are served");
  p.request.method = std::string(line.substr(0, sp1));
  p.request.target = std::string(target);
  p.http10 = version == "HTTP/1.0";

  std::string lastName;
  int contentLengths = 0;
  while (!head.empty()) {
    eol = head.find("\r\n");
    const std::string_view field = head.substr(0, eol);
    head.remove_prefix(eol + 2);
    // `field` is never empty here: an empty line would have formed the blank-line ending that
    // closed the head earlier. "X-A: one" followed by "  two" gives the value "one two".
    if (field.front() == ' ' || field.front() == '\t') {  // a folded line continues the field before
      if (lastName.empty()) return Refuse(400, "folded line before any header field");
      p.request.headers[lastName].append(" ").append(Trim(field));
      continue;
    }
    const size_t colon = field.find(':');
    if (colon == std::string_view::npos || !IsToken(field.substr(0, colon)))
      return Refuse(400, "malformed header field");
    lastName = Lower(field.substr(0, colon));
    const std::string value(Trim(field.substr(colon + 1)));
    if (lastName == "content-length") {
      // Repeating the same length is accepted; a different one is refused because the end of the
      // body would be ambiguous. The counter skips the comparison for the first field.
      if (contentLengths++ > 0 && p.request.headers[lastName] != value)
        return Refuse(400, "conflicting Content-Length fields");
    }
    // For other repeated fields the last value replaces the earlier ones.
    p.request.headers[lastName] = value;
  }

  const std::string connection = p.request.header("connection");
  // HTTP/1.1 keeps the connection unless told "close"; HTTP/1.0 closes it unless told
  // "keep-alive".
  p.keepAlive = p.http10 ? ListHas(connection, "keep-alive") : !ListHas(connection, "close");
  p.wantsContinue = !p.http10 && Lower(p.request.header("expect")) == "100-continue";
  const size_t bodyAt = headEnd + 4;
  if (p.request.has("transfer-encoding")) {
    // Two framings could disagree about where the next request begins, so the pair is refused.
    if (contentLengths > 0) return Refuse(400, "both Content-Length and Transfer-Encoding");
    const std::string codings = Lower(p.request.header("transfer-encoding"));
    const size_t comma = codings.rfind(',');
    // Only the last coding matters for framing. "gzip, chunked" passes, and the recorded body is
    // then still compressed.
    if (Trim(comma == std::string::npos ? codings : std::string_view(codings).substr(comma + 1)) != "chunked")
      return Refuse(501, "a Transfer-Encoding whose last coding is not chunked is not supported");
    // The result is ignored because `p` itself says whether the body is complete, incomplete or
    // refused.
    Dechunk(in, bodyAt, p);
    return p;
  }
  size_t length = 0;
  if (contentLengths > 0) {
    const std::string& value = p.request.headers["content-length"];
    // Nine digits reach at most 999999999, which stoul can hold; "-1" and "+5" fail the digit
    // test.
    if (value.empty() || value.size() > 9 || !Digits(value, 10))
      return Refuse(400, "malformed Content-Length");
    length = std::stoul(value);
    if (length > kBodyLimit) return Refuse(413, "request body over 1 MB");
  }
  // Still kIncomplete, but wantsContinue is already set, which lets Drive send the interim reply
  // while the body is missing.
  if (in.size() < bodyAt + length) return p;
  p.request.body = std::string(in.substr(bodyAt, length));
  p.consumed = bodyAt + length;
  p.state = Parsed::kComplete;
  return p;
}

const char* Reason(int status) {
  switch (status) {
    case 100: return "Continue";
    case 200: return "OK";
    case 201: return "Created";
    case 202: return "Accepted";
    case 204: return "No Content";
    case 206: return "Partial Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 304: return "Not Modified";
    case 307: return "Temporary Redirect";
    case 308: return "Permanent Redirect";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 408: return "Request Timeout";
    case 409: return "Conflict";
    case 410: return "Gone";
    case 413: return "Payload Too Large";
    case 415: return "Unsupported Media Type";
    case 429: return "Too Many Requests";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    case 505: return "HTTP Version Not Supported";
    default: return "Unknown";
  }
}

// The reply's bytes. 1xx, 204 and 304 replies carry no body and no Content-Length, a reply to HEAD
// gives the body's length without the body.
std::string Format(const CannedReply& reply, bool http10, bool keepAlive, bool toHead) {
  const bool bodyless = reply.status < 200 || reply.status == 204 || reply.status == 304;
  std::string out = std::string(http10 ? "HTTP/1.0 " : "HTTP/1.1 ")
                        .append(std::to_string(reply.status))
                        .append(" ")
                        .append(Reason(reply.status))
                        .append("\r\n");
  if (!reply.contentType.empty()) out.append("Content-Type: ").append(reply.contentType).append("\r\n");
  if (!bodyless) out.append("Content-Length: ").append(std::to_string(reply.body.size())).append("\r\n");
  // The Connection header is sent only where the choice differs from the version's default.
  if (http10 && keepAlive) out.append("Connection: keep-alive\r\n");
  if (!http10 && !keepAlive) out.append("Connection: close\r\n");
  out.append("\r\n");
  if (!bodyless && !toHead) out.append(reply.body);
  return out;
}

// Owns the socket and the SSL object. SSL_free also frees the BIO, but that BIO leaves the
// descriptor open, so it is closed separately. Copying is deleted because a copy would release
// both twice.
struct Connection {
  Connection(int socket, SSL* tls) : fd(socket), ssl(tls) {}
  ~Connection() {
    SSL_free(ssl);
    ::close(fd);
  }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  int fd;
  SSL* ssl;
  bool established = false;
  std::string in;         // received, not yet a whole request
  std::string out;        // to send
  size_t sent = 0;        // of `out`
  bool closeAfter = false;  // once `out` is sent
  bool continueSent = false;
  bool parked = false;    // a hanging reply: left alone until the server stops
  // Starts with reading, since the client speaks first in a TLS handshake.
  short events = POLLIN;  // what the last TLS call waits for
};

}  // namespace

struct TestHttpsServer::Impl {
  SSL_CTX* tls = nullptr;
  int listener = -1;
  int wake[2] = {-1, -1};  // written once to stop the thread
  unsigned short port = 0;
  std::filesystem::path caPath;
  std::thread thread;
  std::list<Connection> connections;  // only the server's thread touches them while it runs

  // Guards `handler` and `recorded`, the two members that the test's thread and the server's
  // thread both use while the server runs.
  mutable std::mutex mutex;
  Handler handler;
  std::vector<RecordedRequest> recorded;

  // The thread must have ended before this runs. It also cleans up after a constructor that threw
  // midway: the initial -1, null and empty values mark what was never made.
  ~Impl() {
    connections.clear();
    for (int fd : {listener, wake[0], wake[1]})
      if (fd >= 0) ::close(fd);
    SSL_CTX_free(tls);
    if (!caPath.empty()) {
      // The error code overload keeps a failed removal from throwing out of the destructor.
      std::error_code ec;
      std::filesystem::remove(caPath, ec);
    }
  }

  void Run() {
    std::vector<pollfd> polled;
    // The pointers stay valid while other connections are removed, because std::list does not move
    // its elements.
    std::vector<Connection*> polledConnections;
    for (;;) {
      // Slot 0 is the wake pipe and slot 1 the listener, so polledConnections[i] belongs to
      // polled[i + 2]. The list is rebuilt each round, as `events` and the connections change.
      polled.assign({pollfd{wake[0], POLLIN, 0}, pollfd{listener, POLLIN, 0}});
      polledConnections.clear();
      for (auto& c : connections) {
        // Left out of the poll but still open, so the client sees neither a reply nor a close.
        if (c.parked) continue;
        polled.push_back(pollfd{c.fd, c.events, 0});
        polledConnections.push_back(&c);
      }
      // There is no timeout, so only a socket event or the byte in the wake pipe ends the wait.
      if (::poll(polled.data(), polled.size(), -1) < 0) {
        if (errno == EINTR) continue;
        std::perror("test HTTPS server: poll");
        return;
      }
      // Stopping comes before any other work; requests not yet read are dropped.
      if (polled[0].revents) return;
      for (size_t i = 0; i < polledConnections.size(); ++i)
        if (polled[i + 2].revents && !Drive(*polledConnections[i]))
          connections.remove_if([gone = polledConnections[i]](const Connection& c) { return &c == gone; });
      if (polled[1].revents) Accept();
    }
  }

  void Accept() {
    // Takes all waiting connections in one go; the listener is non-blocking, so the loop ends when
    // the queue is empty.
    for (;;) {
      const int fd = ::accept4(listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
      if (fd < 0) return;  // none left (or out of descriptors: tried again on the next wake)
      SSL* ssl = SSL_new(tls);
      BIO* bio = ssl ? NewSocketBio(fd) : nullptr;
      // A failure here costs only this connection. SSL_free accepts null, which is what `ssl` is
      // when SSL_new failed.
      if (!bio) {
        SSL_free(ssl);
        ::close(fd);
        ERR_clear_error();
        continue;
      }
      // The SSL object now owns the BIO; one reference covers its use for both reading and
      // writing.
      SSL_set_bio(ssl, bio, bio);
      SSL_set_accept_state(ssl);
      connections.emplace_back(fd, ssl);
      // Driven at once, so the handshake begins and `events` is set before the next poll.
      if (!Drive(connections.back())) connections.pop_back();
    }
  }

  // After a TLS call returned `result`: true when it only waits for the socket (events set).
  static bool Wait(Connection& c, int result) {
    // SSL_get_error also looks at the thread's error queue, so no other OpenSSL call may come
    // between the failed call and this one.
    switch (SSL_get_error(c.ssl, result)) {
      case SSL_ERROR_WANT_READ:
        c.events = POLLIN;
        return true;
      case SSL_ERROR_WANT_WRITE:
        c.events = POLLOUT;
        return true;
      default:  // closed, reset or a TLS failure: the connection ends
        ERR_clear_error();
        return false;
    }
  }

  // Runs on the server's thread, so a slow handler holds up every connection.
  CannedReply Answer(const RecordedRequest& request) {
    Handler h;
    {
      std::lock_guard lock(mutex);
      // Recorded before the handler runs, so a client that has its reply can already find the
      // request in requests().
      recorded.push_back(request);
      // The copy is called outside the lock, so a handler may itself use requests() or SetHandler
      // without a deadlock.
      h = handler;
    }
    if (!h) return CannedReply{404, "", "text/plain", false};
    try {
      return h(request);
    } catch (const std::exception& e) {
      // An exception leaving the thread would end the test program; as a 500 reply its text
      // reaches the client instead.
      return CannedReply{500, std::string("the test handler threw: ").append(e.what()), "text/plain", false};
    }
  }

  // Moves the connection on as far as the socket allows; false when it is done.
  bool Drive(Connection& c) {
    // Each pass takes the first step that applies: handshake, pending output, a buffered request,
    // then a read. Output comes before parsing, so pipelined requests are answered one after
    // another and in order.
    for (;;) {
      // A stale entry in the error queue would make Wait mistake a mere "would block" for a
      // failure.
      ERR_clear_error();
      if (!c.established) {
        const int r = SSL_do_handshake(c.ssl);
        if (r != 1) return Wait(c, r);
        c.established = true;
      }
      if (c.sent < c.out.size()) {
        // After a wait the same bytes are offered again, as OpenSSL requires, because `sent` and
        // `out` have not changed. The length is capped because SSL_write takes an int.
        const int r = SSL_write(c.ssl, c.out.data() + c.sent, static_cast<int>(std::min<size_t>(c.out.size() - c.sent, INT_MAX)));
        if (r <= 0) return Wait(c, r);
        c.sent += static_cast<size_t>(r);
        continue;
      }
      if (!c.out.empty()) {
        c.out.clear();
        c.sent = 0;
        if (c.closeAfter) {
          SSL_shutdown(c.ssl);  // a close_notify if the socket takes it; the socket closes anyway
          ERR_clear_error();
          return false;
        }
      }
      // Empty lines before a request are skipped, as from a client that ends a body with CRLF.
      while (c.in.rfind("\r\n", 0) == 0) c.in.erase(0, 2);
      Parsed p = Parse(c.in);
      if (p.state == Parsed::kRefused) {
        // Said in the reply, then the connection closes: what follows cannot be framed.
        CannedReply refusal{p.status, std::string("test HTTPS server: ").append(p.error).append("\n"), "text/plain"};
        c.out = Format(refusal, false, false, false);
        c.closeAfter = true;
        c.in.clear();
        continue;
      }
      if (p.state == Parsed::kComplete) {
        c.in.erase(0, p.consumed);
        // The interim reply is given once per request, so the flag is reset for the next one on
        // this connection.
        c.continueSent = false;
        CannedReply reply = Answer(p.request);
        if (reply.hang) {
          c.parked = true;
          // True keeps the connection in the list; false would close the socket and end the hang.
          return true;
        }
        // A status line needs a three-digit code, so 0 or 1000 from a handler becomes a 500 that
        // names the value.
        if (reply.status < 100 || reply.status > 999) {
          reply = CannedReply{500, std::string("the test handler gave status ").append(std::to_string(reply.status)),
                              "text/plain"};
        }
        c.out = Format(reply, p.http10, p.keepAlive, p.request.method == "HEAD");
        c.closeAfter = !p.keepAlive;
        continue;
      }
      // Reached only while the request is incomplete: a client that sent its body along with the
      // head gets no interim reply.
      if (p.wantsContinue && !c.continueSent) {
        c.out = "HTTP/1.1 100 Continue\r\n\r\n";
        c.continueSent = true;
        continue;
      }
      char chunk[16 * 1024];
      const int r = SSL_read(c.ssl, chunk, sizeof chunk);
      // Reading goes on until OpenSSL asks to wait. Decrypted bytes left inside it would go
      // unnoticed, since poll sees only the socket.
      if (r <= 0) return Wait(c, r);
      c.in.append(chunk, static_cast<size_t>(r));
    }
  }
};

// Any step may throw, and impl_ then releases what was made so far. The thread starts last, so it
// never sees a half-built Impl and no throw leaves it running.
TestHttpsServer::TestHttpsServer(Handler handler) : impl_(std::make_unique<Impl>()) {
  Impl& s = *impl_;
  s.handler = std::move(handler);
  Certificate certificate = MakeCertificate();
  s.tls = SSL_CTX_new(TLS_server_method());
  if (!s.tls) throw TlsError("no TLS context");
  // Partial writes let SSL_write report progress as soon as part of the data is out, which Drive
  // counts in `sent`. The second mode allows a retry from a buffer at another address.
  SSL_CTX_set_mode(s.tls, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
  // The context takes its own references, so `certificate` may go out of scope when the
  // constructor returns.
  if (SSL_CTX_use_certificate(s.tls, certificate.x509.get()) != 1 ||
      SSL_CTX_use_PrivateKey(s.tls, certificate.key.get()) != 1)
    throw TlsError("the certificate was refused");

  // Process id and counter together keep names apart between test programs and between servers in
  // one program, as in zm-test-ca-4242-0.pem and zm-test-ca-4242-1.pem.
  static std::atomic<int> serial{0};
  s.caPath = std::filesystem::temp_directory_path() / std::string("zm-test-ca-")
                                                          .append(std::to_string(::getpid()))
                                                          .append("-")
                                                          .append(std::to_string(serial++))
                                                          .append(".pem");
  std::FILE* f = std::fopen(s.caPath.c_str(), "wb");
  if (!f) throw SystemError(std::string("cannot write ").append(s.caPath.string()));
  const bool written = std::fwrite(certificate.pem.data(), 1, certificate.pem.size(), f) == certificate.pem.size();
  // fclose is tested too, since buffered data may fail to reach the disk only then. It stands
  // first so that the file is closed even after a short write.
  if (std::fclose(f) != 0 || !written) throw SystemError(std::string("cannot write ").append(s.caPath.string()));

  if (::pipe2(s.wake, O_CLOEXEC | O_NONBLOCK) != 0) throw SystemError("pipe");
  s.listener = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (s.listener < 0) throw SystemError("socket");
  const int on = 1;
  ::setsockopt(s.listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the system choose a free one; getsockname reads it back below.
  address.sin_port = 0;
  socklen_t length = sizeof address;
  if (::bind(s.listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(s.listener, SOMAXCONN) != 0 ||
      ::getsockname(s.listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
    throw SystemError("cannot listen on 127.0.0.1");
  s.port = ntohs(address.sin_port);
  // The socket is already listening, so a client may connect as soon as the constructor returns.
  // The reference stays good because the Impl lives on the heap until after the join.
  s.thread = std::thread([&s] { s.Run(); });
}

// The byte makes the pipe readable, which ends Run. The join must finish before impl_ is
// destroyed, since the thread uses it to the last.
TestHttpsServer::~TestHttpsServer() {
  const char stop = 1;
  while (::write(impl_->wake[1], &stop, 1) < 0 && errno == EINTR) {
  }
  if (impl_->thread.joinable()) impl_->thread.join();
}

unsigned short TestHttpsServer::port() const { return impl_->port; }
// Uses the address that the certificate names, so host verification succeeds.
std::string TestHttpsServer::origin() const { return std::string("https://127.0.0.1:").append(std::to_string(port())); }
// The file exists only as long as the server does.
std::string TestHttpsServer::caFile() const { return impl_->caPath.string(); }

// Returns a copy taken under the lock, so the caller can read it while further requests arrive.
std::vector<RecordedRequest> TestHttpsServer::requests() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->recorded;
}

// Takes effect with the next request; a call already under way finishes with its own copy of the
// old handler.
void TestHttpsServer::SetHandler(Handler handler) {
  std::lock_guard lock(impl_->mutex);
  impl_->handler = std::move(handler);
}

}  // namespace testsupport
