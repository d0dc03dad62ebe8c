// Translation documents: a project body (Markdown or HTML) as an HTML tree whose translatable
// text nodes are listed in document order and cut into pieces of at most 4,000 UTF-16 units.
// Only text nodes are translated: attributes (link targets, image sources, alt texts), comments
// and everything inside pre, code, style, script and textarea keep their text.
//
//   auto document = Document::parse(body, TextFormat::Markdown);   // or TranslationError::Format
//   auto texts = document->texts();                                // every piece, in order
//   for (auto [start, count] : batches(texts)) ... translate texts[start, start + count) ...
//   auto html = document->replace(translated);                     // "<html>...</html>"
//   walk(document->root());                                        // the parsed tree, read only
//
// Markdown is converted with cmark-gfm (autolinks, footnotes, strikethrough, tables, task lists;
// raw HTML passed through, dangerous link and image addresses dropped), HTML is parsed with
// gumbo as a fragment in a div and written back with the HTML5 serialization. Markdown whose
// tables could pad out to more than 262,144 cells is refused as Format: the converter gives every
// row its header's width. A Document is built, used and dropped on one thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tervane_core/content/model.hpp"
#include "tervane_core/content/translation/translation_error.hpp"

namespace tervane_core::content::translation {

inline constexpr std::size_t max_piece_units = 4000;
inline constexpr std::size_t max_batch_texts = 50;
inline constexpr std::size_t max_batch_units = 4000;

namespace detail {
// One node of the parsed tree. The root is the Document; the fragment's own elements hang
// under its "html" element.
struct Node {
  enum class Kind : std::uint8_t { Document, Element, Text, Comment };
  Kind kind = Kind::Document;
  std::string name;  // an element's local name
  bool html = true;  // an element of the HTML namespace
  std::vector<std::pair<std::string, std::string>> attributes;
  std::string text;  // a text's or comment's data
  std::vector<std::unique_ptr<Node>> children;
};
}  // namespace detail
using DocumentNode = detail::Node;

class Document {
 public:
  Document(Document&&) noexcept;
  Document& operator=(Document&&) noexcept;
  ~Document();

  static std::expected<Document, TranslationError> parse(std::string_view body, TextFormat format);
  std::vector<std::string> texts() const;
  // The tree as parsed (texts replaced once `replace` ran).
  const DocumentNode& root() const { return *tree_; }
  // One translation per piece of `texts`, same order; Protocol when the count differs (the tree
  // is left as it was).
  std::expected<std::string, TranslationError> replace(const std::vector<std::string>& translations);

 private:
  Document();
  std::unique_ptr<detail::Node> tree_;
  std::vector<detail::Node*> nodes_;
  std::vector<std::vector<std::string>> pieces_;
};

// UTF-16 units of a UTF-8 text: 2 for a character outside the Basic Multilingual Plane.
std::size_t utf16_units(std::string_view text) noexcept;
// Pieces of at most 4,000 units, cut between characters; none for an empty text.
std::vector<std::string> split(std::string_view text);

struct Batch {
  std::size_t start = 0;
  std::size_t count = 0;
  bool operator==(const Batch&) const = default;
};
// Consecutive runs of at most 50 texts and 4,000 units; a longer text stands alone.
std::vector<Batch> batches(const std::vector<std::string>& texts);

// True when the translated summary keeps exactly the markup of the original.
bool safe_summary(std::string_view original, std::string_view translated);

}  // namespace tervane_core::content::translation
