// A parameter set kept in an XML file, UTF-8:
//   <?xml version="1.0" encoding="UTF-8"?>
//   <params.xml><General><NiveauLogMini>1</NiveauLogMini></General></params.xml>
// The root element is named after the file (name and extension, no folder);
// inside any element a section is a child element named after the section,
// and a value a child element named after the value, whose text is the
// value. The file is written without indentation; white space between
// elements is ignored when reading. The first child of a name wins.
//
// Only Save writes the file, and only what this set changed since it last
// read or wrote it: several programs may hold one file, each writing its
// own changes over what the others wrote (see Save). Files that hold
// enciphered passwords are created readable by their owner only (mode
// 0600): "params.xml" and "chargeur.xml", and any file created by a set
// that WriteCrypted wrote to.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "zyl/non_copiable.h"
#include "zyl/params/param.h"
#include "zylwin/xml.h"

namespace zyl::params {

class ParamXml : public virtual param, public virtual non_copiable {
 public:
  ParamXml();
  ~ParamXml() override;

  // A file that does not exist is created as New does (unless another
  // program creates it first: that one is read). An existing file that
  // cannot be read throws except::ZYLException titled "Impossible de lire le
  // fichier de paramètres" with the path as message, and is left untouched.
  // A malformed document throws vcl::EDOMParseError unchanged. After a
  // failure the set is as it was before the call. True otherwise, with the
  // position at the root element.
  bool Load(std::wstring const& fichier) override;
  // Writes a new file holding the declaration and an empty root element
  // (creating the missing folders above it), replacing any file there, and
  // starts from it. A name that is no XML name throws vcl::Exception.
  bool New(std::wstring const& fichier) override;
  // Saving to the file last read or written (Save(), or Save with that
  // name) writes what this set changed since then, and only that, over the
  // file as it now stands: under an exclusive lock (zylwin::VerrouFichier,
  // waited for at most 10 s) the file is read again, the values this set
  // changed or added take their new texts, the sections and values it
  // removed go, and everything else stays as the file holds it, what other
  // programs wrote included. The set then holds that file, at the same
  // position when it is still there (at the root otherwise). A set that
  // changed nothing writes nothing; a file removed meanwhile gets this
  // set's changes alone. A file that can no longer be read or is not
  // well-formed is left as it is.
  // Saving to another file writes the whole document there.
  // Either way the file is replaced at once (readers never see half a file)
  // and keeps its mode. A failure throws except::ZYLException titled
  // "Impossible d'écrire le fichier de paramètres" with the path as
  // message, and the set keeps its changes.
  bool Save(std::wstring const& fichier) const override;
  bool Save() const override;

  // The first child element of that name gets the value as its text
  // (an element holding sections keeps them). A value XML cannot hold (a
  // control character) throws vcl::Exception naming the key and the
  // character, and changes nothing.
  void AddValue(std::wstring const& nom, std::wstring const& valeur) override;
  // The text of the first child element of that name. A missing one writes
  // the warning "Le champ <nom> n'existe pas dans le fichier <fichier>
  // section <section>" and gives empty text; nothing is created.
  std::wstring ReadValue(std::wstring const& nom) override;
  void RemoveSection(std::wstring const& nom) override;
  void StartSection(std::wstring const& nom) override;
  // At the root element the position stays there.
  void EndSection() override;
  void EndAllSections() override;
  int Sections() const override;
  std::wstring Section(int index) const override;
  bool SectionExists(std::wstring const& nom) override;
  // Goes through the children by position: twins are each entered and
  // nothing is removed.
  void ParcoursSections(std::function<void(std::wstring const& nom)> const& visite) override;

  using param::AddValue;
  using param::ReadValue;

  // The names of the current element's children, and of its attributes, in
  // document order.
  std::vector<std::wstring> Fils() const;
  std::vector<std::wstring> Attributs() const;

  // The file last given to Load, New or Save.
  std::wstring const& Fichier() const { return fichier_; }

 protected:
  void valeurChiffreeEcrite() override;

 private:
  // Writes a document to a file, creating it with the mode the set's
  // contents call for.
  void ecrit(std::wstring const& fichier, zylwin::xml::Document const& document) const;
  // Starts from a new file holding an empty root element; with
  // `remplace` false, only when no file is there (false then).
  bool commence(std::wstring const& fichier, bool remplace);
  // The document becomes the set, at its root.
  void adopte(zylwin::xml::Document document, std::wstring const& fichier, bool cree) const;

  // Keeps the document as it was read before its first change.
  void avantChangement();

  // A save brings in what other programs wrote: the document, the position
  // in it and what was last read change then.
  mutable zylwin::xml::Document document_;
  mutable zylwin::xml::Element courant_;
  // The document as the file held it when last read or written, kept from
  // the first change on (nothing when the set has not changed since).
  mutable std::optional<zylwin::xml::Document> lu_;
  mutable std::wstring fichier_;
  // This object created the remembered file (so it may tighten its mode).
  mutable bool fichierCree_ = false;
  // WriteCrypted stored a value in the document.
  bool contientSecret_ = false;
};

}  // namespace zyl::params
