// Counting the pages of a report and drawing them: bands over the rows of
// the view, with their groups and repetitions, page breaks, page headers and
// footers. The count runs the drawing itself on a surface that keeps only
// the geometry, without drawing the shapes, so that the page count always
// equals the pages drawn.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

#include "zyl/etats/bande.h"
#include "zyl/etats/ecran.h"
#include "zyl/etats/etat.h"
#include "zyl/etats/forme.h"
#include "zyl/except.h"
#include "zyl/log.h"

namespace zyl::etats {

namespace {

// The geometry of a device, without its drawing nor its pages.
class EcranComptage : public ecran {
 public:
  explicit EcranComptage(ecran const& modele) : ecran(0, 0) {
    largeur = modele.largeur;
    hauteur = modele.hauteur;
    zoom = modele.zoom;
    origine = modele.origine;
    orientation = modele.orientation;
    margeGauche = modele.margeGauche;
    margeDroite = modele.margeDroite;
    margeHaut = modele.margeHaut;
    margeBas = modele.margeBas;
  }
  void RectangleEnMM(double, double, double, double) override {}
  void TraceImageFileEnMM(double, double, double, double, std::wstring const&) override {}
  void TraceTexteEnMM(double, double, double, double, std::wstring const&, AligneTexte, bool) override {}
  void LigneEnMM(double, double, double, double) override {}
  void EllipseEnMM(double, double, double, double) override {}
  void CodeBarreEnMM(double, double, double, double, std::wstring const&, bool, std::wstring const&) override {}
  void ChangeCouleurFond(unsigned) override {}
  void ChangeCouleurTrace(unsigned) override {}
  void ChangePolice(police const&) override {}
  unsigned DonneCouleurFond() const override { return 0; }
  unsigned DonneCouleurTrace() const override { return 0; }
  void NouvellePage() override {}
  void Efface() override {}
};

[[noreturn]] void impossible(std::wstring const& message) {
  throw except::ZYLException(L"Impossible d'imprimer", message, L"");
}

// Heights are compared as unsigned 64-bit counts of tenths: the space left
// (signed on the device) counts 0 when there is none, and a sum that would
// pass the largest count stays there, so a height read from a file can
// never wrap round into room.
std::uint64_t place(ecran const& e) {
  long long const reste = e.PlaceRestanteEnDixiemeDeMM();
  return reste > 0 ? static_cast<std::uint64_t>(reste) : 0;
}

std::uint64_t somme(std::uint64_t a, std::uint64_t b) {
  return a > std::numeric_limits<std::uint64_t>::max() - b ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

}  // namespace

void bande::Dessine(ecran& e) const {
  for (auto const& f : formes_) {
    try {
      f->Draw(e);
    } catch (...) {
      log::error(L"Exception levée lors du dessin de la forme " + f->getNom() + L"(bande " + nom_ + L")");
    }
  }
}

void bande::Affiche(ecran& e) const {
  if (formes_.empty()) return;
  etat const* const r = rapport_;
  if (r == nullptr) {
    ++compteur_;
    AfficheRepetitions(e);
    return;
  }
  bool const lignes = type_ == Normale;
  bool const groupes = lignes && r->getVue() && !groupKey_.empty();
  // A view without rows draws no row (its group footer still closes).
  if (!(lignes && r->getVue() && r->vueFinie())) {
    std::wstring precedent;
    bool premierGroupe = true;
    for (;;) {
      if (groupes) {
        std::wstring const texte = r->getFromVue(groupKey_).Chaine();
        if (texte != precedent) {
          precedent = texte;
          if (!premierGroupe && groupFooter_ != -1) {
            // The footer shows the last row of the group it closes.
            r->vueRecule();
            r->Bande(groupFooter_).AfficheRepetitions(e);
            r->vueAvance();
          }
          compteur_ = 0;
          if (groupHeader_ != -1) r->Bande(groupHeader_).AfficheRepetitions(e);
          premierGroupe = false;
        }
      }
      ++compteur_;
      AfficheRepetitions(e);
      if (!lignes) return;
      r->vueAvance();
      if (r->vueFinie()) break;
    }
  }
  if (groupFooter_ != -1) {
    if (r->vueNombreLignes() > 0) r->vueRecule();
    r->Bande(groupFooter_).AfficheRepetitions(e);
  }
  if (r->DerniereBande(this)) r->AffichePiedPage(e);
}

void bande::AfficheRepetitions(ecran& e) const {
  long long passes = 1;
  if (type_ == Normale) passes = std::clamp(static_cast<long long>(repetitions_) + 1, 0LL, 99LL);
  for (int k = 1; k <= passes; ++k) {
    passe_ = k;
    if (type_ != PiedPage && rapport_ != nullptr) {
      std::uint64_t const requise = somme(hauteur_, rapport_->TaillePiedPageEnDixiemeDeMM());
      if (place(e) < requise) {
        rapport_->changePage(e);
        if (place(e) < requise) impossible(L"La bande " + nom_ + L" ne tient pas sur une page.");
      }
    }
    if (rapport_ == nullptr || rapport_->dessine()) Dessine(e);
    // A band that was placed fits in the page, whose size is an int.
    if (type_ != PiedPage)
      e.DecaleOrigineEnDixiemeDeMM(static_cast<int>(std::min<std::uint64_t>(hauteur_, std::numeric_limits<int>::max())));
  }
}

void etat::AfficheEntete(ecran& e) const { enteteBande_.Affiche(e); }

void etat::AffichePiedPage(ecran& e) const {
  e.origine = e.margeHaut;
  // The count made sure that the footer fits in the page.
  std::uint64_t const reste = place(e);
  std::uint64_t const pied = TaillePiedPageEnDixiemeDeMM();
  e.DecaleOrigineEnDixiemeDeMM(
      static_cast<int>(std::min<std::uint64_t>(reste > pied ? reste - pied : 0, std::numeric_limits<int>::max())));
  // The last row band closes its page with the footer; the end of the
  // report or a summary that breaks the page must not draw it again there.
  if (pagePied_ == pageCourante_) return;
  pagePied_ = pageCourante_;
  piedBande_.Affiche(e);
}

void etat::changePage(ecran& e) const {
  // A page header that does not fit on an empty page would break pages
  // without end.
  if (changementDePage_) impossible(L"L'entête ou le pied de page est trop grand");
  changementDePage_ = true;
  struct Garde {
    bool& drapeau;
    ~Garde() { drapeau = false; }
  } const garde{changementDePage_};
  AffichePiedPage(e);
  e.SautDePage();
  PageEnPlus();
  if (dessine()) suit(EtapeImpression::Page);
  AfficheEntete(e);
}

void etat::dessinePages(ecran& e) const {
  pageCourante_ = 1;
  pagePied_ = 0;
  e.SetMargesEnMM(margeHaut_, margeBas_, margeGauche_, margeDroite_);
  e.origine = e.margeHaut;
  for (auto const& b : bandes_) b->setCompteur(0);
  if (dessine()) suit(EtapeImpression::Page);
  vuePremier();
  AfficheEntete(e);
  vuePremier();
  titreBande_.Affiche(e);
  for (auto const& b : bandes_) {
    if (b->getType() != bande::Normale) continue;
    vuePremier();
    b->Affiche(e);
  }
  vuePremier();
  resumeBande_.Affiche(e);
  vuePremier();
  AffichePiedPage(e);
}

void etat::Affiche(ecran& e) const {
  CalculePages(e);
  dessinePages(e);
  pagesTotales_ = pageCourante_;
}

void etat::CalculePages(ecran& e) const {
  pagesTotales_ = 1;
  e.SetMargesEnMM(margeHaut_, margeBas_, margeGauche_, margeDroite_);
  e.origine = e.margeHaut;
  vuePremier();
  std::uint64_t const page = place(e);
  std::uint64_t const entetePied = somme(TailleEnteteEnDixiemeDeMM(), TaillePiedPageEnDixiemeDeMM());
  if (page < entetePied) impossible(L"L'entête ou le pied de page est trop grand");
  if (titreBande_.getHauteurEnDixiemeDeMM() > page - entetePied)
    impossible(L"La bande de titre ne tient pas sur la première page.");

  // The drawing, without the shapes; what it changes of the report and its
  // bands is put back afterwards.
  struct Etat {
    etat const& rapport;
    int pageCourante = rapport.pageCourante_;
    int pagePied = rapport.pagePied_;
    std::vector<std::pair<int, int>> compteurs;
    std::vector<bande const*> bandes{&rapport.titreBande_, &rapport.resumeBande_, &rapport.enteteBande_,
                                     &rapport.piedBande_};
    explicit Etat(etat const& r) : rapport(r) {
      for (auto const& b : rapport.bandes_) bandes.push_back(b.get());
      for (bande const* b : bandes) compteurs.emplace_back(b->compteur_, b->passe_);
      rapport.comptage_ = true;
    }
    ~Etat() {
      rapport.comptage_ = false;
      rapport.pageCourante_ = pageCourante;
      rapport.pagePied_ = pagePied;
      for (std::size_t i = 0; i < bandes.size(); ++i) {
        bandes[i]->compteur_ = compteurs[i].first;
        bandes[i]->passe_ = compteurs[i].second;
      }
    }
  };
  int total = 0;
  {
    Etat const sauvegarde(*this);
    EcranComptage comptage(e);
    dessinePages(comptage);
    total = pageCourante_;
  }
  pagesTotales_ = total;
  log::debug(L"Calcul du nombre de page(s) de l'état : " + std::to_wstring(total));
}

}  // namespace zyl::etats
