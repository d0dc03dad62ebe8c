/*
 * Turns a plug-in's view tree into Qt widgets. The collect functions walk the tree first and list
 * its pictures and models, and count its maps, so that these can be prepared ahead of painting.
 * Paint then walks the same tree and hands the prepared items out by position, through a running
 * counter for each kind. Nothing but order ties an item to its element, so both walks must visit
 * children, list rows and detail pictures in the same sequence. Clicks leave through `act`, with
 * the plug-in's id and the action.
 */
#include "tervane_ui/instance_detail/plugin_tabs/images.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>
#include <type_traits>
#include <utility>

#include "tervane_ui/key/key.hpp"
#include "tervane_ui/kit/controls.hpp"
#include "tervane_ui/kit/flow_layout.hpp"
#include "tervane_ui/kit/rows.hpp"
#include "tervane_ui/kit/style.hpp"
#include "tervane_ui/pictures/decode.hpp"
#include "tervane_ui/pictures/pixels.hpp"
#include "tervane_ui/qt_text.hpp"

namespace tervane_ui::instance_detail::plugin_tabs {

namespace {

QVBoxLayout* column_of(QWidget* box, int gap) {
  auto* layout = new QVBoxLayout(box);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(gap);
  return layout;
}

QHBoxLayout* row_of(QWidget* box, int gap) {
  auto* layout = new QHBoxLayout(box);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(gap);
  return layout;
}

// A zero-height widget in place of null, so callers can put the result of view() into a layout
// without a check.
QWidget* nothing() {
  auto* blank = new QWidget;
  blank->setObjectName(QStringLiteral("plugin-nothing"));
  blank->setFixedHeight(0);
  return blank;
}

QLabel* wrapped(std::string_view text, const QFont& font, kit::Color color) {
  QLabel* label = kit::text_label(text, font, color);
  label->setWordWrap(true);
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  return label;
}

class PictureBox final : public QWidget {
 public:
  PictureBox(PictureSlot image, kit::Color ground, int size) : image_(std::move(image)), ground_(ground) {
    setObjectName(QStringLiteral("plugin-picture"));
    setFixedSize(size, size);
  }

 protected:
  void paintEvent(QPaintEvent* /*event*/) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF box = rect();
    const QPainterPath clip = kit::rounded(box, 6);
    painter.fillPath(clip, kit::qcolor(ground_));
    // An empty slot leaves just the rounded ground, so the box keeps its size.
    if (!image_ || image_->isNull()) return;
    painter.setClipPath(clip);
    // Keeps the proportions and centres the result: a 200x100 picture in a 56 px box becomes
    // 56x28, with 14 px of ground above and below.
    QSizeF fitted = QSizeF(image_->size()).scaled(box.size(), Qt::KeepAspectRatio);
    painter.drawImage(QRectF(box.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted), *image_);
  }

 private:
  PictureSlot image_;
  kit::Color ground_;
};

// A row drawn over a 1 px rule at its foot.
class RuledRow final : public QWidget {
 public:
  explicit RuledRow(kit::Color rule) : rule_(rule) {}

 protected:
  void paintEvent(QPaintEvent* /*event*/) override {
    QPainter painter(this);
    painter.fillRect(QRect(0, height() - 1, width(), 1), kit::qcolor(rule_));
  }

 private:
  kit::Color rule_;
};

// A list row that sends its action when clicked.
class ClickRow final : public QWidget {
 public:
  explicit ClickRow(std::function<void()> on_click) : on_click_(std::move(on_click)) {
    if (on_click_) setCursor(Qt::PointingHandCursor);
  }

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override {
    // Qt sends the release to the widget that was pressed, even when the pointer has left it. The
    // rect test lets a user drag off the row to cancel.
    if (on_click_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) on_click_();
  }

