/*
 * Shows the parcels of one note, read from the database by idlv, in a list laid out by the
 * MagicConteneurChargeur.xml list file, and acts on the selection. The constructor builds and
 * wires the controls, then calls charge. charge refills the list and the caption, then sets the
 * buttons through ListeSelChange. Each action reads the selection again when it runs. Printing
 * stamps a print date and prints labels in one transaction; deleting asks first, deletes under a
 * bounded wait, then reloads; locating opens a map page for a single parcel. The draw handlers and
 * every action run inside zyl::chargeur::garde.
 */
#include "zyl/chargeur/FenListeColis.h"

#include <boost/make_shared.hpp>

#include "Construction.h"
#include "Garde.h"
#include "hurnet/button.h"
#include "hurnet/lightclickablelabel.h"
#include "hurnet/magiclist.h"
#include "hurnet/panel.h"
#include "vcl/system/Strings.h"
#include "zyl/bavrin/attente.h"
#include "zyl/bavrin/conteneur.h"
#include "zyl/bd/Bdd.h"
#include "zyl/bd/Sgbd.h"
#include "zyl/chargeur/Etiquettes.h"
#include "zyl/chemins.h"
#include "zyl/except.h"
#include "zyl/ihm/Dialogues.h"
#include "zyl/ihm/Listes.h"
#include "zyl/ihm/MagicListEtat.h"
#include "zyl/log.h"
#include "zyl/processus.h"

namespace cons = zyl::chargeur::construction;
using zyl::bavrin::conteneur;

// supprimable and imprimable only show or hide their buttons; whether a shown button is enabled is
// decided by ListeSelChange.
TFListeColis::TFListeColis(int idlv_, bool supprimable, bool imprimable)
    : TFicheZYL(nullptr, L"FListeColis"), idlv(idlv_) {
  SetClientWidth(580);
  SetClientHeight(580);
  PiedDeFiche->SetHeight(27);

  Liste = new SMagicList(this);
  Liste->SetName(L"Liste");
  Liste->SetLineHeightDropDowned(60);
  Liste->SetAlign(vcl::alClient);
  Liste->SetParent(CorpsDeFiche);
  Supprimer = cons::bouton(this, PiedDeFiche, L"Supprimer", L"Supprimer", vcl::alRight);
  Supprimer->SetTabStop(false);
  Imprimer = cons::bouton(this, PiedDeFiche, L"Imprimer", L"Imprimer", vcl::alRight);
  Imprimer->SetTabStop(false);
  SPanel1 = cons::panneauBlanc(this, CorpsDeFiche, L"SPanel1", vcl::alTop, 27);
  Tous = cons::lien(this, SPanel1, L"Tous", L"Tous", vcl::alLeft);
  Aucun = cons::lien(this, SPanel1, L"Aucun", L"Aucun", vcl::alLeft);
  for (SLightClickableLabel *l : {Tous, Aucun}) l->Margins()->SetBounds(8, 7, 8, 4);
  Localiser = cons::bouton(this, PiedDeFiche, L"Localiser", L"Localiser", vcl::alRight);
  Localiser->SetEnabled(false);

  Liste->OnDrawItem = SMLOnDrawItem(this, &TFListeColis::ListeDrawItem);
  Liste->OnDrawHeader = SMLOnDrawHeader(this, &TFListeColis::ListeDrawHeader);
  Liste->OnSelChange = vcl::TNotifyEvent(this, &TFListeColis::ListeSelChange);
  Supprimer->OnClick = vcl::TNotifyEvent(this, &TFListeColis::SupprimerClick);
  Imprimer->OnClick = vcl::TNotifyEvent(this, &TFListeColis::ImprimerClick);
  Tous->OnClick = vcl::TNotifyEvent(this, &TFListeColis::TousClick);
  Aucun->OnClick = vcl::TNotifyEvent(this, &TFListeColis::AucunClick);
  Localiser->OnClick = vcl::TNotifyEvent(this, &TFListeColis::LocaliserClick);

  // The list state is built after Liste exists, since it takes Liste's border colour and uses
  // Liste's items as the view it draws from; the line and header heights are then read back from
  // the layout file.
  etatListe = std::make_unique<zyl::ihm::MagicListEtat>(zyl::chemins::get(L"listes") + L"MagicConteneurChargeur.xml",
                                                        Liste->BorderColor());
  etatListe->SetVue(boost::make_shared<zyl::ihm::VueObjetsMetierTStrings>(Liste->GetItems()));
  Liste->SetLineHeight(static_cast<int>(etatListe->getHauteurEnMM()));
  Liste->SetLineHeightDropDowned(static_cast<int>(etatListe->getHauteurDerouleEnMM()));
  Liste->SetHeaderHeight(static_cast<int>(etatListe->getHauteurEnteteEnPx()));
  Supprimer->SetVisible(supprimable);
  Imprimer->SetVisible(imprimable);
  // Loading comes last, once etatListe and the buttons exist: charge clears etatListe's cache and
  // calls ListeSelChange, which uses both.
  charge();
}

TFListeColis::~TFListeColis() { zyl::VideListe(Liste->GetItems()); }

