// Internal to the module's forms: typing a postal address with help. The
// city field proposes "postcode NAME" from the city list of the chosen
// country or, when the address web service is in use, from its search of
// municipalities; line 1 proposes streets from the service; the country
// field chooses the city list; keys typed in the city field are filtered.
//
// A form keeps one SaisieAdresse for its block of address fields and calls
// it from its own handlers of those controls (it binds nothing itself). The
// service is in use exactly when the form's switch, read when it was built,
// is on and the country field reads exactly "fr" ("FR" or "fr " do not
// count); every handler tests it when it runs. In that case line 4 holds
// the former municipality and is shown in brackets behind line 1, while
// the whole line fits line 1's field (its maximum length, the column's
// width); otherwise line 1 stays as stored and the former municipality
// goes to line 2 when line 2 is empty (line 4 is then emptied), else stays
// in the hidden line 4 only, with an INFO line either way.
//
// An address shown by copie() and left alone is given back as stored: the
// block remembers what it put into each field, and a field still showing
// it reads as the stored value, whatever the display did (the brackets,
// the move to line 2, a completion of the city or the country). Only the
// fields the clerk changed are read from their text.
//
// The city list is the one of the process: the last country change of any
// form decides what every form proposes from. Service requests block; the
// client's time-outs bound them, and a failed one proposes nothing.
#pragma once

#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class SComboBox;
class SCustomEdit;
class SEdit;

namespace vcl {
class TObject;
class TWinControl;
}  // namespace vcl

namespace zyl::metier {
class Objet;
}

namespace zyl::chargeur {

class SaisieAdresse {
 public:
  struct Champs {
    vcl::TWinControl* fiche = nullptr;  // messages are shown over it
    SComboBox* pays = nullptr;
    SComboBox* ligne1 = nullptr;
    SEdit* ligne2 = nullptr;
    SEdit* ligne3 = nullptr;
    SEdit* ligne4 = nullptr;
    SComboBox* ville = nullptr;
    // The name on the address, shown as the party's full name; none in the
    // forms without one.
    SEdit* nom = nullptr;
  };
  // An address as the fields give it back.
  struct Adresse {
    std::wstring ligne1, ligne2, ligne3, ligne4, codePostal, ville, pays;
    // The city field as one text: its own, or while it shows what copie()
    // put there the stored postcode and city joined by a blank.
    std::wstring texteVille;
    // Its values by the names of the address fields of the business
    // objects: "ligne1" to "ligne4", "codepostal", "ville", "pays".
    std::vector<std::pair<std::wstring, std::wstring>> champs() const;
  };
  struct Regles {
    // The city file is named after the country in lower case; otherwise
    // as typed (the file of that exact name, else its lower-case name).
    bool paysEnMinuscules = false;
    // Leaving the city field puts its first proposal in, also from the
    // service; otherwise only from the city list.
    bool premiereAvecService = true;
    // Name written in the debug log at each key of the city field and
    // around the filling of its proposals; empty: nothing is logged.
    std::wstring journal;
    // Shows or hides line 4 after a change of country; by default line 4
    // is shown exactly when the service is not in use.
    std::function<void(bool service)> montreLigne4;
  };

  // `utiliseBAN` is the form's own switch, read at each handler.
  SaisieAdresse(Champs champs, bool const& utiliseBAN, Regles regles);

  // The switch is on and the country reads exactly "fr".
  bool modeService() const;

  // The country changed: loads its city list, shows or hides line 4 and
  // empties the city field with its proposals. A framework error is shown
  // over the form.
  void paysChange();
  // The city text changed: refills the proposals for it (the service's
  // unless one is chosen; the city list's for four characters or more that
  // are not an entry, opening the list when there are some). Outside the
  // service the proposals are always the text's own, read without the
  // blanks and hyphens around its name (sansBords): a shorter text, or one
  // for which the list proposes nothing, empties them; an entry keeps
  // them. A name whose key has fewer than two sounds is proposed only the
  // towns of that very name or key.
  void villeChange();
  // Before a key reaches the city field (a pasted text comes character by
  // character, once villeColle has read it): Enter and Escape close its
  // list and are dropped, any other key opens it (when it holds
  // proposals). A blank of utils::EstBlanc (a non-breaking space, a tab, a
  // line break...) counts as a blank, a dash of utils::EstTrait (an en
  // dash, the minus sign...) as a "-"; a letter with an accent, a
  // diaeresis or a cedilla loses it and a ligature gives its two letters
  // ("Œ" gives OE), letters a-z become
  // capitals, other letters stay; an apostrophe (' or ’) counts as a "-";
  // a blank stays only after a complete postcode and becomes "-"
  // otherwise, a "-" stays where a blank becomes one and is dropped after a
  // complete postcode, digits stay, anything else is dropped (0). What
  // precedes the key is the text before the caret, or before the selection
  // the key replaces (a completed tail is not typed text), without the
  // blanks and hyphens it begins with ("-75002" is a postcode).
  void villeKeyPress(wchar_t& touche);
  // A text pasted into the city field, before its characters reach
  // villeKeyPress: its blanks and dashes read as utils::LitBlancsEtTraits
  // reads them, so that a line break ("75001", a line break, "Paris"
  // copied from an address block) parts the words as a blank, where its CR
  // would have been the Enter key and its LF dropped. Pasted where the
  // name begins (nothing but blanks and hyphens before it), the text loses
  // its leading blanks and hyphens: " 75002 Paris", a tab or a line break
  // before it, reads as "75002 Paris" typed. Pasted after a postcode, its
  // blank still parts them.
  void villeColle(std::wstring& texte) const;
  // The city field is left (without a new search): a proposal chosen or
  // highlighted with the arrow keys is its value; otherwise the first
  // proposal replaces the text, unless that text is itself an entry of the
  // city list (outside the service); otherwise the text stays, without the
  // blanks and hyphens around its name. The city copy() put in, untouched,
  // stays as it is. An empty field loses its proposals.
  void villeExit();
  // Line 1 changed, with the service only: proposes streets for what is
  // typed, within the postcode and municipality of the city field; a
  // chosen street puts its line and its city in the fields.
  void ligne1Change();
  // Before a key reaches line 1, with the service only: Enter and Escape
  // close its list, another key opens it when it holds proposals.
  void ligne1KeyPress(wchar_t const& touche);

