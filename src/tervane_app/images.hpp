// The image client: fetches the bytes of web pictures for the picture caches on a transport of
// its own (one driving thread, "tervane-images"), so picture traffic never takes the core's
// threads. Every request is a plain GET with the user agent "Tervanex/0.2.4" and a time limit
// (30 s unless a test sets another).
//
// The addresses come from catalogue data, so only http and https addresses are fetched, for
// the request and every redirect (at most 10), and none on this computer or the player's network
// (checked on the resolved address before each connection); no cookies are kept; a body past
// 32 MiB is refused, by its declared length or while it is read.
//
//   auto client = ImageClient::create();                 // shared_ptr, or the reason it failed
//   tervane_ui::pictures::use_fetch(*client);
//
// Any thread; requests block their caller and may run in parallel.
#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tervane_transfer/addresses.hpp"
#include "tervane_ui/pictures/picture_cache.hpp"

namespace tervane_transfer {
class HttpTransport;
}

namespace tervane_app::images {

inline constexpr std::string_view user_agent = "Tervanex/0.2.4";
inline constexpr std::size_t body_limit = std::size_t{32} << 20;

struct Options {
  std::chrono::milliseconds limit{std::chrono::seconds(30)};
  std::optional<std::filesystem::path> ca_file;  // tests trust their own authority
  // Tests let their loopback peers through, or mark one as outside.
  tervane_transfer::AddressRule addresses{.mode = tervane_transfer::AddressRule::Mode::Everything};
};

// What a request gives back: the status and the whole body.
struct Response {
  std::uint16_t status = 0;
  std::vector<std::uint8_t> body;
};

class ImageClient final : public tervane_ui::pictures::Fetch {
 public:
  [[nodiscard]] static std::expected<std::shared_ptr<ImageClient>, std::string> create(Options options = {});
  ~ImageClient() override;

  // A status such as 404 is a response; the error is "image request failed: …".
  [[nodiscard]] std::expected<Response, std::string> send(std::string_view address) const;
  // The picture's bytes for the cache: 2xx only.
  std::expected<std::vector<std::uint8_t>, tervane_ui::pictures::LoadError> get(const std::string& address) override;

 private:
  ImageClient(std::unique_ptr<tervane_transfer::HttpTransport> transport, Options options);

  std::unique_ptr<tervane_transfer::HttpTransport> transport_;
  Options options_;
};

}  // namespace tervane_app::images
