/*
 * Manages the price entries of table valo.tarif. Liste reads the view valo.vuetarif under filters
 * on sender and reference. importe builds and inserts one entry per CSV row. The bulk operations
 * each send one statement on the ids of the entries given, through the first entry's connection.
 * Values are money counted in hundredths: the percentage change works on that count, and the
 * change by value multiplies by 100 first. Rounding checks the range and writes in a single
 * statement, so a price that falls out of range after rounding leaves every entry unchanged.
 */
#include "zyl/cobrel/tarif.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <ostream>
#include <sstream>

#include "zyl/bd/Sgbd.h"
#include "zyl/bd/Vue.h"
#include "zyl/bd/VueCSV.h"
#include "zyl/bd/entiersql.h"
#include "zyl/dossan/expediteur.h"
#include "zyl/except.h"
#include "zyl/importcsv.h"
#include "zyl/metier/ChargeListe.h"
#include "zyl/nombrecellule.h"

namespace zyl::dossan {

namespace {

// The shortest decimal text that reads back as the same double, with "."
// as the decimal point ("10", "2.5", "12345.67", "1234567").
std::wstring nombreSQL(double valeur) {
  // Infinity and NaN have no SQL numeric text, so they are refused before formatting.
  if (!std::isfinite(valeur)) throw except::ZYLException(L"Erreur", L"Valeur numérique incorrecte", L"");
  // With no precision given, to_chars writes the shortest text that reads back as the same value.
  // 512 chars hold the fixed form of any finite double, since its integer part has at most 309
  // digits.
  char texte[512];
  auto const [fin, erreur] = std::to_chars(texte, texte + sizeof texte, valeur, std::chars_format::fixed);
  if (erreur != std::errc()) throw except::ZYLException(L"Erreur", L"Valeur numérique incorrecte", L"");
  return std::wstring(texte, fin);
}

// One statement of a bulk change: the opening text, the entries' ids, ");\n".
void modifieEnMasse(tarif::Entrees const& entrees, std::wstring const& debut) {
  // An empty list sends nothing, which also keeps front() below from reading an empty vector.
  if (entrees.empty()) return;
  std::wstring const ids = bd::ListeIdsPourEcriture(entrees, L"tarif", L"modifieEnMasse");
  // The statement goes through the first entry's connection, whatever the connections of the other
  // entries.
  entrees.front()->getBase()->ExecSQL(debut + ids + L");\n");
}

}  // namespace

std::vector<boost::shared_ptr<tarif>> tarif::Liste(boost::shared_ptr<bd::Sgbd> const& base,
                                                   std::wstring const& expediteur, std::wstring const& reference,
                                                   metier::tri::ClesTri const& tri) {
  std::vector<std::wstring> conditions;
  if (!expediteur.empty())
    conditions.push_back(L"LOWER(vuetarif.expediteur) LIKE LOWER('%" + bd::MotifLike(*base, expediteur) + L"%')");
  if (!reference.empty())
    conditions.push_back(L"LOWER(reference) LIKE LOWER('%" + bd::MotifLike(*base, reference) + L"%')");
  std::wostringstream requete;
  requete << L"SELECT * FROM valo.vuetarif";
  // The first condition opens WHERE and each later one adds AND; with no filter there is no WHERE.
  for (std::size_t i = 0; i < conditions.size(); ++i) requete << (i == 0 ? L"\nWHERE " : L"\nAND ") << conditions[i];
  requete << L"\nORDER BY ";
  if (tri.empty())
    requete << L"expediteur ASC, reference ASC;";
  else
    requete << tri << L", id ASC;";
  return metier::ChargeListeTypee<tarif>(base, requete.str(), nullptr);
}

void tarif::importe(boost::shared_ptr<bd::Sgbd> const& base, bd::VueCSV const* vue, int& importees, int& rejetees,
                    std::wostream& fluxImportees, std::wostream& fluxRejetees, observateur*) {
  importcsv::Import const import(base, *vue, {L"reference", L"libelle", L"valeur", L"expediteur"},
                                 {{L"reference", {L"tarif", L"reference"}},
                                  {L"libelle", {L"tarif", L"libelle"}},
                                  {L"expediteur", {L"expediteur", L"nomcomplet"}}});
  importcsv::Parcours parcours;
  // Run once for each row of the file: it builds a new entry from the cells and inserts it at
  // once.
  parcours.ligne = [&] {
    tarif entree(base, true);
    entree.set(L"reference", import.coupe(import.texte(L"reference"), L"reference"));
    entree.set(L"libelle", import.coupe(import.texte(L"libelle"), L"libelle"));
    // A cell that nombreCellule cannot read gives a value of 0, not a rejected row.
    entree.set(L"valeur", money(nombreCellule(import.texte(L"valeur")).value_or(0.0)));
    std::wstring const nom = import.coupe(import.texte(L"expediteur"), L"expediteur");
    int const idexpediteur = expediteur::id(base, nom);
    // An id of 0 stands for a name that found no sender or several senders; the row fails and the
    // message carries the name.
    if (idexpediteur == 0)
      throw except::ZYLException(L"Erreur à l'importation", L"Expéditeur introuvable ou ambigu : " + nom, L"");
    entree.set(L"idexpediteur", idexpediteur);
    entree.insert();
  };
  // The price list reports no progress.
  import.parcourt(parcours, importees, rejetees, &fluxImportees, fluxRejetees, nullptr);
}

void tarif::augmentationParPourcentage(Entrees const& entrees, double pourcentage) {
  std::wstring const nombre = nombreSQL(pourcentage);
  // With 10 on a value of 1000 hundredths, the new value is 1000 + 1000 * 10/100 = 1100.
  modifieEnMasse(entrees, L" UPDATE valo.tarif SET valeur = valeur + valeur * " + nombre + L"/100  WHERE id IN (");
}

void tarif::augmentationParValeur(Entrees const& entrees, double valeur) {
  std::wstring const nombre = nombreSQL(valeur);
  // The value is given in whole units and scaled to hundredths, so 2.5 adds 250.
  modifieEnMasse(entrees, L" UPDATE valo.tarif SET valeur = valeur + " + nombre + L" *100 WHERE id IN (");
}

void tarif::arrondirValeur(Entrees const& entrees) {
  if (entrees.empty()) return;
  std::wstring const ids = bd::ListeIdsPourEcriture(entrees, L"tarif", L"arrondirValeur");
  // Rounded on the count of hundredths itself, to the ten (a numeric ROUND
  // takes halves away from zero): a division by 100 through a numeric keeps
  // 16 significant digits only. A price whose rounding lies beyond the
  // column (bigint) is given back by the statement, which then changes
  // nothing: the check and the change see the same rows.
  std::wstring const arrondi = L"ROUND(valeur::NUMERIC, -1)";
  // PostgreSQL runs the UPDATE in the data-modifying CTE even though the final SELECT does not
  // read it. The LIMIT 1 returns the first out-of-range price by id. For example, ROUND to -1
  // turns 12345 into 12350 and 12344 into 12340.
  boost::shared_ptr<bd::Vue> const hors = entrees.front()->getBase()->OpenSQL(
      L"WITH selection AS (SELECT id, valeur FROM valo.tarif WHERE id IN (" + ids +
      L")),\nhors AS (SELECT valeur FROM selection WHERE " + arrondi + L" NOT BETWEEN " +
      std::to_wstring(std::numeric_limits<std::int64_t>::min()) + L" AND " +
      std::to_wstring(std::numeric_limits<std::int64_t>::max()) +
      L" ORDER BY id LIMIT 1),\narrondis AS (UPDATE valo.tarif SET valeur = " + arrondi +
      L"::BIGINT WHERE id IN (SELECT id FROM selection) AND NOT EXISTS (SELECT FROM hors))\n"
      L"SELECT valeur FROM hors;\n");
  // No row means no price was out of range, so every selected price has been rounded.
  if (hors->NombreLignes() == 0) return;
  hors->Premier();
  throw except::ZYLException(
      L"Erreur", L"Prix hors limites une fois arrondi : " + money(hors->ValeurColonne(L"valeur").Entier()).ToStringEx(),
      L"");
}

void tarif::modifieTarif(Entrees const& entrees, money valeur) {
  // The money's count of hundredths is written as it stands.
  modifieEnMasse(entrees, L"UPDATE valo.tarif SET valeur = " + std::to_wstring(valeur.Valeur()) + L" WHERE id IN (");
}

void tarif::FixeTypeReels() {
  Objet::FixeTypeReels();
  champs[L"valeur"].Convertit(Variant::tMonnaie);
}

int tarif::insert() {
  // valeur is converted to money before its SQL text is taken.
  FixeTypeReels();
  getBase()->ExecSQL(L"INSERT INTO valo.tarif (reference, libelle, valeur, idexpediteur) VALUES (" +
                     get(L"reference").SQL() + L", " + get(L"libelle").SQL() + L", " + get(L"valeur").SQL() + L", " +
                     bd::LitteralEntier(get(L"idexpediteur")) + L");");
  // The new key is not read back.
  return 0;
}

void tarif::update() {
  std::wstring const id = bd::IdPourEcriture(*this, L"tarif", L"update");
  FixeTypeReels();
  getBase()->ExecSQL(L"UPDATE valo.tarif SET reference = " + get(L"reference").SQL() + L", libelle = " +
                     get(L"libelle").SQL() + L", valeur = " + get(L"valeur").SQL() + L", idexpediteur = " +
                     bd::LitteralEntier(get(L"idexpediteur")) + L" WHERE id = " + id + L";");
}

void tarif::erase() {
  getBase()->ExecSQL(L"DELETE FROM valo.tarif WHERE id = " + bd::IdPourEcriture(*this, L"tarif", L"erase") + L";");
}

}  // namespace zyl::dossan
