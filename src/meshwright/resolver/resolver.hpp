// Which models one input block draws, and what a model looks like once its parent chain is
// merged and its texture variables are followed.
//
//   auto models = resolve_block(pack, block);        // Result<std::vector<ResolvedModel>>
//   ModelResolver resolver(pack);                    // one per thread: its cache is not locked
//   auto textures = resolver.resolve_textures(models->front());
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "meshwright/error.hpp"
#include "meshwright/resource_pack/resource_pack.hpp"
#include "meshwright/types/input_block.hpp"
#include "meshwright/types/transform.hpp"

namespace meshwright::resolver {

struct ResolvedModel {
  resource_pack::BlockModel model;
  types::BlockTransform transform;
};

class StateResolver {
 public:
  explicit StateResolver(const resource_pack::ResourcePack& pack) : pack_(&pack) {}
  // A variants map gives exactly one variant (weights ignored); multipart gives every variant of
  // every case that applies.
  Result<std::vector<resource_pack::ModelVariant>> resolve(const types::InputBlock& block) const;
  Result<std::vector<resource_pack::ModelVariant>> resolve_variants(
      const types::InputBlock& block, const resource_pack::BlockstateDefinition::Variants& variants) const;
  // How "default" a value looks: the resting state of a block scores highest.
  static std::int32_t value_default_score(std::string_view name, std::string_view value);

 private:
  const resource_pack::ResourcePack* pack_;
};

// Not thread-safe: lookups fill the cache.
class ModelResolver {
 public:
  explicit ModelResolver(const resource_pack::ResourcePack& pack) : pack_(&pack) {}
  Result<resource_pack::BlockModel> resolve(const std::string& name);
  std::unordered_map<std::string, std::string> resolve_textures(const ResolvedModel& resolved) const;
  static std::string resolve_texture_chain(std::string value,
                                           const std::unordered_map<std::string, std::string>& textures, int hops);
  static resource_pack::BlockModel merge_models(const resource_pack::BlockModel& parent,
                                                const resource_pack::BlockModel& child);

 private:
  Result<resource_pack::BlockModel> resolve_internal(const std::string& name, int depth);

  const resource_pack::ResourcePack* pack_;
  std::unordered_map<std::string, resource_pack::BlockModel> cache_;
};

Result<std::vector<ResolvedModel>> resolve_block(const resource_pack::ResourcePack& pack,
                                                 const types::InputBlock& block);

}  // namespace meshwright::resolver
