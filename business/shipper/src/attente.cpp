#include "zyl/bavrin/attente.h"

#include <regex>

#include "outils.h"
#include "zyl/bavrin/session.h"
#include "zyl/bd/Sgbd.h"
#include "zyl/bd/Vue.h"

namespace zyl::bavrin::attente {

namespace {

// The mark of an importing session of the logged-in sender, as SQL text.
std::wstring sqlMarque() { return L"'import expediteur ' || (" + session::instance().sqlIdExpediteur() + L")"; }

// SQL: the sessions of the rows of pg_locks `l` joined to pg_stat_activity
// `a` that `condition` keeps, as the setting "zyl.attente_detenteurs"
// lists them. Only this base's sessions: pg_locks covers the whole server,
// and bases made from one template share their tables' oids and the keys
// of their advisory locks, so a session writing the same table in another
// base would be named as a holder.
std::wstring plListe(std::wstring const& condition) {
  return L"PERFORM set_config('zyl.attente_detenteurs', COALESCE((SELECT string_agg(DISTINCT CASE WHEN "
         L"split_part(a.application_name, ' (', 1) = " +
         sqlMarque() +
         L" THEN '1' ELSE '0' END || a.application_name, E'\\x1f') FROM pg_locks l JOIN pg_stat_activity a ON "
         L"a.pid = l.pid WHERE l.granted AND l.pid <> pg_backend_pid() AND a.datname = current_database() AND " +
         condition + L"), ''), true); ";
}

// What the clerk reads the rows of a table as.
std::wstring objetDe(std::wstring const& table) {
  if (table == L"lv") return L"des lettres de voiture";
  if (table == L"conteneur") return L"des colis";
  if (table == L"adressestatique" || table == L"adresse") return L"des adresses";
  if (table == L"fluxstatique") return L"des flux";
  if (table == L"tiers") return L"des coordonnées";
  if (table == L"commande") return L"des références";
  if (table == L"expediteur") return L"la fiche de l'expéditeur";
  return L"des données";
}

// The row or the relation a refusal names in its context ("while locking
// tuple (0,1) in relation "lv"", in the server's language): the tuple, then
// the name between quotes or guillemets.
struct Contexte {
  std::wstring tuple;
  std::wstring relation;
};

Contexte contexte(std::wstring const& texte) {
  static std::wregex const forme(LR"(\((\d+),(\d+)\)[^\n"«]*["«]\s*([A-Za-z_][A-Za-z0-9_]*)\s*["»])");
  std::wsmatch m;
  if (!std::regex_search(texte, m, forme)) return {};
  return {L"(" + m.str(1) + L"," + m.str(2) + L")", m.str(3)};
}

// The statements that ask who held what the refusal waited for, in the
// settings "zyl.attente_table" and "zyl.attente_detenteurs".
std::wstring sqlQuiRetient(Contexte const& c) {
  std::wstring corps = L"DECLARE r regclass; t regclass; x xid; n bigint; q record; xs xid[] := '{}'; ts text[] := "
                       L"'{}'; BEGIN PERFORM "
                       L"set_config('zyl.attente_detenteurs', '', true); PERFORM set_config('zyl.attente_table', '', "
                       L"true); ";
  if (!c.relation.empty()) {
    // A row of a table: its lockers. A row this session cannot see (a
    // value another session inserted and has not committed) or an index:
    // the sessions writing to the table.
    std::wstring const ecrivains =
        plListe(L"l.locktype = 'relation' AND l.relation = t AND l.mode IN ('RowExclusiveLock', "
                L"'ShareRowExclusiveLock', 'ExclusiveLock', 'AccessExclusiveLock')");
    corps += L"r := to_regclass('\"" + c.relation +
             L"\"'); t := COALESCE((SELECT indrelid FROM pg_index WHERE indexrelid = r), r); "
             L"PERFORM set_config('zyl.attente_table', COALESCE((SELECT relname FROM pg_class WHERE oid = t), ''), "
             L"true); IF r IS NOT NULL AND r = t THEN EXECUTE format('SELECT xmax FROM %s WHERE ctid = %L::tid', r, '" +
             c.tuple + L"') INTO x; GET DIAGNOSTICS n = ROW_COUNT; END IF; IF n > 0 THEN " +
             plDetenteurs(L"SELECT x") + L"ELSIF t IS NOT NULL THEN " + ecrivains + L"END IF; ";
  } else {
    // No row named: the refusal of a session queued behind another waiter
    // of the same row (the server names the row only to the first in the
    // queue, who holds the row's turn, a granted lock of type "tuple",
    // while it waits for the row's lockers): the lockers of the rows whose
    // turn other sessions hold. Else the locks the imports take on the new
    // addresses and flows they create (zyl/metier/creations.h). A queue is
    // named before those locks: with both at once, the work waited in the
    // queue far more often than for a new address.
    corps += L"FOR q IN SELECT DISTINCT l.relation, l.page, l.tuple FROM pg_locks l WHERE l.locktype = 'tuple' AND "
             L"l.granted AND l.pid <> pg_backend_pid() AND l.database = (SELECT oid FROM pg_database WHERE datname "
             L"= current_database()) LOOP BEGIN EXECUTE format('SELECT xmax FROM %s WHERE ctid = %L::tid', "
             L"q.relation::regclass, format('(%s,%s)', q.page, q.tuple)) INTO x; GET DIAGNOSTICS n = ROW_COUNT; IF "
             L"n > 0 THEN xs := xs || x; ts := ts || (SELECT relname::text FROM pg_class WHERE oid = q.relation); END "
             L"IF; EXCEPTION WHEN OTHERS THEN NULL; END; END LOOP; IF cardinality(xs) > 0 THEN " +
             plDetenteurs(L"SELECT unnest(xs)") +
             L"PERFORM set_config('zyl.attente_table', CASE WHEN (SELECT count(DISTINCT u) FROM unnest(ts) u) = 1 "
             L"THEN ts[1] ELSE '' END, true); END IF; IF current_setting('zyl.attente_detenteurs', true) = '' THEN "
             L"PERFORM set_config('zyl.attente_table', COALESCE((SELECT min(CASE l.classid WHEN "
             L"hashtext('adressestatique')::oid THEN 'adressestatique' ELSE 'fluxstatique' END) FROM pg_locks l "
             L"WHERE l.locktype = 'advisory' AND l.objsubid = 2 AND l.granted AND l.pid <> pg_backend_pid() AND "
             L"l.database = (SELECT oid FROM pg_database WHERE datname = current_database()) AND l.classid IN (hashtext('adressestatique')::oid, hashtext('fluxstatique')::oid) HAVING count(DISTINCT "
             L"l.classid) = 1), ''), true); " +
             plListe(L"l.locktype = 'advisory' AND l.objsubid = 2 AND l.classid IN (hashtext('adressestatique')::oid, "
                     L"hashtext('fluxstatique')::oid)") +
             L"END IF; ";
  }
  corps += L"END";
  return L"DO $zyl_attente$ " + corps +
         L" $zyl_attente$;\nSELECT current_setting('zyl.attente_table', true) AS t, "
         L"current_setting('zyl.attente_detenteurs', true) AS d;";
}

// Who a session is, as the clerk reads it.
struct Qui {
  std::wstring nom;     // "un import de fichier de cet expéditeur"
  bool import = false;  // an import: "en cours", then wait for its end
  bool poste = false;   // a workstation, whose link may be cut
};

bool commencePar(std::wstring const& texte, std::wstring const& debut) { return texte.rfind(debut, 0) == 0; }

Qui qui(std::wstring const& detenteur) {
  std::wstring const application = detenteur.substr(1);
  if (detenteur.front() == L'1') return {L"un import de fichier de cet expéditeur", true, false};
  if (commencePar(application, L"import expediteur ")) {
    return {L"un import de fichier d'un autre expéditeur", true, false};
  }
  if (commencePar(application, L"Kaldun")) return {L"un import de fichier du dépôt", true, false};
  for (wchar_t const* programme : {L"Solmek", L"Tarvik", L"Frelis"}) {
    if (commencePar(application, programme)) return {std::wstring(L"le programme ") + programme, false, false};
  }
  return {L"un autre poste", false, true};
}

std::wstring majuscule(std::wstring texte) {
  if (!texte.empty()) texte[0] = texte[0] == L'l' ? L'L' : L'U';
  return texte;
}

}  // namespace

