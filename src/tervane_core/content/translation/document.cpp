/*
 * Turns Markdown or HTML into a tree, hands out its text in pieces, and writes the tree back as
 * HTML with those texts replaced. Document::parse converts Markdown to HTML first; from there both
 * formats take the same path through parse_fragment, which checks the nesting, runs gumbo and
 * copies the result into Nodes of its own. collect then lists the text nodes and split cuts each
 * one, and replace relies on that same order to put translations back. safe_summary runs the whole
 * path on two texts with every listed text emptied and compares what is left.
 */
#include "tervane_core/content/translation/document.hpp"

#include <gumbo.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <mutex>
#include <optional>
#include <utility>

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm-extension_api.h>
#include <cmark-gfm.h>

#include "tervane_text/characters.hpp"
#include "tervane_text/utf8.hpp"

namespace tervane_core::content::translation {

namespace {

using detail::Node;

// Deeper trees are refused rather than walked: every walk here recurses.
constexpr std::size_t max_depth = 1024;

// The link protections of the Markdown converter: script and local-file addresses, and data
// addresses other than the four web image types, are dropped.
bool dangerous_url(std::string_view url) {
  auto starts = [&](std::string_view prefix) {
    return url.size() >= prefix.size() &&
           tervane_text::equals_ignoring_ascii_case(url.substr(0, prefix.size()), prefix);
  };
  if (starts("javascript:") || starts("vbscript:") || starts("file:")) return true;
  if (!starts("data:")) return false;
  const auto rest = url.substr(5);
  // Only the start of the media type is compared, so "data:image/png;base64,..." is kept, while
  // "data:image/svg+xml,..." and "data:text/html,..." count as dangerous.
  for (std::string_view image : {"image/png", "image/gif", "image/jpeg", "image/webp"})
    if (rest.size() >= image.size() && tervane_text::equals_ignoring_ascii_case(rest.substr(0, image.size()), image))
      return false;
  return true;
}

// The converter gives every row of a table as many cells as its header, at parse time: a header of
// a thousand columns over a few thousand one-letter rows is 8 KB of text and two million nodes.
constexpr std::size_t max_table_cells = 262'144;

// More than the cells all tables of `text` can hold, counted from the text alone: each line that
// could be a delimiter row gives at most one cell per run of dashes to every line from the one
// above it to the next blank line, which always ends a table.
bool tables_too_large(std::string_view text) {
  std::size_t cells = 0;
  std::size_t columns = 0;  // of the delimiter candidates in the current run of non-blank lines
  for (std::size_t start = 0; start <= text.size();) {
    // Lines end as the converter ends them: at a line feed, a carriage return, or both.
    std::size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    // At the end of the text substr is empty, so start becomes size + 1 and the loop ends.
    start = end + (text.substr(end, 2) == "\r\n" ? 2 : 1);
    if (line.find_first_not_of(" \t") == std::string_view::npos) {
      columns = 0;
      continue;
    }
    // Block quote markers and indentation come before a delimiter row inside a container.
    line.remove_prefix(std::min(line.size(), line.find_first_not_of(" \t>")));
    // The converter also takes vertical tabs and form feeds for spaces in a delimiter row.
    if (line.find_first_not_of("|:- \t\v\f") == std::string_view::npos && line.find('-') != std::string_view::npos) {
      // Counts runs of dashes, not bars: "|---|:-:|" has two runs and so two columns. A plain
      // "---" line counts as one column, which can only make the estimate larger.
      std::size_t runs = 0;
      for (std::size_t i = 0; i < line.size(); ++i)
        if (line[i] == '-' && (i == 0 || line[i - 1] != '-')) ++runs;
      columns += runs;
      cells += runs;  // the header row above
    }
    cells += columns;
    if (cells > max_table_cells) return true;
  }
  return false;
}

std::expected<std::string, TranslationError> markdown_to_html(std::string_view text) {
  if (tables_too_large(text)) return std::unexpected(TranslationError::format());
  static std::once_flag registered;
  // Registration fills a table shared by the whole process, so it must happen once even when
  // several threads convert at the same time.
  std::call_once(registered, [] { cmark_gfm_core_extensions_ensure_registered(); });
  // Raw HTML passes through (descriptions mix both); addresses are checked by hand below, since
  // the converter's own check goes off together with its raw-HTML filter.
  const int options = CMARK_OPT_UNSAFE | CMARK_OPT_FOOTNOTES | CMARK_OPT_VALIDATE_UTF8;
  std::unique_ptr<cmark_parser, decltype(&cmark_parser_free)> parser(cmark_parser_new(options), cmark_parser_free);
  if (!parser) return std::unexpected(TranslationError::format());
  // A missing extension refuses the text; going on without it would leave tables or strikethrough
  // as plain characters to be translated.
  for (const char* name : {"autolink", "strikethrough", "table", "tasklist"}) {
    cmark_syntax_extension* extension = cmark_find_syntax_extension(name);
    if (extension == nullptr || cmark_parser_attach_syntax_extension(parser.get(), extension) == 0)
      return std::unexpected(TranslationError::format());
  }
  cmark_parser_feed(parser.get(), text.data(), text.size());
  std::unique_ptr<cmark_node, decltype(&cmark_node_free)> root(cmark_parser_finish(parser.get()), cmark_node_free);
  if (!root) return std::unexpected(TranslationError::format());

  cmark_iter* iter = cmark_iter_new(root.get());
  for (auto event = cmark_iter_next(iter); event != CMARK_EVENT_DONE; event = cmark_iter_next(iter)) {
    // Links and images are containers and come up twice, on entering and on leaving; one visit is
    // enough. Changing an address leaves the tree's shape alone, so the iterator stays valid.
    if (event != CMARK_EVENT_ENTER) continue;
    cmark_node* node = cmark_iter_get_node(iter);
    const auto type = cmark_node_get_type(node);
    if (type != CMARK_NODE_LINK && type != CMARK_NODE_IMAGE) continue;
    const char* url = cmark_node_get_url(node);
    if (url != nullptr && dangerous_url(url)) cmark_node_set_url(node, "");
  }
  cmark_iter_free(iter);

  // The extension list belongs to the parser, so the parser has to live until rendering is done.
  char* html = cmark_render_html(root.get(), options, cmark_parser_get_syntax_extensions(parser.get()));
  if (html == nullptr) return std::unexpected(TranslationError::format());
  std::string out(html);
  // The string comes from cmark's allocator and must go back to it, not to delete.
  cmark_get_default_mem_allocator()->free(html);
  return out;
}

// SVG names come first because their case matters: "foreignobject" must be written back as
// "foreignObject". Elements that the parser added itself have no original text and take the name
// of their tag; unknown tags keep their own name in lower case.
std::string element_name(const GumboElement& element) {
  GumboStringPiece original = element.original_tag;
  if (original.data != nullptr) gumbo_tag_from_original_text(&original);
  if (element.tag_namespace == GUMBO_NAMESPACE_SVG && original.data != nullptr) {
    if (const char* adjusted = gumbo_normalize_svg_tagname(&original)) return adjusted;
  }
  if (element.tag != GUMBO_TAG_UNKNOWN) return gumbo_normalized_tagname(element.tag);
  if (original.data == nullptr) return {};
  return tervane_text::ascii_lower(std::string_view(original.data, original.length));
}

// The parser splits a foreign attribute into namespace and local name, so the prefix is put back
// here: "href" in the XLink namespace becomes "xlink:href". A bare "xmlns" must not become
// "xmlns:xmlns".
std::string attribute_name(const GumboAttribute& attribute) {
  switch (attribute.attr_namespace) {
    case GUMBO_ATTR_NAMESPACE_XLINK: return std::string("xlink:") + attribute.name;
    case GUMBO_ATTR_NAMESPACE_XML: return std::string("xml:") + attribute.name;
    case GUMBO_ATTR_NAMESPACE_XMLNS:
      return std::string_view(attribute.name) == "xmlns" ? "xmlns" : std::string("xmlns:") + attribute.name;
    case GUMBO_ATTR_NAMESPACE_NONE: break;
  }
  return attribute.name;
}

// Copies a gumbo node and everything under it. A null result means the tree is too deep; each
// caller up the chain passes it on, so a tree is never returned with a branch missing.
std::unique_ptr<Node> convert(const GumboNode& from, std::size_t depth, bool& too_deep) {
  if (depth > max_depth) {
    too_deep = true;
    return nullptr;
  }
  auto node = std::make_unique<Node>();
  const GumboVector* children = nullptr;
  switch (from.type) {
    case GUMBO_NODE_DOCUMENT:
      node->kind = Node::Kind::Document;
      children = &from.v.document.children;
      break;
    case GUMBO_NODE_ELEMENT:
    case GUMBO_NODE_TEMPLATE: {
      const GumboElement& element = from.v.element;
      node->kind = Node::Kind::Element;
      node->name = element_name(element);
      node->html = element.tag_namespace == GUMBO_NAMESPACE_HTML;
      for (unsigned i = 0; i < element.attributes.length; ++i) {
        const auto* attribute = static_cast<const GumboAttribute*>(element.attributes.data[i]);
        node->attributes.emplace_back(attribute_name(*attribute), attribute->value);
      }
      children = &element.children;
      break;
    }
    // Whitespace is kept as a node, so the spacing between elements survives the round trip. CDATA
    // becomes ordinary text and is later written escaped.
    case GUMBO_NODE_TEXT:
    case GUMBO_NODE_CDATA:
    case GUMBO_NODE_WHITESPACE:
      node->kind = Node::Kind::Text;
      node->text = from.v.text.text;
      break;
    case GUMBO_NODE_COMMENT:
      node->kind = Node::Kind::Comment;
      node->text = from.v.text.text;
      break;
  }
  if (children != nullptr) {
    for (unsigned i = 0; i < children->length; ++i) {
      auto child = convert(*static_cast<const GumboNode*>(children->data[i]), depth + 1, too_deep);
      if (!child) return nullptr;
      node->children.push_back(std::move(child));
    }
  }
  return node;
}

// The HTML parser slows down with the square of the nesting depth: a hostile description of
// nested tags would hold a worker for minutes. Elements whose end tag is implied or absent
// (void elements, paragraphs, list items, table parts) are not counted.
bool nested_too_deep(std::string_view html) {
  static constexpr std::array<std::string_view, 38> flat = {
      "area",     "base",    "basefont", "bgsound",  "br",    "col",    "embed", "frame", "hr",    "img",
      "input",    "keygen",  "link",     "meta",     "param", "source", "track", "wbr",   "p",     "li",
      "dt",       "dd",      "option",   "optgroup", "tr",    "td",     "th",    "tbody", "thead", "tfoot",
      "colgroup", "caption", "rb",       "rt",       "rtc",   "rp",     "html",  "body"};
  std::size_t depth = 0;
  for (std::size_t at = html.find('<'); at != std::string_view::npos; at = html.find('<', at + 1)) {
    // Tags inside a comment open nothing, so the scan jumps past its end. A comment that is never
    // closed takes up the rest of the text.
    if (html.substr(at, 4) == "<!--") {
      at = html.find("-->", at + 4);
      if (at == std::string_view::npos) break;
      continue;
    }
    const bool closing = at + 1 < html.size() && html[at + 1] == '/';
    std::size_t name_end = at + (closing ? 2 : 1);
    const std::size_t name_start = name_end;
    while (name_end < html.size() && std::isalnum(static_cast<unsigned char>(html[name_end])) != 0) ++name_end;
    // A bracket not followed by a letter, as in "a < b" or "<3", starts no element.
    if (name_end == name_start || std::isalpha(static_cast<unsigned char>(html[name_start])) == 0) continue;
    const auto name = tervane_text::ascii_lower(html.substr(name_start, name_end - name_start));
    if (std::ranges::find(flat, name) != flat.end()) continue;
    if (closing) {
      // Held at zero: the count is unsigned, and one stray end tag would otherwise wrap it to a
      // huge depth.
      depth -= depth > 0 ? 1 : 0;
      continue;
    }
    const auto close = html.find('>', name_end);
    if (close != std::string_view::npos && html[close - 1] == '/') continue;
    // 1,024 open elements pass; the next one is refused.
    if (++depth > max_depth) return true;
  }
  return false;
}

std::expected<std::unique_ptr<Node>, TranslationError> parse_fragment(std::string_view html) {
  // Has to come before the parse, since the parse is the slow part.
  if (nested_too_deep(html)) return std::unexpected(TranslationError::format());
  GumboOptions options = kGumboDefaultOptions;
  options.fragment_context = GUMBO_TAG_DIV;
  options.fragment_namespace = GUMBO_NAMESPACE_HTML;
  GumboOutput* output = gumbo_parse_with_options(&options, html.data(), html.size());
  if (output == nullptr) return std::unexpected(TranslationError::format());
  bool too_deep = false;
  auto tree = convert(*output->document, 0, too_deep);
  // Freed before the result is checked, so a refused tree releases the parser's memory too.
  gumbo_destroy_output(&options, output);
  if (!tree) return std::unexpected(TranslationError::format());
  return tree;
}

// Code, and every element whose text the writer puts out as it is: a translation there would
// become markup.
bool skipped_element(const Node& node) {
  static constexpr std::array<std::string_view, 11> names = {
      "pre", "code", "style", "script", "textarea", "xmp", "iframe", "noembed", "noframes", "plaintext", "noscript"};
  // The namespace is not looked at, so a style element inside an SVG is left untranslated as well.
  return node.kind == Node::Kind::Element && std::ranges::find(names, node.name) != names.end();
}

}  // namespace

namespace {
// Once an element is skipped, its whole subtree is: a span inside a pre gives no texts. Blank
// texts are not listed either, so they keep their exact spacing through a replace.
void collect(Node& node, bool skipping, std::vector<Node*>& out) {
  bool children_skip = skipping;
  if (!skipping) {
    if (node.kind == Node::Kind::Text && !tervane_text::is_blank(node.text)) out.push_back(&node);
    children_skip = skipped_element(node);
  }
  for (auto& child : node.children) collect(*child, children_skip, out);
}

// Elements whose text a reader takes as it is. Not noscript: a reader without scripts (the
// parser here, and whatever shows the result) reads its text as markup, so it stays escaped.
bool raw_text_parent(const Node* parent) {
  static constexpr std::array<std::string_view, 7> names = {"style",   "script",   "xmp",      "iframe",
                                                            "noembed", "noframes", "plaintext"};
  // Only HTML elements count. A style element inside an SVG is parsed as ordinary markup, so its
  // text must be escaped like any other.
  return parent != nullptr && parent->kind == Node::Kind::Element && parent->html &&
         std::ranges::find(names, parent->name) != names.end();
}

bool void_element(const Node& node) {
  static constexpr std::array<std::string_view, 18> names = {"area",  "base",  "basefont", "bgsound", "br",    "col",
                                                             "embed", "frame", "hr",       "img",     "input", "keygen",
                                                             "link",  "meta",  "param",    "source",  "track", "wbr"};
  // These have no end tag; writing one for br would be read back as a second line break.
  return node.html && std::ranges::find(names, node.name) != names.end();
}

// Texts get their angle brackets escaped, so a translation that contains something like a tag
// stays text. Attribute values are written in double quotes, so there the quote is what must be
// escaped.
void escape(std::string_view text, bool attribute, std::string& out) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '&') {
      out += "&amp;";
    } else if (c == '\xC2' && i + 1 < text.size() && text[i + 1] == '\xA0') {
      out += "&nbsp;";
      // The no-break space is two bytes in UTF-8, C2 A0; this steps over the second, which the
      // entity already covers.
      ++i;
    } else if (attribute && c == '"') {
      out += "&quot;";
    } else if (!attribute && c == '<') {
      out += "&lt;";
    } else if (!attribute && c == '>') {
      out += "&gt;";
    } else {
      out += c;
    }
  }
}

