// The studio's list of a game's schematic files (sorted, one entry per path, all under the root
// folder) with the content fingerprint of every file read so far: folder sections for the
// catalogue, duplicate groups by equal fingerprints.
//
//   tree.set_files(root, listed);
//   tree.set_fingerprint(path, print);
//   for (auto& [folder, files] : tree.sections(root, search_text)) ...
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "tervane_schematic/fingerprint.hpp"

namespace tervane_ui::schematic_studio {

using tervane_schematic::fingerprint::Fingerprint;

// Ends with ".litematic" in any ASCII case.
bool is_schematic(std::string_view name);
// The last path component without its ".litematic" ending (when it has one).
std::string_view stem(std::string_view path);

struct Section {
  std::string folder;  // relative to the root; empty for the root's own files
  std::vector<std::string> files;
  friend bool operator==(const Section&, const Section&) = default;
};

struct Tree {
  std::vector<std::string> files;  // byte order, no repeats
  std::unordered_map<std::string, Fingerprint> fingerprints;
  // Bumped by every change of the files or their fingerprints: what is derived from the tree
  // (switcher rows, duplicate groups) is rebuilt only when it moved.
  std::uint64_t generation = 0;

  // Keeps the schematics strictly under `root`, sorted once; forgets fingerprints of files gone.
  void set_files(std::string_view root, std::vector<std::string> listed);
  // Ignored for a file that is not listed.
  void set_fingerprint(const std::string& file, const Fingerprint& print);
  bool lists(std::string_view file) const;
  const Fingerprint* fingerprint_of(const std::string& file) const;

  // The files whose path below the root contains the trimmed, lower-cased query, by folder in
  // byte order, the root's own files first.
  std::vector<Section> sections(std::string_view root, std::string_view query) const;
  // Files with equal fingerprints, two or more a group, each sorted, ordered by their first file.
  std::vector<std::vector<std::string>> duplicates() const;
};

}  // namespace tervane_ui::schematic_studio
