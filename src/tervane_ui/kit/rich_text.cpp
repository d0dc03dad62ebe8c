#include "tervane_ui/kit/rich_text.hpp"

#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QPaintEvent>
#include <QPointer>
#include <QTextDocument>
#include <QTimer>
#include <QUrl>
#include <QWheelEvent>
#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <variant>
#include <vector>

#include "tervane_core/content/translation/document.hpp"
#include "tervane_text/characters.hpp"
#include "tervane_transfer/addresses.hpp"
#include "tervane_ui/kit/handlers.hpp"
#include "tervane_ui/kit/rich.hpp"
#include "tervane_ui/kit/style.hpp"
#include "tervane_ui/pictures/picture_cache.hpp"
#include "tervane_ui/qt_text.hpp"

namespace tervane_ui::kit {
namespace {

using tervane_core::content::translation::Document;
using tervane_core::content::translation::DocumentNode;

// Elements Qt's rich text draws, written back under their own name.
constexpr std::array<std::string_view, 44> kept = {
    "p",     "br", "hr", "h1", "h2",   "h3",  "h4",    "h5",   "h6",     "b",     "strong",
    "i",     "em", "u",  "s",  "code", "pre", "kbd",   "samp", "tt",     "var",   "blockquote",
    "ul",    "ol", "li", "dl", "dt",   "dd",  "a",     "img",  "table",  "thead", "tbody",
    "tfoot", "tr", "td", "th", "sub",  "sup", "small", "big",  "center", "div",   "span"};

// Dropped with everything inside: active content, embedded documents, forms, and what only a
// browser's head or media player reads.
constexpr std::array<std::string_view, 33> dropped = {
    "script", "style",    "iframe",   "object",   "embed", "applet",   "form",  "button", "select",
    "option", "textarea", "noscript", "template", "head",  "title",    "meta",  "link",   "base",
    "frame",  "frameset", "noembed",  "noframes", "svg",   "math",     "audio", "video",  "source",
    "track",  "canvas",   "param",    "map",      "xmp",   "plaintext"};

// Block containers Qt does not know: drawn as a plain block.
constexpr std::array<std::string_view, 13> blocks = {"section", "article", "header", "footer",     "main",
                                                     "nav",     "aside",   "figure", "figcaption", "details",
                                                     "summary", "caption", "address"};

template <std::size_t N>
bool among(const std::array<std::string_view, N>& names, std::string_view name) {
  return std::ranges::find(names, name) != names.end();
}

void escape(std::string_view text, std::string& out) {
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
}

const std::string* attribute(const DocumentNode& node, std::string_view name) {
  for (const auto& [key, value] : node.attributes) {
    if (tervane_text::equals_ignoring_ascii_case(key, name)) return &value;
  }
  return nullptr;
}

// A small decimal: sizes, spans, list starts.
bool small_number(std::string_view text, std::size_t digits) {
  return !text.empty() && text.size() <= digits &&
         std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; });
}

bool web_address(std::string_view address) { return !address_refusal(tervane_text::trim(address)).has_value(); }

// A picture is fetched as the page opens, with no click: one written as an address of this
// computer or the player's network is dropped here, and a name that resolves to one is refused
// by the image client.
std::atomic<bool> loopback_pictures{false};

bool picture_address(std::string_view address) {
  if (!web_address(address)) return false;
  const std::string_view text = tervane_text::trim(address);
  const QUrl url(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())), QUrl::StrictMode);
  const auto kind = tervane_transfer::reach_of_host(url.host().toStdString());
  const unsigned allowed = loopback_pictures.load() ? tervane_transfer::reach::loopback : tervane_transfer::reach::none;
  return !kind || (*kind & ~allowed) == 0;
}

void keep_attribute(const DocumentNode& node, std::string_view name, std::string& out) {
  const auto* value = attribute(node, name);
  if (value == nullptr) return;
  const std::string_view text = tervane_text::trim(*value);
  bool fine = false;
  if (name == "href") {
    fine = web_address(text);
  } else if (name == "src") {
    fine = picture_address(text);
  } else if (name == "align") {
    const auto lower = tervane_text::ascii_lower(text);
    fine = lower == "left" || lower == "right" || lower == "center" || lower == "justify";
  } else if (name == "width" || name == "height") {
    fine = small_number(text, 4);
  } else if (name == "colspan" || name == "rowspan") {
    fine = small_number(text, 3);
  } else if (name == "start") {
    fine = small_number(text, 6);
  } else if (name == "alt") {
    fine = true;
  }
  if (!fine) return;
  out += ' ';
  out += name;
  out += "=\"";
  escape(text, out);
  out += '"';
}

