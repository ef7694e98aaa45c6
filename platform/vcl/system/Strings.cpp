/*
 * Implements TStrings' shared operations on top of its virtual primitives (Count, Strings,
 * Objects, SetObjects, Insert, Delete, Clear), and TStringList, which keeps text and object pairs
 * in a vector. Composite operations wrap their primitive calls in BeginUpdate and EndUpdate.
 * Inside that bracket the counter mutes Changing and Changed, so listeners see one OnChanging and
 * one OnChange around the whole operation. On a sorted list AddObject places text with Find, while
 * Insert and SetStrings throw.
 */
#include "vcl/system/Strings.h"

#include <algorithm>

#include "vcl/system/SysUtils.h"

namespace vcl {

TStrings::~TStrings() = default;

// Every failed index check ends here, and the message carries the bad index: index 7 reads "(7)".
void TStrings::Error(int index) const {
  throw EStringListError(L"Index de liste hors limites (" + std::to_wstring(index) + L")");
}

// Replaces the text by deleting and reinserting it. The object is read first so it survives, and
// the bracket turns the two steps into one notification.
void TStrings::SetStrings(int index, const std::wstring& s) {
  TObject* objet = Objects(index);
  BeginUpdate();
  Delete(index);
  InsertObject(index, s, objet);
  EndUpdate();
}

int TStrings::Add(const std::wstring& s) {
  const int index = Count();
  Insert(index, s);
  return index;
}

int TStrings::AddObject(const std::wstring& s, TObject* object) {
  BeginUpdate();
  const int index = Add(s);
  SetObjects(index, object);
  EndUpdate();
  return index;
}

void TStrings::AddStrings(const TStrings* strings) {
  if (strings == nullptr) return;
  BeginUpdate();
  for (int i = 0; i < strings->Count(); ++i) AddObject(strings->Strings(i), strings->Objects(i));
  EndUpdate();
}

void TStrings::InsertObject(int index, const std::wstring& s, TObject* object) {
  BeginUpdate();
  Insert(index, s);
  SetObjects(index, object);
  EndUpdate();
}

// Both items are read before any write, since the first SetStrings would otherwise lose the text
// at index1.
void TStrings::Exchange(int index1, int index2) {
  BeginUpdate();
  const std::wstring s1 = Strings(index1);
  TObject* o1 = Objects(index1);
  const std::wstring s2 = Strings(index2);
  TObject* o2 = Objects(index2);
  SetStrings(index1, s2);
  SetObjects(index1, o2);
  SetStrings(index2, s1);
  SetObjects(index2, o1);
  EndUpdate();
}

// newIndex counts after the removal: moving 0 to 2 in [a, b, c] deletes a, leaving [b, c], then
// inserts at 2, giving [b, c, a].
void TStrings::Move(int curIndex, int newIndex) {
  if (curIndex == newIndex) return;
  BeginUpdate();
  const std::wstring s = Strings(curIndex);
  TObject* o = Objects(curIndex);
  Delete(curIndex);
  InsertObject(newIndex, s, o);
  EndUpdate();
}

int TStrings::IndexOf(const std::wstring& s) const {
  for (int i = 0; i < Count(); ++i) {
    if (SameText(Strings(i), s)) return i;
  }
  return -1;
}

int TStrings::IndexOfObject(const TObject* object) const {
  for (int i = 0; i < Count(); ++i) {
    if (Objects(i) == object) return i;
  }
  return -1;
}

// Splits at the first '=': for "a=b=c" the name is "a" and ValueFromIndex gives "b=c"; without '='
// both are empty.
std::wstring TStrings::Names(int index) const {
  const std::wstring s = Strings(index);
  const auto pos = s.find(L'=');
  return pos == std::wstring::npos ? std::wstring() : s.substr(0, pos);
}

std::wstring TStrings::ValueFromIndex(int index) const {
  const std::wstring s = Strings(index);
  const auto pos = s.find(L'=');
  return pos == std::wstring::npos ? std::wstring() : s.substr(pos + 1);
}

// Items without '=' never match, not even an empty name, while "=x" matches the empty name.
int TStrings::IndexOfName(const std::wstring& name) const {
  for (int i = 0; i < Count(); ++i) {
    const std::wstring s = Strings(i);
    const auto pos = s.find(L'=');
    if (pos != std::wstring::npos && SameText(std::wstring_view(s).substr(0, pos), name)) return i;
  }
  return -1;
}

std::wstring TStrings::Values(const std::wstring& name) const {
  const int i = IndexOfName(name);
  return i < 0 ? std::wstring() : ValueFromIndex(i);
}

// Each branch makes one primitive change. Replacing rewrites the whole item, so the stored name
// takes the case of the name passed here.
void TStrings::SetValues(const std::wstring& name, const std::wstring& value) {
  const int i = IndexOfName(name);
  if (value.empty()) {
    if (i >= 0) Delete(i);
  } else if (i >= 0) {
    SetStrings(i, name + L"=" + value);
  } else {
    Add(name + L"=" + value);
  }
}

// Every item, the last included, gets LineBreak: [a, b] gives "a\r\nb\r\n", and an empty list
// gives an empty text.
std::wstring TStrings::Text() const {
  std::wstring texte;
  for (int i = 0; i < Count(); ++i) {
    texte += Strings(i);
    texte += LineBreak;
  }
  return texte;
}

// Each CR, LF or CR LF ends a line. A final break adds no empty item, but "a\n\nb" yields a, an
// empty item, b, and "\r\r" yields two empty items.
void TStrings::SetText(const std::wstring& text) {
  BeginUpdate();
  Clear();
  std::size_t debut = 0;
  while (debut < text.size()) {
    std::size_t fin = text.find_first_of(L"\r\n", debut);
    if (fin == std::wstring::npos) {
      Add(text.substr(debut));
      break;
    }
    Add(text.substr(debut, fin - debut));
    if (text[fin] == L'\r' && fin + 1 < text.size() && text[fin + 1] == L'\n') ++fin;
    debut = fin + 1;
  }
  EndUpdate();
}

// Assigning a list to itself returns at once, since Clear would empty the source before copying;
// other sources go to TPersistent::Assign.
void TStrings::Assign(TPersistent* source) {
  if (auto* autre = dynamic_cast<TStrings*>(source)) {
    if (autre == this) return;
    BeginUpdate();
    Clear();
    AddStrings(autre);
    EndUpdate();
    return;
  }
  TPersistent::Assign(source);
}

void TStrings::BeginUpdate() {
  if (updateCount_++ == 0) SetUpdateState(true);
}

// An unmatched EndUpdate is ignored, so the counter never goes below 0. Only the step from 1 to 0
// fires OnChange, as only 0 to 1 fires OnChanging.
void TStrings::EndUpdate() {
  if (updateCount_ == 0) return;
  if (--updateCount_ == 0) SetUpdateState(false);
}

void TStrings::SetUpdateState(bool updating) {
  if (updating) {
    OnChanging(this);
  } else {
    OnChange(this);
  }
}

void TStrings::Changing() {
  if (updateCount_ == 0) OnChanging(this);
}

void TStrings::Changed() {
  if (updateCount_ == 0) OnChange(this);
}

TStringList::TStringList() = default;

TStringList::~TStringList() {
  // Freeing a list is no change anybody listens to.
  OnChange = nullptr;
  OnChanging = nullptr;
}

void TStringList::verifie(int index) const {
  if (index < 0 || index >= Count()) Error(index);
}

std::wstring TStringList::Strings(int index) const {
  verifie(index);
  return items_[static_cast<std::size_t>(index)].texte;
}

void TStringList::SetStrings(int index, const std::wstring& s) {
  if (sorted_) throw EStringListError(L"Opération non autorisée sur une liste triée");
  verifie(index);
  Changing();
  items_[static_cast<std::size_t>(index)].texte = s;
  Changed();
}

TObject* TStringList::Objects(int index) const {
  verifie(index);
  return items_[static_cast<std::size_t>(index)].objet;
}

void TStringList::SetObjects(int index, TObject* object) {
  verifie(index);
  Changing();
  items_[static_cast<std::size_t>(index)].objet = object;
  Changed();
}

int TStringList::Add(const std::wstring& s) { return AddObject(s, nullptr); }

// Find gives the first item not below s, ignoring case. dupIgnore returns the existing index and
// drops object. dupAccept walks past equal texts: adding "b" to [a, B, b, c] finds 1, moves to 3
// and inserts there.
int TStringList::AddObject(const std::wstring& s, TObject* object) {
  int index = Count();
  if (sorted_) {
    if (Find(s, index)) {
      if (Duplicates == dupIgnore) return index;
      if (Duplicates == dupError) throw EStringListError(L"La liste de chaînes n'accepte pas les doublons");
      // Equal texts keep the order they were added in.
      while (index < Count() && SameText(items_[static_cast<std::size_t>(index)].texte, s)) ++index;
    }
  }
  insereItem(index, s, object);
  return index;
}

void TStringList::Insert(int index, const std::wstring& s) {
  if (sorted_) throw EStringListError(L"Opération non autorisée sur une liste triée");
  if (index < 0 || index > Count()) Error(index);
  insereItem(index, s, nullptr);
}

// No range check here: Insert checks the index, and AddObject passes Count() or Find's result,
// both within 0..Count().
void TStringList::insereItem(int index, const std::wstring& s, TObject* object) {
  Changing();
  items_.insert(items_.begin() + index, Item{s, object});
  Changed();
}

void TStringList::Delete(int index) {
  verifie(index);
  Changing();
  items_.erase(items_.begin() + index);
  Changed();
}

void TStringList::Clear() {
  if (items_.empty()) return;
  Changing();
  items_.clear();
  Changed();
}

void TStringList::Exchange(int index1, int index2) {
  verifie(index1);
  verifie(index2);
  Changing();
  std::swap(items_[static_cast<std::size_t>(index1)], items_[static_cast<std::size_t>(index2)]);
  Changed();
}

int TStringList::IndexOf(const std::wstring& s) const {
  if (!sorted_) return TStrings::IndexOf(s);
  int index = -1;
  return Find(s, index) ? index : -1;
}

// An equal item sends the search left, so bas ends at the first item not below s. For [a, c] and
// "b", bas becomes 1, then haut becomes 0, giving index 1 and false.
bool TStringList::Find(const std::wstring& s, int& index) const {
  int bas = 0;
  int haut = Count() - 1;
  bool trouve = false;
  while (bas <= haut) {
    const int milieu = (bas + haut) / 2;
    const int c = CompareText(items_[static_cast<std::size_t>(milieu)].texte, s);
    if (c < 0) {
      bas = milieu + 1;
    } else {
      haut = milieu - 1;
      if (c == 0) trouve = true;
    }
  }
  index = bas;
  return trouve;
}

void TStringList::Sort() {
  Changing();
  std::stable_sort(items_.begin(), items_.end(),
                   [](const Item& a, const Item& b) { return CompareText(a.texte, b.texte) < 0; });
  Changed();
}

// Fewer than 2 items return without notifying. compare reads items by index, so items_ stays
// untouched until the permutation is sorted; ordre [2, 0, 1] then yields items 2, 0, 1.
void TStringList::CustomSort(const std::function<int(TStringList*, int, int)>& compare) {
  if (items_.size() < 2) return;
  // The comparison reads the list by index, so sort a permutation first.
  std::vector<int> ordre(items_.size());
  for (std::size_t i = 0; i < ordre.size(); ++i) ordre[i] = static_cast<int>(i);
  std::stable_sort(ordre.begin(), ordre.end(), [&](int a, int b) { return compare(this, a, b) < 0; });
  Changing();
  std::vector<Item> tries;
  tries.reserve(items_.size());
  for (int i : ordre) tries.push_back(std::move(items_[static_cast<std::size_t>(i)]));
  items_ = std::move(tries);
  Changed();
}

// Turning sorting on sorts first, before sorted_ changes. Turning it off keeps the order and
// notifies nothing.
void TStringList::SetSorted(bool sorted) {
  if (sorted == sorted_) return;
  if (sorted) Sort();
  sorted_ = sorted;
}

}  // namespace vcl
