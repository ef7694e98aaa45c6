/*
 * Draws a database-backed table shape on a report: a header row of column titles followed by one
 * row per record that a SELECT on the slave table returns, filtered by the band's current "id"
 * value. Draw walks that query, while DessineEnModeConception draws a placeholder grid of header
 * titles down to the box's bottom or the page's edge. Both modes place cells through ligne, which
 * also gives back the column edges that the border rules are drawn on. Load and Save carry the
 * settings, the two fonts and the column list through a params section, and the remaining methods
 * edit the column list by column name.
 */
#include "zyl/etats/Tableau.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "zyl/bd/Bdd.h"
#include "zyl/bd/Sgbd.h"
#include "zyl/bd/Vue.h"
#include "zyl/etats/bande.h"
#include "zyl/etats/cles.h"
#include "zyl/etats/ecran.h"
#include "zyl/params/param.h"

namespace zyl::etats {

namespace {

// Registered under the same name that getTypeName returns.
EnregistreForme<Tableau> const enregistreTableau(L"Tableau");

// The design-mode grid stops there, whatever the height of a page read
// from a file: ten metres of 1 mm lines.
constexpr int kLignesConception = 10000;

// The font is built in a local and assigned only after the section is closed, so a definition
// without this section leaves the target font unchanged.
void chargePolice(params::param& p, std::wstring const& section, police& cible) {
  if (!p.SectionExists(section)) return;
  p.StartSection(section);
  police lue(cles::texte(p, L"Name"), cles::reel(p, L"Size"), cles::couleur(p, L"Color"));
  lue.IntStyle(cles::nonSigne(p, L"Style"));
  p.EndSection();
  cible = lue;
}

// The size is written as an integer, while chargePolice reads it back as a real.
void sauvePolice(params::param& p, std::wstring const& section, police const& source) {
  p.StartSection(section);
  cles::ecrisTexte(p, L"Name", source.getNom());
  cles::ecrisEntier(p, L"Size", source.getTaille());
  cles::ecrisEntier(p, L"Style", source.StyleInt());
  cles::ecrisCouleur(p, L"Color", source.getCouleur());
  p.EndSection();
}

}  // namespace

Tableau::Tableau(bande* b, std::wstring const& nom) : forme(b, nom) {}

Tableau::Tableau(bande* b, std::wstring const& nom, int gaucheMM, int hautMM, unsigned long long largeurMM,
                 unsigned long long hauteurMM, unsigned couleurFond, bool transparent)
    : forme(b, nom, gaucheMM, hautMM, static_cast<double>(largeurMM), static_cast<double>(hauteurMM), couleurFond,
            transparent) {}

std::wstring Tableau::getTypeName() const { return L"Tableau"; }

// Copies nothing when the target is not a Tableau.
void Tableau::CopieAttributs(forme* autre) const {
  auto* const t = dynamic_cast<Tableau*>(autre);
  if (t == nullptr) return;
  t->tableEsclave_ = tableEsclave_;
  t->bordureHorizontale_ = bordureHorizontale_;
  t->bordureVerticale_ = bordureVerticale_;
  t->colonnes_ = colonnes_;
  t->police_ = police_;
  t->policeEntete_ = policeEntete_;
  t->hauteurLigne_ = hauteurLigne_;
  t->margeCellule_ = margeCellule_;
}

bool Tableau::BesoinCle() const { return true; }

// Builds "SELECT f1,f2 FROM table WHERE key = value;" from the column fields, the slave table and
// key field, and the band's "id" value. Without a band, a default Variant is used for the value.
boost::shared_ptr<bd::Vue> Tableau::Vue() const {
  std::wstring sql = L"SELECT ";
  for (std::size_t i = 0; i < colonnes_.size(); ++i) {
    if (i != 0) sql += L',';
    sql += colonnes_[i].Champ;
  }
  bande const* const b = getBande();
  Variant const cle = b != nullptr ? b->getFromVue(L"id") : Variant();
  sql += L" FROM " + tableEsclave_ + L" WHERE " + champCle_ + L" = " + cle.SQL() + L";";
  return bd::Bdd::BD()->OpenSQL(sql);
}

// Draws one cell per column and returns each column's right edge. textes must hold at least as
// many entries as there are columns. With millimetresEntiers, x is truncated before each cell, so
// the fractions drop out column by column. For example, with gauche 10.7 and widths 20.5 then 30,
// the cells start at 10 and 30 and the edges returned are 30 and 60.
std::vector<double> Tableau::ligne(ecran& e, double gauche, double y, std::vector<std::wstring> const& textes,
                                   bool millimetresEntiers) const {
  std::vector<double> bords;
  double x = gauche;
  for (std::size_t i = 0; i < colonnes_.size(); ++i) {
    if (millimetresEntiers) x = std::trunc(x);
    colonne const& c = colonnes_[i];
    e.TraceTexteEnMM(x + margeCellule_, y, c.Largeur - margeCellule_, hauteurLigne_, textes[i], AligneGauche, false);
    x += c.Largeur;
    bords.push_back(millimetresEntiers ? std::trunc(x) : x);
  }
  return bords;
}

// Outside design mode, the header row is drawn at the top and the record rows below it.
// horizontales collects the top of the header, the top of each record row and the final bottom.
// For example, with top 10, row height 5 and two records, it holds {10, 15, 20, 25}.
void Tableau::Draw(ecran& e) const {
  bande const* const b = getBande();
  if (b == nullptr || b->modeConception()) {
    DessineEnModeConception(e);
    return;
  }
  double const gauche = getGaucheEnMM();
  double y = getHautEnMM();
  e.ChangeCouleurTrace(couleurBordure_);

  std::vector<std::wstring> textes;
  for (colonne const& c : colonnes_) textes.push_back(c.Entete);
  e.ChangePolice(policeEntete_);
  // The column edges are the same on every line: one vertical rule each.
  std::vector<double> verticales{gauche};
  for (double x : ligne(e, gauche, y, textes, false)) verticales.push_back(x);
  std::vector<double> horizontales{y};
  y += hauteurLigne_;

  e.ChangePolice(police_);
  // A new query is run at every call to Draw.
  boost::shared_ptr<bd::Vue> const lignes = Vue();
  for (lignes->Premier(); !lignes->EstFini(); lignes->Suivant()) {
    // Each record overwrites the header texts in place, one per column.
    for (std::size_t i = 0; i < colonnes_.size(); ++i) textes[i] = lignes->ValeurColonne(colonnes_[i].Champ).Chaine();
    ligne(e, gauche, y, textes, false);
    horizontales.push_back(y);
    y += hauteurLigne_;
  }
  horizontales.push_back(y);

  if (bordureVerticale_) {
    // Each vertical rule runs from the top of the header to the bottom of the last row.
    for (double x : verticales) e.LigneEnMM(x, horizontales.front(), x, horizontales.back());
  }
  if (bordureHorizontale_) {
    for (double h : horizontales) e.LigneEnMM(verticales.front(), h, verticales.back(), h);
  }
}

// Rows sit on whole millimetres, so the grid lines up with the truncated column edges.
void Tableau::DessineEnModeConception(ecran& e) const {
  double const gauche = getGaucheEnMM();
  double const haut = getHautEnMM();
  // The grid stops at the page's bottom edge: what lies below is never
  // seen, and a tall box would cost seconds at every repaint.
  double const bas = std::min(getBasEnMM(), static_cast<double>(e.hauteur - e.origine) / 10.0);
  // Each step goes at least 1 mm down, whatever the line height read from
  // a file (0.5, 0 or negative would never leave the box).
  auto const suivante = [this](double y) { return std::max(std::trunc(y + hauteurLigne_), std::trunc(y) + 1); };

  // The header row sits at the box's top, and the first placeholder row starts one step below it.
  DessineEntete(e);
  std::vector<std::wstring> textes;
  for (colonne const& c : colonnes_) textes.push_back(c.Entete);
  e.ChangePolice(police_);
  // Worked example: with a line height of 4.5, a row at 10 is followed by one at 14. With a height
  // of 0.5, it is followed by one at 11.
  double y = suivante(haut);
  // After the loop, y is the first position not drawn, which is where the vertical rules end.
  for (int n = 0; y < bas && n < kLignesConception; ++n, y = suivante(y))
    ligne(e, std::trunc(gauche), y, textes, true);

  e.ChangeCouleurTrace(couleurBordure_);
  std::vector<double> verticales{std::trunc(gauche)};
  for (colonne const& c : colonnes_) verticales.push_back(std::trunc(verticales.back() + c.Largeur));
  if (bordureVerticale_) {
    for (double x : verticales) e.LigneEnMM(x, haut, x, y);
  }
  if (bordureHorizontale_) {
    double h = std::trunc(haut);
    // Allows one more line than there are rows, for the rule at the top of the header.
    for (int n = 0; h < bas && n <= kLignesConception; ++n, h = suivante(h))
      e.LigneEnMM(verticales.front(), h, verticales.back(), h);
  }
}

// Edges are truncated to whole millimetres, matching the design-mode grid.
void Tableau::DessineEntete(ecran& e) const {
  std::vector<std::wstring> textes;
  for (colonne const& c : colonnes_) textes.push_back(c.Entete);
  e.ChangePolice(policeEntete_);
  ligne(e, getGaucheEnMM(), getHautEnMM(), textes, true);
}

// The column list is cleared before reading, so a definition without "Colonnes" leaves the table
// with no columns.
void Tableau::Load(params::param& p) {
  forme::Load(p);
  tableEsclave_ = cles::texte(p, L"TableEsclave");
  champCle_ = cles::texte(p, L"ChampCle");
  hauteurLigne_ = cles::reel(p, L"HauteurLigne");
  couleurBordure_ = cles::couleur(p, L"BordureColor");
  margeCellule_ = cles::reel(p, L"LeftPaddingCell");
  bordureHorizontale_ = cles::booleen(p, L"BordureHorizontale");
  bordureVerticale_ = cles::booleen(p, L"BordureVerticale");
  chargePolice(p, L"Font", police_);
  chargePolice(p, L"HeaderFont", policeEntete_);
  colonnes_.clear();
  if (!p.SectionExists(L"Colonnes")) return;
  p.StartSection(L"Colonnes");
  std::vector<std::wstring> noms;
  // The subsection names are taken first, because RemoveSection changes the section list while it
  // is being walked.
  for (int i = 0, n = p.Sections(); i < n; ++i) noms.push_back(p.Section(i));
  for (std::size_t i = 0; i < noms.size(); ++i) {
    p.StartSection(noms[i]);
    // Each column's name is its subsection name, and its width is truncated to whole millimetres.
    colonnes_.emplace_back(noms[i], cles::texte(p, L"Entete"), cles::texte(p, L"Champ"),
                           std::trunc(cles::reel(p, L"Largeur")));
    p.EndSection();
    // A name is entered at its first subsection: one read before its twin
    // is removed, so that the twin is read next.
    if (std::find(noms.begin() + static_cast<std::ptrdiff_t>(i) + 1, noms.end(), noms[i]) != noms.end())
      p.RemoveSection(noms[i]);
  }
  p.EndSection();
}

void Tableau::Save(params::param& p) const {
  forme::Save(p);
  cles::ecrisTexte(p, L"TableEsclave", tableEsclave_);
  cles::ecrisTexte(p, L"ChampCle", champCle_);
  cles::ecrisMM(p, L"HauteurLigne", hauteurLigne_);
  cles::ecrisCouleur(p, L"BordureColor", couleurBordure_);
  cles::ecrisMM(p, L"LeftPaddingCell", margeCellule_);
  cles::ecrisBooleen(p, L"BordureVerticale", bordureVerticale_);
  cles::ecrisBooleen(p, L"BordureHorizontale", bordureHorizontale_);
  p.StartSection(L"Colonnes");
  for (std::size_t i = 0; i < colonnes_.size(); ++i) {
    // Columns are saved as "c0", "c1" and so on in list order, so after reloading, each column's
    // name is its saved section name.
    p.StartSection(L"c" + std::to_wstring(i));
    cles::ecrisTexte(p, L"Entete", colonnes_[i].Entete);
    cles::ecrisTexte(p, L"Champ", colonnes_[i].Champ);
    cles::ecrisMM(p, L"Largeur", colonnes_[i].Largeur);
    p.EndSection();
  }
  p.EndSection();
  sauvePolice(p, L"Font", police_);
  sauvePolice(p, L"HeaderFont", policeEntete_);
}

// Finds the first column with that name. With duplicate names, later columns are never reached
// through this lookup.
std::vector<Tableau::colonne>::iterator Tableau::cherche(std::wstring const& nom) {
  return std::find_if(colonnes_.begin(), colonnes_.end(), [&nom](colonne const& c) { return c.nom == nom; });
}

void Tableau::AjouteColonne(std::wstring const& nom, std::wstring const& entete, std::wstring const& champ,
                            int largeurMM) {
  colonnes_.emplace_back(nom, entete, champ, largeurMM);
}

void Tableau::NouvelleColonne(std::wstring const& nom) { colonnes_.emplace_back(nom); }

// Gives back a copy of the column, or a default-constructed column when no column has that name.
Tableau::colonne Tableau::Colonne(std::wstring const& nom) const {
  auto const trouvee =
      std::find_if(colonnes_.begin(), colonnes_.end(), [&nom](colonne const& c) { return c.nom == nom; });
  return trouvee != colonnes_.end() ? *trouvee : colonne();
}

// at throws std::out_of_range for any position that is not below the column count.
Tableau::colonne Tableau::Colonne(int position) const {
  // A negative position becomes one far beyond the end.
  return colonnes_.at(static_cast<std::size_t>(position));
}

std::vector<std::wstring> Tableau::GetNomsColonnes() const {
  std::vector<std::wstring> noms;
  for (colonne const& c : colonnes_) noms.push_back(c.nom);
  return noms;
}

void Tableau::SupprimeColonne(std::wstring const& nom) {
  auto const trouvee = cherche(nom);
  // Removes only the first column with that name, and does nothing when there is none.
  if (trouvee != colonnes_.end()) colonnes_.erase(trouvee);
}

void Tableau::ModifieColonne(std::wstring const& nom, std::wstring const& nouveauNom, std::wstring const& champ,
                             int largeurMM, std::wstring const& entete) {
  auto const trouvee = cherche(nom);
  // Replaces the whole column at its current position, so its place in the order is kept.
  if (trouvee != colonnes_.end()) *trouvee = colonne(nouveauNom, entete, champ, largeurMM);
}

void Tableau::PermutteColonne(std::wstring const& nom1, std::wstring const& nom2) {
  auto const a = cherche(nom1);
  auto const b = cherche(nom2);
  // Swaps the two columns' positions only when both names are found. When both names are the same,
  // the column swaps with itself and nothing changes.
  if (a != colonnes_.end() && b != colonnes_.end()) std::iter_swap(a, b);
}

}  // namespace zyl::etats
