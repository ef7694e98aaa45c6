#include "zyl/bavrin/adresse.h"

#include <optional>

#include "outils.h"
#include "zyl/bavrin/session.h"
#include "zyl/bd/Sgbd.h"
#include "zyl/bd/Vue.h"
#include "zyl/bd/entiersql.h"
#include "zyl/except.h"
#include "zyl/listevilles.h"

namespace zyl::bavrin {

namespace {

// The condition that limits a write to the sender's own addresses and to
// those of its address book.
std::wstring duChargeur() {
  std::wstring const filtre = session::instance().sqlIdExpediteur();
  return L" AND (idtiers = " + filtre + L" OR idtiers IN (SELECT idtiers FROM contact WHERE idexpediteur = " +
         filtre + L"))";
}

// The first line of the row as stored, read through the same limits as
// the writes; none without such a row.
std::optional<std::wstring> ligne1Stockee(bd::Sgbd& base, std::wstring const& id) {
  auto const vue = base.OpenSQL(L"SELECT ligne1 FROM adresse WHERE id = " + id + duChargeur() + L";");
  if (vue->NombreLignes() == 0) return std::nullopt;
  vue->Premier();
  return vue->ValeurColonne(0).Chaine();
}

}  // namespace

adresse::adresse(boost::shared_ptr<bd::Sgbd> const& base, bool nouveau) : Objet(base, nouveau) {}

adresse::~adresse() = default;

metier::ListeObjets adresse::Liste(boost::shared_ptr<bd::Sgbd> const& base, int idtiers) {
  return metier::ChargeListe<adresse>(
      base, L"SELECT * FROM vueadresse WHERE idtiers = " + std::to_wstring(idtiers) + L" ORDER BY id ASC", nullptr);
}

std::wstring adresse::normaliseLigneAdresse(std::wstring const& ligne) {
  return outils::normaliseLigne(*getBase(), ligne);
}

int adresse::insert() {
  bd::Sgbd& base = *getBase();
  auto const texte = [&](wchar_t const* nom) { return get(nom).Chaine(); };
  auto const E = [&](std::wstring const& valeur) { return base.EchappeChaine(valeur); };

  bool const avecTag = champExiste(L"tag") && !texte(L"tag").empty();
  bool const avecNom = champExiste(L"nom") && !texte(L"nom").empty();
  std::wstring const idtiers = bd::LitteralEntier(get(L"idtiers"));
  std::wstring sql = L"INSERT INTO adresse(idtiers, libelle, ligne1, ligne2, ligne3, ligne4, codepostal, ville, pays";
  if (avecTag) sql += L", tag";
  if (avecNom) sql += L", nom";
  sql += L") SELECT " + idtiers + L", '" + E(texte(L"libelle")) + L"', '" +
         E(normaliseLigneAdresse(texte(L"ligne1"))) + L"', '" + E(texte(L"ligne2")) + L"', '" +
         E(texte(L"ligne3")) + L"', '" + E(texte(L"ligne4")) + L"', '" + E(texte(L"codepostal")) + L"', '" +
         E(texte(L"ville")) + L"', '" + E(texte(L"pays"));
  if (avecTag) sql += L"', '" + E(outils::coupe(texte(L"tag"), base.largeurMax(L"adresse", L"tag")));
  if (avecNom) sql += L"', '" + E(outils::coupe(texte(L"nom"), base.largeurMax(L"adresse", L"nom")));
  // Only for the sender itself or a party of its address book.
  std::wstring const filtre = session::instance().sqlIdExpediteur();
  sql += L"' WHERE " + idtiers + L" = " + filtre + L" OR " + idtiers +
         L" IN (SELECT idtiers FROM contact WHERE idexpediteur = " + filtre + L");";
  bd::ExecSQLDansTransaction(base, sql);
  return 0;
}

void adresse::update() {
  std::wstring const id = bd::IdPourEcriture(*this, L"adresse", L"update");
  bd::Sgbd& base = *getBase();
  auto const texte = [&](wchar_t const* nom) { return get(nom).Chaine(); };
  auto const E = [&](std::wstring const& valeur) { return base.EchappeChaine(valeur); };

  // A first line sent as the row holds it was left alone: it is written
  // back as stored, not normalised again.
  std::wstring ligne1 = texte(L"ligne1");
  if (ligne1Stockee(base, id) != ligne1) ligne1 = normaliseLigneAdresse(ligne1);
  std::wstring sql = L"UPDATE adresse SET libelle = '" + E(texte(L"libelle")) + L"', ligne1 = '" + E(ligne1) +
                     L"', ligne2 = '" + E(texte(L"ligne2")) +
                     L"', ligne3 = '" + E(texte(L"ligne3")) + L"', ligne4 = '" + E(texte(L"ligne4")) +
                     L"', codepostal = '" + E(texte(L"codepostal")) + L"', ville = '" + E(texte(L"ville")) +
                     L"', pays = '" + E(texte(L"pays"));
  // The tag is sent whole: one too long is refused by the server, and the
  // user sees the error rather than a silently shortened tag.
  if (champExiste(L"tag")) sql += L"', tag = '" + E(texte(L"tag"));
  if (champExiste(L"nom")) sql += L"', nom = '" + E(outils::coupe(texte(L"nom"), base.largeurMax(L"adresse", L"nom")));
  sql += L"' WHERE id = " + id + duChargeur();
  base.ExecSQL(sql);
}

void adresse::erase() {
  getBase()->ExecSQL(L"DELETE FROM adresse WHERE id = " + bd::IdPourEcriture(*this, L"adresse", L"erase") +
                     duChargeur() + L";");
}

void adresse::ValideContraintesMetier() const {
  auto const refuse = [](wchar_t const* message) { throw except::ZYLException(L"Exception", message, L""); };
  auto const vide = [&](wchar_t const* nom) { return get(nom).Chaine().empty(); };
  if (vide(L"libelle")) refuse(L"Le libellé de l'adresse est obligatoire");
  if (vide(L"pays")) refuse(L"Le pays de l'adresse est obligatoire");
  if (vide(L"ligne1")) refuse(L"La première ligne de l'adresse est obligatoire");
  if (vide(L"codepostal")) refuse(L"Le code postal de l'adresse est obligatoire");
  if (get(L"pays").Chaine() == L"fr" && !utils::ListeVilles::EstUnCp(get(L"codepostal").Chaine())) {
    refuse(L"Le code postal de l'adresse est incorrect");
  }
  if (vide(L"ville")) refuse(L"La ville de l'adresse est obligatoire");
}

std::wstring adresse::Label() const {
  return get(L"libelle").Chaine() + (get(L"defaut").Booleen() ? L" (par défaut)" : L"");
}

std::wstring adresse::NomType() const { return L""; }

}  // namespace zyl::bavrin
