// The certificate replaced while the server runs: SIGHUP (or the files changing) gives new
// connections the new certificate, open connections keep theirs, a bad one is refused.
#include <gtest/gtest.h>

#include <signal.h>

#include <filesystem>
#include <fstream>

#include "server/TlsCertificate.h"
#include "tests/server/FrontTestUtil.h"

using namespace Zenmoor::Server;
namespace fs = std::filesystem;

namespace {

// Puts `from` in place of `to` the way a renewal tool does: written aside, then renamed over it.
void Replace(const std::string& from, const std::string& to) {
  // The temporary name lies in the target's own folder, so the rename stays within one file system
  // and swaps the file in one step: a reader opens the old content or the new, not a half-copied
  // one.
  fs::copy_file(from, to + ".tmp", fs::copy_options::overwrite_existing);
  fs::permissions(to + ".tmp", fs::perms::owner_read | fs::perms::owner_write);
  fs::rename(to + ".tmp", to);
}

void Write(const std::string& path, const std::string& text) {
  // The stream is a temporary that ends with this statement, so the text is flushed and the file
  // closed before the rename below.
  std::ofstream(path + ".tmp") << text;
  fs::permissions(path + ".tmp", fs::perms::owner_read | fs::perms::owner_write);
  fs::rename(path + ".tmp", path);
}

// Gives an empty string when the file can't be opened, with no error of its own.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

}  // namespace

