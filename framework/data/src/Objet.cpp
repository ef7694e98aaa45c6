/*
 * Implements a business object whose fields, kept in a Champs, are loaded from a bd::Vue row and
 * written back as SQL text through its Sgbd. aEcrire holds the new mark and the names changed
 * since the last save. set, setValeur and FixeCle fill it, ChampsModifies picks the native fields
 * among those names, and Insert or Update writes them. Sauve and Supprime run their writes through
 * dansTransaction, then reset aEcrire. Loading merges into existing fields, or lays out an empty
 * object's fields from a shared DispositionChamps.
 */
#include "zyl/metier/Objet.h"

#include <algorithm>
#include <tuple>
#include <utility>

#include "zyl/bd/Sgbd.h"
#include "zyl/bd/Vue.h"
#include "zyl/bd/entiersql.h"
#include "zyl/log.h"
#include "zyl/stringutils.h"
#include "zyl/valeurphysique.h"

namespace zyl::metier {

namespace {

// Ends the transaction this object began after a failure; the first failure
// is the one that matters, so a failing rollback is only logged.
void annuleEnSilence(bd::Sgbd const& base) noexcept {
  try {
    base.Rollback();
  } catch (except::ZYLException const&) {
    // Already in the log.
  } catch (...) {
    log::warning(L"Échec de l'annulation de la transaction sur " + base.getNom());
  }
}

// The names every object knows, made once: a field looked up or created
// for each loaded row would otherwise find its shared name each time.
NomChamp const& nomCle() {
  static NomChamp const nom(L"cle");
  return nom;
}

NomChamp const& nomEstActif() {
  static NomChamp const nom(L"estactif");
  return nom;
}

NomChamp const& nomEstInactif() {
  static NomChamp const nom(L"estinactif");
  return nom;
}

// Whether a column before column i bears the name (case ignored).
bool nomDejaLu(bd::Vue const& vue, int i, std::wstring const& nom) {
  for (int j = 0; j < i; ++j) {
    if (StringUtils::EqualsIgnoreCase(vue.NomColonne(j), nom)) return true;
  }
  return false;
}

}  // namespace

Objet::Objet(boost::shared_ptr<bd::Sgbd> base, bool nouveau) : base(std::move(base)) {
  // Only a new object gets an aEcrire and default fields: a null key, active, and not inactive.
  if (nouveau) {
    aEcrire = std::make_unique<AEcrire>();
    aEcrire->nouveau = true;
    champs.emplace(nomCle(), Variant());
    champs.emplace(nomEstActif(), Variant(true));
    champs.emplace(nomEstInactif(), Variant(false));
  }
}

Objet::~Objet() = default;

void Objet::NomsChampsNatifs(std::vector<std::wstring>& noms) const {
  noms.emplace_back(L"cle");
  noms.emplace_back(L"estactif");
}

int Objet::Cle() const {
  auto const trouve = champs.find(nomCle());
  // An object without a key field reads as key 0.
  if (trouve == champs.end()) return 0;
  return static_cast<int>(trouve->second.Entier());
}

std::set<std::wstring> Objet::NomsChampsExport() const { return NomsChamps(); }

Variant Objet::get(std::wstring const& nom) const {
  auto const trouve = champs.find(nom);
  if (trouve != champs.end()) return trouve->second;
  // A missing name is logged and read as a null Variant rather than refused.
  log::info(nom + L" n'a pas été trouvé");
  return Variant();
}

int Objet::largeurMax(std::wstring const& nom) { return base->largeurMax(NomType(), nom); }

void Objet::FixeCle() {
  // The key is fetched from the base only when the field holds no data, then marked changed so
  // Insert writes it; operator[] creates the field if it is missing.
  if (champs[nomCle()].DonneesPresentes()) return;
  int const cle = base->getCle(NomTable());
  champs[nomCle()] = Variant(cle);
  marqueModifie(L"cle");
}

void Objet::FixeTypeReels() { champs[nomEstActif()].Convertit(Variant::tBooleen); }

std::wstring Objet::litteral(Variant const& valeur) const {
  // Strings are quoted and escaped by the base, and other types use their own SQL form.
  if (valeur.TypeReel() == Variant::tChaine) return L"'" + base->EchappeChaine(valeur.Chaine()) + L"'";
  return valeur.SQL();
}

void Objet::Insert() {
  Champs aEcrire;
  ChampsModifies(aEcrire);
  // With no changed native field, no statement is sent.
  if (aEcrire.empty()) return;
  std::wstring noms;
  std::wstring valeurs;
  for (auto const& [nom, valeur] : aEcrire) {
    if (!noms.empty()) {
      noms += L", ";
      valeurs += L", ";
    }
    noms += nom;
    valeurs += litteral(valeur);
  }
  base->ExecSQL(L"INSERT INTO " + NomTable() + L"(" + noms + L") VALUES(" + valeurs + L");");
}

void Objet::Update() {
  Champs aEcrire;
  ChampsModifies(aEcrire);
  if (aEcrire.empty()) return;
  std::wstring affectations;
  for (auto const& [nom, valeur] : aEcrire) {
    if (!affectations.empty()) affectations += L", ";
    affectations += nom.texte() + L" = " + litteral(valeur);
  }
  base->ExecSQL(L"UPDATE " + NomTable() + L" SET " + affectations + L"\nWHERE cle =" +
                bd::IdPourEcriture(*this, NomType(), L"Update", nomCle().texte()) + L";");
}

void Objet::Delete() {
  base->ExecSQL(L"DELETE FROM " + NomTable() + L" WHERE cle=" +
                bd::IdPourEcriture(*this, NomType(), L"Delete", nomCle().texte()) + L";");
}

void Objet::ChampsModifies(Champs& resultat) {
  std::vector<std::wstring> natifs;
  NomsChampsNatifs(natifs);
  for (std::wstring const& nom : natifs) {
    // Only names listed by NomsChampsNatifs are written, so estinactif never is; operator[]
    // creates a missing field as null.
    if (EstModifie(nom)) resultat[nom] = champs[nom];
  }
}

void Objet::LitChampsNatifs(bd::Vue*) {}

void Objet::LitChampsLies(bd::Vue*) {}

void Objet::CreeChampsCalcules() {
  // Derived from estactif each time and never marked changed.
  bool const inactif = !champs[nomEstActif()].Booleen();
  auto const [champ, cree] = champs.try_emplace(nomEstInactif(), inactif);
  // try_emplace does not overwrite, so an existing field is assigned explicitly.
  if (!cree) champ->second = Variant(inactif);
}

void Objet::CreeLiensSerialisation() {}

void Objet::ValideContraintesMetier() const {}

void Objet::valide() const {}

std::wstring Objet::NomTable() const { return NomType(); }

int Objet::insert() { return 0; }

void Objet::update() {}

void Objet::erase() {}

// autre must not be null.
bool Objet::Compare(Objet const* autre) const { return Cle() == autre->Cle(); }

bool Objet::champExiste(std::wstring const& nom) const { return champs.count(nom) != 0; }

std::set<std::wstring> Objet::NomsChamps() const {
  std::set<std::wstring> noms;
  for (auto const& [nom, valeur] : champs) noms.insert(nom);
  return noms;
}

bool Objet::EstModifie(std::wstring const& nom) const { return aEcrire && aEcrire->modifies.count(nom) != 0; }

void Objet::marqueModifie(std::wstring const& nom) {
  if (!aEcrire) aEcrire = std::make_unique<AEcrire>();
  aEcrire->modifies.insert(nom);
}

void Objet::set(std::wstring const& nom, Variant const& valeur) {
  auto const trouve = champs.find(nom);
  if (trouve != champs.end()) {
    // Setting the same value changes nothing and marks nothing.
    if (trouve->second == valeur) return;
    trouve->second = valeur;
  } else {
    champs.emplace(nom, valeur);
  }
  marqueModifie(nom);
}

void Objet::set(std::wstring const& nom, Variant const& valeur, Variant::Type type) {
  Variant converti(valeur);
  converti.Convertit(type);
  set(nom, converti);
}

void Objet::setValeur(std::wstring const& nom, std::wstring const& texte) {
  auto const trouve = champs.find(nom);
  // Unlike set, this accepts only existing fields, and the text is stored as a string Variant.
  if (trouve == champs.end()) throw except::ZYLException(L"Mauvais nom de champ", nom, L"");
  Variant valeur(texte);
  if (trouve->second == valeur) return;
  trouve->second = std::move(valeur);
  marqueModifie(nom);
}

std::vector<int> Objet::OrdreColonnes(bd::Vue const& vue) {
  int const colonnes = vue.NombreColonnes();
  std::vector<std::wstring> noms;
  noms.reserve(static_cast<std::size_t>(std::max(colonnes, 0)));
  std::vector<int> ordre;
  ordre.reserve(noms.capacity());
  for (int i = 0; i < colonnes; ++i) {
    noms.push_back(vue.NomColonne(i));
    ordre.push_back(i);
  }
  // Stable, so that of several columns bearing one name the first comes
  // first and alone stays.
  LessIgnoreCase const avant;
  auto const nom = [&noms](int i) -> std::wstring const& { return noms[static_cast<std::size_t>(i)]; };
  // Column numbers are sorted by name, case ignored; e.g. columns Nom, cle, CLE give 1, 2, 0, and
  // unique then drops 2, leaving 1, 0.
  std::stable_sort(ordre.begin(), ordre.end(), [&](int a, int b) { return avant(nom(a), nom(b)); });
  ordre.erase(std::unique(ordre.begin(), ordre.end(),
                          [&](int a, int b) { return !avant(nom(a), nom(b)) && !avant(nom(b), nom(a)); }),
              ordre.end());
  return ordre;
}

void Objet::Charge(boost::shared_ptr<bd::Vue> vue) {
  if (champs.empty()) {
    // The view must not be null.
    Charge(*vue, ColonnesChargees(*vue));
  } else {
    // An object with fields takes the general way, which needs no order.
    Charge(*vue, std::vector<int>());
  }
}

void Objet::Charge(bd::Vue const& vue, std::vector<int> const& ordre) {
  if (!champs.empty()) {
    // Fields already there are kept. Where a name comes again (a join
    // repeating "cle"), the first column of that name gives the field: a
    // joined table's key must never replace the object's own, which a later
    // Sauve would then update. Names compare as fields do, case ignored.
    int const colonnes = vue.NombreColonnes();
    for (int i = 0; i < colonnes; ++i) {
      auto const [champ, cree] = champs.try_emplace(vue.NomColonne(i));
      // The value goes to a field this column created, or to an existing field no earlier column
      // matched; a repeated name is skipped.
      if (!cree && nomDejaLu(vue, i, champ->first)) continue;
      vue.LitColonne(i, champ->second);
    }
    FixeTypeReels();
    CreeChampsCalcules();
    return;
  }
  Colonnes colonnes;
  // An empty object gets these column numbers with their names, and its layout is made in the next
  // call.
  colonnes.numeros = ordre;
  colonnes.noms.reserve(ordre.size());
  for (int const i : ordre) colonnes.noms.emplace_back(vue.NomColonne(i));
  Charge(vue, colonnes);
}

namespace {

// The layout of the names (in field order, each once) and the place of
// each of them in it.
void dispose(Objet::Colonnes& colonnes, std::vector<NomChamp> noms) {
  colonnes.disposition = DispositionChamps::Cree(std::move(noms));
  colonnes.places.clear();
  colonnes.places.reserve(colonnes.noms.size());
  // places[k] is the place of noms[k]; because the layout is sorted and deduplicated, places need
  // not follow column order.
  for (NomChamp const& nom : colonnes.noms) colonnes.places.push_back(colonnes.disposition->place(nom.texte()));
}

}  // namespace

// The result can be passed to Charge for every row of the same view, so the sorting and the layout
// are done only once.
Objet::Colonnes Objet::ColonnesChargees(bd::Vue const& vue) {
  Colonnes colonnes;
  colonnes.numeros = OrdreColonnes(vue);
  colonnes.noms.reserve(colonnes.numeros.size());
  for (int const i : colonnes.numeros) colonnes.noms.emplace_back(vue.NomColonne(i));
  dispose(colonnes, colonnes.noms);
  return colonnes;
}

Objet::Colonnes Objet::ColonnesChargees(bd::Vue const& vue, Objet const& modele) {
  Colonnes colonnes = ColonnesChargees(vue);
  // The layout also receives the model's field names, which get places that no column fills.
  std::vector<NomChamp> noms = colonnes.noms;
  for (auto const& champ : modele.champs) noms.push_back(champ.first);
  dispose(colonnes, std::move(noms));
  return colonnes;
}

void Objet::Charge(bd::Vue const& vue, Colonnes const& colonnes) {
  // The fast path needs an empty object, one name and one place per column number, and a layout.
  bool const avecDisposition = colonnes.disposition && colonnes.places.size() == colonnes.numeros.size();
  if (!champs.empty() || colonnes.numeros.size() != colonnes.noms.size() || !avecDisposition) {
    if (!champs.empty()) {
      Charge(vue, colonnes.numeros);
      return;
    }
    // Columns given without their layout: it is made for this object.
    Colonnes disposees(colonnes);
    if (disposees.noms.size() != disposees.numeros.size()) {
      disposees.noms.clear();
      for (int const i : disposees.numeros) disposees.noms.emplace_back(vue.NomColonne(i));
    }
    dispose(disposees, disposees.noms);
    // The rebuilt columns now meet every condition above, so this call takes the fast path.
    Charge(vue, disposees);
    return;
  }
  // The values of the result's fields side by side, each cell read into
  // its field.
  champs.Dispose(colonnes.disposition);
  for (std::size_t k = 0; k < colonnes.numeros.size(); ++k) {
    // Each cell goes straight into its slot, and Place marks that slot present.
    vue.LitColonne(colonnes.numeros[k], champs.Place(colonnes.places[k]));
  }
  FixeTypeReels();
  CreeChampsCalcules();
}

void Objet::Importe(bd::Vue* vue) {
  LitChampsNatifs(vue);
  LitChampsLies(vue);
  FixeTypeReels();
  // Saved without a transaction of its own, so it joins whatever transaction the caller holds.
  Sauve(SansTransaction);
  log::info(L"L'objet " + NomType() + L" de clé " + std::to_wstring(Cle()) + L" a été importé avec succès.");
}

template <class Travail>
void Objet::dansTransaction(modeTransaction mode, Travail&& travail) {
  bool const propre = mode == AvecTransaction;
  // Only a transaction that this call began is ever rolled back: when the
  // caller's is open, BeginTransaction refuses and that transaction stays.
  if (propre) base->BeginTransaction();
  try {
    travail();
    if (propre) base->Commit();
  } catch (...) {
    // After the rollback, the first error passes on unchanged.
    if (propre) annuleEnSilence(*base);
    throw;
  }
}

void Objet::Sauve(modeTransaction mode) {
  dansTransaction(mode, [this] {
    if (EstNouveau()) FixeCle();
    CreeChampsCalcules();
    if (EstNouveau()) {
      Insert();
    } else {
      Update();
    }
  });
  // Reached only when the write succeeded. On failure the changed names, the new mark and any key
  // set by FixeCle all stay, so Sauve can be tried again without fetching another key.
  aEcrire.reset();
}

void Objet::Supprime(modeTransaction mode) {
  // A new object has no row, so only its state is reset.
  if (!EstNouveau()) dansTransaction(mode, [this] { Delete(); });
  aEcrire = std::make_unique<AEcrire>();
  aEcrire->nouveau = true;
  // Unlike an object constructed as new, it gets no default fields.
  champs.clear();
}

void Objet::changeActif(bool actif) {
  if (!EstNouveau()) {
    // Sent at once for a stored object, without a transaction of its own. set then marks estactif
    // changed only if the value differs, so a later Sauve writes it again.
    base->ExecSQL(L"UPDATE " + NomTable() + L" SET estactif = " + (actif ? L"1" : L"0") + L" WHERE cle = " +
                  bd::IdPourEcriture(*this, NomType(), L"changeActif", nomCle().texte()));
  }
  set(L"estactif", Variant(actif));
}

void Objet::logdump() {
  for (auto const& [nom, valeur] : champs) {
    // Logs each field as its name, its numeric type code and its text.
    log::debug(nom.texte() + L" " + std::to_wstring(static_cast<int>(valeur.TypeReel())) + L" " + valeur.Chaine());
  }
}

Variant PoidsEnKg(Variant const& grammes) {
  return Variant(ValeurPhysique(grammes.Entier(), L"kg", 3).ToString());
}

}  // namespace zyl::metier
