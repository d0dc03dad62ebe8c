/*
 * Makes a self-signed CA certificate and a server certificate signed by it, with a fresh EC key
 * for each, and keeps the results both as PEM text and as files in a TempDir. make_certificate()
 * handles both kinds, depending on whether an issuer is passed. The CA has to come first, because
 * its key signs the leaf and its subject name becomes the leaf's issuer. check() turns a failed
 * OpenSSL call into an exception.
 */
#include "tervane_testkit/test_authority.hpp"

#include <stdexcept>
#include <string>

#include <arpa/inet.h>
#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include "tervane_testkit/temp_dir.hpp"

namespace tervane_testkit {
namespace {

// Lets a unique_ptr release the key when a later check() throws.
struct KeyFree {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct CertFree {
  void operator()(X509* cert) const { X509_free(cert); }
};
struct BioFree {
  void operator()(BIO* bio) const { BIO_free(bio); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;
using Cert = std::unique_ptr<X509, CertFree>;
using Bio = std::unique_ptr<BIO, BioFree>;

[[noreturn]] void fail(const std::string& what) {
  std::string detail;
  // ERR_get_error takes the oldest queued error, which is usually nearest the cause. An empty
  // queue gives 0, and the message then goes without detail.
  if (unsigned long code = ERR_get_error(); code != 0) {
    char text[256];
    ERR_error_string_n(code, text, sizeof text);
    detail = std::string(": ") + text;
  }
  // Drops the remaining errors, so a later failure does not report a stale one.
  ERR_clear_error();
  throw std::runtime_error("test authority: could not " + what + detail);
}

// `what` completes the phrase "could not ...", so it has to start with a verb.
void check(bool ok, const std::string& what) {
  if (!ok) {
    fail(what);
  }
}

Key make_key() {
  Key key(EVP_EC_gen("P-256"));
  check(key != nullptr, "generate an EC key");
  return key;
}

void add_extension(X509* cert, X509V3_CTX* context, int nid, const std::string& value) {
  X509_EXTENSION* extension = X509V3_EXT_nconf_nid(nullptr, context, nid, value.c_str());
  check(extension != nullptr, "build certificate extension " + value);
  // X509_add_ext stores a copy and -1 appends it at the end. The local extension is therefore
  // freed in both cases, and before the check that may throw.
  const bool added = X509_add_ext(cert, extension, -1) == 1;
  X509_EXTENSION_free(extension);
  check(added, "add certificate extension " + value);
}

// Edits the name in place. The first -1 tells OpenSSL to measure the text itself, the second
// appends the entry, and 0 makes it a component of its own.
void set_common_name(X509_NAME* name, const std::string& common_name) {
  check(X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("Tervanex tests"),
                                   -1, -1, 0) == 1,
        "set the organisation name");
  check(X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                   reinterpret_cast<const unsigned char*>(common_name.c_str()), -1, -1, 0) == 1,
        "set the common name");
}

// `issuer` and `issuer_key` are null for the self-signed authority.
Cert make_certificate(EVP_PKEY* key, const std::string& common_name, X509* issuer, EVP_PKEY* issuer_key,
                      const std::string& alt_names) {
  Cert cert(X509_new());
  check(cert != nullptr, "allocate a certificate");
  // The field counts from zero, so 2 means version 3, the version that allows extensions.
  check(X509_set_version(cert.get(), 2) == 1, "set the certificate version");

  // A random serial keeps clients from confusing certificates of two authorities made in one run.
  unsigned char serial_bytes[16];
  check(RAND_bytes(serial_bytes, sizeof serial_bytes) == 1, "draw a serial number");
  // DER puts a zero byte before a positive number whose top bit is set, so clearing that bit keeps
  // the serial within 16 bytes.
  serial_bytes[0] &= 0x7f;
  BIGNUM* serial = BN_bin2bn(serial_bytes, sizeof serial_bytes, nullptr);
  check(serial != nullptr && BN_to_ASN1_INTEGER(serial, X509_get_serialNumber(cert.get())) != nullptr,
        "set the serial number");
  BN_free(serial);

  // Valid from an hour ago, so a clock a little behind does not refuse it.
  check(X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600) != nullptr, "set the start of validity");
  check(X509_gmtime_adj(X509_getm_notAfter(cert.get()), 7L * 24 * 3600) != nullptr, "set the end of validity");
  check(X509_set_pubkey(cert.get(), key) == 1, "set the public key");

