// Address lines as the business libraries store them: the cut of a text to
// its column, the database's address-line normaliser, and the frozen
// addresses (table "adressestatique") that consignment notes point to.
//
// The normaliser is the database function ban.normalizedline: "SELECT *
// FROM ban.normalizedline('<line escaped>');", whose first column of the
// first row is the normalised line. An answer without a row, a null or an
// empty answer keeps the line; a changed line is logged at INFO level ("Ligne d'adresse normalisée : "
// + line + " -> " + answer). Errors of the connection reach the caller.
#pragma once

#include <cstddef>
#include <string>

#include <boost/shared_ptr.hpp>

namespace zyl::bd {
class Sgbd;
}

namespace zyl::metier::adresses {

// The twelve texts of a frozen address but its tag (always empty for the
// imports), plain: what an import keeps the address's key by for its run.
struct Textes {
  std::wstring reference, nom, ligne1, ligne2, ligne3, ligne4, codepostal, ville, pays, telephone, libelle;
  bool operator==(Textes const&) const = default;
};

struct HachageTextes {
  std::size_t operator()(Textes const& a) const;
};

// The length from which a line is worth normalising.
inline constexpr std::size_t SeuilNormalisation = 39;

// The first `largeur` characters of the text; a width of 0 or less (a
// column without a declared width) keeps the whole text.
std::wstring coupe(std::wstring const& texte, int largeur);

// A text escaped by the connection back to its clear form: every doubled
// apostrophe becomes one (the only escaping the connection does).
std::wstring desechappe(std::wstring const& echappe);

// The normaliser's answer for the line, whatever its length.
std::wstring normaliseParLaBase(bd::Sgbd& base, std::wstring const& ligne);

// A line of fewer than SeuilNormalisation characters as it is, without a
// query; a longer one through the normaliser.
std::wstring normaliseLigne(bd::Sgbd& base, std::wstring const& ligne);

// The first line of an address (all texts in clear) as its frozen copy
// stores it: a French address's (country exactly "fr") normalised when it
// counts SeuilNormalisation characters or more escaped by the connection,
// then cut to the width of adressestatique.ligne1; any other country's cut
// to the column only when it is wider, with an ATTENTION line naming the
// address (the server would refuse it whole).
std::wstring ligne1Figee(bd::Sgbd& base, std::wstring const& ligne1, std::wstring const& nom,
                         std::wstring const& codepostal, std::wstring const& ville, std::wstring const& pays);

// How idFigee inserts an address no row holds yet: as it comes, or, inside
// a transaction, the import files' way (zyl/metier/creations.h): under the
// lock of its reference and name, taken only while no frozen address holds
// all its texts, as the file took it before its first row. It is never
// waited for: held by another transaction (the file did not take it before
// its first row, its address having come out otherwise than it reckoned
// then), the insertion throws except::BDException with the SQLSTATE of a
// lock not available ("55P03"), which an import runs again as a lock
// conflict.
enum class Insertion { Libre, SousVerrou };

// The id of the frozen address holding exactly these twelve texts, which
// the callers pass already escaped by the connection (written between
// apostrophes as they are). The row is inserted unless it exists:
//   INSERT INTO adressestatique(<the twelve columns>) VALUES(...)
//   ON CONFLICT (<the twelve columns>) DO NOTHING;
//   SELECT id FROM adressestatique WHERE nom = ... AND libelle = ...;
// (Insertion::SousVerrou in a transaction: the insertion reads after the
// lock, in the same statement.)
// The first line is stored as ligne1Figee gives it (in clear, escaped once
// again). A lookup without a row throws except::ZYLException ("Erreur",
// "Adresse figée introuvable après insertion").
int idFigee(boost::shared_ptr<bd::Sgbd> const& base, std::wstring const& reference, std::wstring const& nom,
            std::wstring const& ligne1, std::wstring const& ligne2, std::wstring const& ligne3,
            std::wstring const& ligne4, std::wstring const& codepostal, std::wstring const& ville,
            std::wstring const& pays, std::wstring const& tag, std::wstring const& telephone,
            std::wstring const& libelle, Insertion insertion = Insertion::Libre);

}  // namespace zyl::metier::adresses
