#pragma once
// A result buffer sized from a request's limits: allocated once and zero-filled by the
// allocator, so the pages of a large capacity that the answer never reaches are never touched.

#include <cstddef>
#include <cstdlib>
#include <memory>
#include <span>
#include <type_traits>

namespace tervane_cubiomes::detail {

template <class T>
class ZeroedBuffer {
  static_assert(std::is_trivially_copyable_v<T>);

 public:
  // Empty (and `ok()` false) when the memory is not there.
  explicit ZeroedBuffer(std::size_t size)
      : data_(static_cast<T*>(std::calloc(size == 0 ? 1 : size, sizeof(T)))), size_(data_ ? size : 0) {}

  bool ok() const { return data_ != nullptr; }
  std::span<T> span() { return {data_.get(), size_}; }
  T* data() { return data_.get(); }
  std::size_t size() const { return size_; }

 private:
  struct Free {
    void operator()(T* p) const { std::free(p); }
  };
  std::unique_ptr<T, Free> data_;
  std::size_t size_;
};

}  // namespace tervane_cubiomes::detail
