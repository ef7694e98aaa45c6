// The shipper's two CSV imports as the demo sender, next to COPY of the same
// rows into a staging table of text columns: 10,000 parcels (address
// service off, cities on the city list) and 10,000 address-book entries
// (three in four foreign, checked on their city file; one in four French,
// checked and corrected by a local stand-in of the address service). The
// suite's goal for imports: within five times the time of COPY. Counters:
// rows per second of each, their ratio, the statements the import sends per
// row, the share of its time spent inside the connection's calls and, for
// the book, the requests to the address service per row. Each is imported
// twice: on the server's socket and through a proxy that holds every packet
// 0.5 ms each way (a 1 ms round trip), COPY going the same way. Beside
// each, COPY of the rows it wrote back into their own tables, with their
// keys, triggers and checks: what the database itself costs for them.
// Then 50,000 parcel rows to one consignee against 50,000 spread over 500
// (the grouping onto the consignee's notes).
//
// The connector is loaded from the connectors folder of the build; the
// database is a fresh copy of the test server's template (PGHOST, PGPORT,
// PGUSER, as scripts/bench exports them).
#include <benchmark/benchmark.h>

#include <libpq-fe.h>

#include <chrono>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "zyl/bavrin/conteneur.h"
#include "zyl/bavrin/destinataire.h"
#include "zyl/bd/VueCSV.h"
#include "zyl/chemins.h"
#include "zyl/except.h"
#include "zyl/listevilles.h"
#include "zyl/test/BancBase.h"
#include "zyl/test/Chargeur.h"
#include "zyl/test/BancReseau.h"
#include "zyl/test/ServiceAdresses.h"
#include "zyl/textes.h"
#include "zyl/webapi.h"

namespace {

constexpr int kLignes = 10000;
constexpr int kDestinataires = 300;

std::string const kEnTete = "FORMAT CSV ZYL3\r\n2.0\r\nZYL3_METIER.DLL\r\n3.0.0.1\r\n05/01/2024 14:05:09\r\n";

// What both measures need: the bench, with the demo sender's "chargeur.xml"
// and the city files in its data root.
struct Banc : zyl::test::BancBase<> {
  explicit Banc(char const* nom) : BancBase(nom, ZYL_BENCH_DOSSIER_PROGRAMME) {
    if (!erreur.empty()) return;
    zyl::test::ecritChargeur(L"demo", L"demo");
    villes("fr.villes", "69007 LYON\n75011 PARIS\n69003 LYON\n13002 MARSEILLE\n33000 BORDEAUX\n42000 ST-ETIENNE\n");
    villes("be.villes", "1000 BRUXELLES\n4000 LIEGE\n9000 GENT\n");
  }
  ~Banc() {
    zyl::utils::ListeVilles::reinitialisePourTest();
    zyl::WebAPI::oublieReglages();
  }

  // A city file of the named folder "villes".
  void villes(std::string const& fichier, std::string const& paires) const {
    auto const source = dossier.ecrit(fichier + ".txt", paires);
    std::filesystem::path const dossierVilles = zyl::toUtf8(zyl::chemins::get(L"villes"));
    std::filesystem::create_directories(dossierVilles);
    zyl::utils::ListeVilles::AjoutePhonex(zyl::toUtf16(source.string()),
                                          zyl::toUtf16((dossierVilles / fichier).string()));
  }
  std::wstring fichier(std::string const& nom, std::string const& octets) const {
    return zyl::toUtf16(dossier.ecrit(nom, octets).string());
  }

  // COPY of the data rows (CSV, ";") into a new table of that many text
  // columns; the seconds it took, or a negative value on failure.
  double copie(std::string const& table, int colonnes, std::string const& lignes) {
    std::string sql = "CREATE TABLE " + table + " (";
    for (int i = 0; i < colonnes; ++i) sql += (i ? ", c" : "c") + std::to_string(i) + " text";
    if (!zyl::test::executeLibpq(conn.get(), sql + ")", erreur)) return -1;
    auto const debut = std::chrono::steady_clock::now();
    if (!zyl::test::copieEntrante(conn.get(), table, lignes, erreur, "FORMAT csv, DELIMITER ';'"))
      return -1;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - debut).count();
  }
};

