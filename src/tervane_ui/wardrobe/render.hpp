// The wardrobe as the user sees it ("wardrobe"): the 3D preview with the keys that act on the
// account's look, the status of the last change, and the skin library as a grid of picture
// tiles (or, in its place, the skin editor or an offline account's skin form). Its widgets are
// made once and refreshed from the wardrobe on each change; library tiles are kept by skin id
// and arm model and moved, not rebuilt. Files dropped anywhere on it are imported.
//
//   auto* view = new WardrobeView(wardrobe, new skin_view::SkinView(viewer), dialog, platform::panels());
//
// From a window content width of 968 px the preview and the library stand side by side.
// UI thread only.
#pragma once

#include <QPointer>
#include <QWidget>
#include <cstddef>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tervane_ui/kit/menu.hpp"
#include "tervane_ui/wardrobe/wardrobe_view.hpp"

class QBoxLayout;
class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace tervane_ui::key {
class KeyButton;
}
namespace tervane_ui::platform {
class FilePanels;
}
namespace tervane_ui::kit {
class FlowLayout;
}

namespace tervane_ui::wardrobe {

class EditorView;
class SkinEntry;
class AddTile;

inline constexpr int two_columns_from = 968;
inline constexpr int preview_width = 280;
inline constexpr int tile_width = 112;
inline constexpr int tile_height = 168;

// Whether the preview and the library stand side by side at this window content width.
bool two_columns(int window_width);

// The More menu of the library skin at `index`: Move up (not on the first), Move down (not on
// the last), Rename…, Edit… and Remove. Move and Remove are refused by the wardrobe while busy.
std::vector<kit::MenuEntry> skin_menu(const QPointer<Wardrobe>& wardrobe, std::size_t index,
                                      const QPointer<QWidget>& window);

// A Microsoft account's look menu: save the current skin, restore the default skin, refresh.
std::vector<kit::MenuEntry> look_menu(const QPointer<Wardrobe>& wardrobe, const QPointer<QWidget>& window);

class WardrobeView final : public QWidget {
 public:
  // `preview` (the skin viewer's widget) and `offline_dialog` (an offline account's skin form)
  // may be null; the view takes them as children.
  WardrobeView(Wardrobe& wardrobe, QWidget* preview, QWidget* offline_dialog, platform::FilePanels& panels,
               QWidget* parent = nullptr);

  // Shows the wardrobe's state now (also on every change).
  void refresh();
  bool columns() const { return columns_; }
  // What a drop of these files does: one import of all of them, in order.
  void drop(std::vector<std::filesystem::path> paths);
  // The add tile's click: one picked file is imported; nothing while busy.
  void pick_import();
  // The tile of a library skin, or none.
  QWidget* tile(const std::string& id) const;
  // Adds a widget at the end of the library column (under the library, the editor or the form).
  void append_to_library(QWidget* widget);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void build_preview(QWidget* preview);
  void build_library(QWidget* offline_dialog);
  void refresh_strip();
  void refresh_status();
  void refresh_library();
  void close_offline_form();
  void follow_window();
  void set_columns(bool columns);
  void arrange();

  QPointer<Wardrobe> wardrobe_;
  platform::FilePanels& panels_;
  bool columns_ = false;
  QPointer<QWidget> watched_window_;
  QBoxLayout* root_ = nullptr;
  QWidget* preview_column_ = nullptr;
  QWidget* library_column_ = nullptr;
  QVBoxLayout* library_layout_ = nullptr;
  // Side by side each column scrolls on its own.
  QScrollArea* preview_scroll_ = nullptr;
  QScrollArea* library_scroll_ = nullptr;

  // The key strip.
  QWidget* strip_ = nullptr;
  key::KeyButton* revert_ = nullptr;
  key::KeyButton* wear_ = nullptr;
  key::KeyButton* edit_ = nullptr;
  key::KeyButton* look_more_ = nullptr;
  // The status block.
  QLabel* pending_ = nullptr;
  key::KeyButton* retry_ = nullptr;
  QWidget* stale_row_ = nullptr;
  QLabel* stale_text_ = nullptr;
  key::KeyButton* stale_technical_ = nullptr;
  key::KeyButton* reload_ = nullptr;
  QWidget* profile_failure_row_ = nullptr;
  QLabel* profile_failure_text_ = nullptr;
  key::KeyButton* profile_failure_technical_ = nullptr;
  QWidget* failure_row_ = nullptr;
  QLabel* failure_text_ = nullptr;
  key::KeyButton* failure_technical_ = nullptr;
  // The library column.
  QWidget* offline_frame_ = nullptr;
  EditorView* editor_ = nullptr;
  QWidget* library_section_ = nullptr;
  QWidget* grid_ = nullptr;
  kit::FlowLayout* flow_ = nullptr;
  AddTile* add_tile_ = nullptr;
  QLabel* loading_ = nullptr;
  std::map<SkinKey, SkinEntry*> entries_;
  // Entries whose skin left while a menu of theirs was open; deleted once no menu is.
  std::vector<SkinEntry*> leaving_;
};

}  // namespace tervane_ui::wardrobe
