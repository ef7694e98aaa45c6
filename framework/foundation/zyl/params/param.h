// A parameter set: a tree of named sections holding named text values, with
// a current position (a section). The back-ends keep it in an XML file
// (ParamXml) or under a registry key (ParamsREG); Fabrique makes one from a
// type name and Parametres keeps the one file a program has open.
//
// Section names and value names share one name space per section. Missing
// values are no error: ReadValue gives empty text.
//
// Passwords are stored enciphered: a repeating-key exclusive-or over the
// UTF-16 units of the text (the key: secrets::cleChiffrement), written as
// upper-case hexadecimal, at least two characters per unit, padded on the
// left with a blank. Only texts made of characters up to U+00FF can be
// stored that way; others are refused.
#pragma once

#include <functional>
#include <string>

#include "zyl/observateur.h"

namespace zyl::params {

class param : public sujet {
 public:
  // Reads the set (a file, a key). Back-ends say what they answer.
  virtual bool Load(std::wstring const& fichier) = 0;
  // Starts an empty set there.
  virtual bool New(std::wstring const& fichier) = 0;
  // Writes the set, to that file or to the one last named (an XML file
  // read before gets only what the set changed since: ParamXml::Save).
  virtual bool Save(std::wstring const& fichier) const = 0;
  virtual bool Save() const = 0;
  // A value of the current section: set (created when missing) or read.
  virtual void AddValue(std::wstring const& nom, std::wstring const& valeur) = 0;
  virtual std::wstring ReadValue(std::wstring const& nom) = 0;
  // Removes a child (section or value) of the current section.
  virtual void RemoveSection(std::wstring const& nom) = 0;
  // Moves the position into a child section (created when missing), back to
  // the parent, or back to the top.
  virtual void StartSection(std::wstring const& nom) = 0;
  virtual void EndSection() = 0;
  virtual void EndAllSections() = 0;
  // The children of the current section: their count and the name at an
  // index from 0 to Sections() - 1 (an index outside throws
  // std::out_of_range).
  virtual int Sections() const = 0;
  virtual std::wstring Section(int index) const = 0;
  // Whether the current section has a child (section or value) of that name;
  // creates nothing.
  virtual bool SectionExists(std::wstring const& nom) = 0;
  // Enters each child section of the current one in turn, in order, calls
  // visite with its name there, and comes back. Two children of one name
  // are each entered: the earlier one is removed from the set once visited,
  // as a child is entered by name. visite must not remove children of the
  // current section. The file's own sets go through each child once, in
  // time linear in their number.
  virtual void ParcoursSections(std::function<void(std::wstring const& nom)> const& visite);
  virtual ~param();

  // One value of a child section: StartSection, the one-level operation,
  // EndSection.
  std::wstring ReadValue(std::wstring const& section, std::wstring const& nom);
  void AddValue(std::wstring const& section, std::wstring const& nom, std::wstring const& valeur);

  // The clear text of an enciphered value of the current section; empty for
  // a missing value.
  std::wstring ReadCrypted(std::wstring const& nom);
  // Stores a clear text enciphered. A character above U+00FF throws
  // except::ZYLException and nothing is written.
  void WriteCrypted(std::wstring const& nom, std::wstring const& clair);

  // Unit i exclusive-or key unit (i modulo 27), over the UTF-16 units of the
  // text (a character beyond U+FFFF counts as its two units). The result
  // holds one unit per wchar_t, same length in units.
  static std::wstring Crypte(std::wstring const& clair);
  // The same operation, back to the clear text (surrogate pairs joined).
  static std::wstring Decrypte(std::wstring const& chiffre);
  // The stored form of a clear text: Crypte, then each unit in upper-case
  // hexadecimal, two characters wide, blank-filled. A character above U+00FF
  // throws except::ZYLException.
  static std::wstring ValeurEnClair(std::wstring const& clair);
  // The enciphered text read back from its stored form: groups of two
  // characters (cut short by a line feed, where reading stops), each read as
  // a hexadecimal number after leading blanks; a group without a digit gives
  // the unit 0. Never throws.
  static std::wstring ValeurCryptee(std::wstring const& stocke);

 protected:
  param() = default;

  // Told when WriteCrypted stores a value, before it does: a back-end that
  // creates files makes them private to their owner from then on.
  virtual void valeurChiffreeEcrite();
};

}  // namespace zyl::params