// The connection an import runs on and COPY's: the bench's own on the
// server's socket, or through a delay proxy (a 1 ms round trip), which the
// caller keeps alive. Null, with the bench's error set, on failure.
boost::shared_ptr<zyl::test::SgbdCompteur> lien(Banc& banc, bool reseau, std::unique_ptr<zyl::test::BancReseau>& proxy) {
  if (!reseau) return banc.compteur;
  proxy = std::make_unique<zyl::test::BancReseau>(*banc.base, L"bavrin_bench", std::chrono::microseconds(500));
  if (!proxy->erreur.empty()) {
    banc.erreur = proxy->erreur;
    return {};
  }
  banc.conn = std::move(proxy->conn);
  return proxy->compteur;
}

// The parcels, in one transaction as solmek runs them (rows sent in
// batches), on the server's socket or through the delay proxy.
void mesureColis(benchmark::State& etat, bool reseau) {
  Banc banc("bavrin_bench_colis");
  if (!banc.erreur.empty()) {
    etat.SkipWithError(banc.erreur.c_str());
    return;
  }
  std::unique_ptr<zyl::test::BancReseau> proxy;
  boost::shared_ptr<zyl::test::SgbdCompteur> const compteur = lien(banc, reseau, proxy);
  if (!compteur) {
    etat.SkipWithError(banc.erreur.c_str());
    return;
  }
  zyl::utils::ListeVilles::get()->Charge(zyl::chemins::get(L"villes") + L"fr.villes");
  char const* const villes[][2] = {{"75011", "PARIS"}, {"69003", "LYON"}, {"13002", "MARSEILLE"}, {"33000", "BORDEAUX"}};
  std::ostringstream lignes;
  for (int i = 0; i < kLignes; ++i) {
    int const d = i % kDestinataires;
    auto const& ville = villes[d % 4];
    lignes << "CLIENT " << d << ";" << d << " RUE DE LA GARE;" << ville[0] << ";" << ville[1] << ";01020304" << d % 100
           << ";" << (i % 50) / 10.0 + 0.25 << ";Pièces;CMD-" << i << ";0;C" << i << ";EXP001\n";
  }
  std::string const colonnes =
      "destinataire_nom;destinataire_ligne1;destinataire_codepostal;destinataire_ville;destinataire_telephone;poids;"
      "marchandise;identifiantcommande;contreremboursement;numero;expediteur_reference";
  zyl::bd::VueCSV const vue(banc.fichier("colis.csv", kEnTete + "conteneur\r\n" + colonnes + "\r\n" + lignes.str()),
                            L';');

  double secondesImport = 0;
  for (auto _ : etat) {
    int reussites = 0, echecs = 0;
    std::wostringstream ok, rates;
    auto const debut = std::chrono::steady_clock::now();
    // As solmek runs it: the file's rows in one transaction, each isolated.
    compteur->BeginTransaction();
    zyl::bavrin::conteneur::importe(compteur, &vue, reussites, echecs, ok, rates, nullptr);
    compteur->Commit();
    secondesImport = std::chrono::duration<double>(std::chrono::steady_clock::now() - debut).count();
    if (reussites != kLignes) {
      etat.SkipWithError(("rows rejected: " + std::to_string(echecs)).c_str());
      return;
    }
  }
  double const secondesCopie = banc.copie("etape_colis", 11, lignes.str());
  if (secondesCopie < 0) {
    etat.SkipWithError(banc.erreur.c_str());
    return;
  }
  zyl::test::rapporteImport(etat, kLignes, secondesImport, secondesCopie, compteur->envois,
                            compteur->attente);
  // What the same rows cost the database itself, written by COPY into the
  // tables the import filled (parents first).
  zyl::test::rapporteRecopie(etat, banc.conn.get(),
                             {{"lv"}, {"conteneur"}, {"optionlv"}, {"commande"}, {"tracereport"}, {"appelroutine"}},
                             secondesImport);
}
void BM_ImportColis(benchmark::State& etat) { mesureColis(etat, false); }
BENCHMARK(BM_ImportColis)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

