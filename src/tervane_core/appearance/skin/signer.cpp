#include "tervane_core/appearance/skin/signer.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

#include <sys/stat.h>

#include "tervane_io/base64.hpp"
#include "tervane_io/crypto_library.hpp"
#include "tervane_io/descriptor.hpp"

namespace tervane_core::appearance::skin {

// Made only once libcrypto is loaded.
struct Signer::Key {
  EVP_PKEY* pkey = nullptr;
  ~Key() { tervane_io::loaded_crypto().EVP_PKEY_free(pkey); }
};

namespace {

const tervane_io::CryptoLibrary& crypto() { return tervane_io::loaded_crypto(); }

// Every way in to a signer starts here, so the rest of the module may call `crypto()`.
Result<void> crypto_loaded() {
  const auto& library = tervane_io::crypto_library();
  if (!library) return std::unexpected(ServiceError::io(library.error(), std::make_error_code(std::errc::io_error)));
  return {};
}

// Text that held a private key: overwritten before its memory is given back.
struct WipedText {
  std::string text;
  ~WipedText() {
    if (!text.empty()) crypto().OPENSSL_cleanse(text.data(), text.size());
  }
};

std::string openssl_failure(std::string_view what) {
  const unsigned long code = crypto().ERR_get_error();
  crypto().ERR_clear_error();
  if (code == 0) return std::string(what);
  char buffer[256];
  crypto().ERR_error_string_n(code, buffer, sizeof buffer);
  return std::string(what) + ": " + buffer;
}

// OpenSSL's default would ask the terminal for the passphrase of an encrypted key; ours never
// is encrypted, so one that is counts as no key.
int no_passphrase(char*, int, int, void*) { return 0; }

ServiceError io_other(std::string_view what) {
  return ServiceError::io(openssl_failure(what), std::make_error_code(std::errc::io_error));
}

std::string bio_text(BIO* bio) {
  char* data = nullptr;
  const long length = crypto().BIO_ctrl(bio, BIO_CTRL_INFO, 0, &data);
  return length > 0 ? std::string(data, static_cast<std::size_t>(length)) : std::string();
}

Result<void> write_private(const std::filesystem::path& path, const std::string& pem) {
  std::error_code ec;
  if (path.has_parent_path()) {
    std::filesystem::create_directories(path.parent_path(), ec);
    if (ec) return std::unexpected(ServiceError(ec));
  }
  std::filesystem::path partial = path;
  partial.replace_extension("pem.part");
  // A part file left behind, or a link planted there, is dropped, never written through: the
  // key goes only into a file made here, owner-only so it is never readable by others, not
  // even while written.
  auto fd = tervane_io::Descriptor::replace(partial, 0600);
  if (!fd) return std::unexpected(ServiceError(fd.error()));
  const auto fail = [](int error) {
    return std::unexpected(ServiceError(std::error_code(error, std::generic_category())));
  };
  // The umask may have taken the owner's own bits.
  if (::fchmod(fd->get(), 0600) != 0) return fail(errno);
  std::size_t written = 0;
  while (written < pem.size()) {
    const ssize_t n = ::write(fd->get(), pem.data() + written, pem.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return fail(n < 0 ? errno : EIO);
    written += static_cast<std::size_t>(n);
  }
  if (::fsync(fd->get()) != 0) return fail(errno);
  if (auto closed = fd->close()) return std::unexpected(ServiceError(closed));
  std::filesystem::rename(partial, path, ec);
  if (ec) return std::unexpected(ServiceError(ec));
  return {};
}

}  // namespace

Signer::Signer(std::unique_ptr<Key> key, std::string public_pem)
    : key_(std::move(key)), public_pem_(std::move(public_pem)) {}

Signer::~Signer() = default;

Result<std::shared_ptr<const Signer>> Signer::from_key(std::unique_ptr<Key> key) {
  BIO* bio = crypto().BIO_new(crypto().BIO_s_mem());
  if (bio == nullptr) return std::unexpected(io_other("the public key could not be encoded"));
  if (crypto().PEM_write_bio_PUBKEY(bio, key->pkey) != 1) {
    crypto().BIO_free(bio);
    return std::unexpected(io_other("the public key could not be encoded"));
  }
  std::string pem = bio_text(bio);
  crypto().BIO_free(bio);
  return std::shared_ptr<const Signer>(new Signer(std::move(key), std::move(pem)));
}

Result<std::shared_ptr<const Signer>> Signer::from_private_pem(std::string_view pem) {
  if (auto loaded = crypto_loaded(); !loaded) return std::unexpected(loaded.error());
  BIO* bio = crypto().BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
  if (bio == nullptr) return std::unexpected(io_other("the key could not be read"));
  // Only the PKCS#8 form ("PRIVATE KEY") is the file's format.
  EVP_PKEY* pkey = nullptr;
  if (pem.find("-----BEGIN PRIVATE KEY-----") != std::string_view::npos) {
    pkey = crypto().PEM_read_bio_PrivateKey(bio, nullptr, no_passphrase, nullptr);
  }
  crypto().BIO_free(bio);
  if (pkey == nullptr || crypto().EVP_PKEY_get_base_id(pkey) != EVP_PKEY_RSA) {
    crypto().EVP_PKEY_free(pkey);
    crypto().ERR_clear_error();
    return std::unexpected(ServiceError::io("the key file holds no RSA private key"));
  }
  auto key = std::make_unique<Key>();
  key->pkey = pkey;
  return from_key(std::move(key));
}

Result<std::shared_ptr<const Signer>> Signer::load_or_create(const std::filesystem::path& path, std::size_t bits) {
  if (auto loaded = crypto_loaded(); !loaded) return std::unexpected(loaded.error());
  {
    std::ifstream in(path, std::ios::binary);
    if (in) {
      WipedText stored{std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>())};
      if (!in.bad()) {
        if (auto signer = from_private_pem(stored.text)) return signer;
      }
    }
  }
  auto key = std::make_unique<Key>();
  // EVP_RSA_gen(bits), a macro over the variadic call.
  key->pkey = crypto().EVP_PKEY_Q_keygen(nullptr, nullptr, "RSA", static_cast<std::size_t>(bits));
  if (key->pkey == nullptr) return std::unexpected(io_other("the key could not be generated"));
  WipedText pem;
  {
    BIO* bio = crypto().BIO_new(crypto().BIO_s_mem());
    if (bio == nullptr ||
        crypto().PEM_write_bio_PrivateKey(bio, key->pkey, nullptr, nullptr, 0, nullptr, nullptr) != 1) {
      crypto().BIO_free(bio);
      return std::unexpected(io_other("the key could not be encoded"));
    }
    char* data = nullptr;
    const long length = crypto().BIO_ctrl(bio, BIO_CTRL_INFO, 0, &data);
    pem.text.assign(data, static_cast<std::size_t>(std::max(length, 0L)));
    // The BIO's own buffer held the key too.
    if (length > 0) crypto().OPENSSL_cleanse(data, static_cast<std::size_t>(length));
    crypto().BIO_free(bio);
  }
  if (auto written = write_private(path, pem.text); !written) return std::unexpected(written.error());
  return from_key(std::move(key));
}

Result<std::string> Signer::sign(std::string_view data) const {
  EVP_MD_CTX* context = crypto().EVP_MD_CTX_new();
  std::vector<unsigned char> signature;
  bool signed_ok = false;
  if (context != nullptr &&
      crypto().EVP_DigestSignInit(context, nullptr, crypto().EVP_sha1(), nullptr, key_->pkey) == 1) {
    std::size_t length = 0;
    const auto* bytes = reinterpret_cast<const unsigned char*>(data.data());
    if (crypto().EVP_DigestSign(context, nullptr, &length, bytes, data.size()) == 1) {
      signature.resize(length);
      if (crypto().EVP_DigestSign(context, signature.data(), &length, bytes, data.size()) == 1) {
        signature.resize(length);
        signed_ok = true;
      }
    }
  }
  crypto().EVP_MD_CTX_free(context);
  if (!signed_ok) {
    crypto().ERR_clear_error();
    return std::unexpected(ServiceError::unexpected("signature operation failed"));
  }
  return tervane_io::encode_base64(signature);
}

}  // namespace tervane_core::appearance::skin
