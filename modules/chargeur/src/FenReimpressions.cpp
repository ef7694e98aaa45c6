/*
 * Lists the latest kNombreImpressions print runs in an owner-drawn SMagicList laid out from
 * MagicReimpressions.xml, and reprints the selected ones. Réimprimer first totals the waybill
 * count of the selection and asks for confirmation. reimprime then fetches each run's lv by its
 * idflux and date and prints them through imprimeJournaux, with one call per run.
 */
#include "zyl/chargeur/FenReimpressions.h"

#include <boost/make_shared.hpp>
#include <sstream>

#include "Construction.h"
#include "Garde.h"
#include "hurnet/button.h"
#include "hurnet/magiclist.h"
#include "hurnet/panel.h"
#include "vcl/system/Strings.h"
#include "zyl/bavrin/impressions.h"
#include "zyl/bavrin/lv.h"
#include "zyl/bd/Bdd.h"
#include "zyl/chargeur/Journaux.h"
#include "zyl/chemins.h"
#include "zyl/ihm/Dialogues.h"
#include "zyl/ihm/Listes.h"
#include "zyl/ihm/MagicListEtat.h"

namespace cons = zyl::chargeur::construction;

namespace {

// The closings listed: the latest hundred.
constexpr int kNombreImpressions = 100;

}  // namespace

TFReimpressions::TFReimpressions() : TFicheZYL(nullptr, L"FReimpressions") {
  SetClientWidth(1000);
  SetClientHeight(740);
  // The 100 in the caption is written out, so it must be changed along with kNombreImpressions.
  SetCaption(L"Les 100 dernières impressions");

  Reimprimer = cons::bouton(this, PiedDeFiche, L"Reimprimer", L"Réimprimer", vcl::alRight);
  Reimprimer->SetWidth(85);
  Reimprimer->SetFontName(L"tahoma");

  Liste = new SMagicList(this);
  Liste->SetName(L"Liste");
  Liste->SetAlignWithMargins(true);
  Liste->Margins()->SetBounds(13, 13, 13, 13);
  Liste->SetLineHeightDropDowned(60);
  Liste->SetAlign(vcl::alClient);
  Liste->SetParent(CorpsDeFiche);

  Reimprimer->OnClick = vcl::TNotifyEvent(this, &TFReimpressions::ReimprimerClick);
  Liste->OnDrawItem = SMLOnDrawItem(this, &TFReimpressions::ListeDrawItem);
  Liste->OnDrawHeader = SMLOnDrawHeader(this, &TFReimpressions::ListeDrawHeader);

  etatListe = std::make_unique<zyl::ihm::MagicListEtat>(zyl::chemins::get(L"listes") + L"MagicReimpressions.xml",
                                                        Liste->BorderColor());
  etatListe->SetVue(boost::make_shared<zyl::ihm::VueObjetsMetierTStrings>(Liste->GetItems()));
  Liste->SetLineHeight(static_cast<int>(etatListe->getHauteurEnMM()));
  Liste->SetLineHeightDropDowned(static_cast<int>(etatListe->getHauteurDerouleEnMM()));
  // The header band is measured in tenths of a millimetre, and dividing by 10 gives millimetres,
  // so a band of 50 gives 5.
  Liste->SetHeaderHeight(static_cast<int>(etatListe->getBandeEntete().getHauteurEnDixiemeDeMM() / 10));
  charge();
}

TFReimpressions::~TFReimpressions() { zyl::VideListe(Liste->GetItems()); }

void TFReimpressions::charge() {
  // Clearing, the cache reset and the reload all run inside one garde call.
  zyl::chargeur::garde(this, [this] {
    zyl::VideListe(Liste->GetItems());
    etatListe->VideCache();
    auto const liste = zyl::bavrin::impressions::ListeDernieres(zyl::bd::Bdd::BD(), kNombreImpressions);
    // The result is copied into an ObjetsMetier so that AjouteListe can take it.
    zyl::AjouteListe(Liste->GetItems(), zyl::ObjetsMetier(liste.begin(), liste.end()));
  });
}

void TFReimpressions::ReimprimerClick(vcl::TObject*) {
  zyl::chargeur::garde(this, [this] {
    // With nothing selected, no question is asked.
    if (Liste->SelectedCount() == 0) return;
    zyl::ObjetsMetier coches;
    zyl::ListeObjetsSelectionnes(coches, Liste);
    long long n = 0;
    // Two runs of 3 and 4 waybills give n of 7 and the word "lettres". A total of 1 drops the s.
    for (auto const& impression : coches) n += impression->get(L"nblv").Entier();
    std::wostringstream texte;
    texte << L"Vous allez imprimer " << n << L" lettre" << (n > 1 ? L"s" : L"") << L" de voiture."
          << L"\nÊtes-vous sûr ?";
    zyl::ihm::Dialogues::Question(this, L"Demande de confirmation", texte,
                                  vcl::TNotifyEvent(this, &TFReimpressions::reimprime), vcl::TNotifyEvent(), L"oui",
                                  L"non");
  });
}

void TFReimpressions::reimprime(vcl::TObject*) {
  zyl::chargeur::garde(this, [this] {
    zyl::ObjetsMetier coches;
    // The selection is read again when the confirmation arrives.
    zyl::ListeObjetsSelectionnes(coches, Liste);
    for (auto const& impression : coches) {
      // A run's lv are found by its idflux and its date, so each selected run is printed as a
      // separate batch.
      auto const lvs = zyl::bavrin::lv::Liste(zyl::bd::Bdd::BD(), static_cast<int>(impression->get(L"idflux").Entier()),
                                              impression->get(L"date").DateTime());
      zyl::chargeur::imprimeJournaux(zyl::chargeur::NotesJournal(lvs.begin(), lvs.end()));
    }
  });
}

void TFReimpressions::ListeDrawItem(vcl::TObject*, vcl::TBitmap* bitmap, int index, SMLIOwnerDrawState& etat) {
  zyl::chargeur::garde(this, [&] {
    etatListe->Dessine(bitmap, index, etat.Contains(mlSelected), etat.Contains(mlDropDowned));
  });
}

void TFReimpressions::ListeDrawHeader(vcl::TObject*, vcl::TCanvas* canvas) {
  zyl::chargeur::garde(this, [&] { etatListe->DessineHeader(canvas); });
}
