#include "tervane_core/appearance/skin/session.hpp"

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

#include "tervane_core/appearance/skin/url_parts.hpp"
#include "tervane_io/base64.hpp"
#include "tervane_json/json.hpp"
#include "tervane_json/value.hpp"
#include "tervane_runtime/thread_annotations.hpp"
#include "tervane_transfer/addresses.hpp"
#include "tervane_transfer/url.hpp"

namespace tervane_core::appearance::skin::session {

namespace {

using tervane_transfer::addresses_of;
using tervane_transfer::reach_of;

bool is_literal(std::string_view host) { return tervane_transfer::literal_address(host).has_value(); }

std::expected<UrlParts, SkinError> http_parts(std::string_view address) {
  auto parts = url_parts(address);
  if (!parts || (parts->scheme != "https" && parts->scheme != "http") || parts->host.empty() || parts->user) {
    return std::unexpected(SkinError::address(std::string(address)));
  }
  return std::move(*parts);
}

bool redirect(std::uint16_t status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// Hops a named address may take before it answers.
constexpr int redirect_limit = 10;

std::expected<std::vector<std::uint8_t>, SkinError> read_answer(tervane_transfer::TransportResponse response,
                                                                std::size_t limit) {
  const std::uint16_t status = response.status;
  if (status == 404 || status == 204) return std::vector<std::uint8_t>{};
  if (status < 200 || status > 299) return std::unexpected(SkinError::unreachable("HTTP " + std::to_string(status)));
  tervane_transfer::Body body = std::move(response).into_body();
  std::vector<std::uint8_t> out;
  // Checked in the body, not the loop's head, where tidy loses the check.
  for (;;) {
    auto chunk = body.next();
    if (!chunk) break;
    const auto& piece = *chunk;
    if (!piece) return std::unexpected(SkinError::unreachable(piece.error().message));
    if (piece->size() > limit - out.size()) return std::unexpected(SkinError::answer("answer exceeds size limit"));
    out.insert(out.end(), piece->begin(), piece->end());
  }
  return out;
}

}  // namespace

std::expected<std::vector<std::uint8_t>, SkinError> read(const tervane_transfer::Transport& transport,
                                                         std::string_view address, std::size_t limit) {
  if (auto parts = http_parts(address); !parts) return std::unexpected(parts.error());
  auto response = transport.get(address).wait();
  if (!response) return std::unexpected(SkinError::unreachable(response.error().message));
  return read_answer(std::move(*response), limit);
}

std::optional<std::vector<std::string>> resolve_host(const std::string& host) {
  return tervane_transfer::resolve_host(host);
}

std::expected<std::vector<std::string>, SkinError> check_named_at(std::string_view server, std::string_view address,
                                                                  const Resolver& resolve) {
  const auto own = http_parts(server);
  if (!own) return std::unexpected(own.error());
  const auto parts = http_parts(address);
  if (!parts) return std::unexpected(parts.error());
  const bool own_host = parts->host == own->host;
  const auto found = addresses_of(parts->host, resolve);
  const auto reach = found ? reach_of(*found) : std::nullopt;
  if (!found || !reach) return std::unexpected(SkinError::unreachable("could not resolve host: " + parts->host));
  std::vector<std::string> pin = is_literal(parts->host) ? std::vector<std::string>{} : *found;
  if (*reach == 0) return pin;
  unsigned allowed = *reach;
  if (!own_host) {
    const auto own_found = addresses_of(own->host, resolve);
    allowed = own_found ? reach_of(*own_found).value_or(0) : 0;
  }
  if ((*reach & ~allowed) != 0) return std::unexpected(SkinError::address(std::string(address)));
  return pin;
}

std::expected<void, SkinError> check_named(std::string_view server, std::string_view address) {
  auto checked = check_named_at(server, address, resolve_host);
  if (!checked) return std::unexpected(std::move(checked.error()));
  return {};
}

struct NamedTransport::State {
  std::shared_ptr<const tervane_transfer::Transport> inner;
  std::string server;
  Resolver resolve;
  tervane_runtime::Mutex mutex;
  std::optional<SkinError> refusal TERVANE_GUARDED_BY(mutex);

  // The failure a stopped request ends with; the reason is kept for `refusal`.
  tervane_transfer::TransportError refuse(SkinError reason) {
    tervane_transfer::TransportError error{reason.message(), false};
    const tervane_runtime::MutexLock lock(mutex);
    if (!refusal) refusal = std::move(reason);
    return error;
  }
};

namespace {

// Follows the redirects of one request, each new address checked before it is asked.
class NamedSource final : public tervane_transfer::ResponseSource {
 public:
  NamedSource(std::shared_ptr<NamedTransport::State> state, std::string address,
              tervane_transfer::PendingResponse first)
      : state_(std::move(state)), address_(std::move(address)), pending_(std::move(first)) {}

