// TFHistorique: the logged-in sender's closed consignment notes, one page
// at a time ("historique"/"limit" notes a page; 0 or missing: one page
// holding them all), searched by closing period, flow, consignee, order
// reference or note number, sending entity, goods, delivery city or postal
// code, delivery departments, total weight, cash on delivery and declared
// value. The caption totals the whole search while no note is checked.
//
// On the notes: their CSV export with the fields the user ticks (the choice
// kept in "historique"/"champsExport"); the previews of a note's details,
// of its tracking or of its parcels' tracking; its proof of delivery and
// its map page opened in the browser (web addresses only); its parcels; a
// request to the carrier to delete closed notes; the reprint of the
// consignment notes.
//
// Nothing is loaded until the first reload (Filtrer, Rafraichir, a sort
// change, RAZ or Enter in a filter). Handlers show framework errors over the
// form; the constructor throws what loading the layout or the flows throws.
#pragma once

#include <cstdint>
#include <set>
#include <string>

#include "zyl/chargeur/FenListeLV.h"
#include "zyl/datetime.h"

namespace vcl {
class TCanvas;
class TMenuItem;
class TPopupMenu;
}  // namespace vcl

class SButton;
class SCheckBox;
class SEdit;
class SGroupBox;
class SSpinEdit;

class TFHistorique : public TFListeLVChargeur {
 public:
  // The owner is not used: the form has none and frees itself when closed.
  explicit TFHistorique(vcl::TComponent *owner = nullptr);
  ~TFHistorique() override;

  // The notes of the page shown; sets the totals of the whole search and
  // the page choice.
  zyl::ObjetsMetier charge() override;
  // "Historique - " and the totals.
  std::wstring texteTitre() override;
  // The commands about one note need exactly one checked.
  void selectionChangee() override;

  void NumPageChange(vcl::TObject *sender);
  void ImprimerClick(vcl::TObject *sender);
  void ChangerPeriodeClick(vcl::TObject *sender);
  void RAZClick(vcl::TObject *sender);
  void FiltrerClick(vcl::TObject *sender);
  void periodeChoisie(zyl::datetime const &debut, zyl::datetime const &fin);
  // Checks the note of that number on the page shown and makes it current;
  // false, and nothing changed, when the page holds none.
  bool selectionneNumero(std::wstring const &numero);

  // The CSV export.
  void ExporterClick(vcl::TObject *sender);

  // The document actions.
  void DetailsClick(vcl::TObject *sender);
  void SuiviColisClick(vcl::TObject *sender);
  void EmargeClick(vcl::TObject *sender);
  void imprimerLVClick(vcl::TObject *sender);
  void ConteneursClick(vcl::TObject *sender);
  void LocaliserClick(vcl::TObject *sender);
  void SupprimerClick(vcl::TObject *sender);
  void envoieDemandeSuppression(std::wstring const &motif);
  void FiltresKeyPress(vcl::TObject *sender, wchar_t &key);
  void ListeDrawHeader(vcl::TObject *sender, vcl::TCanvas *canvas);

  zyl::datetime debutPeriode;
  zyl::datetime finPeriode;
  std::uint64_t taillePage = 0;
  std::uint64_t premiereLigne = 0;

  SGroupBox *SGroupBox1 = nullptr;
  SComboBox *Flux = nullptr;
  SEdit *Periode = nullptr;
  SLightClickableLabel *ChangerPeriode = nullptr;
  SLightClickableLabel *RAZ = nullptr;
  SButton *Filtrer = nullptr;
  SEdit *expediteur = nullptr;
  SEdit *Destinataire = nullptr;
  SEdit *Reference = nullptr;
  SEdit *Marchandise = nullptr;
  SEdit *VilleLivraison = nullptr;
  SComboBox *DepartementLivraison = nullptr;
  SSpinEdit *PoidsMinimal = nullptr;
  SSpinEdit *PoidsMaximal = nullptr;
  SCheckBox *avecCR = nullptr;
  SCheckBox *avecVD = nullptr;
  SButton *Imprimer = nullptr;
  SButton *Exporter = nullptr;
  SButton *Emarge = nullptr;
  SButton *Details = nullptr;
  SButton *Conteneurs = nullptr;
  SButton *Localiser = nullptr;
  SButton *SuiviLV = nullptr;
  SButton *SuiviColis = nullptr;
  SButton *Supprimer = nullptr;
  vcl::TPopupMenu *pmImprimer = nullptr;
  vcl::TMenuItem *imprimerLV = nullptr;

 private:
  // The export's steps.
  void exporteTout(vcl::TObject *sender);
  void choisitFichierExport();
  void choisitChampsExport(std::wstring const &chemin);
  void exporte(std::set<std::wstring> const &champs, zyl::ObjetsMetier const &notes, std::wstring const &chemin);
  // "historique"/"champsExport": the fields joined by ",", when they are
  // not those the choice offered ticked (then the setting stays as it is,
  // or as another window stored it meanwhile).
  void memoriseChamps(std::set<std::wstring> const &champs) const;
  // The note of the current row, null without one.
  boost::shared_ptr<zyl::metier::Objet> noteCourante() const;
  // Previews the report of the "etats" folder over the objects.
  void apercu(std::wstring const &fichier, zyl::ObjetsMetier const &objets);

  // The fields the last choice of the export's fields offered ticked.
  std::set<std::wstring> champsCoches_;
};
