// The studio's list of a game's schematic files (sorted, one entry per path, all under the root
// folder) with the content fingerprint of every file read so far: folder sections for the
// catalogue, duplicate groups by equal fingerprints.
//
//   tree.set_files(root, listed);
//   tree.set_fingerprint(path, print);
//   for (auto& [folder, files] : tree.sections(root, search_text)) ...
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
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
  // Changed only through the members below, which keep the generations and counts in step.
  std::unordered_map<std::string, Fingerprint> fingerprints;
  // Bumped by every change of the files or their fingerprints.
  std::uint64_t generation = 0;
  // Bumped by every listing: what derives from the paths alone (sections, switcher rows).
  std::uint64_t files_generation = 0;
  // Bumped by every listing and by every fingerprint that may join, leave or form a duplicate
  // group; a scan of unique files leaves it alone, so the marks are not rebuilt per read.
  std::uint64_t groups_generation = 0;

  // Keeps the schematics strictly under `root`, sorted once; forgets fingerprints of files gone.
  void set_files(std::string_view root, std::vector<std::string> listed);
  // Ignored for a file that is not listed, and for the fingerprint it already has.
  void set_fingerprint(const std::string& file, const Fingerprint& print);
  // The file is to be read again.
  void forget_fingerprint(const std::string& file);
  bool lists(std::string_view file) const;
  const Fingerprint* fingerprint_of(const std::string& file) const;

  // The files whose path below the root contains the trimmed, lower-cased query, by folder in
  // byte order, the root's own files first.
  std::vector<Section> sections(std::string_view root, std::string_view query) const;
  // Files with equal fingerprints, two or more a group, each sorted, ordered by their first file.
  std::vector<std::vector<std::string>> duplicates() const;

 private:
  void count(const Fingerprint& print, bool add);
  void recount();

  // Files per fingerprint: tells in one look whether a new fingerprint touches a group.
  std::map<Fingerprint, std::size_t> counts_;
};

}  // namespace tervane_ui::schematic_studio
