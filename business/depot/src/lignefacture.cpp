/*
 * Reads, groups and writes invoice lines of the facture schema. Liste reads the view for one lv,
 * and groupe merges repeated lines. Writes go through stored procedures rather than direct
 * statements. insert and update share the argument tail built by finAppel, so both procedures
 * receive reference, libelle, quantity and value in that order after their leading keys.
 */
#include "zyl/dossan/lignefacture.h"

#include <algorithm>

#include "pages.h"
#include "zyl/bd/Sgbd.h"
#include "zyl/bd/entiersql.h"
#include "zyl/log.h"

namespace zyl::dossan {

lignefacture::lignefacture(boost::shared_ptr<bd::Sgbd> const& base, bool nouveau) : Objet(base, nouveau) {}

lignefacture::~lignefacture() = default;

std::vector<boost::shared_ptr<lignefacture>> lignefacture::Liste(boost::shared_ptr<bd::Sgbd> const& base, int idlv,
                                                                 metier::tri::ClesTri const& tri) {
  std::wstring requete =
      L"SELECT * FROM facture.vuelignefacture WHERE facture.vuelignefacture.lv_id = " + std::to_wstring(idlv);
  // Without sort keys the lines come by libelle ascending; given keys pass through pages::cles.
  requete += tri.empty() ? std::wstring(L" ORDER BY libelle ASC;") : L" ORDER BY " + pages::cles(tri);
  return metier::ChargeListeTypee<lignefacture>(base, requete, nullptr);
}

// Each (lv, line) pair becomes one inner array, so {(4, 9), (4, 10)} is sent as '{{4, 9}, {4,
// 10}}'::INTEGER[]; an empty set still calls the procedure, with '{}'.
void lignefacture::eraseListe(boost::shared_ptr<bd::Sgbd> const& base, std::set<std::pair<int, int>> const& lignes) {
  std::wstring paires;
  for (auto const& [idlv, id] : lignes) {
    if (!paires.empty()) paires += L", ";
    paires += L"{" + std::to_wstring(idlv) + L", " + std::to_wstring(id) + L"}";
  }
  base->ExecSQL(L"CALL facture.suppression_lignefacture('{" + paires + L"}'::INTEGER[]);");
}

// Lines with the same libelle, reference and puht value form one group. The first line of each
// group is itself kept and changed, and its montantht becomes puht times quantite. Two lines at
// 2.50 with quantities 3 and 4 give one line of quantite 7 and montantht 17.50.
metier::ListeObjets lignefacture::groupe(metier::ListeObjets const& lignes) {
  metier::ListeObjets resultat;
  for (auto const& ligne : lignes) {
    std::wstring const libelle = ligne->get(L"libelle").Chaine();
    std::wstring const reference = ligne->get(L"reference").Chaine();
    money const puht = ligne->get(L"puht").Monnaie();
    log::debug(libelle + L" - " + puht.ToString());
    auto const groupe = std::find_if(resultat.begin(), resultat.end(), [&](auto const& g) {
      return g->get(L"libelle").Chaine() == libelle && g->get(L"reference").Chaine() == reference &&
             g->get(L"puht").Monnaie().Valeur() == puht.Valeur();
    });
    if (groupe == resultat.end()) {
      ligne->set(L"montantht", Variant(puht * static_cast<double>(ligne->get(L"quantite").Entier())));
      resultat.push_back(ligne);
    } else if ((*groupe)->get(L"reference").Chaine().find(L"FORFAIT") == std::wstring::npos) {
      // A flat rate counts once, however often it repeats.
      long long const quantite = (*groupe)->get(L"quantite").Entier() + ligne->get(L"quantite").Entier();
      (*groupe)->set(L"quantite", Variant(quantite));
      (*groupe)->set(L"montantht", Variant(puht * static_cast<double>(quantite)));
    }
  }
  return resultat;
}

// puht is turned into money when present and not null, so groupe can compare and multiply it
// through Monnaie.
void lignefacture::FixeTypeReels() {
  auto const puht = champs.find(L"puht");
  if (puht != champs.end() && puht->second != Variant::VARNUL()) puht->second.Convertit(Variant::tMonnaie);
}

std::wstring lignefacture::Label() const { return get(L"reference").Chaine(); }

std::wstring lignefacture::NomType() const { return L"lignefacture"; }

std::wstring lignefacture::finAppel() const {
  auto const base = getBase();
  // The value travels in hundredths whether the line holds money or a
  // floating amount; no value stays null.
  Variant const valeur = get(L"valeur");
  // A value of 12.34 travels as 1234; a null value is sent as the literal null.
  std::wstring const centiemes =
      valeur == Variant::VARNUL() ? std::wstring(L"null") : std::to_wstring(valeur.Monnaie().Valeur());
  return L", '" + base->EchappeChaine(get(L"reference").Chaine()) + L"'::character varying, '" +
         base->EchappeChaine(get(L"libelle").Chaine()) + L"'::character varying, " +
         bd::LitteralEntier(get(L"quantite")) + L", " + centiemes + L");";
}

int lignefacture::insert() {
  getBase()->ExecSQL(L"CALL facture.insere_lignefacture(" + bd::LitteralEntier(get(L"lv_id")) + finAppel());
  return 0;
}

void lignefacture::update() {
  // update differs from insert only by the line's id, placed between lv_id and the shared tail.
  std::wstring const id = bd::IdPourEcriture(*this, L"lignefacture", L"update");
  getBase()->ExecSQL(L"CALL facture.modification_lignefacture(" + bd::LitteralEntier(get(L"lv_id")) + L", " + id +
                     finAppel());
}

}  // namespace zyl::dossan
