/*
 * Fills, reads and empties string lists whose items may carry a holder: business objects get a
 * WrapperTObject<metier::Objet>, text pairs a WrapperTObject<std::wstring>, and plain texts none.
 * Lookups (IndiceCle, IndexOfId, ObjetDe and what builds on it) go through a dynamic_cast to the
 * object holder and skip every other item. Holders are allocated here and freed by VideListe.
 * VueObjetsMetierTStrings walks such a list as rows and reads columns from each row's object.
 */
#include "zyl/ihm/Listes.h"

#include <memory>

#include "hurnet/listctrl.h"
#include "vcl/system/Strings.h"

namespace zyl {

namespace {

using HolderObjet = WrapperTObject<metier::Objet>;
using HolderTexte = WrapperTObject<std::wstring>;

// One begin-update/end-update pair, closed even when a step throws.
class MiseAJour {
 public:
  explicit MiseAJour(vcl::TStrings* liste) : liste_(liste) { liste_->BeginUpdate(); }
  ~MiseAJour() { liste_->EndUpdate(); }
  MiseAJour(MiseAJour const&) = delete;
  MiseAJour& operator=(MiseAJour const&) = delete;

 private:
  vcl::TStrings* liste_;
};

// Attaches a new holder to a new item; the holder is freed if the item
// cannot be added.
template <class T>
void ajouteAvecHolder(vcl::TStrings* liste, std::wstring const& texte, boost::shared_ptr<T> valeur) {
  // The unique_ptr keeps ownership until AddObject returns; if it throws, the holder is freed, and
  // release only hands it to the list afterwards.
  auto holder = std::make_unique<WrapperTObject<T>>(std::move(valeur));
  liste->AddObject(texte, holder.get());
  holder.release();
}

template <class Textes>
void ajouteTextes(vcl::TStrings* liste, Textes const& textes) {
  MiseAJour maj(liste);
  for (auto const& texte : textes) liste->Add(texte);
}

// Null for an item with no holder or with a text holder.
HolderObjet const* holderObjet(vcl::TStrings const* liste, int index) {
  return dynamic_cast<HolderObjet const*>(liste->Objects(index));
}

}  // namespace

void AjouteListe(vcl::TStrings* liste, ObjetsMetier const& objets) {
  MiseAJour maj(liste);
  // Each object's Label is the item's text.
  for (auto const& objet : objets) ajouteAvecHolder(liste, objet->Label(), objet);
}

void AjouteListe(vcl::TStrings* liste, std::vector<std::pair<std::wstring, std::wstring>> const& paires) {
  MiseAJour maj(liste);
  for (auto const& [texte, valeur] : paires) {
    ajouteAvecHolder(liste, texte, boost::shared_ptr<std::wstring>(new std::wstring(valeur)));
  }
}

void AjouteListe(vcl::TStrings* liste, std::vector<std::wstring> const& textes) { ajouteTextes(liste, textes); }

void AjouteListe(vcl::TStrings* liste, std::set<std::wstring> const& textes) { ajouteTextes(liste, textes); }

void VideListe(vcl::TStrings* liste) {
  // Count is read on each pass, but it does not change, because items are only detached here, not
  // removed.
  for (int i = 0; i < liste->Count(); ++i) {
    vcl::TObject* objet = liste->Objects(i);
    if (objet == nullptr) continue;
    // Detached first: the list never points at a freed holder.
    liste->SetObjects(i, nullptr);
    delete objet;
  }
  // Clear runs after every holder is freed, so no holder is left unreachable.
  liste->Clear();
}

int IndiceCle(vcl::TStrings const* liste, int cle) {
  for (int i = 0; i < liste->Count(); ++i) {
    HolderObjet const* holder = holderObjet(liste, i);
    if (holder != nullptr && holder->objet() && holder->objet()->Cle() == cle) return i;
  }
  return -1;
}

int IndexOfId(vcl::TStrings const* liste, int id) {
  for (int i = 0; i < liste->Count(); ++i) {
    HolderObjet const* holder = holderObjet(liste, i);
    if (holder == nullptr || !holder->objet() || !holder->objet()->champExiste(L"id")) continue;
    // The id is compared as a long long, so a field wider than int still matches exactly.
    if (holder->objet()->get(L"id").Entier() == static_cast<long long>(id)) return i;
  }
  return -1;
}

boost::shared_ptr<metier::Objet> ObjetDe(vcl::TStrings const* liste, int index) {
  // Also serves ValeurColonne and ExtraitListe; a null list or an index out of range gives an
  // empty pointer, not an error.
  if (liste == nullptr || index < 0 || index >= liste->Count()) return {};
  HolderObjet const* holder = holderObjet(liste, index);
  return holder != nullptr ? holder->objet() : boost::shared_ptr<metier::Objet>();
}

void ListeObjetsSelectionnes(ObjetsMetier& objets, SListControl const* liste) {
  vcl::TStrings const* items = liste->GetItems();
  for (int i = 0; i < items->Count(); ++i) {
    // With multi-select, the selection set decides; otherwise only the single ItemIndex counts (-1
    // selects nothing).
    const bool choisi = liste->MultiSelect() ? liste->Selection().count(i) > 0 : i == liste->ItemIndex();
    if (!choisi) continue;
    // Appends to what objets already holds, and skips chosen items that carry no business object.
    if (auto objet = ObjetDe(items, i)) objets.push_back(std::move(objet));
  }
}

void ExtraitListe(vcl::TStrings const* liste, ObjetsMetier& objets) {
  // The result has one slot per item, with empty pointers for items that carry no object, so
  // indices match the list.
  objets.resize(static_cast<std::size_t>(liste->Count()));
  for (int i = 0; i < liste->Count(); ++i) objets[static_cast<std::size_t>(i)] = ObjetDe(liste, i);
}

namespace ihm {

VueObjetsMetierTStrings::~VueObjetsMetierTStrings() = default;

int VueObjetsMetierTStrings::NombreLignes() const { return liste_ != nullptr ? liste_->Count() : 0; }

Variant VueObjetsMetierTStrings::ValeurColonne(std::wstring const& colonne) const {
  // The cursor may sit one past the last row; there, as anywhere outside the list, the value is
  // empty.
  if (position_ < 0 || position_ >= NombreLignes()) return Variant();
  // Held for the call, whatever the list does meanwhile.
  const boost::shared_ptr<metier::Objet> objet = ObjetDe(liste_, position_);
  return objet ? objet->get(colonne) : Variant();
}

// With 3 rows, position 2 then Suivant gives 3, which ends the walk, and further Suivant calls
// leave it at 3.
bool VueObjetsMetierTStrings::EstFini() const { return liste_ == nullptr || position_ >= NombreLignes(); }

void VueObjetsMetierTStrings::Suivant() const {
  if (!EstFini()) ++position_;
}

void VueObjetsMetierTStrings::Precedent() const {
  if (position_ > 0) --position_;
}

// A row outside the list leaves the cursor where it was.
void VueObjetsMetierTStrings::DeplaceSur(int ligne) const {
  if (ligne >= 0 && ligne < NombreLignes()) position_ = ligne;
}

}  // namespace ihm
}  // namespace zyl
