// The live-row list: the panel list of rows a page keeps while its data changes. Rows are keyed
// (a file name, say); showing a new list of keys keeps the widget of every key seen before, in
// its new place, makes rows only for new keys and drops the rows of keys that went. So a refresh
// keeps the focus, the pointer's hover and the state of each row's controls; the caller updates
// the kept rows in place.
//
//   rows->show(keys, [&](const std::string& key) { return new FileRow(key); });
//   for (const auto& key : keys) rows->at<FileRow>(key)->apply(state_of(key));
//
// UI thread only.
#pragma once

#include <QWidget>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tervane_ui/kit/frame.hpp"

class QVBoxLayout;

namespace tervane_ui::kit {

class LiveRows final : public QWidget {
 public:
  using Make = std::function<QWidget*(const std::string& key)>;

  explicit LiveRows(const KitColors& colors, QWidget* parent = nullptr);

  // Lays out one row per key, in this order (a key given twice counts once). Rows of `kept`
  // keys that are not shown now are hidden, not dropped, so a filter that lets them back in
  // makes nothing; other rows go.
  void show_keys(const std::vector<std::string>& keys, const Make& make, const std::set<std::string>& kept = {});
  QWidget* row(const std::string& key) const;
  template <class Row>
  Row* at(const std::string& key) const {
    return static_cast<Row*>(row(key));
  }
  const std::vector<std::string>& keys() const { return order_; }
  // Rows made so far; a list shown again with known keys makes none.
  std::uint64_t made() const { return made_; }
  void set_colors(const KitColors& colors);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  KitColors colors_;
  QVBoxLayout* layout_ = nullptr;
  std::map<std::string, QWidget*> rows_;
  std::vector<std::string> order_;
  std::uint64_t made_ = 0;
};

}  // namespace tervane_ui::kit
