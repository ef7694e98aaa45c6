#include "zyl/bd/VueCSV.h"

#include <algorithm>
#include <istream>
#include <ostream>
#include <sstream>
#include <stdexcept>

#include "FormatCSV.h"
#include "zyl/chemins.h"
#include "zyl/datetime.h"
#include "zyl/except.h"
#include "zyl/metier/Objet.h"
#include "zyl/stringutils.h"
#include "zyl/version.h"
#include "zylwin/paths.h"

namespace zyl::bd {

namespace {

// The header's first line must match this exactly, or loading throws MauvaisFormat.
constexpr wchar_t const* formatZyl3 = L"FORMAT CSV ZYL3";

// The version of the framework library, from the folder of the programs.
std::wstring versionBibliotheque() {
  // Reads the version of the library file in the folder configured as "binaires", with its path
  // converted by nomFichierLinux.
  return version(zylwin::nomFichierLinux(chemins::get(L"binaires") + L"\\zyl3_metier.dll")).fileVersion();
}

}  // namespace

VueCSV::VueCSV(wchar_t sep) : CSVFile(sep) {}

// The file is loaded at once, and its name is kept for Sauve.
VueCSV::VueCSV(std::wstring const& fichier, wchar_t sep) : CSVFile(sep), fichier(fichier) { Charge(fichier); }

VueCSV::VueCSV(std::vector<boost::shared_ptr<metier::Objet>> const& objets, std::wstring const& fichier,
               std::set<std::wstring> const& champs, wchar_t sep)
    : CSVFile(sep), fichier(fichier) {
  // An empty list leaves the view with no columns and no type.
  if (objets.empty()) return;
  // Null objects are refused before any column is made.
  if (std::any_of(objets.begin(), objets.end(), [](auto const& objet) { return !objet; }))
    throw except::ZYLException(L"Erreur", L"La liste des objets à exporter contient un objet nul", fichier);
  typeMetier = objets.front()->NomType();
  // The columns and the type come from the first object: its field names, filtered by champs,
  // where an empty set keeps them all. Every object is then read by those names.
  for (auto const& nom : objets.front()->NomsChamps())
    if (champs.empty() || champs.count(nom) != 0) ajouteColonne(nom);
  ChangeTaille(static_cast<int>(objets.size()), static_cast<int>(colonnes.size()));
  for (std::size_t i = 0; i < objets.size(); ++i)
    for (std::size_t j = 0; j < colonnes.size(); ++j) lignes[i][j] = objets[i]->get(colonnes[j]).Chaine();
}

VueCSV::~VueCSV() = default;

// Counts the cells of row 0 as stored; NombreColonnesEnTete counts the header's names.
int VueCSV::NombreColonnes() const { return NbColonnes(0); }

int VueCSV::NombreLignes() const { return NbLignes(); }

std::wstring VueCSV::NomColonne(int colonne) const {
  if (colonne < 0 || static_cast<std::size_t>(colonne) >= colonnes.size())
    throw std::out_of_range("invalid vector<T> subscript");
  return colonnes[static_cast<std::size_t>(colonne)];
}

Variant VueCSV::ValeurColonne(int colonne) const { return Variant(Chaine(ligne, colonne)); }

Variant VueCSV::ValeurColonne(std::wstring const& colonne) const {
  auto const trouvee = index.find(colonne);
  if (trouvee == index.end()) throw except::BDException(L"CSV", L"La colonne " + colonne + L" est introuvable", L"");
  return ValeurColonne(trouvee->second);
}

// The cursor moves without bounds checks; EstFini is true when it equals the row count.
void VueCSV::Premier() const { ligne = 0; }

bool VueCSV::EstFini() const { return ligne == NbLignes(); }

void VueCSV::Suivant() const { ++ligne; }

void VueCSV::Precedent() const { --ligne; }

void VueCSV::DeplaceSur(int numero) const { ligne = numero; }

bool VueCSV::ColonneExiste(std::wstring const& colonne) const { return index.count(colonne) != 0; }

// Clears all earlier header state, so reading a second header mixes nothing from the first.
void VueCSV::LitEnTete(std::wistream& flux) {
  colonnes.clear();
  index.clear();
  typeMetier.clear();
  entete.clear();
  ligne = 0;

  std::wstring texte;
  LitLigneEnTete(flux, texte);
  if (texte != formatZyl3) throw except::MauvaisFormat(fichier, texte, L"CSV ZYL3");
  entete = texte + L'\n';
  for (int numero = 2; numero <= 7; ++numero) {
    texte.clear();
    LitLigneEnTete(flux, texte);
    entete += texte + L'\n';
    if (numero == 6) typeMetier = StringUtils::LowerString(texte);
  }
  // texte holds line 7: the column names.
  std::wistringstream noms(texte);
  while (noms.good()) {
    std::wstring const nom = Extrait(noms);
    // Empty names are skipped, so the separator that EcritEnTete writes after the last name adds
    // no column.
    if (!nom.empty()) ajouteColonne(nom);
  }
}

void VueCSV::EcritEnTete(std::wostream& flux) const {
  flux << formatZyl3 << L'\n' << L"2.0\n" << L"ZYL3_METIER.DLL\n" << versionBibliotheque() << L'\n';
  datetime().ToStream(flux) << L'\n';
  flux << typeMetier << L'\n';
  if (colonnes.empty()) return;
  for (auto const& nom : colonnes) flux << escape(nom) << sep;
  flux << L'\n';
}

int VueCSV::TailleColonne(int) const { return 9999; }

int VueCSV::TailleColonne(std::wstring const&) const { return 9999; }

void VueCSV::Sauve() const { CSVFile::Sauve(fichier); }

// Renames the first column named ancien. For example, with columns a, b, a, renaming a to c gives
// c, b, a: c maps to 0, and a now maps to 2.
void VueCSV::RenommerChamp(std::wstring const& ancien, std::wstring const& nouveau) {
  auto const trouvee = std::find(colonnes.begin(), colonnes.end(), ancien);
  if (trouvee == colonnes.end())
    throw except::ZYLException(L"Erreur à l'importation",
                               L"Le nom du champs à modifier \"" + ancien + L"\"n'est pas présent", L"");
  int const position = static_cast<int>(trouvee - colonnes.begin());
  *trouvee = nouveau;
  index.erase(ancien);
  index[nouveau] = position;
  // A later column of the old name, if any, now answers to it.
  auto const autre = std::find(colonnes.begin(), colonnes.end(), ancien);
  if (autre != colonnes.end()) index.emplace(ancien, static_cast<int>(autre - colonnes.begin()));
}

// Cells are always joined with ';', whatever separator the view was built with.
std::wstring VueCSV::LigneCouranteComplete() const {
  std::wstring texte;
  for (int colonne = 0; colonne < NombreColonnes(); ++colonne)
    texte += csv::echappe(ValeurColonne(colonne).Chaine(), L';') + L';';
  return texte;
}

int VueCSV::NombreColonnesEnTete() const { return static_cast<int>(colonnes.size()); }

int VueCSV::NombreCellulesLigneCourante() const { return NbColonnes(ligne); }

// Cells past the row's own count are left empty. For example, a row x, y under four columns gives
// x;y;;;.
std::wstring VueCSV::LigneCouranteCompletee() const {
  int const cellules = NombreCellulesLigneCourante();
  std::wstring texte;
  for (int colonne = 0; colonne < NombreColonnes(); ++colonne) {
    if (colonne < cellules) texte += csv::echappe(ValeurColonne(colonne).Chaine(), L';');
    texte += L';';
  }
  return texte;
}

void VueCSV::ajouteColonne(std::wstring const& nom) {
  // The first column of a name is the one that answers to it.
  index.emplace(nom, static_cast<int>(colonnes.size()));
  colonnes.push_back(nom);
}

}  // namespace zyl::bd
