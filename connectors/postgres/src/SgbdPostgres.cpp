#include "zyl/bd/SgbdPostgres.h"

#include <libpq-fe.h>

#include <algorithm>
#include <array>
#include <exception>
#include <functional>
#include <memory>
#include <set>
#include <string_view>
#include <utility>

#include <boost/make_shared.hpp>

#include "zyl/bd/EcrituresSeules.h"
#include "zyl/bd/Lot.h"
#include "zyl/bd/PipelinePostgres.h"
#include "zyl/bd/PostgresRequete.h"
#include "zyl/bd/VuePostgres.h"
#include "zyl/bd/ZoneLocale.h"
#include "zyl/chrono.h"
#include "zyl/except.h"
#include "zyl/log.h"
#include "zyl/stringutils.h"
#include "zylwin/text.h"

namespace zyl::bd {

namespace {

using ParametresConnexion = std::vector<std::pair<std::string, std::string>>;

// The session settings, given with the connection parameters so that a
// reset of the link keeps them: UTF-8 texts (the client_encoding keyword),
// dates read day first and written ISO (as datetime::FromSQL reads them),
// quotes doubled as the only escaping, and the program's own time zone, so
// that the server's clock reads as the program's local time (a name made
// only of letters, digits and "_+-/", which the options take as it
// stands). The server reads the switches of "options" in order, so the
// suite's, placed last, win over the caller's.
std::string optionsAvecReglages(std::string options) {
  // A backslash ending the caller's text escapes nothing there, but would
  // escape the blank placed after it.
  std::size_t barres = 0;
  while (barres < options.size() && options[options.size() - 1 - barres] == '\\') ++barres;
  if (barres % 2 == 1) options.pop_back();
  if (!options.empty()) options += ' ';
  return options + "-c DateStyle=ISO,DMY -c standard_conforming_strings=on -c TimeZone=" + NomZoneLocale();
}

// A notice of the server (RAISE NOTICE, a warning...) as a log line: a
// WARNING at ATTENTION, a NOTICE or INFO at INFO, the rest at DEBUG; its
// text masked as error texts are.
void recoitAvis(void*, PGresult const* avis) noexcept {
  try {
    char const* const gravite = PQresultErrorField(avis, PG_DIAG_SEVERITY_NONLOCALIZED);
    std::string const niveau = gravite != nullptr ? gravite : "";
    char const* const principal = PQresultErrorField(avis, PG_DIAG_MESSAGE_PRIMARY);
    char const* const detail = PQresultErrorField(avis, PG_DIAG_MESSAGE_DETAIL);
    std::string message = principal != nullptr ? principal : PQresultErrorMessage(avis);
    if (detail != nullptr) message += std::string(" ") + detail;
    std::wstring const texte = L"Message du serveur : " + MasqueTexteServeur(toUtf16(message));
    if (niveau == "WARNING") {
      log::warning(texte);
    } else if (niveau == "NOTICE" || niveau == "INFO") {
      log::info(texte);
    } else {
      log::debug(texte);
    }
  } catch (...) {
    // A notice is never worth a failure of the statement that raised it.
  }
}

// Schemas whose tables give column widths. Tables outside "public" are also
// known under their bare name when "public" has no table of that name; when
// several schemas have one, the first of this list wins (the search path of
// the multi-carrier databases comes first).
constexpr std::array<wchar_t const*, 6> schemasExplores = {L"public", L"base", L"exp", L"ihm", L"facture", L"valo"};

// The schemas whose tables NomsTables and NomsColonnes list.
bool schemaListe(std::wstring const& schema) { return schema == L"public" || schema == L"facture"; }

std::size_t rangSchema(std::wstring const& schema) {
  auto const trouve = std::find_if(schemasExplores.begin(), schemasExplores.end(),
                                   [&](wchar_t const* s) { return schema == s; });
  return static_cast<std::size_t>(trouve - schemasExplores.begin());
}

std::wstring texteRollbackSansLien(std::wstring const& base) {
  return L"Annulation de la transaction sur " + base + L" : la connexion au serveur a été perdue, la transaction "
         L"est déjà annulée.";
}

}  // namespace

SgbdPostgres::SgbdPostgres(std::wstring const& nom, std::wstring const& fichier, std::wstring const& serveur,
                           std::uint16_t port, std::wstring const& login, std::wstring const& password,
                           std::wstring const& cartographieBaseurl, std::wstring const& suiviBaseurl)
    : Sgbd(nom, fichier, serveur, static_cast<std::int16_t>(port), cartographieBaseurl, suiviBaseurl) {
  ChangeParams(serveur, port, fichier, login, password);
}

SgbdPostgres::~SgbdPostgres() { ferme(); }

void SgbdPostgres::ferme() noexcept {
  if (connexion != nullptr) PQfinish(connexion);
  connexion = nullptr;
  transactionPerdue = false;
  preparees.oublieTout();
}

// --- Connection ---------------------------------------------------------

void SgbdPostgres::Connecte(std::wstring const& application) {
  ParametresConnexion parametres;
  parametres.emplace_back(StringUtils::isIP(serveur) ? "hostaddr" : "host", toUtf8(serveur));
  // A port of 0 is no port: libpq's default applies.
  if (port != 0) parametres.emplace_back("port", std::to_string(port));
  parametres.emplace_back("dbname", toUtf8(fichier));
  parametres.emplace_back("user", toUtf8(login));
  parametres.emplace_back("password", toUtf8(password));
  if (!application.empty()) parametres.emplace_back("application_name", toUtf8(application));
  // Without it libpq would wait for ever on a server that takes the
  // connection and never answers.
  parametres.emplace_back("connect_timeout", std::to_string(delaiConnexion));
  parametres.emplace_back("options", optionsAvecReglages(""));
  ouvre(parametres);
}

void SgbdPostgres::ConnecteChaine(std::wstring const& chaine) {
  std::string const texte = toUtf8(chaine);
  // libpq's reading errors quote the text around the fault, which may be a
  // piece of a password (one holding a blank, unquoted): they are not
  // passed on.
  char* erreur = nullptr;
  std::unique_ptr<PQconninfoOption, decltype(&PQconninfoFree)> const options(
      PQconninfoParse(texte.c_str(), &erreur), &PQconninfoFree);
  if (!options) {
    PQfreemem(erreur);
    ferme();
    throw except::BDException(nom, L"La chaîne de connexion est mal formée.", L"");
  }
  // The text's own keywords, as given; the session settings are added
  // after its options, so that the text cannot turn them off.
  ParametresConnexion parametres;
  std::string optionsTexte;
  for (PQconninfoOption const* option = options.get(); option->keyword != nullptr; ++option) {
    if (option->val == nullptr) continue;
    std::string const cle = option->keyword;
    if (cle == "options") {
      optionsTexte = option->val;
    } else if (cle != "client_encoding") {
      parametres.emplace_back(cle, option->val);
    }
  }
  parametres.emplace_back("options", optionsAvecReglages(optionsTexte));
  ouvre(parametres);
}

void SgbdPostgres::ouvre(ParametresConnexion const& parametres) {
  std::vector<char const*> cles;
  std::vector<char const*> valeurs;
  for (auto const& [cle, valeur] : parametres) {
    cles.push_back(cle.c_str());
    valeurs.push_back(valeur.c_str());
  }
  // Last, so that it wins over any other.
  cles.push_back("client_encoding");
  valeurs.push_back("UTF8");
  cles.push_back(nullptr);
  valeurs.push_back(nullptr);

  ferme();
  suivi.reglages.clear();
  connexion = PQconnectdbParams(cles.data(), valeurs.data(), 0);
  if (PQstatus(connexion) != CONNECTION_OK) {
    // libpq's own text, one character per byte; it never holds the password.
    throw except::BDException(nom, MasqueTexteServeur(zylwin::latin1VersWide(PQerrorMessage(connexion))), L"");
  }
  // Notices and warnings of the server go to the log, not to stderr; the
  // handle keeps the receiver across resets, and the link's record.
  PQsetNoticeReceiver(connexion, &recoitAvis, nullptr);
  SuitLien(connexion, &suivi);
  PQsetClientEncoding(connexion, "UTF8");
  commande(L"SET datestyle = \"DMY\"", {}, PostgresRequete::Nature::SansEcriture);
  LitVersion();
  notifie(log::MsgLog(L"Connecté.", log::Info));
  ExploreBase();
}

void SgbdPostgres::Deconnecte() {
  notifie(log::MsgLog(L"Déconnexion de " + fichier + L" sur " + serveur, log::Info));
  ferme();
}

bool SgbdPostgres::EstConnecte() { return connexion != nullptr && PQstatus(connexion) == CONNECTION_OK; }

unsigned long long SgbdPostgres::Renouvellements() const { return suivi.renouvellements; }

void SgbdPostgres::RetientReglage(std::wstring const& nom, std::wstring const& valeur) const {
  suivi.reglages[toUtf8(nom)] = toUtf8(valeur);
}

std::wstring SgbdPostgres::TypeBase() { return L"Postgres"; }

// --- Statements ---------------------------------------------------------

void SgbdPostgres::verifieTransaction() const {
  if (!transactionPerdue) return;
  if (enTransaction) throw except::BDException(L"PostgreSQL", TexteTransactionPerdue(), L"");
  transactionPerdue = false;
}

void SgbdPostgres::execute(PostgresRequete& requete, bool lignesAttendues) const {
  // A new session, or one that discarded its prepared statements (whether
  // the command then succeeded or not, it ran).
  auto const oublie = [&] {
    if (requete.lienReinitialise() || InstructionsPreparees::Efface(requete.StatutCommande())) preparees.oublieTout();
  };
  try {
    if (lignesAttendues) {
      requete.OpenSQL();
    } else {
      requete.ExecSQL();
    }
  } catch (...) {
    if (requete.transactionPerdue()) transactionPerdue = true;
    oublie();
    throw;
  }
  oublie();
}

bool SgbdPostgres::unique(std::wstring const& texte, PostgresRequete::Nature nature) const {
  if (nature != PostgresRequete::Nature::Lue || enTransaction || TransactionServeur(connexion) ||
      texte.find(L'\0') != std::wstring::npos) {
    return false;
  }
  FormeSeule const forme = FormeDuTexte(texte);
  if (forme != FormeSeule::Lecture && forme != FormeSeule::Ecriture) return false;
  std::vector<std::wstring> const instructions = DecoupeScript(texte);
  if (instructions.size() != 1) return false;
  // A copy exchanges its rows apart, which the pipeline cannot.
  std::wstring const code = CodeDuScript(instructions.front());
  std::size_t const debut = code.find_first_not_of(L" \t\r\n");
  return debut == std::wstring::npos || StringUtils::LowerString(code.substr(debut, 4)) != L"copy";
}

std::wstring SgbdPostgres::commande(std::wstring const& sql, std::function<Devenir()> confirmation,
                                   PostgresRequete::Nature nature) const {
  verifieTransaction();
  std::wstring const texte = AvecIsolement(sql);
  utils::chrono const chrono(&log::debug, MasqueSecrets(texte));
  if (unique(texte, nature)) {
    std::wstring const etiquette = envoieSeule(texte, {}, false, false).commande;
    if (InstructionsPreparees::Efface(etiquette)) preparees.oublieTout();
    return etiquette;
  }
  PostgresRequete requete(connexion, texte, enTransaction, nature);
  if (confirmation) requete.ConfirmeApresPerte(std::move(confirmation));
  execute(requete, false);
  return requete.StatutCommande();
}

void SgbdPostgres::ExecSQL(std::wstring const& sql) const { commande(sql); }

boost::shared_ptr<Vue> SgbdPostgres::OpenSQL(std::wstring const& sql) const {
  verifieTransaction();
  std::wstring const texte = AvecIsolement(sql);
  utils::chrono const chrono(&log::debug, MasqueSecrets(texte));
  if (unique(texte, PostgresRequete::Nature::Lue)) return envoieSeule(texte, {}, true, false).lignes;
  auto requete = std::make_unique<PostgresRequete>(connexion, texte, enTransaction);
  execute(*requete, true);
  boost::shared_ptr<Vue> vue = boost::make_shared<VuePostgres>(requete.get());
  requete.release();  // owned by the view from now on
  return vue;
}

void SgbdPostgres::ExecBeginTransaction() const {
  transactionPerdue = false;
  commande(L"START TRANSACTION ISOLATION LEVEL READ COMMITTED;", {}, PostgresRequete::Nature::SansEcriture);
}

std::wstring SgbdPostgres::idTransaction() const {
  boost::shared_ptr<Vue> const vue = OpenSQL(L"SELECT txid_current_if_assigned() AS id;");
  if (vue->NombreLignes() < 1) return {};
  Variant const id = vue->ValeurColonne(0);
  return id.EstEntier() ? std::to_wstring(id.Entier()) : std::wstring();
}

void SgbdPostgres::ExecCommit() const {
  // The transaction's id, when it wrote anything (one more round trip):
  // should the COMMIT's answer be lost with the link, the new session asks
  // the server what became of it, once the old session is ended. A
  // transaction that a failure aborted refuses any statement but its end,
  // and stores nothing whatever becomes of it: its lost answer stays the
  // link's error.
  std::function<Devenir()> confirmation;
  if (PQtransactionStatus(connexion) != PQTRANS_INERROR) {
    confirmation = [this, id = idTransaction()] { return DevenirTransaction(connexion, id, L"sur " + nom); };
  }
  // Inside a transaction where a statement failed, the server answers
  // COMMIT with ROLLBACK: nothing was stored, and the transaction is over.
  if (commande(L"COMMIT;", std::move(confirmation)) == L"ROLLBACK") {
    enTransaction = false;
    throw except::BDException(nom, L"La transaction a été annulée par le serveur.", L"");
  }
}

void SgbdPostgres::ExecRollback() const {
  // A transaction lost with its link is gone already: nothing to send, and
  // no failure to add to the one the caller is handling.
  if (transactionPerdue) {
    transactionPerdue = false;
    log::warning(texteRollbackSansLien(nom));
    return;
  }
  try {
    ExecSQL(L"ROLLBACK;");
  } catch (except::BDException const&) {
    if (!transactionPerdue) throw;
    // The link went down under the ROLLBACK itself: the same.
    transactionPerdue = false;
    log::warning(texteRollbackSansLien(nom));
  }
}

// --- Statements with parameters -----------------------------------------

namespace {

std::wstring const texteInstructionsSansReponse =
    L"La connexion au serveur a été perdue : les instructions restées sans réponse ont peut-être été enregistrées. "
    L"Elles ne sont pas envoyées à nouveau.";

// A command tag of a statement that changed the base: rows written, or
// anything but a read.
bool ecrit(std::wstring const& commande) {
  std::size_t const blanc = commande.find(L' ');
  std::wstring const verbe = commande.substr(0, blanc);
  if (verbe == L"SELECT" || verbe == L"SHOW" || verbe == L"FETCH" || verbe == L"EXPLAIN") return false;
  if (verbe == L"INSERT" || verbe == L"UPDATE" || verbe == L"DELETE" || verbe == L"MERGE" || verbe == L"COPY") {
    std::size_t const dernier = commande.find_last_of(L' ');
    return dernier != std::wstring::npos && commande.substr(dernier + 1) != L"0";
  }
  return true;
}

// The session's prepared statements were discarded: the statement never
// ran.
bool inconnueDuServeur(Lot::Issue const& issue) {
  return issue.etat == Lot::Etat::Echouee && issue.etatSql == "26000";
}

}  // namespace

void SgbdPostgres::verifieLot(Lot const& lot) const {
  for (std::size_t i = 0; i < lot.taille(); ++i) {
    std::wstring const& sql = lot.sql(i);
    Parametres const& valeurs = lot.valeurs(i);
    std::wstring const instruction = MasqueSecrets(sql);
    if (sql.find(L'\0') != std::wstring::npos) {
      throw except::BDException(nom, L"L'instruction contient le caractère nul.", instruction);
    }
    std::size_t const debut = sql.find_first_not_of(L" \t\r\n");
    if (debut != std::wstring::npos && sql.size() - debut >= 4 &&
        StringUtils::LowerString(sql.substr(debut, 4)) == L"copy") {
      throw except::BDException(nom, L"Une instruction COPY ne s'envoie pas avec des paramètres.", instruction);
    }
    if (valeurs.size() > 65535) {
      throw except::BDException(nom, L"L'instruction a plus de 65535 paramètres.", instruction);
    }
    for (std::size_t k = 0; k < valeurs.size(); ++k) {
      if (valeurs[k].octets().find('\0') != std::string::npos) {
        throw except::BDException(nom,
                                  L"Le paramètre $" + std::to_wstring(k + 1) +
                                      L" contient le caractère nul, qu'aucun texte de la base ne peut contenir.",
                                  instruction);
      }
    }
  }
}

PipelinePostgres::Bilan SgbdPostgres::lance(Lot& lot, bool unPoint, bool transaction, PipelinePostgres::Cadre cadre,
                                            bool preparer) const {
  sessionServeur = PQbackendPID(connexion);
  try {
    return PipelinePostgres(connexion, preparees, unPoint, std::move(cadre), preparer).execute(lot);
  } catch (...) {
    // Left in the middle of the exchange (memory ran out): only a new
    // session gets the link out of it, and a transaction is gone with the
    // old one.
    preparees.oublieTout();
    transactionPerdue = transaction;
    RenouvelleLien(connexion, sessionServeur);
    throw;
  }
}

void SgbdPostgres::reprendLien(bool transaction) const {
  preparees.oublieTout();
  transactionPerdue = transaction;
  ReinitialiseLien(connexion, sessionServeur);
  if (transaction) throw except::BDException(L"PostgreSQL", TexteTransactionPerdue(), L"");
}

void SgbdPostgres::fermeBlocServeur() const {
  if (!enTransaction && TransactionServeur(connexion)) PQclear(PQexec(connexion, "ROLLBACK;"));
}

void SgbdPostgres::ExecPrepare(std::wstring const& sql, Parametres const& valeurs) const {
  executePrepare(sql, valeurs, false);
}

boost::shared_ptr<Vue> SgbdPostgres::OpenPrepare(std::wstring const& sql, Parametres const& valeurs) const {
  return executePrepare(sql, valeurs, true);
}

boost::shared_ptr<Vue> SgbdPostgres::executePrepare(std::wstring const& sql, Parametres const& valeurs,
                                                    bool lignesAttendues) const {
  utils::chrono const chrono(&log::debug, MasqueSecrets(sql));
  verifieTransaction();
  Lot lot;
  lot.ajoute(sql, valeurs);
  verifieLot(lot);
  if (!enTransaction && !TransactionServeur(connexion)) return envoieSeule(sql, valeurs, lignesAttendues, true).lignes;

  // The steps of an isolated piece that wait for a statement go first, in
  // the same stream.
  Lot avecIsolement;
  for (std::wstring const& etape : DecoupeScript(AvecIsolement(L""))) avecIsolement.ajoute(etape);
  std::size_t const rang = avecIsolement.taille();
  if (rang != 0) {
    avecIsolement.ajoute(sql, valeurs);
    lot = std::move(avecIsolement);
  }
  PipelinePostgres::Bilan const bilan = lance(lot, true, true);
  if (bilan.lienPerdu) {
    // The transaction is gone with the link: nothing is sent again.
    LoggueEchec(bilan.message);
    reprendLien(true);
  }
  if (rang != 0 && lot.premierEchec() < rang) {
    fermeBlocServeur();
    lot.leve(lot.premierEchec());
  }
  Lot::Issue const& issue = lot.issue(rang);
  if (issue.etat == Lot::Etat::Echouee) {
    fermeBlocServeur();
    lot.leve(rang);
  }
  if (lignesAttendues && !issue.lignes) {
    // A command through OpenPrepare: it ran, once, but gives no rows.
    LoggueEchec(L"");
    throw except::BDException(L"Erreur", TexteEchec(L"PGRES_COMMAND_OK", L""), MasqueSecrets(sql));
  }
  return issue.lignes;
}

Lot::Issue SgbdPostgres::envoieSeule(std::wstring const& sql, Parametres const& valeurs, bool lignesAttendues,
                                     bool preparer) const {
  // A statement with values names itself in its exceptions' log lines.
  std::wstring const instruction = preparer ? MasqueSecrets(sql) : std::wstring();
  FormeSeule forme = FormeDuTexte(sql);
  // As a statement without values (PostgresRequete): sent again once on a
  // renewed link, only when nothing of the first attempt can be stored.
  bool renvoyee = false;
  bool repreparee = false;
  auto const apresReprise = [&](std::wstring const& texte) {
    return renvoyee ? TexteEchecApresReprise(texte) : texte;
  };
  for (;;) {
    Lot lot;
    lot.ajoute(sql, valeurs);
    // What the frame makes the server refuse is answered here, without an
    // ERREUR line: a write in a read-only frame, what cannot run in a block.
    PipelinePostgres::Cadre cadre;
    if (forme == FormeSeule::Lecture) cadre = {"START TRANSACTION READ ONLY", "COMMIT", {"25006", "25001", "2D000"}};
    if (forme == FormeSeule::Ecriture) {
      // Its idle time before the COMMIT is bounded (SqlInactiviteEcriture).
      cadre = {"START TRANSACTION ISOLATION LEVEL READ COMMITTED",
               "SELECT txid_current_if_assigned(), " + SqlInactiviteEcriture(), {"25001", "2D000"}};
    }
    bool const encadree = !cadre.avant.empty();
    PipelinePostgres::Bilan const bilan = lance(lot, encadree, false, std::move(cadre), preparer);
    int const session = sessionServeur;
    if (bilan.lienPerdu) {
      LoggueEchec(bilan.message);
      if (renvoyee) {
        throw except::BDException(L"Erreur", TexteEchecApresReprise(TexteEchec(L"PGRES_FATAL_ERROR", bilan.message)),
                                  instruction);
      }
      if (forme == FormeSeule::Autonome) {
        // It may have run: never sent again.
        preparees.oublieTout();
        RetablitLien(connexion, session);
        throw except::BDException(L"PostgreSQL", TexteEcritureIncertaine(), instruction);
      }
      // A read, or a write whose transaction never got its COMMIT: gone
      // with the old session.
      reprendLien(false);
      renvoyee = true;
      continue;
    }
    Lot::Issue const& issue = lot.issue(0);
    if (issue.etat != Lot::Etat::Reussie) {
      std::string const& etat = issue.etatSql;
      fermeBlocServeur();
      if (issue.etat == Lot::Etat::Echouee && !repreparee && inconnueDuServeur(issue)) {
        // Prepared again on the spot: it never ran.
        repreparee = true;
        continue;
      }
      if (forme == FormeSeule::Lecture && etat == "25006") {
        // A write after all: the server refused it in a read-only block.
        forme = FormeSeule::Ecriture;
        continue;
      }
      if (encadree && (etat == "25001" || etat == "2D000")) {
        forme = FormeSeule::Autonome;
        continue;
      }
      Lot::Issue const echec = issue.etat == Lot::Etat::Echouee ? issue : bilan.echecCadre.value_or(issue);
      // With its code and the server's sentence, on a renewed link as on
      // the first: a caller tells a lock conflict or a refused text.
      except::BDException erreur(L"Erreur", apresReprise(echec.message), instruction);
      erreur.setEtatSQL(std::wstring(echec.etatSql.begin(), echec.etatSql.end()));
      erreur.setMessageServeur(echec.messageServeur);
      throw erreur;
    }
    if (bilan.echecCadre) {
      fermeBlocServeur();
      throw except::BDException(L"Erreur", apresReprise(bilan.echecCadre->message), instruction);
    }
    if (forme == FormeSeule::Ecriture) {
      std::wstring const id = bilan.valeurApres.value_or(L"");
      Validation const validation = ValideEcritureSeule(connexion, id, session);
      if (validation.renouvele) preparees.oublieTout();
      switch (validation.issue) {
        case Validation::Issue::Validee:
          break;
        case Validation::Issue::Refusee: {
          std::unique_ptr<PGresult, decltype(&PQclear)> const refus(validation.refus, &PQclear);
          std::wstring const message = MasqueTexteServeur(toUtf16(PQresultErrorMessage(refus.get())));
          LoggueEchec(message);
          throw ErreurDuServeur(refus.get(), TexteEchec(toUtf16(PQresStatus(PQresultStatus(refus.get()))), message),
                                instruction);
        }
        case Validation::Issue::Annulee:
          if (!renvoyee) {
            renvoyee = true;
            continue;
          }
          throw except::BDException(L"Erreur", TexteEchecApresReprise(TexteEchec(L"PGRES_FATAL_ERROR", L"")),
                                    instruction);
        case Validation::Issue::Inconnu:
          throw except::BDException(L"PostgreSQL", TexteEcritureIncertaine(), instruction);
      }
      if (!id.empty()) NoteEcritureSeule(EcritureSeule::Reglee, sql);
    } else if (forme == FormeSeule::Autonome) {
      NoteEcritureSeule(EcritureSeule::Seule, sql);
    }
    if (lignesAttendues && !issue.lignes) {
      // A command through OpenPrepare: it ran, once, but gives no rows.
      LoggueEchec(L"");
      throw except::BDException(L"Erreur", apresReprise(TexteEchec(L"PGRES_COMMAND_OK", L"")), instruction);
    }
    return issue;
  }
}

void SgbdPostgres::ExecLot(Lot& lot) const {
  utils::chrono const chrono(&log::debug, L"Lot de " + std::to_wstring(lot.taille()) + L" instructions");
  verifieTransaction();
  verifieLot(lot);
  // The steps of an isolated piece that wait for a statement go before the
  // batch, on their own.
  if (std::wstring const etapes = AvecIsolement(L""); !etapes.empty()) ExecSQL(etapes);
  bool const transaction = enTransaction || TransactionServeur(connexion);
  PipelinePostgres::Bilan bilan = lance(lot, transaction, transaction);
  if (bilan.lienPerdu) {
    LoggueEchec(bilan.message);
    noteEcritures(lot, transaction);
    reprendLien(transaction);
    if (!bilan.rienEnvoye) throw except::BDException(L"PostgreSQL", texteInstructionsSansReponse, L"");
    // The link was found down before anything was sent: the batch goes on
    // the new one.
    bilan = lance(lot, false, false);
    if (bilan.lienPerdu) {
      LoggueEchec(bilan.message);
      noteEcritures(lot, false);
      reprendLien(false);
      throw except::BDException(L"PostgreSQL", texteInstructionsSansReponse, L"");
    }
  }
  noteEcritures(lot, transaction);
  if (lot.premierEchec() < lot.taille()) fermeBlocServeur();
  if (bilan.exception) std::rethrow_exception(bilan.exception);
}

void SgbdPostgres::noteEcritures(Lot const& lot, bool transaction) const {
  if (transaction || !EcrituresSeulesNotees()) return;
  for (std::size_t i = 0; i < lot.taille(); ++i) {
    Lot::Issue const& issue = lot.issue(i);
    if (issue.etat == Lot::Etat::SansReponse || (issue.etat == Lot::Etat::Reussie && ecrit(issue.commande))) {
      NoteEcritureSeule(EcritureSeule::Seule, lot.sql(i));
    }
  }
}

// --- Keys, literals, escaping -------------------------------------------

namespace {

// A table name goes into the statement as it stands: it must be an
// identifier.
std::wstring const& tableVerifiee(std::wstring const& base, std::wstring const& table) {
  if (!EstIdentifiant(table)) throw except::BDException(base, L"Nom de table invalide : " + table, L"");
  return table;
}

int premiereValeur(Vue const& vue) {
  if (vue.NombreLignes() < 1) return 0;
  return static_cast<int>(vue.ValeurColonne(0).Entier());
}

}  // namespace

int SgbdPostgres::getCle(std::wstring const& table) {
  return premiereValeur(*OpenSQL(L"SELECT " + SQLCleSuivante(table) + L";"));
}

int SgbdPostgres::readCle(std::wstring const& table) {
  return premiereValeur(*OpenSQL(L"SELECT " + SQLCleCourante(table) + L";"));
}

std::wstring SgbdPostgres::SQLCleSuivante(std::wstring const& table) {
  return L"nextval('cle_" + tableVerifiee(nom, table) + L"')";
}

std::wstring SgbdPostgres::SQLCleCourante(std::wstring const& table) {
  return L"currval('cle_" + tableVerifiee(nom, table) + L"')";
}

std::wstring SgbdPostgres::LitteralBooleen(bool valeur) { return valeur ? L"'t'" : L"'f'"; }

std::wstring SgbdPostgres::EchappeChaine(std::wstring const& texte) {
  // The server stores no NUL in a text: cut there, the rest of the text
  // would be lost without a word.
  if (texte.find(L'\0') != std::wstring::npos) {
    throw except::BDException(nom, L"Texte refusé : il contient un caractère nul (U+0000), que la base ne peut pas "
                                   L"enregistrer.", L"");
  }
  std::string const octets = toUtf8(texte);
  std::string tampon(2 * octets.size() + 1, '\0');
  int erreur = 0;
  std::size_t const longueur = PQescapeStringConn(connexion, tampon.data(), octets.data(), octets.size(), &erreur);
  if (erreur != 0) throw except::BDException(nom, MasqueTexteServeur(toUtf16(PQerrorMessage(connexion))), L"");
  tampon.resize(longueur);
  return toUtf16(tampon);
}

// --- Version and exploration --------------------------------------------

void SgbdPostgres::LitVersion() {
  boost::shared_ptr<Vue> const version = OpenSQL(
      L"SELECT CASE COUNT(*) WHEN 0 THEN 26 ELSE 27 END AS versionmajeure\n"
      L"FROM information_schema.columns\n"
      L"WHERE table_schema='public' and table_name = 'parametres';");
  versionMajeure = 0;
  if (version->NombreLignes() > 0) {
    versionMajeure = 2;
    versionMineure = version->ValeurColonne(0).Entier() == 27 ? 7 : 6;
  }
  if (versionMajeure == 2 && versionMineure == 7) {
    versionRelease = 0;
    boost::shared_ptr<Vue> const release = OpenSQL(L"SELECT valeur FROM parametres WHERE cle = 'version';");
    if (release->NombreLignes() > 0) versionRelease = static_cast<int>(release->ValeurColonne(0).Entier());
  }
  log::info(L"Version de la base : " + std::to_wstring(versionMajeure) + L"." + std::to_wstring(versionMineure) +
            L"." + std::to_wstring(versionRelease));
}

void SgbdPostgres::ExploreBase() {
  notifie(log::MsgLog(L"Exploration de la base de données...", log::Info));
  largeurs.clear();
  colonnes.clear();
  tables.clear();

  std::wstring schemas;
  for (wchar_t const* schema : schemasExplores) schemas += (schemas.empty() ? L"'" : L", '") + std::wstring(schema) + L"'";
  boost::shared_ptr<Vue> const vue = OpenSQL(
      L"SELECT columns.table_schema, columns.table_name, columns.column_name, columns.data_type,"
      L" columns.character_maximum_length FROM information_schema.tables\n"
      L"JOIN information_schema.columns ON columns.table_schema = tables.table_schema"
      L" AND columns.table_name = tables.table_name\n"
      L"WHERE tables.table_type = 'BASE TABLE' AND columns.table_schema IN (" + schemas + L")\n"
      L"ORDER BY columns.table_schema, columns.table_name, columns.ordinal_position");

  struct Largeur {
    std::size_t rang;
    std::wstring cle;  // table.column
    int largeur;
  };
  std::vector<Largeur> horsPublic;
  std::set<std::wstring, LessIgnoreCase> tablesPublic;
  std::set<std::wstring> tablesVues;

  for (vue->Premier(); !vue->EstFini(); vue->Suivant()) {
    std::wstring const schema = vue->ValeurColonne(L"table_schema").Chaine();
    std::wstring const table = vue->ValeurColonne(L"table_name").Chaine();
    std::wstring const colonne = vue->ValeurColonne(L"column_name").Chaine();
    std::wstring const type = vue->ValeurColonne(L"data_type").Chaine();
    if (schemaListe(schema)) {
      if (tablesVues.insert(table).second) tables.push_back(table);
      colonnes[table].push_back(colonne);
    }
    if (schema == L"public") tablesPublic.insert(table);
    if (type != L"character varying" && type != L"character") continue;

    // No limit reads as 0.
    int const largeur = static_cast<int>(vue->ValeurColonne(L"character_maximum_length").Entier());
    std::wstring const cle = table + L"." + colonne;
    if (schema == L"public") {
      largeurs[cle] = largeur;
    } else {
      largeurs[schema + L"." + cle] = largeur;
      horsPublic.push_back({rangSchema(schema), cle, largeur});
    }
  }

  std::stable_sort(horsPublic.begin(), horsPublic.end(),
                   [](Largeur const& a, Largeur const& b) { return a.rang < b.rang; });
  for (Largeur const& l : horsPublic) {
    std::wstring const table = l.cle.substr(0, l.cle.find(L'.'));
    if (tablesPublic.count(table) == 0) largeurs.emplace(l.cle, l.largeur);  // the first schema wins
  }
}

int SgbdPostgres::largeurMax(std::wstring const& table, std::wstring const& colonne) {
  std::wstring const cle = table + L"." + colonne;
  auto const trouve = largeurs.find(cle);
  if (trouve != largeurs.end()) return trouve->second;
  log::debug(cle + L" non trouvé");
  return 32;
}

std::vector<std::wstring> SgbdPostgres::NomsTables() { return tables; }

std::vector<std::wstring> SgbdPostgres::NomsColonnes(std::wstring const& table) {
  auto const trouve = colonnes.find(table);
  if (trouve == colonnes.end()) return {};
  return trouve->second;
}

// --- Factory ------------------------------------------------------------

Sgbd* ConstruitPostgres::Cree(std::wstring const& nom, std::wstring const& fichier, std::wstring const& serveur,
                              std::uint16_t port, std::wstring const& login, std::wstring const& password,
                              std::wstring const& cartographieBaseurl, std::wstring const& suiviBaseurl) {
  return new SgbdPostgres(nom, fichier, serveur, port, login, password, cartographieBaseurl, suiviBaseurl);
}

}  // namespace zyl::bd
