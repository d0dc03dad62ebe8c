// Fuzz target of the project-body reader: a body is whatever a project's author wrote. The first
// byte chooses the format ('h' HTML, anything else Markdown), the rest is the body. A body that
// parses must give pieces within the length a translator takes, batches that cover them in order
// within their caps, refuse a translation of the wrong length and, for UTF-8, write itself back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "tervane_core/content/translation/document.hpp"
#include "tervane_text/utf8.hpp"

namespace fuzz_targets {

int document_fuzz(const std::uint8_t* data, std::size_t size) {
  namespace translation = tervane_core::content::translation;
  if (size == 0) return 0;
  const auto format =
      data[0] == 'h' ? tervane_core::content::TextFormat::Html : tervane_core::content::TextFormat::Markdown;
  const std::string_view body(reinterpret_cast<const char*>(data) + 1, size - 1);
  auto document = translation::Document::parse(body, format);
  if (!document) {
    (void)document.error().message();
    return 0;
  }
  const bool utf8 = tervane_text::is_valid_utf8(body);
  const auto texts = document->texts();
  for (const auto& text : texts) {
    if (text.empty() || translation::utf16_units(text) > translation::max_piece_units) std::abort();
    if (utf8 && !tervane_text::is_valid_utf8(text)) std::abort();
  }
  std::size_t next = 0;
  for (const auto& batch : translation::batches(texts)) {
    if (batch.start != next || batch.count == 0 || batch.count > translation::max_batch_texts) std::abort();
    std::size_t units = 0;
    for (std::size_t i = batch.start; i < batch.start + batch.count; ++i) units += translation::utf16_units(texts[i]);
    if (batch.count > 1 && units > translation::max_batch_units) std::abort();
    next += batch.count;
  }
  if (next != texts.size()) std::abort();
  if (!texts.empty()) {
    auto fewer = texts;
    fewer.pop_back();
    if (document->replace(fewer)) std::abort();
  }
  auto written = document->replace(texts);
  if (utf8 && !written) std::abort();
  if (written) (void)translation::Document::parse(*written, tervane_core::content::TextFormat::Html);
  return 0;
}

}  // namespace fuzz_targets
