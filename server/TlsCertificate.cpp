/*
 * Creates, inspects and loads the certificate and key a TLS server runs with. EnsureSelfSigned
 * keeps a usable pair in a folder or makes a new one, and MakeServerContext turns a pair of files
 * into an OpenSSL context, checking key permissions and expiry before it loads them.
 * SecondsToExpiry serves both, and FilesStamp gives a text to compare for noticing replaced files.
 * Nothing is cached between calls: each reads the files afresh, and OpenSSL objects are held by
 * smart pointers so that early returns release them.
 */
#include "server/TlsCertificate.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>

#include <spdlog/spdlog.h>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/err.h>
#include <openssl/rand.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

namespace Zenmoor::Server {
namespace {

// One deleter for every OpenSSL and stdio type held here; unique_ptr picks the overload by pointer
// type and does not call it for null, which fclose could not take.
struct Free {
  void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
  void operator()(X509* p) const { X509_free(p); }
  void operator()(X509_EXTENSION* p) const { X509_EXTENSION_free(p); }
  void operator()(std::FILE* p) const { std::fclose(p); }
  void operator()(BIO* p) const { BIO_free(p); }
};

// The reason OpenSSL gave for the call that just failed (its queue emptied).
std::string OpenSslError() {
  // Peeks at the newest entry, then clears the queue, so that an old error is not reported for a
  // later call.
  const unsigned long code = ERR_peek_last_error();
  ERR_clear_error();
  if (code == 0) return "unknown error";
  const char* reason = ERR_reason_error_string(code);
  return reason ? reason : "error " + std::to_string(code);
}

// Reads the first PEM certificate in the file; null when the file cannot be opened or parsed.
std::unique_ptr<X509, Free> ReadCertificate(const std::string& path) {
  std::unique_ptr<std::FILE, Free> file(std::fopen(path.c_str(), "r"));
  if (!file) return nullptr;
  return std::unique_ptr<X509, Free>(PEM_read_X509(file.get(), nullptr, nullptr, nullptr));
}

// True when the key file holds the private key of the certificate.
bool KeyMatches(const TlsFiles& files) {
  // A missing or unreadable file on either side counts as no match, which makes EnsureSelfSigned
  // create a new pair.
  auto cert = ReadCertificate(files.certificate);
  std::unique_ptr<std::FILE, Free> file(std::fopen(files.privateKey.c_str(), "r"));
  if (!cert || !file) return false;
  std::unique_ptr<EVP_PKEY, Free> key(PEM_read_PrivateKey(file.get(), nullptr, nullptr, nullptr));
  return key && X509_check_private_key(cert.get(), key.get()) == 1;
}

// The certificate is passed as both issuer and subject because it signs itself. X509_add_ext
// stores a copy, so the extension made here is still freed on return.
bool AddExtension(X509* cert, int nid, const char* value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
  std::unique_ptr<X509_EXTENSION, Free> ext(X509V3_EXT_conf_nid(nullptr, &ctx, nid, value));
  return ext && X509_add_ext(cert, ext.get(), -1) == 1;
}

// Opens a file for writing with the given permission bits, whatever the umask allows.
std::unique_ptr<std::FILE, Free> OpenForWrite(const std::string& path, mode_t mode) {
  // The mode given to open counts only when the file is created, and the umask trims it. The
  // fchmod below also covers a file left over from an earlier run.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
  if (fd < 0) return nullptr;
  ::fchmod(fd, mode);
  std::FILE* file = ::fdopen(fd, "w");
  // Until fdopen succeeds nothing else owns the descriptor, so it is closed by hand; afterwards
  // fclose does it.
  if (!file) ::close(fd);
  return std::unique_ptr<std::FILE, Free>(file);
}

}  // namespace

// Negative once the certificate has expired, and empty when it cannot be read, so callers can tell
// the two apart.
std::optional<long long> SecondsToExpiry(const std::string& certificateFile) {
  auto cert = ReadCertificate(certificateFile);
  if (!cert) return std::nullopt;
  int days = 0, seconds = 0;
  // A null start time means now. Days and seconds carry the same sign: an expiry 36 hours ago
  // gives -1 and -43200, which add up to -129600.
  if (ASN1_TIME_diff(&days, &seconds, nullptr, X509_get0_notAfter(cert.get())) != 1) return std::nullopt;
  return static_cast<long long>(days) * 86400 + seconds;
}

std::string DescribeCertificate(const std::string& certificateFile) {
  auto cert = ReadCertificate(certificateFile);
  if (!cert) return {};
  std::unique_ptr<BIO, Free> out(BIO_new(BIO_s_mem()));
  if (!out) return {};
  BIO_puts(out.get(), "subject ");
  // Dropping the ESC_MSB flag leaves non-ASCII characters in the name as they are instead of
  // escaping them.
  X509_NAME_print_ex(out.get(), X509_get_subject_name(cert.get()), 0, XN_FLAG_ONELINE & ~ASN1_STRFLGS_ESC_MSB);
  BIO_puts(out.get(), ", serial ");
  i2a_ASN1_INTEGER(out.get(), X509_get0_serialNumber(cert.get()));
  BIO_puts(out.get(), ", valid until ");
  ASN1_TIME_print(out.get(), X509_get0_notAfter(cert.get()));
  char* data = nullptr;
  // The pointer leads into the BIO's own buffer, so the text is copied into the string before the
  // BIO is freed.
  const long size = BIO_get_mem_data(out.get(), &data);
  return std::string(data, static_cast<size_t>(size));
}

// Device, inode, size and modification time of both files. A renewal by rename brings a new inode,
// so the stamp changes even if size and time agree. Empty when either file is missing, as a caller
// comparing stamps must expect.
std::string FilesStamp(const TlsFiles& files) {
  std::string stamp;
  for (const std::string* path : {&files.certificate, &files.privateKey}) {
    struct stat info {};
    if (::stat(path->c_str(), &info) != 0) return {};
    stamp += std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino) + ":" + std::to_string(info.st_size) +
             ":" + std::to_string(info.st_mtim.tv_sec) + "." + std::to_string(info.st_mtim.tv_nsec) + ";";
  }
  return stamp;
}

