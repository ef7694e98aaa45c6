#include "zyl/cobrel/facture.h"

#include <sstream>

#include "zyl/bd/Sgbd.h"
#include "zyl/bd/Vue.h"
#include "zyl/bd/entiersql.h"
#include "zyl/except.h"
#include "zyl/log.h"
#include "zyl/metier/ChargeListe.h"

namespace zyl::dossan {

namespace {

// The condition of a period on the column, or the empty text.
std::wstring periode(std::wstring const& colonne, datetime const& debut, datetime const& fin) {
  if (!debut.EstNulle() && !fin.EstNulle()) return colonne + L" BETWEEN " + debut.PourSQL() + L" AND " + fin.PourSQL();
  if (!debut.EstNulle()) return colonne + L" >= " + debut.PourSQL();
  if (!fin.EstNulle()) return colonne + L" <= " + fin.PourSQL();
  return {};
}

}  // namespace

std::vector<boost::shared_ptr<facture>> facture::Liste(boost::shared_ptr<bd::Sgbd> const& base,
                                                       datetime const& debutCreation, datetime const& finCreation,
                                                       datetime const& debutEmission, datetime const& finEmission,
                                                       etat const& etatFacture, std::wstring const& debiteur,
                                                       metier::tri::ClesTri const& tri) {
  std::vector<std::wstring> conditions{periode(L"dateemission", debutEmission, finEmission),
                                       periode(L"datecreation", debutCreation, finCreation)};
  if (!debiteur.empty()) {
    conditions.push_back(L"(debiteurnomcomplet ILIKE '%" + bd::MotifLike(*base, debiteur) + L"%')");
  }
  switch (etatFacture) {
    case Brouillon:
      conditions.emplace_back(L"etat = 'Brouillon'");
      break;
    case Emise:
      conditions.emplace_back(L"etat = 'Émise'");
      break;
    case Reglee:
      conditions.emplace_back(L"etat = 'Réglée'");
      break;
    default:
      break;
  }
  std::wostringstream requete;
  requete << L"SELECT * FROM facture.vuefacture";
  bool premiere = true;
  for (std::wstring const& condition : conditions) {
    if (condition.empty()) continue;
    requete << (premiere ? L"\nWHERE " : L"\nAND ") << condition;
    premiere = false;
  }
  if (tri.empty())
    requete << L"\nORDER BY debiteurnomcomplet ASC, id DESC";
  else
    requete << L"\nORDER BY " << tri;
  requete << L";";
  return metier::ChargeListeTypee<facture>(base, requete.str(), nullptr);
}

std::set<std::wstring> facture::ListeDebiteurs(boost::shared_ptr<bd::Sgbd> const& base) {
  std::set<std::wstring> noms;
  auto const vue = base->OpenSQL(
      L"SELECT DISTINCT(debiteurnomcomplet) FROM facture.vuefacture WHERE COALESCE(debiteurnomcomplet, '') <> ''");
  for (vue->Premier(); !vue->EstFini(); vue->Suivant()) noms.insert(vue->ValeurColonne(L"debiteurnomcomplet").Chaine());
  return noms;
}

void facture::FixeTypeReels() {
  Objet::FixeTypeReels();
  champs[L"montantht"].Convertit(Variant::tMonnaie);
  champs[L"montantttc"].Convertit(Variant::tMonnaie);
}

void facture::CreeChampsCalcules() {
  std::wstring const etat = champs[L"etat"].Chaine();
  champs[L"premierelettreetat"] = Variant(etat.substr(0, etat.empty() ? 0 : 1));
}

void facture::erase() {
  if (get(L"etat").Chaine() != L"Brouillon")
    throw except::ZYLException(L"Erreur", L"Seuls les brouillons de facture sont supprimables.", L"");
  std::wstring const id = bd::IdPourEcriture(*this, L"facture", L"erase");
  boost::shared_ptr<bd::Sgbd> const base = getBase();
  // The state is tested again by the statement itself: the invoice may have
  // been issued since it was loaded. A count of the draft before and after
  // would race; RETURNING tells in the same statement. In a transaction:
  // sent again after a lost answer, the statement would find the draft
  // gone and say it was no draft any more.
  bool supprimee = false;
  bd::DansTransaction(*base, [&] {
    supprimee = base->OpenSQL(L"DELETE FROM facture.facture WHERE id = " + id +
                              L" AND etat = 'Brouillon' RETURNING id;")
                    ->NombreLignes() != 0;
  });
  if (!supprimee) log::warning(L"Facture non supprimée : elle n'est plus un brouillon");
}

}  // namespace zyl::dossan
