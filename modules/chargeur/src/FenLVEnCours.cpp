#include "zyl/chargeur/FenLVEnCours.h"

#include <algorithm>
#include <initializer_list>

#include "Construction.h"
#include "Garde.h"
#include "hurnet/button.h"
#include "hurnet/combobox.h"
#include "hurnet/edit.h"
#include "hurnet/lightclickablelabel.h"
#include "hurnet/magiclist.h"
#include "hurnet/panel.h"
#include "vcl/system/Strings.h"
#include "zyl/bavrin/expediteur.h"
#include "zyl/bd/Bdd.h"
#include "zyl/ihm/MagicListEtat.h"
#include "zyl/params/chargeur.h"

namespace cons = zyl::chargeur::construction;

TFLVEnCours::TFLVEnCours(vcl::TComponent*) : TFListeLVChargeur(nullptr, L"FLVEnCours") {
  pnlFiltres = cons::panneauBlanc(this, CorpsDeFiche, L"pnlFiltres", vcl::alTop, 27);
  // The filters stand above the list's bar.
  SPanel2->SetTop(pnlFiltres->Top() + pnlFiltres->Height());
  Flux = cons::filtre(this, pnlFiltres, L"Flux", L"Flux...", 160);
  Destinataire = cons::filtreTexte(this, pnlFiltres, L"Destinataire", L"Destinataire", 200);
  Departement = cons::filtreTexte(this, pnlFiltres, L"Departement", L"Code postal", 90);
  Filtrer = cons::bouton(this, pnlFiltres, L"Filtrer", L"Filtrer", vcl::alRight);
  RAZ = cons::lien(this, pnlFiltres, L"RAZ", L"RAZ", vcl::alRight);
  RAZ->Margins()->SetBounds(8, 7, 8, 4);
  MasquerLesLvPlanifiees =
      cons::lien(this, SPanel2, L"MasquerLesLvPlanifiees", L"Afficher les lv planifiées", vcl::alLeft);
  MasquerLesLvPlanifiees->Margins()->SetBounds(8, 7, 8, 4);

  Supprimer = cons::bouton(this, PiedDeFiche, L"Supprimer", L"Supprimer", vcl::alLeft);
  Supprimer->SetEnabled(false);
  Replanifier = cons::bouton(this, PiedDeFiche, L"Replanifier", L"Replanifier", vcl::alLeft);
  ChangerFlux = cons::bouton(this, PiedDeFiche, L"ChangerFlux", L"Changer flux", vcl::alLeft);
  ChangerFlux->SetWidth(90);
  Cloturer = cons::bouton(this, PiedDeFiche, L"Cloturer", L"Clôturer", vcl::alRight);
  Journal = cons::bouton(this, PiedDeFiche, L"Journal", L"Journal", vcl::alRight);
  Conteneurs = cons::bouton(this, PiedDeFiche, L"Conteneurs", L"Conteneurs", vcl::alRight);
  Reference = cons::bouton(this, PiedDeFiche, L"Reference", L"Références", vcl::alRight);
  int ordre = 0;
  for (SButton* b : {Supprimer, Replanifier, ChangerFlux, Reference, Conteneurs, Journal, Cloturer}) {
    b->SetTabOrder(ordre++);
  }
  Cloturer->OnClick = vcl::TNotifyEvent(this, &TFLVEnCours::CloturerClick);
  Filtrer->OnClick = vcl::TNotifyEvent(this, &TFLVEnCours::FiltrerClick);
  RAZ->OnClick = vcl::TNotifyEvent(this, &TFLVEnCours::RAZClick);
  MasquerLesLvPlanifiees->OnClick = vcl::TNotifyEvent(this, &TFLVEnCours::MasquerLesLvPlanifieesClick);
  for (SCustomEdit* e : std::initializer_list<SCustomEdit*>{Flux, Destinataire, Departement}) {
    e->OnKeyPress = SOnKeyPress(this, &TFLVEnCours::FiltreKeyPress);
  }
  Liste->OnDrawHeader = SMLOnDrawHeader(this, &TFLVEnCours::ListeDrawHeader);

  installeDisposition(L"MagicLvEnCoursChargeur.xml");

  auto const base = zyl::bd::Bdd::BD();
  // Filled once: a flow that appears later is still typed in the box.
  zyl::AjouteListe(Flux->GetItems(), zyl::bavrin::lv::ListeFlux(base, zyl::bavrin::lv::StatutLv::EnCours));

  bool const planifiable = zyl::bavrin::expediteur::Moi(base)->get(L"lvplanifiable").Booleen();
  Replanifier->SetVisible(planifiable);
  MasquerLesLvPlanifiees->SetVisible(planifiable);

  rafraichit();
}

TFLVEnCours::~TFLVEnCours() = default;

zyl::ObjetsMetier TFLVEnCours::charge() {
  Cloturer->SetEnabled(zyl::params::chargeur::encoursCloture() &&
                       (!zyl::params::chargeur::encoursClotureFluxUnique() || !Flux->Text().empty()));
  auto const notes = zyl::bavrin::lv::ListeEnCours(zyl::bd::Bdd::BD(), Flux->Text(), Departement->Text(),
                                                   Destinataire->Text(), statut, cleTri());
  return {notes.begin(), notes.end()};
}

std::wstring TFLVEnCours::texteTitre() {
  vcl::TStrings const* items = Liste->GetItems();
  nbLV = items->Count();
  nbColis = 0;
  poidsTotal = 0;
  for (int i = 0; i < items->Count(); ++i) {
    auto const note = zyl::ObjetDe(items, i);
    if (!note) continue;
    // A null or negative count or weight adds nothing.
    nbColis += std::max(0LL, note->get(L"nbcolis").Entier());
    poidsTotal += static_cast<std::uint64_t>(std::max(0LL, note->get(L"poidstotal").Entier()));
  }
  return L"En cours - " + TFListeLVChargeur::texteTitre();
}

void TFLVEnCours::selectionChangee() { Supprimer->SetEnabled(Liste->SelectedCount() == 1); }

void TFLVEnCours::FiltrerClick(vcl::TObject*) { rafraichit(); }

void TFLVEnCours::FiltreKeyPress(vcl::TObject*, wchar_t& touche) {
  constexpr wchar_t kEntree = 13;
  if (touche == kEntree) rafraichit();
}

void TFLVEnCours::RAZClick(vcl::TObject*) {
  Flux->Clear();
  Destinataire->Clear();
  Departement->Clear();
  rafraichit();
}

void TFLVEnCours::MasquerLesLvPlanifieesClick(vcl::TObject*) {
  using zyl::bavrin::lv;
  if (statut == lv::StatutLvEnCours::Toutes) {
    statut = lv::StatutLvEnCours::ACloturer;
    MasquerLesLvPlanifiees->SetCaption(L"Afficher toutes les LV");
  } else {
    statut = lv::StatutLvEnCours::Toutes;
    MasquerLesLvPlanifiees->SetCaption(L"Masquer les lv planifiées");
  }
  rafraichit();
}

void TFLVEnCours::ListeDrawHeader(vcl::TObject*, vcl::TCanvas* canvas) {
  zyl::chargeur::garde(this, [&] {
    if (etatListe) etatListe->DessineHeader(canvas);
  });
}
