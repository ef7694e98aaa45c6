/*
 * Keeps the contactrapportnonconformite rows, one per sender id and mail. Each method sends a
 * single statement, with the mail turned into a text literal by sql::texte.
 */
#include "zyl/dossan/contactrapportnonconformite.h"

#include "sql.h"
#include "zyl/bd/Sgbd.h"

namespace zyl::dossan {

contactrapportnonconformite::contactrapportnonconformite(boost::shared_ptr<bd::Sgbd> const& base, bool nouveau)
    : Objet(base, nouveau) {}

contactrapportnonconformite::~contactrapportnonconformite() = default;

void contactrapportnonconformite::Insert(boost::shared_ptr<bd::Sgbd> const& base, int idexpediteur,
                                         std::wstring const& mail) {
  // ON CONFLICT on (idexpediteur, mail) means adding a pair already stored does nothing instead of
  // failing.
  base->ExecSQL(L"INSERT INTO contactrapportnonconformite(idexpediteur, mail) VALUES(" + std::to_wstring(idexpediteur) +
                L", " + sql::texte(*base, mail) + L") ON CONFLICT (idexpediteur, mail) DO NOTHING;");
}

void contactrapportnonconformite::updateMail(boost::shared_ptr<bd::Sgbd> const& base, int idexpediteur,
                                             std::wstring const& nouveau, std::wstring const& ancien) {
  // Only the row holding the old mail changes; if none matches, nothing changes. Because the pair
  // is unique, renaming to a mail the sender already has fails.
  base->ExecSQL(L"UPDATE contactrapportnonconformite SET mail = " + sql::texte(*base, nouveau) +
                L" WHERE idexpediteur = " + std::to_wstring(idexpediteur) + L" AND mail = " + sql::texte(*base, ancien) +
                L";");
}

void contactrapportnonconformite::Supprime(boost::shared_ptr<bd::Sgbd> const& base, int idexpediteur,
                                           std::wstring const& mail) {
  base->ExecSQL(L"DELETE FROM contactrapportnonconformite WHERE idexpediteur = " + std::to_wstring(idexpediteur) +
                L" AND mail = " + sql::texte(*base, mail) + L";");
}

std::wstring contactrapportnonconformite::Label() const { return get(L"mail").Chaine(); }

std::wstring contactrapportnonconformite::NomType() const { return L"contactrapportnonconformite"; }

}  // namespace zyl::dossan
