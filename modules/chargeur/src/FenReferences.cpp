/*
 * Manages the references that commande::Liste returns for idlv. They are shown in an owner-drawn
 * SMagicList whose drawing and row sizes come from a MagicListEtat read from MagicReference.xml.
 * Ajouter opens a text entry whose keys and pastes go through the same reading used for the stored
 * reference, and ajouteReference stores the result. Retirer asks for confirmation before
 * RetirerSelection erases the selected references. Each change ends in charge, which refills the
 * list, and regleBoutons keeps Retirer enabled only while something is selected.
 */
#include "zyl/chargeur/FenReferences.h"

#include <utility>

#include <boost/make_shared.hpp>

#include "Construction.h"
#include "Garde.h"
#include "LectureReference.h"
#include "hurnet/button.h"
#include "hurnet/edit.h"
#include "hurnet/lightclickablelabel.h"
#include "hurnet/magiclist.h"
#include "hurnet/panel.h"
#include "vcl/system/Strings.h"
#include "zyl/bavrin/attente.h"
#include "zyl/bavrin/commande.h"
#include "zyl/bd/Bdd.h"
#include "zyl/bd/Sgbd.h"
#include "zyl/chemins.h"
#include "zyl/ihm/Dialogues.h"
#include "zyl/ihm/Listes.h"
#include "zyl/ihm/MagicListEtat.h"

namespace cons = zyl::chargeur::construction;
using zyl::bavrin::commande;

namespace {

// The entry's length when the column sets no limit.
constexpr std::uint64_t kLongueurEdition = 65535;

}  // namespace

TFReferences::TFReferences(int idlv_) : TFicheZYL(nullptr, L"FReferences"), idlv(idlv_) {
  SetClientWidth(580);
  SetClientHeight(580);
  PiedDeFiche->SetHeight(27);
  SetCaption(L"Gestion des références");

  Ajouter = cons::bouton(this, PiedDeFiche, L"Ajouter", L"Ajouter", vcl::alRight);
  Ajouter->SetWidth(92);
  Ajouter->SetTabStop(false);
  Retirer = cons::bouton(this, PiedDeFiche, L"Retirer", L"Retirer", vcl::alRight);
  Retirer->SetWidth(93);
  Retirer->SetTabStop(false);
  SPanel1 = cons::panneauBlanc(this, CorpsDeFiche, L"SPanel1", vcl::alTop, 27);
  SPanel1->SetAlignWithMargins(true);
  Tous = cons::lien(this, SPanel1, L"Tous", L"Tous", vcl::alLeft);
  Aucun = cons::lien(this, SPanel1, L"Aucun", L"Aucun", vcl::alLeft);
  // Both links get the same margins inside the 27-pixel strip.
  for (SLightClickableLabel *l : {Tous, Aucun}) l->Margins()->SetBounds(8, 7, 8, 4);
  Liste = new SMagicList(this);
  Liste->SetName(L"Liste");
  Liste->SetLineHeightDropDowned(60);
  Liste->SetAlignWithMargins(true);
  Liste->SetAlign(vcl::alClient);
  Liste->SetParent(CorpsDeFiche);

  Liste->OnDrawItem = SMLOnDrawItem(this, &TFReferences::ListeDrawItem);
  Liste->OnDrawHeader = SMLOnDrawHeader(this, &TFReferences::ListeDrawHeader);
  Liste->OnSelChange = vcl::TNotifyEvent(this, &TFReferences::ListeSelChange);
  Retirer->OnClick = vcl::TNotifyEvent(this, &TFReferences::RetirerClick);
  Ajouter->OnClick = vcl::TNotifyEvent(this, &TFReferences::AjouterClick);
  Tous->OnClick = vcl::TNotifyEvent(this, &TFReferences::TousClick);
  Aucun->OnClick = vcl::TNotifyEvent(this, &TFReferences::AucunClick);

  // The list state must exist before charge runs, because drawing and the cache reset both go
  // through it.
  etatListe = std::make_unique<zyl::ihm::MagicListEtat>(zyl::chemins::get(L"listes") + L"MagicReference.xml",
                                                        Liste->BorderColor());
  // The view reads the list's own items, so what etatListe draws is what charge loaded.
  etatListe->SetVue(boost::make_shared<zyl::ihm::VueObjetsMetierTStrings>(Liste->GetItems()));
  Liste->SetLineHeight(static_cast<int>(etatListe->getHauteurEnMM()));
  Liste->SetLineHeightDropDowned(static_cast<int>(etatListe->getHauteurDerouleEnMM()));
  Liste->SetHeaderHeight(static_cast<int>(etatListe->getHauteurEnteteEnPx()));
  charge();
}

TFReferences::~TFReferences() { zyl::VideListe(Liste->GetItems()); }

void TFReferences::charge() {
  // The items and etatListe's cache are cleared together before refilling, and the button state
  // then follows the new contents.
  zyl::VideListe(Liste->GetItems());
  etatListe->VideCache();
  zyl::AjouteListe(Liste->GetItems(), commande::Liste(zyl::bd::Bdd::BD(), idlv));
  regleBoutons();
}

