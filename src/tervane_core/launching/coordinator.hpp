// Launching: the launch service's own state across launches: the games whose next launch must
// let the launcher choose Java, whatever Java path the game names. The UI sets the mark when the
// user answers the Java dialog with the automatic choice; the next launch of that game takes it.
//
//   launching.automatic_java_once("my-pack");
//   bool automatic = launching.take_automatic_java("my-pack");   // true once
//
// Kept in memory only. Thread-safe.
#pragma once

#include <mutex>
#include <set>
#include <string>
#include <string_view>

namespace tervane_core::launching {

class Launching {
 public:
  // Marking a game twice leaves one mark.
  void automatic_java_once(std::string_view id);
  // Whether the game was marked; the mark is gone afterwards.
  bool take_automatic_java(std::string_view id);

 private:
  std::mutex mutex_;
  std::set<std::string, std::less<>> automatic_;
};

}  // namespace tervane_core::launching
