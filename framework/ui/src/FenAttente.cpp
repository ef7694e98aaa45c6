/*
 * Shows a progress window for long tasks. zyl::ihm::Attendre owns a TFAttente form and keeps the
 * hourglass cursor while it lives. It forwards messages, bar bounds and positions to the form, and
 * pumps pending messages so the form repaints while the caller keeps working. Each position update
 * reestimates the remaining time from the seconds elapsed since the form was built. The form
 * appears either through Montre or when its timer fires.
 */
#include "zyl/ihm/FenAttente.h"

#include <cstdio>

#include "hurnet/buttonglyph.h"
#include "hurnet/edging.h"
#include "hurnet/label.h"
#include "hurnet/panel.h"
#include "hurnet/progressbar.h"
#include "vcl/forms/Application.h"
#include "vcl/system/Timer.h"

namespace {

// Builds a Tahoma label of the given size and alignment, parented so it lays out inside the form
// body.
SLabel* etiquetteAttente(vcl::TComponent* owner, vcl::TWinControl* parent, std::wstring const& nom, int taille,
                  vcl::TAlign align, std::wstring const& texte) {
  auto* l = new SLabel(owner);
  l->SetName(nom);
  l->SetParentFont(false);
  l->SetFontName(L"Tahoma");
  l->SetFontSize(taille);
  l->SetAlign(align);
  l->SetCaption(texte);
  l->SetParent(parent);
  return l;
}

}  // namespace

TFAttente::TFAttente(zyl::ihm::Attendre* attendre)
    : TFicheZYL(nullptr, L"FAttente"), attendre_(attendre), debut_(zylwin::horloge::monotone()) {
  SetClientWidth(477);
  SetClientHeight(149);
  Titre->SetHeight(4);
  Titre->Hide();
  BnClose->Hide();
  BnClose->OnClick = vcl::TNotifyEvent(this, &TFAttente::BnCloseClickAttente);
  SEdging1->Hide();

  SLabel1 = etiquetteAttente(this, CorpsDeFiche, L"SLabel1", 18, vcl::alTop, L"Veuillez patienter SVP...");
  SLabel1->SetHeight(34);
  SLabel1->SetAlignment(aCenter);
  Barre = new SProgressBar(this);
  Barre->SetName(L"Barre");
  Barre->SetAlign(vcl::alTop);
  Barre->SetHeight(20);
  Barre->SetTop(40);
  Barre->SetParent(CorpsDeFiche);
  TempsRestant = etiquetteAttente(this, CorpsDeFiche, L"TempsRestant", 9, vcl::alBottom, L"Temps restant : 00:00:00");
  TempsRestant->SetHeight(18);
  Msg = etiquetteAttente(this, CorpsDeFiche, L"Msg", 9, vcl::alClient, L"");
  Msg->SetMonoLigne(false);
  PiedDeFiche->Hide();

  Retard = new vcl::TTimer(this);
  Retard->SetName(L"Retard");
  Retard->SetInterval(500);
  // On firing, RetardTimer stops the timer and shows the form, so the timer shows it at most once;
  // Cache stops the timer too, so a hidden form is not brought back by it.
  Retard->SetOnTimer(vcl::TNotifyEvent(this, &TFAttente::RetardTimer));
}

TFAttente::~TFAttente() = default;

void TFAttente::SetMessage(std::wstring const& texte) {
  Msg->SetCaption(texte);
  vcl::Application->ProcessMessages();
}

void TFAttente::RetardTimer(vcl::TObject*) {
  Retard->SetEnabled(false);
  Show();
}

void TFAttente::MetAJourEstimation() {
  using namespace std::chrono;
  // Counts whole seconds since construction on the monotonic clock, so changes to the wall clock
  // do not skew the estimate.
  const long long ecoule = duration_cast<seconds>(zylwin::horloge::monotone() - debut_).count();
  TempsRestant->SetCaption(zyl::ihm::TexteTempsRestant(ecoule, Barre->Min(), Barre->Max(), Barre->Position()));
}

namespace zyl::ihm {

// Extrapolates linearly from the rate so far: with 30 s elapsed, bounds 0..100 and position 25,
// fait is 25 and reste is 30*75/25 = 90, shown as 00:01:30. No progress yet or no elapsed time
// gives a question mark. A position past the maximum makes reste negative and also gives a
// question mark.
std::wstring TexteTempsRestant(long long ecoule, int mini, int maxi, int position) {
  const std::wstring debut = L"Temps restant estimé : ";
  const long long fait = static_cast<long long>(position) - mini;
  if (fait <= 0 || ecoule <= 0) return debut + L"?";
  const long long reste = ecoule * (static_cast<long long>(maxi) - position) / fait;
  if (reste < 0) return debut + L"?";
  wchar_t texte[32];
  std::swprintf(texte, 32, L"%02lld:%02lld:%02lld", reste / 3600, reste / 60 % 60, reste % 60);
  return debut + texte;
}

Attendre::Attendre(vcl::TForm const* parent, int min, int max) {
  vcl::Screen->SetCursor(vcl::crHourGlass);
  CreeFiche(parent, min, max);
}

Attendre::~Attendre() {
  // Deleting the form here ties its lifetime to the Attendre object, and the cursor goes back to
  // default afterwards.
  delete fiche_;
  vcl::Screen->SetCursor(vcl::crDefault);
}

void Attendre::CreeFiche(vcl::TForm const*, int min, int max) {
  fiche_ = new TFAttente(this);
  fiche_->Barre->SetMin(min);
  fiche_->Barre->SetMax(max);
}

void Attendre::Message(MsgObs const& message) const {
  const std::wstring texte = message.texte;
  fiche_->SetMessage(texte);
  vcl::Application->ProcessMessages();
}

void Attendre::Avancement(int position) {
  fiche_->Barre->SetPosition(position);
  fiche_->MetAJourEstimation();
  vcl::Application->ProcessMessages();
}

void Attendre::ChangeMaxi(int maxi) { fiche_->Barre->SetMax(maxi); }
void Attendre::ChangeMini(int mini) { fiche_->Barre->SetMin(mini); }

void Attendre::Montre() {
  fiche_->Show();
  fiche_->Repaint();
}

void Attendre::Cache() {
  fiche_->Hide();
  fiche_->Retard->SetEnabled(false);
}

}  // namespace zyl::ihm
