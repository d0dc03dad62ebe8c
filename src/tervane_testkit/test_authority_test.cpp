/*
 * Checks the authority's output by parsing it back with OpenSSL. The tests compare the files with
 * the PEM text, match the leaf with its key and names, verify it against its own CA and a foreign
 * one, and confirm that the files go away with the object.
 */
#include "tervane_testkit/test_authority.hpp"

#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <openssl/bio.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include "tervane_testkit/file_contents.hpp"

namespace tervane_testkit {
namespace {

using CertPtr = std::unique_ptr<X509, decltype(&X509_free)>;
using KeyPtr = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;

// Reads just the first PEM block, which is the leaf when given the server chain. Text that cannot
// be parsed gives a null pointer.
CertPtr first_certificate(const std::string& pem) {
  std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())), BIO_free);
  return CertPtr(PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr), X509_free);
}

KeyPtr private_key(const std::string& pem) {
  std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())), BIO_free);
  return KeyPtr(PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr), EVP_PKEY_free);
}

// Verifies the leaf against a store that trusts this one CA. The store takes its own reference to
// the certificate, so `ca` still releases its own.
bool issued_by(X509* leaf, const std::string& ca_pem) {
  auto ca = first_certificate(ca_pem);
  std::unique_ptr<X509_STORE, decltype(&X509_STORE_free)> store(X509_STORE_new(), X509_STORE_free);
  X509_STORE_add_cert(store.get(), ca.get());
  std::unique_ptr<X509_STORE_CTX, decltype(&X509_STORE_CTX_free)> context(X509_STORE_CTX_new(), X509_STORE_CTX_free);
  // No intermediate certificates are passed, so the CA itself must have signed the leaf.
  X509_STORE_CTX_init(context.get(), store.get(), leaf, nullptr);
  // Makes verification also check that the certificate may be used for a TLS server.
  X509_STORE_CTX_set_purpose(context.get(), X509_PURPOSE_SSL_SERVER);
  return X509_verify_cert(context.get()) == 1;
}

TEST(TestAuthority, IssuesALoopbackLeafThatItsCaVerifies) {
  TestAuthority authority;
  EXPECT_EQ(file_contents(authority.ca_file()), authority.ca_pem());
  EXPECT_EQ(file_contents(authority.cert_file()), authority.cert_pem());
  EXPECT_EQ(file_contents(authority.key_file()), authority.key_pem());

  auto leaf = first_certificate(authority.cert_pem());
  auto key = private_key(authority.key_pem());
  ASSERT_NE(leaf, nullptr);
  ASSERT_NE(key, nullptr);
  EXPECT_EQ(X509_check_private_key(leaf.get(), key.get()), 1);
  EXPECT_TRUE(issued_by(leaf.get(), authority.ca_pem()));
  EXPECT_EQ(X509_check_ip_asc(leaf.get(), "127.0.0.1", 0), 1);
  EXPECT_EQ(X509_check_host(leaf.get(), "localhost", 0, 0, nullptr), 1);
  // Compared with 1 rather than 0, because a mismatch returns 0 and an internal error returns a
  // negative number.
  EXPECT_NE(X509_check_host(leaf.get(), "example.com", 0, 0, nullptr), 1);

  // The second authority has the same subject name but another key, so the refusal does not rest
  // on the name.
  TestAuthority stranger;
  EXPECT_FALSE(issued_by(leaf.get(), stranger.ca_pem()));
}

TEST(TestAuthority, NamesTheLeafAsAsked) {
  TestAuthority authority({"mirror.test", "::1"});
  auto leaf = first_certificate(authority.cert_pem());
  EXPECT_EQ(X509_check_host(leaf.get(), "mirror.test", 0, 0, nullptr), 1);
  EXPECT_EQ(X509_check_ip_asc(leaf.get(), "::1", 0), 1);
  EXPECT_NE(X509_check_ip_asc(leaf.get(), "127.0.0.1", 0), 1);
}

TEST(TestAuthority, RemovesItsFilesWhenGone) {
  std::filesystem::path ca_file;
  {
    TestAuthority authority;
    // Copies the path, since the returned reference ends with the authority.
    ca_file = authority.ca_file();
    EXPECT_TRUE(std::filesystem::exists(ca_file));
  }
  EXPECT_FALSE(std::filesystem::exists(ca_file));
}

}  // namespace
}  // namespace tervane_testkit
