// The library page's three controls: the search field and the two selects (order and loader
// filter). The selects follow the controller's choices and the loaders present, touched only
// when their rows or selection must change; they report user choices only (`activated`), so a
// row rebuilt here never changes a choice.
//
//   controls.sync(present_loaders(cards), library.order(), library.loader_filter());
//
// UI thread only.
#pragma once

#include <QObject>
#include <cstdint>
#include <functional>
#include <vector>

#include "tervane_ui/features/library/order.hpp"

class QComboBox;
class QLineEdit;
class QWidget;

namespace tervane_ui::features::library {

class LibraryControls {
 public:
  struct Hooks {
    std::function<void()> searched;
    std::function<void(std::uint32_t order)> ordered;
    std::function<void(std::uint32_t filter)> filtered;
  };
  LibraryControls(QObject* owner, Hooks hooks);

  QLineEdit* search() const { return search_; }
  QComboBox* order_select() const { return order_select_; }
  QComboBox* loader_select() const { return loader_select_; }
  // The filter values of the loader rows below the first one.
  const std::vector<std::uint32_t>& loaders() const { return loaders_; }

  // Brings the texts in line with the language, the placeholder with the tab, and the selects
  // with the present loaders and the choices.
  void sync(bool presets_tab, const std::vector<Loader>& present, std::uint32_t order, std::uint32_t loader_filter);

 private:
  void relabel();

  QLineEdit* search_ = nullptr;
  QComboBox* order_select_ = nullptr;
  QComboBox* loader_select_ = nullptr;
  std::vector<std::uint32_t> loaders_;
  std::uint32_t labels_generation_ = 0;
  bool presets_mode_ = false;
};

}  // namespace tervane_ui::features::library
