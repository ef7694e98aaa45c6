/*
 * Hands out message ids from 0xC000 upward, one per name compared by its upper-cased form, under a
 * mutex around a process-wide table.
 */
#include "zylwin/messages.h"

#include <mutex>
#include <string>
#include <unordered_map>

#include "zylwin/text.h"

namespace zylwin {
namespace {

constexpr UINT kPremier = 0xC000;
constexpr UINT kDernier = 0xFFFF;

struct Table {
  std::mutex verrou;
  std::unordered_map<std::wstring, UINT> ids;  // keyed by the upper-cased name
};

Table& table() {
  static Table t;
  return t;
}

}  // namespace

UINT RegisterWindowMessageW(std::wstring_view nom) {
  if (nom.empty()) return 0;
  Table& t = table();
  const std::lock_guard<std::mutex> garde(t.verrou);
  std::wstring cle = majuscules(nom);
  if (const auto it = t.ids.find(cle); it != t.ids.end()) return it->second;
  // Ids follow registration order, so the third new name gets 0xC002; past 0xFFFF, 0 is returned
  // and nothing is stored.
  const UINT id = kPremier + static_cast<UINT>(t.ids.size());
  if (id > kDernier) return 0;
  t.ids.emplace(std::move(cle), id);
  return id;
}

}  // namespace zylwin
