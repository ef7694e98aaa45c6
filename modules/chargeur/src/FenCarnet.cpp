/*
 * A window listing the consignees of the address book in a SMagicList, drawn by a MagicListEtat
 * laid out from "MagicUtilCarnet.xml". ChargeCarnet empties the list and queries it again with the
 * country, department and town filters and at most one sort key. Filtering, sorting, refreshing,
 * resetting, closing the consignee dialog and deleting all end in that one reload. Searching by
 * reference or name selects the first loaded row that contains the typed text. Nouveau and
 * Modifier open TFTiers on a consignee. Supprimer asks first and then deletes the selected rows by
 * id.
 */
#include "zyl/chargeur/FenCarnet.h"

#include <boost/make_shared.hpp>

#include "Construction.h"
#include "Garde.h"
#include "LectureReference.h"
#include "hurnet/button.h"
#include "hurnet/buttonglyph.h"
#include "hurnet/combobox.h"
#include "hurnet/edit.h"
#include "hurnet/label.h"
#include "hurnet/lightclickablelabel.h"
#include "hurnet/magiclist.h"
#include "hurnet/panel.h"
#include "vcl/graphics/Bitmap.h"
#include "vcl/graphics/Canvas.h"
#include "vcl/system/Strings.h"
#include "zyl/bavrin/attente.h"
#include "zyl/bavrin/destinataire.h"
#include "zyl/bd/Bdd.h"
#include "zyl/blancs.h"
#include "zyl/chargeur/FenListeLV.h"
#include "zyl/chargeur/FenTiers.h"
#include "zyl/chemins.h"
#include "zyl/ihm/Dialogues.h"
#include "zyl/ihm/MagicListEtat.h"
#include "zyl/log.h"
#include "zyl/metier/tri/ClesTri.h"
#include "zyl/params/chargeur.h"

namespace cons = zyl::chargeur::construction;

namespace {

// The character a key press handler receives for Enter.
constexpr wchar_t kRetour = 13;

}  // namespace

