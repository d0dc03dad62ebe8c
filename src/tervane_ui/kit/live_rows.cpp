#include "tervane_ui/kit/live_rows.hpp"

#include <QPainter>
#include <QVBoxLayout>
#include <set>

namespace tervane_ui::kit {

LiveRows::LiveRows(const KitColors& colors, QWidget* parent) : QWidget(parent), colors_(colors) {
  layout_ = new QVBoxLayout(this);
  const int side = static_cast<int>(rem(1));
  layout_->setContentsMargins(side + 1, 1, side + 1, 1);
  layout_->setSpacing(1);  // room for the rule between two rows
  setMinimumHeight(12);  // an empty list still shows its box
}

void LiveRows::show_keys(const std::vector<std::string>& keys, const Make& make, const std::set<std::string>& kept) {
  std::vector<std::string> order;
  std::set<std::string> wanted;
  for (const std::string& key : keys) {
    if (wanted.insert(key).second) order.push_back(key);
  }
  for (auto it = rows_.begin(); it != rows_.end();) {
    if (wanted.contains(it->first)) {
      ++it;
      continue;
    }
    const bool keep = kept.contains(it->first);
    if (keep && it->second->isHidden()) {  // put away before
      ++it;
      continue;
    }
    layout_->removeWidget(it->second);
    it->second->hide();
    if (keep) {
      ++it;
      continue;
    }
    it->second->deleteLater();
    it = rows_.erase(it);
  }
  for (std::size_t i = 0; i < order.size(); ++i) {
    auto [at, fresh] = rows_.try_emplace(order[i], nullptr);
    if (fresh) {
      at->second = make(order[i]);
      ++made_;
    }
    QWidget* widget = at->second;
    // Only a row out of place moves, so the others are not laid out again.
    if (layout_->indexOf(widget) != static_cast<int>(i)) {
      layout_->removeWidget(widget);
      layout_->insertWidget(static_cast<int>(i), widget);
    }
    widget->show();
  }
  order_ = std::move(order);
  // A fixed least height would let a scrolling page squeeze the rows instead of scrolling.
  setMinimumHeight(order_.empty() ? 12 : 0);
  update();
}

QWidget* LiveRows::row(const std::string& key) const {
  auto it = rows_.find(key);
  return it == rows_.end() ? nullptr : it->second;
}

void LiveRows::set_colors(const KitColors& colors) {
  colors_ = colors;
  update();
}

void LiveRows::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(qcolor(colors_.hairline), 1));
  p.setBrush(qcolor(colors_.panel));
  p.drawPath(rounded(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6));
  p.setRenderHint(QPainter::Antialiasing, false);
  const int side = static_cast<int>(rem(1));
  for (std::size_t i = 0; i + 1 < order_.size(); ++i) {
    const QWidget* widget = row(order_[i]);
    if (widget == nullptr) continue;
    p.fillRect(QRect(side + 1, widget->geometry().bottom() + 1, width() - 2 * side - 2, 1), qcolor(colors_.hairline));
  }
}

}  // namespace tervane_ui::kit
