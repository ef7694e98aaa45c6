// TDecrypteur: the cipher tool's one window. Two edits kept in step: a
// clear text typed in the upper one shows its stored (enciphered,
// hexadecimal) form in the lower one, and a stored form typed in the lower
// one shows its clear text in the upper one. Each edit's change handler is
// detached while the other one writes into it, so they never update each
// other in a loop.
//
// The cipher's key comes from ZYL_CLE_CHIFFREMENT when it is set. A clear
// text the cipher cannot store (a character above U+00FF), one whose stored
// form would not fit its edit (two characters per UTF-16 unit, 65,535 at
// most), or a key of the wrong form, leaves the other edit as it was and
// shows the refusal in the bottom line until the next change that succeeds.
#pragma once

#include "vcl/forms/Form.h"

namespace vcl {
class TLabel;
}  // namespace vcl

class SEdit;

class TDecrypteur : public vcl::TForm {
 public:
  explicit TDecrypteur(vcl::TComponent* owner);
  ~TDecrypteur() override;

  // The change handler of both edits.
  void Sync(vcl::TObject* sender);

  SEdit* ChaineEnClair = nullptr;
  SEdit* ChaineCryptee = nullptr;
  vcl::TLabel* Label1 = nullptr;
  vcl::TLabel* Label2 = nullptr;
  // The refusal of the last change, empty when it succeeded.
  vcl::TLabel* Refus = nullptr;

 private:
  void metDansAutre(SEdit* cible, std::wstring const& texte);
};
