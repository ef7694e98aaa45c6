/*
 * Test doubles for the layer's chooser runner, beep hook and notification area, each installed for
 * the lifetime of one object. The runner and beep doubles keep the hook they replaced and put it
 * back in their destructors, while ZoneFactice resets the area to null. ChoixScriptes answers each
 * chooser request from a queue. SelecteurPilote runs the real Qt dialog instead and feeds queued
 * gestures to its modal windows from a chain of 10 ms single-shot tries. The gesture helpers
 * synthesise keys and clicks through Evenements.
 */
#include "vcl/testing/Doubles.h"

#include <algorithm>
#include <memory>
#include <utility>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include "vcl/testing/Evenements.h"

namespace vcl::test {

ChoixScriptes::ChoixScriptes() {
  // The request is recorded before any answer, so Demandes() also lists choosers that found the
  // queue empty; those fail the test without stopping it and come back cancelled (an empty
  // optional).
  precedent_ = zylwin::FileDialog::SetRunner([this](const zylwin::FileDialog::Request& d) {
    demandes_.push_back(d);
    if (reponses_.empty()) {
      ADD_FAILURE() << "sélecteur ouvert sans réponse prévue";
      return std::optional<std::wstring>();
    }
    // Answers are used first in, first out; a queued std::nullopt also reads as a cancelled
    // chooser.
    auto r = reponses_.front();
    reponses_.pop_front();
    return r;
  });
}

ChoixScriptes::~ChoixScriptes() { zylwin::FileDialog::SetRunner(std::move(precedent_)); }

// Returns *this so answers chain: Puis(L"a").Puis(std::nullopt) answers the first chooser with "a"
// and cancels the second.
ChoixScriptes& ChoixScriptes::Puis(std::optional<std::wstring> reponse) {
  reponses_.push_back(std::move(reponse));
  return *this;
}

// contexte_ is the context of every try's timer, so tries still pending are dropped with it when
// the double is destroyed and never call essaie on a freed object.
SelecteurPilote::SelecteurPilote() : contexte_(std::make_unique<QObject>()) {
  // The try is armed before RunQtDialog because that call returns only once the dialog has closed,
  // so the tries fire from inside its event loop; ouverts_ counts nested open choosers.
  precedent_ = zylwin::FileDialog::SetRunner([this](const zylwin::FileDialog::Request& d) {
    demandes_.push_back(d);
    ++ouverts_;
    attenteDepuis_ = std::chrono::steady_clock::now();
    arme();
    std::optional<std::wstring> choisi = zylwin::FileDialog::RunQtDialog(d);
    // Once this reaches 0, essaie returns without rearming, which ends the chain of tries.
    --ouverts_;
    return choisi;
  });
}

SelecteurPilote::~SelecteurPilote() { zylwin::FileDialog::SetRunner(std::move(precedent_)); }

SelecteurPilote& SelecteurPilote::Puis(Geste geste) {
  gestes_.push_back(std::move(geste));
  return *this;
}

// Each try from a timer of its own: one whose gesture waits in a modal
// loop would never fire again.
void SelecteurPilote::arme() {
  QTimer::singleShot(10, contexte_.get(), [this] { essaie(); });
}

namespace {

// The chooser, or a window over it (its question); not the form below.
bool duSelecteur(const QWidget* fenetre) {
  // Walks up the parent chain, so a message box parented to the QFileDialog counts, while a form
  // underneath does not.
  for (const QWidget* w = fenetre; w != nullptr; w = w->parentWidget())
    if (qobject_cast<const QFileDialog*>(w) != nullptr) return true;
  return false;
}

}  // namespace

void SelecteurPilote::essaie() {
  if (ouverts_ == 0) return;
  QWidget* modale = QApplication::activeModalWidget();
  QWidget* fenetre = modale != nullptr && modale->isVisible() && duSelecteur(modale) ? modale : nullptr;
  // A window whose gesture still runs (it waits for the question over
  // it, or for its answer to end) is not free.
  const bool libre = fenetre != nullptr && std::find(enCours_.begin(), enCours_.end(), fenetre) == enCours_.end();
  const auto maintenant = std::chrono::steady_clock::now();
  // Gesture path. The window is pushed on enCours_ and a new try is armed before the gesture runs,
  // because the gesture may open a question in a nested modal loop. Trace for TapeNom then
  // Repond(L"Yes"): the chooser gets TapeNom, its Enter opens a question, the armed try finds the
  // question free while the chooser sits in enCours_, and Repond answers it.
  if (libre && !gestes_.empty()) {
    Geste geste = std::move(gestes_.front());
    gestes_.pop_front();
    enCours_.push_back(fenetre);
    attenteDepuis_ = maintenant;
    // The next gesture may be for a window this one opens.
    arme();
    // A desktop gives the keyboard to the window that comes up; the
    // offscreen platform waits to be asked.
    if (QApplication::activeWindow() != fenetre) {
      fenetre->activateWindow();
      QCoreApplication::processEvents();
    }
    geste(fenetre);
    // Nested gestures finish before the outer one returns, so the innermost window is always the
    // last entry.
    enCours_.pop_back();
    attenteDepuis_ = std::chrono::steady_clock::now();
    return;
  }
  // A free window with no gesture left, or any chooser window, even a busy one, left waiting over
  // 20 s fails the test and is rejected or closed; resetting attenteDepuis_ restarts the 20 s
  // count.
  if (fenetre != nullptr && ((libre && gestes_.empty()) || maintenant - attenteDepuis_ > std::chrono::seconds(20))) {
    ADD_FAILURE() << "fenêtre « " << fenetre->windowTitle().toStdString() << " » sans geste prévu";
    if (auto* dialogue = qobject_cast<QDialog*>(fenetre)) {
      dialogue->reject();
    } else {
      fenetre->close();
    }
    attenteDepuis_ = maintenant;
  }
  arme();
}

void CliqueSurBouton(QWidget* fenetre, const std::wstring& texte) {
  // The match must be visible and belong to this very window, not to a window nested in it. The
  // text is compared with '&' removed, so "&Save" matches L"Save". The first match is clicked at
  // its centre through the window handle.
  for (QAbstractButton* b : fenetre->findChildren<QAbstractButton*>()) {
    if (!b->isVisible() || b->window() != fenetre || QString(b->text()).remove('&').toStdWString() != texte) continue;
    QTest::mouseClick(fenetre->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                      b->mapTo(fenetre, b->rect().center()));
    return;
  }
  ADD_FAILURE() << "aucun bouton « " << QString::fromStdWString(texte).toStdString() << " » dans « "
                << fenetre->windowTitle().toStdString() << " »";
}

SelecteurPilote::Geste Valide() {
  // Touche targets the window holding the keyboard, not the window it is given.
  return [](QWidget*) { Touche(Qt::Key_Return); };
}

SelecteurPilote::Geste Echappe() {
  return [](QWidget*) { Touche(Qt::Key_Escape); };
}

SelecteurPilote::Geste TapeNom(const std::wstring& texte) {
  return [texte](QWidget* fenetre) {
    // Not found, for example when the gesture lands on a question, fails the test and types
    // nothing.
    auto* nom = fenetre->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (nom == nullptr) {
      ADD_FAILURE() << "« " << fenetre->windowTitle().toStdString() << " » n'a pas de champ de nom";
      return;
    }
    nom->setFocus();
    // Cleared first so the typed text replaces any proposed name rather than adding to it.
    nom->clear();
    QTest::keyClicks(nom, QString::fromStdWString(texte));
    Touche(Qt::Key_Return);
  };
}

SelecteurPilote::Geste Repond(const std::wstring& bouton, std::vector<std::wstring>* textes) {
  return [bouton, textes](QWidget* fenetre) {
    const auto* question = qobject_cast<QMessageBox*>(fenetre);
    if (question == nullptr) {
      ADD_FAILURE() << "« " << fenetre->windowTitle().toStdString() << " » n'est pas une question";
      return;
    }
    // Recorded before the click, while the box still shows the text.
    if (textes != nullptr) textes->push_back(question->text().toStdWString());
    CliqueSurBouton(fenetre, bouton);
  };
}

VueSelecteur VueDuSelecteur(const zylwin::FileDialog::Request& demande) {
  // The dialog is built but never shown, and it is freed on return.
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
  // An unavailable area refuses every icon, and Icones() stays empty.
  bool Add(const Icon& icon) override {
    if (!disponible) return false;
    icones.push_back(icon);
    return true;
  }
  // Icons are identified by the (window, id) pair; an unknown pair fails without adding an icon.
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
    // Counted on each call, even when no icon matches; every matching icon is removed.
    ++suppressions;
    icones.erase(std::remove_if(icones.begin(), icones.end(),
                                [&icon](const Icon& i) { return i.window == icon.window && i.id == icon.id; }),
                 icones.end());
  }
  bool disponible;
  std::vector<Icon> icones;
  int suppressions = 0;
};

