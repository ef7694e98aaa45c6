#include "zyl/chargeur/FenLVEnCours.h"

#include <algorithm>

#include "Construction.h"
#include "hurnet/button.h"
#include "hurnet/combobox.h"
#include "hurnet/edit.h"
#include "hurnet/lightclickablelabel.h"
#include "hurnet/magiclist.h"
#include "hurnet/panel.h"
#include "vcl/system/Strings.h"
#include "zyl/bavrin/expediteur.h"
#include "zyl/bd/Bdd.h"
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