  std::optional<tervane_transfer::TransportResult> poll() override {
    for (;;) {
      auto answer = pending_.poll();
      if (!answer || !*answer) return answer;
      const auto location = (*answer)->header("location");
      if (!redirect((*answer)->status) || !location) return answer;
      if (hops_ == redirect_limit)
        return std::unexpected(tervane_transfer::TransportError{"too many redirects", false});
      auto next = tervane_transfer::resolve_url(address_, *location);
      if (!next) return std::unexpected(state_->refuse(SkinError::address(std::string(*location))));
      ++hops_;
      address_ = std::move(next->text);
      auto checked = check_named_at(state_->server, address_, state_->resolve);
      if (!checked) return std::unexpected(state_->refuse(checked.error()));
      tervane_transfer::HttpRequest request;
      request.url = address_;
      request.pinned_addresses = std::move(*checked);
      pending_ = state_->inner->send_no_redirect(std::move(request));
      pending_.set_waker(waker_);
    }
  }

  void set_waker(std::function<void()> wake) override {
    waker_ = wake;
    pending_.set_waker(std::move(wake));
  }

 private:
  std::shared_ptr<NamedTransport::State> state_;
  std::string address_;
  tervane_transfer::PendingResponse pending_;
  std::function<void()> waker_;
  int hops_ = 0;
};

}  // namespace

NamedTransport::NamedTransport(std::shared_ptr<const tervane_transfer::Transport> inner, std::string server,
                               Resolver resolve)
    : state_(std::make_shared<State>()) {
  state_->inner = std::move(inner);
  state_->server = std::move(server);
  state_->resolve = std::move(resolve);
}

tervane_transfer::PendingResponse NamedTransport::start(tervane_transfer::HttpRequest request) const {
  auto checked = check_named_at(state_->server, request.url, state_->resolve);
  if (!checked) return tervane_transfer::PendingResponse::ready(std::unexpected(state_->refuse(checked.error())));
  request.pinned_addresses = std::move(*checked);
  if (!request.follow_redirects) return state_->inner->start(std::move(request));
  std::string address = request.url;
  auto first = state_->inner->send_no_redirect(std::move(request));
  return tervane_transfer::PendingResponse(std::make_unique<NamedSource>(state_, std::move(address), std::move(first)));
}

std::optional<SkinError> NamedTransport::refusal() const {
  const tervane_runtime::MutexLock lock(state_->mutex);
  return state_->refusal;
}

std::expected<std::vector<std::uint8_t>, SkinError> read_named(const tervane_transfer::Transport& transport,
                                                               std::string_view server, std::string_view address,
                                                               std::size_t limit) {
  // The caller keeps `transport` alive for the whole read.
  const NamedTransport named(std::shared_ptr<const tervane_transfer::Transport>(std::shared_ptr<void>(), &transport),
                             std::string(server));
  auto response = named.get(address).wait();
  if (!response) {
    if (auto refused = named.refusal()) return std::unexpected(std::move(*refused));
    return std::unexpected(SkinError::unreachable(response.error().message));
  }
  return read_answer(std::move(*response), limit);
}

std::expected<ProfileTextures, SkinError> profile_textures(std::string_view body, const accounts::ProfileId& id) {
  ProfileTextures worn;
  const auto document = tervane_json::parse(body);
  if (!document) return std::unexpected(SkinError::answer("profile is not JSON"));
  const tervane_json::ValueRef profile = document->ref();
  const auto their_id = profile.find("id");
  const auto their_text = their_id ? their_id->as_string() : std::nullopt;
  std::optional<accounts::ProfileId> parsed;
  if (their_text) {
    if (auto read = accounts::ProfileId::parse(*their_text)) parsed = *read;
  }
  if (!parsed || *parsed != id) return std::unexpected(SkinError::answer("profile belongs to another account"));
  const auto properties = profile.find("properties");
  if (!properties || !properties->is_array()) return worn;
  std::optional<std::string_view> value;
  for (std::size_t i = 0; i < properties->size(); ++i) {
    const auto property = properties->at(i);
    const auto name = property.find("name");
    if (!name || name->as_string() != std::optional<std::string_view>("textures")) continue;
    const auto found = property.find("value");
    if (found) value = found->as_string();
    break;
  }
  if (!value) return worn;
  const auto decoded = tervane_io::decode_base64(*value);
  if (!decoded) return std::unexpected(SkinError::answer("textures are not base64"));
  const auto textures =
      tervane_json::parse(std::string_view(reinterpret_cast<const char*>(decoded->data()), decoded->size()));
  if (!textures) return std::unexpected(SkinError::answer("textures are not JSON"));
  const auto container = textures->ref().find("textures");
  const auto skin = container ? container->find("SKIN") : std::nullopt;
  const auto cape = container ? container->find("CAPE") : std::nullopt;
  if (skin) {
    const auto metadata = skin->find("metadata");
    const auto model = metadata ? metadata->find("model") : std::nullopt;
    if (model && model->as_string() == std::optional<std::string_view>("slim")) worn.model = SkinModel::Slim;
  }
  const auto url_of = [](const std::optional<tervane_json::ValueRef>& texture) -> std::optional<std::string> {
    if (!texture) return std::nullopt;
    const auto url = texture->find("url");
    if (!url || !url->as_string()) return std::nullopt;
    return std::string(*url->as_string());
  };
  worn.skin_url = url_of(skin);
  worn.cape_url = url_of(cape);
  return worn;
}

}  // namespace tervane_core::appearance::skin::session