std::wstring sqlDelai(std::wstring const& reglage, std::wstring const& parDefaut) {
  return L"COALESCE(NULLIF(current_setting('" + reglage + L"', true), ''), '" + parDefaut + L"')";
}

void annonceImport(bd::Sgbd const& base) {
  if (!base.EnTransaction()) return;
  base.ExecSQL(L"SELECT set_config('application_name', " + sqlMarque() +
               L" || ' (' || current_setting('application_name') || ')', true);");
}

bool depassee(except::ZYLException const& e) {
  auto const* const bd = dynamic_cast<except::BDException const*>(&e);
  return bd != nullptr && bd->getEtatSQL() == L"55P03";
}

std::wstring plDetenteurs(std::wstring const& xmax) {
  // A row's xmax is the id of the transaction (or savepoint) that locks
  // it, or for several lockers (a key share under an update) a group of
  // them, read by pg_get_multixact_members, which refuses an id that
  // names no group. A transaction holds the lock of its own id, and of
  // its savepoints', to its end.
  return L"DECLARE zyl_x xid; zyl_xs xid[] := '{}'; BEGIN FOR zyl_x IN " + xmax +
         L" LOOP CONTINUE WHEN zyl_x IS NULL OR zyl_x = '0'::xid; IF EXISTS (SELECT 1 FROM pg_locks WHERE locktype "
         L"= 'transactionid' AND granted AND transactionid = zyl_x AND pid <> pg_backend_pid()) THEN zyl_xs := "
         L"zyl_xs || zyl_x; ELSE BEGIN zyl_xs := zyl_xs || ARRAY(SELECT m.xid FROM pg_get_multixact_members(zyl_x) "
         L"m); EXCEPTION WHEN OTHERS THEN NULL; END; END IF; END LOOP; " +
         plListe(L"l.locktype = 'transactionid' AND l.transactionid = ANY (zyl_xs)") + L"END; ";
}

