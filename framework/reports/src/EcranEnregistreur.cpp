/*
 * A drawing surface that records every call instead of drawing it. Each drawing or state call
 * appends one entry holding the operation name, its numbers, any text or type, and the page,
 * origin and orientation current at that moment. Appels picks the entries of one operation, and
 * Descriptions renders each entry as one line of text.
 */
#include "zyl/etats/EcranEnregistreur.h"

#include <algorithm>
#include <locale>
#include <sstream>
#include <utility>

#include "zyl/etats/police.h"

namespace zyl::etats {

// Gives a line of the form p<page> o<origin> name(arguments); the classic locale keeps '.' as the
// decimal point whatever the machine's settings.
std::wstring EcranEnregistreur::Appel::Description() const {
  std::wostringstream flux;
  flux.imbue(std::locale::classic());
  // Enough digits for colours and tenths.
  flux.precision(12);
  flux << L'p' << page << L" o" << origine << L' ' << operation << L'(';
  bool premier = true;
  auto const separe = [&] {
    if (!premier) flux << L',';
    premier = false;
  };
  // The text comes where the operation takes it: after the box of a text,
  // a picture or a bar code; alone for a font.
  bool const avecTexte = operation == L"TraceTexteEnMM" || operation == L"TraceImageFileEnMM" ||
                         operation == L"CodeBarreEnMM" || operation == L"ChangePolice";
  // For a text the four box numbers come first, then the quoted text, then the alignment and wrap
  // flag, as TraceTexteEnMM(10,20,30,5,"Total",<alignment>,1); a font has no numbers, so min(4, 0)
  // puts its text alone.
  std::size_t const avant = avecTexte ? std::min<std::size_t>(4, nombres.size()) : nombres.size();
  for (std::size_t i = 0; i < avant; ++i) {
    separe();
    flux << nombres[i];
  }
  if (avecTexte) {
    separe();
    flux << L'"' << texte << L'"';
  }
  for (std::size_t i = avant; i < nombres.size(); ++i) {
    separe();
    flux << nombres[i];
  }
  if (!type.empty()) {
    separe();
    flux << L'"' << type << L'"';
  }
  flux << L')';
  return flux.str();
}

EcranEnregistreur::EcranEnregistreur(double largeurMM, double hauteurMM) : ecran(largeurMM, hauteurMM) {}

EcranEnregistreur::~EcranEnregistreur() = default;

// The new entry is returned so the caller can add its text or type at once, before anything else
// is recorded.
EcranEnregistreur::Appel& EcranEnregistreur::enregistre(wchar_t const* operation, std::vector<double> nombres) {
  Appel& a = appels_.emplace_back();
  a.operation = operation;
  a.nombres = std::move(nombres);
  a.page = pages_;
  a.origine = origine;
  a.orientation = orientation;
  return a;
}

void EcranEnregistreur::RectangleEnMM(double x1, double y1, double x2, double y2) {
  enregistre(L"RectangleEnMM", {x1, y1, x2, y2});
}

void EcranEnregistreur::TraceImageFileEnMM(double x, double y, double largeurMM, double hauteurMM,
                                           std::wstring const& fichier) {
  // The file name goes in the entry's text, after the four box numbers in the description.
  enregistre(L"TraceImageFileEnMM", {x, y, largeurMM, hauteurMM}).texte = fichier;
}

void EcranEnregistreur::TraceTexteEnMM(double x, double y, double largeurMM, double hauteurMM,
                                       std::wstring const& texte, AligneTexte alignement, bool retourALaLigne) {
  enregistre(L"TraceTexteEnMM", {x, y, largeurMM, hauteurMM, static_cast<double>(alignement),
                                 retourALaLigne ? 1.0 : 0.0})
      .texte = texte;
}

void EcranEnregistreur::LigneEnMM(double x1, double y1, double x2, double y2) {
  enregistre(L"LigneEnMM", {x1, y1, x2, y2});
}

void EcranEnregistreur::EllipseEnMM(double x1, double y1, double x2, double y2) {
  enregistre(L"EllipseEnMM", {x1, y1, x2, y2});
}

void EcranEnregistreur::CodeBarreEnMM(double x1, double y1, double x2, double y2, std::wstring const& donnees,
                                      bool legende, std::wstring const& type) {
  Appel& a = enregistre(L"CodeBarreEnMM", {x1, y1, x2, y2, legende ? 1.0 : 0.0});
  a.texte = donnees;
  a.type = type;
}

void EcranEnregistreur::ChangeCouleurFond(unsigned couleur) {
  // The colour is kept in fond_ as well as recorded.
  fond_ = couleur;
  enregistre(L"ChangeCouleurFond", {static_cast<double>(couleur)});
}

void EcranEnregistreur::ChangeCouleurTrace(unsigned couleur) {
  trace_ = couleur;
  enregistre(L"ChangeCouleurTrace", {static_cast<double>(couleur)});
}

void EcranEnregistreur::ChangePolice(police const& p) {
  std::wostringstream flux;
  flux.imbue(std::locale::classic());
  p.ToStream(flux);
  enregistre(L"ChangePolice", {}).texte = flux.str();
}

// The page break is recorded on the page it ends, then the counter moves on, so the calls after it
// carry the next page number.
void EcranEnregistreur::NouvellePage() {
  enregistre(L"NouvellePage", {});
  ++pages_;
}

// Clearing forgets every recorded call and restarts the count at page 1.
void EcranEnregistreur::Efface() {
  appels_.clear();
  pages_ = 1;
}

// Names are compared exactly; the matching entries are returned as copies, in recording order.
std::vector<EcranEnregistreur::Appel> EcranEnregistreur::Appels(std::wstring const& operation) const {
  std::vector<Appel> choisis;
  for (Appel const& a : appels_) {
    if (a.operation == operation) choisis.push_back(a);
  }
  return choisis;
}

std::vector<std::wstring> EcranEnregistreur::Descriptions() const {
  std::vector<std::wstring> lignes;
  lignes.reserve(appels_.size());
  for (Appel const& a : appels_) lignes.push_back(a.Description());
  return lignes;
}

}  // namespace zyl::etats