void serialize_children(const Node& node, std::string& out);

// The parent is passed along because a text cannot tell by itself whether it is written raw or
// escaped. The recursion is bounded, since convert refuses trees deeper than max_depth.
void serialize(const Node& node, const Node* parent, std::string& out) {
  switch (node.kind) {
    case Node::Kind::Element:
      out += '<';
      out += node.name;
      for (const auto& [name, value] : node.attributes) {
        out += ' ';
        out += name;
        out += "=\"";
        escape(value, true, out);
        out += '"';
      }
      out += '>';
      if (void_element(node)) return;
      serialize_children(node, out);
      out += "</";
      out += node.name;
      out += '>';
      return;
    case Node::Kind::Text:
      if (raw_text_parent(parent))
        out += node.text;
      else
        escape(node.text, false, out);
      return;
    case Node::Kind::Comment:
      out += "<!--";
      out += node.text;
      out += "-->";
      return;
    case Node::Kind::Document: serialize_children(node, out); return;
  }
}

void serialize_children(const Node& node, std::string& out) {
  for (const auto& child : node.children) serialize(*child, &node, out);
}

}  // namespace

Document::Document() = default;
// A moved-from Document has lost its tree, so root must not be called on it.
Document::Document(Document&&) noexcept = default;
Document& Document::operator=(Document&&) noexcept = default;
Document::~Document() = default;

