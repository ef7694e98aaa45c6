/*
 * Reads and updates soustraitance rows and passes work to the procedures send_scontr and
 * send_pickup. Liste and ListeAImprimer build a SELECT on vuesoustraitance and load typed objects
 * through ChargeListeTypee. The print-date methods stamp dateimpression on soustraitance rows and
 * on the lv rows that point to them. soustraite and renvoieEDI sort their input into groups and
 * run each group's CALL text through ExecSQLDansTransaction.
 */
#include "zyl/dossan/soustraitance.h"

#include <map>
#include <sstream>

#include "sql.h"
#include "zyl/bd/Sgbd.h"
#include "zyl/bd/Vue.h"
#include "zyl/bd/entiersql.h"
#include "zyl/metier/ChargeListe.h"
#include "zyl/stringutils.h"

namespace zyl::dossan {

namespace {

// One element of a text array literal: between double quotes, with a
// backslash before any double quote or backslash, so that a comma or a
// brace inside a number stays in the element.
std::wstring elementTableau(std::wstring const& texte) {
  // A backslash goes before each double quote or backslash, so the number A"1 becomes the element
  // "A\"1". The number 12,3 becomes "12,3", one element and not two.
  std::wstring element = L"\"";
  for (wchar_t const c : texte) {
    if (c == L'"' || c == L'\\') element += L'\\';
    element += c;
  }
  return element + L"\"";
}

// '{"n1", "n2"}'::CHARACTER VARYING[], the whole literal escaped.
std::wstring tableauNumeros(bd::Sgbd& base, std::vector<boost::shared_ptr<metier::Objet>> const& soustraitances) {
  std::wstring elements;
  for (auto const& s : soustraitances) {
    if (!elements.empty()) elements += L", ";
    elements += elementTableau(s->get(L"numero").Chaine());
  }
  // The backslashes from elementTableau are array-literal escapes inside the SQL string;
  // EchappeChaine then escapes the whole literal for the SQL apostrophes. The numbers 10 and 11
  // give {"10", "11"} before that escaping, and an empty list gives {}.
  return L"'" + base.EchappeChaine(L"{" + elements + L"}") + L"'::CHARACTER VARYING[]";
}

}  // namespace

soustraitance::soustraitance(boost::shared_ptr<bd::Sgbd> const& base, bool nouveau) : Objet(base, nouveau) {}

soustraitance::~soustraitance() = default;

std::vector<boost::shared_ptr<soustraitance>> soustraitance::Liste(boost::shared_ptr<bd::Sgbd> const& base,
                                                                   datetime const& du, datetime const& au,
                                                                   std::wstring const& recepteur,
                                                                   std::wstring const& tournee,
                                                                   metier::tri::ClesTri const& tri) {
  std::vector<std::wstring> conditions;
  // Only au gives an upper bound, only du gives a lower bound, and both give an inclusive BETWEEN.
  // With neither date, there is no date condition at all.
  if (du.EstNulle() && !au.EstNulle()) {
    conditions.push_back(L"datedepart <= " + au.PourSQL());
  } else if (!du.EstNulle() && au.EstNulle()) {
    conditions.push_back(L"datedepart >= " + du.PourSQL());
  } else if (!du.EstNulle()) {
    conditions.push_back(L"datedepart BETWEEN " + du.PourSQL() + L" AND " + au.PourSQL());
  }
  // "%" and "_" stay wildcards.
  auto const contient = [&](wchar_t const* colonne, std::wstring const& filtre) {
    conditions.push_back(std::wstring(L"LOWER(") + colonne + L") LIKE '%" +
                         bd::MotifLike(*base, StringUtils::LowerString(filtre)) + L"%'");
  };
  if (!recepteur.empty()) contient(L"recepteur_nom1", recepteur);
  if (!tournee.empty()) contient(L"tournee", tournee);

  std::wostringstream requete;
  requete << L"SELECT * FROM vuesoustraitance";
  // The same joining as pages::where: WHERE before the first condition and AND before each later
  // one.
  for (std::size_t i = 0; i < conditions.size(); ++i) requete << (i == 0 ? L"\nWHERE " : L"\nAND ") << conditions[i];
  requete << L"\n";
  // The keys are written by operator<<; an empty key list adds no ORDER BY.
  if (!tri.empty()) requete << L"\nORDER BY " << tri;
  return metier::ChargeListeTypee<soustraitance>(base, requete.str(), nullptr);
}

std::vector<boost::shared_ptr<soustraitance>> soustraitance::ListeAImprimer(boost::shared_ptr<bd::Sgbd> const& base) {
  return metier::ChargeListeTypee<soustraitance>(base, L"SELECT * FROM vuesoustraitance WHERE dateimpression IS NULL",
                                                 nullptr);
}

void soustraitance::setDateImpressionMaintenant(boost::shared_ptr<bd::Sgbd> const& base,
                                                std::set<unsigned int> const& ids) {
  // An empty set returns before any SQL is built.
  if (ids.empty()) return;
  std::wstring const liste = L"(" + sql::ids(ids) + L")";
  // Both updates go in one text. The soustraitance rows get NOW() even if they were printed
  // before, while their lv rows get it only where dateimpression is still NULL.
  base->ExecSQL(L"UPDATE soustraitance SET dateimpression = NOW() WHERE id IN " + liste +
                L";\nUPDATE lv SET dateimpression = NOW() WHERE dateimpression IS NULL AND idsoustraitance IN " +
                liste + L";");
}

bool soustraitance::reserveImpression(boost::shared_ptr<bd::Sgbd> const& base, unsigned int id) {
  std::wstring const cle = std::to_wstring(id);
  // The conditional UPDATE with RETURNING acts as a test-and-set: only an update that finds
  // dateimpression still NULL returns a row and so returns true. false means the row was already
  // printed or the id does not exist.
  if (base->OpenSQL(L"UPDATE soustraitance SET dateimpression = NOW() WHERE id = " + cle +
                    L" AND dateimpression IS NULL RETURNING id;")
          ->NombreLignes() == 0)
    return false;
  base->ExecSQL(L"UPDATE lv SET dateimpression = NOW() WHERE dateimpression IS NULL AND idsoustraitance = " + cle +
                L";");
  return true;
}

void soustraitance::soustraite(std::vector<boost::shared_ptr<metier::Objet>> const& lvs, int idrecepteur) {
  // An empty list returns early; this is also what makes the call to lvs.front() below valid.
  if (lvs.empty()) return;
  std::set<long long> livraisons;
  std::set<long long> enlevements;
  for (auto const& lv : lvs) {
    (lv->get(L"flux").Chaine() == L"Enlèvement" ? enlevements : livraisons).insert(bd::EntierSQL(lv->get(L"id")));
  }
  std::wstring const recepteur = std::to_wstring(idrecepteur);
  std::wstring texte;
  if (!livraisons.empty()) {
    // With ids 4 and 9 and recepteur 2, this gives CALL send_scontr('{4, 9}'::INTEGER[], 2);.
    texte += L"CALL send_scontr('{" + sql::ids(livraisons) + L"}'::INTEGER[], " + recepteur + L");\n";
  }
  if (!enlevements.empty()) {
    texte += L"CALL send_pickup('{" + sql::ids(enlevements) + L"}'::INTEGER[], " + recepteur + L");\n";
  }
  // Both CALLs, when present, go in one text on the first lv's connection, so all the lvs are
  // expected to share it.
  bd::ExecSQLDansTransaction(*lvs.front()->getBase(), texte);
}

void soustraitance::renvoieEDI(std::vector<boost::shared_ptr<metier::Objet>> const& soustraitances) {
  // The std::map groups Scontr rows by idrecepteur in ascending order. Each recepteur gets its own
  // CALL and its own ExecSQLDansTransaction.
  std::map<long long, std::vector<boost::shared_ptr<metier::Objet>>> parRecepteur;
  std::vector<boost::shared_ptr<metier::Objet>> enlevements;
  for (auto const& s : soustraitances) {
    std::wstring const type = s->get(L"type").Chaine();
    // Types other than Pickup and Scontr are skipped without notice.
    if (type == L"Pickup") {
      enlevements.push_back(s);
    } else if (type == L"Scontr") {
      parRecepteur[bd::EntierSQL(s->get(L"idrecepteur"))].push_back(s);
    }
  }
  for (auto const& [recepteur, groupe] : parRecepteur) {
    bd::Sgbd& base = *groupe.front()->getBase();
    bd::ExecSQLDansTransaction(
        base, L"CALL send_scontr(" + std::to_wstring(recepteur) + L", " + tableauNumeros(base, groupe) + L");\n");
  }
  if (!enlevements.empty()) {
    bd::Sgbd& base = *enlevements.front()->getBase();
    // The pickup CALL gets the numbers only, with no recepteur argument.
    bd::ExecSQLDansTransaction(base, L"CALL send_pickup(" + tableauNumeros(base, enlevements) + L");\n");
  }
}

std::wstring soustraitance::Label() const { return get(L"numero").Chaine(); }

std::wstring soustraitance::NomType() const { return L"soustraitance"; }

}  // namespace zyl::dossan
