// The host's main window and its about box.
//
// TPintralMainForm: a borderless, maximised window with a title bar of its
// own (the program's name and version, the configured databases, the
// buttons), the column of module panels on the left, the area the modules
// fill with their messages, a background picture and a status line showing
// the host's messages. Choosing another database switches the default
// connection while no framework form is open; its platform class name,
// "TPintralMainForm", is what a second host looks for.
//
// TFichePropos: the about box, listing the installed modules and database
// connectors with their versions and the current database's settings.
#pragma once

#include "vcl/forms/Application.h"
#include "vcl/forms/Form.h"
#include "zyl/ihm/FicheZYL.h"
#include "zyl/observateur.h"

namespace vcl {
class TImage;
}  // namespace vcl

class SButtonGlyph;
class SComboBox;
class SEdit;
class SGroupBox;
class SHBox;
class SLabel;
class SListBox;
class SPanel;

// Shows the host's messages in the status line of the main window.
class StatusObs : public zyl::observateur {
 public:
  void Message(zyl::MsgObs const& message) const override;
  void Avancement(int) override {}
  // Shows "Traitement annulé".
  void Annule() override;
};

class TPintralMainForm : public vcl::TForm {
 public:
  explicit TPintralMainForm(vcl::TComponent* owner);
  ~TPintralMainForm() override;

  void FermerClick(vcl::TObject* sender);
  void AProposDeClick(vcl::TObject* sender);
  void FormDestroy(vcl::TObject* sender);
  void ApplicationEvents1Exception(vcl::TObject* sender, vcl::Exception* e);
  void ReduireClick(vcl::TObject* sender);
  void BasesChange(vcl::TObject* sender);
  void AfficherLogClick(vcl::TObject* sender);
  void BarreTitreMouseDown(vcl::TObject* sender, vcl::TMouseButton bouton, vcl::TShiftState etat, int x, int y);
  void BarreTitreMouseMove(vcl::TObject* sender, vcl::TShiftState etat, int x, int y);
  void MaximiseClick(vcl::TObject* sender);

  SPanel* BarreTitre = nullptr;
  vcl::TImage* Image1 = nullptr;
  SPanel* StatusPanel = nullptr;
  SLabel* LblMessage = nullptr;
  vcl::TApplicationEvents* ApplicationEvents1 = nullptr;
  SButtonGlyph* Fermer = nullptr;
  SButtonGlyph* Reduire = nullptr;
  SButtonGlyph* AProposDe = nullptr;
  SPanel* Menu = nullptr;
  SComboBox* Bases = nullptr;
  SButtonGlyph* AfficherLog = nullptr;
  vcl::TImage* Image2 = nullptr;
  SPanel* SPanel1 = nullptr;
  SPanel* MessagesPanel = nullptr;
  SButtonGlyph* Maximise = nullptr;

  // The main window of the program, while it exists.
  static TPintralMainForm* instance();

 protected:
  void DoShow() override;
  void Paint() override;

 private:
  void envoie(std::wstring const& texte) const;
  // Bases shows the default base's name again, its handler attached.
  void remetBaseParDefaut();
  void refusFerme(vcl::TObject* sender);
  void chargeImageDeFond();

  int origineX_ = 0;
  int origineY_ = 0;
  zyl::sujet observateurs_;
  StatusObs status_;
};

class TFichePropos : public TFicheZYL {
 public:
  explicit TFichePropos(vcl::TComponent* owner);
  ~TFichePropos() override;

  vcl::TImage* Image1 = nullptr;
  SLabel* SLabel1 = nullptr;
  SListBox* DLLUtilises = nullptr;
  SLabel* SLabel2 = nullptr;
  SEdit* Serveur = nullptr;
  SEdit* Base = nullptr;
  SEdit* Type = nullptr;
  SGroupBox* SGroupBox2 = nullptr;
  SLabel* VersionModule = nullptr;
  SListBox* Modules = nullptr;
  SLabel* SLabel3 = nullptr;
  SLabel* SLabel5 = nullptr;
  SLabel* SLabel6 = nullptr;
  SLabel* SLabel7 = nullptr;
  SLabel* TelHotline = nullptr;
  SHBox* SHBox1 = nullptr;
  SPanel* SPanel1 = nullptr;
  SPanel* SPanel2 = nullptr;
  SPanel* SPanel3 = nullptr;
  SLabel* SLabel4 = nullptr;
};