std::expected<Document, TranslationError> Document::parse(std::string_view body, TextFormat format) {
  std::string converted;
  if (format == TextFormat::Markdown) {
    auto html = markdown_to_html(body);
    if (!html) return std::unexpected(html.error());
    converted = std::move(*html);
    // body now views converted, which therefore lives outside this block and lasts through the
    // parse below.
    body = converted;
  }
  auto tree = parse_fragment(body);
  if (!tree) return std::unexpected(tree.error());
  Document document;
  document.tree_ = std::move(*tree);
  // nodes_ points into the tree. Every Node has its own heap allocation, so the pointers stay
  // valid when the Document is moved.
  collect(*document.tree_, false, document.nodes_);
  // pieces_ runs parallel to nodes_: entry i holds the pieces of node i, and replace depends on
  // this.
  for (const Node* node : document.nodes_) document.pieces_.push_back(split(node->text));
  return document;
}

std::vector<std::string> Document::texts() const {
  std::vector<std::string> out;
  for (const auto& pieces : pieces_) out.insert(out.end(), pieces.begin(), pieces.end());
  return out;
}

// Checks the count before it touches any node. pieces_ keeps the original text, so texts still
// returns the originals afterwards and replace can run again with other translations.
std::expected<std::string, TranslationError> Document::replace(const std::vector<std::string>& translations) {
  std::size_t total = 0;
  for (const auto& pieces : pieces_) total += pieces.size();
  if (translations.size() != total) return std::unexpected(TranslationError::protocol());
  std::size_t next = 0;
  for (std::size_t i = 0; i < nodes_.size(); ++i) {
    std::string text;
    // Pieces are joined with nothing between them, because split drops nothing at a cut. With
    // nodes of two pieces and one, the first takes translations 0 and 1, the second takes 2.
    for (std::size_t k = 0; k < pieces_[i].size(); ++k) text += translations[next++];
    nodes_[i]->text = std::move(text);
  }
  std::string out;
  serialize_children(*tree_, out);
  // Checked on the finished output, so on this error the tree already holds the new texts.
  if (!tervane_text::is_valid_utf8(out)) return std::unexpected(TranslationError::format());
  return out;
}