 private:
  std::function<void()> on_click_;
};

QWidget* tag_group(const std::vector<std::string>& tags) {
  auto* group = new QWidget;
  auto* flow = new kit::FlowLayout(group, static_cast<int>(kit::rem(0.25f)), static_cast<int>(kit::rem(0.25f)));
  flow->setContentsMargins(0, 0, 0, 0);
  for (const std::string& tag : tags) flow->addWidget(new kit::Tag(tag, kit::TagKind::Plain));
  return group;
}

// Header and body rows are separate layouts, so columns line up only because every cell after the
// first has the same fixed width and the first takes what is left.
QLabel* cell(std::string_view text, bool header, bool first, const kit::KitColors& colors) {
  const float size = kit::rem(0.75f);
  QLabel* label =
      kit::text_label(text, header ? kit::ui_font(size) : kit::mono_font(size), header ? colors.muted : colors.ink);
  label->setObjectName(QStringLiteral("plugin-cell"));
  if (first) {
    // Ignoring the size hint lets a long first cell shrink with the window instead of pushing the
    // fixed columns out of line.
    label->setMinimumWidth(0);
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  } else {
    label->setFixedWidth(table_column_width);
  }
  return label;
}

// Only the first cell stretches. With three cells, the last two are table_column_width each and
// the first fills the rest. Header rows get no rule at the foot.
QWidget* table_row(const std::vector<std::string>& cells, bool header, const kit::KitColors& colors) {
  QWidget* line = header ? new QWidget : new RuledRow(colors.hairline);
  QHBoxLayout* layout = row_of(line, 0);
  layout->setContentsMargins(0, 6, 0, 6);
  for (std::size_t i = 0; i < cells.size(); ++i)
    layout->addWidget(cell(cells[i], header, i == 0, colors), i == 0 ? 1 : 0);
  // A row without cells still needs something in its layout.
  if (cells.empty()) layout->addStretch(1);
  return line;
}

}  // namespace

// Appends pointers into `view` itself, so the tree must stay alive and unmoved while `out` is in
// use. The order has to match the take_picture() calls in Paint: a detail's own picture before
// those of its children, list rows from top to bottom.
void collect_images(const View& view, std::vector<const ImageData*>& out) {
  std::visit(
      [&]<class E>(const E& element) {
        if constexpr (std::is_same_v<E, View::Section>) {
          for (const View& child : element.children) collect_images(child, out);
        } else if constexpr (std::is_same_v<E, View::List>) {
          for (const ListItem& row : element.rows) {
            if (row.picture) out.push_back(&*row.picture);
          }
        } else if constexpr (std::is_same_v<E, View::Detail>) {
          if (element.picture) out.push_back(&*element.picture);
          for (const View& child : element.children) collect_images(child, out);
        } else if constexpr (std::is_same_v<E, View::Picture>) {
          out.push_back(&element.image);
        }
      },
      view.value);
}

// Depth-first, in the order in which Paint::view() counts up next_model. Only sections and details
// have children to descend into.
void collect_models(const View& view, std::vector<std::string>& out) {
  std::visit(
      [&]<class E>(const E& element) {
        if constexpr (std::is_same_v<E, View::Model>) {
          out.push_back(element.name);
        } else if constexpr (std::is_same_v<E, View::Section> || std::is_same_v<E, View::Detail>) {
          for (const View& child : element.children) collect_models(child, out);
        }
      },
      view.value);
}

// Counts through sections and details: a section holding one map, and a detail with two more,
// gives 3. Paint::view() uses up one entry of `maps` for each.
std::size_t count_maps(const View& view) {
  return std::visit(
      []<class E>(const E& element) -> std::size_t {
        if constexpr (std::is_same_v<E, View::WorldMap>) {
          return 1;
        } else if constexpr (std::is_same_v<E, View::Section> || std::is_same_v<E, View::Detail>) {
          std::size_t maps = 0;
          for (const View& child : element.children) maps += count_maps(child);
          return maps;
        } else {
          return 0;
        }
      },
      view.value);
}

// Returns null for a picture with an empty side, too many pixels, a byte count that does not fit
// its size, or a failed decode. Callers then draw no picture.
PictureSlot render_image(const ImageData& image) {
  if (image.width == 0 || image.height == 0) return nullptr;
  // 64-bit: a plug-in's sides may multiply past 32 bits.
  const std::uint64_t pixels = std::uint64_t{image.width} * image.height;
  // Four bytes per pixel: 100x50 is 5000 pixels and needs exactly 20000 bytes. The budget is
  // tested first, so the multiplication by 4 is done only on a count within it.
  if (pixels > pictures::pixel_budget || pixels * 4 != image.rgba.size()) return nullptr;
  auto decoded = pictures::pixels_image(image.width, image.height, image.rgba);
  if (!decoded || decoded->frames.empty()) return nullptr;
  // Shrinking happens here, once, so that repeated paints share one image already fitted to
  // picture_side.
  return std::make_shared<const QImage>(pictures::fit(decoded->frames.front().image, picture_side));
}

QWidget* picture_box(const PictureSlot& image, const kit::KitColors& colors, int size) {
  return new PictureBox(image, colors.panel, size);
}

// One counter serves every prefix, so numbers don't restart per kind: from 0, a detail with one
// fact gives "plugin-detail-title-1" and "plugin-fact-2". Adding or moving a call shifts the ids
// of all later elements.
std::string Paint::number(std::string_view name) {
  ++element;
  return std::string(name) + "-" + std::to_string(element);
}

