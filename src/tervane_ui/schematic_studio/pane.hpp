// The studio embedded in a game's page: a header (title, count, search, "Open studio") over the
// game's schematics as picture cards by folder, duplicates marked. `CatalogueModel` is what the
// cards show, one row per card in section order (element ids are a role); `CatalogueGrid` paints
// only the cards in view, so a folder of thousands scrolls as one of ten; `CataloguePane` holds
// both and refreshes them from the `StudioView` once per change.
//
//   auto* pane = new CataloguePane(view);   // the view outlives the pane
//
// UI thread only.
#pragma once

#include <QAbstractListModel>
#include <QAbstractScrollArea>
#include <QWidget>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "tervane_ui/schematic_studio/tree.hpp"

class QLabel;
class QLineEdit;
class QStackedWidget;

namespace tervane_ui::key {
class KeyButton;
}

namespace tervane_ui::schematic_studio {

class StudioView;

inline constexpr int kCardWidth = 176;
inline constexpr int kPictureHeight = 123;

struct DuplicateMark {
  std::size_t group = 0;   // counted from 1 in the tree's order of groups
  std::size_t others = 0;  // the group's other files
  friend bool operator==(const DuplicateMark&, const DuplicateMark&) = default;
};

class CatalogueModel : public QAbstractListModel {
  Q_OBJECT

 public:
  enum Role : int {
    PathRole = Qt::UserRole + 1,
    ElementIdRole,     // "studio-file-" and the path
    NameRole,          // the file's display name
    FactsRole,         // extents and block count, once the file was read
    DuplicateRole,     // "≡2", empty without a mark
    DuplicateTipRole,  // "Same blocks as 1 other schematic"
    SelectedRole,
    SectionRole,  // the section's index
    ThumbnailRole,
  };
  enum class Content : std::uint8_t { Listing, Failed, Empty, NoMatch, Cards };

  explicit CatalogueModel(const StudioView& view, QObject* parent = nullptr);

  // Resets the model only when the cards move (a listing, the search, the body's state); a
  // read, a picture or a new duplicate group changes the cards in place.
  void refresh();
  Content content() const { return content_; }

  // What a card shows that reads, pictures and marks change: a card whose look stayed is not
  // painted again.
  struct Look {
    qint64 picture = 0;  // the cached picture's key; 0 without one
    std::optional<std::array<std::int64_t, 4>> facts;  // extents and block count, once read
    std::optional<DuplicateMark> mark;
    bool selected = false;
    friend bool operator==(const Look&, const Look&) = default;
  };
  Look look(int row) const;
  const std::vector<Section>& sections() const { return sections_; }
  int row_of(std::string_view path) const;

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

 private:
  struct Card {
    std::string path;
    std::size_t section = 0;
    std::optional<DuplicateMark> mark;
  };

  // What the cards were built from: the listing's generation and the search.
  struct Built {
    std::uint64_t files = 0;
    std::string query;
  };

  void set_content(Content content);
  void mark_cards();

  const StudioView& view_;
  Content content_ = Content::Listing;
  std::vector<Section> sections_;
  std::vector<Card> cards_;
  std::optional<Built> built_;
  std::optional<std::uint64_t> marked_;  // the groups generation the marks follow
};

// The cards in a wrapping grid per section, titled sections after the root's own files.
class CatalogueGrid : public QAbstractScrollArea {
  Q_OBJECT

 public:
  CatalogueGrid(StudioView& view, const CatalogueModel& model, QWidget* parent = nullptr);

  // Lays the cards out again; follows the model's resets by itself.
  void relayout();
  // The card's box in content coordinates (before scrolling); empty when not laid out.
  QRect card_box(int row) const;
  // The row under a point of the viewport, or -1.
  int row_at(QPoint viewport_point) const;
  // Cards painted by the last paint: only those in view.
  int painted_cards() const { return painted_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool viewportEvent(QEvent* event) override;

 private:
  struct Caption {
    QRect box;
    std::size_t section = 0;
  };

  void paint_card(QPainter& painter, int row, const QRect& box);
  // After the cards changed in place: repaints those in view whose look moved.
  void repaint_changed();

  StudioView& view_;
  const CatalogueModel& model_;
  std::vector<QRect> boxes_;  // per row, content coordinates, ascending top
  std::vector<Caption> captions_;
  int content_height_ = 0;
  int hovered_ = -1;
  int focused_ = -1;
  int painted_ = 0;
  std::unordered_map<int, CatalogueModel::Look> looks_;  // as last painted, by row
};

class CataloguePane : public QWidget {
  Q_OBJECT

 public:
  explicit CataloguePane(StudioView& view, QWidget* parent = nullptr);

  void refresh();
  const CatalogueModel& model() const { return *model_; }
  CatalogueGrid& grid() const { return *grid_; }

 private:
  StudioView& view_;
  CatalogueModel* model_ = nullptr;
  QLabel* title_ = nullptr;
  QLabel* caption_ = nullptr;
  QWidget* search_box_ = nullptr;
  QLineEdit* search_ = nullptr;
  key::KeyButton* open_key_ = nullptr;
  QStackedWidget* body_ = nullptr;
  QLabel* status_ = nullptr;
  QWidget* failed_ = nullptr;
  QLabel* failed_line_ = nullptr;
  key::KeyButton* technical_ = nullptr;
  CatalogueGrid* grid_ = nullptr;
  std::string technical_text_;
  std::optional<std::pair<std::uint32_t, std::size_t>> texts_;  // language and count shown
};

}  // namespace tervane_ui::schematic_studio
