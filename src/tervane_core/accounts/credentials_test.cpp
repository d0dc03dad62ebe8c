/*
 * Puts credential stores through one shared round-trip routine, then pins down how stored sign-ins
 * look as text. The routine runs against the in-memory store and, when an environment variable
 * selects it, against the system keyring, so both must agree on missing entries, overwrites and
 * odd characters. The remaining tests write raw text under a key and load it back through the
 * typed records, which separates a missing entry, a damaged entry and a failing store. Each test
 * builds its own store object, but keyring entries outlive that object, so those tests erase what
 * they wrote.
 */
#include "tervane_core/accounts/credentials.hpp"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

namespace tervane_core::accounts {
namespace {

// Mixes quotes, a backslash and UTF-8 sequences of two, three and four bytes. A hex escape
// swallows every hex digit that follows, so the letter right after \xbc must not be one of a to f.
constexpr const char* tricky = "a \"quoted\" \\ back\xc3\xbcslash \xe5\x90\x8d \xf0\x9f\x94\x91";

// Turns a failed result into nullopt, the same value as a missing entry. The EXPECT_TRUE is what
// tells them apart: it marks the test failed even if the caller's comparison then succeeds.
template <class T>
std::optional<T> found(const std::expected<std::optional<T>, AuthError>& result) {
  EXPECT_TRUE(result) << (result ? "" : result.error().message());
  return result ? *result : std::nullopt;
}

// The same property for every store: what a missing entry, an overwrite and odd text do.
void check_round_trips(CredentialStore& store) {
  // These lookups need a store that does not hold the keys yet; a leftover entry from an earlier
  // run would fail here.
  EXPECT_EQ(found(store.get(credential_probe_key)), std::optional<std::string>());
  EXPECT_EQ(found(store.get("msa:missing")), std::optional<std::string>());
  // Erasing a key that was never set counts as success.
  EXPECT_TRUE(store.erase("msa:missing"));

  ASSERT_TRUE(store.set("msa:one", tricky));
  EXPECT_EQ(found(store.get("msa:one")), std::optional<std::string>(tricky));
  ASSERT_TRUE(store.set("msa:one", "second"));
  EXPECT_EQ(found(store.get("msa:one")), std::optional<std::string>("second"));
  // The second key holds a colon, an at sign and slashes, and writing it must leave the first
  // entry alone.
  ASSERT_TRUE(store.set("ali:two@https://skins.example/api/", "other"));
  EXPECT_EQ(found(store.get("msa:one")), std::optional<std::string>("second"));

  // Saving goes to a key that already holds plain text, so this also covers replacing it with a
  // record.
  StoredLogin login{tricky, "access \xc3\xa9\"", 1'900'000'000};
  ASSERT_TRUE(login.save(store, "msa:one"));
  EXPECT_EQ(found(StoredLogin::load(store, "msa:one")), std::optional<StoredLogin>(login));

  ASSERT_TRUE(store.erase("msa:one"));
  EXPECT_EQ(found(store.get("msa:one")), std::optional<std::string>());
  EXPECT_EQ(found(store.get("ali:two@https://skins.example/api/")), std::optional<std::string>("other"));
  ASSERT_TRUE(store.erase("ali:two@https://skins.example/api/"));
}

TEST(MemoryCredentials, behaves_as_a_keyring) {
  MemoryCredentials store;
  check_round_trips(store);
}

TEST(StoredLogin, is_written_compactly_in_member_order) {
  MemoryCredentials store;
  // The extra parentheses keep the preprocessor from splitting the braced list at its commas into
  // several macro arguments.
  ASSERT_TRUE((StoredLogin{"r\"", "a", 5}.save(store, "k")));
  EXPECT_EQ(found(store.get("k")),
            std::optional<std::string>(R"({"refresh_token":"r\"","access_token":"a","expires_at":5})"));

  // The properties go in as z, b and come out as b, z: they are written in key order, not
  // insertion order.
  ASSERT_TRUE((StoredYggdrasil{"c", "a", {{"z", "1"}, {"b", "2"}}}.save(store, "y")));
  EXPECT_EQ(
      found(store.get("y")),
      std::optional<std::string>(R"({"client_token":"c","access_token":"a","user_properties":{"b":"2","z":"1"}})"));
}

TEST(StoredLogin, refuses_damaged_entries_without_quoting_them) {
  struct Case {
    const char* text;
    bool readable;
  };
  // Member order, an unknown member and trailing blanks are accepted. A missing, negative,
  // fractional or repeated member is not, nor is text after the object. 18446744073709551616 is
  // 2^64, one more than an unsigned 64-bit integer can hold.
  for (auto [text, readable] :
       {Case{R"({"access_token":"a","refresh_token":"r","expires_at":1})", true},
        Case{R"({"refresh_token":"r","access_token":"a","expires_at":1,"later":[1]}  )", true},
        Case{R"({"refresh_token":"r","access_token":"a"})", false},
        Case{R"({"refresh_token":"r","access_token":"a","expires_at":-1})", false},
        Case{R"({"refresh_token":"r","access_token":"a","expires_at":1.5})", false},
        Case{R"({"refresh_token":"r","access_token":"a","expires_at":18446744073709551616})", false},
        Case{R"({"refresh_token":"r","refresh_token":"s","access_token":"a","expires_at":1})", false},
        Case{R"({"refresh_token":"r","access_token":"a","expires_at":1} x)", false}, Case{R"(["r","a",1])", false},
        Case{R"({"client_token":"c","access_token":"a"})", false}, Case{"", false}}) {
    MemoryCredentials store;
    ASSERT_TRUE(store.set("msa:x", text));
    auto loaded = StoredLogin::load(store, "msa:x");
    if (readable) {
      ASSERT_TRUE(loaded) << text;
      EXPECT_EQ((*loaded)->refresh_token, "r");
    } else {
      ASSERT_FALSE(loaded) << text;
      // Comparing the whole message proves that no part of the entry is quoted in it.
      EXPECT_EQ(loaded.error().message(),
                "the system credential store is not usable: the stored sign-in is unreadable");
      EXPECT_TRUE(store.get("msa:x").value()) << "the entry is kept";
    }
  }
}

TEST(StoredYggdrasil, properties_are_optional_but_must_be_texts) {
  MemoryCredentials store;
  ASSERT_TRUE(store.set("a", R"({"client_token":"c","access_token":"t"})"));
  auto loaded = StoredYggdrasil::load(store, "a");
  // Two layers are checked: the load succeeded, and an entry was there.
  ASSERT_TRUE(loaded && *loaded);
  EXPECT_TRUE((*loaded)->user_properties.empty());

  ASSERT_TRUE(store.set("b", R"({"client_token":"c","access_token":"t","user_properties":{"textures":5}})"));
  EXPECT_FALSE(StoredYggdrasil::load(store, "b"));
  EXPECT_EQ(found(StoredYggdrasil::load(store, "none")), std::optional<StoredYggdrasil>());
}

TEST(StoredLogin, passes_store_failures_through) {
  MemoryCredentials store;
  store.break_with("the keyring is locked");
  auto loaded = StoredLogin::load(store, "msa:x");
  ASSERT_FALSE(loaded);
  EXPECT_EQ(loaded.error().message(), "the system credential store is not usable: the keyring is locked");
  EXPECT_FALSE((StoredLogin{"r", "a", 1}.save(store, "msa:x")));
}

// The two suites below run against the real Secret Service: accounts/keyring_session.sh starts
// a private session bus with an unlocked gnome-keyring (mode "session"), or runs with no bus at
// all (mode "absent"). They are skipped in the ordinary run of this program.
bool keyring_mode(const char* mode) {
  // The null check must come first, since building a std::string from a null pointer is undefined.
  const char* value = std::getenv("TERVANE_KEYRING_TEST");
  return value != nullptr && std::string(value) == mode;
}

TEST(SystemKeyring, round_trips_against_gnome_keyring) {
  if (!keyring_mode("session")) GTEST_SKIP() << "run by keyring_session.sh";
  SystemCredentials store;
  check_round_trips(store);

  // The keyring files live in the script's temporary home: the secret is in none of them.
  const std::string marker = "plain-secret-5f0c2e";
  ASSERT_TRUE(store.set("msa:disk", marker));
  // Counted so that an empty directory cannot pass the search without a single file having been
  // read.
  std::size_t files = 0;
  for (const auto& file : std::filesystem::recursive_directory_iterator(std::getenv("HOME"))) {
    if (!file.is_regular_file()) continue;
    ++files;
    std::ifstream in(file.path(), std::ios::binary);
    // The parentheses around the first iterator stop this line from being parsed as a function
    // declaration.
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes.find(marker), std::string::npos) << file.path();
  }
  EXPECT_GT(files, 0u) << "the keyring wrote its file";
  EXPECT_TRUE(store.erase("msa:disk"));
}

TEST(SystemKeyringAbsent, reports_the_store_as_not_usable) {
  if (!keyring_mode("absent")) GTEST_SKIP() << "run by keyring_session.sh";
  SystemCredentials store;
  auto got = store.get("msa:x");
  // Has to be a fatal check, because calling error() on a result that holds a value is undefined.
  ASSERT_FALSE(got);
  EXPECT_EQ(got.error().kind(), AuthError::Kind::CredentialStore);
  EXPECT_TRUE(got.error().message().starts_with("the system credential store is not usable: "))
      << got.error().message();
  EXPECT_FALSE(got.error().detail().empty());
  EXPECT_FALSE(store.set("msa:x", "secret"));
  EXPECT_FALSE(store.erase("msa:x"));
}

}  // namespace
}  // namespace tervane_core::accounts
