// The history of closed notes over 50,000 closed notes of the demo sender
// (one or two parcels each, 300 consignees, a year of closings): one page of
// 100 notes, newest closing first, at the start, the middle and the end of
// the whole search, and one search by consignee and delivery departments,
// through lv::ListeCloturees and the connector as the history form asks
// for them; next to the same statements (the totals of the search, then the
// page) sent through bare libpq with every cell read. The goal is the list
// loader's: within three times the bare read. Counters: the bare read's
// time per search, the ratio, and the share of the library's time spent
// inside the connection's calls (the server's work and the connector's
// conversions).
//
// The connector is loaded from the connectors folder of the build; the
// database is a fresh copy of the test server's template (PGHOST, PGPORT,
// PGUSER, as scripts/bench exports them).
#include <benchmark/benchmark.h>

#include <libpq-fe.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "zyl/bavrin/lv.h"
#include "zyl/except.h"
#include "zyl/metier/tri/ClesTri.h"
#include "zyl/test/BancBase.h"
#include "zyl/test/Chargeur.h"
#include "zyl/test/SgbdCompteur.h"
#include "zyl/textes.h"

namespace {

constexpr int kNotes = 50000;
constexpr unsigned long long kPage = 100;

// The counting connection that also keeps the queries it was sent.
class SgbdNoteur : public zyl::test::SgbdCompteur {
 public:
  using SgbdCompteur::SgbdCompteur;
  boost::shared_ptr<zyl::bd::Vue> OpenSQL(std::wstring const& sql) const override {
    requetes.push_back(sql);
    return SgbdCompteur::OpenSQL(sql);
  }
  mutable std::vector<std::wstring> requetes;
};

// The base with its 50,000 closed notes, made once for every measure.
struct Banc : zyl::test::BancBase<SgbdNoteur> {
  Banc() : BancBase("bavrin_bench_historique", ZYL_BENCH_DOSSIER_PROGRAMME) {
    if (!erreur.empty()) return;
    zyl::test::ecritChargeur(L"demo", L"demo");
    std::string const n = std::to_string(kNotes);
    zyl::test::executeLibpq(
        conn.get(),
        "BEGIN;"
        "INSERT INTO fluxstatique (libelle, impression) VALUES ('Messagerie', 'Dépôt') ON CONFLICT DO NOTHING;"
        "INSERT INTO adressestatique (reference, nom, ligne1, codepostal, ville) VALUES "
        "('', 'DEMO EXPEDITIONS', '1 RUE DE LA GARE', '69007', 'LYON') ON CONFLICT DO NOTHING;"
        "INSERT INTO adressestatique (reference, nom, ligne1, codepostal, ville) "
        "SELECT 'DEST' || i, 'CLIENT ' || i, i || ' RUE DU PORT', "
        "(ARRAY['75011', '69003', '13002', '33000'])[i % 4 + 1], "
        "(ARRAY['PARIS', 'LYON', 'MARSEILLE', 'BORDEAUX'])[i % 4 + 1] "
        "FROM generate_series(0, 299) i ON CONFLICT DO NOTHING;"
        "INSERT INTO lv (idexpediteur, idadresseexpedition, idadressedestination, idflux, dateclotureprevue, "
        "datecloture, numerolot, contreremboursementdeclare) "
        "SELECT e.idtiers, a.id, d.ids[i % 300 + 1], f.id, t, t, 'J' || (i / 50), "
        "CASE WHEN i % 7 = 0 THEN 15000 ELSE 0 END "
        "FROM generate_series(0, " + n + " - 1) i "
        "CROSS JOIN LATERAL (SELECT timestamp '2024-01-01 08:00' + i * interval '10 minutes' AS t) h, "
        "(SELECT idtiers FROM expediteur WHERE login = 'demo') e, "
        "(SELECT id FROM adressestatique WHERE nom = 'DEMO EXPEDITIONS' AND reference = '') a, "
        "(SELECT array_agg(id ORDER BY id) AS ids FROM adressestatique WHERE reference LIKE 'DEST%') d, "
        "(SELECT id FROM fluxstatique WHERE libelle = 'Messagerie' AND impression = 'Dépôt') f;"
        "INSERT INTO conteneur (idlv, poidsdeclare, marchandise) "
        "SELECT l.id, 1000 + (l.id * 37) % 20000, 'Textile' FROM lv l, generate_series(1, 2) k "
        "WHERE k = 1 OR l.id % 2 = 0;"
        "COMMIT; ANALYZE;",
        erreur);
  }

