// The French city list: one in-memory copy, per process, of a city file
// pairing each postcode with a city name and the name's Phonex key, used to
// check a postcode and city, to correct them within their département and to
// propose cities for a text being typed.
//
// A city file holds one entry per non-empty line, "75001 PARIS TORIS":
// postcode, blank, name, blank, key. Names are upper-case, words joined by
// hyphens, saint prefixes abbreviated ("ST-", "STE-", "STS-"). The entries of
// one département are consecutive (the file is in postcode order). Lines end
// with LF, a CR before it being dropped; text is read as UTF-8, any byte that
// is not part of valid UTF-8 being taken as Latin-1 (plain ASCII either way).
//
// The list is not locked: one thread uses it at a time.
#pragma once

#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace zyl::utils {

class ListeVilles {
 public:
  ListeVilles() {}
  // Its index holds views into its own entries: a copy would read the
  // original's.
  ListeVilles(ListeVilles const&) = delete;
  ListeVilles& operator=(ListeVilles const&) = delete;

  // The one list of the process, created empty at the first call and never
  // destroyed.
  static ListeVilles* get();

  // The city file of a country in the named folder "villes" (see the
  // overload with a folder).
  static std::wstring fichierVilles(std::wstring const& pays);
  // The city file of a country in that folder: the country code plus
  // ".villes", found under its exact name, else its lower-case name, else the
  // one file of the folder equal to it ignoring case; the exact name when
  // none exists. A code that is not two or three letters A-Z (either case)
  // gives an empty text, which loads nothing.
  static std::wstring fichierVilles(std::wstring const& dossier, std::wstring const& pays);

  // The file of the last successful Charge; empty before it and after a
  // failed one.
  std::wstring source() const;

  // Loads a city file (full name). The current source is not read again.
  // A file that cannot be read empties the list and is not remembered, so
  // the next Charge of that name tries again. Logs the time taken (info).
  void Charge(std::wstring const& fichier);

  // Appends proposals for a text to the vector (not emptied first) and
  // returns its new size; the country is not used.
  //  - a text without digit: the entries whose name is the text put through
  //    normaliseVille, then those whose key equals its key, then those whose
  //    key begins with it, then those whose key holds it further on; each
  //    group sorted and without repeats. An empty key begins every key, so
  //    the empty text gives every entry; a key of one sound is held by
  //    thousands (in the French list, Z one in ten, O two in three), which
  //    a caller that takes a proposal for the text must weigh;
  //  - two digits: every entry of that département, in file order;
  //  - any other text with a digit: the entries of exactly that postcode,
  //    in file order.
  // Proposals are display texts (Formate).
  int Propose(std::wstring const& texte, std::vector<std::wstring>& propositions,
              std::wstring const& pays) const;
  // Propose for a non-empty text; every entry for an empty one.
  std::vector<std::wstring> getVilles(std::wstring const& texte) const;

  // Some entry reads exactly "postcode name" before its key (case counts).
  bool Existe(std::wstring const& paire) const;
  bool Existe(std::wstring const& codePostal, std::wstring const& nom) const;

  // The display text of the last entry with exactly that name (and, when
  // the département is not empty, whose line begins with it); empty when
  // none.
  std::wstring codePostal(std::wstring const& nom, std::wstring const& departement) const;

  // The name rules of the city files, in place: a text holding a digit is
  // left alone; otherwise white space is trimmed at both ends, the text is
  // cut before "-CEDEX", a leading "SAINT-", "SAINTS-", "SAINTE-" becomes
  // "ST-", "STS-", "STE-", and "-SAINT-", "-SAINTE-", "-/-", "/" become
  // "-ST-", "-STE-", "-SUR-", "-SUR-". Case, blanks and apostrophes are kept.
  void normaliseVille(std::wstring& nom) const;

  // Checks a postcode and city against the list and corrects them when it
  // safely can; true when the pair is (now) an entry. The name loses its
  // digits, its blanks (EstBlanc: a non-breaking space too) and apostrophes
  // (' or ’) become hyphens, as do its dashes (EstTrait: an en dash too),
  // and the name rules apply (no upper-casing). A pair found as given is
  // left as it is. A pair still unknown is corrected to the one
  // entry of that name in the postcode's département, or else to the entry
  // of that very postcode with the same key; every step is logged.
  bool normalise(std::wstring& codePostal, std::wstring& nom) const;

  // The Phonex key of a name given in upper case without accents.
  static std::wstring CalculePhonex(std::wstring const& nom);
  // Turns a text of "postcode name" pairs (words separated by white space)
  // into a city file, one line per pair with its key. A source that cannot
  // be read gives an empty file; a destination that cannot be written
  // throws except::ZYLException.
  static void AjoutePhonex(std::wstring const& source, std::wstring const& destination);

  // Fields of an entry line: the text before the first blank; between the
  // first and the last blank (after the only one); after the last blank;
  // each the whole line when it has no blank. Formate is CP + " " + Nom.
  static std::wstring Nom(std::wstring const& entree);
  static std::wstring CP(std::wstring const& entree);
  static std::wstring Phonex(std::wstring const& entree);
  static std::wstring Formate(std::wstring const& entree);

  // The first two characters (fewer when shorter).
  static std::wstring Departement(std::wstring const& texte);
  // Exactly five digits 0-9.
  static bool EstUnCp(std::wstring const& texte);
  // Exactly two digits 0-9 (so not "2A" nor "2B").
  static bool EstUnDepartement(std::wstring const& texte);
  // No digit 0-9 (the empty text is a name).
  static bool EstUnNomDeVille(std::wstring const& texte);

  using Arret = bool (*)(wchar_t);
  // While `de` occurs, replaces its leftmost occurrence by `vers`, searching
  // again from the start. An empty `de` changes nothing; a `vers` that holds
  // `de` (which would never end) replaces each occurrence once, left to right.
  static void replace(std::wstring& texte, std::wstring const& de, std::wstring const& vers);
  // The same while the leftmost occurrence is followed by a character for
  // which arret is false: an occurrence that ends the text or is followed by
  // a stopping character ends the whole operation.
  static void replace_sauf_si(std::wstring& texte, std::wstring const& de, std::wstring const& vers,
                              Arret arret);
  // replace for each pattern in turn.
  static void replace(std::wstring& texte, std::vector<std::wstring> const& motifs, std::wstring const& vers);

  // Tests only: empties the list and forgets its source.
  static void reinitialisePourTest();

 private:
  // The fields of an entry, as views into it.
  struct Champs {
    std::wstring_view cp, nom, cle, paire;
  };
  // Works out the fields and pairs of the entries once they are loaded: the
  // city field asks for proposals, and whether its text is an entry, at
  // every key, over some 40,000 entries.
  void indexe();

  std::vector<std::wstring> entrees;
  std::vector<Champs> champs;               // one per entry, in its order
  std::unordered_set<std::wstring_view> paires;  // each entry's "postcode name"
  std::wstring fichierSource;
};

}  // namespace zyl::utils
