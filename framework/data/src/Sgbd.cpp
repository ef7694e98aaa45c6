/*
 * Base of the database connections. It holds the connection settings and a key counter kept in the
 * cles table, and works out the default service addresses. It brackets transactions and runs the
 * callbacks registered for their end. It keeps a single savepoint whose SAVEPOINT and RELEASE
 * statements, like the idle-timeout bound, are queued and then prefixed to a later statement's
 * text by AvecIsolement. It also splits scripts on semicolons outside comments and quotes, and
 * hides 32-hex-digit digests in text meant for logs. BeginTransaction must come before
 * DebutIsolement, and Commit or Rollback drop all savepoint state.
 */
#include "zyl/bd/Sgbd.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>

#include "zyl/bd/Vue.h"
#include "zyl/except.h"
#include "zyl/log.h"
#include "zyl/textes.h"

namespace zyl::bd {

namespace {

// ASCII only: an identifier starts with a letter or '_', and digits may follow after the first
// character.
bool estDebutIdentifiant(wchar_t c) { return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || c == L'_'; }
bool estSuiteIdentifiant(wchar_t c) { return estDebutIdentifiant(c) || (c >= L'0' && c <= L'9'); }
bool estHexa(wchar_t c) { return (c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'f') || (c >= L'A' && c <= L'F'); }
bool estBlanc(wchar_t c) {
  return c == L' ' || c == L'\t' || c == L'\n' || c == L'\r' || c == L'\f' || c == L'\v';
}

// The table name of a key-counter statement, refused unless it is an
// identifier: it is written into the statement as it stands.
std::wstring const& tableVerifiee(std::wstring const& base, std::wstring const& table) {
  // The name comes back unchanged when it is one or two identifier parts joined by a dot. Anything
  // else, such as one holding a quote or a space, throws before any SQL is built.
  if (!EstIdentifiant(table)) throw except::BDException(base, L"Nom de table invalide : " + table, L"");
  return table;
}

// What a connector that cannot run statements with parameters answers.
[[noreturn]] void sansParametres(std::wstring const& base) {
  // ExecPrepare, OpenPrepare and ExecLot all end here unless a connector overrides them.
  throw except::BDException(base, L"Ce connecteur n'exécute pas les instructions avec paramètres.", L"");
}

// Ends the transaction of a failed bracket; the first failure is the one
// that matters, so a failing rollback is only logged (by its exception).
void annuleEnSilence(Sgbd const& base) noexcept {
  // Being noexcept, this cannot replace the exception that ExecSQLTrans, ExecScript and
  // DansTransaction rethrow after calling it.
  try {
    base.Rollback();
  } catch (except::ZYLException const&) {
    // Already in the log.
  } catch (...) {
    log::warning(L"Échec de l'annulation de la transaction sur " + base.getNom());
  }
}

// The default address of a service for a database: the model of the
// environment variable when set, else the built-in one, with "{fichier}"
// replaced by the database name made fit for a host name (lower case,
// anything but letters and digits as '-').
std::wstring adresseParDefaut(char const* variable, wchar_t const* modeleInterne, std::wstring const& fichier) {
  // An environment variable that is set but empty counts as unset.
  char const* valeur = std::getenv(variable);
  std::wstring modele = (valeur != nullptr && *valeur != '\0') ? toUtf16(valeur) : std::wstring(modeleInterne);
  std::wstring hote;
  // For example, a database file named Lyon_Nord2 gives the host part lyon-nord2.
  for (wchar_t c : fichier) {
    if (c >= L'A' && c <= L'Z') {
      hote += static_cast<wchar_t>(c - L'A' + L'a');
    } else if ((c >= L'a' && c <= L'z') || (c >= L'0' && c <= L'9')) {
      hote += c;
    } else {
      hote += L'-';
    }
  }
  std::wstring const motif = L"{fichier}";
  // Every occurrence of the marker is replaced. The search resumes after the inserted host, so the
  // text just written is never searched again.
  for (std::size_t p = modele.find(motif); p != std::wstring::npos; p = modele.find(motif, p + hote.size())) {
    modele.replace(p, motif.size(), hote);
  }
  return modele;
}

}  // namespace

// The signed port is reinterpreted as unsigned, so -1 is stored as 65535.
Sgbd::Sgbd(std::wstring const& nom, std::wstring const& fichier, std::wstring const& serveur, std::int16_t port,
           std::wstring const& cartographieBaseurl, std::wstring const& suiviBaseurl)
    : nom(nom),
      fichier(fichier),
      serveur(serveur),
      port(static_cast<std::uint16_t>(port)),
      cartographieBaseurl(cartographieBaseurl),
      suiviBaseurl(suiviBaseurl) {}

Sgbd::~Sgbd() = default;

// Returns the counter as it was before the increment. The read and the update are two separate
// statements.
int Sgbd::getCle(std::wstring const& table) {
  int const cle = readCle(table);
  IncrementeCle(table);
  return cle;
}

// Only the first matching row is read. With no row for the table the result is 0, and the later
// UPDATE then changes nothing.
int Sgbd::readCle(std::wstring const& table) {
  boost::shared_ptr<Vue> const vue =
      OpenSQL(L"SELECT valeurcle FROM cles WHERE nomtable='" + tableVerifiee(nom, table) + L"';");
  vue->Premier();
  if (vue->EstFini()) return 0;
  return static_cast<int>(vue->ValeurColonne(std::wstring(L"valeurcle")).Entier());
}

void Sgbd::CommandeSpecifique(std::wstring const&) {}

void Sgbd::ExecPrepare(std::wstring const&, Parametres const&) const { sansParametres(nom); }

boost::shared_ptr<Vue> Sgbd::OpenPrepare(std::wstring const&, Parametres const&) const { sansParametres(nom); }

void Sgbd::ExecLot(Lot&) const { sansParametres(nom); }

void Sgbd::RetientReglage(std::wstring const&, std::wstring const&) const {}

void Sgbd::IncrementeCle(std::wstring const& table) {
  ExecSQL(L"UPDATE cles SET valeurcle = valeurcle + 1 WHERE nomtable = '" + tableVerifiee(nom, table) + L"'");
}

void Sgbd::ChangeParams(std::wstring const& serveur, int port, std::wstring const& fichier,
                        std::wstring const& login, std::wstring const& password) {
  this->serveur = serveur;
  // Only the low 16 bits are kept: 70000 becomes 4464.
  this->port = static_cast<std::uint16_t>(port & 0xFFFF);
  this->fichier = fichier;
  this->login = login;
  this->password = password;
}

// Values below one second are raised to 1, so 0 or -5 both give 1.
void Sgbd::ChangeDelaiConnexion(int secondes) { delaiConnexion = std::max(1, secondes); }

void Sgbd::Change(std::wstring const& serveur, std::wstring const& fichier, std::int16_t port) {
  this->serveur = serveur;
  this->fichier = fichier;
  this->port = static_cast<std::uint16_t>(port);
}

// An address given at construction wins; otherwise the environment variable's model or the
// built-in one is used.
std::wstring Sgbd::getCartographieBaseurl() const {
  if (!cartographieBaseurl.empty()) return cartographieBaseurl;
  return adresseParDefaut("ZYL_CARTOGRAPHIE_BASEURL", L"https://{fichier}.cartographie.zyl-transport.fr/", fichier);
}

std::wstring Sgbd::getSuiviBaseurl() const {
  if (!suiviBaseurl.empty()) return suiviBaseurl;
  return adresseParDefaut("ZYL_SUIVI_BASEURL", L"https://{fichier}.suivi.zyl-transport.fr/", fichier);
}

// Order matters here. A nested begin is refused, stale savepoint state is dropped, and callbacks
// left from a transaction that never ended are run as not validated. The flag goes up only after
// the server accepted the begin, so a failed begin leaves no transaction open.
void Sgbd::BeginTransaction() const {
  if (enTransaction) throw except::BDException(nom, L"Une transaction est déjà en cours", L"BeginTransaction impossible");
  oublieIsolement();
  // A transaction that ended without Commit or Rollback (a lost link) made
  // nothing that lasts.
  finDeTransaction(false);
  ExecBeginTransaction();
  enTransaction = true;
  // When a bound is configured, it is queued here and joins the text of the transaction's next
  // statement.
  borneEnAttente = !borneInactivite.empty();
}

void Sgbd::BorneInactivite(std::wstring const& reglage, std::wstring const& parDefaut) {
  // Sets the idle timeout for the current transaction only (the last argument of set_config is
  // true). The value comes from the setting named by reglage, or from parDefaut when that setting
  // is missing or empty. An empty reglage turns the bound off. Both texts are written into the
  // statement as they stand.
  borneInactivite = reglage.empty() ? std::wstring()
                                    : L"SELECT set_config('idle_in_transaction_session_timeout', "
                                      L"COALESCE(NULLIF(current_setting('" +
                                          reglage + L"', true), ''), '" + parDefaut + L"'), true);";
}

// Outside a transaction the callback is dropped and never called.
void Sgbd::ALaFinDeTransaction(std::function<void(bool validee)> fin) const {
  if (enTransaction) finsDeTransaction.push_back(std::move(fin));
}

void Sgbd::finDeTransaction(bool validee) const {
  // The list is moved out and cleared before any call. A callback that registers another one then
  // adds to the new list, not to the one being walked.
  auto fins = std::move(finsDeTransaction);
  finsDeTransaction.clear();
  for (auto const& fin : fins) fin(validee);
}

void Sgbd::Commit() const {
  if (!enTransaction) throw except::BDException(nom, L"Aucune transaction n'est en cours", L"Impossible de Commit");
  // The commit releases every savepoint.
  oublieIsolement();
  try {
    ExecCommit();
  } catch (...) {
    // The server ended the transaction instead: it was rolled back.
    if (!enTransaction) finDeTransaction(false);
    throw;
  }
  enTransaction = false;
  finDeTransaction(true);
}

// Rolling back outside a transaction does nothing.
void Sgbd::Rollback() const {
  if (!enTransaction) return;
  oublieIsolement();
  // The flag goes down even when the server call fails: the transaction is
  // over either way, and a flag left up would refuse every later one.
  struct Baisse {
    // The destructor runs whether ExecRollback returns or throws.
    Sgbd const& base;
    ~Baisse() {
      base.enTransaction = false;
      base.finDeTransaction(false);
    }
  } baisse{*this};
  ExecRollback();
}

namespace {

// One fixed name, so only one savepoint can exist at a time on a connection.
std::wstring const PointIsolement = L"zyl_isolement";

}  // namespace

// Ending or starting a transaction drops its savepoints on the server, so the pending SAVEPOINT,
// the pending RELEASE and the queued bound are forgotten too.
void Sgbd::oublieIsolement() const {
  isolement = Isolement::Aucun;
  liberationEnAttente = false;
  borneEnAttente = false;
}

// Nothing is sent yet: the savepoint is only marked as waiting, and AvecIsolement adds it to the
// next statement. It needs an open transaction and no savepoint already in use.
void Sgbd::DebutIsolement() const {
  if (!enTransaction) throw except::BDException(nom, L"Aucune transaction n'est en cours", L"Isolement impossible");
  if (isolement != Isolement::Aucun)
    throw except::BDException(nom, L"Un isolement est déjà en cours", L"Isolement impossible");
  isolement = Isolement::EnAttente;
}

// The RELEASE is deferred to the next statement's text rather than sent on its own.
void Sgbd::FinIsolement() const {
  // A savepoint that never reached the server has nothing to release.
  if (isolement == Isolement::Pose) liberationEnAttente = true;
  isolement = Isolement::Aucun;
}

// A savepoint still waiting was never set, so there is nothing to go back to.
void Sgbd::AnnuleIsolement() const {
  if (isolement != Isolement::Pose) return;
  // The savepoint stays after the return to it: the piece may run again.
  ExecSQL(L"ROLLBACK TO SAVEPOINT " + PointIsolement);
}

// Builds the prefix in this order: idle bound, release of the previous savepoint, new savepoint,
// then the statement. After FinIsolement on a savepoint that was set and a new DebutIsolement,
// SELECT 1 becomes "RELEASE SAVEPOINT zyl_isolement;SAVEPOINT zyl_isolement;SELECT 1". The release
// comes first, so only one savepoint of that name remains.
std::wstring Sgbd::AvecIsolement(std::wstring const& sql) const {
  if (!borneEnAttente && !liberationEnAttente && isolement != Isolement::EnAttente) return sql;
  std::wstring texte;
  // The bound is added only inside a transaction, but its flag is cleared either way.
  if (borneEnAttente && enTransaction) texte += borneInactivite;
  borneEnAttente = false;
  if (liberationEnAttente) texte += L"RELEASE SAVEPOINT " + PointIsolement + L";";
  if (isolement == Isolement::EnAttente) texte += L"SAVEPOINT " + PointIsolement + L";";
  liberationEnAttente = false;
  if (isolement == Isolement::EnAttente) isolement = Isolement::Pose;
  return texte + sql;
}

// Refuses to run inside an open transaction: BeginTransaction throws before the try.
void Sgbd::ExecSQLTrans(std::wstring const& sql) const {
  BeginTransaction();
  try {
    ExecSQL(sql);
    Commit();
  } catch (...) {
    annuleEnSilence(*this);
    throw;
  }
}

void Sgbd::ExecScript(std::wstring const& script) {
  BeginTransaction();
  try {
    for (std::wstring const& instruction : DecoupeScript(script)) ExecSQL(instruction);
    Commit();
  } catch (...) {
    annuleEnSilence(*this);
    // The caller gets one exception whose detail is the whole script with its digest literals
    // hidden, in place of the exception that stopped it.
    throw except::BDException(nom, L"L'exécution du script a échoué", MasqueSecrets(script));
  }
}

// Joins a transaction already open without committing or rolling it back. An exception goes up to
// whoever opened it.
void DansTransaction(Sgbd const& base, std::function<void()> const& travail) {
  if (base.EnTransaction()) {
    travail();
    return;
  }
  base.BeginTransaction();
  try {
    travail();
    base.Commit();
  } catch (...) {
    annuleEnSilence(base);
    throw;
  }
}

void ExecSQLDansTransaction(Sgbd const& base, std::wstring const& sql) {
  DansTransaction(base, [&] { base.ExecSQL(sql); });
}

boost::shared_ptr<Vue> OpenSQLDansTransaction(Sgbd const& base, std::wstring const& sql) {
  boost::shared_ptr<Vue> vue;
  DansTransaction(base, [&] { vue = base.OpenSQL(sql); });
  return vue;
}

// With no row for the setting, CSV import is refused.
bool Sgbd::autoriseImportCSV() const {
  boost::shared_ptr<Vue> const vue = OpenSQL(L"SELECT valeur FROM params WHERE param = 'autoriseimportcsv';");
  vue->Premier();
  if (vue->EstFini()) return false;
  return vue->ValeurColonne(std::wstring(L"valeur")).Booleen();
}

// The result has the script's length, so every position matches the script. Comments become spaces
// and quoted parts become '_'. For example, SELECT ';'; -- a;b gives SELECT ___; followed by
// spaces, so only the real semicolon is left.
std::wstring CodeDuScript(std::wstring const& script) {
  std::wstring code = script;
  std::size_t const n = script.size();
  // What cannot hold a keyword nor end a statement: a comment reads as
  // blanks, a quoted part (its quotes included) as '_'.
  auto const blanchit = [&](std::size_t debut, std::size_t fin, wchar_t c) {
    // An unclosed comment or quote is clamped to the end of the script.
    code.replace(debut, std::min(fin, n) - debut, std::min(fin, n) - debut, c);
  };
  // A '$' after an identifier character belongs to that identifier (as in a$b), so it does not
  // open a dollar quote.
  auto precedeParIdentifiant = [&](std::size_t i) {
    return i > 0 && (estSuiteIdentifiant(script[i - 1]) || script[i - 1] == L'$');
  };

  std::size_t i = 0;
  while (i < n) {
    wchar_t const c = script[i];
    std::size_t const debut = i;
    if (c == L'-' && i + 1 < n && script[i + 1] == L'-') {
      // The newline itself is kept as code.
      std::size_t const fin = script.find(L'\n', i);
      i = fin == std::wstring::npos ? n : fin;
      blanchit(debut, i, L' ');
    } else if (c == L'/' && i + 1 < n && script[i + 1] == L'*') {
      // Block comments nest.
      int profondeur = 1;
      i += 2;
      while (i < n && profondeur > 0) {
        if (script.compare(i, 2, L"/*") == 0) {
          ++profondeur;
          i += 2;
        } else if (script.compare(i, 2, L"*/") == 0) {
          --profondeur;
          i += 2;
        } else {
          ++i;
        }
      }
      blanchit(debut, i, L' ');
    } else if (c == L'\'') {
      // E'...' honours backslash escapes; '' is a quote either way.
      bool const echappements = i > 0 && (script[i - 1] == L'E' || script[i - 1] == L'e') &&
                                !(i > 1 && (estSuiteIdentifiant(script[i - 2]) || script[i - 2] == L'$'));
      ++i;
      while (i < n) {
        if (echappements && script[i] == L'\\' && i + 1 < n) {
          i += 2;
        } else if (script[i] == L'\'') {
          if (i + 1 < n && script[i + 1] == L'\'') {
            i += 2;
          } else {
            ++i;
            break;
          }
        } else {
          ++i;
        }
      }
      blanchit(debut, i, L'_');
    } else if (c == L'"') {
      ++i;
      while (i < n) {
        if (script[i] == L'"') {
          if (i + 1 < n && script[i + 1] == L'"') {
            i += 2;
          } else {
            ++i;
            break;
          }
        } else {
          ++i;
        }
      }
      blanchit(debut, i, L'_');
    } else if (c == L'$' && !precedeParIdentifiant(i)) {
      // $tag$ ... $tag$, the tag empty or an identifier; $1 is a parameter.
      std::size_t j = i + 1;
      // $$ has an empty tag, and $fn$ has the tag fn. For $1, the '1' cannot start a tag, so j
      // stops on it, no '$' follows, and the text is skipped as a parameter.
      if (j < n && estDebutIdentifiant(script[j])) {
        while (j < n && estSuiteIdentifiant(script[j])) ++j;
      }
      if (j < n && script[j] == L'$') {
        std::wstring const balise = script.substr(i, j - i + 1);
        std::size_t const fin = script.find(balise, j + 1);
        // With no closing tag, the rest of the script counts as quoted.
        i = fin == std::wstring::npos ? n : fin + balise.size();
        blanchit(debut, i, L'_');
      } else {
        i = j;
      }
    } else {
      ++i;
    }
  }
  return code;
}

// Semicolons are found in the blanked copy, but the pieces are cut from the script itself, so
// comments and quotes stay in them. The loop also runs when debut equals the size, which keeps a
// last piece with no semicolon. For example, a;;b gives a and b.
std::vector<std::wstring> DecoupeScript(std::wstring const& script) {
  std::wstring const code = CodeDuScript(script);
  std::vector<std::wstring> instructions;
  std::size_t debut = 0;
  while (debut <= code.size()) {
    std::size_t fin = code.find(L';', debut);
    if (fin == std::wstring::npos) fin = code.size();
    // Pieces made only of white space and comments are left out.
    std::wstring_view const piece = std::wstring_view(code).substr(debut, fin - debut);
    if (std::any_of(piece.begin(), piece.end(), [](wchar_t c) { return !estBlanc(c); })) {
      instructions.push_back(script.substr(debut, fin - debut));
    }
    debut = fin + 1;
  }
  return instructions;
}

// A literal is replaced with '********' only when it holds exactly 32 hexadecimal characters; any
// other literal is copied as it is. An unclosed quote and everything after it are copied
// unchanged.
std::wstring MasqueSecrets(std::wstring const& sql) {
  std::wstring resultat;
  resultat.reserve(sql.size());
  std::size_t i = 0;
  while (i < sql.size()) {
    if (sql[i] != L'\'') {
      resultat += sql[i++];
      continue;
    }
    // A whole literal: up to the quote that is not doubled.
    std::size_t j = i + 1;
    while (j < sql.size()) {
      if (sql[j] == L'\'') {
        if (j + 1 < sql.size() && sql[j + 1] == L'\'') {
          j += 2;
          continue;
        }
        break;
      }
      ++j;
    }
    if (j >= sql.size()) {
      resultat.append(sql, i, std::wstring::npos);
      break;
    }
    std::size_t const longueur = j - i - 1;
    bool empreinte = longueur == 32;
    for (std::size_t k = i + 1; empreinte && k < j; ++k) empreinte = estHexa(sql[k]);
    if (empreinte) {
      resultat += L"'********'";
    } else {
      resultat.append(sql, i, j - i + 1);
    }
    i = j + 1;
  }
  return resultat;
}

// Applies MasqueSecrets first, then hides key-detail values and any run of 32 or more hex
// characters. For example, Key (login)=(bob) already exists becomes Key (login)=(********) already
// exists.
std::wstring MasqueTexteServeur(std::wstring const& texte) {
  std::wstring const masque = L"********";
  std::wstring resultat = MasqueSecrets(texte);

  // The values of a key detail, "(login)=(abc) already exists": from the
  // opening parenthesis to the last closing one of that line, so that a
  // value holding parentheses is hidden whole.
  std::wstring const egal = L")=(";
  for (std::size_t p = resultat.find(egal); p != std::wstring::npos; p = resultat.find(egal, p)) {
    std::size_t const debut = p + egal.size();
    std::size_t const finLigne = std::min(resultat.find(L'\n', debut), resultat.size());
    // The closing parenthesis is searched backward from the line end. When none lies after the
    // opening one, everything up to the line end is hidden.
    std::size_t const fermante = resultat.rfind(L')', finLigne == 0 ? 0 : finLigne - 1);
    std::size_t const fin = fermante != std::wstring::npos && fermante >= debut ? fermante : finLigne;
    resultat.replace(debut, fin - debut, masque);
    // The search resumes after the mask, so the inserted text is never searched again.
    p = debut + masque.size();
  }

  // Digests in any other form: runs of hexadecimal characters.
  std::wstring sortie;
  sortie.reserve(resultat.size());
  std::size_t i = 0;
  // Each pass takes a run of hex characters, masked when it is 32 or more long, plus the one
  // character that stopped it. A word such as deadbeef stays; a 40-digit digest becomes eight
  // stars.
  while (i < resultat.size()) {
    std::size_t j = i;
    while (j < resultat.size() && estHexa(resultat[j])) ++j;
    if (j - i >= 32) {
      sortie += masque;
    } else {
      sortie.append(resultat, i, j - i);
    }
    if (j < resultat.size()) sortie += resultat[j++];
    i = j;
  }
  return sortie;
}

// Only backslashes are doubled before the database's own literal escaping is applied.
std::wstring MotifLike(Sgbd& base, std::wstring const& texte) {
  std::wstring motif;
  motif.reserve(texte.size());
  for (wchar_t const c : texte) {
    if (c == L'\\') motif += L'\\';
    motif += c;
  }
  return base.EchappeChaine(motif);
}

bool EstIdentifiant(std::wstring const& nom) {
  auto partie = [&](std::size_t debut, std::size_t fin) {
    if (debut >= fin || !estDebutIdentifiant(nom[debut])) return false;
    for (std::size_t k = debut + 1; k < fin; ++k) {
      if (!estSuiteIdentifiant(nom[k])) return false;
    }
    return true;
  };
  std::size_t const point = nom.find(L'.');
  if (point == std::wstring::npos) return partie(0, nom.size());
  return partie(0, point) && partie(point + 1, nom.size());
}

}  // namespace zyl::bd
