// For tests of texts from outside (names, descriptions, failures): what a person reads in a label
// or a tooltip given such a text. A label or tooltip that takes the text for markup shows what
// the markup draws, so "<b>Pack</b>" would read "Pack" and "<img src=...>" would load a picture.
//
//   EXPECT_EQ(testing::read_in_label(*label), "<b>Pack</b>");
#pragma once

#include <QLabel>
#include <QString>
#include <QTextDocument>

namespace tervane_ui::testing {

inline QString read_in_tooltip(const QString& tip) {
  if (!Qt::mightBeRichText(tip)) return tip;
  QTextDocument document;
  document.setHtml(tip);
  return document.toPlainText();
}

inline QString read_in_label(const QLabel& label) {
  const Qt::TextFormat format = label.textFormat();
  if (format == Qt::PlainText || (format == Qt::AutoText && !Qt::mightBeRichText(label.text()))) return label.text();
  QTextDocument document;
  if (format == Qt::MarkdownText) {
    document.setMarkdown(label.text());
  } else {
    document.setHtml(label.text());
  }
  return document.toPlainText();
}

}  // namespace tervane_ui::testing
