/*
 * Holds the report band: its layout parameters and the shapes it owns, kept sorted by their Z
 * value. Charge rebuilds the shapes from a params section, reading a "Params" subsection and one
 * subsection per shape, and Sauve writes the same layout back, making shape section names unique.
 * Lookups by point or name rely on the Z order, and FormByName, getCompteur, maitre and
 * LiensPossibles follow masterBand_, which is a position in the owning report's band list. Without
 * a report, the band counts as being in design mode and returns placeholders or zeros.
 */
#include "zyl/etats/bande.h"

#include <algorithm>
#include <set>

#include "zyl/etats/ObjText.h"
#include "zyl/etats/cles.h"
#include "zyl/etats/etat.h"
#include "zyl/etats/fabrique.h"
#include "zyl/etats/forme.h"
#include "zyl/params/param.h"

namespace zyl::etats {

bande::bande(etat* rapport, std::wstring const& nom, type_bande type) : nom_(nom), type_(type), rapport_(rapport) {}

// The shapes are destroyed before the band unsubscribes.
bande::~bande() {
  formes_.clear();
  resilie();
}

void bande::Message(MsgObs const& message) const { notifie(message); }

void bande::Avancement(int avancement) { notifie(avancement); }

void bande::Annule() {}

void bande::ChargeParamsSpec(params::param*) {}

void bande::Charge(params::param* p) {
  // Existing shapes are dropped, so loading replaces the band's content rather than adding to it.
  formes_.clear();
  // Each subsection in file order, twins included.
  p->ParcoursSections([&](std::wstring const& nom) {
    if (nom == L"Params") {
      chargeParametres(*p);
    } else {
      // The shape's kind comes from the "Type" key of the subsection being visited, and the
      // subsection name becomes the shape's name.
      std::unique_ptr<forme> f = fabrique::CreeForme(this, cles::texte(*p, L"Type"), nom);
      f->abonne(this);
      f->Load(*p);
      formes_.push_back(std::move(f));
    }
  });
  // Shapes are re-sorted by Z once all of them are loaded.
  TrieFormes();
}

void bande::chargeParametres(params::param& p) {
  sautPage_ = cles::booleen(p, L"SautPage");
  // Stored in tenths of a millimetre, and a negative height becomes 0. For example, 12.5 becomes
  // 125.
  hauteur_ = dixiemesNonSignes(cles::reel(p, L"Hauteur"));
  groupKey_ = cles::texte(p, L"GroupKey");
  masterBand_ = cles::entier(p, L"MasterBand");
  groupHeader_ = cles::entier(p, L"Header");
  groupFooter_ = cles::entier(p, L"Footer");
  type_ = static_cast<type_bande>(cles::entier(p, L"TypeBande"));
  repetitions_ = cles::entier(p, L"Repetitions");
  // The hook runs after the common keys are read, and it does nothing here.
  ChargeParamsSpec(&p);
}

void bande::Sauve(params::param* p) const {
  p->StartSection(L"Params");
  cles::ecrisBooleen(*p, L"SautPage", sautPage_);
  cles::ecrisMM(*p, L"Hauteur", getHauteurEnMM());
  cles::ecrisTexte(*p, L"GroupKey", groupKey_);
  cles::ecrisEntier(*p, L"MasterBand", masterBand_);
  cles::ecrisEntier(*p, L"Footer", groupFooter_);
  cles::ecrisEntier(*p, L"Header", groupHeader_);
  cles::ecrisEntier(*p, L"TypeBande", type_);
  cles::ecrisEntier(*p, L"Repetitions", repetitions_);
  p->EndSection();

  // A subsection is entered by name, so two shapes of one name would be
  // written into one: a name already written is followed by "_" and the
  // first number that makes it unique in the band.
  std::set<std::wstring> pris;
  // pris holds every shape's own name, so a generated suffix never takes a name that a later shape
  // will want.
  for (auto const& f : formes_) pris.insert(f->getNom());
  std::set<std::wstring> ecrits;
  for (auto const& f : formes_) {
    std::wstring section = f->getNom();
    // Worked example: for shapes "A", "A" and "A_2", the second "A" skips "A_2" because that name
    // is taken and is written as "A_3", and the "A_2" shape keeps its own name.
    for (int n = 2; ecrits.count(section) != 0; ++n) {
      std::wstring const candidat = f->getNom() + L"_" + std::to_wstring(n);
      if (pris.count(candidat) == 0) section = candidat;
    }
    ecrits.insert(section);
    p->StartSection(section);
    f->Save(*p);
    p->EndSection();
  }
}

// The band takes ownership. The returned pointer stays owned by the band and is valid until the
// shape is removed.
forme* bande::AjouteForme(std::unique_ptr<forme> f) {
  forme* const ajoutee = f.get();
  ajoutee->abonne(this);
  formes_.push_back(std::move(f));
  TrieFormes();
  return ajoutee;
}

// Ownership goes back to the caller, with the shape unsubscribed from this band. nullptr is
// returned when the shape is not in the band.
std::unique_ptr<forme> bande::SupprimeForme(forme* f) {
  auto const trouvee =
      std::find_if(formes_.begin(), formes_.end(), [f](std::unique_ptr<forme> const& g) { return g.get() == f; });
  if (trouvee == formes_.end()) return nullptr;
  std::unique_ptr<forme> rendue = std::move(*trouvee);
  formes_.erase(trouvee);
  rendue->resilie(this);
  TrieFormes();
  return rendue;
}

forme* bande::ChercheForme(double x, double y) const {
  // Searches from the highest Z down, so the topmost shape under the point wins.
  for (auto f = formes_.rbegin(); f != formes_.rend(); ++f) {
    if ((*f)->isClickedEnMM(x, y)) return f->get();
  }
  return nullptr;
}

forme* bande::ChercheForme(std::wstring const& nom) const {
  for (auto const& f : formes_) {
    if (f->getNom() == nom) return f.get();
  }
  return nullptr;
}

// Looks in this band first, then in the master band only. The search goes one level up and no
// further.
forme* bande::FormByName(std::wstring const& nom) const {
  if (forme* f = ChercheForme(nom)) return f;
  if (masterBand_ == -1 || rapport_ == nullptr) return nullptr;
  // A master position outside the list throws std::out_of_range.
  return rapport_->Bande(masterBand_).ChercheForme(nom);
}

std::vector<std::wstring> bande::NomsFormes() const {
  std::vector<std::wstring> noms;
  for (auto const& f : formes_) noms.push_back(f->getNom());
  // Names are sorted alphabetically, not in Z order.
  std::sort(noms.begin(), noms.end());
  return noms;
}

// Re-sorting after Up keeps the list in the new Z order.
void bande::MonteForme(forme* f) {
  f->Up();
  TrieFormes();
}

void bande::DescendForme(forme* f) {
  f->Down();
  TrieFormes();
}

void bande::TrieFormes() {
  // std::sort is not stable, so shapes with equal Z may end up in any order.
  std::sort(formes_.begin(), formes_.end(),
            [](std::unique_ptr<forme> const& a, std::unique_ptr<forme> const& b) { return a->Z() < b->Z(); });
}

void bande::DecaleOrdonneesFormes(double dy) const {
  for (auto const& f : formes_) f->DeplaceEnMM(0, dy);
}

void bande::DecaleAbscissesFormes(double dx) const {
  for (auto const& f : formes_) f->DeplaceEnMM(dx, 0);
}

void bande::setHauteurEnMM(double hauteurMM) { hauteur_ = dixiemesNonSignes(hauteurMM); }

// A master band can be set only on bands that are not Normale, while group headers and footers can
// be set only on Normale bands.
void bande::setMasterBand(int position) {
  if (type_ != Normale) masterBand_ = position;
}

void bande::setGroupHeader(int position) {
  if (type_ == Normale) groupHeader_ = position;
}

void bande::setGroupFooter(int position) {
  if (type_ == Normale) groupFooter_ = position;
}

bool bande::modeConception() const { return rapport_ == nullptr || rapport_->modeConception(); }

Variant bande::getFromVue(std::wstring const& colonne) const {
  // Without a report, the column's name is returned in brackets, for example "[id]".
  if (rapport_ == nullptr) return Variant(L"[" + colonne + L"]");
  return rapport_->getFromVue(colonne);
}

int bande::getPageCourante() const { return rapport_ != nullptr ? rapport_->getPageCourante() : 0; }

int bande::getPagesTotales() const { return rapport_ != nullptr ? rapport_->getPagesTotales() : 0; }

// Follows the master links to the last band in the chain and returns that band's counter. For
// example, if band 3's master is band 1 and band 1 has none, band 1's counter is returned. With a
// loop such as 2, then 5, then 2 again, the counter of band 5 is returned.
int bande::getCompteur() const {
  bande const* atteinte = this;
  std::vector<bande const*> vues{this};
  while (atteinte->masterBand_ != -1 && rapport_ != nullptr) {
    bande const* const suivante = &rapport_->Bande(atteinte->masterBand_);
    // A chain that loops stops before the first band met twice.
    if (std::find(vues.begin(), vues.end(), suivante) != vues.end()) break;
    vues.push_back(suivante);
    atteinte = suivante;
  }
  return atteinte->compteur_;
}

// Goes only one step up the chain, unlike getCompteur.
bande const* bande::maitre() const {
  if (masterBand_ == -1 || rapport_ == nullptr) return this;
  return &rapport_->Bande(masterBand_);
}

// Lists the names of the ObjText shapes in the master band, or in this band when it has no master.
std::vector<std::wstring> bande::LiensPossibles() const {
  std::vector<std::wstring> noms;
  for (auto const& f : maitre()->formes_) {
    if (dynamic_cast<ObjText const*>(f.get()) != nullptr) noms.push_back(f->getNom());
  }
  return noms;
}

}  // namespace zyl::etats