void TFListeColis::charge() {
  // The old rows and etatListe's cache go before the new rows are added, so the cache holds
  // nothing from rows that are no longer listed.
  zyl::VideListe(Liste->GetItems());
  etatListe->VideCache();
  zyl::AjouteListe(Liste->GetItems(), conteneur::Liste(zyl::bd::Bdd::BD(), idlv));
  int const n = Liste->GetItems()->Count();
  // The caption counts the rows: 0 gives "0 conteneur", 1 gives "1 conteneur", 3 gives "3
  // conteneurs".
  SetCaption(std::to_wstring(n) + L" conteneur" + (n > 1 ? L"s" : L""));
  ListeSelChange(Liste);
}

void TFListeColis::ListeSelChange(vcl::TObject *) {
  int const n = Liste->SelectedCount();
  // Every parcel of the note selected: a note keeps at least one.
  Supprimer->SetEnabled(n >= 1 && n != Liste->GetItems()->Count());
  // Printing needs at least one row; locating needs exactly one, since LocaliserClick builds a
  // single address.
  Imprimer->SetEnabled(n >= 1);
  Localiser->SetEnabled(n == 1);
}

void TFListeColis::TousClick(vcl::TObject *) {
  Liste->SelectAll();
  Liste->Invalidate();
  ListeSelChange(Liste);
}

void TFListeColis::AucunClick(vcl::TObject *) {
  Liste->SelectNone();
  Liste->Invalidate();
  ListeSelChange(Liste);
}

void TFListeColis::ListeDrawItem(vcl::TObject *, vcl::TBitmap *bmp, int item_index, SMLIOwnerDrawState &state) {
  // Drawing is wrapped in garde like the actions, so an exception from the layout goes to garde
  // and not to the paint loop.
  zyl::chargeur::garde(
      this, [&] { etatListe->Dessine(bmp, item_index, state.Contains(mlSelected), state.Contains(mlDropDowned)); });
}

void TFListeColis::ListeDrawHeader(vcl::TObject *, vcl::TCanvas *canvas) {
  zyl::chargeur::garde(this, [&] { etatListe->DessineHeader(canvas); });
}

void TFListeColis::ImprimerClick(vcl::TObject *) {
  zyl::chargeur::garde(this, [this] {
    zyl::ObjetsMetier colis;
    zyl::ListeObjetsSelectionnes(colis, Liste);
    // An empty selection prints nothing and stamps nothing.
    if (colis.empty()) return;
    // The report is looked up first: one that cannot be found stamps
    // nothing and shows its error.
    zyl::chargeur::ModeleEtiquettes const etiquettes;
    if (!etiquettes.trouve()) etiquettes.imprime({});
    // The stamps, then the printing, in one transaction: parcels another
    // session holds (an import printing its labels, a workstation cut off)
    // are waited for a bounded time, then the clerk is told who holds them,
    // with nothing stamped and nothing printed; a failed printing rolls
    // the stamps back.
    auto const base = zyl::bd::Bdd::BD();
    zyl::bavrin::attente::borne(base, L"rien n'a été imprimé", [&] {
      zyl::bd::DansTransaction(*base, [&] {
        conteneur::AffecteDateImpression(colis);
        etiquettes.imprime(colis);
      });
    });
  });
}

void TFListeColis::SupprimerClick(vcl::TObject *) {
  zyl::chargeur::garde(this, [this] {
    int const n = Liste->SelectedCount();
    if (n == 0) return;
    // n = 1 gives "Voulez-vous vraiment supprimer ce colis ?"; n = 3 gives "Voulez-vous vraiment
    // supprimer ces 3 colis ?".
    std::wstring const texte =
        L"Voulez-vous vraiment supprimer ce" + (n >= 2 ? L"s " + std::to_wstring(n) : L"") + L" colis ?";
    // The deletion itself is supprimeSelection, handed to the dialog for "oui"; "non" gets an
    // empty event and so does nothing.
    zyl::ihm::Dialogues::Question(this, L"Suppression", texte,
                                  vcl::TNotifyEvent(this, &TFListeColis::supprimeSelection), vcl::TNotifyEvent(),
                                  L"oui", L"non");
  });
}

void TFListeColis::supprimeSelection(vcl::TObject *) {
  zyl::chargeur::garde(this, [this] {
    zyl::ObjetsMetier colis;
    // The selection is read again here, when the answer comes, and not when the question was
    // asked.
    zyl::ListeObjetsSelectionnes(colis, Liste);
    zyl::bavrin::attente::borne(zyl::bd::Bdd::BD(), L"rien n'a été supprimé",
                                [&] { conteneur::eraseListe(zyl::bd::Bdd::BD(), colis); });
    // The list is reloaded only once eraseListe has returned through the bounded wait; the new
    // caption and button states follow from charge.
    charge();
  });
}

void TFListeColis::LocaliserClick(vcl::TObject *) {
  zyl::chargeur::garde(this, [this] {
    // The one parcel selected (after a plain click, the current row).
    zyl::ObjetsMetier selection;
    zyl::ListeObjetsSelectionnes(selection, Liste);
    if (selection.size() != 1) return;
    auto const &colis = selection.front();
    std::wstring const adresse =
        zyl::bd::Bdd::BD()->getCartographieBaseurl() + L"/colis/id/" + std::to_wstring(colis->get(L"id").Entier());
    zyl::log::debug(adresse);
    // The base address comes from the settings: only a web page is opened.
    if (!zyl::utils::EstAdresseWeb(adresse))
      throw zyl::except::ZYLException(L"Erreur", L"Adresse de cartographie invalide : " + adresse, L"");
    zyl::utils::Execute(adresse);
  });
}
