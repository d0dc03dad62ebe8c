// The application's push button, drawn as a key of a hardware keyboard: a rounded, slightly
// raised cap with a label, an optional icon and, while work runs, a spinner. The page describes
// the key as a plain `KeySpec` value and hands it to its `KeyButton` whenever its state changes:
//
//   button->apply(KeySpec("install").label(text("common-save")).kind(KeyFace::Orange)
//                     .busy(installing).on_click([this] { install(); }));
//
// Five faces (white, black, orange, bare, danger) and four sizes; disabled and busy keys ignore
// clicks, Enter and Space and are no Tab stop. A click never takes keyboard focus from where it
// is (a text field beside the key keeps it); Tab brings focus and shows the ring.
#pragma once

#include <QFont>
#include <QMenu>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "tervane_ui/assets/assets.hpp"
#include "tervane_ui/controls/focus.hpp"
#include "tervane_ui/theme/spec.hpp"

class QTimer;

namespace tervane_ui::kit {
class DrawnAhead;
}

namespace tervane_ui::key {

using theme::spec::Body;
using theme::spec::Color;

// Not ordered by height: Large stands between Regular and Small.
enum class KeySize : std::uint8_t { Regular, Large, Small, Mini };
// Values above Danger draw as Danger.
enum class KeyFace : std::uint8_t { White, Black, Orange, Bare, Danger };

struct SizeMetrics {
  float height;
  float padding;
  float label_rem;
  float icon;
};
SizeMetrics metrics(KeySize size);

struct FaceColors {
  Color fill;
  Color text;
  Color hover;
  bool raised = false;
  bool operator==(const FaceColors&) const = default;
};

FaceColors face(KeyFace kind, bool disabled, const Body& body);

// A key's whole state. Every setter replaces the earlier value.
struct KeySpec {
  std::string id;  // the widget's object name
  std::optional<std::string> label_text;
  std::optional<std::string> tooltip_text;
  std::optional<assets::UiIcon> icon_name;
  std::optional<assets::LandmarkIcon> landmark_icon;  // drawn instead of `icon_name`
  std::optional<Color> icon_colour;
  std::function<void()> click;
  // Fills the drop-down menu the key opens; the key is drawn selected while it is open.
  std::function<void(QMenu&)> menu;
  Qt::Corner menu_anchor = Qt::BottomLeftCorner;
  bool is_disabled = false;
  bool is_busy = false;
  bool is_selected = false;
  bool is_strong = false;
  bool is_flush = false;
  float least_width = 0;  // the cap is at least this wide
  KeySize key_size = KeySize::Regular;
  KeyFace face_kind = KeyFace::White;

  explicit KeySpec(std::string id_ = {}) : id(std::move(id_)) {}
  KeySpec(std::string_view name, std::size_t index);

  KeySpec&& label(std::string_view text) && {
    label_text = std::string(text);
    return std::move(*this);
  }
  KeySpec&& tooltip(std::string_view text) && {
    tooltip_text = std::string(text);
    return std::move(*this);
  }
  KeySpec&& icon(assets::UiIcon value) && {
    icon_name = value;
    return std::move(*this);
  }
  KeySpec&& landmark(assets::LandmarkIcon value) && {
    landmark_icon = value;
    return std::move(*this);
  }
  KeySpec&& icon_color(Color value) && {
    icon_colour = value;
    return std::move(*this);
  }
  KeySpec&& disabled(bool value) && {
    is_disabled = value;
    return std::move(*this);
  }
  KeySpec&& busy(bool value) && {
    is_busy = value;
    return std::move(*this);
  }
  KeySpec&& selected(bool value) && {
    is_selected = value;
    return std::move(*this);
  }
  KeySpec&& strong(bool value) && {
    is_strong = value;
    return std::move(*this);
  }
  KeySpec&& flush(bool value) && {
    is_flush = value;
    return std::move(*this);
  }
  KeySpec&& min_width(float px) && {
    least_width = px;
    return std::move(*this);
  }
  KeySpec&& size(KeySize value) && {
    key_size = value;
    return std::move(*this);
  }
  KeySpec&& kind(KeyFace value) && {
    face_kind = value;
    return std::move(*this);
  }
  KeySpec&& on_click(std::function<void()> fn) && {
    click = std::move(fn);
    return std::move(*this);
  }
  KeySpec&& dropdown_menu_with_anchor(Qt::Corner anchor, std::function<void(QMenu&)> builder) && {
    menu_anchor = anchor;
    menu = std::move(builder);
    return std::move(*this);
  }

  // Neither label nor content: a square key.
  bool icon_only() const { return !label_text || label_text->empty(); }
  // Neither disabled nor busy.
  bool interactive() const { return !is_disabled && !is_busy; }
  // The embedded file of the icon drawn before the label; empty without one.
  std::string_view icon_path() const {
    if (landmark_icon) return assets::path(*landmark_icon);
    return icon_name ? assets::path(*icon_name) : std::string_view();
  }
};

class KeyButton : public controls::Control {
 public:
  explicit KeyButton(QWidget* parent = nullptr);
  explicit KeyButton(KeySpec spec, QWidget* parent = nullptr);
  ~KeyButton() override;

  void apply(KeySpec spec);
  const KeySpec& spec() const { return spec_; }

  // Drawn 1 px down with the pressed shadow (selected, open menu or held down, raised faces).
  bool drawn_down() const;
  bool menu_open() const { return menu_ != nullptr; }
  // The cap's size without the margins.
  QSizeF cap_size() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  bool inert() const override { return !spec_.interactive(); }
  void activate() override;
  void paintEvent(QPaintEvent* event) override;
  // Shown for the first time: the first paint's shadows and icon are drawn ahead.
  void showEvent(QShowEvent* event) override;

 private:
  // Where a paint in this state draws the cap, and the shadows under and over it.
  struct Drawing;
  Drawing drawing(const Body& body, const FaceColors& colors) const;
  QColor icon_tint(const FaceColors& colors) const;
  QSizeF icon_size() const;
  // The label's advance in that font, measured again only for a new label or font.
  qreal label_advance(const QFont& font, const QString& label) const;

  KeySpec spec_;
  // The label's advance in the font it was measured in: layouts ask for the cap's size many
  // times over, and each measure would shape the label anew.
  struct Measured {
    QFont font;
    QString text;
    qreal advance = 0;
  };
  mutable std::optional<Measured> measured_;
  QPointer<QMenu> menu_;
  QTimer* spin_ = nullptr;
  int spin_angle_ = 0;
  bool painted_ = false;
  std::unique_ptr<kit::DrawnAhead> ahead_;
};

}  // namespace tervane_ui::key
