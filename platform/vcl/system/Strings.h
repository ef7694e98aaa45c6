// String lists: TStrings, the abstract list of texts each carrying an object
// pointer (not owned), and TStringList, the list held in memory.
//
// Every change is announced by OnChanging before and OnChange after;
// between BeginUpdate and the matching EndUpdate they fire once, at the
// first BeginUpdate and at the last EndUpdate. IndexOf, IndexOfName, Values
// and Sort compare texts ignoring case. A bad index throws EStringListError.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "vcl/system/Classes.h"

namespace vcl {

class TStrings : public TPersistent {
 public:
  ~TStrings() override;

  virtual int Count() const = 0;
  virtual std::wstring Strings(int index) const = 0;
  virtual void SetStrings(int index, const std::wstring& s);
  virtual TObject* Objects(int index) const = 0;
  virtual void SetObjects(int index, TObject* object) = 0;

  // Appends; returns the index of the new item.
  virtual int Add(const std::wstring& s);
  virtual int AddObject(const std::wstring& s, TObject* object);
  void AddStrings(const TStrings* strings);
  virtual void Insert(int index, const std::wstring& s) = 0;
  void InsertObject(int index, const std::wstring& s, TObject* object);
  virtual void Delete(int index) = 0;
  virtual void Clear() = 0;
  virtual void Exchange(int index1, int index2);
  void Move(int curIndex, int newIndex);

  // The first item equal to s ignoring case, or -1.
  virtual int IndexOf(const std::wstring& s) const;
  int IndexOfObject(const TObject* object) const;

  // "name=value" items.
  std::wstring Names(int index) const;
  std::wstring ValueFromIndex(int index) const;
  int IndexOfName(const std::wstring& name) const;
  std::wstring Values(const std::wstring& name) const;
  // Sets the value of a name; an empty value removes the item.
  void SetValues(const std::wstring& name, const std::wstring& value);

  // The items joined, each followed by LineBreak. Setting it replaces the
  // items by the lines of the text (LF, CR LF or CR end a line).
  std::wstring Text() const;
  void SetText(const std::wstring& text);
  std::wstring LineBreak = L"\r\n";

  // Copies the items and their objects of another TStrings.
  void Assign(TPersistent* source) override;

  void BeginUpdate();
  void EndUpdate();
  int UpdateCount() const { return updateCount_; }

  TNotifyEvent OnChange;
  TNotifyEvent OnChanging;

 protected:
  // Announce a change (nothing while an update is open).
  void Changing();
  void Changed();
  virtual void SetUpdateState(bool updating);
  [[noreturn]] void Error(int index) const;

 private:
  int updateCount_ = 0;
};

enum TDuplicates { dupIgnore, dupAccept, dupError };

class TStringList : public TStrings {
 public:
  TStringList();
  ~TStringList() override;

  int Count() const override { return static_cast<int>(items_.size()); }
  std::wstring Strings(int index) const override;
  void SetStrings(int index, const std::wstring& s) override;
  TObject* Objects(int index) const override;
  void SetObjects(int index, TObject* object) override;

  int Add(const std::wstring& s) override;
  int AddObject(const std::wstring& s, TObject* object) override;
  // Throws EStringListError on a sorted list.
  void Insert(int index, const std::wstring& s) override;
  void Delete(int index) override;
  void Clear() override;
  void Exchange(int index1, int index2) override;
  int IndexOf(const std::wstring& s) const override;

  // Sorts by text ignoring case (stable, so equal texts keep their order).
  virtual void Sort();
  // Sorts with a comparison of two indexes (< 0, 0, > 0).
  void CustomSort(const std::function<int(TStringList*, int, int)>& compare);

  // A sorted list keeps its items in order: Add inserts at the right place
  // and handles duplicates as Duplicates says.
  bool Sorted() const { return sorted_; }
  void SetSorted(bool sorted);
  TDuplicates Duplicates = dupIgnore;
  // Binary search in a sorted list (case ignored): true and the index when
  // found, else false and the index where s would go.
  bool Find(const std::wstring& s, int& index) const;

 private:
  struct Item {
    std::wstring texte;
    TObject* objet = nullptr;
  };
  void verifie(int index) const;
  void insereItem(int index, const std::wstring& s, TObject* object);

  std::vector<Item> items_;
  bool sorted_ = false;
};

}  // namespace vcl

namespace System {
namespace Classes {
using TStrings = vcl::TStrings;
using TStringList = vcl::TStringList;
}  // namespace Classes
}  // namespace System
