/*
 * Drives random_client_token through its three cases: a fixed token, a seeded source and a source
 * that fails.
 */
#include "tervane_core/accounts_service/third_party.hpp"

#include <gtest/gtest.h>

namespace tervane_core::accounts_service::third_party {
namespace {

// Fails on every call, so the refusal can be tested without depending on the system source.
class BrokenRandom final : public RandomSource {
 public:
  RandomResult<void> fill(std::span<std::byte>) override { return std::unexpected(RandomError{"no entropy", {}}); }
};

TEST(ClientToken, a_fixed_token_is_kept_a_random_one_is_32_hex_digits_and_a_broken_source_refuses) {
  EXPECT_EQ(*random_client_token("fixed"), "fixed");
  SeededRandom seeded(7);
  auto token = random_client_token(std::nullopt, seeded);
  ASSERT_TRUE(token);
  EXPECT_EQ(token->size(), 32u);
  EXPECT_EQ(token->find_first_not_of("0123456789abcdef"), std::string::npos);

  BrokenRandom broken;
  auto refused = random_client_token(std::nullopt, broken);
  ASSERT_FALSE(refused);
  // The source's own message ends up last, behind the wording used for an unreachable server.
  EXPECT_EQ(refused.error().message(),
            "could not reach the authentication server: no source of randomness: no entropy");
}

}  // namespace
}  // namespace tervane_core::accounts_service::third_party