// Qt fills every row of a table up to its widest row (and the Markdown converter every row up to
// its head's width), so a text of a few kilobytes can ask for millions of cells and hold the UI
// for minutes. The tables of one text keep their grids within this many cells; the tables past
// it show as lines of text, one a row.
constexpr std::size_t table_cell_budget = 10'000;

bool element_named(const DocumentNode& node, std::string_view name) {
  return node.kind == DocumentNode::Kind::Element && node.html && node.name == name;
}

// The rows of `node`'s table, not those of tables inside its cells.
void rows_of(const DocumentNode& node, std::vector<const DocumentNode*>& rows) {
  for (const auto& child : node.children) {
    if (element_named(*child, "tr")) {
      rows.push_back(child.get());
    } else if (child->kind == DocumentNode::Kind::Element && !element_named(*child, "table")) {
      rows_of(*child, rows);
    }
  }
}

bool is_cell(const DocumentNode& node) { return element_named(node, "td") || element_named(node, "th"); }

// A span as it is written back: a small number, at least one.
std::size_t span_of(const DocumentNode& cell, std::string_view name) {
  const auto* value = attribute(cell, name);
  if (value == nullptr) return 1;
  const std::string_view text = tervane_text::trim(*value);
  if (!small_number(text, 3)) return 1;
  std::size_t span = 0;
  for (char c : text) span = span * 10 + static_cast<std::size_t>(c - '0');
  return std::max<std::size_t>(span, 1);
}

// The most cells Qt lays out for the table: its rows times its widest row, where a cell spanning
// rows may push the cells of each row below it one place on.
std::size_t grid_of(const std::vector<const DocumentNode*>& rows) {
  std::size_t widest = 0;
  std::size_t pushed = 0;
  for (const DocumentNode* row : rows) {
    std::size_t width = 0;
    for (const auto& cell : row->children) {
      if (!is_cell(*cell)) continue;
      width += span_of(*cell, "colspan");
      if (span_of(*cell, "rowspan") > 1) pushed += span_of(*cell, "colspan");
    }
    widest = std::max(widest, width);
  }
  return rows.size() * (widest + pushed);
}

void rebuild(const DocumentNode& node, std::string& out, std::size_t& cells_left);

void rebuild_children(const DocumentNode& node, std::string& out, std::size_t& cells_left) {
  for (const auto& child : node.children) rebuild(*child, out, cells_left);
}

// A table past the budget: each row a paragraph of its cells that hold something, apart by bars.
void rebuild_as_lines(const std::vector<const DocumentNode*>& rows, std::string& out, std::size_t& cells_left) {
  for (const DocumentNode* row : rows) {
    std::string line;
    for (const auto& cell : row->children) {
      if (!is_cell(*cell)) continue;
      std::string inside;
      rebuild_children(*cell, inside, cells_left);
      if (tervane_text::is_blank(inside)) continue;
      if (!line.empty()) line += " | ";
      line += inside;
    }
    if (!line.empty()) out += "<p>" + line + "</p>";
  }
}