TFCarnet::TFCarnet() : TFicheZYL(nullptr, L"FCarnet") {
  SetClientWidth(1000);
  SetClientHeight(740);

  pnlFiltre = cons::panneauBlanc(this, CorpsDeFiche, L"pnlFiltre", vcl::alTop, 27);
  Pays = cons::filtre(this, pnlFiltre, L"Pays", L"Pays", 60);
  Departement = cons::filtreTexte(this, pnlFiltre, L"Departement", L"Département", 75);
  // Two characters at most; with DepartementKeyPress only digits get in, as in "75".
  Departement->SetMaxLength(2);
  Ville = cons::filtre(this, pnlFiltre, L"Ville", L"Ville", 160);
  Filtrer = cons::bouton(this, pnlFiltre, L"Filtrer", L"Filtrer", vcl::alRight);
  RAZ = cons::lien(this, pnlFiltre, L"RAZ", L"RAZ", vcl::alRight);

  pnlTri = cons::panneauBlanc(this, CorpsDeFiche, L"pnlTri", vcl::alTop, 27);
  Rafraichir = cons::lien(this, pnlTri, L"Rafraichir", L"Rafraichir", vcl::alLeft);
  Tous = cons::lien(this, pnlTri, L"Tous", L"Tous", vcl::alLeft);
  Aucun = cons::lien(this, pnlTri, L"Aucun", L"Aucun", vcl::alLeft);
  ChercherParRef = cons::lien(this, pnlTri, L"ChercherParRef", L"Chercher par réf.", vcl::alLeft);
  ChercherParNom = cons::lien(this, pnlTri, L"ChercherParNom", L"Chercher par nom", vcl::alLeft);
  TriDESC = cons::flecheTri(this, pnlTri, L"TriDESC", false);
  TriASC = cons::flecheTri(this, pnlTri, L"TriASC", true);
  Tri = cons::filtre(this, pnlTri, L"Tri", L"", 160);
  Tri->SetAlign(vcl::alRight);
  SLabel1 = cons::legende(this, pnlTri, L"SLabel1", L"Tri :", Tri);
  for (SLightClickableLabel* l : {RAZ, Rafraichir, Tous, Aucun, ChercherParRef, ChercherParNom}) {
    l->Margins()->SetBounds(8, 7, 8, 4);
  }

  // Fills the rest of the form body; the 60 set here is replaced at 387 by the layout's value.
  Carnet = new SMagicList(this);
  Carnet->SetName(L"Carnet");
  Carnet->SetLineHeightDropDowned(60);
  Carnet->SetAlign(vcl::alClient);
  Carnet->SetParent(CorpsDeFiche);

  Nouveau = cons::bouton(this, PiedDeFiche, L"Nouveau", L"Nouveau...", vcl::alLeft);
  Modifier = cons::bouton(this, PiedDeFiche, L"Modifier", L"Modifier...", vcl::alLeft);
  Supprimer = cons::bouton(this, PiedDeFiche, L"Supprimer", L"Supprimer", vcl::alLeft);
  Exporter = cons::bouton(this, PiedDeFiche, L"Exporter", L"Exporter...", vcl::alRight);
  Importer = cons::bouton(this, PiedDeFiche, L"Importer", L"Importer...", vcl::alRight);

  Carnet->OnDrawItem = SMLOnDrawItem(this, &TFCarnet::CarnetDrawItem);
  Rafraichir->OnClick = vcl::TNotifyEvent(this, &TFCarnet::RafraichirClick);
  Filtrer->OnClick = vcl::TNotifyEvent(this, &TFCarnet::FiltrerClick);
  TriASC->OnClick = vcl::TNotifyEvent(this, &TFCarnet::TriASCClick);
  TriDESC->OnClick = vcl::TNotifyEvent(this, &TFCarnet::TriDESCClick);
  RAZ->OnClick = vcl::TNotifyEvent(this, &TFCarnet::RAZClick);
  Pays->OnKeyPress = vcl::TKeyPressEvent(this, &TFCarnet::PaysKeyPress);
  Ville->OnKeyPress = vcl::TKeyPressEvent(this, &TFCarnet::PaysKeyPress);
  Departement->OnKeyPress = vcl::TKeyPressEvent(this, &TFCarnet::DepartementKeyPress);
  Tous->OnClick = vcl::TNotifyEvent(this, &TFCarnet::TousClick);
  Aucun->OnClick = vcl::TNotifyEvent(this, &TFCarnet::AucunClick);
  ChercherParRef->OnClick = vcl::TNotifyEvent(this, &TFCarnet::ChercherParRefClick);
  ChercherParNom->OnClick = vcl::TNotifyEvent(this, &TFCarnet::ChercherParNomClick);
  Nouveau->OnClick = vcl::TNotifyEvent(this, &TFCarnet::NouveauClick);
  Modifier->OnClick = vcl::TNotifyEvent(this, &TFCarnet::ModifierClick);
  Supprimer->OnClick = vcl::TNotifyEvent(this, &TFCarnet::SupprimerClick);
  Exporter->OnClick = vcl::TNotifyEvent(this, &TFCarnet::ExporterClick);
  Importer->OnClick = vcl::TNotifyEvent(this, &TFCarnet::ImporterClick);

  // Keeps the layout and the drawing cache of the list; ChargeCarnet clears its cache on each
  // reload.
  listeEtat = std::make_unique<zyl::ihm::MagicListEtat>(zyl::chemins::get(L"listes") + L"MagicUtilCarnet.xml",
                                                        Carnet->BorderColor());
  // The view reads the list's own items, so Dessine draws the objects stored in those items.
  listeEtat->SetVue(boost::make_shared<zyl::ihm::VueObjetsMetierTStrings>(Carnet->GetItems()));
  // The layout gives both heights as numbers that the cast truncates to whole units.
  Carnet->SetLineHeight(static_cast<int>(listeEtat->getHauteurEnMM()));
  Carnet->SetLineHeightDropDowned(static_cast<int>(listeEtat->getHauteurDerouleEnMM()));
  // Each sort choice carries the field it sorts on, read back at 419.
  zyl::AjouteListe(Tri->GetItems(), zyl::chargeur::clesTriValides(*listeEtat, L"MagicUtilCarnet.xml"));
  // The first load, once, on the first sort choice when there is one.
  if (Tri->GetItems()->Count() > 0) {
    Tri->SetItemIndex(0);
    Tri->SetText(Tri->GetItems()->Strings(0));
  }
  // Wired only after the first choice is set, so that choice starts no load of its own; the single
  // first load is the call at 395.
  Tri->OnChange = vcl::TNotifyEvent(this, &TFCarnet::TriChange);
  ChargeCarnet();

  auto const base = zyl::bd::Bdd::BD();
  // The town and country choices are filled once here and are not refreshed by reloads.
  zyl::AjouteListe(Ville->GetItems(), zyl::bavrin::destinataire::ListeVilles(base));
  zyl::AjouteListe(Pays->GetItems(), zyl::bavrin::destinataire::ListePays(base));

  // When the configuration forbids changes, the four buttons that change the book are disabled;
  // Exporter stays enabled.
  for (SButton* b : {Nouveau, Modifier, Supprimer, Importer}) {
    b->SetEnabled(!zyl::params::chargeur::modificationCarnetInterdite());
  }
}

