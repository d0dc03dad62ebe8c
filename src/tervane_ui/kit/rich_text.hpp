// The one rich-text view of catalogue texts (project descriptions, changelogs, translated
// bodies). A body is parsed once by the core's translation documents (Markdown through the
// GFM converter, HTML through the HTML5 parser) and rebuilt from an allow-list of what Qt's rich
// text understands: no script, style, frame, object, form or event attribute survives, links
// keep only http and https targets, pictures only http and https sources.
//
//   auto* view = new RichTextView;                   // the standard picture cache
//   view->show_text(project.body, project.format);   // takes the height its text needs
//
// The view never reads anything local: links go to `open_address`, pictures come from the
// picture cache (over the web only, within its limits) and show once they have loaded; any
// other resource a text names is refused. UI thread only.
#pragma once

#include <QTextBrowser>
#include <cstddef>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "tervane_core/content/model.hpp"

namespace tervane_ui::pictures {
class PictureCache;
struct Picture;
}  // namespace tervane_ui::pictures

namespace tervane_ui::kit {

using tervane_core::content::TextFormat;

// The longest text laid out, in bytes; the rest is cut at a character boundary.
inline constexpr std::size_t rich_text_cap = 512 * 1024;
std::string_view capped(std::string_view text, std::size_t cap = rich_text_cap);

// The text rebuilt as the HTML the view shows. HTML has its line breaks turned into paragraph
// breaks first; a text the parser refuses (nested past its limit) shows as escaped plain text.
// Tables whose grids together pass ten thousand cells show, past that, as lines of text.
std::string rich_html(std::string_view text, TextFormat format);

// Pictures written as addresses of this computer or the player's network are dropped. A test
// lets its loopback peers through with `true`; gives the setting before.
bool let_loopback_pictures_through(bool allow);

class RichTextView final : public QTextBrowser {
 public:
  // `cache` must outlive the view; none: the application's standard cache.
  explicit RichTextView(pictures::PictureCache* cache = nullptr, QWidget* parent = nullptr);
  ~RichTextView() override;

  // Cut to `cap`, rebuilt and shown.
  void show_text(std::string_view text, TextFormat format, std::size_t cap = rich_text_cap);
  // A plain sentence (an empty state's words).
  void show_plain(std::string_view text);
  const std::string& shown_html() const { return html_; }
  // Pictures of the text that have loaded and are placed.
  std::size_t pictures_placed() const { return placed_.size(); }

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  // Pictures over http and https through the cache; every other resource is refused.
  QVariant loadResource(int type, const QUrl& name) override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  void restyle();
  // Places every picture that loaded since it was asked for; true when one was placed.
  bool place_arrived();
  void place(const QString& address, const std::shared_ptr<const pictures::Picture>& picture);

  pictures::PictureCache* cache_;
  std::string html_;
  std::set<QString> waiting_;  // addresses asked for and not yet placed
  std::map<QString, std::shared_ptr<const pictures::Picture>> placed_;
  int fitted_width_ = 0;
};

}  // namespace tervane_ui::kit
