/*
 * Turns a Java question into a dialog description and opens it in the window. Each key's closure
 * passes its choice to one shared callback, together with the window if it still exists. The
 * orange key is added only when there is an offer, and cancelling has no closure at all.
 */
#include "tervane_ui/features/launch/java_conflict.hpp"

#include <QPointer>
#include <QWidget>
#include <memory>
#include <utility>

#include "tervane_ui/features/launch/question.hpp"
#include "tervane_ui/i18n/texts.hpp"

namespace tervane_ui::features::launch::java_conflict {

void ask(const JavaQuestion& question, JavaAnswered answered, QWidget* window) {
  auto& texts = i18n::current_loader();
  // Both keys may outlive this call and need the same callback, hence the shared ownership.
  auto shared = std::make_shared<JavaAnswered>(std::move(answered));
  QPointer<QWidget> weak(window);
  auto answer = [shared, weak](JavaConflictAnswer chosen) {
    return [shared, weak, chosen] {
      if (*shared) (*shared)(chosen, weak.data());
    };
  };
  question::Question shown{
      .id = "java-conflict",
      .title = texts.format("java-conflict-title", {{"needed", static_cast<std::int64_t>(question.needed)}}),
      .body = texts.format("java-conflict-body", {{"chosen", static_cast<std::int64_t>(question.chosen)}}),
      .cancel_id = "java-conflict-cancel",
      .keys = {{"java-conflict-anyway", std::string(i18n::text("java-conflict-anyway")), key::KeyFace::White,
                answer(JavaConflictAnswer::Anyway)}},
  };
  using Kind = JavaConflictOffer::Kind;
  if (question.offer.kind != Kind::None) {
    // Only the label depends on the kind of offer: `download(21)` shows the download text with 21,
    // under the same key id and answer as a switch.
    const char* label = question.offer.kind == Kind::Switch ? "java-conflict-switch" : "java-conflict-download";
    shown.keys.push_back({"java-conflict-switch",
                          texts.format(label, {{"major", static_cast<std::int64_t>(question.offer.major)}}),
                          key::KeyFace::Orange, answer(JavaConflictAnswer::UseOffer)});
  }
  question::open(window, shown);
}

}  // namespace tervane_ui::features::launch::java_conflict
