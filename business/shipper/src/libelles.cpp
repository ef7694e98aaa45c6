/*
 * Reads and writes the label table of one sender, and gives the width of that table's label
 * column. Each function runs verifieTableLibelles on the table name before the name goes into SQL.
 * writeStrings makes the stored labels equal to the given set, touching only the rows that differ.
 */
#include "zyl/bavrin/libelles.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include "outils.h"
#include "zyl/bd/Sgbd.h"

namespace zyl::bavrin {

std::set<std::wstring> readStrings(std::wstring const& table, boost::shared_ptr<bd::Sgbd> const& base,
                                   int idexpediteur) {
  outils::verifieTableLibelles(table);
  return outils::libelles(*base, L"SELECT libelle FROM " + table + L" WHERE idexpediteur = " +
                                     std::to_wstring(idexpediteur));
}

void writeStrings(std::wstring const& table, boost::shared_ptr<bd::Sgbd> const& base, int idexpediteur,
                  std::set<std::wstring> const& valeurs) {
  outils::verifieTableLibelles(table);
  std::wstring const expediteur = std::to_wstring(idexpediteur);
  // An empty set deletes all of this sender's labels without reading them first.
  if (valeurs.empty()) {
    base->ExecSQL(L"DELETE FROM " + table + L" WHERE idexpediteur = " + expediteur + L";");
    return;
  }

  std::set<std::wstring> const stockes =
      outils::libelles(*base, L"SELECT libelle FROM " + table + L" WHERE idexpediteur = " + expediteur + L";");
  std::vector<std::wstring> ajouts, retraits;
  // Both ranges are sorted std::sets, as set_difference requires. With valeurs {a, b} and stockes
  // {b, c}, ajouts is {a} and retraits is {c}; b is left alone.
  std::set_difference(valeurs.begin(), valeurs.end(), stockes.begin(), stockes.end(), std::back_inserter(ajouts));
  std::set_difference(stockes.begin(), stockes.end(), valeurs.begin(), valeurs.end(), std::back_inserter(retraits));

  // On any failure every insert and delete is rolled back before rethrowing, so no partial change
  // is committed.
  base->BeginTransaction();
  try {
    for (std::wstring const& texte : ajouts) {
      base->ExecSQL(L"INSERT INTO " + table + L"(libelle, idexpediteur) VALUES(" + outils::litteral(*base, texte) +
                    L", " + expediteur + L");");
    }
    for (std::wstring const& texte : retraits) {
      base->ExecSQL(L"DELETE FROM " + table + L" WHERE libelle = " + outils::litteral(*base, texte) +
                    L" AND idexpediteur = " + expediteur + L";");
    }
    base->Commit();
  } catch (...) {
    base->Rollback();
    throw;
  }
}

int maxLengthStrings(std::wstring const& table, boost::shared_ptr<bd::Sgbd> const& base) {
  outils::verifieTableLibelles(table);
  return base->largeurMax(table, L"libelle");
}

}  // namespace zyl::bavrin
