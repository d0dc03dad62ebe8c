#include "tervane_core/appearance/skin/signer.hpp"

#include <fstream>
#include <sstream>
#include <vector>

#include <gtest/gtest.h>
#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <sys/stat.h>

#include "tervane_io/base64.hpp"
#include "tervane_testkit/temp_dir.hpp"

namespace tervane_core::appearance::skin {
namespace {

// Small keys keep the tests quick; the service uses 2048 bits.
constexpr std::size_t test_bits = 1024;

std::string read_key_file(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

bool verifies(const Signer& signer, std::string_view data, const std::string& signature_base64) {
  BIO* bio = BIO_new_mem_buf(signer.public_pem().data(), static_cast<int>(signer.public_pem().size()));
  EVP_PKEY* key = PEM_read_bio_PUBKEY(bio, nullptr, nullptr, nullptr);
  BIO_free(bio);
  const std::vector<std::uint8_t> signature =
      tervane_io::decode_base64(signature_base64).value_or(std::vector<std::uint8_t>{});
  EVP_MD_CTX* context = EVP_MD_CTX_new();
  const bool ok = key != nullptr && EVP_DigestVerifyInit(context, nullptr, EVP_sha1(), nullptr, key) == 1 &&
                  EVP_DigestVerify(context, signature.data(), signature.size(),
                                   reinterpret_cast<const unsigned char*>(data.data()), data.size()) == 1;
  EVP_MD_CTX_free(context);
  EVP_PKEY_free(key);
  return ok;
}

TEST(Signer, creates_an_owner_only_key_once_and_keeps_its_public_key) {
  tervane_testkit::TempDir dir;
  const auto path = dir.path() / "data" / "skin-server.pem";
  auto first = Signer::load_or_create(path, test_bits);
  ASSERT_TRUE(first) << first.error().message();
  struct stat info {};
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_EQ(read_key_file(path).rfind("-----BEGIN PRIVATE KEY-----\n", 0), 0u);
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "data" / "skin-server.pem.part"));

  auto second = Signer::load_or_create(path, test_bits);
  ASSERT_TRUE(second);
  EXPECT_EQ((*second)->public_pem(), (*first)->public_pem());
  EXPECT_EQ((*first)->public_pem().rfind("-----BEGIN PUBLIC KEY-----\n", 0), 0u);
  EXPECT_EQ((*first)->public_pem().find('\r'), std::string::npos);
}

TEST(Signer, a_link_planted_at_the_part_file_never_receives_the_key) {
  struct Case {
    const char* kind;
    void (*plant)(const std::filesystem::path& target, const std::filesystem::path& link);
  };
  for (const auto& c : {
           Case{"symbolic link",
                [](const std::filesystem::path& target, const std::filesystem::path& link) {
                  std::filesystem::create_symlink(target, link);
                }},
           Case{"hard link",
                [](const std::filesystem::path& target, const std::filesystem::path& link) {
                  std::filesystem::create_hard_link(target, link);
                }},
       }) {
    SCOPED_TRACE(c.kind);
    tervane_testkit::TempDir dir;
    const auto victim = dir.path() / "notes.txt";
    { std::ofstream(victim) << "the player's notes"; }
    ::chmod(victim.c_str(), 0644);
    std::filesystem::create_directories(dir.path() / "data");
    const auto path = dir.path() / "data" / "skin-server.pem";
    c.plant(victim, dir.path() / "data" / "skin-server.pem.part");

    auto signer = Signer::load_or_create(path, test_bits);
    ASSERT_TRUE(signer) << signer.error().message();
    EXPECT_EQ(read_key_file(victim), "the player's notes");
    struct stat info {};
    ASSERT_EQ(::stat(victim.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0644u);
    ASSERT_EQ(::lstat(path.c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(info.st_nlink, 1u);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(read_key_file(path).rfind("-----BEGIN PRIVATE KEY-----\n", 0), 0u);
  }
}

TEST(Signer, replaces_garbage_and_public_keys_without_error) {
  tervane_testkit::TempDir dir;
  const auto path = dir.path() / "skin-server.pem";
  auto original = *Signer::load_or_create(path, test_bits);
  // An encrypted key is never asked a passphrase for: it is replaced like garbage.
  const std::string encrypted =
      "-----BEGIN ENCRYPTED PRIVATE KEY-----\nMIIBvTBXBgkqhkiG9w0BBQ0wSjApBgkqhkiG9w0BBQwwHAQI\n-----END ENCRYPTED "
      "PRIVATE KEY-----\n"
      "-----BEGIN PRIVATE KEY-----\n-----END PRIVATE KEY-----\n";
  for (const std::string& stored : {std::string("not a key"), original->public_pem(), encrypted}) {
    std::ofstream(path) << stored;
    auto replaced = Signer::load_or_create(path, test_bits);
    ASSERT_TRUE(replaced);
    EXPECT_NE((*replaced)->public_pem(), original->public_pem());
    EXPECT_EQ(read_key_file(path).rfind("-----BEGIN PRIVATE KEY-----", 0), 0u);
  }
}

TEST(Signer, signatures_are_padded_base64_that_the_public_key_verifies) {
  tervane_testkit::TempDir dir;
  auto signer = *Signer::load_or_create(dir.path() / "skin-server.pem", 2048);
  const auto signature = *signer->sign("eyJ0aW1lc3RhbXAiOjF9");
  EXPECT_EQ(signature.size(), 344u);
  EXPECT_EQ(signature.substr(342), "==");
  EXPECT_TRUE(verifies(*signer, "eyJ0aW1lc3RhbXAiOjF9", signature));
  EXPECT_FALSE(verifies(*signer, "eyJ0aW1lc3RhbXAiOjJ9", signature));
}

}  // namespace
}  // namespace tervane_core::appearance::skin
