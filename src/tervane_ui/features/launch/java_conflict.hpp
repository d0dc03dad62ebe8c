// The Java-conflict question: the Java the game's settings choose does not fit the game version.
// The player may take what the launcher offers for this one launch, launch anyway, or cancel.
//
//   java_conflict::ask({.offer = JavaConflictOffer::download(21), .chosen = 17, .needed = 21},
//                      [](JavaConflictAnswer answer, QWidget* window) { ... }, window);
//
// UI thread only.
#pragma once

#include <cstdint>
#include <functional>

class QWidget;

namespace tervane_ui::features::launch::java_conflict {

// What the launcher can offer instead of the chosen runtime.
struct JavaConflictOffer {
  enum class Kind : std::uint8_t { Switch, Download, None };
  Kind kind = Kind::None;
  std::uint32_t major = 0;

  static JavaConflictOffer switch_to(std::uint32_t major) { return {Kind::Switch, major}; }
  static JavaConflictOffer download(std::uint32_t major) { return {Kind::Download, major}; }
  static JavaConflictOffer none() { return {}; }
  bool operator==(const JavaConflictOffer&) const = default;
};

struct JavaQuestion {
  JavaConflictOffer offer;
  std::uint32_t chosen = 0;
  std::uint32_t needed = 0;
};

enum class JavaConflictAnswer : std::uint8_t { UseOffer, Anyway };

using JavaAnswered = std::function<void(JavaConflictAnswer answer, QWidget* window)>;

// Opens the question in the window; cancelling calls nothing.
void ask(const JavaQuestion& question, JavaAnswered answered, QWidget* window);

}  // namespace tervane_ui::features::launch::java_conflict
