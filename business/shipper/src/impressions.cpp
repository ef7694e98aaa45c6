/*
 * Lists the sender's most recent printings of closed notes and labels each one. A printing is one
 * group of notes that share a flow and a closing time to the second. A local flow shows as a count
 * of notes; any other flow shows as a journal of that count.
 */
#include "zyl/bavrin/impressions.h"

#include "zyl/bavrin/session.h"

namespace zyl::bavrin {

namespace {

// "1 lettre de voiture", "3 lettres de voiture".
std::wstring lettres(long long nombre) {
  return std::to_wstring(nombre) + L" lettre" + (nombre > 1 ? L"s" : L"") + L" de voiture";
}

}  // namespace

impressions::impressions(boost::shared_ptr<bd::Sgbd> const& base, bool nouveau) : Objet(base, nouveau) {}

impressions::~impressions() = default;

metier::ListeObjets impressions::ListeDernieres(boost::shared_ptr<bd::Sgbd> const& base, int nombre) {
  // The LIMIT counts groups of (closing second, flow), newest first, and is applied before the
  // join with fluxstatique.
  return metier::ChargeListe<impressions>(
      base,
      L"SELECT t.datecloture AS date, nblv, idflux, fluxstatique.libelle AS flux, fluxstatique.impression FROM"
      L"\n(SELECT date_trunc('second', datecloture) AS datecloture, idflux, COUNT(*) AS nblv"
      L"\nFROM lv"
      L"\nWHERE datecloture IS NOT NULL AND"
      L"\nidexpediteur = " +
          session::instance().sqlIdExpediteur() +
          L"\nGROUP BY date_trunc('second', datecloture), idflux"
          L"\nORDER BY date_trunc('second', datecloture) DESC"
          L"\nLIMIT " +
          std::to_wstring(nombre) +
          L") t"
          L"\nJOIN fluxstatique ON fluxstatique.id = t.idflux"
          L"\nORDER BY date DESC;",
      nullptr);
}

void impressions::CreeChampsCalcules() {
  Objet::CreeChampsCalcules();
  long long const nombre = get(L"nblv").Entier();
  // For example, nblv = 3 on a flow whose impression is not "Locale" gives "Un journal (3 lettres
  // de voiture)".
  champs[L"libelle"] = Variant(get(L"impression").Chaine() == L"Locale" ? lettres(nombre)
                                                                          : L"Un journal (" + lettres(nombre) + L")");
}

std::wstring impressions::Label() const {
  long long const nombre = get(L"nblv").Entier();
  std::wstring const compte =
      get(L"impression").Chaine() == L"Locale" ? lettres(nombre) : L"journal (" + lettres(nombre) + L")";
  // The date, the count and the flow are separated by tabs.
  return get(L"date").Chaine() + L"\t" + compte + L"\tFlux : " + get(L"flux").Chaine();
}

std::wstring impressions::NomType() const { return L"impressions"; }

}  // namespace zyl::bavrin