void rebuild_element(const DocumentNode& node, std::string& out, std::size_t& cells_left) {
  std::string_view name = node.name;
  if (!node.html || among(dropped, name)) return;
  if (name == "input") {
    // A task list's box: its state as a mark, never a control.
    const auto* type = attribute(node, "type");
    if (type != nullptr && tervane_text::equals_ignoring_ascii_case(*type, "checkbox")) {
      out += attribute(node, "checked") != nullptr ? "\xE2\x98\x91" : "\xE2\x98\x90";
    }
    return;
  }
  if (name == "del" || name == "strike") name = "s";
  if (name == "ins") name = "u";
  if (among(blocks, name)) name = "div";
  if (!among(kept, name)) {
    rebuild_children(node, out, cells_left);  // unknown markup: its text stays, the tag goes
    return;
  }
  if (name == "a" && attribute(node, "href") != nullptr && !web_address(*attribute(node, "href"))) {
    rebuild_children(node, out, cells_left);  // an unsafe or local link is plain text
    return;
  }
  if (name == "img" && (attribute(node, "src") == nullptr || !picture_address(*attribute(node, "src")))) return;
  if (name == "table") {
    std::vector<const DocumentNode*> rows;
    rows_of(node, rows);
    const std::size_t grid = grid_of(rows);
    if (grid > cells_left) {
      rebuild_as_lines(rows, out, cells_left);
      return;
    }
    cells_left -= grid;
  }
  out += '<';
  out += name;
  if (name == "a") keep_attribute(node, "href", out);
  if (name == "img") {
    for (std::string_view key : {"src", "alt", "width", "height"}) keep_attribute(node, key, out);
  }
  if (name == "td" || name == "th") {
    for (std::string_view key : {"colspan", "rowspan", "align"}) keep_attribute(node, key, out);
  }
  if (name == "p" || name == "div" || (name.size() == 2 && name[0] == 'h' && name[1] >= '1' && name[1] <= '6')) {
    keep_attribute(node, "align", out);
  }
  if (name == "ol") keep_attribute(node, "start", out);
  if (name == "table") out += R"( border="1" cellspacing="0" cellpadding="6")";
  out += '>';
  if (name == "br" || name == "hr" || name == "img") return;
  rebuild_children(node, out, cells_left);
  out += "</";
  out += name;
  out += '>';
}

void rebuild(const DocumentNode& node, std::string& out, std::size_t& cells_left) {
  switch (node.kind) {
    case DocumentNode::Kind::Document: rebuild_children(node, out, cells_left); return;
    case DocumentNode::Kind::Text: escape(node.text, out); return;
    case DocumentNode::Kind::Comment: return;
    case DocumentNode::Kind::Element:
      if (node.html && (node.name == "html" || node.name == "body")) {
        rebuild_children(node, out, cells_left);
        return;
      }
      rebuild_element(node, out, cells_left);
      return;
  }
}

std::string plain_paragraphs(std::string_view text) {
  std::string out = "<p>";
  for (char c : text) {
    if (c == '\n') {
      out += "<br>";
    } else {
      escape(std::string_view(&c, 1), out);
    }
  }
  out += "</p>";
  return out;
}

QString css_color(Color color) { return qcolor(color).name(); }

}  // namespace

std::string_view capped(std::string_view text, std::size_t cap) {
  if (text.size() <= cap) return text;
  std::size_t end = cap;
  // Back off continuation bytes so the cut falls between characters.
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0U) == 0x80U) --end;
  return text.substr(0, end);
}

bool let_loopback_pictures_through(bool allow) { return loopback_pictures.exchange(allow); }

std::string rich_html(std::string_view text, TextFormat format) {
  std::string broken;
  if (format == TextFormat::Html) {
    broken = paragraph_breaks(text);
    text = broken;
  }
  auto document = Document::parse(text, format);
  if (!document) return plain_paragraphs(text);
  std::string out;
  std::size_t cells_left = table_cell_budget;
  rebuild(document->root(), out, cells_left);
  return out;
}

RichTextView::RichTextView(pictures::PictureCache* cache, QWidget* parent)
    : QTextBrowser(parent), cache_(cache != nullptr ? cache : &pictures::caches().standard()) {
  setOpenLinks(false);
  setOpenExternalLinks(false);
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  viewport()->setAutoFillBackground(false);
  QObject::connect(this, &QTextBrowser::anchorClicked, this,
                   [](const QUrl& url) { open_address(url.toString().toStdString()); });
  // The whole text shows: the view is as tall as its document at its width.
  QObject::connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
                   [this](const QSizeF& size) { setFixedHeight(static_cast<int>(std::ceil(size.height())) + 2); });
  restyle();
}

RichTextView::~RichTextView() = default;

void RichTextView::restyle() {
  const Body colors = body();
  setFont(ui_font(rem(0.9375f)));
  QPalette palette = this->palette();
  palette.setColor(QPalette::Base, Qt::transparent);
  palette.setColor(QPalette::Text, qcolor(colors.ink));
  palette.setColor(QPalette::Link, qcolor(colors.orange_text));
  setPalette(palette);
  document()->setDefaultStyleSheet(
      QStringLiteral("a { color: %1; }"
                     "table { border-color: %2; border-style: solid; border-collapse: collapse; }"
                     "th { background-color: %3; }"
                     "code, pre, kbd, samp, tt { font-family: '%4'; background-color: %3; }"
                     "blockquote { color: %5; }")
          .arg(css_color(colors.orange_text), css_color(colors.hairline), css_color(colors.panel),
               mono_font(rem(0.875f)).family(), css_color(colors.muted)));
}