// Both lists carry objects in their items, and both are emptied with VideListe.
TFCarnet::~TFCarnet() {
  zyl::VideListe(Carnet->GetItems());
  zyl::VideListe(Tri->GetItems());
}

// Takes a TObject* so it can also be the close callback of the consignee dialog (529, 539).
void TFCarnet::ChargeCarnet(vcl::TObject*) {
  zyl::chargeur::garde(this, [this] {
    zyl::VideListe(Carnet->GetItems());
    // Cleared with the items so that no row is drawn from an earlier load.
    listeEtat->VideCache();
    zyl::metier::tri::ClesTri cles;
    // A typed text that names none of the choices sorts on nothing.
    int const choisi = Tri->GetItems()->IndexOf(Tri->Text());
    if (!Tri->Text().empty() && choisi != -1) {
      auto const* champ = dynamic_cast<zyl::WrapperTObject<std::wstring> const*>(Tri->GetItems()->Objects(choisi));
      if (champ != nullptr && champ->objet()) {
        cles.push_back({*champ->objet(), triDecroissant ? zyl::metier::tri::Decroissant : zyl::metier::tri::Croissant});
      }
    }
    // listeTriee receives the layout name and the keys and calls the loader with the sort to use;
    // the loader queries with the three filter texts as typed.
    zyl::ObjetsMetier const objets =
        zyl::chargeur::listeTriee(L"MagicUtilCarnet.xml", cles, [this](zyl::metier::tri::ClesTri const& tri) {
          auto const liste = zyl::bavrin::destinataire::Liste(zyl::bd::Bdd::BD(), tri, Pays->Text(), Ville->Text(),
                                                              Departement->Text());
          return zyl::ObjetsMetier(liste.begin(), liste.end());
        });
    zyl::AjouteListe(Carnet->GetItems(), objets);
    std::size_t const n = objets.size();
    // 0 or 1 gives "destinataire", 3 gives "3 destinataires".
    SetCaption(std::to_wstring(n) + L" destinataire" + (n > 1 ? L"s" : L""));
  });
}

void TFCarnet::CarnetDrawItem(vcl::TObject*, vcl::TBitmap* bitmap, int index, SMLIOwnerDrawState& etat) {
  zyl::chargeur::garde(this, [&] {
    // The row index and the selected and dropped-down states pick how the layout draws that row.
    listeEtat->Dessine(bitmap, index, etat.Contains(mlSelected), etat.Contains(mlDropDowned));
  });
}

void TFCarnet::RafraichirClick(vcl::TObject*) { ChargeCarnet(); }
void TFCarnet::FiltrerClick(vcl::TObject*) { ChargeCarnet(); }
void TFCarnet::TriChange(vcl::TObject*) { ChargeCarnet(); }

void TFCarnet::TriASCClick(vcl::TObject*) {
  triDecroissant = false;
  ChargeCarnet();
}

void TFCarnet::TriDESCClick(vcl::TObject*) {
  triDecroissant = true;
  ChargeCarnet();
}

void TFCarnet::RAZClick(vcl::TObject*) {
  Departement->Clear();
  Ville->Clear();
  Pays->Clear();
  ChargeCarnet();
}

// Shared by Pays and Ville: Enter reloads, and any other key passes unchanged.
void TFCarnet::PaysKeyPress(vcl::TObject*, wchar_t& touche) {
  if (touche == kRetour) ChargeCarnet();
}

// Enter reloads. Any other key that is not a digit is cleared to 0, control keys such as backspace
// (8) included.
void TFCarnet::DepartementKeyPress(vcl::TObject*, wchar_t& touche) {
  if (touche == kRetour) {
    ChargeCarnet();
  } else if (touche < L'0' || touche > L'9') {
    touche = 0;
  }
}

void TFCarnet::TousClick(vcl::TObject*) {
  // Repainted so the new checks show.
  Carnet->SelectAll();
  Carnet->Invalidate();
}

void TFCarnet::AucunClick(vcl::TObject*) {
  Carnet->SelectNone();
  Carnet->Invalidate();
}

void TFCarnet::ChercherParRefClick(vcl::TObject*) { Cherche(L"reference", L"référence"); }
void TFCarnet::ChercherParNomClick(vcl::TObject*) { Cherche(L"nomcomplet", L"raison sociale"); }

