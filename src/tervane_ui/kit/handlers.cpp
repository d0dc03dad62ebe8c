/*
 * Builds click handlers that do their work later and decides which addresses may leave the UI. The
 * handlers capture their arguments and, when run, check whether the receiving widget or the shared
 * retry state still lives. An address passes the refusal check first and then goes to one
 * process-wide opener, which can be swapped and put back.
 */
#include "tervane_ui/kit/handlers.hpp"

#include <QDesktopServices>
#include <QUrl>

#include <spdlog/spdlog.h>

#include "tervane_ui/i18n/texts.hpp"

namespace tervane_ui::kit {
namespace {

void desktop_open(std::string_view address) {
  // The view need not end in a null byte, so its length goes along. The parsing matches that of
  // `address_refusal`, so what was checked is what is opened.
  QDesktopServices::openUrl(
      QUrl(QString::fromUtf8(address.data(), static_cast<qsizetype>(address.size())), QUrl::StrictMode));
}

AddressOpener& opener() {
  static AddressOpener current = desktop_open;
  return current;
}

std::string_view refusal_text(AddressRefusal refusal) {
  switch (refusal) {
    case AddressRefusal::Malformed: return "it is not a well-formed address";
    case AddressRefusal::Scheme: return "only http and https addresses are opened";
    case AddressRefusal::NoHost: return "it names no host";
  }
  return "it was refused";
}

}  // namespace

std::function<void()> pick_path_into(platform::FilePanels& panels, std::string_view prompt, bool folders,
                                     QPointer<QWidget> receiver,
                                     std::function<void(const std::filesystem::path&)> receive) {
  // The prompt is copied because the view may be gone by the time of the click. `panels` is held
  // by reference and must outlive the handler.
  return [&panels, prompt = std::string(prompt), folders, receiver, receive = std::move(receive)] {
    platform::OpenOptions options{.folders = folders, .several = false, .prompt = prompt, .start = {}};
    platform::pick_path(panels, options, [receiver, receive](std::optional<std::filesystem::path> chosen) {
      if (!chosen || chosen->empty() || receiver.isNull() || !receive) return;
      receive(*chosen);
    });
  };
}

bool SectionRetry::retry(std::uint32_t section, const std::function<void(std::uint32_t)>& send_load) {
  // The section is marked before sending, so a load that answers at once can already clear it
  // through `loaded`.
  if (!pending_.insert(section).second) return false;
  if (send_load) send_load(section);
  return true;
}

std::function<void()> retry_section(std::weak_ptr<SectionRetry> retries, std::uint32_t section,
                                    std::function<void(std::uint32_t)> send_load) {
  return [retries = std::move(retries), section, send_load = std::move(send_load)] {
    if (auto alive = retries.lock()) alive->retry(section, send_load);
  };
}

std::optional<AddressRefusal> address_refusal(std::string_view address) {
  QUrl url(QString::fromUtf8(address.data(), static_cast<qsizetype>(address.size())), QUrl::StrictMode);
  // An address without a scheme, such as "example.org", counts as relative and is therefore
  // Malformed, not Scheme.
  if (address.empty() || !url.isValid() || url.isRelative()) return AddressRefusal::Malformed;
  QString scheme = url.scheme().toLower();
  if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) return AddressRefusal::Scheme;
  if (url.host().isEmpty()) return AddressRefusal::NoHost;
  return std::nullopt;
}

bool open_address(std::string_view address) {
  if (auto refusal = address_refusal(address)) {
    // The address itself stays out of the log: it may carry a token.
    spdlog::warn("an address was not opened: {}", refusal_text(*refusal));
    return false;
  }
  if (opener()) opener()(address);
  return true;
}

AddressOpener set_address_opener(AddressOpener replacement) {
  AddressOpener previous = std::move(opener());
  // An empty replacement brings back the desktop opener, so the stored function is not left empty.
  opener() = replacement ? std::move(replacement) : AddressOpener(desktop_open);
  return previous;
}

std::string_view reveal_label() { return i18n::text(platform::reveal_label_id()); }

}  // namespace tervane_ui::kit
