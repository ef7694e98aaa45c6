// A small XML DOM with wide texts, for settings files and exchange files.
//
// Loading drops comments, processing instructions, the declaration and text
// made only of white space, so the tree holds elements, their attributes and
// their texts. Saving writes the UTF-8 declaration, then the tree without
// indentation, with LF line ends. A document that is not well-formed raises
// vcl::EDOMParseError; any other failure raises vcl::Exception.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace pugi {
struct xml_node_struct;
}

namespace zylwin::xml {

class LecteurRacine;

// A handle on an element of a Document. It is valid while that element is
// in its document and the document lives; a null handle stands for "no
// element" and reads as false. Copies designate the same element.
class Element {
 public:
  Element() = default;

  explicit operator bool() const { return noeud_ != nullptr; }
  bool operator==(const Element&) const = default;

  // On a null handle, reads give empty answers and changes do nothing.

  std::wstring nom() const;

  // The element's own text (its first text child); "" when it has none.
  std::wstring texte() const;
  // Replaces that text (an element with children keeps them). A text that
  // XML 1.0 cannot hold is refused (verifieValeur), the element unchanged.
  void definitTexte(std::wstring_view texte);

  // An attribute's value, "" when it is missing.
  std::wstring attribut(std::wstring_view nom) const;
  bool possedeAttribut(std::wstring_view nom) const;
  // Sets an attribute, adding it at the end when missing. Throws on a name
  // that is not an XML name or a value that XML 1.0 cannot hold.
  void definitAttribut(std::wstring_view nom, std::wstring_view valeur);
  void retireAttribut(std::wstring_view nom);
  // The attributes' names, in document order.
  std::vector<std::wstring> nomsAttributs() const;

  // The child elements, in document order.
  std::vector<Element> enfants() const;
  // Their names, in document order.
  std::vector<std::wstring> nomsEnfants() const;
  int nombreEnfants() const;
  // The first child element with that name (names are case-sensitive), or a
  // null handle.
  Element premierEnfant(std::wstring_view nom) const;
  // Appends a new child element. Throws on a name that is not an XML name.
  // A text of blanks alone in the element (its indentation) is dropped.
  Element ajouteEnfant(std::wstring_view nom);
  // Appends a copy of an element of any document, with all it holds; the
  // indentation is dropped as by ajouteEnfant.
  Element ajouteCopie(Element source);
  // Removes a child element and all it holds; false when it is not a child.
  bool retireEnfant(Element enfant);

  // The parent element; null for the root element.
  Element parent() const;

  // For walks that must not convert every name: the first child element,
  // the next sibling element (null handles at the end), and the name and
  // own text as the UTF-8 bytes the tree holds, valid as long as the
  // element.
  Element premierEnfant() const;
  Element suivant() const;
  std::string_view nomUtf8() const;
  std::string_view texteUtf8() const;

 private:
  friend class Document;
  friend class LecteurRacine;
  explicit Element(pugi::xml_node_struct* noeud) : noeud_(noeud) {}
  pugi::xml_node_struct* noeud_ = nullptr;
};

class Document {
 public:
  Document();
  ~Document();
  // A moved-from document may only be assigned to or destroyed.
  Document(Document&&) noexcept;
  Document& operator=(Document&&) noexcept;

  // Replaces the tree by the file's (its encoding is read from its byte
  // order mark or declaration, UTF-8 by default). Throws EDOMParseError
  // with the parser's reason and offset for a malformed document (an empty
  // file included), vcl::Exception when the file cannot be read; the tree
  // is then left as it was.
  void charge(std::wstring_view fichier);
  // The same from a text.
  void chargeTexte(std::wstring_view xml);

  // Writes the document to the file at once (ecritAtomiquement): an existing
  // file keeps its permission bits, a new one gets `modeNouveau` less the
  // umask. Throws vcl::Exception on failure.
  void sauve(std::wstring_view fichier, unsigned modeNouveau = 0666) const;
  // The bytes sauve writes.
  std::string versUtf8() const;
  // A document of its own holding the same tree.
  Document copie() const;

  // The root element, null for an empty document.
  Element racine() const;
  // Empties the document and gives it a new root element.
  Element creeRacine(std::wstring_view nom);
  void vide();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Reads a file's root element child by child, for files too large to hold
// as one tree: only a window of the file and the run of children being
// handed over stand in memory (a child larger than a run is held whole).
// `enfant` is called for each child
// element of the root, in document order, with a handle valid during that
// call only (its subtree complete; its parent a copy of the root element
// without its other children); once it answers false it is called no
// more, but the rest of the file is read all the same.
//
// The file is checked as Document::charge checks it and raises the same
// errors (its encoding read the same way). A fault can lie after children
// already handed over: what the caller made of them must wait until this
// returns. `morceau` is the size in bytes of the runs of children parsed
// at once (and of the reads); tests make it small.
void parcourtRacine(std::wstring_view fichier, const std::function<bool(Element)>& enfant,
                    std::size_t morceau = 256 * 1024);

// Whether a text is an XML 1.0 name (an element or attribute name).
bool estNomXml(std::wstring_view nom);

// An XML name made from any text: itself when it is one; otherwise every
// character a name cannot hold becomes '_', and a '_' comes first when the
// text cannot begin a name ("1 état.xml" gives "_1_état.xml").
std::wstring versNomXml(std::wstring_view texte);

// Throws vcl::Exception naming the key and the code point ("U+0001") when
// the value holds a character XML 1.0 cannot: U+0000 to U+001F except tab,
// LF and CR, the surrogates, U+FFFE and U+FFFF.
void verifieValeur(std::wstring_view cle, std::wstring_view valeur);

}  // namespace zylwin::xml