  set_common_name(X509_get_subject_name(cert.get()), common_name);
  // A self-signed certificate is its own issuer, which is why the subject name has to be set
  // before it is copied as the issuer name.
  X509* signer = issuer != nullptr ? issuer : cert.get();
  check(X509_set_issuer_name(cert.get(), X509_get_subject_name(signer)) == 1, "set the issuer name");

  X509V3_CTX context;
  X509V3_set_ctx_nodb(&context);
  // Gives the extension builder the issuer and the subject, from which the key identifiers below
  // are derived.
  X509V3_set_ctx(&context, signer, cert.get(), nullptr, nullptr, 0);
  // "hash" computes the identifier from the certificate's public key, so the key must already be
  // set.
  add_extension(cert.get(), &context, NID_subject_key_identifier, "hash");
  if (issuer == nullptr) {
    add_extension(cert.get(), &context, NID_basic_constraints, "critical,CA:TRUE");
    add_extension(cert.get(), &context, NID_key_usage, "critical,keyCertSign,cRLSign");
  } else {
    // Takes over the issuer's subject key identifier, and "always" makes this fail if there is
    // none. The CA has one from the line above.
    add_extension(cert.get(), &context, NID_authority_key_identifier, "keyid:always");
    add_extension(cert.get(), &context, NID_basic_constraints, "critical,CA:FALSE");
    add_extension(cert.get(), &context, NID_key_usage, "critical,digitalSignature");
    add_extension(cert.get(), &context, NID_ext_key_usage, "serverAuth");
    add_extension(cert.get(), &context, NID_subject_alt_name, alt_names);
  }

  // Signing comes last because the signature covers the fields set before it. X509_sign returns
  // the signature's size, so success is a positive number, not 1.
  check(X509_sign(cert.get(), issuer_key != nullptr ? issuer_key : key, EVP_sha256()) > 0, "sign the certificate");
  return cert;
}

// The data pointer refers to the BIO's own buffer, which has no terminating zero, so the text is
// copied by length before the BIO is freed.
std::string bio_text(BIO* bio) {
  char* data = nullptr;
  const long size = BIO_get_mem_data(bio, &data);
  return std::string(data, static_cast<std::size_t>(size));
}

std::string certificate_pem(X509* cert) {
  Bio bio(BIO_new(BIO_s_mem()));
  check(bio != nullptr && PEM_write_bio_X509(bio.get(), cert) == 1, "write a certificate as PEM");
  return bio_text(bio.get());
}

std::string private_key_pem(EVP_PKEY* key) {
  Bio bio(BIO_new(BIO_s_mem()));
  // No cipher is passed, so the key is written without a passphrase.
  check(bio != nullptr && PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr) == 1,
        "write a private key as PEM");
  return bio_text(bio.get());
}

std::string alt_names_of(const std::vector<std::string>& names) {
  std::string joined;
  for (const auto& name : names) {
    unsigned char address[16];
    const bool ip = inet_pton(AF_INET, name.c_str(), address) == 1 || inet_pton(AF_INET6, name.c_str(), address) == 1;
    if (!joined.empty()) {
      joined += ',';
    }
    joined += (ip ? "IP:" : "DNS:") + name;
  }
  return joined;
}

}  // namespace

TestAuthority::TestAuthority(std::vector<std::string> names) : dir_(std::make_unique<TempDir>("tervane-authority")) {
  // Checked before names.front() below, which needs at least one element. The throw also removes
  // the folder, as `dir_` is already built.
  if (names.empty()) {
    throw std::runtime_error("test authority: the leaf certificate needs at least one name");
  }
  Key ca_key = make_key();
  Cert ca = make_certificate(ca_key.get(), "Tervanex test authority", nullptr, nullptr, {});
  Key leaf_key = make_key();
  // The first name doubles as the leaf's common name.
  Cert leaf = make_certificate(leaf_key.get(), names.front(), ca.get(), ca_key.get(), alt_names_of(names));

  ca_pem_ = certificate_pem(ca.get());
  // A TLS server presents its own certificate first and then the issuer's, so the order matters.
  cert_pem_ = certificate_pem(leaf.get()) + ca_pem_;
  key_pem_ = private_key_pem(leaf_key.get());
  ca_file_ = dir_->write("ca.pem", ca_pem_);
  cert_file_ = dir_->write("server-chain.pem", cert_pem_);
  key_file_ = dir_->write("server-key.pem", key_pem_);
}

// Defaulted here, where TempDir is a complete type; destroying `dir_` deletes the PEM files.
TestAuthority::~TestAuthority() = default;

}  // namespace tervane_testkit