// Counts characters by their first byte. An "a", an "é" and an emoji are 1 + 2 + 4 = 7 bytes and
// give 1 + 1 + 2 = 4 units.
std::size_t utf16_units(std::string_view text) noexcept {
  std::size_t units = 0;
  for (unsigned char c : text) {
    if ((c & 0xC0) == 0x80) continue;  // continuation byte
    units += c >= 0xF0 ? 2 : 1;
  }
  return units;
}

std::vector<std::string> split(std::string_view text) {
  std::vector<std::string> pieces;
  std::size_t start = 0;
  std::size_t units = 0;
  std::size_t at = 0;
  while (at < text.size()) {
    const auto lead = static_cast<unsigned char>(text[at]);
    // A stray continuation byte counts as one character, so the loop moves forward on malformed
    // text too; the next line keeps a character cut off at the end inside the text.
    std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    length = std::min(length, text.size() - at);
    const std::size_t width = lead >= 0xF0 ? 2 : 1;
    // Cuts before the character that would pass the limit. After 3,999 units an emoji would make
    // 4,001, so the piece ends at 3,999 and the emoji opens the next one.
    if (units + width > max_piece_units) {
      pieces.emplace_back(text.substr(start, at - start));
      start = at;
      units = 0;
    }
    units += width;
    at += length;
  }
  if (at > start) pieces.emplace_back(text.substr(start));
  return pieces;
}

