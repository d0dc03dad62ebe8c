/*
 * Keeps a chain of logs per thread: a new log remembers the current one and its destructor
 * restores it, so logs must end in reverse order of creation.
 */
#include "tervane_io/flush_log.hpp"

namespace tervane_io {
namespace {

thread_local FlushLog* current = nullptr;

}  // namespace

FlushLog::FlushLog() : outer_(current) { current = this; }

FlushLog::~FlushLog() { current = outer_; }

namespace detail {

void note(FlushStep::Kind kind, const std::filesystem::path& path) {
  if (current != nullptr) current->record({kind, path});
}

}  // namespace detail
}  // namespace tervane_io
