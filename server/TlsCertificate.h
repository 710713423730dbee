// A self-signed certificate for a server on this machine (127.0.0.1 and localhost), made with
// OpenSSL when tests or a local installation need one. The key file is readable only by its owner.
#pragma once

#include <string>

namespace Zenmoor::Server {

struct TlsFiles {
  std::string certificate;  // PEM
  std::string privateKey;   // PEM
};

// Writes cert.pem and key.pem into `folder` (created when missing) unless both are already there.
// Returns false with `error` set when they cannot be made.
bool EnsureSelfSigned(const std::string& folder, TlsFiles& files, std::string& error, int days = 30);

}  // namespace Zenmoor::Server
