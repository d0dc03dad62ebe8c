// Two ways to pick one of a few labelled choices. `Segments`: small white keys in a row, each
// under an indicator lamp; the chosen key is latched down and its lamp lit. `PortTabs`: flat
// tabs set edge to edge like the ports of a patch bay; the chosen one is filled with the accent.
// Both report the clicked index (also of the chosen one); the caller applies the new choice.
//
//   view->apply(SegmentsSpec{"view", {text("common-show-more"), text("common-show-less")}, chosen, [&](std::size_t i) {
//   ... }});
//
// Every key and tab is its own Tab stop ("id-i" as object name); Enter or Space chooses it.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "tervane_ui/controls/focus.hpp"
#include "tervane_ui/theme/spec.hpp"

namespace tervane_ui::key {
class KeyButton;
}

namespace tervane_ui::controls {

class Lamp;

struct SegmentsSpec {
  std::string id;
  std::vector<std::string> labels;
  std::size_t selected = 0;  // beyond the labels: nothing chosen
  std::function<void(std::size_t)> handler;
  bool wrap = false;  // port tabs only: continue on further rows instead of shrinking
};

class Segments : public QWidget {
 public:
  explicit Segments(SegmentsSpec spec = {}, QWidget* parent = nullptr);
  void apply(SegmentsSpec spec);
  key::KeyButton* key(std::size_t index) const;
  Lamp* lamp(std::size_t index) const;
  std::size_t count() const { return keys_.size(); }

 private:
  SegmentsSpec spec_;
  std::vector<key::KeyButton*> keys_;
  std::vector<Lamp*> lamps_;
};

class PortTab : public Control {
 public:
  explicit PortTab(QWidget* parent = nullptr);
  void set(std::string label, bool chosen, bool wrap, std::function<void()> on_click);
  bool chosen() const { return chosen_; }
  // The fill drawn now (hover included).
  theme::spec::Color fill() const;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  bool inert() const override { return false; }
  void activate() override;
  void paintEvent(QPaintEvent* event) override;

 private:
  std::string label_;
  bool chosen_ = false;
  std::function<void()> on_click_;
};

class PortTabs : public QWidget {
 public:
  explicit PortTabs(SegmentsSpec spec = {}, QWidget* parent = nullptr);
  void apply(SegmentsSpec spec);
  PortTab* tab(std::size_t index) const;
  std::size_t count() const { return tabs_.size(); }

 private:
  void rebuild();

  SegmentsSpec spec_;
  std::vector<PortTab*> tabs_;
  bool built_wrap_ = false;
};

}  // namespace tervane_ui::controls
