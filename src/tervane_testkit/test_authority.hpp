#pragma once
// A throw-away certificate authority for tests that speak TLS on loopback.
//
// The constructor generates a CA key and self-signed CA certificate, and a leaf key and certificate
// signed by it for the IP address 127.0.0.1 and the name "localhost" (or the names given). All of it
// is written as PEM files into a temporary folder that lives as long as the authority.
//
//   tervane_testkit::TestAuthority authority;
//   tervane_testkit::HttpServer server(authority);             // serves the leaf certificate
//   curl_easy_setopt(curl, CURLOPT_CAINFO, authority.ca_file().c_str());
//
// Clients that do not trust `ca_file()` refuse the server, as they would refuse any unknown issuer.
// Setup failures throw std::runtime_error, which GoogleTest reports as the test's failure.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace tervane_testkit {

class TempDir;

class TestAuthority {
 public:
  // `names` are the leaf's subject alternative names: a text that reads as an IPv4 or IPv6 address
  // becomes an IP entry, anything else a DNS entry.
  explicit TestAuthority(std::vector<std::string> names = {"127.0.0.1", "localhost"});
  ~TestAuthority();
  TestAuthority(const TestAuthority&) = delete;
  TestAuthority& operator=(const TestAuthority&) = delete;

  // The CA certificate a client is told to trust (curl's CURLOPT_CAINFO).
  const std::filesystem::path& ca_file() const { return ca_file_; }
  // The leaf certificate followed by the CA certificate, for a server.
  const std::filesystem::path& cert_file() const { return cert_file_; }
  // The leaf's private key, unencrypted.
  const std::filesystem::path& key_file() const { return key_file_; }

  const std::string& ca_pem() const { return ca_pem_; }
  const std::string& cert_pem() const { return cert_pem_; }
  const std::string& key_pem() const { return key_pem_; }

 private:
  std::unique_ptr<TempDir> dir_;
  std::string ca_pem_;
  std::string cert_pem_;
  std::string key_pem_;
  std::filesystem::path ca_file_;
  std::filesystem::path cert_file_;
  std::filesystem::path key_file_;
};

}  // namespace tervane_testkit