BipsEntendus::BipsEntendus() {
  precedent_ = zylwin::SetBeepHook([this](zylwin::UINT) { ++nombre_; });
}

BipsEntendus::~BipsEntendus() { zylwin::SetBeepHook(std::move(precedent_)); }

ZoneFactice::ZoneFactice(bool disponible) {
  auto z = std::make_unique<Zone>(disponible);
  // zone_ keeps a raw pointer to the area after ownership moves to the layer, and is read only
  // while this double lives.
  zone_ = z.get();
  zylwin::SetNotificationArea(std::move(z));
}

ZoneFactice::~ZoneFactice() { zylwin::SetNotificationArea(nullptr); }

const std::vector<zylwin::NotificationArea::Icon>& ZoneFactice::Icones() const { return zone_->icones; }

int ZoneFactice::Suppressions() const { return zone_->suppressions; }

void ZoneFactice::Clic(zylwin::HWND fenetre, zylwin::UINT id, zylwin::UINT messageSouris) {
  // Posts the message for the first icon matching the (window, id) pair; no match fails the test.
  for (const auto& i : zone_->icones) {
    if (i.window == fenetre && i.id == id) {
      zylwin::PostIconMouseMessage(i, messageSouris);
      return;
    }
  }
  ADD_FAILURE() << "aucune icône montrée pour cette fenêtre";
}

}  // namespace vcl::test