void BM_ImportColisReseau(benchmark::State& etat) { mesureColis(etat, true); }
BENCHMARK(BM_ImportColisReseau)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

// The grouping of a large file: 50,000 parcel rows, in one transaction
// as solmek runs them, all to one consignee or spread over 500, as the
// demo sender (99 parcels a note). A file to one consignee fills note
// after note of that consignee; the goal: within 1.5 times the time of the
// file spread over 500 consignees.
constexpr int kLignesGroupage = 50000;

void mesureGroupage(benchmark::State& etat, int destinataires) {
  Banc banc("bavrin_bench_groupage");
  if (!banc.erreur.empty()) {
    etat.SkipWithError(banc.erreur.c_str());
    return;
  }
  zyl::utils::ListeVilles::get()->Charge(zyl::chemins::get(L"villes") + L"fr.villes");
  std::ostringstream lignes;
  for (int i = 0; i < kLignesGroupage; ++i) {
    int const d = i % destinataires;
    lignes << "CLIENT " << d << ";" << d << " RUE DE LA GARE;75011;PARIS;" << (i % 50) / 10.0 + 0.25 << ";Pièces;CMD-"
           << i << ";C" << i << "\n";
  }
  std::string const colonnes =
      "destinataire_nom;destinataire_ligne1;destinataire_codepostal;destinataire_ville;poids;marchandise;"
      "identifiantcommande;numero";
  zyl::bd::VueCSV const vue(
      banc.fichier("groupage.csv", kEnTete + "conteneur\r\n" + colonnes + "\r\n" + lignes.str()), L';');
  double secondes = 0;
  for (auto _ : etat) {
    int reussites = 0, echecs = 0;
    std::wostringstream ok, rates;
    auto const debut = std::chrono::steady_clock::now();
    banc.compteur->BeginTransaction();
    zyl::bavrin::conteneur::importe(banc.compteur, &vue, reussites, echecs, ok, rates, nullptr);
    banc.compteur->Commit();
    secondes = std::chrono::duration<double>(std::chrono::steady_clock::now() - debut).count();
    if (reussites != kLignesGroupage) {
      etat.SkipWithError(("rows rejected: " + std::to_string(echecs)).c_str());
      return;
    }
  }
  etat.SetItemsProcessed(kLignesGroupage);
  etat.counters["import_lignes_s"] = kLignesGroupage / secondes;
  etat.counters["secondes"] = secondes;
}
void BM_ImportColisUnDestinataire(benchmark::State& etat) { mesureGroupage(etat, 1); }
BENCHMARK(BM_ImportColisUnDestinataire)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

void BM_ImportColisCinqCentsDestinataires(benchmark::State& etat) { mesureGroupage(etat, 500); }
BENCHMARK(BM_ImportColisCinqCentsDestinataires)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

