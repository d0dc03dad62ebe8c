// JSON form of the fixed-size number arrays of baked records: [x, y, z] corners, [u1, v1, u2, v2]
// areas, [r, g, b] samples and [offset, length] ranges. Exactly N numbers are read; floats are
// written in their shortest 32-bit form (0.1, not 0.10000000149011612).
#pragma once

#include <array>
#include <cstddef>
#include <string>

#include "tervane_json/codec.hpp"

namespace tervane_block_assets::detail {
// The double whose shortest text is the shortest text of `value`.
double widen_shortest(float value);
}  // namespace tervane_block_assets::detail

template <class T, std::size_t N>
  requires(std::is_arithmetic_v<T> && !std::is_same_v<T, bool>)
struct tervane_json::Codec<std::array<T, N>> {
  static void read(Reader& in, std::array<T, N>& out) {
    in.begin_array("an array");
    std::size_t count = 0;
    while (in.next_element()) {
      if (count == N)
        in.fail("invalid length " + std::to_string(N + 1) + ", expected " + std::to_string(N) + " numbers");
      Codec<T>::read(in, out[count++]);
    }
    if (count != N) in.fail("invalid length " + std::to_string(count) + ", expected " + std::to_string(N) + " numbers");
  }
  static void write(Writer& out, const std::array<T, N>& value) {
    out.begin_array();
    for (const T& element : value) {
      if constexpr (std::is_same_v<T, float>)
        out.floating(tervane_block_assets::detail::widen_shortest(element));
      else
        Codec<T>::write(out, element);
    }
    out.end_array();
  }
};
