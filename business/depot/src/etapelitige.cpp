/*
 * Keeps the dispute steps of one lv. Steps are listed from vueetapelitige and inserted one at a
 * time with an optional date and reporter. A closing step with fixed text can also be appended.
 * Both writes go through the transaction helpers, and insert returns the new step's id.
 */
#include "zyl/dossan/etapelitige.h"

#include "pages.h"
#include "zyl/bd/Sgbd.h"
#include "zyl/bd/Vue.h"
#include "zyl/bd/entiersql.h"
#include "zyl/metier/ChargeListe.h"

namespace zyl::dossan {

etapelitige::etapelitige(boost::shared_ptr<bd::Sgbd> const& base, bool nouveau) : Objet(base, nouveau) {}

etapelitige::~etapelitige() = default;

std::vector<boost::shared_ptr<etapelitige>> etapelitige::Liste(boost::shared_ptr<bd::Sgbd> const& base, int idlv,
                                                               metier::tri::ClesTri const& tri) {
  std::wstring requete = L"SELECT * FROM vueetapelitige WHERE vueetapelitige.idlv = " + std::to_wstring(idlv);
  // Without keys, the newest creation date comes first. Given keys replace that order completely
  // and are not combined with it.
  requete += tri.empty() ? std::wstring(L" ORDER BY datecreation DESC;") : L" ORDER BY " + pages::cles(tri);
  return metier::ChargeListeTypee<etapelitige>(base, requete, nullptr);
}

int etapelitige::insert() {
  auto const base = getBase();
  // Each optional column is added to the column list and to VALUES under the same test, so both
  // lists keep the same length and order.
  bool const avecDate = champExiste(L"dateobservation");
  bool const avecRapporteur = champExiste(L"rapporteur");
  std::wstring requete = L"INSERT INTO etapelitige(idlv, observation";
  if (avecDate) requete += L", dateobservation";
  if (avecRapporteur) requete += L", rapporteur";
  requete += L")\nVALUES(" + bd::LitteralEntier(get(L"idlv")) + L", '" +
             base->EchappeChaine(get(L"observation").Chaine()) + L"'";
  if (avecDate) requete += L", " + get(L"dateobservation").DateTime().PourSQL();
  if (avecRapporteur) requete += L", '" + base->EchappeChaine(get(L"rapporteur").Chaine()) + L"'";
  requete += L") RETURNING etapelitige.id;\n";
  auto const vue = bd::OpenSQLDansTransaction(*base, requete);
  // When RETURNING gives no row, the method reports 0 instead of an id.
  if (vue->NombreLignes() < 1) return 0;
  vue->Premier();
  return static_cast<int>(vue->ValeurColonne(L"id").Entier());
}

void etapelitige::fermer() {
  auto const base = getBase();
  std::wstring rapporteur = get(L"rapporteur").Chaine();
  std::wstring requete = L"INSERT INTO etapelitige(idlv, observation";
  if (!rapporteur.empty()) requete += L", rapporteur";
  // The observation text is fixed. Its quote is left open so that the reporter, when present, can
  // follow as a second quoted value. The final "');" closes whichever value came last.
  requete += L")\nVALUES(" + bd::LitteralEntier(get(L"idlv")) + L", 'Fermeture du dossier litige";
  if (!rapporteur.empty()) {
    // Cut before it is escaped; a width of 0 or less is no limit.
    int const largeur = base->largeurMax(L"etapelitige", L"rapporteur");
    if (largeur > 0 && rapporteur.size() > static_cast<std::size_t>(largeur)) {
      rapporteur.resize(static_cast<std::size_t>(largeur));
    }
    requete += L"', '" + base->EchappeChaine(rapporteur);
  }
  bd::ExecSQLDansTransaction(*base, requete + L"');\n");
}

std::wstring etapelitige::Label() const { return get(L"reference").Chaine(); }

std::wstring etapelitige::NomType() const { return L"etapelitige"; }

}  // namespace zyl::dossan