std::shared_ptr<SSL_CTX> MakeServerContext(const TlsFiles& files, bool refuseExpired, std::string& error) {
  std::shared_ptr<SSL_CTX> tls(SSL_CTX_new(TLS_server_method()), SSL_CTX_free);
  if (!tls) {
    error = "cannot create a TLS context";
    return nullptr;
  }
  SSL_CTX* ctx = tls.get();
  if (SSL_CTX_set_min_proto_version(ctx, TLS1_2_VERSION) != 1) {
    error = "cannot require TLS 1.2";
    return nullptr;
  }
  // TLS 1.2 with forward-secret AEAD suites only (TLS 1.3 has no others).
  if (SSL_CTX_set_cipher_list(ctx,
                              "ECDHE-ECDSA-AES128-GCM-SHA256:ECDHE-RSA-AES128-GCM-SHA256:"
                              "ECDHE-ECDSA-AES256-GCM-SHA384:ECDHE-RSA-AES256-GCM-SHA384:"
                              "ECDHE-ECDSA-CHACHA20-POLY1305:ECDHE-RSA-CHACHA20-POLY1305") != 1) {
    error = "cannot set the TLS cipher suites";
    return nullptr;
  }
  SSL_CTX_set_options(ctx, SSL_OP_ALL | SSL_OP_NO_SSLv2 | SSL_OP_NO_SSLv3 | SSL_OP_NO_TLSv1 | SSL_OP_NO_TLSv1_1 |
                               SSL_OP_NO_COMPRESSION | SSL_OP_CIPHER_SERVER_PREFERENCE | SSL_OP_NO_RENEGOTIATION);
  if (!KeyFileIsPrivate(files.privateKey, error)) return nullptr;
  // An unreadable certificate gives no value and passes this check; loading the chain below then
  // fails and reports the reason.
  const auto left = SecondsToExpiry(files.certificate);
  if (left && *left <= 0) {
    if (refuseExpired) {
      error = "the certificate " + files.certificate + " has expired";
      return nullptr;
    }
    spdlog::warn("the certificate {} has expired", files.certificate);
  }
  if (SSL_CTX_use_certificate_chain_file(ctx, files.certificate.c_str()) != 1) {
    error = "cannot read the certificate " + files.certificate + ": " + OpenSslError();
    return nullptr;
  }
  if (SSL_CTX_use_PrivateKey_file(ctx, files.privateKey.c_str(), SSL_FILETYPE_PEM) != 1) {
    error = "cannot read the private key " + files.privateKey + ": " + OpenSslError();
    return nullptr;
  }
  if (SSL_CTX_check_private_key(ctx) != 1) {
    error = "the private key " + files.privateKey + " does not belong to the certificate " + files.certificate;
    return nullptr;
  }
  return tls;
}

