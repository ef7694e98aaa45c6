// zylcharge: the load script's steps that no unattended program runs, on a
// shipper's data root (its "chargeur.xml" names the sender): the lists of
// the sender's open notes and parcels and of the notes waiting at print
// depot 1, then one closing of every open note. Each step prints one line
// "MESURE <step> <rows> <seconds>" on its output; the run's log is
// "zylcharge.log" of the root. Exit code 0, or 1 when a step failed.
#include <algorithm>
#include <chrono>
#include <iostream>
#include <string>

#include "zyl/bavrin/conteneur.h"
#include "zyl/bavrin/lv.h"
#include "zyl/cadre/Cadre.h"
#include "zyl/dossan/lv.h"

namespace {

using Horloge = std::chrono::steady_clock;

void mesure(char const* etape, std::size_t lignes, Horloge::time_point debut) {
  std::chrono::duration<double> const duree = Horloge::now() - debut;
  std::cout << "MESURE " << etape << ' ' << lignes << ' ' << duree.count() << std::endl;
}

}  // namespace

int main(int argc, char** argv) {
  namespace bavrin = zyl::bavrin;
  return zyl::cadre::lanceSansFenetre(
      {L"zylcharge", L"Charge "}, argc, argv, L"Erreur de la charge", [](zyl::cadre::Cadre& cadre) {
        auto const& base = cadre.connexion();

        auto debut = Horloge::now();
        zyl::metier::ListeObjets const lvs =
            bavrin::lv::ListeEnCours(base, L"", L"", L"", bavrin::lv::StatutLvEnCours::Toutes, {});
        mesure("list:open_notes", lvs.size(), debut);

        debut = Horloge::now();
        mesure("list:open_parcels", bavrin::conteneur::ListeEnCours(base).size(), debut);

        debut = Horloge::now();
        mesure("list:depot_notes",
               zyl::dossan::lv::ListeAImprimerDepot(base, 1, L"", {}, {}, zyl::dossan::lv::IndifferentCR, false, {})
                   .size(),
               debut);

        debut = Horloge::now();
        bavrin::lv::cloture(lvs);
        std::size_t const restantes =
            bavrin::lv::ListeEnCours(base, L"", L"", L"", bavrin::lv::StatutLvEnCours::Toutes, {}).size();
        mesure("closing:notes", lvs.size() - std::min(restantes, lvs.size()), debut);
      });
}
