// A self-signed certificate for a server on this machine (127.0.0.1 and localhost), made with
// OpenSSL when tests or a local installation need one. The key file is readable only by its owner.
#pragma once

#include <optional>
#include <string>

namespace Zenmoor::Server {

struct TlsFiles {
  std::string certificate;  // PEM
  std::string privateKey;   // PEM
};

// Writes cert.pem and key.pem into `folder` (created when missing) unless both are already there
// and the certificate is valid for more than `renewDays` days yet: an older one is made anew.
// Returns false with `error` set when they cannot be made.
bool EnsureSelfSigned(const std::string& folder, TlsFiles& files, std::string& error, int days = 30,
                      int renewDays = 7);

// Seconds until the certificate in the PEM file expires (negative once it has); nullopt when the
// file holds no certificate.
std::optional<long long> SecondsToExpiry(const std::string& certificateFile);

// False with `error` set when a file holding a secret can be read or written by users other than
// its owner and group.
bool KeyFileIsPrivate(const std::string& path, std::string& error);

}  // namespace Zenmoor::Server
