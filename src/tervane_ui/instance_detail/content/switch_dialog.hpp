// The version switch dialog of a game page: the project's versions in a list view with a painted
// delegate, a search box and the incompatible-versions fader on the left, the selected version's
// details and changelog on the right, the failure note below and the commit key in the footer.
// It draws the page's `VersionSwitch` and closes itself once the page holds it no longer.
//
//   open_switch_dialog(view, window);   // after view.open_switch(entry, ...)
//
// UI thread only.
#pragma once

#include <QTextBrowser>
#include <QWidget>
#include <cstddef>
#include <string>
#include <string_view>

#include "tervane_ui/instance_detail/instance_detail_view.hpp"

namespace tervane_ui::instance_detail::content {

// The changelog view: links go through the kit's address function, nothing opens by itself and
// no remote resource is fetched.
class ChangelogView final : public QTextBrowser {
 public:
  explicit ChangelogView(QWidget* parent = nullptr);
  // Caps the text before layout; HTML after its line-break tags became paragraph breaks.
  void show_changelog(std::string_view text, bool html);

  // Every resource a changelog names is refused.
  QVariant loadResource(int type, const QUrl& name) override;
};

// The longest changelog laid out, in bytes; the rest is cut at a character boundary.
inline constexpr std::size_t changelog_cap = 64 * 1024;
std::string_view capped(std::string_view text, std::size_t cap = changelog_cap);

// Opens the dialog for the page's open `VersionSwitch`; false when there is none.
bool open_switch_dialog(InstanceDetailView& view, QWidget* window);

}  // namespace tervane_ui::instance_detail::content
