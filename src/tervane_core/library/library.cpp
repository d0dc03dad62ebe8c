/*
 * Holds the parts the service works with and does the plain reads and edits of the library. The
 * view, the favorite flag and the other edits each hold the store lock for the whole step, so no
 * other change falls between a check and its write. Store errors are turned into ServiceError
 * before they leave.
 */
#include "tervane_core/library/library.hpp"

#include <utility>

namespace tervane_core::library {

// LibraryParts holds the instances by reference, so they must outlive this object.
InstanceLibrary::InstanceLibrary(LibraryParts parts) : parts_(std::move(parts)) {}

// The callback is optional. Call this with the store lock released, as import_game does, because
// the callback may need the store itself.
void InstanceLibrary::settle() const {
  if (parts_.settle) parts_.settle();
}

LibraryView InstanceLibrary::library() {
  auto store = parts_.instances.lock();
  LibraryView view;
  // Both lists are copied while the lock is held, so the caller can read them later and they show
  // the same moment.
  view.instances.assign(store->instances().begin(), store->instances().end());
  view.collections.assign(store->collections().begin(), store->collections().end());
  return view;
}

Result<InstanceRecord> InstanceLibrary::instance(std::string_view id) { return parts_.instances.record(id); }

Result<bool> InstanceLibrary::toggle_favorite(std::string_view id) {
  auto store = parts_.instances.lock();
  // The pointer leads into the store and is used only under this lock. Reading and saving the flag
  // under one lock also keeps two toggles at once from both writing the same value.
  const InstanceRecord* record = store->get(id);
  if (record == nullptr) return std::unexpected(ServiceError::no_instance(std::string(id)));
  const bool favorite = !record->favorite;
  if (auto saved = store->set_favorite(id, favorite); !saved) return std::unexpected(ServiceError(saved.error()));
  return favorite;
}

namespace {

// Runs one step under the store lock, which is held until the return. The step gets the locked
// store and must use that one rather than lock again. A value the step may give is dropped; only
// its error is passed on.
template <class F>
Result<void> store_step(instances::Instances& instances, F&& step) {
  auto store = instances.lock();
  if (auto done = step(*store); !done) return std::unexpected(ServiceError(done.error()));
  return {};
}

}  // namespace

Result<void> InstanceLibrary::rename_instance(std::string_view id, std::string_view name) {
  return store_step(parts_.instances, [&](instances::InstanceStore& store) { return store.rename(id, name); });
}

Result<void> InstanceLibrary::create_collection(std::string_view name) {
  return store_step(parts_.instances, [&](instances::InstanceStore& store) { return store.create_collection(name); });
}

Result<void> InstanceLibrary::rename_collection(std::string_view old_name, std::string_view new_name) {
  return store_step(parts_.instances,
                    [&](instances::InstanceStore& store) { return store.rename_collection(old_name, new_name); });
}

Result<void> InstanceLibrary::delete_collection(std::string_view name) {
  return store_step(parts_.instances, [&](instances::InstanceStore& store) { return store.delete_collection(name); });
}

Result<void> InstanceLibrary::set_collections_of(std::string_view id, const std::vector<std::string>& names) {
  return store_step(parts_.instances,
                    [&](instances::InstanceStore& store) { return store.set_collections_of(id, names); });
}

}  // namespace tervane_core::library
