/*
 * Turns a FetchError into one line of text, listing failures in the order tried; a status appears
 * only if the failure's message contains it.
 */
#include "tervane_core/network/fetch_error.hpp"

namespace tervane_core::network {

std::string FetchError::message() const {
  if (kind_ == Kind::NoSource) return "no source to fetch from";
  if (kind_ == Kind::Cancelled) return "operation was cancelled";
  std::string text = "every source failed";
  for (const auto& failure : failures_) {
    text += "; ";
    text += failure.source;
    text += ": ";
    text += failure.message;
  }
  return text;
}

}  // namespace tervane_core::network
