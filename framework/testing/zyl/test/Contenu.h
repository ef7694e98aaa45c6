// Test support: what a database holds, compared between two runs of one
// import (row by row and in batches).
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "zyl/bd/Sgbd.h"
#include "zyl/bd/Vue.h"
#include "zyl/textes.h"

namespace zyl::test {

// Every row of every table of the schemas public, valo and facture (those
// that exist), without keys, times, password digests and the numbers drawn
// from counters (batches, notes), as JSON texts sorted, by table: what two
// imports of one file must both leave, read on that connection (inside its
// transaction).
inline std::map<std::string, std::vector<std::wstring>> contenuSansCles(bd::Sgbd& sgbd) {
  std::map<std::string, std::vector<std::wstring>> tables;
  auto const noms = sgbd.OpenSQL(
      L"SELECT table_schema || '.' || table_name FROM information_schema.tables WHERE table_type = 'BASE TABLE' "
      L"AND table_schema IN ('public', 'valo', 'facture') ORDER BY 1");
  std::vector<std::wstring> liste;
  for (noms->Premier(); !noms->EstFini(); noms->Suivant()) liste.push_back(noms->ValeurColonne(0).Chaine());
  for (std::wstring const& table : liste) {
    auto const lignes = sgbd.OpenSQL(
        L"SELECT (SELECT coalesce(jsonb_object_agg(k, v), '{}') FROM jsonb_each(to_jsonb(t)) AS e(k, v) "
        L"WHERE k !~ '^id' AND k NOT IN ('numerolot', 'argument', 'date', 'datecreation', 'dateclotureprevue', "
        L"'datemodification', 'dateappel', 'datesaisie', 'motdepasse') AND NOT (k = 'numero' AND '" + table +
        L"' = 'public.lv'))::text AS l FROM " + table + L" t ORDER BY 1");
    auto& rangees = tables[toUtf8(table)];
    for (lignes->Premier(); !lignes->EstFini(); lignes->Suivant()) rangees.push_back(lignes->ValeurColonne(0).Chaine());
  }
  return tables;
}

// Expects the second run to have left every table as the first did.
inline void attendMemesTables(std::map<std::string, std::vector<std::wstring>> const& attendues,
                              std::map<std::string, std::vector<std::wstring>> const& obtenues) {
  ASSERT_EQ(obtenues.size(), attendues.size());
  for (auto const& [table, rangees] : attendues) EXPECT_EQ(obtenues.at(table), rangees) << table;
}

}  // namespace zyl::test
