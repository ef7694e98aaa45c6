// Lists of proposed labels that users keep themselves: a one-column table
// (column `libelle`) read and written as a whole, and the editor of such a
// list with its text-file export and import.
//
// The table name must be an identifier (optionally schema.table): any other
// name throws except::BDException "Nom de table invalide : " + name before
// any SQL is sent. Database failures pass to the caller; writeStrings rolls
// back the transaction it opened before passing one on.
//
// Export files are UTF-8 with LF line ends; imports accept CR LF and read a
// file that is not UTF-8 as Latin-1. A file that cannot be written or read
// is reported in a message over the editor.
#pragma once

#include <set>
#include <string>

#include <boost/shared_ptr.hpp>

#include "zyl/ihm/FicheZYL.h"

namespace zyl::bd {
class Sgbd;
}

class SButton;
class SEdit;
class SListBox;

namespace zyl::ihm {

using Libelles = std::set<std::wstring>;
// Takes the edited set.
using RappelLibelles = vcl::Event<Libelles const&>;

// The table's labels (duplicates collapse).
Libelles readStrings(std::wstring const& table, boost::shared_ptr<bd::Sgbd> const& base);
// Makes the table's labels equal to the set: an empty set deletes every
// row in one statement; otherwise, in one transaction, the missing labels
// are inserted and the extra ones deleted, both in ascending order. Labels
// on both sides are left untouched.
void writeStrings(std::wstring const& table, boost::shared_ptr<bd::Sgbd> const& base, Libelles const& libelles);
// The maximum width of the table's column `libelle` (0: no limit).
int maxLengthStrings(std::wstring const& table, boost::shared_ptr<bd::Sgbd> const& base);

}  // namespace zyl::ihm

// The editor: the label being typed above the list of labels, the buttons
// that change the list on the right, Valider (after a confirmation) and
// Annuler below. A maximum length of 0 or less means no limit.
class TFPropositionsIHM : public TFicheZYL {
 public:
  TFPropositionsIHM(zyl::ihm::Libelles const& libelles, int longueurMax, std::wstring const& titre,
                    std::wstring const& nomExport, zyl::ihm::RappelLibelles rappel);
  ~TFPropositionsIHM() override;

  // Fills the list again from the working set.
  void majListe();
  void majEtatBoutons();
  // Hands the working set to the callback, then closes validated.
  void validate() override;

  void libelleChange(vcl::TObject* sender);
  void libelleKeyUp(vcl::TObject* sender, vcl::WORD& touche, vcl::TShiftState etat);
  void listeLibellesSelChange(vcl::TObject* sender);
  void ajouterClick(vcl::TObject* sender);
  void remplacerClick(vcl::TObject* sender);
  void enleverClick(vcl::TObject* sender);
  void viderClick(vcl::TObject* sender);
  void importerClick(vcl::TObject* sender);
  void exporterClick(vcl::TObject* sender);
  void validerClick(vcl::TObject* sender);
  void annulerClick(vcl::TObject* sender);
  void validerConfirme(vcl::TObject* sender);
  void OnExportFileSelected(std::wstring const& fichier);
  void ImporteFichier(std::wstring const& fichier);

  zyl::ihm::Libelles const& Libelles() const { return libelles_; }

  SPanel* SPanel1 = nullptr;
  SPanel* SPanel2 = nullptr;
  SEdit* libelle = nullptr;
  SListBox* listeLibelles = nullptr;
  SButton* ajouter = nullptr;
  SButton* remplacer = nullptr;
  SButton* enlever = nullptr;
  SButton* vider = nullptr;
  SButton* importer = nullptr;
  SButton* exporter = nullptr;
  SButton* valider = nullptr;
  SButton* annuler = nullptr;

 private:
  void erreur(std::wstring const& texte);

  zyl::ihm::Libelles libelles_;
  std::wstring nomExport_;
  int longueurMax_;
  zyl::ihm::RappelLibelles rappel_;
};

namespace zyl::ihm::dialogues {

// Modal; true when the editor was validated (the callback has then
// received the edited set).
bool propositionsIHM(Libelles const& libelles, int longueurMax, std::wstring const& titre,
                     std::wstring const& nomExport, RappelLibelles rappel);

}  // namespace zyl::ihm::dialogues
