#include "zyl/quirel/exp/um.h"

#include "../sql.h"
#include "zyl/bd/Sgbd.h"
#include "zyl/bd/Vue.h"
#include "zyl/bd/entiersql.h"

namespace zyl::quirel::exp {

namespace {

// The loader of every list of units.
metier::ListeObjets charge(boost::shared_ptr<bd::Sgbd> const& base, std::wstring const& sql) {
  return metier::ChargeListe<um>(base, sql, nullptr);
}

bool nonImprime(metier::Objet const& unite) { return unite.get(L"dateimpression").DateTime().EstNulle(); }

int ordreDe(metier::Objet const& unite) { return static_cast<int>(unite.get(L"idot").Entier()); }

// Numbers each run of consecutive units of one order: "position" from 1,
// and the run's length in the field total.
void numeroteParOrdre(metier::ListeObjets& ums, std::wstring const& total) {
  if (ums.empty()) return;
  int ordre = ordreDe(*ums.front());
  int position = 1;
  for (auto const& unite : ums) {
    int const sien = ordreDe(*unite);
    if (sien != ordre) {
      ordre = sien;
      position = 1;
    }
    unite->set(L"position", Variant(position++));
  }
  ordre = ordreDe(*ums.back());
  Variant longueur = ums.back()->get(L"position");
  for (auto unite = ums.rbegin(); unite != ums.rend(); ++unite) {
    int const sien = ordreDe(**unite);
    if (sien != ordre) {
      ordre = sien;
      longueur = (*unite)->get(L"position");
    }
    (*unite)->set(total, longueur);
  }
}

}  // namespace

um::um(boost::shared_ptr<bd::Sgbd> const& base, bool nouveau) : metier::Objet(base, nouveau) {}

void um::FixeTypeReels() {
  metier::Objet::FixeTypeReels();
  champs[L"ot_valeurdeclaree"].Convertit(Variant::tMonnaie);
  champs[L"ot_contreremboursement"].Convertit(Variant::tMonnaie);
}

void um::CreeChampsCalcules() {
  champs[L"destinataire_departement"] = Variant(champs[L"destinataire_codepostal"].Chaine().substr(0, 2));
  champs[L"poidsenkg"] = metier::PoidsEnKg(champs[L"poids"]);
}

std::wstring um::Label() const { return get(L"numero").Chaine(); }

std::wstring um::NomType() const { return L"exp.um"; }

void um::calculePositions(metier::ListeObjets& ums) { numeroteParOrdre(ums, L"nbumtotal"); }

metier::ListeObjets um::ListeAImprimer(boost::shared_ptr<bd::Sgbd> const& base, bool sansRetour) {
  metier::ListeObjets ums = charge(
      base, sansRetour
                ? L"SELECT vueum.* FROM exp.vueum JOIN exp.ot ON vueum.idot = ot.id JOIN exp.consignation ON "
                  L"consignation.id = ot.idconsignation JOIN base.tournee ON tournee.id = consignation.idtournee "
                  L"WHERE vueum.dateimpression IS NULL AND vueum.consignation_datecloture IS NULL AND tournee.nom <> "
                  L"'RETOUR' ORDER BY vueum.idot ASC, vueum.id ASC"
                : L"SELECT * FROM exp.vueum WHERE dateimpression IS NULL AND consignation_datecloture IS NULL ORDER "
                  L"BY idot ASC, id ASC");
  calculePositions(ums);
  return ums;
}

metier::ListeObjets um::ListeAImprimer(boost::shared_ptr<bd::Sgbd> const& base, std::wstring const& reference,
                                       bool sansRetour) {
  std::wstring const libelle = base->EchappeChaine(reference);
  metier::ListeObjets ums = charge(
      base, sansRetour ? L"SELECT vueum.* FROM exp.vueum JOIN exp.ot ON vueum.idot = ot.id "
                         L"JOIN exp.consignation ON consignation.id = ot.idconsignation "
                         L"JOIN base.tournee ON tournee.id = consignation.idtournee "
                         L"WHERE vueum.dateimpression IS NULL AND vueum.consignation_datecloture IS NULL AND "
                         L"vueum.id IN (SELECT idum FROM exp.reference WHERE libelle = '" +
                             libelle + L"') AND tournee.nom <> 'RETOUR' ORDER BY vueum.idot ASC, vueum.id ASC"
                       : L"SELECT * FROM exp.vueum WHERE dateimpression IS NULL AND consignation_datecloture IS NULL "
                         L"AND id IN (SELECT idum FROM exp.reference WHERE libelle = '" +
                             libelle + L"') ORDER BY idot ASC, id ASC");
  calculePositions(ums);
  return ums;
}

metier::ListeObjets um::nonImprimes(boost::shared_ptr<bd::Sgbd> const& base, std::wstring const& siret) {
  std::wstring sql = L"SELECT * FROM exp.vueum\n\nWHERE dateimpression IS NULL\nAND consignation_datecloture IS NULL";
  // No SIRET: the units of every carrier.
  if (!siret.empty()) sql += L"\nAND transporteur_siret = " + texteSQL(*base, siret);
  sql += L"\nORDER BY idot ASC, id ASC;";
  metier::ListeObjets const charges = charge(base, sql);

  // Groups follow the runs of one order; each unit still to print gets its
  // rank in its group and the group's size.
  metier::ListeObjets resultat;
  std::size_t debut = 0;
  while (debut < charges.size()) {
    std::size_t fin = debut + 1;
    while (fin < charges.size() && ordreDe(*charges[fin]) == ordreDe(*charges[debut])) ++fin;
    int const taille = static_cast<int>(fin - debut);
    for (std::size_t i = debut; i < fin; ++i) {
      if (!nonImprime(*charges[i])) continue;
      charges[i]->set(L"position", Variant(static_cast<int>(i - debut) + 1));
      charges[i]->set(L"nbumtotal", Variant(taille));
      resultat.push_back(charges[i]);
    }
    debut = fin;
  }
  return resultat;
}

metier::ListeObjets um::nonImprimes(boost::shared_ptr<bd::Sgbd> const& base, int idot) {
  metier::ListeObjets const charges =
      charge(base, L"SELECT * FROM exp.vueum WHERE idot = " + std::to_wstring(idot) + L" ORDER BY id ASC;");
  // Numbered among all the order's units, so that the labels keep their
  // place ("3 of 5").
  int const total = static_cast<int>(charges.size());
  metier::ListeObjets resultat;
  for (std::size_t i = 0; i < charges.size(); ++i) {
    charges[i]->set(L"position", Variant(static_cast<int>(i) + 1));
    charges[i]->set(L"nbumtotal", Variant(total));
    if (nonImprime(*charges[i])) resultat.push_back(charges[i]);
  }
  return resultat;
}

void um::AffecteDateImpression(metier::ListeObjets const& ums) {
  if (ums.empty()) return;
  ums.front()->getBase()->ExecSQL(L"UPDATE exp.um SET dateimpression = NOW() WHERE id IN (" + listeIds(ums) + L");");
}

metier::ListeObjets um::Liste(boost::shared_ptr<bd::Sgbd> const& base, metier::ListeObjets const& ots) {
  if (ots.empty()) return {};
  return charge(base, L"SELECT * FROM exp.vueum WHERE idot IN (" + listeIds(ots) + L") ORDER BY id ASC;");
}

metier::ListeObjets um::Liste(boost::shared_ptr<bd::Sgbd> const& base, int idot) {
  metier::ListeObjets ums =
      charge(base, L"SELECT * FROM exp.vueum WHERE idot = " + std::to_wstring(idot) + L" ORDER BY id ASC;");
  int const total = static_cast<int>(ums.size());
  for (std::size_t i = 0; i < ums.size(); ++i) {
    ums[i]->set(L"nbumtotal", Variant(total));
    ums[i]->set(L"position", Variant(static_cast<int>(i) + 1));
  }
  return ums;
}

metier::ListeObjets um::ListeEnCours(boost::shared_ptr<bd::Sgbd> const& base) {
  metier::ListeObjets ums =
      charge(base, L"SELECT * FROM exp.vueum WHERE consignation_datecloture IS NULL ORDER BY idot ASC, id ASC;");
  numeroteParOrdre(ums, L"nbum");
  return ums;
}

bool um::numeroOT(boost::shared_ptr<bd::Sgbd> const& base, std::wstring const& numeroColis, std::wstring& numero) {
  boost::shared_ptr<bd::Vue> const vue =
      base->OpenSQL(L"SELECT DISTINCT numero FROM exp.ot WHERE id IN (SELECT idot FROM conteneur WHERE numero = " +
                    texteSQL(*base, numeroColis) + L");");
  if (vue->NombreLignes() <= 0) return false;
  numero = vue->ValeurColonne(L"numero").Chaine();
  return true;
}

void um::eraseListe(boost::shared_ptr<bd::Sgbd> const& base, metier::ListeObjets const& ums) {
  if (ums.empty()) return;
  base->ExecSQL(L"DELETE FROM exp.um WHERE id IN (" + listeIds(ums) + L");");
}

std::wstring um::requetePoids(long long id, int poids) {
  return L"UPDATE exp.um SET poids = " + std::to_wstring(poids) + L" WHERE id = " + std::to_wstring(id) + L";";
}

std::wstring um::requeteMarchandise(long long id, std::wstring const& marchandiseEchappee) {
  return L"UPDATE exp.um SET marchandise = '" + marchandiseEchappee + L"' WHERE id = " + std::to_wstring(id) + L";";
}

void um::corrigePoids(metier::ListeObjets const& ums, int poids) {
  if (ums.empty()) return;
  std::wstring script;
  for (auto const& unite : ums) script += requetePoids(bd::EntierSQL(unite->get(L"id")), poids) + L"\n";
  ums.front()->getBase()->ExecSQL(script);
}

void um::corrigeMarchandise(metier::ListeObjets const& ums, std::wstring const& marchandise) {
  if (ums.empty()) return;
  std::wstring script;
  for (auto const& unite : ums) {
    script +=
        requeteMarchandise(bd::EntierSQL(unite->get(L"id")), unite->getBase()->EchappeChaine(marchandise)) + L"\n";
  }
  ums.front()->getBase()->ExecSQL(script);
}

std::map<int, metier::ListeObjets> um::umPourInovert(metier::ListeObjets const& ots) {
  std::map<int, metier::ListeObjets> parOrdre;
  if (ots.empty()) return parOrdre;
  metier::ListeObjets const ums =
      charge(ots.front()->getBase(), L"SELECT idot, codebarres, marchandise, poids FROM exp.um WHERE idot IN (" +
                                         listeIds(ots) + L") ORDER BY id");
  for (auto const& unite : ums) parOrdre[ordreDe(*unite)].push_back(unite);
  return parOrdre;
}

}  // namespace zyl::quirel::exp
