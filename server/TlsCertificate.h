// The server's TLS files: a self-signed certificate for a server on this machine (127.0.0.1 and
// localhost), made with OpenSSL when tests or a local installation need one (the key file readable
// only by its owner), and the TLS context served from a certificate and key.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include <openssl/types.h>  // SSL_CTX, declared only

namespace Zenmoor::Server {

struct TlsFiles {
  std::string certificate;  // PEM
  std::string privateKey;   // PEM
};

// Writes cert.pem and key.pem into `folder` (created when missing) unless both are already there,
// belong together and the certificate is valid for more than `renewDays` days yet: otherwise they
// are made anew, each file written aside and renamed into place.
// Returns false with `error` set when they cannot be made.
bool EnsureSelfSigned(const std::string& folder, TlsFiles& files, std::string& error, int days = 30,
                      int renewDays = 7);

// Seconds until the certificate in the PEM file expires (negative once it has); nullopt when the
// file holds no certificate.
std::optional<long long> SecondsToExpiry(const std::string& certificateFile);

// The certificate's subject, serial number and expiry in one line, for the log ("" when unreadable).
std::string DescribeCertificate(const std::string& certificateFile);

// Identifies what the two files hold now (device, inode, size, modification time), to see that they
// were replaced; "" when one is missing.
std::string FilesStamp(const TlsFiles& files);

// A server TLS context from the files: TLS 1.2 and 1.3, forward-secret AEAD suites only, the key
// private to its owner and group and matching the certificate. With `refuseExpired` an expired
// certificate is refused too. Null with `error` set when it cannot be made. The handle frees the
// context with its last holder (connections take references of their own).
std::shared_ptr<SSL_CTX> MakeServerContext(const TlsFiles& files, bool refuseExpired, std::string& error);

// False with `error` set when a file holding a secret can be read or written by users other than
// its owner and group.
bool KeyFileIsPrivate(const std::string& path, std::string& error);

}  // namespace Zenmoor::Server
