// A failure inside a dialog: its message in the danger colour beside a "Technical details" key
// that opens the technical text beneath it, selectable. The detail opens in place because
// another dialog would take the dialog's place, and with it what was typed.
//
//   auto* failure = new kit::FailureDetail({.row = "account-failure", .text = "account-failure-text",
//                                           .key = "account-technical", .detail = "account-technical-detail"});
//   failure->show(kit::FailureDetail::Failure{message, technical});  // shown, closed
//   failure->show(std::nullopt);                                      // hidden
//
// UI thread only.
#pragma once

#include <QWidget>
#include <optional>
#include <string>
#include <string_view>

class QLabel;

namespace tervane_ui::key {
class KeyButton;
}

namespace tervane_ui::kit {

class FailureDetail final : public QWidget {
 public:
  struct Failure {
    std::string message;
    std::string technical;
    bool operator==(const Failure&) const = default;
  };
  // The object names of the row, its message, its key and its technical text.
  struct Names {
    std::string_view row;
    std::string_view text;
    std::string_view key;
    std::string_view detail;
  };

  explicit FailureDetail(const Names& names, QWidget* parent = nullptr);

  // Shows the failure, closed unless it is the one already shown; none hides the row. Also words
  // the key in the current language again.
  void show(std::optional<Failure> failure);
  bool is_open() const { return open_; }

 private:
  void apply();

  std::string key_id_;
  std::optional<Failure> shown_;
  bool open_ = false;
  QLabel* text_ = nullptr;
  key::KeyButton* key_ = nullptr;
  QLabel* detail_ = nullptr;
};

}  // namespace tervane_ui::kit