// This runs after every load, selection change, Tous and Aucun, so Retirer is enabled only while
// at least one row is selected.
void TFReferences::regleBoutons() { Retirer->SetEnabled(Liste->SelectedCount() > 0); }

void TFReferences::ListeSelChange(vcl::TObject *) { regleBoutons(); }

void TFReferences::TousClick(vcl::TObject *) {
  Liste->SelectAll();
  // Invalidate repaints the list so the selection marks match the new selection.
  Liste->Invalidate();
  regleBoutons();
}

void TFReferences::AucunClick(vcl::TObject *) {
  Liste->SelectNone();
  Liste->Invalidate();
  regleBoutons();
}

void TFReferences::ListeDrawItem(vcl::TObject *, vcl::TBitmap *bmp, int item_index, SMLIOwnerDrawState &state) {
  // Each row is drawn by etatListe from its index and its selected and dropped-down flags.
  zyl::chargeur::garde(
      this, [&] { etatListe->Dessine(bmp, item_index, state.Contains(mlSelected), state.Contains(mlDropDowned)); });
}

void TFReferences::ListeDrawHeader(vcl::TObject *, vcl::TCanvas *canvas) {
  zyl::chargeur::garde(this, [&] { etatListe->DessineHeader(canvas); });
}

void TFReferences::AjouterClick(vcl::TObject *) {
  zyl::chargeur::garde(this, [this] {
    // The entry is capped at the reference column's width. A largeur of 40 gives 40, while 0 or a
    // negative value gives kLongueurEdition, 65535.
    int const largeur = zyl::bd::Bdd::BD()->largeurMax(L"commande", L"reference");
    std::uint64_t const longueur = largeur > 0 ? static_cast<std::uint64_t>(largeur) : kLongueurEdition;
    // The typed text reaches ajouteReference through the RappelTexte callback when the entry is
    // validated.
    TFSaisie *saisie = zyl::ihm::Dialogues::Saisie(this, L"Ajout d'une référence",
                                                   L"Veuillez saisir la référence que vous désirez ajouter : ",
                                                   zyl::ihm::RappelTexte(this, &TFReferences::ajouteReference), L"",
                                                   longueur);
    // The field shows the reference as it will be stored, read as the note
    // form reads it, typed or pasted; a pasted line break is not the Enter
    // key that validated the entry.
    saisie->Saisie->OnKeyPress =
        SOnKeyPress::Of([](vcl::TObject *, wchar_t &touche) { zyl::chargeur::toucheReference(touche); });
    saisie->Saisie->OnPaste = SOnPaste::Of(
        [](vcl::TObject *, std::wstring &texte) { texte = zyl::chargeur::litReference(std::move(texte)); });
  });
}

void TFReferences::ajouteReference(std::wstring const &saisie) {
  // One order, one reference, whichever form it was entered in: the note
  // form drops blanks, where this one kept them ("CMD 123" beside
  // "CMD123"). An empty one, or blanks alone, is none: it was stored.
  std::wstring const reference = zyl::chargeur::litReference(saisie);
  // An empty result never reaches the database and leaves the list as it was.
  if (reference.empty()) return;
  zyl::chargeur::garde(this, [&] {
    zyl::bavrin::attente::borne(zyl::bd::Bdd::BD(), L"rien n'a été enregistré",
                                [&] { commande::ajoute(zyl::bd::Bdd::BD(), idlv, reference); });
    charge();
  });
}

void TFReferences::RetirerClick(vcl::TObject *) {
  zyl::chargeur::garde(this, [this] {
    // The count shapes the question: 1 gives "cette", and 2 or more gives "ces" followed by the
    // count.
    int const n = Liste->SelectedCount();
    if (n == 0) return;
    std::wstring const texte =
        L"Voulez-vous vraiment supprimer ce" + (n >= 2 ? L"s " + std::to_wstring(n) : L"tte") + L" référence ?";
    // Only the "oui" answer calls RetirerSelection; "non" is given an empty event.
    zyl::ihm::Dialogues::Question(this, L"Suppression", texte, vcl::TNotifyEvent(this, &TFReferences::RetirerSelection),
                                  vcl::TNotifyEvent(), L"oui", L"non");
  });
}

void TFReferences::RetirerSelection(vcl::TObject *) {
  zyl::chargeur::garde(this, [this] {
    zyl::ObjetsMetier references;
    // The selection is read again at confirmation time. Every selected reference goes to
    // eraseListe in one call, and the list reloads afterwards.
    zyl::ListeObjetsSelectionnes(references, Liste);
    zyl::bavrin::attente::borne(zyl::bd::Bdd::BD(), L"rien n'a été supprimé",
                                [&] { commande::eraseListe(zyl::bd::Bdd::BD(), references); });
    charge();
  });
}
