// A single choice whose open list starts with a search field: typing narrows the list to the
// labels that hold every typed word (any case), the arrow keys move through what is left,
// Enter or a click picks. It is a QComboBox, so it fits `labeled_select` and reports a pick
// through `activated` with the row in the full list, as a plain box does.
//
//   auto* select = new SearchableSelect("instance-log-source", text("instance-log-source-search"));
//   select->addItem(qs(label));
//   connect(select, &QComboBox::activated, ...);
//
// UI thread only.
#pragma once

#include <QComboBox>
#include <QPointer>
#include <string_view>
#include <vector>

class QFrame;
class QLineEdit;
class QListView;
class QSortFilterProxyModel;

namespace tervane_ui::kit {

class SearchableSelect final : public QComboBox {
 public:
  SearchableSelect(std::string_view id, std::string_view search_placeholder, QWidget* parent = nullptr);
  SearchableSelect(const SearchableSelect&) = delete;
  SearchableSelect& operator=(const SearchableSelect&) = delete;
  ~SearchableSelect() override;

  void showPopup() override;
  void hidePopup() override;

  // The open list's search field and rows; they exist once the list has opened.
  QLineEdit* search() const { return search_; }
  QListView* choices() const { return list_; }
  bool is_open() const;
  // The rows of the full list shown now, in order.
  std::vector<int> shown() const;
  // Selects the row, reports it through `activated` and closes the list.
  void pick(int row);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void build_popup();
  void narrow(const QString& query);

  QString placeholder_;
  QPointer<QFrame> popup_;
  QLineEdit* search_ = nullptr;
  QListView* list_ = nullptr;
  QSortFilterProxyModel* filter_ = nullptr;
};

}  // namespace tervane_ui::kit
