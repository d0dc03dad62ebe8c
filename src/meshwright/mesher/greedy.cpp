/*
 * Stores unit faces per direction and slice in a hash map from cell (u, v) to face, then covers
 * every slice with rectangles of equal faces. Merging scans the cells row by row, grows each
 * untaken cell first along u and then along v, and marks the covered cells as taken so that no
 * face is emitted twice. All faces have to be added before merging, which is called on an rvalue
 * mesher.
 */
#include "meshwright/mesher/greedy.hpp"

#include <algorithm>
#include <limits>
#include <unordered_set>

namespace meshwright::mesher::greedy {
namespace {

// A merged quad has one color and one ao for its whole area, so these must be equal. Light level
// is compared too, although the quad doesn't carry it.
bool matches(const GreedyFace& a, const GreedyFace& b) {
  return a.texture == b.texture && a.color == b.color && a.ao == b.ao && a.light_level == b.light_level;
}

}  // namespace

void GreedyMesher::add_face(types::BlockPosition p, types::Direction d, GreedyFace face, bool translucent) {
  face.translucent = translucent;
  std::int32_t slice = 0, u = 0, v = 0;
  switch (d) {
    case types::Direction::Down:
    case types::Direction::Up: slice = p.y, u = p.x, v = p.z; break;
    case types::Direction::North:
    case types::Direction::South: slice = p.z, u = p.x, v = p.y; break;
    case types::Direction::West:
    case types::Direction::East: slice = p.x, u = p.z, v = p.y; break;
  }
  // A second face for the same cell and direction replaces the first.
  faces_[types::index(d)][slice].insert_or_assign({u, v}, std::move(face));
}

std::vector<MergedQuad> GreedyMesher::merge() && {
  std::vector<MergedQuad> out;
  for (types::Direction d : types::kDirections) {
    for (auto& [slice, cells] : faces_[types::index(d)]) {
      // Cells in row order (v, then u); the taken set is hashed so that faces far apart in one
      // slice cost nothing for the empty space between them.
      std::vector<std::pair<std::int32_t, std::int32_t>> order;
      order.reserve(cells.size());
      for (const auto& [cell, face] : cells) order.push_back(cell);
      // The hash map has no fixed order; sorting makes the rectangles the same from run to run and
      // puts each one's start at its lowest v, then lowest u.
      std::ranges::sort(order, [](const auto& a, const auto& b) {
        return a.second != b.second ? a.second < b.second : a.first < b.first;
      });
      std::unordered_set<std::pair<std::int32_t, std::int32_t>, CellHash> taken;
      auto face_at = [&](std::int64_t u, std::int64_t v) -> const GreedyFace* {
        // Coordinates are 64-bit here because u + w may step past the largest 32-bit value. Such a
        // cell counts as empty instead of wrapping round, and fits() asks this before is_taken()
        // narrows the values.
        if (u > std::numeric_limits<std::int32_t>::max() || v > std::numeric_limits<std::int32_t>::max())
          return nullptr;
        auto found = cells.find({static_cast<std::int32_t>(u), static_cast<std::int32_t>(v)});
        return found == cells.end() ? nullptr : &found->second;
      };
      auto is_taken = [&](std::int64_t u, std::int64_t v) {
        return taken.contains({static_cast<std::int32_t>(u), static_cast<std::int32_t>(v)});
      };
      for (const auto& [u, v] : order) {
        if (is_taken(u, v)) continue;
        const GreedyFace* first = face_at(u, v);
        auto fits = [&](std::int64_t cu, std::int64_t cv) {
          const GreedyFace* other = face_at(cu, cv);
          return other && !is_taken(cu, cv) && matches(*first, *other);
        };
        std::int64_t w = 1;
        while (fits(std::int64_t{u} + w, v)) ++w;
        std::int64_t h = 1;
        // A row is added only if all w cells fit. With cells (0,0), (1,0) and (0,1) the width
        // becomes 2, the row at v = 1 fails at (1,1), and (0,1) later becomes a quad of its own.
        for (;; ++h) {
          bool row = true;
          for (std::int64_t k = 0; k < w && row; ++k) row = fits(std::int64_t{u} + k, std::int64_t{v} + h);
          if (!row) break;
        }
        for (std::int64_t j = 0; j < h; ++j)
          for (std::int64_t k = 0; k < w; ++k)
            taken.insert({static_cast<std::int32_t>(u + k), static_cast<std::int32_t>(v + j)});
        out.push_back(MergedQuad{.texture = first->texture,
                                 .direction = d,
                                 .slice = slice,
                                 .u = u,
                                 .v = v,
                                 .width = static_cast<std::int32_t>(w),
                                 .height = static_cast<std::int32_t>(h),
                                 .color = first->color,
                                 .ao = first->ao,
                                 .translucent = first->translucent});
      }
    }
  }
  return out;
}

}  // namespace meshwright::mesher::greedy
