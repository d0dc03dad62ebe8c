// `Checkbox`: a labelled check box drawn as a small raised key, orange with a check mark when
// checked. The caller owns the checked state: the handler receives the click and the caller
// applies the new value.
//
//   box->apply(CheckboxSpec("keep-worlds").label(text("common-auto")).checked(keep).on_click([&] { keep = !keep; ...
//   }));
//
// Tab reaches it and Enter or Space clicks it unless disabled; a disabled box is drawn at half
// opacity and ignores everything.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "tervane_ui/controls/focus.hpp"

namespace tervane_ui::controls {

struct CheckboxSpec {
  std::string id;
  std::function<void()> click;
  std::optional<std::string> label_text;
  bool is_checked = false;
  bool is_disabled = false;

  explicit CheckboxSpec(std::string id_ = {}) : id(std::move(id_)) {}
  CheckboxSpec&& checked(bool v) && {
    is_checked = v;
    return std::move(*this);
  }
  CheckboxSpec&& disabled(bool v) && {
    is_disabled = v;
    return std::move(*this);
  }
  CheckboxSpec&& label(std::string_view v) && {
    label_text = std::string(v);
    return std::move(*this);
  }
  CheckboxSpec&& on_click(std::function<void()> fn) && {
    click = std::move(fn);
    return std::move(*this);
  }
};

class Checkbox : public Control {
 public:
  explicit Checkbox(CheckboxSpec spec = CheckboxSpec(), QWidget* parent = nullptr);
  void apply(CheckboxSpec spec);
  const CheckboxSpec& spec() const { return spec_; }
  QSize sizeHint() const override;

 protected:
  bool inert() const override { return spec_.is_disabled; }
  void activate() override;
  void paintEvent(QPaintEvent* event) override;

 private:
  CheckboxSpec spec_;
};

}  // namespace tervane_ui::controls
