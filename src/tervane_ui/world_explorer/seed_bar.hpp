// The row above the map: the seed field, the searchable version select and, when the game has
// saved worlds, the searchable saved-world select, with the failure line under them. It mirrors the view's seed
// form and hands every change to `seed.hpp`.
//
//   layout->addWidget(new SeedBar(view, this));
#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;

namespace tervane_ui::kit {
class SearchSelect;
}

namespace tervane_ui::world_explorer {

class MapView;

class SeedBar : public QWidget {
 public:
  SeedBar(MapView& view, QWidget* parent = nullptr);
  QLineEdit* seed_input() const { return seed_; }
  kit::SearchSelect* version_select() const { return version_; }
  kit::SearchSelect* world_select() const { return world_; }

 private:
  void sync();

  MapView& view_;
  QLineEdit* seed_;
  kit::SearchSelect* version_;
  QWidget* world_box_;
  kit::SearchSelect* world_;
  QLabel* error_;
};

}  // namespace tervane_ui::world_explorer
