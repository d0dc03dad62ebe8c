// The widgets of a game page's content tab, drawn from its `InstanceDetailView`: the kind
// segments with the add and browse keys, the pending downloads of the shown kind, and the list
// area with its bulk bar, tool row and rows. Keys hold a weak handle of the view and do nothing
// once it is gone; what they change goes through the view.
//
// The tab is kept while the page shows it: `refresh` draws the view's state again in place. Rows
// are one list view whose model follows the shown files (the current row kept by file name), and
// the tool row's filter and search stay the same widgets, so a refresh keeps the scroll offset,
// the focus and what is typed.
//
//   auto* tab = new ContentTab(view, this, kit::body());
//   ... view changed ...
//   tab->refresh();
//
// UI thread only.
#pragma once

#include <QPointer>
#include <QWidget>
#include <string>

#include "tervane_ui/instance_detail/content/rows_view.hpp"
#include "tervane_ui/instance_detail/instance_detail_view.hpp"
#include "tervane_ui/kit/frame.hpp"

class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace tervane_ui::key {
class KeyButton;
}
namespace tervane_ui::kit {
class SearchSelect;
}

namespace tervane_ui::instance_detail::content {

class ContentTab final : public QWidget {
 public:
  ContentTab(InstanceDetailView& view, QWidget* window_of, const kit::KitColors& colors);
  void refresh();
  ContentRows* rows() const { return rows_; }
  kit::SearchSelect* filter() const { return filter_; }

 private:
  QPointer<InstanceDetailView> view_;
  QPointer<QWidget> window_;
  kit::KitColors colors_;
  QVBoxLayout* column_ = nullptr;
  QWidget* header_ = nullptr;
  QWidget* pending_ = nullptr;
  QWidget* status_ = nullptr;
  QWidget* listing_ = nullptr;
  QVBoxLayout* listed_ = nullptr;
  QWidget* bulk_ = nullptr;
  QWidget* tools_ = nullptr;
  kit::SearchSelect* filter_ = nullptr;
  key::KeyButton* update_all_ = nullptr;
  QLabel* identifying_ = nullptr;
  QLineEdit* search_ = nullptr;
  ContentRows* rows_ = nullptr;
  std::shared_ptr<const RowListing> read_;  // the rows' copy of the shown read
  QWidget* no_match_ = nullptr;
  QLabel* note_ = nullptr;
  std::string header_shape_;
  std::string pending_shape_;
  std::string status_shape_;
  std::string bulk_shape_;
};

QWidget* content_tab(InstanceDetailView& view, QWidget* window_of, const kit::KitColors& colors);

}  // namespace tervane_ui::instance_detail::content