// Looks only at the bits for other users: mode 0640 passes, 0644 does not. A file that cannot be
// examined also returns false, with a different message.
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
    // The pair is kept only while more than renewDays remain: with 30, more than 2592000 seconds.
    // An unreadable certificate has no value here and is replaced.
    if (left && *left > static_cast<long long>(renewDays) * 86400 && KeyMatches(files)) return true;
    // Expired, about to, unreadable, or a pair torn by an interrupted renewal: made anew below.
  }

  std::unique_ptr<EVP_PKEY, Free> key(EVP_EC_gen("P-256"));
  std::unique_ptr<X509, Free> cert(X509_new());
  if (!key || !cert) {
    error = "cannot create a key";
    return false;
  }
  unsigned char serial[8];
  RAND_bytes(serial, sizeof serial);
  // Clearing the top bit keeps the 64-bit serial from turning negative when the eight bytes are
  // joined below, most significant first.
  serial[0] &= 0x7F;
  long long serialValue = 0;
  for (unsigned char b : serial) serialValue = (serialValue << 8) | b;
  // The field counts from zero, so 2 means X.509 version 3, the version that allows extensions.
  X509_set_version(cert.get(), 2);
  ASN1_INTEGER_set_int64(X509_get_serialNumber(cert.get()), serialValue);
  // Valid from an hour ago, so that a client whose clock runs slightly behind does not reject it
  // as not yet valid.
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), static_cast<long>(days) * 24 * 3600);
  X509_set_pubkey(cert.get(), key.get());
  X509_NAME* name = X509_get_subject_name(cert.get());
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
  // Issuer equals subject, as self-signing requires. The name is copied, so its entry has to be
  // added first.
  X509_set_issuer_name(cert.get(), name);
  // Order matters: the subject key identifier hashes the public key set above, and the authority
  // key identifier is taken from that subject identifier. Signing comes last because the signature
  // covers all of these fields.
  const bool extended = AddExtension(cert.get(), NID_basic_constraints, "critical,CA:TRUE") &&
                        AddExtension(cert.get(), NID_subject_key_identifier, "hash") &&
                        AddExtension(cert.get(), NID_authority_key_identifier, "keyid:always") &&
                        AddExtension(cert.get(), NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost");
  if (!extended || X509_sign(cert.get(), key.get(), EVP_sha256()) == 0) {
    error = "cannot sign the certificate";
    return false;
  }
  // Written aside and renamed, so that a server reading the files meanwhile sees a whole old or a
  // whole new file, never half of one.
  const std::string keyAside = files.privateKey + ".new", certAside = files.certificate + ".new";
  auto keyFile = OpenForWrite(keyAside, 0600);
  // Flushing here brings out a write error, such as a full disk, that the deleter's fclose would
  // drop.
  if (!keyFile || PEM_write_PrivateKey(keyFile.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1 ||
      std::fflush(keyFile.get()) != 0) {
    error = "cannot write " + keyAside;
    return false;
  }
  keyFile.reset();
  auto certFile = OpenForWrite(certAside, 0644);
  if (!certFile || PEM_write_X509(certFile.get(), cert.get()) != 1 || std::fflush(certFile.get()) != 0) {
    error = "cannot write " + certAside;
    return false;
  }
  certFile.reset();
  // Two renames are not one step: a stop between them leaves the new key beside the old
  // certificate. KeyMatches finds that on the next call, and the pair is made again.
  fs::rename(keyAside, files.privateKey, ec);
  if (!ec) fs::rename(certAside, files.certificate, ec);
  if (ec) {
    error = "cannot put the new certificate in place in " + folder + ": " + ec.message();
    return false;
  }
  return true;
}

}  // namespace Zenmoor::Server
