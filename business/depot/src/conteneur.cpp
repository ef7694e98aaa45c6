/*
 * Loads, numbers and corrects parcels of the conteneur table. The Liste overloads read
 * vueconteneur either for a set of notes or for one number, and set a position and a count on each
 * parcel of a note. Weight and goods corrections each send one script for all the parcels passed;
 * weight scripts end with one modificationpoids call per note touched. CreeChampsCalcules derives
 * the department, a tracking image name and a weight text from the loaded fields.
 */
#include "zyl/dossan/conteneur.h"

#include <cstddef>
#include <set>

#include "sql.h"
#include "zyl/bd/Sgbd.h"
#include "zyl/bd/entiersql.h"

namespace zyl::dossan {

namespace {

using Colis = std::vector<boost::shared_ptr<conteneur>>;

Colis chargeColis(boost::shared_ptr<bd::Sgbd> const& base, std::wstring const& requete) {
  return metier::ChargeListeTypee<conteneur>(base, requete, nullptr);
}

void numeroteColis(conteneur& colis, std::size_t position, std::size_t nombre) {
  colis.set(L"position", Variant(static_cast<long long>(position)));
  colis.set(L"nbcolis", Variant(static_cast<long long>(nombre)));
}

// Parcels ordered by note: each run of one note's parcels is numbered 1..n
// and counted n.
void numeroteParNote(Colis const& liste) {
  // This relies on the list being sorted by idlv, as the query orders it; an unsorted list would
  // split one note into several runs. Example: idlv 7, 7, 9 gives positions 1 and 2 of 2, then 1
  // of 1.
  std::size_t debut = 0;
  while (debut < liste.size()) {
    long long const idlv = liste[debut]->get(L"idlv").Entier();
    std::size_t fin = debut + 1;
    while (fin < liste.size() && liste[fin]->get(L"idlv").Entier() == idlv) ++fin;
    for (std::size_t i = debut; i < fin; ++i) numeroteColis(*liste[i], i - debut + 1, fin - debut);
    debut = fin;
  }
}

std::wstring requetePoidsConstate(metier::Objet const& colis, int poids) {
  return L"UPDATE conteneur SET poidsconstate = " + std::to_wstring(poids) + L" WHERE id = " +
         bd::IdPourEcriture(colis, L"conteneur", L"corrigePoids") + L";";
}

// The text is escaped by the caller.
std::wstring requeteMarchandise(metier::Objet const& colis, std::wstring const& texte) {
  return L"UPDATE conteneur SET marchandise = '" + texte + L"' WHERE id = " +
         bd::IdPourEcriture(colis, L"conteneur", L"corrigeMarchandise") + L";";
}

// The weight updates, then the procedure once per note in the order the
// notes first appear: parcels of several notes corrected together leave
// none of them with stale totals.
template <class Poids>
void corrigePoidsObserves(metier::ListeObjets const& conteneurs, Poids&& poidsDe) {
  if (conteneurs.empty()) return;
  std::wstring script;
  std::wstring appels;
  std::set<long long> notes;
  for (std::size_t i = 0; i < conteneurs.size(); ++i) {
    script += requetePoidsConstate(*conteneurs[i], poidsDe(i)) + L"\n";
    Variant const idlv = conteneurs[i]->get(L"idlv");
    // insert reports true only the first time a note is seen, so each note gets one CALL, in the
    // order its notes first appear.
    if (notes.insert(bd::EntierSQL(idlv)).second) {
      appels += L"CALL modificationpoids(" + bd::LitteralEntier(idlv) + L");";
    }
  }
  // All weight updates come before the calls, so each procedure sees the new weights. The whole
  // script goes through the first parcel's connection, so every parcel must use that same
  // connection.
  conteneurs.front()->getBase()->ExecSQL(script + appels);
}

}  // namespace

conteneur::conteneur(boost::shared_ptr<bd::Sgbd> const& base, bool nouveau) : Objet(base, nouveau) {}

conteneur::~conteneur() = default;

std::vector<boost::shared_ptr<conteneur>> conteneur::Liste(boost::shared_ptr<bd::Sgbd> const& base,
                                                           metier::ListeObjets const& lvs) {
  // An empty list returns at once, without sending a query.
  if (lvs.empty()) return {};
  Colis liste = chargeColis(
      base, L"SELECT * FROM vueconteneur WHERE idlv IN (" + bd::ListeIds(lvs) + L") ORDER BY idlv ASC, id ASC;");
  numeroteParNote(liste);
  return liste;
}

std::vector<boost::shared_ptr<conteneur>> conteneur::Liste(boost::shared_ptr<bd::Sgbd> const& base,
                                                           std::wstring const& numero) {
  if (numero.empty()) return {};
  // The first character selects the search. 'L' is a note number, and its parcels are numbered
  // over the whole result. 'C' is a parcel number, returned without position or count. Any other
  // start returns an empty list.
  if (numero.front() == L'L') {
    Colis liste = chargeColis(
        base, L"SELECT * FROM vueconteneur WHERE lv_numero = " + sql::texte(*base, numero) + L" ORDER BY id ASC;");
    for (std::size_t i = 0; i < liste.size(); ++i) numeroteColis(*liste[i], i + 1, liste.size());
    return liste;
  }
  if (numero.front() == L'C') {
    return chargeColis(
        base, L"SELECT * FROM vueconteneur WHERE numero = " + sql::texte(*base, numero) + L" ORDER BY id ASC;");
  }
  return {};
}

void conteneur::corrigePoidsUnitaire(metier::ListeObjets const& conteneurs, int poids) {
  corrigePoidsObserves(conteneurs, [poids](std::size_t) { return poids; });
}

void conteneur::corrigePoidsTotal(metier::ListeObjets const& conteneurs, int total) {
  if (conteneurs.empty()) return;
  // In 64 bits: no list size narrows, and the quotient and remainder of an
  // int total fit back into an int.
  auto const n = static_cast<long long>(conteneurs.size());
  // Example: a total of 1000 over 3 parcels gives a quotient of 333 and a remainder of 1, so the
  // first parcel gets 334 and the others 333, which sum to 1000.
  int const quotient = static_cast<int>(total / n);
  int const reste = static_cast<int>(total % n);
  corrigePoidsObserves(conteneurs, [&](std::size_t i) { return i == 0 ? quotient + reste : quotient; });
}

void conteneur::corrigePoids(int poids) { getBase()->ExecSQL(requetePoidsConstate(*this, poids)); }

void conteneur::corrigeMarchandise(metier::ListeObjets const& conteneurs, std::wstring const& marchandise) {
  if (conteneurs.empty()) return;
  auto const base = conteneurs.front()->getBase();
  // The goods text is escaped once and reused in every statement.
  std::wstring const texte = base->EchappeChaine(marchandise);
  std::wstring script;
  for (auto const& colis : conteneurs) script += requeteMarchandise(*colis, texte) + L"\n";
  base->ExecSQL(script);
}

void conteneur::corrigeMarchandise(std::wstring const& marchandise) {
  getBase()->ExecSQL(requeteMarchandise(*this, getBase()->EchappeChaine(marchandise)));
}

bool conteneur::numeroLV(boost::shared_ptr<bd::Sgbd> const& base, std::wstring const& numero, std::wstring& numeroLV) {
  return sql::premierTexte(*base,
                           L"SELECT DISTINCT numero FROM lv WHERE id IN (SELECT idlv FROM conteneur WHERE numero = " +
                               sql::texte(*base, numero) + L");",
                           L"numero", numeroLV);
}

void conteneur::AffecteDateImpression(metier::ListeObjets const& conteneurs) {
  if (conteneurs.empty()) return;
  // NOW() takes the server's time, and every parcel in the call gets the same value.
  conteneurs.front()->getBase()->ExecSQL(L"UPDATE conteneur SET dateimpression = NOW() WHERE id IN (" +
                                         bd::ListeIds(conteneurs) + L");");
}

void conteneur::CreeChampsCalcules() {
  Objet::CreeChampsCalcules();
  // The department is the first two characters of the postal code, or the whole code when it is
  // shorter.
  champs[L"destinataire_departement"] = Variant(get(L"destinataire_codepostal").Chaine().substr(0, 2));

  Variant const trace = get(L"dernieretrace");
  std::wstring const code = trace.Chaine();
  std::wstring image;
  // A null trace gives no-traces, LIVCFM gives delivered, any other six-character code ending in
  // CFM gives in-delivery, and everything else gives the problem image. LIVCFM has to be tested
  // before the general CFM case.
  if (trace == Variant::VARNUL()) {
    image = L"conteneur_pasdetraces";
  } else if (code == L"LIVCFM") {
    image = L"conteneur_livré";
  } else if (code.size() == 6 && code.compare(3, 3, L"CFM") == 0) {
    image = L"conteneur_livraisonencours";
  } else {
    image = L"conteneur_livraisonpb";
  }
  champs[L"suiviimage"] = Variant(image);

  // A null numeric reads as 0.0, so a loaded parcel never has a null
  // weight in kg: its weight in grams, null until measured, tells whether
  // a weight was observed.
  std::wstring poids = L"Déclaré à " + get(L"poidsdeclareenkg").Chaine();
  Variant const constate = champExiste(L"poidsconstate") ? get(L"poidsconstate") : get(L"poidsconstateenkg");
  if (constate != Variant::VARNUL()) poids += L", constaté à " + get(L"poidsconstateenkg").Chaine();
  champs[L"poidsDeclareConstateEnKg"] = Variant(poids);
}

std::wstring conteneur::Label() const { return get(L"numero").Chaine(); }

std::wstring conteneur::NomType() const { return L""; }

}  // namespace zyl::dossan