void RichTextView::show_text(std::string_view text, TextFormat format, std::size_t cap) {
  waiting_.clear();
  placed_.clear();
  html_ = rich_html(capped(text, cap), format);
  restyle();
  setHtml(qs(html_));
}

void RichTextView::show_plain(std::string_view text) {
  waiting_.clear();
  placed_.clear();
  html_ = plain_paragraphs(text);
  restyle();
  setHtml(qs(html_));
}

int RichTextView::heightForWidth(int width) const {
  // A copy laid out at that width; resources still come from this view.
  std::unique_ptr<QTextDocument> copy(document()->clone(const_cast<RichTextView*>(this)));
  copy->setTextWidth(std::max(1, width - 2 * frameWidth()));
  return static_cast<int>(std::ceil(copy->size().height())) + 2;
}

QVariant RichTextView::loadResource(int type, const QUrl& name) {
  // Only pictures, only from the web: a text never reads a file, a style sheet or a page.
  if (type != QTextDocument::ImageResource) return {};
  const QString address = name.toString();
  if (!picture_address(address.toStdString()) || cache_ == nullptr) return {};
  const auto answer = cache_->load(pictures::Source::web(address.toStdString()), viewport());
  if (const auto* picture = std::get_if<std::shared_ptr<const pictures::Picture>>(&answer)) {
    placed_[address] = *picture;
    waiting_.erase(address);
    const QImage& image = (*picture)->frames.front().image;
    const int room = std::max(1, viewport()->width() - 2 * static_cast<int>(document()->documentMargin()));
    fitted_width_ = room;
    return image.width() > room ? image.scaledToWidth(room, Qt::SmoothTransformation) : image;
  }
  if (std::holds_alternative<pictures::PictureCache::Loading>(answer)) waiting_.insert(address);
  // Nothing to draw yet (or ever): a transparent dot keeps Qt's broken-picture mark away.
  QImage dot(1, 1, QImage::Format_ARGB32);
  dot.fill(Qt::transparent);
  return dot;
}

bool RichTextView::place_arrived() {
  bool any = false;
  for (auto it = waiting_.begin(); it != waiting_.end();) {
    const auto answer = cache_->load(pictures::Source::web(it->toStdString()), viewport());
    if (std::holds_alternative<pictures::PictureCache::Loading>(answer)) {
      ++it;
      continue;
    }
    const QString address = *it;
    it = waiting_.erase(it);
    if (const auto* picture = std::get_if<std::shared_ptr<const pictures::Picture>>(&answer)) {
      place(address, *picture);
      any = true;
    }
  }
  return any;
}

void RichTextView::place(const QString& address, const std::shared_ptr<const pictures::Picture>& picture) {
  placed_[address] = picture;
  const QImage& image = picture->frames.front().image;
  const int room = std::max(1, viewport()->width() - 2 * static_cast<int>(document()->documentMargin()));
  document()->addResource(QTextDocument::ImageResource, QUrl(address),
                          image.width() > room ? image.scaledToWidth(room, Qt::SmoothTransformation) : image);
}

void RichTextView::paintEvent(QPaintEvent* event) {
  // The cache repaints this viewport when a picture it waits for has loaded.
  if (!waiting_.empty() && place_arrived()) {
    QTimer::singleShot(0, this, [self = QPointer<RichTextView>(this)] {
      if (self) self->document()->markContentsDirty(0, self->document()->characterCount());
    });
  }
  QTextBrowser::paintEvent(event);
}

void RichTextView::resizeEvent(QResizeEvent* event) {
  QTextBrowser::resizeEvent(event);
  const int room = std::max(1, viewport()->width() - 2 * static_cast<int>(document()->documentMargin()));
  if (placed_.empty() || room == fitted_width_) return;
  // Wide pictures follow the width: each is fitted again from the cache's picture.
  fitted_width_ = room;
  for (const auto& [address, picture] : placed_) place(address, picture);
  document()->markContentsDirty(0, document()->characterCount());
}

void RichTextView::wheelEvent(QWheelEvent* event) {
  // Nothing to scroll here: the page around the text scrolls.
  event->ignore();
}

}  // namespace tervane_ui::kit
