// A parameter set kept in an XML file, UTF-8:
//   <?xml version="1.0" encoding="UTF-8"?>
//   <params.xml><General><NiveauLogMini>1</NiveauLogMini></General></params.xml>
// The root element is named after the file (name and extension, no folder);
// inside any element a section is a child element named after the section,
// and a value a child element named after the value, whose text is the
// value. The file is written without indentation; white space between
// elements is ignored when reading. The first child of a name wins.
//
// Only Save writes the file. Files that hold enciphered passwords are
// created readable by their owner only (mode 0600): "params.xml" and
// "chargeur.xml", and any file created by a set that WriteCrypted wrote to.
#pragma once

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

  // A file that does not exist is created as New does. An existing file that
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
  // Writes the whole document at once (readers never see half a file) and
  // remembers the name. A failure throws except::ZYLException titled
  // "Impossible d'écrire le fichier de paramètres".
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
  // Writes the document to a file, creating it with the mode its contents
  // call for.
  void ecrit(std::wstring const& fichier) const;

  zylwin::xml::Document document_;
  zylwin::xml::Element courant_;
  mutable std::wstring fichier_;
  // This object created the remembered file (so it may tighten its mode).
  mutable bool fichierCree_ = false;
  // WriteCrypted stored a value in the document.
  bool contientSecret_ = false;
};

}  // namespace zyl::params
