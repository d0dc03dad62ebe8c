// What the keys of a page carry: the handler shapes every page reuses, so a page only says what
// to send or change. Handlers keep nothing between clicks and reach pages, dialogs and windows
// through weak handles only; a target that has gone makes the click do nothing.
//
//   key->apply(ghost("live-cancel", text("common-cancel"), send_intent(intent, callback)));
//   key->apply(action("instance-section-retry", text("common-retry"), {}, false,
//                     retry.handler(section, [view] { ... send the load ... })));
//   open_address("https://example.org/docs");   // every address the UI opens goes through here
//
// UI thread only.
#pragma once

#include <QPointer>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "tervane_ui/platform/platform.hpp"

class QWidget;

namespace tervane_ui::kit {

// Intent sender: every click hands the callback a fresh copy of the stored intent.
template <class Intent>
std::function<void()> send_intent(Intent intent, std::shared_ptr<std::function<void(Intent)>> callback) {
  return [intent = std::move(intent), callback = std::move(callback)] {
    if (callback && *callback) (*callback)(Intent(intent));
  };
}

// Page or entity action through a weak handle: nothing happens once the target has gone.
template <class Target>
std::function<void()> act(const std::weak_ptr<Target>& target, std::function<void(Target&)> change) {
  return [target, change = std::move(change)] {
    if (auto alive = target.lock(); alive && change) change(*alive);
  };
}

// The same for a widget (a dialog or a view) through a QPointer.
template <class Widget>
std::function<void()> act(QPointer<Widget> target, std::function<void(Widget&)> change) {
  return [target, change = std::move(change)] {
    if (Widget* alive = target.data(); alive && change) change(*alive);
  };
}

// Path picker: asks the file panels for one path and hands it to `receive`, unless the panel
// was cancelled or the receiving widget has gone meanwhile.
std::function<void()> pick_path_into(platform::FilePanels& panels, std::string_view prompt, bool folders,
                                     QPointer<QWidget> receiver,
                                     std::function<void(const std::filesystem::path&)> receive);

// The section retries of one page: a retry of a section already loading sends nothing, so
// repeated clicks send one load. The page calls `loaded` when the load answers.
class SectionRetry {
 public:
  // Whether the load was sent.
  bool retry(std::uint32_t section, const std::function<void(std::uint32_t)>& send_load);
  void loaded(std::uint32_t section) { pending_.erase(section); }
  bool pending(std::uint32_t section) const { return pending_.contains(section); }

 private:
  std::set<std::uint32_t> pending_;
};

// A handler of a shared `SectionRetry` for a retry key.
std::function<void()> retry_section(std::weak_ptr<SectionRetry> retries, std::uint32_t section,
                                    std::function<void(std::uint32_t)> send_load);

// Why an address is not opened.
enum class AddressRefusal : std::uint8_t { Malformed, Scheme, NoHost };

// Whether the UI may hand the address to the browser: only http and https addresses with a
// host. Addresses come from catalogue data and toasts, so a `file:` or custom-scheme address
// must not reach the desktop's opener.
std::optional<AddressRefusal> address_refusal(std::string_view address);

// Opens the address in the browser when it may be opened; otherwise logs the refusal and does
// nothing. Answers whether it was handed on.
bool open_address(std::string_view address);

// Replaces what opens addresses (the desktop's opener by default); tests record them instead.
// Answers the previous opener.
using AddressOpener = std::function<void(std::string_view)>;
AddressOpener set_address_opener(AddressOpener opener);

// The label of "Show in Finder" keys and entries on this platform.
std::string_view reveal_label();

}  // namespace tervane_ui::kit