TEST(CertificateReload, SighupGivesNewConnectionsTheNewCertificateAndRefusesABadOne) {
  zmtest::TempFolder folder;
  std::string error;
  TlsFiles first, second, expired;
  ASSERT_TRUE(EnsureSelfSigned(folder.File("first"), first, error)) << error;
  ASSERT_TRUE(EnsureSelfSigned(folder.File("second"), second, error)) << error;
  // The last argument is the lifetime in days: -1 puts the expiry in the past.
  ASSERT_TRUE(EnsureSelfSigned(folder.File("expired"), expired, error, -1)) << error;
  fs::create_directories(folder.File("live"));
  const TlsFiles live{folder.File("live/cert.pem"), folder.File("live/key.pem")};
  Replace(first.certificate, live.certificate);
  Replace(first.privateKey, live.privateKey);

  zmtest::ServerProcess server(folder, {"--cert", live.certificate, "--key", live.privateKey, "--data",
                                        folder.File("d.db")});
  ASSERT_GT(server.port, 0) << server.stderrText();
  zmtest::TlsClient before(server.port, first.certificate);
  // A false result means the handshake went through; the peer's certificate is compared only after
  // that.
  ASSERT_FALSE(before.Handshake());
  EXPECT_TRUE(before.PeerIs(first.certificate));

  Replace(second.certificate, live.certificate);
  Replace(second.privateKey, live.privateKey);
  // Sent after both renames, so that the reload it asks for finds a certificate and key that
  // belong together.
  kill(server.pid, SIGHUP);
  // The signal is handled at some later moment: a client connecting before this line appears could
  // still be given the first certificate.
  ASSERT_TRUE(server.WaitForLine("certificate_loaded")) << server.stderrText();
  {
    zmtest::TlsClient after(server.port, second.certificate);
    ASSERT_FALSE(after.Handshake());
    EXPECT_TRUE(after.PeerIs(second.certificate));
  }
  // The connection made before goes on with its own certificate.
  const std::string reply = before.Exchange(zmtest::HttpRequest("GET", "/health", ""));
  // Searching back from position 0 can match only at the start, so this checks the status line's
  // beginning.
  EXPECT_EQ(reply.rfind("HTTP/1.1 200", 0), 0u) << reply;

  struct Bad {
    const char* what;
    std::string certificate, key;  // PEM texts put in place
  };
  // Each case fails for a different reason: text that doesn't parse, two valid files that don't
  // match, and a matching pair whose date alone is wrong.
  const Bad cases[] = {
      {"not a certificate", "not a certificate\n", ReadAll(second.privateKey)},
      {"a key of another certificate", ReadAll(first.certificate), ReadAll(second.privateKey)},
      {"an expired certificate", ReadAll(expired.certificate), ReadAll(expired.privateKey)},
  };
  for (const Bad& bad : cases) {
    Write(live.certificate, bad.certificate);
    Write(live.privateKey, bad.key);
    kill(server.pid, SIGHUP);
    ASSERT_TRUE(server.WaitForLine("certificate_refused")) << bad.what << "\n" << server.stderrText();
    // The bad files are still in place here, so the second certificate must come from what the
    // server already holds, not from the disk.
    zmtest::TlsClient after(server.port, second.certificate);
    ASSERT_FALSE(after.Handshake()) << bad.what;
    EXPECT_TRUE(after.PeerIs(second.certificate)) << bad.what;
  }
  auto metrics = zmtest::Request("GET", server.Url("/metrics"), "", second.certificate).body;
  // One successful reload, the change to the second certificate; the load at startup isn't
  // counted. The newline in the pattern ends the number, so 10 would not pass for 1.
  EXPECT_NE(metrics.find("zenmoor_tls_reloads_total{result=\"ok\"} 1\n"), std::string::npos) << metrics;
  // One refusal for each entry of the case table.
  EXPECT_NE(metrics.find("zenmoor_tls_reloads_total{result=\"refused\"} 3\n"), std::string::npos) << metrics;
  const int status = server.Terminate();
  // Death by a signal fails the first half, a non-zero exit code the second.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

TEST(CertificateReload, ASelfSignedCertificateNearItsExpiryIsRenewedInPlace) {
  zmtest::TempFolder folder;
  std::string error;
  zmtest::ServerProcess server(folder, {"--self-signed", folder.File("tls"), "--data", folder.File("d.db")});
  ASSERT_GT(server.port, 0) << server.stderrText();
  const std::string served = folder.File("tls/cert.pem");

  // Three days left: a self-signed certificate is the server's to renew, a week ahead.
  TlsFiles shortLived;
  ASSERT_TRUE(EnsureSelfSigned(folder.File("short"), shortLived, error, 3)) << error;
  Replace(shortLived.certificate, served);
  Replace(shortLived.privateKey, folder.File("tls/key.pem"));
  kill(server.pid, SIGHUP);
  ASSERT_TRUE(server.WaitForLine("certificate_loaded")) << server.stderrText();
  // The test put the short-lived text there itself, so a difference shows that the reload wrote a
  // new file.
  EXPECT_NE(ReadAll(served), ReadAll(shortLived.certificate)) << "renewed in the folder";
  // In seconds: a week is 604800, while the three-day certificate had at most 259200 left.
  EXPECT_GT(*SecondsToExpiry(served), 7 * 86400);
  // The file is read after the renewal, so the client compares with the renewed certificate.
  zmtest::TlsClient after(server.port, served);
  ASSERT_FALSE(after.Handshake());
  EXPECT_TRUE(after.PeerIs(served));
}

TEST(TlsCertificate, ATornPairIsMadeAnew) {
  // An interrupted renewal can leave a key that is not the certificate's: the pair is made again.
  zmtest::TempFolder folder;
  std::string error;
  TlsFiles pair, other;
  ASSERT_TRUE(EnsureSelfSigned(folder.File("tls"), pair, error)) << error;
  ASSERT_TRUE(EnsureSelfSigned(folder.File("other"), other, error)) << error;
  // Both files are still well formed on their own; only checking the key against the certificate
  // shows that they don't belong together.
  Replace(other.privateKey, pair.privateKey);
  ASSERT_TRUE(EnsureSelfSigned(folder.File("tls"), pair, error)) << error;
  EXPECT_TRUE(MakeServerContext(pair, true, error)) << error;
  // No file under the side name may be left next to the finished pair.
  EXPECT_FALSE(fs::exists(pair.certificate + ".new"));
}
