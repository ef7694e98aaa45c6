#include "zyl/observateur.h"

#include <algorithm>
#include <istream>
#include <ostream>
#include <string>

namespace zyl {

MsgObs::MsgObs(std::wstring const& texte, Variant const& valeur) : texte(texte), valeur(valeur) {}

MsgObs::~MsgObs() = default;

std::wostream& MsgObs::ToStream(std::wostream& flux) const { return flux << texte; }

std::wistream& MsgObs::FromStream(std::wistream& flux) { return std::getline(flux, texte); }

void sujet::abonne(observateur* obs) {
  if (std::find(abonnes.begin(), abonnes.end(), obs) == abonnes.end()) abonnes.push_back(obs);
}

void sujet::resilie(observateur* obs) { std::erase(abonnes, obs); }

void sujet::resilie() { abonnes.clear(); }

// Each observer subscribed at any point of the walk is told once. An
// observer may subscribe or unsubscribe itself or others while it is being
// told: one that left before its turn is not called (it may be gone), one
// that joined is called in its turn, and the one after a leaver is not
// skipped.
template <class Appel>
void sujet::diffuse(Appel&& appel) const {
  std::vector<observateur*> faits;
  faits.reserve(abonnes.size());
  for (std::size_t i = 0; i < abonnes.size();) {
    observateur* const obs = abonnes[i];
    if (std::find(faits.begin(), faits.end(), obs) != faits.end()) {
      ++i;
      continue;
    }
    faits.push_back(obs);
    appel(*obs);
    // Unchanged in front of us: go on; otherwise look again from the start.
    if (i < abonnes.size() && abonnes[i] == obs)
      ++i;
    else
      i = 0;
  }
}

void sujet::notifie(MsgObs const& message) const {
  diffuse([&](observateur& obs) { obs.Message(message); });
}

void sujet::notifie(int avancement) const {
  diffuse([&](observateur& obs) { obs.Avancement(avancement); });
}

}  // namespace zyl
