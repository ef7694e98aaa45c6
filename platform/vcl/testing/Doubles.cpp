#include "vcl/testing/Doubles.h"

#include <algorithm>
#include <memory>

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>

#include <gtest/gtest.h>

namespace vcl::test {

ChoixScriptes::ChoixScriptes() {
  precedent_ = zylwin::FileDialog::SetRunner([this](const zylwin::FileDialog::Request& d) {
    demandes_.push_back(d);
    if (reponses_.empty()) {
      ADD_FAILURE() << "sélecteur ouvert sans réponse prévue";
      return std::optional<std::wstring>();
    }
    auto r = reponses_.front();
    reponses_.pop_front();
    return r;
  });
}

ChoixScriptes::~ChoixScriptes() { zylwin::FileDialog::SetRunner(std::move(precedent_)); }

ChoixScriptes& ChoixScriptes::Puis(std::optional<std::wstring> reponse) {
  reponses_.push_back(std::move(reponse));
  return *this;
}

VueSelecteur VueDuSelecteur(const zylwin::FileDialog::Request& demande) {
  const std::unique_ptr<QFileDialog> dialogue = zylwin::FileDialog::QtDialog(demande);
  const auto texte = [](QString t) { return t.remove('&').toStdWString(); };
  VueSelecteur vue;
  vue.titre = dialogue->windowTitle().toStdWString();
  vue.voirDans = texte(dialogue->labelText(QFileDialog::LookIn));
  vue.nomDeFichier = texte(dialogue->labelText(QFileDialog::FileName));
  vue.typeDeFichier = texte(dialogue->labelText(QFileDialog::FileType));
  if (const auto* boutons = dialogue->findChild<QDialogButtonBox*>()) {
    for (const QAbstractButton* b : boutons->buttons())
      if (b->isVisibleTo(dialogue.get())) vue.boutons.push_back(texte(b->text()));
  }
  vue.dossier = QDir::cleanPath(dialogue->directory().absolutePath()).toStdWString();
  return vue;
}

struct ZoneFactice::Zone : zylwin::NotificationArea {
  explicit Zone(bool d) : disponible(d) {}
  bool Add(const Icon& icon) override {
    if (!disponible) return false;
    icones.push_back(icon);
    return true;
  }
  bool Modify(const Icon& icon) override {
    for (Icon& i : icones) {
      if (i.window == icon.window && i.id == icon.id) {
        i = icon;
        return true;
      }
    }
    return false;
  }
  void Delete(const Icon& icon) override {
    ++suppressions;
    icones.erase(std::remove_if(icones.begin(), icones.end(),
                                [&icon](const Icon& i) { return i.window == icon.window && i.id == icon.id; }),
                 icones.end());
  }
  bool disponible;
  std::vector<Icon> icones;
  int suppressions = 0;
};

ZoneFactice::ZoneFactice(bool disponible) {
  auto z = std::make_unique<Zone>(disponible);
  zone_ = z.get();
  zylwin::SetNotificationArea(std::move(z));
}

ZoneFactice::~ZoneFactice() { zylwin::SetNotificationArea(nullptr); }

const std::vector<zylwin::NotificationArea::Icon>& ZoneFactice::Icones() const { return zone_->icones; }

int ZoneFactice::Suppressions() const { return zone_->suppressions; }

void ZoneFactice::Clic(zylwin::HWND fenetre, zylwin::UINT id, zylwin::UINT messageSouris) {
  for (const auto& i : zone_->icones) {
    if (i.window == fenetre && i.id == id) {
      zylwin::PostIconMouseMessage(i, messageSouris);
      return;
    }
  }
  ADD_FAILURE() << "aucune icône montrée pour cette fenêtre";
}

}  // namespace vcl::test