PictureSlot Paint::take_picture() {
  // A slot is taken even when empty, so later pictures stay paired with their elements.
  const std::size_t at = next_picture++;
  // Running past the end gives null, the same as a picture that failed to render.
  return at < pictures.size() ? pictures[at] : nullptr;
}

// Draws one element and, through its children, the tree below it. Maps, studios, models and
// pictures are taken by position, and each counter moves on even when nothing is there to draw, so
// one gap cannot shift the later ones.
QWidget* Paint::view(const View& view) {
  return std::visit(
      [&]<class E>(const E& element) -> QWidget* {
        if constexpr (std::is_same_v<E, View::WorldMap>) {
          const std::size_t at = next_map++;
          return at < maps.size() ? maps[at]->draw() : nothing();
        } else if constexpr (std::is_same_v<E, View::Schematics>) {
          const std::size_t at = next_studio++;
          return at < studios.size() ? studios[at]->draw() : nothing();
        } else if constexpr (std::is_same_v<E, View::Section>) {
          auto* body = new QWidget;
          QVBoxLayout* layout = column_of(body, static_cast<int>(kit::rem(0.75f)));
          for (const View& child : element.children) layout->addWidget(this->view(child));
          return kit::section(element.title, colors, body);
        } else if constexpr (std::is_same_v<E, View::List>) {
          std::vector<QWidget*> rows;
          rows.reserve(element.rows.size());
          for (const ListItem& row : element.rows) rows.push_back(item(row));
          return kit::list(rows, colors);
        } else if constexpr (std::is_same_v<E, View::Detail>) {
          return detail(element);
        } else if constexpr (std::is_same_v<E, View::Table>) {
          return table(element);
        } else if constexpr (std::is_same_v<E, View::Empty>) {
          return kit::empty(element.title, element.help, colors);
        } else if constexpr (std::is_same_v<E, View::Text>) {
          const float size = kit::rem(0.875f);
          // Style 2 picks the mono font and style 1 the muted colour; any other value, 0 included,
          // gives the plain font in ink.
          QLabel* label = wrapped(element.text, element.style == 2 ? kit::mono_font(size) : kit::ui_font(size),
                                  element.style == 1 ? colors.muted : colors.ink);
          label->setObjectName(QStringLiteral("plugin-text"));
          return label;
        } else if constexpr (std::is_same_v<E, View::Tags>) {
          QWidget* group = tag_group(element.tags);
          group->setObjectName(QStringLiteral("plugin-tags"));
          return group;
        } else if constexpr (std::is_same_v<E, View::Picture>) {
          // The slot is used up before the null check, so a picture that failed still counts.
          PictureSlot image = take_picture();
          return image ? picture_box(image, colors, 120) : nothing();
        } else if constexpr (std::is_same_v<E, View::Model>) {
          const std::size_t at = next_model++;
          return at < models.size() ? models[at]->draw() : nothing();
        } else {
          // A new kind of element stops the build here instead of being drawn as a key by
          // accident.
          static_assert(std::is_same_v<E, View::Key>);
          auto spec = key::KeySpec(number("plugin-key"))
                          .label(element.label)
                          .kind(element.quiet ? key::KeyFace::Bare : key::KeyFace::White)
                          .size(key::KeySize::Small);
          if (act) {
            // Copies everything it needs, because the click comes after painting and must not
            // reach back into this Paint or the view tree. Without `act` the key is drawn but has
            // no handler.
            spec.click = [act = act, plugin = plugin_id, action = element.action, label = element.label,
                          confirm = element.confirm] { act(plugin, action, label, confirm); };
          }
          return new key::KeyButton(std::move(spec));
        }
      },
      view.value);
}

