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

// By index: an observer may subscribe or unsubscribe others while it is
// being notified without invalidating the walk.
void sujet::notifie(MsgObs const& message) const {
  for (std::size_t i = 0; i < abonnes.size(); ++i) abonnes[i]->Message(message);
}

void sujet::notifie(int avancement) const {
  for (std::size_t i = 0; i < abonnes.size(); ++i) abonnes[i]->Avancement(avancement);
}

}  // namespace zyl
