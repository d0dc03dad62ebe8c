// The frame both launch questions share: a 440 px dialog on the window's overlay root with a
// title, a sentence, and a footer of Cancel, a spacer and the answering keys. Cancel, Escape and
// a click on the backdrop close it without an answer; an answering key closes it first, then
// answers.
//
//   question::open(window, {.id = "java-conflict", .title = ..., .body = ..., .cancel_id = ...,
//                           .keys = {{"java-conflict-anyway", label, KeyFace::White, [] { ... }}}});
//
// UI thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "tervane_ui/key/key.hpp"

class QWidget;

namespace tervane_ui::features::launch::question {

inline constexpr int width_px = 440;

struct AnswerKey {
  std::string id;
  std::string label;
  key::KeyFace face = key::KeyFace::White;
  std::function<void()> answer;
};

struct Question {
  std::string id;  // the panel's object name
  std::string title;
  std::string body;
  std::string cancel_id;
  std::vector<AnswerKey> keys;  // left to right, after the spacer
};

// Opens the question in `window`; the panel, or null when the window has no overlay root.
QWidget* open(QWidget* window, const Question& question);

}  // namespace tervane_ui::features::launch::question
