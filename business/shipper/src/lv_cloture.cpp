// The closing of notes and their changes of state (lv.h).
#include <cstdint>
#include <exception>
#include <map>
#include <random>
#include <set>
#include <utility>

#include "outils.h"
#include "zyl/bavrin/attente.h"
#include "zyl/bavrin/lv.h"
#include "zyl/bavrin/session.h"
#include "zyl/bd/Sgbd.h"
#include "zyl/bd/Vue.h"
#include "zyl/bd/entiersql.h"
#include "zyl/except.h"

namespace zyl::bavrin {

namespace {

using metier::ListeObjets;


// A dollar-quote tag that the body does not hold, so that no text inside
// (a login holding "$$" or "$zyl1$") can end the block.
std::wstring etiquetteDollar(std::wstring const& corps) {
  for (int n = 1;; ++n) {
    std::wstring const etiquette = L"$zyl" + std::to_wstring(n) + L"$";
    if (corps.find(etiquette) == std::wstring::npos) return etiquette;
  }
}

std::wstring enListe(std::set<long long> const& ids) {
  std::wstring liste;
  for (long long id : ids) liste += (liste.empty() ? L"" : L", ") + std::to_wstring(id);
  return liste;
}

// How the closing's refusal past its bound begins, before who held its
// notes (the setting "zyl.attente_detenteurs").
std::wstring const DetenteursCloture = L"zyl.attente_detenteurs:";

// A closing's mark, drawn afresh: 62 random bits above the 32-bit keys of
// the other advisory locks of the suite (hashtext's), so that no lock
// stands for two things.
long long nouveauJeton() {
  std::random_device hasard;
  std::uint64_t const bits = (static_cast<std::uint64_t>(hasard()) << 32) | hasard();
  return static_cast<long long>((bits & ((std::uint64_t{1} << 62) - 1)) | (std::uint64_t{1} << 32));
}

// Whether this session holds the closing of that mark, an SQL bigint
// expression (a 64-bit advisory key shows its halves in classid and objid).
std::wstring tenueParLaSession(std::wstring const& marque) {
  return L"EXISTS (SELECT 1 FROM pg_locks WHERE locktype = 'advisory' AND pid = pg_backend_pid() AND granted AND "
         L"objsubid = 1 AND classid = ((" +
         marque + L")::bigint >> 32)::oid AND objid = ((" + marque + L")::bigint & 4294967295)::oid)";
}

std::wstring tenueParLaSession(long long jeton) { return tenueParLaSession(std::to_wstring(jeton)); }

// PL/pgSQL that bounds every lock wait of the rest of the request by the
// time "zyl.attente_cloture" says (a server or database setting; 30
// seconds when unset). A session whose client went away unseen keeps its
// locks until the server learns it, which may take hours: the clerk is
// told, rather than kept waiting.
std::wstring borneCloture() {
  return L"PERFORM set_config('lock_timeout', " + attente::sqlDelai(L"zyl.attente_cloture", L"30s") + L", true); ";
}

// PL/pgSQL that takes the closing of that mark, waiting for the session
// that holds it within the bound (borneCloture), which stays for the rest
// of the request.
std::wstring attendCloture(std::wstring const& marque) {
  return L"BEGIN " + borneCloture() + L"PERFORM pg_advisory_lock(" + marque +
         L"); EXCEPTION WHEN lock_not_available THEN RAISE EXCEPTION USING ERRCODE = 'lock_not_available', "
         L"MESSAGE = 'Un autre poste tient la clôture de ces lettres de voiture (son lien avec le serveur est "
         L"peut-être coupé) : réessayez la clôture dans quelques minutes.'; END; ";
}

// PL/pgSQL that runs `corps`, statements that lock the sender's notes
// `notes` (a FROM clause), within the bound (borneCloture); past it the
// server is asked who holds them, for the clerk's sentence (leveCloture).
std::wstring attendLettres(std::wstring const& corps, std::wstring const& notes) {
  return L"BEGIN " + borneCloture() + corps + L" EXCEPTION WHEN lock_not_available THEN " +
         attente::plDetenteurs(L"SELECT xmax " + notes) +
         L"RAISE EXCEPTION USING ERRCODE = 'lock_not_available', MESSAGE = '" + DetenteursCloture +
         L"' || current_setting('zyl.attente_detenteurs', true); END; ";
}

// A wait past the bound, as the clerk reads it: who held the notes, or the
// request's own sentence. Any other failure goes on as it is.
[[noreturn]] void leveCloture(except::BDException const& e) {
  std::wstring const& serveur = e.getMessageServeur();
  if (attente::depassee(e) && serveur.rfind(DetenteursCloture, 0) == 0) {
    throw except::ZYLException(
        L"Clôture",
        attente::phrase(attente::detenteurs(serveur.substr(DetenteursCloture.size())), L"ces lettres de voiture",
                        [](std::wstring const& quand) { return L"réessayez la clôture " + quand + L"."; }),
        L"");
  }
  if (attente::depassee(e) && !serveur.empty()) throw except::ZYLException(L"Clôture", serveur, L"");
  throw;
}

// Runs the PL/pgSQL block `corps` of a closing's hand-on and gives what it
// left in the transaction's setting `issue`, in the same request. A wait
// past the bound is the clerk's sentence (leveCloture).
std::wstring issueDuBloc(boost::shared_ptr<bd::Sgbd> const& base, std::wstring const& corps,
                         std::wstring const& issue) {
  std::wstring const etiquette = etiquetteDollar(corps);
  try {
    auto const vue = base->OpenSQL(L"DO " + etiquette + corps + etiquette + L";\nSELECT current_setting('" + issue +
                                   L"') AS issue;");
    vue->Premier();
    return vue->ValeurColonne(L"issue").Chaine();
  } catch (except::BDException const& e) {
    leveCloture(e);
  }
}

}  // namespace

lv::BilanCloture lv::cloture(ListeObjets const& lvs, Remise remise) {
  BilanCloture bilan;
  if (lvs.empty()) return bilan;
  std::wstring const sender = session::instance().sqlIdExpediteur();
  // Groups by flow, then sending address, each with its notes ascending
  // and once.
  std::map<std::pair<long long, long long>, std::set<long long>> groupes;
  std::set<long long> selection;
  for (auto const& note : lvs) {
    long long const id = bd::EntierIdPourEcriture(*note, L"lv", L"cloture");
    groupes[{bd::EntierSQL(note->get(L"idflux")), bd::EntierSQL(note->get(L"idadresseexpedition"))}].insert(id);
    selection.insert(id);
  }
  long long const jeton = remise == Remise::ParLAppelant ? nouveauJeton() : 0;
  std::wstring const marque = std::to_wstring(jeton);

  // The session holds the closing before anything is closed under its
  // mark, and keeps it after the script; sent again, the script waits for
  // the first session to be gone (or for a closing that took its notes
  // over to be done).
  std::wstring corps = L" DECLARE fermees bigint[] := '{}'; groupe bigint[]; BEGIN ";
  if (jeton != 0) corps += attendCloture(marque);
  // Every note it may close, locked by ascending id before any changes:
  // two closings of overlapping selections then wait for each other in
  // that one order, where their statements, each locking in its own order,
  // could each hold a note the other waits for.
  // An import of the sender's file holds its notes until its commit, a
  // workstation cut off in the middle of a save holds its note until the
  // server ends its idle transaction: the clerk is told who, asked of the
  // server once the bound is past, rather than kept waiting. The bound
  // stays for the rest of the script.
  std::wstring const notes =
      L"FROM lv WHERE idexpediteur = " + sender + L" AND datecloture IS NULL AND id IN (" + enListe(selection) + L")";
  corps += attendLettres(L"PERFORM 1 " + notes + L" ORDER BY id FOR UPDATE;", notes);
  // Only open, due notes close; one NOW() for the whole script. One
  // statement per group closes its notes and gives them its batch: the
  // number goes to exactly the notes this closing closes, never to one
  // closed earlier (by a former closing of the same transaction, another
  // workstation or a stale list), which keeps its batch. The batch is
  // completed only when it got a number, so a group with nothing due
  // neither calls the procedure with another group's number nor with none.
  // The ids each statement closed are what the closing hands on: a reload
  // of the selection would also take the notes another session closed
  // meanwhile, and send them twice. They leave the block through a setting
  // of the transaction, read by the script's last statement; the notes
  // that a first run of the same script closed are known by their mark.
  // A marked note carries no file until its closing records one: the file
  // a closing that takes the note over reads is that closing's.
  for (auto const& [cle, ids] : groupes) {
    corps += L"WITH f AS (UPDATE lv SET datecloture = NOW(), numerolot = (SELECT nextnumero('J'))" +
             (jeton != 0 ? L", jetoncloture = " + marque + L", fichiercloture = NULL, dossiercloture = NULL" : L"") +
             L" WHERE idexpediteur = " + sender +
             L" AND dateclotureprevue < NOW() AND datecloture IS NULL AND id IN (" + enListe(ids) +
             L") RETURNING id) SELECT array_agg(id) INTO groupe FROM f; IF groupe IS NOT NULL THEN CALL "
             L"cloture(currentnumero('J')); fermees := fermees || groupe; END IF; ";
  }
  corps += L"PERFORM set_config('zyl.lv_cloturees', fermees::text, true); END ";
  std::wstring const etiquette = etiquetteDollar(corps);
  // Beside the notes it closed, those of the selection found closed
  // already.
  std::wstring const script = L"DO " + etiquette + corps + etiquette +
                              L";\nSELECT id, COALESCE(id = ANY(current_setting('zyl.lv_cloturees')::bigint[])" +
                              (jeton != 0 ? L" OR jetoncloture = " + marque : L"") +
                              L", false) AS cloturee FROM lv WHERE idexpediteur = " + sender +
                              L" AND datecloture IS NOT NULL AND id IN (" + enListe(selection) + L");";
  auto const& base = lvs.front()->getBase();
  try {
    auto const vue = base->OpenSQL(script);
    for (vue->Premier(); !vue->EstFini(); vue->Suivant()) {
      long long const id = vue->ValeurColonne(L"id").Entier();
      (vue->ValeurColonne(L"cloturee").Booleen() ? bilan.cloturees : bilan.dejaCloturees).insert(id);
    }
  } catch (except::BDException const& e) {
    // A script that failed after it took the closing keeps it for the
    // session: what it may have closed goes to the next closing.
    if (jeton != 0) relacheCloture(base, jeton);
    // A wait past its bound: who held the notes, or the script's own
    // sentence.
    leveCloture(e);
  } catch (...) {
    if (jeton != 0) relacheCloture(base, jeton);
    throw;
  }
  if (!bilan.cloturees.empty()) {
    bilan.jeton = jeton;
  } else if (jeton != 0) {
    relacheCloture(base, jeton);
  }
  return bilan;
}

lv::ClotureARemettre lv::cloturesARemettre(boost::shared_ptr<bd::Sgbd> const& base) {
  // A closing that no session holds ended before it handed its notes on;
  // one this session holds is being handed on by it (an advisory lock taken
  // twice by one session is granted twice); one another session holds is
  // that session's, and counted.
  // Its notes are read again once it is held: one that handed them on just
  // before has taken its mark off them.
  std::wstring const expediteur = session::instance().sqlIdExpediteur();
  std::wstring const corps =
      L" DECLARE j bigint; prises bigint[] := '{}'; tenues bigint[] := '{}'; BEGIN FOR j IN SELECT DISTINCT "
      L"jetoncloture FROM lv WHERE idexpediteur = " +
      expediteur + L" AND jetoncloture IS NOT NULL LOOP IF NOT " + tenueParLaSession(L"j") +
      L" THEN IF pg_try_advisory_lock(j) THEN IF EXISTS (SELECT 1 FROM lv WHERE jetoncloture = j) THEN prises := "
      L"prises || j; ELSE PERFORM pg_advisory_unlock(j); END IF; ELSE tenues := tenues || j; END IF; END IF; END "
      L"LOOP; PERFORM set_config('zyl.clotures_a_remettre', prises::text, true); PERFORM "
      L"set_config('zyl.clotures_tenues', tenues::text, true); END ";
  std::wstring const etiquette = etiquetteDollar(corps);
  auto const vue = base->OpenSQL(
      L"DO " + etiquette + corps + etiquette +
      L";\nSELECT id, jetoncloture, fichiercloture, dossiercloture, jetoncloture = "
      L"ANY(current_setting('zyl.clotures_a_remettre')::bigint[]) AS prise FROM lv WHERE idexpediteur = " +
      expediteur +
      L" AND jetoncloture = ANY(current_setting('zyl.clotures_a_remettre')::bigint[] || "
      L"current_setting('zyl.clotures_tenues')::bigint[]);");
  ClotureARemettre clotures;
  for (vue->Premier(); !vue->EstFini(); vue->Suivant()) {
    if (!vue->ValeurColonne(L"prise").Booleen()) {
      ++clotures.tenuesAilleurs;
      continue;
    }
    ClotureLaissee& cloture = clotures.prises[vue->ValeurColonne(L"jetoncloture").Entier()];
    cloture.ids.insert(vue->ValeurColonne(L"id").Entier());
    // One file for the closing's notes, recorded in one statement with
    // its folder.
    if (cloture.fichier.empty()) {
      cloture.fichier = vue->ValeurColonne(L"fichiercloture").Chaine();
      cloture.dossier = vue->ValeurColonne(L"dossiercloture").Chaine();
    }
  }
  return clotures;
}

lv::Retenue lv::retientCloture(boost::shared_ptr<bd::Sgbd> const& base, long long jeton,
                               std::wstring const& fichier, std::wstring const& dossier) {
  std::wstring const marque = std::to_wstring(jeton);
  // Waits for a session that holds it: the one a renewed link left behind
  // ends at once, and one that took the notes over hands them on. They are
  // read once it is held, and given the file while held: a closing that
  // takes them over later finds it. Every wait is bounded (borneCloture):
  // a reprint cut off in the middle of its stamp, say, holds the notes
  // until the server lets its session go.
  //
  // A DISPOR name goes out once. A file sent leaves the folder (the command
  // after the closing moves it away, a carrier's may upload and remove it),
  // and the folder then no longer tells a closing of the same second
  // (another workstation, another sender writing there, a clock behind)
  // that the name served: the carrier would take two files of one name,
  // the second over the first. So the notes keep their file's name once
  // handed on, and a name that another closing's notes carry is refused
  // here. The name goes without its folder, which workstations may reach
  // by different paths. The order of the steps closes the race: a closing
  // asks here only while it holds the claim of the name in the folder,
  // which one writer holds at a time, and a name recorded here is committed
  // before its file is published, the step that ends its claim. Whoever
  // gets the claim of a name claimed before therefore comes after that
  // claim ended: its record, if it made one, is committed, and this request
  // (sent after the claim was got) sees it. A claimer that stopped before
  // recording leaves its claim in the folder, or published nothing.
  std::wstring nomme = L"PERFORM set_config('zyl.cloture_retenue', 'oui', true); ";
  if (!fichier.empty()) {
    std::wstring const nom = fichier.substr(fichier.find_last_of(L'/') + 1);  // npos + 1 is 0
    nomme = L"IF EXISTS (SELECT 1 FROM lv WHERE fichiercloture IS NOT NULL AND substring(fichiercloture FROM "
            L"'[^/]*$') = " +
            outils::litteral(*base, nom) + L" AND jetoncloture IS DISTINCT FROM " + marque +
            L") THEN PERFORM set_config('zyl.cloture_retenue', 'nom', true); ELSE " +
            attendLettres(L"UPDATE lv SET fichiercloture = " + outils::litteral(*base, fichier) +
                              L", dossiercloture = NULLIF(" + outils::litteral(*base, dossier) +
                              L", '') WHERE jetoncloture = " + marque + L";",
                          L"FROM lv WHERE jetoncloture = " + marque) +
            nomme + L"END IF; ";
  }
  std::wstring const corps = L" BEGIN IF NOT " + tenueParLaSession(jeton) + L" THEN " +
                             attendCloture(marque) + L"END IF; IF EXISTS (SELECT 1 FROM lv WHERE jetoncloture = " +
                             marque + L") THEN " + nomme + L"ELSE PERFORM pg_advisory_unlock(" + marque +
                             L"); PERFORM set_config('zyl.cloture_retenue', 'non', true); END IF; END ";
  std::wstring const retenue = issueDuBloc(base, corps, L"zyl.cloture_retenue");
  if (retenue == L"oui") return Retenue::Oui;
  return retenue == L"nom" ? Retenue::NomDejaUtilise : Retenue::Non;
}

bool lv::remiseFaite(boost::shared_ptr<bd::Sgbd> const& base, long long jeton) {
  std::wstring const marque = std::to_wstring(jeton);
  // The mark goes in a request of its own, made by the session that holds
  // the closing: once the closing is let go, another session may look for
  // its notes. A session that lost it to a renewed link (a request sent
  // again) takes it again first, as retientCloture does: one that took the
  // notes over meanwhile has handed them on, and they carry the mark no
  // more. The file they went into stays with them.
  std::wstring const corps =
      L" DECLARE n bigint; BEGIN IF NOT " + tenueParLaSession(jeton) + L" THEN " +
      attendCloture(marque) + L"END IF; " +
      attendLettres(L"UPDATE lv SET jetoncloture = NULL WHERE jetoncloture = " + marque +
                        L"; GET DIAGNOSTICS n = ROW_COUNT;",
                    L"FROM lv WHERE jetoncloture = " + marque) +
      L"PERFORM set_config('zyl.remise_faite', (n > 0)::text, true); END ";
  bool const faite = issueDuBloc(base, corps, L"zyl.remise_faite") == L"true";
  relacheCloture(base, jeton);
  return faite;
}

void lv::relacheCloture(boost::shared_ptr<bd::Sgbd> const& base, long long jeton) noexcept {
  try {
    // Held only once; a session renewed since holds nothing to let go.
    base->ExecSQL(L"SELECT CASE WHEN " + tenueParLaSession(jeton) + L" THEN pg_advisory_unlock(" +
                  std::to_wstring(jeton) + L") END;");
  } catch (std::exception const&) {
    // The failure is logged by the connection; a session that lost its
    // link let the closing go with it.
  } catch (...) {
  }
}

std::wstring lv::nextNumeroLot(boost::shared_ptr<bd::Sgbd> const& base) {
  auto const vue = base->OpenSQL(L"SELECT nextnumero('J') AS numero;");
  if (vue->NombreLignes() != 1) return {};
  vue->Premier();
  return vue->ValeurColonne(L"numero").Chaine();
}

void lv::imprime(boost::shared_ptr<bd::Sgbd> const& base, ListeObjets const& lvs) {
  if (lvs.empty()) return;
  base->ExecSQL(L"UPDATE lv SET dateimpression = NOW() WHERE " +
                outils::notesVerrouilleesParId(bd::ListeIdsPourEcriture(lvs, L"lv", L"imprime")) + L";");
}

std::set<long long> lv::eraseListe(boost::shared_ptr<bd::Sgbd> const& base, ListeObjets const& lvs) {
  std::set<long long> supprimees;
  if (lvs.empty()) return supprimees;
  std::wstring const sql = L"DELETE FROM lv WHERE idexpediteur = " + session::instance().sqlIdExpediteur() +
                           L"\nAND datecloture IS NULL\nAND " +
                           outils::notesVerrouilleesParId(bd::ListeIdsPourEcriture(lvs, L"lv", L"eraseListe")) +
                           L"\nRETURNING id;";
  // Sent again after a lost answer, the statement would find the notes
  // gone and name none.
  bd::DansTransaction(*base, [&] {
    auto const vue = base->OpenSQL(sql);
    for (vue->Premier(); !vue->EstFini(); vue->Suivant()) supprimees.insert(vue->ValeurColonne(L"id").Entier());
  });
  return supprimees;
}

void lv::demandeSuppression(boost::shared_ptr<bd::Sgbd> const& base, ListeObjets const& lvs,
                            std::wstring const& motif) {
  if (lvs.empty()) return;
  // Cut before escaping, so that a doubled quote is never split.
  std::wstring const raison = outils::coupe(motif, base->largeurMax(L"demandesuppressionlv", L"motif"));
  base->ExecSQL(L"INSERT INTO demandesuppressionlv(idlv, motif)\nSELECT id, " + outils::litteral(*base, raison) +
                L"\nFROM lv\nWHERE id IN (" + bd::ListeIdsPourEcriture(lvs, L"lv", L"demandeSuppression") +
                L") AND datecloture IS NOT NULL AND lv.id NOT IN (SELECT idlv FROM demandesuppressionlv) AND "
                L"idexpediteur = " +
                session::instance().sqlIdExpediteur() + L";");
}

void lv::replanifie(ListeObjets const& lvs, date const& jour) {
  if (lvs.empty()) return;
  // The planned date cannot be null: an unset date takes the column's
  // default, the start of today.
  std::wstring valeur = jour.PourSQL();
  if (valeur == L"null") valeur = L"DEFAULT";
  lvs.front()->getBase()->ExecSQL(
      L"UPDATE lv SET dateclotureprevue = " + valeur + L", datemodification = NOW() WHERE " +
      outils::notesVerrouilleesParId(bd::ListeIdsPourEcriture(lvs, L"lv", L"replanifie")) + L";\n");
}

void lv::changeFlux(ListeObjets const& lvs, boost::shared_ptr<metier::Objet> const& flux) {
  if (lvs.empty()) return;
  changeFlux(lvs, idFluxStatique(lvs.front()->getBase(), flux->get(L"libelle").Chaine(),
                                 flux->get(L"impression").Chaine()));
}

void lv::changeFlux(ListeObjets const& lvs, int idflux) {
  if (lvs.empty()) return;
  std::wstring const ids = bd::ListeIdsPourEcriture(lvs, L"lv", L"changeFlux");
  lvs.front()->getBase()->ExecSQL(L"UPDATE lv SET idflux = " + std::to_wstring(idflux) + L" WHERE " +
                                  outils::notesVerrouilleesParId(ids) + L";");
}

}  // namespace zyl::bavrin
