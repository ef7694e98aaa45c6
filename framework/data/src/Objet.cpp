#include "zyl/metier/Objet.h"

#include <algorithm>
#include <tuple>
#include <utility>

#include "zyl/bd/Sgbd.h"
#include "zyl/bd/Vue.h"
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

// A cell of the view's current row, read only when the map builds its
// field: the value is then made in place, with no null value made first
// and no copy.
struct CelluleDeVue {
  bd::Vue const& vue;
  int colonne;
  operator Variant() const { return vue.ValeurColonne(colonne); }
};

// Whether a column before column i bears the name (case ignored).
bool nomDejaLu(bd::Vue const& vue, int i, std::wstring const& nom) {
  for (int j = 0; j < i; ++j) {
    if (StringUtils::EqualsIgnoreCase(vue.NomColonne(j), nom)) return true;
  }
  return false;
}

}  // namespace

Objet::Objet(boost::shared_ptr<bd::Sgbd> base, bool nouveau) : nouveau(nouveau), base(std::move(base)) {
  if (nouveau) {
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
  if (trouve == champs.end()) return 0;
  return static_cast<int>(trouve->second.Entier());
}

std::set<std::wstring> Objet::NomsChampsExport() const { return NomsChamps(); }

Variant Objet::get(std::wstring const& nom) const {
  auto const trouve = champs.find(nom);
  if (trouve != champs.end()) return trouve->second;
  log::info(nom + L" n'a pas été trouvé");
  return Variant();
}

int Objet::largeurMax(std::wstring const& nom) { return base->largeurMax(NomType(), nom); }

void Objet::FixeCle() {
  if (champs[nomCle()].DonneesPresentes()) return;
  int const cle = base->getCle(NomTable());
  champs[nomCle()] = Variant(cle);
  modifies.insert(L"cle");
}

void Objet::FixeTypeReels() { champs[nomEstActif()].Convertit(Variant::tBooleen); }

std::wstring Objet::litteral(Variant const& valeur) const {
  if (valeur.TypeReel() == Variant::tChaine) return L"'" + base->EchappeChaine(valeur.Chaine()) + L"'";
  return valeur.SQL();
}

void Objet::Insert() {
  Champs aEcrire;
  ChampsModifies(aEcrire);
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
  base->ExecSQL(L"UPDATE " + NomTable() + L" SET " + affectations + L"\nWHERE cle =" + std::to_wstring(Cle()) + L";");
}

void Objet::Delete() {
  base->ExecSQL(L"DELETE FROM " + NomTable() + L" WHERE cle=" + std::to_wstring(Cle()) + L";");
}

void Objet::ChampsModifies(Champs& resultat) {
  std::vector<std::wstring> natifs;
  NomsChampsNatifs(natifs);
  for (std::wstring const& nom : natifs) {
    if (modifies.count(nom) != 0) resultat[nom] = champs[nom];
  }
}

void Objet::LitChampsNatifs(bd::Vue*) {}

void Objet::LitChampsLies(bd::Vue*) {}

void Objet::CreeChampsCalcules() {
  bool const inactif = !champs[nomEstActif()].Booleen();
  auto const [champ, cree] = champs.try_emplace(nomEstInactif(), inactif);
  if (!cree) champ->second = Variant(inactif);
}

void Objet::CreeLiensSerialisation() {}

void Objet::ValideContraintesMetier() const {}

void Objet::valide() const {}

std::wstring Objet::NomTable() const { return NomType(); }

int Objet::insert() { return 0; }

void Objet::update() {}

void Objet::erase() {}

bool Objet::Compare(Objet const* autre) const { return Cle() == autre->Cle(); }

bool Objet::champExiste(std::wstring const& nom) const { return champs.count(nom) != 0; }

std::set<std::wstring> Objet::NomsChamps() const {
  std::set<std::wstring> noms;
  for (auto const& [nom, valeur] : champs) noms.insert(nom);
  return noms;
}

bool Objet::EstModifie(std::wstring const& nom) const { return modifies.count(nom) != 0; }

void Objet::set(std::wstring const& nom, Variant const& valeur) {
  auto const trouve = champs.find(nom);
  if (trouve != champs.end()) {
    if (trouve->second == valeur) return;
    trouve->second = valeur;
  } else {
    champs.emplace(nom, valeur);
  }
  modifies.insert(nom);
}

void Objet::set(std::wstring const& nom, Variant const& valeur, Variant::Type type) {
  Variant converti(valeur);
  converti.Convertit(type);
  set(nom, converti);
}

void Objet::setValeur(std::wstring const& nom, std::wstring const& texte) {
  auto const trouve = champs.find(nom);
  if (trouve == champs.end()) throw except::ZYLException(L"Mauvais nom de champ", nom, L"");
  Variant valeur(texte);
  if (trouve->second == valeur) return;
  trouve->second = std::move(valeur);
  modifies.insert(nom);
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
  std::stable_sort(ordre.begin(), ordre.end(), [&](int a, int b) { return avant(nom(a), nom(b)); });
  ordre.erase(std::unique(ordre.begin(), ordre.end(),
                          [&](int a, int b) { return !avant(nom(a), nom(b)) && !avant(nom(b), nom(a)); }),
              ordre.end());
  return ordre;
}

void Objet::Charge(boost::shared_ptr<bd::Vue> vue) {
  // An object with fields takes the general way, which needs no order.
  Charge(*vue, champs.empty() ? OrdreColonnes(*vue) : std::vector<int>());
}

void Objet::Charge(bd::Vue const& vue, std::vector<int> const& ordre) {
  if (!champs.empty()) {
    // Fields already there are kept. Where a name comes again (a join
    // repeating "cle"), the first column of that name gives the field: a
    // joined table's key must never replace the object's own, which a later
    // Sauve would then update. Names compare as fields do, case ignored.
    int const colonnes = vue.NombreColonnes();
    for (int i = 0; i < colonnes; ++i) {
      auto const [champ, cree] = champs.try_emplace(vue.NomColonne(i), CelluleDeVue{vue, i});
      if (cree || nomDejaLu(vue, i, champ->first)) continue;
      champ->second = vue.ValeurColonne(i);
    }
  } else {
    // The columns arrive in field order, each name once: each field goes
    // in at the end, without a search.
    for (int const i : ordre) champs.emplace_hint(champs.end(), vue.NomColonne(i), CelluleDeVue{vue, i});
  }
  FixeTypeReels();
  CreeChampsCalcules();
}

Objet::Colonnes Objet::ColonnesChargees(bd::Vue const& vue) {
  Colonnes colonnes;
  colonnes.numeros = OrdreColonnes(vue);
  colonnes.noms.reserve(colonnes.numeros.size());
  for (int const i : colonnes.numeros) colonnes.noms.emplace_back(vue.NomColonne(i));
  return colonnes;
}

void Objet::Charge(bd::Vue const& vue, Colonnes const& colonnes) {
  if (!champs.empty() || colonnes.numeros.size() != colonnes.noms.size()) {
    Charge(vue, colonnes.numeros);
    return;
  }
  // Each field goes in at the end under its shared name, its value read
  // from the cell into the field itself.
  for (std::size_t k = 0; k < colonnes.numeros.size(); ++k) {
    auto const champ = champs.emplace_hint(champs.end(), std::piecewise_construct, std::forward_as_tuple(colonnes.noms[k]),
                                           std::forward_as_tuple());
    vue.LitColonne(colonnes.numeros[k], champ->second);
  }
  FixeTypeReels();
  CreeChampsCalcules();
}

void Objet::Importe(bd::Vue* vue) {
  LitChampsNatifs(vue);
  LitChampsLies(vue);
  FixeTypeReels();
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
    if (propre) annuleEnSilence(*base);
    throw;
  }
}

void Objet::Sauve(modeTransaction mode) {
  dansTransaction(mode, [this] {
    if (nouveau) FixeCle();
    CreeChampsCalcules();
    if (nouveau) {
      Insert();
    } else {
      Update();
    }
  });
  modifies.clear();
  nouveau = false;
}

void Objet::Supprime(modeTransaction mode) {
  if (!nouveau) {
    dansTransaction(mode, [this] { Delete(); });
    nouveau = true;
  }
  modifies.clear();
  champs.clear();
}

void Objet::changeActif(bool actif) {
  if (!nouveau) {
    base->ExecSQL(L"UPDATE " + NomTable() + L" SET estactif = " + (actif ? L"1" : L"0") + L" WHERE cle = " +
                  std::to_wstring(Cle()));
  }
  set(L"estactif", Variant(actif));
}

void Objet::logdump() {
  for (auto const& [nom, valeur] : champs) {
    log::debug(nom.texte() + L" " + std::to_wstring(static_cast<int>(valeur.TypeReel())) + L" " + valeur.Chaine());
  }
}

Variant PoidsEnKg(Variant const& grammes) {
  return Variant(ValeurPhysique(grammes.Entier(), L"kg", 3).ToString());
}

}  // namespace zyl::metier
