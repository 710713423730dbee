// An OpenSSL BIO over a connected TCP socket for the tests' TLS servers and clients. It sends with
// MSG_NOSIGNAL: a peer that has gone makes a write fail with EPIPE instead of raising the SIGPIPE
// that would end the whole test program (OpenSSL's own socket BIO uses write()). Works on blocking
// and non-blocking sockets; the socket stays the caller's to close.
#pragma once

#include <openssl/bio.h>
#include <sys/socket.h>
#include <sys/types.h>

#include <cerrno>
#include <cstdint>

namespace testsupport {

namespace socketbio {

inline int Fd(BIO* bio) { return static_cast<int>(reinterpret_cast<std::intptr_t>(BIO_get_data(bio))); }

inline bool Retry(int error) { return error == EAGAIN || error == EWOULDBLOCK || error == EINTR; }

inline int Write(BIO* bio, const char* data, int size) {
  BIO_clear_retry_flags(bio);
  const ssize_t n = ::send(Fd(bio), data, static_cast<size_t>(size), MSG_NOSIGNAL);
  if (n < 0 && Retry(errno)) BIO_set_retry_write(bio);
  return static_cast<int>(n);
}

inline int Read(BIO* bio, char* data, int size) {
  BIO_clear_retry_flags(bio);
  const ssize_t n = ::recv(Fd(bio), data, static_cast<size_t>(size), 0);
  if (n < 0 && Retry(errno)) BIO_set_retry_read(bio);
  return static_cast<int>(n);  // 0: the peer closed
}

inline long Control(BIO*, int command, long, void*) { return command == BIO_CTRL_FLUSH ? 1 : 0; }

inline int Create(BIO* bio) {
  BIO_set_init(bio, 1);
  return 1;
}

// Made once for the program and kept (OpenSSL's own methods live as long).
inline const BIO_METHOD* Method() {
  static BIO_METHOD* const method = [] {
    BIO_METHOD* m = BIO_meth_new(BIO_get_new_index() | BIO_TYPE_SOURCE_SINK, "zenmoor test socket");
    if (m) {
      BIO_meth_set_write(m, Write);
      BIO_meth_set_read(m, Read);
      BIO_meth_set_ctrl(m, Control);
      BIO_meth_set_create(m, Create);
    }
    return m;
  }();
  return method;
}

}  // namespace socketbio

// A BIO reading and writing the socket `fd`; nullptr when OpenSSL cannot make one.
inline BIO* NewSocketBio(int fd) {
  const BIO_METHOD* method = socketbio::Method();
  BIO* bio = method ? BIO_new(method) : nullptr;
  if (bio) BIO_set_data(bio, reinterpret_cast<void*>(static_cast<std::intptr_t>(fd)));
  return bio;
}

}  // namespace testsupport