std::vector<Batch> batches(const std::vector<std::string>& texts) {
  std::vector<Batch> out;
  Batch current;
  std::size_t sum = 0;
  for (std::size_t j = 0; j < texts.size(); ++j) {
    const std::size_t units = utf16_units(texts[j]);
    // Texts of 3,000, 1,000 and 1 units give the batches {0, 2} and {2, 1}: 4,000 still fits,
    // 4,001 does not. The count check keeps an overlong first text from pushing an empty batch
    // ahead of itself.
    if (current.count > 0 && (sum + units > max_batch_units || current.count >= max_batch_texts)) {
      out.push_back(current);
      current = Batch{j, 0};
      sum = 0;
    }
    sum += units;
    ++current.count;
  }
  if (current.count > 0) out.push_back(current);
  return out;
}

namespace {
std::optional<std::string> skeleton(std::string_view summary) {
  auto document = Document::parse(summary, TextFormat::Markdown);
  if (!document) return std::nullopt;
  // Puts an empty string in place of every piece. Tags, attributes, comments, blank texts and the
  // contents of code remain and so take part in the comparison.
  auto html = document->replace(std::vector<std::string>(document->texts().size()));
  if (!html) return std::nullopt;
  return std::move(*html);
}
}  // namespace

// "**Hi** all" and "**Salut** tous" both reduce to a paragraph with an empty strong element and
// match; "Salut tous" loses the strong element and does not. If either text cannot be parsed, the
// answer is false.
bool safe_summary(std::string_view original, std::string_view translated) {
  auto before = skeleton(original);
  auto after = skeleton(translated);
  return before && after && *before == *after;
}

}  // namespace tervane_core::content::translation
