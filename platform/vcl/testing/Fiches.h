// Answering the forms a test shows: a responder installs the form hook and
// answers each shown form (modal or not) with the next scripted answer.
// A form shown with no answer left makes the test fail and is cancelled,
// so a test never hangs on a modal form.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "vcl/forms/Application.h"
#include "vcl/forms/Form.h"

namespace vcl::test {

using Reponse = std::function<void(TCustomForm*)>;

class RepondeurFiches {
 public:
  RepondeurFiches();
  ~RepondeurFiches();
  RepondeurFiches(const RepondeurFiches&) = delete;
  RepondeurFiches& operator=(const RepondeurFiches&) = delete;

  // The answer to the next shown form.
  RepondeurFiches& Puis(Reponse reponse);
  // How many forms were shown, and their names.
  int Vues() const { return static_cast<int>(vues_.size()); }
  const std::vector<std::wstring>& Noms() const { return vues_; }
  bool Epuise() const { return reponses_.empty(); }

 private:
  void repond(TCustomForm* form);
  std::deque<Reponse> reponses_;
  std::vector<std::wstring> vues_;
};

// The component of that name owned by `racine` or by one of its owned
// components (depth first), or null.
TComponent* Trouve(TComponent* racine, const std::wstring& nom);
template <class T>
T* Trouve(TComponent* racine, const std::wstring& nom) {
  return dynamic_cast<T*>(Trouve(racine, nom));
}

// The visible form of that class shown last, or null.
template <class T>
T* Derniere() {
  T* trouvee = nullptr;
  for (int i = 0; i < Screen->FormCount(); ++i) {
    if (auto* f = dynamic_cast<T*>(Screen->Forms(i)); f != nullptr && f->Visible()) trouvee = f;
  }
  return trouvee;
}

// Answers: click the control of that name; give the form a modal result;
// set a control's text, then go on with another answer.
Reponse CliqueSur(const std::wstring& nom);
Reponse ResultatModal(int resultat);
Reponse Ecrit(const std::wstring& nom, const std::wstring& texte, Reponse ensuite);

}  // namespace vcl::test
