#include "server/TlsCertificate.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

namespace Zenmoor::Server {
namespace {

struct Free {
  void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
  void operator()(X509* p) const { X509_free(p); }
  void operator()(X509_EXTENSION* p) const { X509_EXTENSION_free(p); }
  void operator()(std::FILE* p) const { std::fclose(p); }
};

bool AddExtension(X509* cert, int nid, const char* value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
  std::unique_ptr<X509_EXTENSION, Free> ext(X509V3_EXT_conf_nid(nullptr, &ctx, nid, value));
  return ext && X509_add_ext(cert, ext.get(), -1) == 1;
}

// Opens a file for writing with the given permission bits, whatever the umask allows.
std::unique_ptr<std::FILE, Free> OpenForWrite(const std::string& path, mode_t mode) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
  if (fd < 0) return nullptr;
  ::fchmod(fd, mode);
  std::FILE* file = ::fdopen(fd, "w");
  if (!file) ::close(fd);
  return std::unique_ptr<std::FILE, Free>(file);
}

}  // namespace

std::optional<long long> SecondsToExpiry(const std::string& certificateFile) {
  std::unique_ptr<std::FILE, Free> file(std::fopen(certificateFile.c_str(), "r"));
  if (!file) return std::nullopt;
  std::unique_ptr<X509, Free> cert(PEM_read_X509(file.get(), nullptr, nullptr, nullptr));
  if (!cert) return std::nullopt;
  int days = 0, seconds = 0;
  if (ASN1_TIME_diff(&days, &seconds, nullptr, X509_get0_notAfter(cert.get())) != 1) return std::nullopt;
  return static_cast<long long>(days) * 86400 + seconds;
}

bool KeyFileIsPrivate(const std::string& path, std::string& error) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    error = "cannot read " + path;
    return false;
  }
  if (info.st_mode & (S_IROTH | S_IWOTH)) {
    error = path + " can be read or written by other users; make it private (chmod o-rw " + path + ")";
    return false;
  }
  return true;
}

bool EnsureSelfSigned(const std::string& folder, TlsFiles& files, std::string& error, int days, int renewDays) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::create_directories(folder, ec);
  files.certificate = (fs::path(folder) / "cert.pem").string();
  files.privateKey = (fs::path(folder) / "key.pem").string();
  if (fs::exists(files.certificate, ec) && fs::exists(files.privateKey, ec)) {
    const auto left = SecondsToExpiry(files.certificate);
    if (left && *left > static_cast<long long>(renewDays) * 86400) return true;
    // Expired, about to, or unreadable: made anew below.
  }

  std::unique_ptr<EVP_PKEY, Free> key(EVP_EC_gen("P-256"));
  std::unique_ptr<X509, Free> cert(X509_new());
  if (!key || !cert) {
    error = "cannot create a key";
    return false;
  }
  unsigned char serial[8];
  RAND_bytes(serial, sizeof serial);
  serial[0] &= 0x7F;
  long long serialValue = 0;
  for (unsigned char b : serial) serialValue = (serialValue << 8) | b;
  X509_set_version(cert.get(), 2);
  ASN1_INTEGER_set_int64(X509_get_serialNumber(cert.get()), serialValue);
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), static_cast<long>(days) * 24 * 3600);
  X509_set_pubkey(cert.get(), key.get());
  X509_NAME* name = X509_get_subject_name(cert.get());
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
  X509_set_issuer_name(cert.get(), name);
  const bool extended = AddExtension(cert.get(), NID_basic_constraints, "critical,CA:TRUE") &&
                        AddExtension(cert.get(), NID_subject_key_identifier, "hash") &&
                        AddExtension(cert.get(), NID_authority_key_identifier, "keyid:always") &&
                        AddExtension(cert.get(), NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost");
  if (!extended || X509_sign(cert.get(), key.get(), EVP_sha256()) == 0) {
    error = "cannot sign the certificate";
    return false;
  }
  auto keyFile = OpenForWrite(files.privateKey, 0600);
  if (!keyFile || PEM_write_PrivateKey(keyFile.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1) {
    error = "cannot write " + files.privateKey;
    return false;
  }
  keyFile.reset();
  auto certFile = OpenForWrite(files.certificate, 0644);
  if (!certFile || PEM_write_X509(certFile.get(), cert.get()) != 1) {
    error = "cannot write " + files.certificate;
    return false;
  }
  return true;
}

}  // namespace Zenmoor::Server
