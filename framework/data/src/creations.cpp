/*
 * Builds SQL fragments for PostgreSQL advisory locks held until the transaction ends, which guard
 * the creation of frozen addresses and flows, and takes them in advance. verrouille gathers every
 * key that a file's creations will need into one sorted list and locks it in that order, while
 * idFlux and cleInseree insert a row or read its existing id. Every argument named reference, nom,
 * libelle or impression is a SQL expression that is spliced in as given, not a value.
 */
#include "zyl/metier/creations.h"

#include <vector>

#include "zyl/bd/Sgbd.h"
#include "zyl/bd/Vue.h"
#include "zyl/except.h"

namespace zyl::metier::creations {

namespace {

// These are the lock spaces, passed as the first integer of the two-key lock, so address keys and
// flow keys never collide.
std::wstring const EspaceAdresses = L"hashtext('adressestatique')";
std::wstring const EspaceFlux = L"hashtext('fluxstatique')";

// The unit separator 0x1F keeps ("ab","c") apart from ("a","bc"). The mask & 1023 keeps 1024 keys,
// so unrelated pairs may share a lock.
std::wstring cleAdresse(std::wstring const& reference, std::wstring const& nom) {
  return L"hashtext(" + reference + L" || E'\\x1f' || " + nom + L") & 1023";
}

}  // namespace

std::wstring verrouAdresse(std::wstring const& reference, std::wstring const& nom) {
  return L"pg_advisory_xact_lock(" + EspaceAdresses + L", " + cleAdresse(reference, nom) + L")";
}

// This returns false at once when another transaction holds the key, instead of waiting for it.
std::wstring essaiVerrouAdresse(std::wstring const& reference, std::wstring const& nom) {
  return L"pg_try_advisory_xact_lock(" + EspaceAdresses + L", " + cleAdresse(reference, nom) + L")";
}

std::wstring verrouFlux(std::wstring const& libelle) {
  return L"pg_advisory_xact_lock(" + EspaceFlux + L", hashtext(" + libelle + L"))";
}

std::wstring fluxAbsent(std::wstring const& libelle, std::wstring const& impression) {
  // Compared as text: a printing that is no value of the type is absent
  // rather than an error here; its row is refused in its turn.
  return L"NOT EXISTS (SELECT 1 FROM fluxstatique x WHERE x.libelle = " + libelle +
         L" AND x.impression::text = (" + impression + L")::text)";
}

// Outside a transaction a transaction-scoped lock would end with its own statement, so there is
// nothing to hold.
void verrouille(bd::Sgbd const& base, Creations const& creations) {
  if (!base.EnTransaction()) return;
  if (creations.adresses.empty() && creations.adressesFigees.empty() && creations.flux.empty()) return;
  // These are 15 parallel arrays, bound as $1 to $15: 2 for addresses, 11 for frozen address texts
  // and 2 for flows.
  std::vector<std::wstring> colonnes[2 + 11 + 2];
  for (auto const& [reference, nom] : creations.adresses) {
    colonnes[0].push_back(reference);
    colonnes[1].push_back(nom);
  }
  // The order must match a(r, n, l1, …, l) in the query. The tag is not carried, and the query
  // compares it to ''.
  for (adresses::Textes const& a : creations.adressesFigees) {
    std::size_t i = 2;
    for (std::wstring const* texte : {&a.reference, &a.nom, &a.ligne1, &a.ligne2, &a.ligne3, &a.ligne4,
                                      &a.codepostal, &a.ville, &a.pays, &a.telephone, &a.libelle})
      colonnes[i++].push_back(*texte);
  }
  for (auto const& [libelle, impression] : creations.flux) {
    colonnes[13].push_back(libelle);
    colonnes[14].push_back(impression);
  }
  bd::Parametres valeurs;
  for (auto const& colonne : colonnes) valeurs.push_back(bd::TableauTexte(colonne));
  // UNION drops duplicate keys. ORDER BY 1, 2 makes every transaction lock in the same order, so
  // two imports cannot each hold what the other waits for. Rows that already exist get no lock,
  // but plain addresses are always locked.
  boost::shared_ptr<bd::Vue> const cles = base.OpenPrepare(
      L"SELECT " + EspaceAdresses + L" AS espace, " + cleAdresse(L"a.r", L"a.n") +
          L" AS cle FROM unnest($1::text[], $2::text[]) AS a(r, n)\n"
          L"UNION SELECT " + EspaceAdresses + L", " + cleAdresse(L"a.r", L"a.n") +
          L" FROM unnest($3::text[], $4::text[], $5::text[], $6::text[], $7::text[], $8::text[], $9::text[],\n"
          L"              $10::text[], $11::text[], $12::text[], $13::text[])\n"
          L"    AS a(r, n, l1, l2, l3, l4, cp, v, p, t, l)\n"
          L"  WHERE NOT EXISTS (SELECT 1 FROM adressestatique x WHERE x.reference = a.r AND x.nom = a.n\n"
          L"    AND x.ligne1 = a.l1 AND x.ligne2 = a.l2 AND x.ligne3 = a.l3 AND x.ligne4 = a.l4\n"
          L"    AND x.codepostal = a.cp AND x.ville = a.v AND x.pays = a.p AND x.tag = ''\n"
          L"    AND x.telephone = a.t AND x.libelle = a.l)\n"
          L"UNION SELECT " + EspaceFlux + L", hashtext(f.l) FROM unnest($14::text[], $15::text[]) AS f(l, i)\n"
          L"  WHERE " + fluxAbsent(L"f.l", L"f.i") + L"\n"
          L"ORDER BY 1, 2",
      valeurs);
  // All locks go in one script, one statement per key. The script is empty when nothing is to be
  // created.
  std::wstring script;
  for (cles->Premier(); !cles->EstFini(); cles->Suivant()) {
    script += L"SELECT pg_advisory_xact_lock(" + std::to_wstring(cles->ValeurColonne(L"espace").Entier()) + L", " +
              std::to_wstring(cles->ValeurColonne(L"cle").Entier()) + L");\n";
  }
  if (!script.empty()) base.ExecSQL(script);
}

// Here $1 is libelle and $2 is impression. The new id comes first, else the existing one, and
// LIMIT 1 keeps one.
int idFlux(bd::Sgbd const& base, std::wstring const& libelle, std::wstring const& impression) {
  std::wstring const recherche =
      L"SELECT id FROM fluxstatique WHERE libelle = $1::text AND impression = $2::impression";
  // The lock only while the flow is still to insert: an existing one is
  // only read.
  return cleInseree(base,
                    L"WITH verrou AS MATERIALIZED (SELECT " + verrouFlux(L"$1::text") + L" WHERE " +
                        fluxAbsent(L"$1::text", L"$2::impression") +
                        L"), nouveau AS (INSERT INTO fluxstatique(libelle, impression) SELECT $1::text, "
                        L"$2::impression FROM verrou ON CONFLICT DO NOTHING RETURNING id) SELECT id FROM nouveau "
                        L"UNION ALL " +
                        recherche + L" LIMIT 1",
                    recherche, {libelle, impression}, L"Flux figé introuvable après insertion");
}

int cleInseree(bd::Sgbd const& base, std::wstring const& insertion, std::wstring const& recherche,
               bd::Parametres const& valeurs, std::wstring const& introuvable) {
  auto vue = base.OpenPrepare(insertion, valeurs);
  // The search runs as a statement of its own, so it can find a row that the insertion neither
  // inserted nor returned.
  if (vue->NombreLignes() == 0) vue = base.OpenPrepare(recherche, valeurs);
  if (vue->NombreLignes() == 0) throw except::ZYLException(L"Erreur", introuvable, L"");
  vue->Premier();
  return static_cast<int>(vue->ValeurColonne(0).Entier());
}

}  // namespace zyl::metier::creations
