// What the XML document and the walker of large files share: the reading
// options, the opening of a file and the checks of what the parser lets
// through but XML forbids. Not part of the layer's interface.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include <pugixml.hpp>

namespace zylwin::xml::interne {

// The library's defaults keep no comment, processing instruction,
// declaration or white-space-only text. A value made only of blanks is
// kept, though (the only text of its element, as the writer leaves it),
// while indentation between elements is still dropped. Read as a fragment,
// text and elements beside the root element stay in the tree, where
// fauteDeStructure finds them: the library would drop them silently.
constexpr unsigned kOptionsLecture = pugi::parse_default | pugi::parse_fragment | pugi::parse_ws_pcdata_single;

// A fault of a parsed document: its reason and its offset in the parsed
// buffer (-1 when unknown).
struct Faute {
  std::wstring raison;
  std::ptrdiff_t position = -1;
};

// The file open for reading (its descriptor); throws vcl::Exception when
// it cannot be opened or is not a regular file.
int ouvreFichier(std::wstring_view fichier);

// Appends up to `taille` bytes of the file to `cible`; how many were read,
// 0 at its end. Throws vcl::Exception on a read error.
std::size_t litBloc(int fd, std::wstring_view fichier, std::string& cible, std::size_t taille);

// Text beside the root element, or an element once `racines` elements were
// met at that level (the first one is the root).
std::optional<Faute> fauteAuPremierNiveau(const pugi::xml_node& niveau, int racines);

// In the tree under a node (the node itself left out): an attribute given
// twice, a character or a name XML does not allow.
std::optional<Faute> fauteDansLArbre(pugi::xml_node& sommet);

// Every such fault of a document: no element (at offset `taille`), text or
// a second element beside the root element, then the faults in the tree.
std::optional<Faute> fauteDeStructure(pugi::xml_document& doc, std::size_t taille);

}  // namespace zylwin::xml::interne
