#include "tervane_transfer/url.hpp"

#include <gtest/gtest.h>

namespace tervane_transfer {
namespace {

TEST(Url, parses_an_address_into_lower_case_scheme_and_host_and_its_written_parts) {
  auto url = parse_url("HTTPS://User:pw@Example.ORG:8443/a/../b?x=1#top");
  ASSERT_TRUE(url) << url.error();
  EXPECT_EQ(url->scheme, "https");
  EXPECT_EQ(url->host, "example.org");
  EXPECT_EQ(url->port, "8443");
  EXPECT_EQ(url->port_number(), 8443);
  EXPECT_EQ(url->path, "/b");
  EXPECT_EQ(url->query, "x=1");
  EXPECT_EQ(url->fragment, "top");
  EXPECT_EQ(url->user, "User");
  EXPECT_EQ(url->password, "pw");

  auto plain = parse_url("http://example.org");
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->path, "/");
  EXPECT_EQ(plain->port, std::nullopt);
  EXPECT_EQ(plain->port_number(), 80);
  EXPECT_FALSE(plain->user);
  EXPECT_EQ(parse_url("https://example.org:443/")->explicit_port(), std::nullopt);
  EXPECT_EQ(parse_url("https://example.org:80/")->explicit_port(), "80");
}

TEST(Url, refuses_what_is_not_an_absolute_address_unless_asked) {
  const std::string_view bad_addresses[] = {"", "/relative/path", "https://exa mple.org/",
                                            std::string_view("https://a.org/\0x", 16)};
  for (std::string_view bad : bad_addresses) {
    EXPECT_FALSE(parse_url(bad)) << bad;
  }
  EXPECT_FALSE(parse_url("mystery://host/x"));
  EXPECT_EQ(parse_url("mystery://Host/x", {.any_scheme = true})->host, "host");
  EXPECT_EQ(parse_url("https://a.org/two words", {.encode = true})->path, "/two%20words");
}

TEST(Url, resolves_references_against_a_base) {
  const std::string base = "https://a.org:8443/dir/page?q=1";
  EXPECT_EQ(resolve_url(base, "other")->text, "https://a.org:8443/dir/other");
  EXPECT_EQ(resolve_url(base, "/root")->text, "https://a.org:8443/root");
  EXPECT_EQ(resolve_url(base, "//b.org/x")->text, "https://b.org/x");
  EXPECT_EQ(resolve_url(base, "http://c.org/y")->text, "http://c.org/y");
  EXPECT_FALSE(resolve_url("not a base", "x"));
}

TEST(Url, origins_and_hosts_compare_addresses_that_reach_the_same_server) {
  EXPECT_EQ(origin_of("https://A.org/x"), "https://a.org:443");
  EXPECT_EQ(origin_of("https://a.org:443/y"), origin_of("https://a.org/z"));
  EXPECT_NE(origin_of("http://a.org/"), origin_of("https://a.org/"));
  EXPECT_NE(origin_of("https://a.org:8443/"), origin_of("https://a.org/"));
  EXPECT_EQ(origin_of("file:///etc/passwd"), std::nullopt);
  EXPECT_EQ(origin_of("garbage"), std::nullopt);
  EXPECT_EQ(host_of("https://Sub.Example.org/x"), "sub.example.org");
  EXPECT_EQ(host_of("no host"), std::nullopt);
}

// A numeric host written with escapes names the same server as one written plainly: the parts,
// origin and host are those of the address the text sends a request to.
TEST(Url, an_escaped_numeric_host_is_read_as_the_address_it_reaches) {
  const struct {
    std::string_view written;
    std::string_view host;
  } cases[] = {
      {"http://%31%32%37.1/x", "127.0.0.1"},
      {"http://%30x7f.1/", "127.0.0.1"},
      {"HTTP:/%31", "0.0.0.1"},
  };
  for (const auto& [written, host] : cases) {
    auto url = parse_url(written);
    ASSERT_TRUE(url) << written;
    EXPECT_EQ(url->host, host) << written;
    EXPECT_EQ(parse_url(url->text)->host, host) << written;
    EXPECT_EQ(host_of(written), host) << written;
    EXPECT_EQ(origin_of(written), "http://" + std::string(host) + ":80") << written;
  }
  EXPECT_EQ(resolve_url("https://a.org/", "//%31%32%37.1/y")->host, "127.0.0.1");
  EXPECT_EQ(normalize_http_url("http://%31%32%37.1/"), "http://127.0.0.1/");
}

TEST(Url, normalises_http_addresses_only) {
  EXPECT_EQ(normalize_http_url("HTTPS://Example.org:443/a/./b/../c"), "https://example.org/a/c");
  EXPECT_EQ(normalize_http_url("http://example.org"), "http://example.org/");
  EXPECT_EQ(normalize_http_url("http://example.org/two words"), "http://example.org/two%20words");
  EXPECT_EQ(normalize_http_url("ftp://example.org/"), std::nullopt);
  EXPECT_EQ(normalize_http_url("example.org"), std::nullopt);
}

TEST(Url, form_encoding_keeps_only_unreserved_bytes_and_decodes_back) {
  EXPECT_EQ(form_encode("Az09*-._ ~/%é"), "Az09*-._+%7E%2F%25%C3%A9");
  EXPECT_EQ(form_encode({{"grant type", "a&b"}, {"scope", "x=y"}}), "grant+type=a%26b&scope=x%3Dy");
  EXPECT_EQ(form_encode(std::vector<std::pair<std::string, std::string>>{}), "");
  EXPECT_EQ(form_decode("Az09*-._+%7E%2F%25%C3%A9"), "Az09*-._ ~/%é");
  EXPECT_EQ(form_decode("bad%zz%4"), "bad%zz%4");
  EXPECT_EQ(form_decode("%41"), "A");
}

}  // namespace
}  // namespace tervane_transfer
