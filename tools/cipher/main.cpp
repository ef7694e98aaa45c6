// ulmac: enciphers and deciphers parameter strings by hand. It builds no
// named folders, opens no parameter file, keeps no log and reaches no
// database: only the parameter cipher.
#include "FenCrypte.h"
#include "vcl/forms/Application.h"

int main() {
  vcl::Application->Initialize();
  vcl::Application->SetMainFormOnTaskBar(true);
  TDecrypteur* fiche = nullptr;
  vcl::Application->CreateForm(fiche);
  vcl::Application->Run();
  return 0;
}
