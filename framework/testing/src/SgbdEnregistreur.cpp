/*
 * Acts as a database connection with no server behind it: each statement, transaction step and
 * disconnection is appended to journal_. Statements run in a transaction wait in enAttente_ until
 * ExecCommit moves them to validees_, ExecRollback or ExecBeginTransaction discards them, and
 * those run outside a transaction go straight to validees_. Any statement containing echec_ throws
 * a BDException after it is journaled, and echecAuCommit_ makes COMMIT throw. OpenSQL answers with
 * repondeur_'s view when it is set, and otherwise with an empty one.
 */
#include "zyl/test/SgbdEnregistreur.h"

#include "zyl/test/VueMemoire.h"
#include "zyl/except.h"
#include "zyl/log.h"

namespace zyl::test {

SgbdEnregistreur::SgbdEnregistreur(std::wstring const& nom, std::wstring const& type, std::wstring const& fichier,
                                   std::wstring const& serveur, std::int16_t port, std::wstring const& cartographie,
                                   std::wstring const& suivi)
    : Sgbd(nom, fichier, serveur, port, cartographie, suivi), type_(type) {}

SgbdEnregistreur::~SgbdEnregistreur() = default;

// Only this form sends an Info log message; ConnecteChaine records the string silently.
void SgbdEnregistreur::Connecte(std::wstring const& application) {
  application_ = application;
  connecte_ = true;
  notifie(log::MsgLog(L"Connexion à " + getNom() + L" (" + application + L")", log::Info));
}

void SgbdEnregistreur::ConnecteChaine(std::wstring const& chaine) {
  application_ = chaine;
  connecte_ = true;
}

void SgbdEnregistreur::Deconnecte() {
  connecte_ = false;
  // Logged in journal_ like any statement, so tests can check where the disconnection falls.
  journal_.push_back(L"DECONNEXION");
}

void SgbdEnregistreur::ExecSQL(std::wstring const& texte) const {
  // The text after AvecIsolement is what gets journaled, matched against echec_ and stored.
  std::wstring const sql = AvecIsolement(texte);
  // Journaled before the failure check, so a failing statement still appears in journal_.
  journal_.push_back(sql);
  // An empty echec_ turns the failure off.
  if (!echec_.empty() && sql.find(echec_) != std::wstring::npos) {
    throw except::BDException(getNom(), L"La requête a échoué.", sql);
  }
  (enTransaction ? enAttente_ : validees_).push_back(sql);
}

boost::shared_ptr<bd::Vue> SgbdEnregistreur::OpenSQL(std::wstring const& texte) const {
  std::wstring const sql = AvecIsolement(texte);
  journal_.push_back(sql);
  if (!echec_.empty() && sql.find(echec_) != std::wstring::npos) {
    throw except::BDException(getNom(), L"La requête a échoué.", sql);
  }
  // The responder receives the SQL after AvecIsolement.
  if (repondeur_) return repondeur_(sql);
  return boost::shared_ptr<bd::Vue>(new VueMemoire({}, {}));
}

// Only the lengths count: table "t" and column "col" give 4.
int SgbdEnregistreur::largeurMax(std::wstring const& table, std::wstring const& colonne) {
  return static_cast<int>(table.size() + colonne.size());
}

// Single quotes are doubled: l'a becomes l''a.
std::wstring SgbdEnregistreur::EchappeChaine(std::wstring const& texte) {
  std::wstring resultat;
  for (wchar_t c : texte) {
    resultat += c;
    if (c == L'\'') resultat += c;
  }
  return resultat;
}

void SgbdEnregistreur::ExecBeginTransaction() const {
  journal_.push_back(L"BEGIN");
  // Statements still pending from an earlier transaction are dropped.
  enAttente_.clear();
}

void SgbdEnregistreur::ExecCommit() const {
  journal_.push_back(L"COMMIT");
  // Throwing before the move leaves the pending statements in enAttente_ and out of validees_.
  if (echecAuCommit_) throw except::BDException(getNom(), L"Le COMMIT a échoué.", L"");
  validees_.insert(validees_.end(), enAttente_.begin(), enAttente_.end());
  enAttente_.clear();
}

void SgbdEnregistreur::ExecRollback() const {
  journal_.push_back(L"ROLLBACK");
  enAttente_.clear();
}

}  // namespace zyl::test