  // Fills the fields from a stored address: the country when it differs
  // (which empties the city), the city, lines 1 to 4, the name from
  // "nomcomplet", and with the service the former municipality of line 4 as
  // told above; a missing or null field gives an empty text. The change
  // handlers the form attached run as for typing. What each field then
  // shows is remembered beside the stored value, until the next copie() or
  // vide().
  void copie(metier::Objet const& adresse);
  // The address the fields give back: a field still showing what copie()
  // put there gives the stored value; a field the clerk changed its text,
  // read by the forms' rules (a changed line 1 with a part in brackets,
  // with the service, gives line 1 before them and line 4 within them; the
  // city field its postcode and city, codePostalEtVille).
  Adresse lue() const;
  // The stored value a field stands for while it shows what copie() put
  // there (the name's: the stored "nom"); none once its text changed, or
  // when nothing was copied.
  std::optional<std::wstring> valeurCopiee(SCustomEdit const* champ) const;

  // A city field's text is a city of the loaded list: as it stands, or
  // with the blanks and apostrophes of its name after the postcode turned
  // into hyphens and the list's name rules applied ("17000 LA ROCHELLE" is
  // the entry "17000 LA-ROCHELLE").
  static bool villeConnue(std::wstring const& texte);
  // A city field's text without the blanks and hyphens before and after
  // its name, the postcode parted from it by one blank: " PARIS" and
  // "PARIS-" give PARIS, "75001 PARIS-" gives "75001 PARIS". Blanks and
  // hyphens are read as the key filter reads them (utils::EstBlanc,
  // utils::EstTrait): a non-breaking space or a line break is a blank, an
  // en dash a hyphen, and so they come out.
  static std::wstring sansBords(std::wstring const& texte);
  // A city field's text, read sansBords, as postcode and city: its first
  // blank-separated word, then the rest, its runs of blanks made one
  // ("17000 LA ROCHELLE" gives "17000" and "LA ROCHELLE"); a missing part
  // is empty. Every form reads a typed city so.
  static std::pair<std::wstring, std::wstring> codePostalEtVille(std::wstring const& texte);

  // The refusal of a city field whose postcode or town, as lue() reads
  // them, is wider than the column that stores it in one of the tables
  // named (the book's "adresse", a note's frozen "adressestatique"): the
  // form's own message for the postcode (its first word: "69002123456 LYON"
  // begins with five digits, and the server refused it with its raw text),
  // "La ville est trop longue : 38 caractères au plus." for the town. Empty
  // when both fit, or when no width is known.
  static std::wstring refusLargeur(Adresse const& lue, std::initializer_list<wchar_t const*> tables,
                                   std::wstring const& refusCodePostal);

  // The refusal of a city for a country without a city file to read: with
  // none for "be", the blank after "9100" becomes a hyphen and no town of
  // that country can be read. It names the file expected and why it gives
  // no town: none there (or a folder), a file that cannot be read (the
  // system's reason), an empty file. Empty when the country field names no
  // country (not two or three letters) or its file can be read and holds
  // something.
  std::wstring villeSansFichier() const;
  // The checks of an address or consignee object read from the form; where
  // they refuse its empty city for a country without a city file, that
  // message instead (villeSansFichier). A check that comes before the
  // city's is still reported first.
  void valide(metier::Objet& objet) const;

  // Empties the proposal lists (the form is freed or reset).
  void videPropositions();
  // Empties lines 1 to 4, the city and their proposals with the change
  // handlers of line 1 and the city detached, so that no proposal is
  // worked out and no service request made; the country stays, the
  // address copied is forgotten.
  void vide();

 private:
  // With the service, the former municipality of line 4 behind line 1
  // when the whole fits, else in line 2 or hidden.
  void montreAncienneCommune();

  // What copie() left: the stored address, and each field with the text
  // it showed once the display rules had run and the stored value it
  // stands for.
  struct Copiee {
    struct Champ {
      SCustomEdit const* champ;
      std::wstring texte, valeur;
    };
    Adresse stockee;
    std::vector<Champ> champs;
  };

  Champs champs_;
  bool const& utiliseBAN_;
  Regles regles_;
  std::optional<Copiee> copiee_;
};

}  // namespace zyl::chargeur
