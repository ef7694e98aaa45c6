/*
 * Stores the events of a tracking file in the trace or tracereport table, all or nothing. stocke
 * opens a transaction, or a savepoint inside the caller's, and has the file read twice. The first
 * pass only gathers actor names through prevoit, and ajoutePrevus resolves them in one query. The
 * second pass hands each batch to ecrit, which sends one INSERT … SELECT FROM VALUES per batch.
 * Any failure undoes the file's rows and is rethrown.
 */
#include "stockage.h"

#include <set>

#include "sql.h"
#include "zyl/bd/Sgbd.h"
#include "zyl/bd/Vue.h"
#include "zyl/except.h"
#include "zyl/log.h"

namespace zyl::govane::stockage {

namespace {

void ajouteLitteral(std::wstring& sql, bd::Sgbd& base, std::wstring const& texte) {
  sql += L'\'';
  sql += base.EchappeChaine(texte);
  sql += L'\'';
}

// Undoes what the file stored, keeping the first failure as the one raised.
void annule(bd::Sgbd const& base, bool propre) noexcept {
  try {
    // When this call owns the transaction, all of it is rolled back. Otherwise only the work since
    // the savepoint is undone, and the caller's earlier work stays.
    if (propre) {
      base.Rollback();
    } else {
      base.ExecSQL(L"ROLLBACK TO SAVEPOINT fichier_suivi");
    }
  } catch (except::ZYLException const&) {
    // Already in the log.
  } catch (...) {
    log::error(L"Échec de l'annulation du fichier de suivi sur " + base.getNom());
  }
}

}  // namespace

// Both widths are asked once per writer. Every note and actor name is cut to them before use, so
// the same name always finds the same key.
Ecrivain::Ecrivain(bd::Sgbd& base, Table table, std::optional<std::wstring> lot)
    : base_(base),
      table_(table),
      lot_(std::move(lot)),
      largeurNote_(base.largeurMax(table == Table::Trace ? L"trace" : L"tracereport", L"note")),
      largeurNom_(base.largeurMax(L"acteurstatique", L"nom")) {}

// The tracer key is computed on the first batch and kept. No row, several rows or a null id
// throws.
int Ecrivain::traceur() {
  if (!traceur_) {
    auto const vue = base_.OpenSQL(L"SELECT " + sql::expressionTraceur(base_) + L" AS id");
    Variant id;
    if (vue->NombreLignes() == 1) {
      vue->Premier();
      id = vue->ValeurColonne(L"id");
    }
    if (id.TypeReel() == Variant::tNul) {
      throw except::ZYLException(L"Erreur", L"Traceur introuvable après insertion", L"");
    }
    traceur_ = static_cast<int>(id.Entier());
  }
  return *traceur_;
}

// The key of each actor name not yet known, the new ones added in the
// order of their names (sql::acteursParNom).
void Ecrivain::resoutActeurs(std::span<EvenementFichier const> paquet) {
  // Names are cut as ecrit cuts them. The placeholder 0 marks a name as seen, so only names never
  // met go into the query.
  std::set<std::wstring> nouveaux;
  for (EvenementFichier const& e : paquet) {
    std::wstring nom = sql::coupe(e.acteur, largeurNom_);
    if (acteurs_.emplace(nom, 0).second) nouveaux.insert(std::move(nom));
  }
  resout(nouveaux);
}

// This only collects names not yet keyed, the set dropping duplicates; nothing is sent to the
// server.
void Ecrivain::prevoit(std::span<EvenementFichier const> paquet) {
  for (EvenementFichier const& e : paquet) {
    std::wstring nom = sql::coupe(e.acteur, largeurNom_);
    if (acteurs_.count(nom) == 0) prevus_.insert(std::move(nom));
  }
}

void Ecrivain::ajoutePrevus() {
  // The set is cleared after the move because a moved-from set has no guaranteed content.
  std::set<std::wstring> const prevus = std::move(prevus_);
  prevus_.clear();
  for (std::wstring const& nom : prevus) acteurs_.emplace(nom, 0);
  resout(prevus);
}

void Ecrivain::resout(std::set<std::wstring> const& nouveaux) {
  if (nouveaux.empty()) return;
  auto const vue = base_.OpenSQL(sql::acteursParNom(base_, nouveaux));
  // Rows come back ordered by v.o, the set's own order, so walking the set beside them pairs each
  // key with its name. With {"Alice", "Bernard"}, the row o = 0 belongs to Alice.
  if (vue->NombreLignes() != static_cast<int>(nouveaux.size())) {
    throw except::ZYLException(L"Erreur", L"Acteur introuvable après insertion", L"");
  }
  auto nom = nouveaux.begin();
  for (vue->Premier(); !vue->EstFini(); vue->Suivant(), ++nom) {
    Variant const id = vue->ValeurColonne(L"id");
    if (id.TypeReel() == Variant::tNul) {
      throw except::ZYLException(L"Erreur", L"Acteur introuvable après insertion", *nom);
    }
    acteurs_[*nom] = static_cast<int>(id.Entier());
  }
}

void Ecrivain::ecrit(std::span<EvenementFichier const> paquet) {
  if (paquet.empty()) return;
  bool const traces = table_ == Table::Trace;
  // Every reference is checked before any SQL is built, so a batch with one empty reference
  // inserts none of its rows.
  if (!traces) {
    for (EvenementFichier const& e : paquet) {
      if (e.reference.empty()) {
        throw except::ZYLException(L"Erreur", L"Une tracereport doit avoir un idlv ou une référence non vide.", L"");
      }
    }
  }
  std::wstring const idTraceur = std::to_wstring(traceur());
  resoutActeurs(paquet);

  sql_.clear();
  if (traces) {
    sql_ += L"INSERT INTO trace(situation, justification, note, idacteur, date, idconteneur, idtraceur, reference, "
            L"latitude, longitude";
  } else {
    sql_ += L"INSERT INTO tracereport(situation, justification, note, idacteur, idtraceur, idlv, nbanomalies, date, "
            L"reference";
  }
  if (lot_) sql_ += L", lot";
  sql_ += L")\nSELECT v.situation, v.justification, v.note, v.idacteur, ";
  if (traces) {
    // The container is found by number, taking the highest id when several share it. When none
    // matches, idconteneur stays null; the note's lv is found the same way.
    sql_ += L"v.date, (SELECT c.id FROM conteneur c WHERE c.numero = v.reference ORDER BY c.id DESC LIMIT 1), " +
            idTraceur + L", v.reference, v.latitude, v.longitude";
  } else {
    sql_ += idTraceur + L", (SELECT l.id FROM lv l WHERE l.numero = v.reference ORDER BY l.id DESC LIMIT 1), "
                        L"v.nbanomalies, v.date, v.reference";
  }
  if (lot_) {
    sql_ += L", ";
    ajouteLitteral(sql_, base_, *lot_);
  }
  sql_ += L"\nFROM (VALUES ";
  bool premier = true;
  for (EvenementFichier const& e : paquet) {
    sql_ += premier ? L"\n(" : L",\n(";
    premier = false;
    ajouteLitteral(sql_, base_, e.situation);
    sql_ += L", ";
    ajouteLitteral(sql_, base_, e.justification);
    sql_ += L", ";
    ajouteLitteral(sql_, base_, sql::coupe(e.note, largeurNote_));
    nom_ = sql::coupe(e.acteur, largeurNom_);
    // at() finds the key that resoutActeurs stored for this batch, since the name is cut the same
    // way.
    sql_ += L", " + std::to_wstring(acteurs_.at(nom_)) + L", ";
    // Read by the server as the column reads it; typed in the row, so that
    // a date it cannot read is reported with its line.
    ajouteLitteral(sql_, base_, e.date);
    sql_ += L"::timestamp, ";
    ajouteLitteral(sql_, base_, e.reference);
    if (traces) {
      sql_ += L", " + std::to_wstring(e.latitude) + L", " + std::to_wstring(e.longitude) + L")";
    } else {
      sql_ += L", " + std::to_wstring(e.nbanomalies) + L")";
    }
  }
  // The alias names the VALUES columns in the order each row was built above, with latitude and
  // longitude or nbanomalies last.
  sql_ += traces ? L") AS v(situation, justification, note, idacteur, date, reference, latitude, longitude)"
                 : L") AS v(situation, justification, note, idacteur, date, reference, nbanomalies)";
  base_.ExecSQL(sql_);
}

BilanLecture stocke(boost::shared_ptr<bd::Sgbd> const& base, Table table, std::optional<std::wstring> const& lot,
                    Lecture const& lecture) {
  bd::Sgbd& sgbd = *base;
  // With no transaction open, this call owns one and commits it. Inside the caller's transaction,
  // a savepoint lets a failure undo only this file.
  bool const propre = !sgbd.EnTransaction();
  if (propre) {
    sgbd.BeginTransaction();
  } else {
    sgbd.ExecSQL(L"SAVEPOINT fichier_suivi");
  }
  try {
    Ecrivain ecrivain(sgbd, table, lot);
    // The first pass runs with logging off and only gathers names, so missing fields are logged
    // once, by the second pass.
    lecture([&](std::span<EvenementFichier const> paquet) { ecrivain.prevoit(paquet); }, false);
    ecrivain.ajoutePrevus();
    BilanLecture const bilan =
        lecture([&](std::span<EvenementFichier const> paquet) { ecrivain.ecrit(paquet); }, true);
    if (propre) {
      sgbd.Commit();
    } else {
      sgbd.ExecSQL(L"RELEASE SAVEPOINT fichier_suivi");
    }
    return bilan;
  } catch (...) {
    // Any failure, reading included, undoes the file's rows before the original exception is
    // rethrown.
    annule(sgbd, propre);
    throw;
  }
}

}  // namespace zyl::govane::stockage
