#include "zyl/bd/PostgresRequete.h"

#include <libpq-events.h>
#include <libpq-fe.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <cwctype>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "zyl/bd/DateServeur.h"
#include "zyl/bd/EcrituresSeules.h"
#include "zyl/bd/Sgbd.h"
#include "zyl/except.h"
#include "zyl/log.h"
#include "zyl/stringutils.h"
#include "zyl/textes.h"
#include "zylwin/text.h"

namespace zyl::bd {

namespace {

using Famille = PostgresRequete::Famille;

Famille famille(Oid type) {
  switch (type) {
    case 16:    // bool
    case 1560:  // bit
      return Famille::Booleen;
    case 17:    // bytea
    case 20:    // int8
    case 21:    // int2
    case 23:    // int4
    case 26:    // oid
    case 27:    // tid
    case 28:    // xid
    case 29:    // cid
    case 1231:  // numeric[]
      return Famille::Entier;
    case 700:   // float4
    case 701:   // float8
    case 790:   // money
    case 1021:  // float4[]
    case 1022:  // float8[]
    case 1700:  // numeric
      return Famille::Flottant;
    case 702:   // abstime
    case 1023:  // abstime[]
    case 1024:  // reltime[]
    case 1082:  // date
    case 1083:  // time
    case 1114:  // timestamp
    case 1115:  // timestamp[]
    case 1182:  // date[]
    case 1183:  // time[]
    case 1184:  // timestamptz
    case 1185:  // timestamptz[]
      return Famille::Date;
    default:
      return Famille::Texte;
  }
}

std::wstring depuisUtf8(char const* octets, int longueur) {
  return zylwin::utf8VersWide(std::string_view(octets, static_cast<std::size_t>(longueur)));
}

std::wstring depuisUtf8(char const* octets) { return toUtf16(octets != nullptr ? octets : ""); }

#ifdef __SSE2__
// Widens the bytes of a block (16, 8 or 4 bytes loaded into the low end of
// a register) into as many characters, whatever they hold; the number of
// its leading ASCII bytes, the only characters that are right.
template <int taille>
int elargitBloc(__m128i bloc, wchar_t* sortie) {
  __m128i const zero = _mm_setzero_si128();
  __m128i const bas = _mm_unpacklo_epi8(bloc, zero);
  auto* const s = reinterpret_cast<__m128i*>(sortie);
  _mm_storeu_si128(s, _mm_unpacklo_epi16(bas, zero));
  if constexpr (taille >= 8) _mm_storeu_si128(s + 1, _mm_unpackhi_epi16(bas, zero));
  if constexpr (taille == 16) {
    __m128i const haut = _mm_unpackhi_epi8(bloc, zero);
    _mm_storeu_si128(s + 2, _mm_unpacklo_epi16(haut, zero));
    _mm_storeu_si128(s + 3, _mm_unpackhi_epi16(haut, zero));
  }
  unsigned const autres = static_cast<unsigned>(_mm_movemask_epi8(bloc));
  return autres == 0 ? taille : __builtin_ctz(autres);
}
#endif

// Decodes well-formed UTF-8 into the text (whose room is kept when it
// suffices, and otherwise made for exactly the bytes' worth of
// characters); false, with the text in any state, at the first malformed
// sequence, which the general decoder then replaces.
bool decodeUtf8(char const* octets, int longueur, std::wstring& texte) {
  static_assert(sizeof(wchar_t) == 4, "a character per code point");
  std::size_t const taille = static_cast<std::size_t>(longueur);
  if (texte.capacity() < taille) {
    texte = std::wstring(taille, L'\0');
  } else {
    texte.resize(taille);
  }
  wchar_t* sortie = texte.data();
  auto const* p = reinterpret_cast<unsigned char const*>(octets);
  auto const* const fin = p + longueur;
  while (p < fin) {
    // Runs of ASCII, most of every text here. A block of bytes is widened
    // whole (the characters never run ahead of the bytes, so the room
    // takes the block) and the position moves past its leading ASCII bytes
    // only: what follows them is written again.
#ifdef __SSE2__
    int ascii = 16;
    while (ascii == 16 && fin - p >= 16) {
      ascii = elargitBloc<16>(_mm_loadu_si128(reinterpret_cast<__m128i const*>(p)), sortie);
      p += ascii;
      sortie += ascii;
    }
    if (ascii != 0 && fin - p >= 8) {
      ascii = elargitBloc<8>(_mm_loadl_epi64(reinterpret_cast<__m128i const*>(p)), sortie);
      p += ascii;
      sortie += ascii;
    }
    if (ascii != 0 && fin - p >= 4) {
      std::int32_t quatre;
      std::memcpy(&quatre, p, sizeof quatre);
      ascii = elargitBloc<4>(_mm_cvtsi32_si128(quatre), sortie);
      p += ascii;
      sortie += ascii;
    }
#else
    while (fin - p >= 8) {
      std::uint64_t bloc;
      std::memcpy(&bloc, p, sizeof bloc);
      if ((bloc & 0x8080808080808080u) != 0) break;
      for (int i = 0; i < 8; ++i) sortie[i] = static_cast<wchar_t>(p[i]);
      p += 8;
      sortie += 8;
    }
#endif
    while (p < fin && *p < 0x80) *sortie++ = static_cast<wchar_t>(*p++);
    if (p == fin) break;
    char32_t c = *p++;
    // Two bytes (the accented letters of Latin scripts): the lead byte
    // C2 to DF, then one continuation byte.
    if (c >= 0xC2 && c <= 0xDF && p < fin && (*p & 0xC0) == 0x80) {
      *sortie++ = static_cast<wchar_t>(((c & 0x1F) << 6) | (*p++ & 0x3F));
      continue;
    }
    // Longer sequences: the lead byte gives the number of continuation
    // bytes and the smallest code point that needs that many (shorter
    // forms are malformed).
    int const suite = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : 1;
    char32_t const minimum = suite == 3 ? 0x10000 : suite == 2 ? 0x800 : 0x80;
    if (c < 0xC2 || c > 0xF4 || fin - p < suite) return false;
    c &= 0x3Fu >> suite;
    for (int i = 0; i < suite; ++i, ++p) {
      if ((*p & 0xC0) != 0x80) return false;
      c = (c << 6) | (*p & 0x3F);
    }
    if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
    *sortie++ = static_cast<wchar_t>(c);
  }
  texte.resize(static_cast<std::size_t>(sortie - texte.data()));
  return true;
}

// The server writes numbers plainly; anything else (a sign '+', blanks,
// trailing text, an overflow, NaN...) is read the way the text stream
// reads it.
long long lisEntier(char const* p, int n) {
  // The usual case, read digit by digit: a sign '-' and at most 18 digits,
  // which no 64-bit integer overflows.
  char const* q = p + (n > 0 && p[0] == '-' ? 1 : 0);
  char const* const bout = p + n;
  if (q < bout && bout - q <= 18) {
    long long chiffres = 0;
    for (; q < bout; ++q) {
      unsigned const chiffre = static_cast<unsigned char>(*q) - unsigned{'0'};
      if (chiffre > 9) break;
      chiffres = chiffres * 10 + chiffre;
    }
    if (q == bout) return p[0] == '-' ? -chiffres : chiffres;
  }
  long long valeur = 0;
  auto const [fin, erreur] = std::from_chars(p, p + n, valeur);
  if (erreur == std::errc() && fin == p + n) return valeur;
  return from_wstring<long long>(depuisUtf8(p, n));
}

bool chiffresDecimaux(char const* p, int n) {
  if (n == 0 || !((p[0] >= '0' && p[0] <= '9') || p[0] == '-' || p[0] == '.')) return false;
  for (int i = 0; i < n; ++i) {
    char const c = p[i];
    if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E')) return false;
  }
  return true;
}

double lisFlottant(char const* p, int n) {
  if (chiffresDecimaux(p, n)) {
    double valeur = 0.0;
    auto const [fin, erreur] = std::from_chars(p, p + n, valeur);
    if (erreur == std::errc() && fin == p + n) return valeur;
  }
  return from_wstring<double>(depuisUtf8(p, n));
}

std::wstring const debutEchec = L"La requête a échoué.\n";

}  // namespace

bool TransactionServeur(pg_conn const* connexion) {
  PGTransactionStatusType const etat = PQtransactionStatus(connexion);
  return etat != PQTRANS_IDLE && etat != PQTRANS_UNKNOWN;
}

void LoggueEchec(std::wstring const& message) {
  log::error(L"PQExec a renvoyé 0 ou PQresultStatus n'a pas renvoyé PGRES_TUPLES_OK\n" + message);
}

std::wstring TexteEchec(std::wstring const& statut, std::wstring const& message) {
  return debutEchec + statut + L"\n" + message;
}

std::wstring TexteEchecApresReprise(std::wstring const& texteEchec) {
  std::wstring const suite = texteEchec.compare(0, debutEchec.size(), debutEchec) == 0
                                 ? texteEchec.substr(debutEchec.size())
                                 : texteEchec;
  return L"Impossible de se reconnecter au serveur et de réexécuter la requête malgré une tentative de "
         L"reconnexion.\n" +
         suite;
}

std::wstring const& TexteTransactionPerdue() {
  static std::wstring const texte = L"La connexion au serveur a été perdue : la transaction en cours est annulée.";
  return texte;
}

std::wstring const& TexteEcritureIncertaine() {
  static std::wstring const texte =
      L"La connexion au serveur a été perdue avant sa réponse : l'écriture a peut-être été enregistrée. Elle "
      L"n'est pas envoyée à nouveau ; vérifiez avant de la refaire.";
  return texte;
}

namespace {

// The words of a statement outside its comments and quoted parts, in
// capitals.
std::vector<std::wstring> mots(std::wstring_view code) {
  std::vector<std::wstring> liste;
  std::wstring mot;
  for (wchar_t const c : code) {
    if (std::iswalnum(static_cast<wint_t>(c)) != 0 || c == L'_' || c == L'$') {
      mot += static_cast<wchar_t>(std::towupper(static_cast<wint_t>(c)));
    } else if (!mot.empty()) {
      liste.push_back(std::move(mot));
      mot.clear();
    }
  }
  if (!mot.empty()) liste.push_back(std::move(mot));
  return liste;
}

bool parmi(std::wstring const& mot, std::initializer_list<wchar_t const*> liste) {
  return std::any_of(liste.begin(), liste.end(), [&](wchar_t const* m) { return mot == m; });
}

}  // namespace

FormeSeule FormeDuTexte(std::wstring const& sql) {
  std::wstring const code = CodeDuScript(sql);
  FormeSeule forme = FormeSeule::Vide;
  std::size_t debut = 0;
  while (debut <= code.size()) {
    std::size_t const fin = std::min(code.find(L';', debut), code.size());
    std::vector<std::wstring> const m = mots(std::wstring_view(code).substr(debut, fin - debut));
    debut = fin + 1;
    if (m.empty()) continue;
    std::wstring const& premier = m.front();
    std::wstring const second = m.size() > 1 ? m[1] : L"";
    // Transaction control, which a block of the connector's own would
    // break without a word (a COMMIT inside it would end it), and what
    // cannot run in a block.
    if (parmi(premier, {L"BEGIN", L"START", L"COMMIT", L"END", L"ROLLBACK", L"ABORT", L"SAVEPOINT", L"RELEASE",
                        L"VACUUM"}) ||
        (premier == L"PREPARE" && second == L"TRANSACTION") || (premier == L"DISCARD" && second == L"ALL") ||
        (parmi(premier, {L"CREATE", L"DROP"}) && parmi(second, {L"DATABASE", L"TABLESPACE"})) ||
        (premier == L"ALTER" && second == L"SYSTEM")) {
      return FormeSeule::Autonome;
    }
    bool const ecrit =
        parmi(premier, {L"INSERT", L"UPDATE", L"DELETE", L"MERGE", L"CREATE", L"ALTER", L"DROP", L"TRUNCATE",
                        L"GRANT", L"REVOKE", L"COMMENT", L"COPY", L"CALL", L"LOCK", L"SET", L"RESET", L"REFRESH",
                        L"CLUSTER", L"REINDEX", L"SECURITY", L"IMPORT", L"NOTIFY", L"LISTEN", L"UNLISTEN",
                        L"DEALLOCATE", L"PREPARE", L"EXECUTE", L"DISCARD", L"LOAD", L"ANALYZE", L"ANALYSE",
                        L"REASSIGN"}) ||
        std::any_of(m.begin(), m.end(), [](std::wstring const& mot) {
          return parmi(mot, {L"INSERT", L"UPDATE", L"DELETE", L"MERGE", L"INTO", L"SHARE", L"NEXTVAL", L"SETVAL"});
        });
    if (ecrit) {
      forme = FormeSeule::Ecriture;
    } else if (forme == FormeSeule::Vide) {
      forme = FormeSeule::Lecture;
    }
  }
  return forme;
}

Devenir DevenirTransaction(pg_conn* connexion, std::wstring const& id, std::wstring const& quoi) {
  std::wstring const perdue = L"La réponse au COMMIT " + quoi + L" a été perdue avec la connexion au serveur";
  if (id.empty()) {
    // Nothing written: committed or not, nothing is lost.
    log::warning(perdue + L" ; la transaction n'avait rien écrit.");
    return Devenir::Validee;
  }
  std::string const valeur = toUtf8(id);
  char const* const valeurs[] = {valeur.c_str()};
  std::unique_ptr<PGresult, decltype(&PQclear)> const statut(
      PQexecParams(connexion, "SELECT txid_status($1::bigint)", 1, nullptr, valeurs, nullptr, nullptr, 0), &PQclear);
  std::string_view const etat = PQresultStatus(statut.get()) == PGRES_TUPLES_OK && PQntuples(statut.get()) == 1
                                    ? std::string_view(PQgetvalue(statut.get(), 0, 0))
                                    : std::string_view();
  if (etat == "committed") {
    log::warning(perdue + L" ; le serveur confirme que la transaction " + id + L" est validée.");
    return Devenir::Validee;
  }
  if (etat == "aborted") {
    log::warning(perdue + L" ; le serveur dit que la transaction " + id + L" est annulée : rien n'est enregistré.");
    return Devenir::Annulee;
  }
  std::wstring const raison = PQresultStatus(statut.get()) != PGRES_TUPLES_OK
                                  ? MasqueTexteServeur(depuisUtf8(PQerrorMessage(connexion)))
                                  : L"elle est toujours en cours";
  log::warning(perdue + L", et le serveur ne peut dire ce qu'est devenue la transaction " + id + L" : " + raison);
  return Devenir::Inconnu;
}

namespace {

// The longest wait for the old session's end, in milliseconds.
constexpr char const* attenteFinSession = "5000";

// Ends the session of the old link, when the server still runs it: a
// server that never learnt that its client went away keeps it (for hours
// without keepalives), with its locks and its open transaction, which the
// statements sent on the new link would wait for. Its role may end it, in
// its database. Waits for its end where the server can (version 14 on).
void termineSession(pg_conn* connexion, int pid) {
  if (pid == 0 || pid == PQbackendPID(connexion)) return;
  std::string const numero = std::to_string(pid);
  char const* const valeurs[] = {numero.c_str(), attenteFinSession};
  bool const attend = PQserverVersion(connexion) >= 140000;
  std::string const sql = std::string("SELECT pg_terminate_backend(pid") + (attend ? ", $2::bigint" : "") +
                          ") FROM pg_stat_activity WHERE pid = $1::integer AND datname = current_database()"
                          " AND usename = session_user";
  std::unique_ptr<PGresult, decltype(&PQclear)> const resultat(
      PQexecParams(connexion, sql.c_str(), attend ? 2 : 1, nullptr, valeurs, nullptr, nullptr, 0), &PQclear);
  std::wstring const session = L"La session précédente du serveur (processus " + toUtf16(numero) + L")";
  if (PQresultStatus(resultat.get()) != PGRES_TUPLES_OK) {
    log::warning(session + L" n'a pu être terminée : " + MasqueTexteServeur(depuisUtf8(PQerrorMessage(connexion))));
  } else if (PQntuples(resultat.get()) == 1 && std::strcmp(PQgetvalue(resultat.get(), 0, 0), "t") != 0) {
    log::warning(session + L" n'a pas pris fin dans le délai.");
  }
}

// Keeps the link's record as the handle's instance data.
int suitLien(PGEventId evenement, void* info, void* suivi) {
  if (evenement == PGEVT_REGISTER) {
    return PQsetInstanceData(static_cast<PGEventRegister*>(info)->conn, &suitLien, suivi);
  }
  return 1;
}

SuiviLien* suiviDe(pg_conn const* connexion) { return static_cast<SuiviLien*>(PQinstanceData(connexion, &suitLien)); }

// Sets the session's settings on a new session, in one round trip.
void remetReglages(pg_conn* connexion, SuiviLien const& suivi) {
  if (suivi.reglages.empty()) return;
  std::string sql = "SELECT ";
  std::vector<char const*> valeurs;
  for (auto const& [nom, valeur] : suivi.reglages) {
    std::size_t const rang = valeurs.size();
    sql += (rang == 0 ? "" : ", ") + std::string("set_config($") + std::to_string(rang + 1) + ", $" +
           std::to_string(rang + 2) + ", false)";
    valeurs.push_back(nom.c_str());
    valeurs.push_back(valeur.c_str());
  }
  std::unique_ptr<PGresult, decltype(&PQclear)> const resultat(
      PQexecParams(connexion, sql.c_str(), static_cast<int>(valeurs.size()), nullptr, valeurs.data(), nullptr,
                   nullptr, 0),
      &PQclear);
  if (PQresultStatus(resultat.get()) != PGRES_TUPLES_OK) {
    log::warning(L"Les réglages de la session n'ont pu être remis sur le nouveau lien : " +
                 MasqueTexteServeur(depuisUtf8(PQerrorMessage(connexion))));
  }
}

}  // namespace

void SuitLien(pg_conn* connexion, SuiviLien* suivi) { PQregisterEventProc(connexion, &suitLien, "zyl", suivi); }

std::string const& SqlInactiviteEcriture() {
  static std::string const sql =
      "set_config('idle_in_transaction_session_timeout', "
      "COALESCE(NULLIF(current_setting('zyl.inactivite_ecriture', true), ''), '5s'), true)";
  return sql;
}

bool RenouvelleLien(pg_conn* connexion, int ancienne) {
  SuiviLien* const suivi = suiviDe(connexion);
  if (suivi != nullptr) ++suivi->renouvellements;
  PQreset(connexion);
  if (PQstatus(connexion) != CONNECTION_OK) return false;
  termineSession(connexion, ancienne);
  if (suivi != nullptr) remetReglages(connexion, *suivi);
  return PQstatus(connexion) == CONNECTION_OK;
}

bool RetablitLien(pg_conn* connexion, int ancienne) {
  log::info(L"Tentative de reconnexion au serveur...");
  if (!RenouvelleLien(connexion, ancienne)) return false;
  log::info(L"Reconnexion réussie.");
  return true;
}

namespace {

[[noreturn]] void leveIncertaine() { throw except::BDException(L"PostgreSQL", TexteEcritureIncertaine(), L""); }

}  // namespace

void ReinitialiseLien(pg_conn* connexion, int ancienne) {
  if (!RetablitLien(connexion, ancienne)) {
    throw except::BDException(L"PostgreSQL", L"Impossible de se reconnecter au serveur", L"");
  }
}

Validation ValideEcritureSeule(pg_conn* connexion, std::wstring const& id, int session) {
  Validation validation{Validation::Issue::Validee};
  PGresult* const commit = PQexec(connexion, "COMMIT;");
  // A FATAL answer is the server ending the session (its idle bound passed
  // before the COMMIT came): the link is gone, whether libpq has seen its
  // end yet or not.
  char const* const gravite = PQresultErrorField(commit, PG_DIAG_SEVERITY_NONLOCALIZED);
  bool const finDeSession = gravite != nullptr && std::strcmp(gravite, "FATAL") == 0;
  if (PQstatus(connexion) != CONNECTION_BAD && !finDeSession) {
    if (PQresultStatus(commit) == PGRES_COMMAND_OK && std::strcmp(PQcmdStatus(commit), "COMMIT") == 0) {
      PQclear(commit);
      return validation;
    }
    // A check deferred to the commit: the server rolled it back.
    validation.issue = Validation::Issue::Refusee;
    validation.refus = commit;
    return validation;
  }
  PQclear(commit);
  LoggueEchec(MasqueTexteServeur(depuisUtf8(PQerrorMessage(connexion))));
  validation.renouvele = true;
  if (!RetablitLien(connexion, session)) {
    validation.issue = Validation::Issue::Inconnu;
    return validation;
  }
  switch (DevenirTransaction(connexion, id, L"d'une écriture envoyée seule")) {
    case Devenir::Validee:
      break;
    case Devenir::Annulee:
      validation.issue = Validation::Issue::Annulee;
      break;
    case Devenir::Inconnu:
      validation.issue = Validation::Issue::Inconnu;
      break;
  }
  return validation;
}

PostgresRequete::PostgresRequete(pg_conn* connexion, std::wstring const& sql, bool transactionOuverte, Nature nature)
    : connexion(connexion), sql(sql), transactionOuverte(transactionOuverte), nature(nature) {}

PostgresRequete::PostgresRequete(pg_result* resultat)
    : connexion(nullptr), resultat(resultat), transactionOuverte(false), nature(Nature::Lue) {
  indexe();
}

void PostgresRequete::Libere::operator()(pg_result* resultat) const { PQclear(resultat); }

PostgresRequete::~PostgresRequete() {
  if (resultat != nullptr) PQclear(resultat);
}

void PostgresRequete::remplace(pg_result* nouveau) {
  if (resultat != nullptr) PQclear(resultat);
  resultat = nouveau;
}

bool PostgresRequete::reussi(bool lignesAttendues) const {
  if (resultat == nullptr) return false;
  ExecStatusType const etat = PQresultStatus(resultat);
  return etat == PGRES_TUPLES_OK || (!lignesAttendues && etat == PGRES_COMMAND_OK);
}

void PostgresRequete::execute(bool lignesAttendues) {
  // The text goes to the server as a C string: a NUL would end it there,
  // and the server would run what comes before it. It is not sent.
  if (sql.find(L'\0') != std::wstring::npos) {
    throw except::BDException(L"Erreur", L"La requête contient un caractère nul (U+0000) : elle n'est pas envoyée.",
                              L"");
  }
  // Whether a transaction is open must be known before sending: a lost
  // link takes the server's transaction with it.
  if (!transactionOuverte && !TransactionServeur(connexion)) {
    executeSeule(lignesAttendues);
    return;
  }
  // So must the server's process: libpq forgets it with the link.
  int const session = PQbackendPID(connexion);
  remplace(PQexec(connexion, toUtf8(sql).c_str()));
  if (reussi(lignesAttendues)) return;

  std::wstring const message = MasqueTexteServeur(MessageErreur());
  LoggueEchec(message);

  if (PQstatus(connexion) == CONNECTION_BAD) {
    // The link is gone, and the transaction with it: nothing of it is sent
    // again.
    perteEnTransaction = true;
    reinitialise = true;
    if (confirmation) {
      // The server may tell what became of the statement's work (a COMMIT
      // whose transaction it committed): the statement then went through.
      // Unknown, or the link not renewed, it may have been stored.
      if (!RetablitLien(connexion, session)) leveIncertaine();
      switch (confirmation()) {
        case Devenir::Validee:
          perteEnTransaction = false;
          remplace(nullptr);
          return;
        case Devenir::Inconnu:
          leveIncertaine();
        case Devenir::Annulee:
          break;
      }
    } else {
      ReinitialiseLien(connexion, session);
    }
    throw except::BDException(L"PostgreSQL", TexteTransactionPerdue(), L"");
  }

  // The server answered: an error of the statement itself, which another
  // attempt would only repeat (or run twice).
  leveEchec(TexteEchec(depuisUtf8(PQresStatus(PQresultStatus(resultat))), message));
}

std::vector<PostgresRequete::Resultat> PostgresRequete::echange(std::string const& texte) {
  std::vector<Resultat> resultats;
  if (PQsendQuery(connexion, texte.c_str()) != 1) return resultats;
  while (PGresult* const suivant = PQgetResult(connexion)) {
    resultats.emplace_back(suivant);
    ExecStatusType const etat = PQresultStatus(suivant);
    // A copy holds the link in an exchange of its own.
    if (etat == PGRES_COPY_IN || etat == PGRES_COPY_OUT || etat == PGRES_COPY_BOTH) break;
  }
  return resultats;
}

void PostgresRequete::executeSeule(bool lignesAttendues) {
  FormeSeule forme = nature == Nature::SansEcriture ? FormeSeule::Vide : FormeDuTexte(sql);
  // Sent again once on a renewed link, only when nothing of the first
  // attempt can have been stored.
  bool renvoyee = false;
  for (;;) {
    int const session = PQbackendPID(connexion);
    bool const reglee = forme == FormeSeule::Lecture || forme == FormeSeule::Ecriture;
    // The statements of one message run in one implicit transaction; a
    // BEGIN after them makes it a transaction that stays open, theirs
    // included, whose id tells whether they wrote. The text comes first,
    // so that the server's position of a fault reads in the text.
    // Its idle time before the COMMIT is bounded (SqlInactiviteEcriture).
    std::string const envoi =
        toUtf8(sql) + (reglee ? "\n;BEGIN;SELECT txid_current_if_assigned(), " + SqlInactiviteEcriture() + ";" : "");
    std::vector<Resultat> resultats = echange(envoi);

    if (PQstatus(connexion) == CONNECTION_BAD) {
      remplace(resultats.empty() ? nullptr : resultats.back().release());
      std::wstring const message = MasqueTexteServeur(MessageErreur());
      LoggueEchec(message);
      if (renvoyee) {
        // Lost again on the new link: nothing of it was committed.
        leveEchec(TexteEchecApresReprise(TexteEchec(depuisUtf8(PQresStatus(PQresultStatus(resultat))), message)));
      }
      reinitialise = true;
      if (forme == FormeSeule::Autonome) {
        // It may have run, whole or in part: never sent again.
        RetablitLien(connexion, session);
        leveIncertaine();
      }
      // Nothing written, or a transaction that never got its COMMIT: the
      // old session, ended by the renewal, took it with it.
      ReinitialiseLien(connexion, session);
      renvoyee = true;
      continue;
    }

    auto const echec = std::find_if(resultats.begin(), resultats.end(), [](Resultat const& r) {
      ExecStatusType const etat = PQresultStatus(r.get());
      return etat != PGRES_COMMAND_OK && etat != PGRES_TUPLES_OK;
    });
    if (echec != resultats.end()) {
      char const* const code = PQresultErrorField(echec->get(), PG_DIAG_SQLSTATE);
      std::string_view const etat = code != nullptr ? code : "";
      if (reglee && (etat == "25001" || etat == "2D000")) {
        // It cannot run inside a transaction (or ends it itself): sent as
        // it stands, once.
        forme = FormeSeule::Autonome;
        continue;
      }
      remplace(echec->release());
      std::wstring const message = MasqueTexteServeur(MessageErreur());
      LoggueEchec(message);
      std::wstring const texteEchec = TexteEchec(depuisUtf8(PQresStatus(PQresultStatus(resultat))), message);
      leveEchec(renvoyee ? TexteEchecApresReprise(texteEchec) : texteEchec);
    }

    // The text's own result: its last statement's, before the BEGIN and
    // the id.
    std::size_t const apres = reglee ? 2 : 0;
    remplace(resultats.size() > apres ? resultats[resultats.size() - 1 - apres].release() : nullptr);
    if (reglee) {
      PGresult const* const numero = resultats.back().get();
      std::wstring const id = PQntuples(numero) == 1 && PQgetisnull(numero, 0, 0) == 0
                                  ? depuisUtf8(PQgetvalue(numero, 0, 0))
                                  : std::wstring();
      Validation const validation = ValideEcritureSeule(connexion, id, session);
      reinitialise = reinitialise || validation.renouvele;
      switch (validation.issue) {
        case Validation::Issue::Validee:
          break;
        case Validation::Issue::Refusee: {
          remplace(validation.refus);
          std::wstring const message = MasqueTexteServeur(MessageErreur());
          LoggueEchec(message);
          leveEchec(TexteEchec(depuisUtf8(PQresStatus(PQresultStatus(resultat))), message));
        }
        case Validation::Issue::Annulee:
          if (!renvoyee) {
            renvoyee = true;
            continue;
          }
          throw except::BDException(L"Erreur", TexteEchecApresReprise(TexteEchec(L"PGRES_FATAL_ERROR", L"")), L"");
        case Validation::Issue::Inconnu:
          leveIncertaine();
      }
      if (!id.empty()) NoteEcritureSeule(EcritureSeule::Reglee, sql);
    } else if (forme == FormeSeule::Autonome) {
      NoteEcritureSeule(EcritureSeule::Seule, sql);
    }
    if (reussi(lignesAttendues)) return;
    // A command through OpenSQL: it ran, once, but gives no rows.
    std::wstring const message = MasqueTexteServeur(MessageErreur());
    LoggueEchec(message);
    leveEchec(TexteEchec(depuisUtf8(PQresStatus(PQresultStatus(resultat))), message));
  }
}

void PostgresRequete::leveEchec(std::wstring const& texte) {
  if (!transactionOuverte && TransactionServeur(connexion)) {
    // A text carrying its own BEGIN left its block open: end it, so that
    // the next statements do not run inside it.
    PQclear(PQexec(connexion, "ROLLBACK;"));
  }
  throw ErreurDuServeur(resultat, texte);
}

except::BDException ErreurDuServeur(pg_result const* resultat, std::wstring const& texte,
                                    std::wstring const& instruction) {
  except::BDException erreur(L"Erreur", texte, instruction);
  // The error's code tells a lock conflict (which running the work again
  // may get past) or a refused text from a statement that would fail
  // again.
  if (char const* const etat = PQresultErrorField(resultat, PG_DIAG_SQLSTATE)) erreur.setEtatSQL(depuisUtf8(etat));
  if (char const* const principal = PQresultErrorField(resultat, PG_DIAG_MESSAGE_PRIMARY)) {
    erreur.setMessageServeur(MasqueTexteServeur(depuisUtf8(principal)));
  }
  return erreur;
}

int PostgresRequete::OpenSQL() {
  execute(true);
  indexe();
  return nbLignes;
}

void PostgresRequete::indexe() {
  ligneCourante = 0;
  nbLignes = PQntuples(resultat);
  int const nbColonnes = PQnfields(resultat);
  indexChamps.clear();
  nomsColonnes.clear();
  famillesColonnes.clear();
  nomsColonnes.reserve(static_cast<std::size_t>(nbColonnes));
  famillesColonnes.reserve(static_cast<std::size_t>(nbColonnes));
  for (int i = 0; i < nbColonnes; ++i) {
    nomsColonnes.push_back(depuisUtf8(PQfname(resultat, i)));
    famillesColonnes.push_back(famille(PQftype(resultat, i)));
    // A repeated name (a join) answers with its first column; every column
    // still counts and keeps its number.
    indexChamps.emplace(nomsColonnes.back(), i);
  }
}

void PostgresRequete::ExecSQL() { execute(false); }

std::wstring PostgresRequete::MessageErreur() const {
  return connexion != nullptr ? depuisUtf8(PQerrorMessage(connexion)) : std::wstring();
}

std::wstring PostgresRequete::StatutCommande() const {
  if (resultat == nullptr) return L"";
  return depuisUtf8(PQcmdStatus(resultat));
}

void PostgresRequete::First() { ligneCourante = 0; }
void PostgresRequete::Last() { ligneCourante = nbLignes - 1; }
void PostgresRequete::Next() { ++ligneCourante; }
void PostgresRequete::Prior() {
  if (ligneCourante > 0) --ligneCourante;
}
void PostgresRequete::DeplaceSur(int ligne) { ligneCourante = ligne; }
bool PostgresRequete::IsOver() const { return ligneCourante >= nbLignes; }
int PostgresRequete::RecordCount() const { return nbLignes; }

int PostgresRequete::NumeroChamp(std::wstring const& nom) const {
  auto const trouve = indexChamps.find(StringUtils::LowerString(nom));
  if (trouve == indexChamps.end()) {
    throw except::BDException(L"PostgreSQL", L"Le champ " + nom + L" n'existe pas.", L"");
  }
  return trouve->second;
}

bool PostgresRequete::ColonneExiste(std::wstring const& nom) const { return indexChamps.count(nom) != 0; }

int PostgresRequete::NbChamps() const { return static_cast<int>(nomsColonnes.size()); }

std::wstring PostgresRequete::NomChamp(int colonne) const {
  if (colonne < 0 || static_cast<std::size_t>(colonne) >= nomsColonnes.size()) return L"";
  return nomsColonnes[static_cast<std::size_t>(colonne)];
}

bool PostgresRequete::ChampNul(std::wstring const& nom) const {
  int const colonne = NumeroChamp(nom);
  if (!dansResultat(ligneCourante, colonne)) return true;
  return PQgetisnull(resultat, ligneCourante, colonne) != 0;
}

std::wstring PostgresRequete::ValeurChaine(std::wstring const& nom) const {
  int const colonne = NumeroChamp(nom);
  if (!dansResultat(ligneCourante, colonne)) return L"";
  return depuisUtf8(PQgetvalue(resultat, ligneCourante, colonne), PQgetlength(resultat, ligneCourante, colonne));
}

int PostgresRequete::ValeurEntiere(std::wstring const& nom) const { return from_wstring<int>(ValeurChaine(nom)); }

Variant PostgresRequete::ValeurChamp(std::wstring const& nom) const { return ValeurChamp(NumeroChamp(nom)); }

Variant PostgresRequete::ValeurChamp(int colonne) const {
  Variant valeur;
  LitChamp(colonne, valeur);
  return valeur;
}

void PostgresRequete::LitChamp(int colonne, Variant& valeur) const {
  if (!dansResultat(ligneCourante, colonne)) {
    valeur.DevientNul();
    return;
  }
  // A NULL reads as the empty text. Every value is read from the cell's
  // bytes straight into the value, with no text or value made in between.
  char const* const texte = PQgetvalue(resultat, ligneCourante, colonne);
  int const longueur = PQgetlength(resultat, ligneCourante, colonne);
  switch (famillesColonnes[static_cast<std::size_t>(colonne)]) {
    case Famille::Texte: {
      std::wstring& cible = valeur.ChaineEnPlace();
      if (!decodeUtf8(texte, longueur, cible)) cible = depuisUtf8(texte, longueur);
      return;
    }
    case Famille::Entier:
      if (longueur == 0) {
        valeur.DevientNul();
      } else {
        valeur.DevientEntier(lisEntier(texte, longueur));
      }
      return;
    case Famille::Flottant:
      valeur.DevientFlottant(lisFlottant(texte, longueur));
      return;
    case Famille::Booleen:
      if (longueur == 1 && texte[0] == 't') {
        valeur.DevientBooleen(true);
      } else if (longueur == 1 && texte[0] == 'f') {
        valeur.DevientBooleen(false);
      } else {
        valeur.DevientNul();
      }
      return;
    case Famille::Date:
      valeur.DevientDate(LitDateServeur(texte, longueur));
      return;
  }
}

}  // namespace zyl::bd