QWidget* Paint::detail(const View::Detail& detail) {
  PictureSlot image;
  // Must come before any child is drawn: collect_images() lists the detail's picture ahead of its
  // children's.
  if (detail.picture) image = take_picture();
  const std::string title_id = number("plugin-detail-title");

  auto* box = new QWidget;
  box->setObjectName(QStringLiteral("plugin-detail"));
  QVBoxLayout* layout = column_of(box, static_cast<int>(kit::rem(0.75f)));

  auto* header = new QWidget;
  QHBoxLayout* header_layout = row_of(header, static_cast<int>(kit::rem(0.75f)));
  if (image) header_layout->addWidget(picture_box(image, colors, 120), 0, Qt::AlignTop);
  auto* texts = new QWidget;
  QVBoxLayout* text_layout = column_of(texts, static_cast<int>(kit::rem(0.25f)));
  auto* title_line = new QWidget;
  QHBoxLayout* title_layout = row_of(title_line, static_cast<int>(kit::rem(0.5f)));
  auto* title = new kit::MiddleLine(title_id, detail.title, kit::ui_font(kit::rem(1.125f), 600), colors.ink);
  // The title has the stretch, so it gives way first and the actions keep their width at the right
  // end.
  title_layout->addWidget(title, 1);
  auto* actions = new QWidget;
  actions->setObjectName(QStringLiteral("plugin-detail-actions"));
  QHBoxLayout* action_layout = row_of(actions, static_cast<int>(kit::rem(0.375f)));
  title_layout->addWidget(actions, 0);
  text_layout->addWidget(title_line);
  if (detail.subtitle) text_layout->addWidget(wrapped(*detail.subtitle, kit::ui_font(kit::rem(0.875f)), colors.muted));
  header_layout->addWidget(texts, 1);
  layout->addWidget(header);

  if (!detail.facts.empty()) {
    std::vector<QWidget*> facts;
    facts.reserve(detail.facts.size());
    for (const auto& [label, value] : detail.facts) {
      facts.push_back(kit::value_row(number("plugin-fact"), label, std::nullopt, value, nullptr, colors));
    }
    layout->addWidget(kit::list(facts, colors));
  }
  // Children in order, so pictures and embedded views stay in walk order; models and keys join
  // the title line.
  for (const View& child : detail.children) {
    // Each child is drawn before deciding where it goes. Sorting out the actions first would draw
    // models and keys ahead of their siblings and change the ids that number() gives out.
    QWidget* drawn = view(child);
    const bool action =
        std::holds_alternative<View::Model>(child.value) || std::holds_alternative<View::Key>(child.value);
    if (action) {
      action_layout->addWidget(drawn);
    } else {
      layout->addWidget(drawn);
    }
  }
  return box;
}

QWidget* Paint::table(const View::Table& table) {
  auto* box = new QWidget;
  box->setObjectName(QStringLiteral("plugin-table-box"));
  QVBoxLayout* layout = column_of(box, 0);
  // The header sits in a list of its own above the rows, so the named rows box holds body rows
  // only.
  layout->addWidget(kit::list({table_row(table.columns, true, colors)}, colors));
  auto* rows = new QWidget;
  // Tables have their own counter, apart from number(). It is read before it is raised, so a count
  // of 0 names the box "plugin-table-0".
  rows->setObjectName(qs("plugin-table-" + std::to_string(next_table++)));
  QVBoxLayout* row_layout = column_of(rows, 0);
  for (const auto& row : table.rows) row_layout->addWidget(table_row(row, false, colors));
  layout->addWidget(rows);
  return box;
}

// Wraps a kit row in a ClickRow. The id is numbered and the picture slot taken whether or not the
// row can be clicked.
QWidget* Paint::item(const ListItem& row) {
  const std::string id = number("plugin-item");
  QWidget* leading = nullptr;
  if (row.picture) {
    // A slot is used only by rows that carry a picture, as in collect_images(). If it is empty,
    // `leading` stays null and the row has no box.
    if (PictureSlot image = take_picture()) leading = picture_box(image, colors, 56);
  }
  QWidget* trailing = nullptr;
  if (!row.tags.empty() || row.note) {
    trailing = new QWidget;
    QHBoxLayout* group = row_of(trailing, static_cast<int>(kit::rem(0.5f)));
    if (!row.tags.empty()) group->addWidget(tag_group(row.tags));
    if (row.note) group->addWidget(kit::text_label(*row.note, kit::mono_font(kit::rem(0.75f)), colors.muted));
  }
  // The cast picks the overload that takes a widget there, since a bare nullptr does not say which
  // one is meant.
  QWidget* drawn = row.subtitle ? kit::row(row.title, *row.subtitle, leading, trailing, colors)
                                : kit::row(row.title, static_cast<QWidget*>(nullptr), leading, trailing, colors);
  std::function<void()> click;
  // Rows never ask first.
  if (row.action && act)
    click = [act = act, plugin = plugin_id, action = *row.action] { act(plugin, action, {}, false); };
  // Without an action `click` is empty, and ClickRow then shows no hand cursor and ignores clicks.
  auto* frame = new ClickRow(std::move(click));
  frame->setObjectName(qs(id));
  column_of(frame, 0)->addWidget(drawn);
  return frame;
}

}  // namespace tervane_ui::instance_detail::plugin_tabs