// The address book, in one transaction (rows sent in batches), on the
// server's socket or through the delay proxy (a 1 ms round trip).
void mesureCarnet(benchmark::State& etat, bool reseau) {
  Banc banc("bavrin_bench_carnet");
  if (!banc.erreur.empty()) {
    etat.SkipWithError(banc.erreur.c_str());
    return;
  }
  std::unique_ptr<zyl::test::BancReseau> proxy;
  boost::shared_ptr<zyl::test::SgbdCompteur> const compteur = lien(banc, reseau, proxy);
  if (!compteur) {
    etat.SkipWithError(banc.erreur.c_str());
    return;
  }
  std::unique_ptr<zyl::test::ServiceAdresses> service;
  try {
    service = std::make_unique<zyl::test::ServiceAdresses>();
  } catch (std::exception const& e) {
    etat.SkipWithError((std::string("no address stand-in: ") + e.what()).c_str());
    return;
  }
  service->regle(5);
  using zyl::test::ServiceAdresses;
  service->repondPour("municipality",
                      ServiceAdresses::reponse({ServiceAdresses::commune("Saint-Étienne", "42000", "42218", 0.95)}));
  service->repondPour("street", ServiceAdresses::reponse({ServiceAdresses::voie("Rue de l'Église", 0.92)}));

  char const* const villes[][2] = {{"1000", "BRUXELLES"}, {"4000", "LIEGE"}, {"9000", "GENT"}};
  std::ostringstream lignes;
  for (int i = 0; i < kLignes; ++i) {
    bool const francaise = i % 4 == 0;
    auto const& ville = villes[i % 3];
    lignes << "REF" << i << ";" << (i % 2 ? "particulier" : "entreprise") << ";NOM " << i << ";SOCIETE " << i << ";"
           << (francaise ? "42000" : ville[0]) << ";" << (francaise ? "st etienne" : ville[1]) << ";" << i % 90 + 1
           << " rue de l'eglise;" << (francaise ? "fr" : "be") << ";+33 4 77 00 00 " << i % 90 + 10 << "\n";
  }
  std::string const colonnes = "reference;type;nom;raisonsociale;codepostal;ville;ligne1;pays;telfixe";
  zyl::bd::VueCSV const vue(
      banc.fichier("carnet.csv", kEnTete + "destinataire\r\n" + colonnes + "\r\n" + lignes.str()), L';');

  // The parties already in the base (the demo sender's) are not the import's.
  std::unique_ptr<PGresult, decltype(&PQclear)> const avant(
      PQexec(banc.conn.get(), "SELECT COALESCE(max(id), 0) FROM tiers"), &PQclear);
  if (PQresultStatus(avant.get()) != PGRES_TUPLES_OK) {
    etat.SkipWithError(PQresultErrorMessage(avant.get()));
    return;
  }
  std::string const dernier = PQgetvalue(avant.get(), 0, 0);

  double secondesImport = 0;
  std::size_t requetes = 0;
  for (auto _ : etat) {
    int reussites = 0, echecs = 0;
    std::wostringstream rates;
    service->requetes();
    auto const debut = std::chrono::steady_clock::now();
    compteur->BeginTransaction();
    zyl::bavrin::destinataire::importe(compteur, &vue, reussites, echecs, rates, nullptr);
    compteur->Commit();
    secondesImport = std::chrono::duration<double>(std::chrono::steady_clock::now() - debut).count();
    requetes = service->requetes().size();
    if (reussites != kLignes) {
      etat.SkipWithError(("rows rejected: " + std::to_string(echecs)).c_str());
      return;
    }
  }
  double const secondesCopie = banc.copie("etape_carnet", 9, lignes.str());
  if (secondesCopie < 0) {
    etat.SkipWithError(banc.erreur.c_str());
    return;
  }
  zyl::test::rapporteImport(etat, kLignes, secondesImport, secondesCopie, compteur->envois, compteur->attente);
  etat.counters["service_par_ligne"] = static_cast<double>(requetes) / kLignes;
  // What the same entries cost the database itself, written by COPY into
  // the book's tables.
  zyl::test::rapporteRecopie(etat, banc.conn.get(),
                             {{"tiers", "id > " + dernier},
                              {"adresse", "idtiers > " + dernier},
                              {"contact", "idtiers > " + dernier},
                              {"particulier", "idcontact > " + dernier},
                              {"entreprise", "idcontact > " + dernier}},
                             secondesImport);
}

void BM_ImportCarnet(benchmark::State& etat) { mesureCarnet(etat, false); }
BENCHMARK(BM_ImportCarnet)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

void BM_ImportCarnetReseau(benchmark::State& etat) { mesureCarnet(etat, true); }
BENCHMARK(BM_ImportCarnetReseau)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace
