// The small uniform pieces pages build with, so no page styles them itself: the action key and
// the quiet ghost key (as `KeySpec`s), tags and chips, the account avatar, a caption before a
// select, and the two hardware-panel rows of option lists: `LedOption` (a lamp, lit when the
// choice is on, and its name) and `FilterRow` (a filter value that can be included or
// excluded, with its exclude key at the right).
//
//   toolbar->addWidget(new key::KeyButton(action("refresh", text("common-retry"), UiIcon::RefreshCw, false, [&] { ...
//   }))); row->addWidget(new Tag("1.21.4", TagKind::Plain)); list->addWidget(new FilterRow("license-0", "MIT",
//   FilterMark::Excluded, true, toggle, exclude));
#pragma once

#include <QImage>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "tervane_ui/assets/assets.hpp"
#include "tervane_ui/key/key.hpp"
#include "tervane_ui/theme/spec.hpp"

class QComboBox;

namespace tervane_ui::kit {

using theme::spec::Body;
using theme::spec::Color;

// A labelled key: white, or orange for the page's main action; 34 px high.
key::KeySpec action(std::string id, std::string_view label, std::optional<assets::UiIcon> icon, bool primary,
                    std::function<void()> on_click);
// The quiet key of rows, toolbars and dialogs: bare and small (28 px).
key::KeySpec ghost(std::string id, std::string_view label, std::function<void()> on_click);

enum class TagKind : std::uint8_t { Solid, Plain, Accent };

struct TagColors {
  Color text;
  Color ground;
  bool operator==(const TagColors&) const = default;
};
TagColors tag_colors(TagKind kind, const Body& body);

// A small label in the monospace family on a tinted ground, 20 px high; never shortened.
class Tag : public QWidget {
 public:
  Tag(std::string text, TagKind kind, QWidget* parent = nullptr);
  TagKind kind() const { return kind_; }
  // Shows another text or kind in the same widget.
  void set(std::string text, TagKind kind);
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::string text_;
  TagKind kind_;
};

// A tag with a light in front of it; without a light it is a plain tag.
class Chip : public QWidget {
 public:
  Chip(std::string text, std::optional<Color> light, QWidget* parent = nullptr);
  bool has_light() const { return light_.has_value(); }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::string text_;
  std::optional<Color> light_;
};

// The hue of a name's avatar: the 32-bit FNV-1a hash of its bytes modulo 360, as a fraction of
// the turn; 61/360 for an empty name.
float avatar_hue(std::string_view name);
// The first character in upper case (several characters where its upper case has several).
std::string avatar_letter(std::string_view name);

// The round picture of an account, or its first letter on a colour derived from its name.
class Avatar : public QWidget {
 public:
  Avatar(std::string name, std::optional<QImage> face, float size, QWidget* parent = nullptr);
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::string name_;
  std::optional<QImage> face_;
  float size_;
};

// A caption in `muted` followed by the select, which gets exactly `width` px.
QWidget* labeled_select(std::string_view label, QComboBox* select, float width);

enum class FilterMark : std::uint8_t { Off, Included, Excluded };

// One selectable option of a side list: lamp and name, 32 px, hairline below, `panel` under
// the pointer; a click anywhere calls the handler.
class LedOption : public QWidget {
 public:
  LedOption(std::string id, std::string name, bool on, std::function<void()> on_click, QWidget* parent = nullptr);
  bool is_on() const { return on_; }
  QSize sizeHint() const override { return {160, 32}; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  std::string name_;
  bool on_;
  bool hovered_ = false;
  std::function<void()> on_click_;
};

// One filter value: lamp or ban sign, the name, and (when offered) the exclude key, whose click
// runs only the exclude handler; a click elsewhere runs only the toggle handler.
class FilterRow : public QWidget {
 public:
  FilterRow(std::string id, std::string name, FilterMark mark, bool exclusion_offered, std::function<void()> toggle,
            std::function<void()> exclude, QWidget* parent = nullptr);
  QWidget* exclude_key() const { return exclude_; }
  // The exclude key's colour: `danger_text` when excluded, else `muted` at 55 % of its alpha.
  static Color exclude_color(FilterMark mark, const Body& body);
  QSize sizeHint() const override { return {160, 32}; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  std::string name_;
  FilterMark mark_;
  bool hovered_ = false;
  std::function<void()> toggle_;
  QWidget* exclude_ = nullptr;
};

}  // namespace tervane_ui::kit
