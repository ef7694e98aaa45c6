/*
 * Builds the SQL of the tracking reports from their filters and opens each as a view on the given
 * connection. Each function assembles one statement as text and returns what OpenSQL gives. Date
 * bounds go in through PourSQL, exact names through sql::litteral and LIKE substrings through
 * bd::MotifLike. No state is kept between calls. The statements rely on PostgreSQL forms: casts
 * with ::, FILTER, string_agg and window sums.
 */
#include "zyl/govane/rapports.h"

#include "sql.h"
#include "zyl/bd/Sgbd.h"
#include "zyl/bd/Vue.h"

namespace zyl::govane {

// Counts the reports of each actor between the two dates, busiest first (column 2 is the count).
// An empty type keeps every report. Otherwise the type may appear anywhere in situation followed
// by justification, so "LIV" matches the pair LIV/CFM and "LIVCFM" matches only that pair.
boost::shared_ptr<bd::Vue> vuerapportacteur(boost::shared_ptr<bd::Sgbd> const& base, datetime const& de,
                                            datetime const& a, std::wstring const& type) {
  std::wstring texte = L"SELECT acteurstatique.nom, COUNT(*) nbtraces FROM tracereport"
                       L"\nJOIN acteurstatique ON acteurstatique.id = tracereport.idacteur"
                       L"\nWHERE tracereport.date BETWEEN " +
                       de.PourSQL() + L" AND " + a.PourSQL();
  if (!type.empty()) {
    texte += L"\nAND tracereport.situation || tracereport.justification LIKE '%" + bd::MotifLike(*base, type) + L"%'";
  }
  texte += L"\nGROUP BY acteurstatique.nom ORDER BY 2 DESC";
  return base->OpenSQL(texte);
}

// Gives one row per round and actor for the notes closed between the dates. Each row holds the
// actor's count of LIV/CFM reports, the round's total and the share with two decimals. The right
// outer join keeps notes with no report, and each such note counts once under 'non scanné'.
boost::shared_ptr<bd::Vue> vuerapportlivraison(boost::shared_ptr<bd::Sgbd> const& base, datetime const& de,
                                               datetime const& a) {
  // The event condition stays in the WHERE of the outer joins: a note whose
  // only reports are of other kinds drops out of the report.
  return base->OpenSQL(
      L"WITH tournee AS\n"
      L"(\n"
      L"\tSELECT tourneestatique.nom AS nomtournee, COALESCE(acteurstatique.nom, 'non scanné') nomacteurlivraison, "
      L"COUNT(*) nb FROM tracereport\n"
      L"\tRIGHT OUTER JOIN lv ON lv.id = tracereport.idlv\n"
      L"\tJOIN tourneestatique ON tourneestatique.id = lv.idtournee\n"
      L"\tLEFT OUTER JOIN acteurstatique ON acteurstatique.id = tracereport.idacteur\n"
      L"\tWHERE lv.datecloture BETWEEN " +
      de.PourSQL() + L" AND " + a.PourSQL() +
      L"\nAND ((tracereport.situation = 'LIV' AND tracereport.justification = 'CFM') OR tracereport.id IS NULL)"
      L"\tGROUP BY 1, 2\n"
      L"\tORDER BY 1\n"
      L")\n"
      L"SELECT nomtournee, 'Acteur ' || nomacteurlivraison || ' : ' || nb || ' / ' || SUM(nb) OVER (PARTITION BY "
      L"nomtournee) || ' (' || (nb / SUM(nb) OVER (PARTITION BY nomtournee) * 100)::numeric(10, 2) || ' %)' livreur "
      L"FROM tournee");
}

boost::shared_ptr<bd::Vue> vuerapportqualitelivraison(boost::shared_ptr<bd::Sgbd> const& base,
                                                      std::wstring const& expediteur, datetime const& de,
                                                      datetime const& a) {
  // Gives, per lot number and closure date of closed notes, the number of containers and how many
  // have at least one LIV/CFM trace. EXISTS yields one flag per container, so a container scanned
  // several times counts once.
  std::wstring texte =
      L"WITH conteneurLIVCFM AS ("
      L"\nSELECT conteneur.id, numerolot, datecloture, EXISTS(SELECT * FROM trace WHERE idconteneur = conteneur.id "
      L"AND trace.situation = 'LIV' AND trace.justification = 'CFM') LIVCFM"
      L"\nFROM conteneur"
      L"\nJOIN lv ON lv.id = conteneur.idlv"
      L"\nWHERE lv.datecloture IS NOT NULL"
      L"\nAND lv.datecloture BETWEEN " +
      de.PourSQL() + L" AND " + a.PourSQL();
  // Every sender of that name: several senders may share one.
  if (!expediteur.empty()) {
    // The name must match whole, where vuerapportramasse matches a substring.
    texte += L"\nAND idexpediteur IN (SELECT idtiers FROM expediteur WHERE nomcomplet = " +
             sql::litteral(*base, expediteur) + L")";
  }
  texte +=
      L"\n) SELECT numerolot consignation, datecloture, count(*) total, count(*) FILTER (WHERE livcfm) livcfm FROM "
      L"conteneurLIVCFM"
      L"\nGROUP BY numerolot, datecloture"
      L"\nORDER BY datecloture ASC";
  return base->OpenSQL(texte);
}

boost::shared_ptr<bd::Vue> vuerapportramasse(boost::shared_ptr<bd::Sgbd> const& base, std::wstring const& expediteur,
                                             datetime const& de, datetime const& a) {
  // Gives, per sender and closure date, the containers, those joined to an ECH/CFM trace, and
  // their rounded percentage (3 of 4 gives 75). It also lists the distinct names of the actors who
  // scanned them. A container whose only traces are of other kinds drops out, since the WHERE
  // rejects all its joined rows.
  std::wstring texte =
      L"SELECT expediteur.nomcomplet AS expediteur_nomcomplet, datecloture, COUNT(*) AS nbcolis, COUNT(trace.id) AS "
      L"nbcolisscannes, "
      L"\nROUND(COUNT(trace.id)::float * 100 / COUNT (*))::integer AS pourcentage, string_agg(DISTINCT "
      L"acteurstatique.nom, ', ') as acteurs FROM lv"
      L"\nJOIN expediteur ON expediteur.idtiers = lv.idexpediteur"
      L"\nJOIN conteneur ON conteneur.idlv = lv.id"
      L"\nLEFT OUTER JOIN trace ON trace.idconteneur = conteneur.id"
      L"\nLEFT OUTER JOIN acteurstatique ON acteurstatique.id = trace.idacteur"
      L"\nWHERE lv.datecloture IS NOT NULL"
      L"\nAND lv.datecloture BETWEEN " +
      de.PourSQL() + L" AND " + a.PourSQL();
  if (!expediteur.empty()) texte += L"\nAND expediteur.nomcomplet LIKE '%" + bd::MotifLike(*base, expediteur) + L"%'";
  texte +=
      L"\nAND ((trace.situation = 'ECH' AND trace.justification = 'CFM') OR trace.id IS NULL)"
      L"\nGROUP BY expediteur.nomcomplet, datecloture ORDER BY datecloture DESC";
  return base->OpenSQL(texte);
}

namespace pointage {

boost::shared_ptr<bd::Vue> vuerapportConsignation(boost::shared_ptr<bd::Sgbd> const& base,
                                                  std::wstring const& numeroLot, std::wstring const& situation) {
  // The first column is true for a container without trace, so ORDER BY 1 DESC lists the unscanned
  // ones first. The weight is the declared one, else the measured one, divided by 1000 with three
  // decimals: 1250 gives "1.250 kg".
  std::wstring texte =
      L"SELECT trace.id IS NULL, lv.numero numerolv, lv.referenceinovert, conteneur.*, trace.*, acteurstatique.*, "
      L"adressestatique.nom || ' - ' || adressestatique.ville AS destinataire, \n"
      L"adressestatique.ligne1 AS destinataire_ligne1, \n"
      L"(COALESCE(conteneur.poidsdeclare, conteneur.poidsconstate)::double precision / 1000)::numeric(10, 3)::text "
      L"|| ' kg' AS poidsenkg,\n"
      L"lv.numerolot, expediteur.nomcomplet,\n"
      L"array_to_string(ARRAY(SELECT DISTINCT commande.reference FROM commande WHERE commande.idlv = lv.id), ', ') "
      L"AS references\n"
      L"FROM lv\n"
      L"JOIN expediteur ON expediteur.idtiers = lv.idexpediteur\n"
      L"JOIN conteneur ON conteneur.idlv = lv.id\n"
      L"JOIN adressestatique ON adressestatique.id = lv.idadressedestination\n"
      L"LEFT JOIN trace ON trace.idconteneur = conteneur.id";
  // The situation goes into the join's ON clause, so a container with no trace of that situation
  // still appears, with null trace columns.
  if (!situation.empty()) texte += L"\nAND trace.situation = " + sql::litteral(*base, situation);
  // NOT EXISTS keeps, for each container, only its trace with the latest datesaisie; with a
  // situation, only later traces of that situation hide it. For a container without trace,
  // trace.id is null, no t2 compares true and the row stays.
  texte +=
      L"\nLEFT JOIN acteurstatique ON acteurstatique.id = trace.idacteur"
      L"\nWHERE NOT EXISTS (SELECT * FROM trace t2 WHERE t2.id <> trace.id AND t2.idconteneur = trace.idconteneur "
      L"AND t2.datesaisie > trace.datesaisie";
  if (!situation.empty()) texte += L" AND t2.situation = trace.situation";
  texte += L")\nAND numerolot = " + sql::litteral(*base, numeroLot) + L" ORDER BY 1 DESC, lv.id;\n";
  return base->OpenSQL(texte);
}

boost::shared_ptr<bd::Vue> vuerapportSousTraitance(boost::shared_ptr<bd::Sgbd> const& base,
                                                   std::wstring const& numero, std::wstring const& situation) {
  std::wstring texte =
      L"SELECT lv.numero numerolv, lv.referenceinovert, conteneur.*, trace.*, acteurstatique.*, "
      L"adressestatique.nom || ' - ' || adressestatique.ville AS destinataire, \n"
      L"(COALESCE(conteneur.poidsdeclare, conteneur.poidsconstate)::double precision / 1000)::numeric(10, 3)::text "
      L"|| ' kg' AS poidsenkg,\n"
      L"lv.numerolot, expediteur.nomcomplet,\n";
  wchar_t const* const parties[] = {L"emetteur", L"recepteur"};
  wchar_t const* const colonnes[] = {L"id",    L"qualifiant", L"siren",    L"siret", L"nom1", L"adresseligne1",
                                     L"adresseligne2", L"codepostal", L"ville", L"pays"};
  // Each party column is aliased as party_column, as in "emetteur.siren AS emetteur_siren,\n". The
  // last one, recepteur.pays, ends with "\n," before soustraitance.numero, so no comma is left
  // dangling.
  for (wchar_t const* partie : parties) {
    for (wchar_t const* colonne : colonnes) {
      texte += std::wstring(partie) + L"." + colonne + L" AS " + partie + L"_" + colonne;
      bool const dernier = std::wstring(partie) == L"recepteur" && std::wstring(colonne) == L"pays";
      texte += dernier ? L"\n," : L",\n";
    }
  }
  texte += L"soustraitance.numero AS soustraitance_numero\n"
           L"FROM lv\n"
           L"JOIN soustraitance ON soustraitance.id = lv.idsoustraitance\n"
           L"JOIN intervenant emetteur ON emetteur.id = soustraitance.idemetteur\n"
           L"JOIN intervenant recepteur ON recepteur.id = soustraitance.idrecepteur\n"
           L"JOIN expediteur ON expediteur.idtiers = lv.idexpediteur\n"
           L"JOIN conteneur ON conteneur.idlv = lv.id\n"
           L"JOIN adressestatique ON adressestatique.id = lv.idadressedestination\n"
           L"LEFT JOIN trace ON trace.idconteneur = conteneur.id AND trace.situation = " +
           sql::litteral(*base, situation) +
           L"\n"
           L"LEFT JOIN acteurstatique ON acteurstatique.id = trace.idacteur\n"
           L"WHERE soustraitance.numero = " +
           sql::litteral(*base, numero) + L" ORDER BY lv.id;\n";
  return base->OpenSQL(texte);
}

}  // namespace pointage

}  // namespace zyl::govane
