// TFCarnet: the logged-in sender's address book: one row per consignee,
// drawn from the list layout "MagicUtilCarnet.xml" of the "listes" folder,
// filtered by country, city and department, sorted on one of the layout's
// sort choices either way, searched by reference or by name; consignees
// created and changed through TFTiers, the selected ones deleted after a
// question, exported to and imported from CSV exchange files.
//
// When "carnet"/"modificationInterdite" is set, Nouveau, Modifier,
// Supprimer and Importer stay disabled. Every change reloads the list.
// Handlers show framework errors over the form; the constructor throws
// what loading the layout or the filter lists throws.
#pragma once

#include <memory>
#include <set>
#include <string>

#include "hurnet/custommagiclist.h"
#include "vcl/controls/Control.h"
#include "zyl/ihm/FicheZYL.h"
#include "zyl/ihm/Listes.h"

namespace vcl {
class TBitmap;
}  // namespace vcl

class SButton;
class SButtonGlyph;
class SComboBox;
class SEdit;
class SLabel;
class SLightClickableLabel;
class SMagicList;
class SPanel;

namespace zyl::ihm {
class MagicListEtat;
}

class TFCarnet : public TFicheZYL {
 public:
  TFCarnet();
  ~TFCarnet() override;

  void CarnetDrawItem(vcl::TObject* sender, vcl::TBitmap* bitmap, int index, SMLIOwnerDrawState& etat);
  void RafraichirClick(vcl::TObject* sender);
  void FiltrerClick(vcl::TObject* sender);
  void TriChange(vcl::TObject* sender);
  void TriASCClick(vcl::TObject* sender);
  void TriDESCClick(vcl::TObject* sender);
  void RAZClick(vcl::TObject* sender);
  void PaysKeyPress(vcl::TObject* sender, wchar_t& touche);
  void DepartementKeyPress(vcl::TObject* sender, wchar_t& touche);
  void TousClick(vcl::TObject* sender);
  void AucunClick(vcl::TObject* sender);
  void ChercherParRefClick(vcl::TObject* sender);
  void ChercherParNomClick(vcl::TObject* sender);
  void NouveauClick(vcl::TObject* sender);
  void ModifierClick(vcl::TObject* sender);
  void SupprimerClick(vcl::TObject* sender);
  void ExporterClick(vcl::TObject* sender);
  void ImporterClick(vcl::TObject* sender);

  std::unique_ptr<zyl::ihm::MagicListEtat> listeEtat;
  bool triDecroissant = false;
  std::wstring champRecherche;
  std::wstring libelleRecherche;

  SPanel* pnlFiltre = nullptr;
  SComboBox* Pays = nullptr;
  SEdit* Departement = nullptr;
  SComboBox* Ville = nullptr;
  SButton* Filtrer = nullptr;
  SLightClickableLabel* RAZ = nullptr;
  SPanel* pnlTri = nullptr;
  SLightClickableLabel* Rafraichir = nullptr;
  SLightClickableLabel* Tous = nullptr;
  SLightClickableLabel* Aucun = nullptr;
  SLightClickableLabel* ChercherParRef = nullptr;
  SLightClickableLabel* ChercherParNom = nullptr;
  SLabel* SLabel1 = nullptr;
  SComboBox* Tri = nullptr;
  SButtonGlyph* TriASC = nullptr;
  SButtonGlyph* TriDESC = nullptr;
  SMagicList* Carnet = nullptr;
  SButton* Nouveau = nullptr;
  SButton* Modifier = nullptr;
  SButton* Supprimer = nullptr;
  SButton* Importer = nullptr;
  SButton* Exporter = nullptr;

 private:
  void ChargeCarnet(vcl::TObject* sender = nullptr);
  void SupprimeSelection(vcl::TObject* sender);
  void Cherche(std::wstring const& champ, std::wstring const& libelle);
  void ChercheTexte(std::wstring const& texte);
  // The CSV exchange.
  void ExporteTout(vcl::TObject* sender);
  void ChoisitFichierExport();
  void ChoisitChampsExport(std::wstring const& chemin);
  // The fields offered ticked: "carnet"/"export"/"champs", cut at ",".
  std::set<std::wstring> champsExport() const;
  void Exporte(std::set<std::wstring> const& champs, zyl::ObjetsMetier const& objets, std::wstring const& chemin);
  void Importe(std::wstring const& chemin);
};
