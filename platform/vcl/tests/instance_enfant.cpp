// The program the single-instance test drives.
//   vcl_instance_enfant premier  shows its main window (class
//                                TFenetreUnique), writes "PRET" once shown
//                                and "ACTIVE" each time it is activated
//                                afterwards; ends when its window closes.
//   vcl_instance_enfant second   looks for that window: when found, asks it
//                                to come to the front and ends with 1;
//                                otherwise ends with 0.
//   vcl_instance_enfant ferme    shows its main window and a second form,
//                                closes the main one from the event loop,
//                                writes "FIN" when Run returns, and each
//                                form writes its name when it is freed at
//                                the end of the program.
#include <cstdio>
#include <cstring>

#include "vcl/forms/Application.h"
#include "vcl/forms/Form.h"
#include "vcl/system/Timer.h"
#include "vcl/wingui/user.h"

namespace {

// Only the "premier" window announces itself: in "ferme" the announcement
// could come before the close on a slow machine and stand in the output.
bool annonce = false;

class TFenetreUnique : public vcl::TForm {
 public:
  explicit TFenetreUnique(vcl::TComponent* owner) : TForm(owner) {
    SetCaption(L"Fenêtre unique");
    SetBounds(10, 10, 200, 100);
    OnActivate = vcl::TNotifyEvent::Of([this](vcl::TObject*) {
      if (!pret_) return;
      std::printf("ACTIVE\n");
      std::fflush(stdout);
    });
    if (!annonce) return;
    pret_timer_ = new vcl::TTimer(this);
    pret_timer_->SetInterval(50);
    pret_timer_->SetOnTimer(vcl::TNotifyEvent::Of([this](vcl::TObject*) {
      pret_timer_->SetEnabled(false);
      pret_ = true;
      std::printf("PRET\n");
      std::fflush(stdout);
    }));
  }

 private:
  bool pret_ = false;
  vcl::TTimer* pret_timer_ = nullptr;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  vcl::Application->Initialize();
  if (std::strcmp(argv[1], "second") == 0) {
    const zylwin::HWND autre = zylwin::FindWindowW(L"TFenetreUnique", nullptr);
    if (autre == nullptr) return 0;
    zylwin::SetForegroundWindow(autre);
    return 1;
  }
  TFenetreUnique* fenetre = nullptr;
  annonce = std::strcmp(argv[1], "premier") == 0;
  vcl::Application->SetTitle(L"Instance");
  vcl::Application->CreateForm(fenetre);
  if (std::strcmp(argv[1], "ferme") == 0) {
    auto* autre = new vcl::TForm(nullptr);
    autre->Show();
    for (vcl::TCustomForm* f : {static_cast<vcl::TCustomForm*>(fenetre), static_cast<vcl::TCustomForm*>(autre)}) {
      f->OnDestroy = vcl::TNotifyEvent::Of([f](vcl::TObject*) {
        std::printf("%s\n", f == vcl::Application->MainForm() ? "DETRUITE principale" : "DETRUITE autre");
        std::fflush(stdout);
      });
    }
    fenetre->OnShow = vcl::TNotifyEvent::Of([fenetre](vcl::TObject*) {
      zylwin::PostMessageW(fenetre->Handle(), zylwin::WM_CLOSE, 0, 0);
    });
  }
  vcl::Application->Run();
  std::printf("FIN %d\n", vcl::Application->Terminated() ? 1 : 0);
  std::fflush(stdout);
  return 0;
}