std::vector<std::wstring> detenteurs(std::wstring const& liste) {
  std::vector<std::wstring> resultat;
  std::size_t debut = 0;
  while (debut < liste.size()) {
    std::size_t fin = liste.find(L'\x1f', debut);
    if (fin == std::wstring::npos) fin = liste.size();
    if (fin - debut >= 1) resultat.push_back(liste.substr(debut, fin - debut));
    debut = fin + 1;
  }
  return resultat;
}

std::wstring phrase(std::vector<std::wstring> const& liste, std::wstring const& objet,
                    std::function<std::wstring(std::wstring const& quand)> const& suite) {
  if (liste.empty()) {
    return L"Une autre session retenait " + objet +
           L", mais elle n'a pas pu être identifiée (elle a peut-être fini depuis) : " +
           suite(L"dans quelques minutes");
  }
  // Each kind of session once, in the order the server listed them.
  std::vector<Qui> sortes;
  for (std::wstring const& d : liste) {
    Qui const q = qui(d);
    bool connue = false;
    for (Qui const& s : sortes) connue = connue || s.nom == q.nom;
    if (!connue) sortes.push_back(q);
  }
  bool importsSeuls = true;
  for (Qui const& s : sortes) importsSeuls = importsSeuls && s.import;
  std::wstring const quand = importsSeuls ? L"une fois l'import terminé" : L"dans quelques minutes";
  if (sortes.size() == 1) {
    Qui const& s = sortes.front();
    if (s.import) return majuscule(s.nom) + L" est en cours et retient " + objet + L" : " + suite(quand);
    if (s.poste) {
      return L"Un autre poste retient " + objet + L" (son lien avec le serveur est peut-être coupé) : " + suite(quand);
    }
    return majuscule(s.nom) + L" retient " + objet + L" : " + suite(quand);
  }
  std::wstring sujet;
  for (std::size_t i = 0; i < sortes.size(); ++i) {
    if (i != 0) sujet += i + 1 == sortes.size() ? L" et " : L", ";
    sujet += sortes[i].nom;
    if (sortes[i].poste) sujet += L" (dont le lien avec le serveur est peut-être coupé)";
  }
  return majuscule(sujet) + L" retiennent " + objet + L" : " + suite(quand);
}

Bornee::Bornee(boost::shared_ptr<bd::Sgbd> base) : base_(std::move(base)) {
  // Inside a transaction the bound lasts to its end, and the work runs
  // after a savepoint; outside, the bound is the session's until it is put
  // back.
  if (base_->EnTransaction()) {
    base_->ExecSQL(L"SELECT set_config('lock_timeout', " + sqlDelai(L"zyl.attente_verrous", L"10s") +
                   L", true); SAVEPOINT zyl_attente;");
    sauvegarde_ = true;
    return;
  }
  auto const vue = base_->OpenSQL(L"SELECT current_setting('lock_timeout') AS avant, set_config('lock_timeout', " +
                                  sqlDelai(L"zyl.attente_verrous", L"10s") + L", false) AS borne;");
  vue->Premier();
  avant_ = vue->ValeurColonne(L"avant").Chaine();
  remettre_ = true;
  // A link renewed during the work gets the bound too.
  base_->RetientReglage(L"lock_timeout", vue->ValeurColonne(L"borne").Chaine());
}

Bornee::~Bornee() {
  if (!remettre_) return;
  try {
    base_->RetientReglage(L"lock_timeout", avant_);
    base_->ExecSQL(L"SELECT set_config('lock_timeout', " + outils::litteral(*base_, avant_) + L", false);");
  } catch (...) {
    // Logged by the connection; a link renewed since has the session's
    // own bound again.
  }
}

except::ZYLException Bornee::explication(except::ZYLException const& e, std::wstring const& rien) const {
  std::wstring table;
  std::vector<std::wstring> liste;
  try {
    std::wstring const retour =
        sauvegarde_ && base_->EnTransaction() ? L"ROLLBACK TO SAVEPOINT zyl_attente;\n" : L"";
    auto const vue = base_->OpenSQL(retour + sqlQuiRetient(contexte(e.getMessage())));
    vue->Premier();
    if (!vue->EstFini()) {
      table = vue->ValeurColonne(L"t").Chaine();
      liste = detenteurs(vue->ValeurColonne(L"d").Chaine());
    }
  } catch (except::ZYLException const&) {
    // Logged; the clerk reads that the holder could not be told.
  }
  std::wstring const objet =
      (table.empty() ? std::wstring(L"ce") : objetDe(table)) + L" que cette opération attend";
  return except::ZYLException(
      L"Attente dépassée",
      phrase(liste, objet, [&](std::wstring const& quand) { return rien + L". Réessayez " + quand + L"."; }), L"");
}

}  // namespace zyl::bavrin::attente