  // The statement through bare libpq, every cell read; false on failure.
  bool litLibpq(std::string const& sql) {
    std::unique_ptr<PGresult, decltype(&PQclear)> r(PQexec(conn.get(), sql.c_str()), &PQclear);
    if (PQresultStatus(r.get()) != PGRES_TUPLES_OK) {
      erreur = PQresultErrorMessage(r.get());
      return false;
    }
    std::size_t octets = 0;
    int const lignes = PQntuples(r.get());
    int const colonnes = PQnfields(r.get());
    for (int l = 0; l < lignes; ++l)
      for (int c = 0; c < colonnes; ++c) octets += static_cast<std::size_t>(PQgetlength(r.get(), l, c));
    benchmark::DoNotOptimize(octets);
    return true;
  }
};

Banc& banc() {
  static Banc b;
  return b;
}

void mesure(benchmark::State& etat, unsigned long long decalage, std::wstring const& destinataire,
            std::wstring const& departements, unsigned long long notesAttendues) {
  // notesAttendues: the total the search must find, 0 for any.
  Banc& b = banc();
  if (!b.erreur.empty()) {
    etat.SkipWithError(b.erreur.c_str());
    return;
  }
  zyl::metier::tri::ClesTri const tri{{L"datecloture", zyl::metier::tri::Decroissant}};
  double secondesBibliotheque = 0, secondesLibpq = 0;
  b.compteur->attente = 0;
  for (auto _ : etat) {
    b.compteur->requetes.clear();
    unsigned long long lettres = 0, colis = 0, grammes = 0;
    auto const debut = std::chrono::steady_clock::now();
    try {
      zyl::datetime const toutes = zyl::datetime::DateNulle();
      auto const page = zyl::bavrin::lv::ListeCloturees(b.compteur, lettres, colis, grammes, L"", destinataire, L"", L"",
                                                         L"", toutes, toutes, L"", departements, 0, 0, false, false,
                                                         kPage, decalage, tri);
      benchmark::DoNotOptimize(page.size());
      if ((notesAttendues != 0 && lettres != notesAttendues) || page.empty())
        b.erreur = "wrong count: " + std::to_string(lettres);
    } catch (zyl::except::ZYLException const& e) {
      b.erreur = zyl::toUtf8(std::wstring(e.getTitre()) + L" : " + e.getMessage());
    }
    secondesBibliotheque += std::chrono::duration<double>(std::chrono::steady_clock::now() - debut).count();
    if (!b.erreur.empty()) break;

    etat.PauseTiming();
    auto const debutLibpq = std::chrono::steady_clock::now();
    for (auto const& sql : b.compteur->requetes)
      if (!b.litLibpq(zyl::toUtf8(sql))) break;
    secondesLibpq += std::chrono::duration<double>(std::chrono::steady_clock::now() - debutLibpq).count();
    etat.ResumeTiming();
    if (!b.erreur.empty()) break;
  }
  if (!b.erreur.empty()) {
    etat.SkipWithError(b.erreur.c_str());
    return;
  }
  double const n = static_cast<double>(etat.iterations());
  etat.counters["libpq_ms"] = 1000 * secondesLibpq / n;
  etat.counters["rapport_libpq"] = secondesBibliotheque / secondesLibpq;
  etat.counters["part_connexion"] = b.compteur->attente / secondesBibliotheque;
}

void BM_HistoriquePage(benchmark::State& etat) {
  mesure(etat, static_cast<unsigned long long>(etat.range(0)), L"", L"", kNotes);
}
BENCHMARK(BM_HistoriquePage)
    ->Arg(0)
    ->Arg(kNotes / 2)
    ->Arg(kNotes - kPage)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseRealTime();

// Consignees whose reference or name holds "CLIENT 1" (111 of the 300),
// delivered in the departments 69 and 75: a search that reads every note.
void BM_HistoriqueRecherche(benchmark::State& etat) {
  mesure(etat, 0, L"client 1", L"69;75", 0);
}
BENCHMARK(BM_HistoriqueRecherche)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

}  // namespace