// The field and label are kept for ChercheTexte, which the input dialog calls back with the text,
// 65536 characters at most.
void TFCarnet::Cherche(std::wstring const& champ, std::wstring const& libelle) {
  champRecherche = champ;
  libelleRecherche = libelle;
  std::wstring const titre = L"Recherche d'un destinataire par " + libelle;
  std::wstring const texte = L"Veuillez saisir la " + libelle + L" du destinataire que vous cherchez : ";
  zyl::ihm::Dialogues::Saisie(this, titre.c_str(), texte.c_str(),
                              zyl::ihm::RappelTexte(this, &TFCarnet::ChercheTexte), L"", 65536);
}

void TFCarnet::ChercheTexte(std::wstring const& texte) {
  // Both read as typed: a reference or a name copied from a page or a mail
  // holds non-breaking blanks and dashes the book's rows were typed
  // without, and blanks around it are none of it.
  std::wstring const cherche = zyl::chargeur::litCommeTape(texte);
  zyl::chargeur::garde(this, [&] {
    vcl::TStrings const* items = Carnet->GetItems();
    for (int i = 0; i < items->Count(); ++i) {
      // The first row whose field contains the text wins. Rows with no object are skipped.
      auto const objet = zyl::ObjetDe(items, i);
      if (!objet ||
          zyl::utils::LitBlancsEtTraits(objet->get(champRecherche).Chaine()).find(cherche) == std::wstring::npos) {
        continue;
      }
      zyl::log::info(L"Trouvé !");
      // Only the found row stays checked; it also becomes the current row and is scrolled into
      // view.
      Carnet->SelectNone();
      Carnet->SetChecked(i, true);
      Carnet->SetItemIndex(i);
      Carnet->ScrollToItemIndex();
      Carnet->Invalidate();
      return;
    }
    zyl::log::info(L"Pas trouvé !");
    // The message quotes the text as the user typed it, not as it was read for the search.
    zyl::ihm::Dialogues::Message(this, L"Destinataire introuvable",
                                 L"Le destinataire de " + libelleRecherche + L" " + texte +
                                     L" n'a pas été trouvé dans cette liste.",
                                 vcl::TNotifyEvent());
  });
}

void TFCarnet::NouveauClick(vcl::TObject*) {
  zyl::chargeur::garde(this, [this] {
    // The dialog is shown modal to this window and reloads the book when it closes.
    auto const d = boost::make_shared<zyl::bavrin::destinataire>(zyl::bd::Bdd::BD(), true);
    (new TFTiers(d, L""))->ShowLocalModal(this, vcl::TNotifyEvent(this, &TFCarnet::ChargeCarnet));
  });
}

void TFCarnet::ModifierClick(vcl::TObject*) {
  // With no current row there is nothing to edit.
  if (Carnet->ItemIndex() == -1) return;
  zyl::chargeur::garde(this, [this] {
    auto const d = boost::dynamic_pointer_cast<zyl::bavrin::destinataire>(
        zyl::ObjetDe(Carnet->GetItems(), Carnet->ItemIndex()));
    if (!d) throw zyl::except::ZYLException(L"Erreur", L"Aucun destinataire sur cette ligne.", L"");
    (new TFTiers(d, L""))->ShowLocalModal(this, vcl::TNotifyEvent(this, &TFCarnet::ChargeCarnet));
  });
}

void TFCarnet::SupprimerClick(vcl::TObject*) {
  zyl::chargeur::garde(this, [this] {
    // With nothing selected, every row is selected, so the question covers the whole book as
    // loaded.
    if (Carnet->SelectedCount() == 0) {
      Carnet->SelectAll();
      Carnet->Invalidate();
    }
    int const n = Carnet->SelectedCount();
    std::wstring const texte = L"Voulez-vous vraiment supprimer " +
                               (n >= 2 ? L"ces " + std::to_wstring(n) + L" destinataires ?" : L"ce destinataire ?");
    zyl::ihm::Dialogues::Question(this, L"Suppression", texte, vcl::TNotifyEvent(this, &TFCarnet::SupprimeSelection),
                                  vcl::TNotifyEvent(), L"oui", L"non");
  });
}

void TFCarnet::SupprimeSelection(vcl::TObject*) {
  // The ids go into a set, so duplicates collapse, and are deleted in one call under
  // attente::borne. The book reloads only when garde returns true.
  bool const fait = zyl::chargeur::garde(this, [this] {
    zyl::ObjetsMetier objets;
    zyl::ListeObjetsSelectionnes(objets, Carnet);
    std::set<int> cles;
    for (auto const& o : objets) cles.insert(static_cast<int>(o->get(L"id").Entier()));
    zyl::bavrin::attente::borne(zyl::bd::Bdd::BD(), L"rien n'a été supprimé",
                                [&] { zyl::bavrin::destinataire::eraseListe(zyl::bd::Bdd::BD(), cles); });
  });
  if (fait) ChargeCarnet();
}
