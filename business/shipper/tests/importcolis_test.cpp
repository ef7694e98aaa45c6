// The parcel CSV import as the demo sender: required columns, the sender's
// own address for what the file does not give, weights, the address
// service switch of "solmek.xml" and the service down, progress, bad
// credentials, and every row of a file accounted for in the database and
// in the two result streams.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <memory>
#include <set>
#include <sstream>
#include <utility>

#include "zyl/bavrin/conteneur.h"
#include "zyl/chemins.h"
#include "zyl/except.h"
#include "zyl/params/param.h"
#include "zyl/params/parametres.h"
#include "zyl/importcsv.h"
#include "zyl/test/Chargeur.h"
#include "zyl/test/ComparaisonImport.h"
#include "zyl/test/ImportCSV.h"
#include "zyl/test/JournalDeTest.h"
#include "zyl/test/LecturePython.h"
#include "zyl/test/ServiceAdresses.h"
#include "zyl/webapi.h"

namespace zyl::test {
namespace {

using bavrin::conteneur;

class ImportColis : public AvecImport<ImportColis> {
 protected:
  void SetUp() override {
    AvecImport::SetUp();
    // As the import program does at start-up.
    ecritVilles({"69007 LYON", "69002 LYON", "75011 PARIS", "42000 ST-ETIENNE"});
    utils::ListeVilles::get()->Charge(chemins::get(L"villes") + L"fr.villes");
  }

  // Key "utiliseBAN" of the import program's settings; nullptr: no key.
  static void ban(wchar_t const* valeur) {
    params::param* const p = params::Parametres::get(chemins::fichierConfiguration(L"solmek.xml"));
    if (valeur != nullptr) p->AddValue(L"utiliseBAN", valeur);
    params::Parametres::save();
  }

  void importe(std::string const& colonnes, std::vector<std::string> const& lignes, observateur* obs = nullptr) {
    auto const vue = fichierCSV(dossier_, "conteneur", colonnes, lignes);
    conteneur::importe(sgbd_, vue.get(), reussites_, echecs_, acceptes_, rejetes_, obs);
  }

  // "<weight>|<goods>|<consignee's name>" of the parcel of that number; "-"
  // for none.
  static std::string colis(std::string const& numero) {
    return valeur("SELECT coalesce((SELECT concat_ws('|', c.poidsdeclare, c.marchandise, d.nom) FROM conteneur c "
                  "JOIN lv ON lv.id = c.idlv JOIN adressestatique d ON d.id = lv.idadressedestination "
                  "WHERE c.numero = '" + numero + "'), '-')");
  }
  static std::string nombreNotes() { return valeur("SELECT count(*) FROM lv"); }

  DossierTemporaire dossier_{"colis"};
  JournalDeTest journal_;
  int reussites_ = 0;
  int echecs_ = 0;
  std::wostringstream acceptes_;
  std::wostringstream rejetes_;
};

std::string const kDestinataire = "destinataire_nom;destinataire_ligne1;destinataire_codepostal;destinataire_ville";

TEST_F(ImportColis, AMissingRequiredColumnMovesNothing) {
  struct Cas {
    std::string colonnes;
    std::wstring message;
  };
  std::vector<Cas> const cas = {
      {kDestinataire, L"Le champs obligatoire poids n'est pas présent"},
      {kDestinataire + ";Poids", L"Le champs obligatoire poids n'est pas présent"},
      {"destinataire_ligne1;destinataire_codepostal;destinataire_ville",
       L"Le champs obligatoire destinataire_nom n'est pas présent ou vide"},
      {"destinataire_nom;destinataire_codepostal;destinataire_ville;poids",
       L"destinataire_ligne1 ou destinataire_lignevoie n'est pas présent"},
      {"destinataire_nom;destinataire_ligne1;destinataire_ville;poids",
       L"Le champs obligatoire destinataire_codepostal n'est pas présent"},
      {"destinataire_nom;destinataire_ligne1;destinataire_codepostal;poids",
       L"Le champs obligatoire destinataire_ville n'est pas présent"},
  };
  std::string const notes = nombreNotes();
  reussites_ = 2;
  echecs_ = 5;
  for (Cas const& c : cas) {
    try {
      importe(c.colonnes, {"A;1 RUE;75011;PARIS;1"});
      ADD_FAILURE() << c.colonnes;
    } catch (except::ZYLException const& e) {
      EXPECT_EQ(std::wstring(e.getTitre()), L"Erreur à l'importation");
      EXPECT_EQ(std::wstring(e.getMessage()), c.message);
    }
  }
  EXPECT_EQ(reussites_, 2);
  EXPECT_EQ(echecs_, 5);
  EXPECT_EQ(acceptes_.str() + rejetes_.str(), L"");
  EXPECT_EQ(nombreNotes(), notes);
}

TEST_F(ImportColis, BadCredentialsStopTheImport) {
  ecritChargeur(L"demo", L"pas le bon");
  try {
    importe(kDestinataire + ";poids", {"A;1 RUE;75011;PARIS;1"});
    ADD_FAILURE() << "imported";
  } catch (except::ZYLException const& e) {
    EXPECT_EQ(std::wstring(e.getTitre()), L"Importation impossible");
    EXPECT_EQ(std::wstring(e.getMessage()), L"L'importation est impossible car vos identifiants sont incorrects");
  }
  EXPECT_EQ(reussites_ + echecs_, 0);
  EXPECT_EQ(acceptes_.str() + rejetes_.str(), L"");
}

// Without expediteur_* columns every part of the sending address is the
// sender's own; an empty name cell also falls back, an empty city does not.
TEST_F(ImportColis, TheSendersOwnAddressFillsWhatTheFileLacks) {
  std::string const expedition =
      "SELECT concat_ws('|', a.reference, a.nom, a.ligne1, a.ligne2, a.ligne3, a.ligne4, a.codepostal, a.ville, "
      "a.pays, '[' || a.tag || ']', a.telephone, a.libelle) FROM conteneur c JOIN lv ON lv.id = c.idlv JOIN "
      "adressestatique a ON a.id = lv.idadresseexpedition WHERE c.numero = ";
  std::string const flux = "SELECT f.libelle || '|' || f.impression FROM conteneur c JOIN lv ON lv.id = c.idlv "
                           "JOIN fluxstatique f ON f.id = lv.idflux WHERE c.numero = ";
  importe(kDestinataire + ";poids;numero", {"A;1 RUE;75011;PARIS;1;S1"});
  importe(kDestinataire + ";poids;numero;expediteur_nom;expediteur_ville", {"A;1 RUE;75011;PARIS;1;S2;;"});
  ASSERT_EQ(reussites_, 2) << toUtf8(rejetes_.str());
  EXPECT_EQ(valeur(expedition + "'S1'"),
            "EXP001|Démo Expéditions|12 AV JEAN JAURES||||69007|LYON|fr|[]|0472000001|Siège");
  EXPECT_EQ(valeur(expedition + "'S2'"),
            "EXP001|Démo Expéditions|12 AV JEAN JAURES||||69007||fr|[]|0472000001|Siège");
  EXPECT_EQ(valeur(flux + "'S1'"), "Import expéditeur|Locale");
  EXPECT_EQ(valeur("SELECT d.pays || '|' || d.libelle FROM conteneur c JOIN lv ON lv.id = c.idlv JOIN "
                   "adressestatique d ON d.id = lv.idadressedestination WHERE c.numero = 'S1'"),
            "fr|défaut");
  EXPECT_EQ(colis("S1"), "1000|Non renseignée|A");
}

TEST_F(ImportColis, WeightsAndTexts) {
  importe(kDestinataire + ";poids;numero;portdu;contreremboursement;message",
          {
              "L'\xC3\x89" "CHOPPE;1 RUE;75011;PARIS;2.3456;W1;1;12.50;L'heure",
              "B;1 RUE;75011;PARIS;12,5;W2;true;0;",
              "C;1 RUE;75011;PARIS;;W3;0;;",
              "D;1 RUE;75011;PARIS;12,5 kg;W4;0;0;",
          });
  EXPECT_EQ(reussites_, 3);
  EXPECT_EQ(echecs_, 1);
  EXPECT_EQ(colis("W1"), "2346|Non renseignée|L'ÉCHOPPE");
  EXPECT_EQ(colis("W2"), "12500|Non renseignée|B");
  EXPECT_EQ(colis("W3"), "0|Non renseignée|C");
  EXPECT_EQ(colis("W4"), "-");
  EXPECT_TRUE(journal_.contient(L"ERREUR Erreur à l'importation : Valeur numérique incorrecte : 12,5 kg"));
  EXPECT_EQ(journal_.compte(L"ERREUR Erreur survenue lors de l'import d'un colis"), 1);
  std::string const note = "SELECT concat_ws('|', lv.portdu, lv.contreremboursementdeclare, lv.message) FROM conteneur c "
                           "JOIN lv ON lv.id = c.idlv WHERE c.numero = ";
  EXPECT_EQ(valeur(note + "'W1'"), "t|1250|L'heure");
  EXPECT_EQ(valeur(note + "'W2'"), "f|0|");
}

// The switch of the address service: off unless "1"; French addresses then
// go to the service instead of the city list.
TEST_F(ImportColis, TheServiceSwitchOfTheImportProgram) {
  struct Cas {
    bool fichier;
    wchar_t const* valeur;  // nullptr: no key
    bool service;
  };
  std::vector<Cas> const cas = {
      {false, nullptr, false}, {true, nullptr, false}, {true, L"", false}, {true, L"0", false}, {true, L"1", true},
  };
  int numero = 0;
  for (Cas const& c : cas) {
    std::filesystem::remove(toUtf8(chemins::fichierConfiguration(L"solmek.xml")));
    params::Parametres::reinitialisePourTest();
    if (c.fichier) ban(c.valeur);
    service().requetes();
    importe(kDestinataire + ";poids;numero;destinataire_pays", {"A;1 RUE;75011;PARIS;1;B" + std::to_string(++numero) + ";fr"});
    // Two addresses, city and line 1 each.
    EXPECT_EQ(service().requetes().size(), c.service ? 4u : 0u) << (c.valeur ? toUtf8(c.valeur) : "<absent>");
  }
  // Capitals are not French: the city list, and no line check.
  service().requetes();
  importe(kDestinataire + ";poids;destinataire_pays", {"A;1 RUE;75011;PARIS;1;FR"});
  EXPECT_EQ(service().requetes().size(), 2u);
  EXPECT_EQ(echecs_, 0);
}

TEST_F(ImportColis, WithTheServiceDownRowsStillImport) {
  ban(L"1");
  ServiceAdresses::regle(ServiceAdresses::adresseSansService());
  importe(kDestinataire + ";poids;numero", {"A;1 rue;42000;st etienne;1;D1", "B;;75011;PARIS;1;D2"});
  EXPECT_EQ(reussites_, 2);
  EXPECT_EQ(colis("D1"), "1000|Non renseignée|A");
  EXPECT_TRUE(journal_.contient(L"ERREUR Pas de correspondance trouvée pour la ville du destinataire 42000 "
                                L"ST-ETIENNE, ce conteneur sera importé quand même."));
  EXPECT_TRUE(journal_.contient(L"ERREUR Pas de correspondance trouvée pour la ligne 1 du destinataire 1 rue, 42000 "
                                L"ST-ETIENNE, ce conteneur sera importé quand même."));
  EXPECT_TRUE(journal_.contient(L"ERREUR Pas de correspondance trouvée pour la ville de l'expéditeur 69007 LYON, ce "
                                L"conteneur sera importé quand même."));
  // An empty line 1 is not checked.
  EXPECT_EQ(journal_.compte(L"ERREUR Pas de correspondance trouvée pour la ligne 1 du destinataire , 75011 PARIS, ce "
                            L"conteneur sera importé quand même."),
            0);
}

// A file's transaction under an idle bound of 4 s whose twelve consignees'
// addresses each wait 0.6 s for an address service that never answers (its
// city and line 1, 0.3 s each): checking them, before the first row, takes
// longer than the bound, but the session is kept busy between addresses,
// and the file is stored whole; the server saw its transaction open past
// the bound. The fault guarded: the server ending the session of a working
// import while it checks its addresses, the file failing at every pass.
// The bound belongs to the file's transaction only.
TEST_F(ImportColis, AWorkingImportOutlivesTheIdleBoundOfItsTransaction) {
  ban(L"1");
  service().muet(true);
  params::param* const parametres = params::Parametres::get(chemins::fichierParams());
  parametres->AddValue(L"General", L"WebAPIAdresse", service().adresse() + L"/");
  parametres->AddValue(L"General", L"WebAPIDelaiConnexion", L"0.3");
  parametres->AddValue(L"General", L"WebAPIDelai", L"0.3");
  params::Parametres::save();
  WebAPI::oublieReglages();
  constexpr int kAdresses = 12;
  std::vector<std::string> lignes;
  for (int i = 0; i < kAdresses; ++i)
    lignes.push_back("LENT " + std::to_string(i) + ";1 RUE;75011;PARIS;1;IDLE" + std::to_string(i) + ";de");
  auto const vue = fichierCSV(dossier_, "conteneur", kDestinataire + ";poids;numero;expediteur_pays", lignes);
  sgbd_->ExecSQL(L"SET zyl.inactivite_import = '4s'");
  service().requetes();
  sgbd_->BeginTransaction();
  {
    importcsv::FichierEnCours const fichier(L"lent.csv", {}, importcsv::borneInactivite(*sgbd_));
    EXPECT_EQ(fichier.inactivite(), std::chrono::seconds(4));
    conteneur::importe(sgbd_, vue.get(), reussites_, echecs_, acceptes_, rejetes_, nullptr);
  }
  auto const ouverte = sgbd_->OpenSQL(
      L"SELECT clock_timestamp() - xact_start > interval '4 s' FROM pg_stat_activity WHERE pid = pg_backend_pid()");
  ouverte->Premier();
  EXPECT_TRUE(ouverte->ValeurColonne(0).Booleen()) << "the import never outlived its bound: the test proves nothing";
  sgbd_->Commit();
  service().muet(false);
  EXPECT_EQ(service().requetes().size(), 2u * kAdresses);
  EXPECT_EQ(reussites_, kAdresses);
  EXPECT_EQ(valeur("SELECT count(*) FROM conteneur WHERE numero LIKE 'IDLE%'"), std::to_string(kAdresses));
  auto const apres = sgbd_->OpenSQL(L"SELECT current_setting('idle_in_transaction_session_timeout')");
  apres->Premier();
  EXPECT_EQ(apres->ValeurColonne(0).Chaine(), L"0");
}

// The checks of a file's addresses, the service on and finding nothing: in
// the file's transaction each address is checked once, before the first
// row, and each row writes the lines of its addresses' checks in its turn,
// the very lines a file whose rows are checked one by one (outside a
// transaction, as before) writes, in the same order. Two rows of one
// consignee and one of another, from the sender's own address: three
// addresses asked twice each (city, line 1), where the rows checked one by
// one ask twelve times.
TEST_F(ImportColis, EachAddressIsCheckedOnceAndEachRowWritesItsChecksInItsTurn) {
  ban(L"1");
  auto const verifications = [&](bool enTransaction, std::string const& prefixe) {
    std::vector<std::string> const lignes = {"A;1 rue;42000;st etienne;1;" + prefixe + "1",
                                             "B;2 rue;69002;lyon;1;" + prefixe + "2",
                                             "A;1 rue;42000;st etienne;1;" + prefixe + "3"};
    std::size_t const avant = journal_.lignes().size();
    service().requetes();
    if (enTransaction) sgbd_->BeginTransaction();
    importe(kDestinataire + ";poids;numero", lignes);
    if (enTransaction) sgbd_->Commit();
    std::vector<std::wstring> const journal = journal_.lignes();
    std::vector<std::wstring> lignesDesVerifications;
    for (auto l = journal.begin() + static_cast<std::ptrdiff_t>(avant); l != journal.end(); ++l) {
      if (l->find(L"Pas de correspondance") != std::wstring::npos || l->find(L"normalisée") != std::wstring::npos)
        lignesDesVerifications.push_back(*l);
    }
    return std::make_pair(service().requetes().size(), lignesDesVerifications);
  };
  auto const [uneParUne, lignesUneParUne] = verifications(false, "V");
  auto const [parAdresse, lignesParAdresse] = verifications(true, "W");
  EXPECT_EQ(reussites_, 6);
  EXPECT_EQ(uneParUne, 12u);
  EXPECT_EQ(parAdresse, 6u);
  EXPECT_EQ(std::count_if(lignesUneParUne.begin(), lignesUneParUne.end(),
                          [](std::wstring const& l) { return l.find(L"Pas de correspondance") != std::wstring::npos; }),
            12);
  EXPECT_EQ(lignesParAdresse, lignesUneParUne);
}

// Every row ends in one stream, a short row among them; stored rows are in
// the database, rejected ones are not; both streams read back in Python.
TEST_F(ImportColis, EveryRowIsAccountedFor) {
  std::string const colonnes = kDestinataire + ";poids;numero;expediteur_reference;marchandise";
  std::vector<std::string> const lignes = {
      "\"DUPONT; FILS\";1 RUE;75011;PARIS;1.5;R1;EXP9;Textile",
      "MARTIN;2 RUE;69002;LYON;abc;R2;EXP9;",
      "COURT;3 RUE",
      "DURAND;4 RUE;69002;LYON;2;R4;EXP9;" + std::string(40, 'm'),
  };
  ObservateurDeTest obs;
  importe(colonnes, lignes, &obs);
  EXPECT_EQ(reussites_, 2);
  EXPECT_EQ(echecs_, 2);
  EXPECT_EQ(colis("R1"), "1500|Textile|DUPONT; FILS");
  EXPECT_EQ(colis("R2"), "-");
  EXPECT_EQ(colis("R4"), "2000|" + std::string(35, 'm') + "|DURAND");
  EXPECT_EQ(valeur("SELECT count(*) FROM adressestatique WHERE nom = 'COURT'"), "0");
  EXPECT_TRUE(journal_.contient(L"ERREUR Erreur à l'importation : Ligne incomplète : 2 colonnes au lieu de 8"));
  EXPECT_EQ(journal_.compte(L"ERREUR Erreur survenue lors de l'import d'un colis"), 2);

  auto const lit = [&](std::wostringstream const& flux, char const* nom) {
    return cellulesLuesParPython(dossier_.ecrit(nom, toUtf8(flux.str())), 0);
  };
  EXPECT_EQ(lit(acceptes_, "ok.csv"),
            (Cellules{{L"DUPONT; FILS", L"1 RUE", L"75011", L"PARIS", L"1.5", L"R1", L"EXP9", L"Textile", L""},
                      {L"DURAND", L"4 RUE", L"69002", L"LYON", L"2", L"R4", L"EXP9", std::wstring(40, L'm'), L""}}));
  EXPECT_EQ(lit(rejetes_, "ko.csv"),
            (Cellules{{L"MARTIN", L"2 RUE", L"69002", L"LYON", L"abc", L"R2", L"EXP9", L"", L""},
                      {L"COURT", L"3 RUE", L"", L"", L"", L"", L"", L"", L""}}));

  EXPECT_EQ(obs.avancements, (std::vector<int>{0, 25, 50, 75}));
  EXPECT_EQ(obs.messages,
            (std::vector<std::wstring>{L"Import du colis 1 (R1) de l'expéditeur EXP9",
                                       L"Import du colis 2 (R2) de l'expéditeur EXP9",
                                       L"Import du colis 3 () de l'expéditeur ",
                                       L"Import du colis 4 (R4) de l'expéditeur EXP9"}));
}

TEST_F(ImportColis, ProgressTextsWithoutNumberNorSender) {
  ObservateurDeTest obs;
  importe(kDestinataire + ";poids", {"A;1 RUE;75011;PARIS;1"}, &obs);
  EXPECT_EQ(obs.messages, std::vector<std::wstring>{L"Import du colis 1"});
  EXPECT_EQ(obs.avancements, std::vector<int>{0});
  importe(kDestinataire + ";poids", {});
  EXPECT_EQ(reussites_, 1);
}

// A row longer than the header whose extra cells hold something, and a
// negative weight, are refused with their reason.
TEST_F(ImportColis, ARowTooLongOrANegativeWeightIsRejected) {
  std::string const colonnes = kDestinataire + ";poids;numero";
  importe(colonnes, {"DUPONT;1 RUE;75011;PARIS;1;T1", "DU;PONT;1 RUE;75011;PARIS;1;T2", "DUPONT;1 RUE;75011;PARIS;-5;T3",
                     "DUPONT;1 RUE;75011;PARIS;1;T4;"});
  EXPECT_EQ(reussites_, 2);
  EXPECT_EQ(echecs_, 2);
  EXPECT_TRUE(journal_.contient(L"ERREUR Erreur à l'importation : Ligne trop longue : 7 colonnes au lieu de 6"));
  EXPECT_TRUE(journal_.contient(L"ERREUR Erreur à l'importation : Poids hors limites : -5"));
  EXPECT_EQ(colis("T2"), "-");
  EXPECT_EQ(colis("T3"), "-");
}

// A NUL or a bare TAB ends the city's cell, so "25" would be the weight and
// the cell of the weight the parcel's number: the row is rejected with its
// reason and its line, with or without trailing ";"; its neighbours are
// stored.
TEST_F(ImportColis, ACutCellRejectsItsRow) {
  FichierCoupe const f = fichierCoupe(
      "DUPONT;1 RUE;75011;PARIS;1;VOISIN1;",
      [](std::string const& n, CelluleCoupee const& c) { return "DUPONT;1 RUE;75011;PARIS" + c.caractere + "25;Z" + n + ";;" + c.fin; },
      "DUPONT;1 RUE;75011;PARIS;1;VOISIN2;");
  auto const vue = fichierCSV(dossier_, "conteneur", kDestinataire + ";poids;numero;marchandise", f.lignes);
  conteneur::importe(sgbd_, vue.get(), reussites_, echecs_, acceptes_, rejetes_, nullptr);
  EXPECT_EQ(reussites_, 2);
  EXPECT_EQ(echecs_, 4);
  EXPECT_EQ(valeur("SELECT string_agg(numero || ':' || poidsdeclare, ',' ORDER BY numero) FROM conteneur WHERE numero "
                   "LIKE 'VOISIN_' OR numero LIKE 'Z_'"),
            "VOISIN1:1000,VOISIN2:1000");
  attendRejetsParLigne(journal_, vue->NomFichier(), f.motifs, 9);
}

// Parcel numbers holding SQL's own signs reach the database as written.
// The separator inside a cell needs the cell quoted: unquoted, "PRB6'); z"
// is two cells to any CSV reader (the row then has a cell too many).
TEST_F(ImportColis, NumbersHoldingQuotesSemicolonsAndCommentsAreStoredAsWritten) {
  importe(kDestinataire + ";numero;poids",
          {"A;1 RUE;75011;PARIS;\"PRB6'); z\";1", "A;1 RUE;75011;PARIS;PRB5 -- z;1", "A;1 RUE;75011;PARIS;PRB9 /* z;1",
           "A;1 RUE;75011;PARIS;\"P'';\"\"$$\";1"});
  EXPECT_EQ(reussites_, 4) << toUtf8(rejetes_.str());
  EXPECT_EQ(echecs_, 0);
  EXPECT_EQ(valeur("SELECT string_agg(numero, ' | ' ORDER BY id) FROM conteneur WHERE numero LIKE 'P%'"),
            "PRB6'); z | PRB5 -- z | PRB9 /* z | P'';\"$$");
}

// A rule of the database that refuses the parcels of some goods, for the
// time of a test: rows the server refuses in the middle of a batch.
class RefusDuServeur {
 public:
  explicit RefusDuServeur(std::function<void(std::string const&)> execute) : execute_(std::move(execute)) {
    // The server's reason names no key, which differs from run to run.
    execute_(
        "CREATE FUNCTION essai_refus() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
        "IF NEW.marchandise = 'REFUSEE' THEN RAISE EXCEPTION 'marchandise refusée : %', NEW.numero; END IF; "
        "RETURN NEW; END $$; CREATE TRIGGER essai_refus BEFORE INSERT ON conteneur FOR EACH ROW EXECUTE FUNCTION "
        "essai_refus()");
  }
  ~RefusDuServeur() { execute_("DROP TRIGGER essai_refus ON conteneur; DROP FUNCTION essai_refus()"); }
  RefusDuServeur(RefusDuServeur const&) = delete;
  RefusDuServeur& operator=(RefusDuServeur const&) = delete;

 private:
  std::function<void(std::string const&)> execute_;
};

std::string const kColonnesLot = kDestinataire +
                                 ";poids;numero;marchandise;identifiantcommande;instructionslivraison;message;"
                                 "valeurdeclaree;contreremboursement;portdu;flux;destinataire_reference";

// Sent in batches inside the import program's transaction, a file leaves
// what the row-by-row import leaves: every table, the notes grouped up to
// the sender's limit, the rejected rows with their reasons (the server's
// included) and both result files.
TEST_F(ImportColis, BatchesStoreWhatRowByRowStores) {
  RefusDuServeur const refus([&](std::string const& sql) { execute(sql); });
  execute("UPDATE expediteur SET limitecolis = 3 WHERE login = 'demo'");
  std::vector<std::string> lignes;
  for (int i = 0; i < 130; ++i) {
    std::string const n = std::to_string(i);
    std::string const d = std::to_string(i % 6);
    std::string ligne = "\"CLIENT " + d + (i % 6 == 5 ? " l'\"\"ami\"\" \\" : "") + "\";" + d + " RUE;" +
                        (i % 2 ? "69002;LYON" : "75011;PARIS") + ";" + std::to_string(i % 7) + ".5;B" + n + ";" +
                        (i % 4 ? "Pièces" : "") + ";" + (i % 3 == 0 ? "CMD-" + std::to_string(i / 6) + "# R'" + d : "") +
                        ";" + (i % 5 == 0 ? "Sonner \\ l'interphone" : "") + ";" + (i % 8 == 1 ? "Fragile" : "") + ";" +
                        std::to_string(i % 3) + ";" + (i % 10 == 0 ? "12,30" : "0") + ";" + (i % 9 == 0 ? "1" : "0") +
                        ";" + (i % 10 == 3 ? "Express" : "Import expéditeur") + ";REF" + d;
    if (i == 0) ligne = "CLIENT 0;0 RUE;75011;PARIS;lourd;B0;;;;;0;0;0;Import expéditeur;REF0";
    if (i == 41 || i == 99 || i == 100) {
      ligne = "CLIENT 1;1 RUE;69002;LYON;1;B" + n + ";REFUSEE;;;;0;0;0;Import expéditeur;REF1";
    }
    lignes.push_back(ligne);
    if (i == 70) lignes.push_back("COURT;3 RUE");
  }
  auto const vue = fichierCSV(dossier_, "conteneur", kColonnesLot, lignes);
  auto const importeAvec = [&](bool enLot) {
    return importeEnTransaction(*sgbd_, dossier_, enLot, [&](Resultats& r) {
      conteneur::importe(sgbd_, vue.get(), r.nbImportes, r.nbRejetes, r.importes, r.rejetes, nullptr);
    });
  };
  Bilan const ligneALigne = importeAvec(false);
  Bilan const enLot = importeAvec(true);

  EXPECT_EQ(ligneALigne.nbImportes, 126);
  EXPECT_EQ(ligneALigne.nbRejetes, 5);
  attendMemesResultats(ligneALigne, enLot);
}

// A file's rows join the sender's open notes as the note's insertion
// (row by row) chooses: among the due, open notes of their addresses, flow
// and carriage with room under the limit, the one of most parcels, the
// lowest among equals, counting what the file adds; never a note not due
// yet, closed, or of the other carriage. Each parcel lands on the same note
// in batches as row by row (a note the file made is known by its first
// parcel).
TEST_F(ImportColis, BatchesJoinTheNotesRowByRowJoins) {
  // Seven notes of one parcel to one consignee, the last carriage forward;
  // then 2, 2, 3 (full), 2 not due yet, 1 closed, 1, and 1 of the other
  // carriage, under a limit of 3.
  execute("UPDATE expediteur SET limitecolis = 1 WHERE login = 'demo'");
  std::vector<std::string> notes;
  for (int i = 0; i < 7; ++i) notes.push_back("GROUPE;1 RUE;75011;PARIS;1;P" + std::to_string(i) + (i == 6 ? ";1" : ";0"));
  importe(kDestinataire + ";poids;numero;portdu", notes);
  ASSERT_EQ(reussites_, 7);
  auto const note = [&](int rang) { return valeur("SELECT idlv FROM conteneur WHERE numero = 'P" + std::to_string(rang) + "'"); };
  for (int rang : {0, 1, 2, 2, 3}) {
    execute("INSERT INTO conteneur (idlv, poidsdeclare, marchandise) VALUES (" + note(rang) + ", 1, 'x')");
  }
  execute("UPDATE lv SET dateclotureprevue = now() + interval '1 day' WHERE id = " + note(3) +
          "; UPDATE lv SET datecloture = now() WHERE id = " + note(4) +
          "; UPDATE expediteur SET limitecolis = 3 WHERE login = 'demo'");
  std::string const avant = valeur("SELECT max(id) FROM lv");

  std::vector<std::string> lignes;
  for (int i = 0; i < 9; ++i) lignes.push_back("GROUPE;1 RUE;75011;PARIS;1;J" + std::to_string(i) + (i == 4 ? ";1" : ";0"));
  auto const vue = fichierCSV(dossier_, "conteneur", kDestinataire + ";poids;numero;portdu", lignes);
  // Each parcel of the file and its note: the note's key when it was there
  // before, else its first parcel.
  auto const notesDesColis = [&] {
    std::vector<std::wstring> liste;
    auto const vueNotes = sgbd_->OpenSQL(
        L"SELECT c.numero || ' ' || CASE WHEN c.idlv <= " + toUtf16(avant) +
        L" THEN c.idlv::text ELSE (SELECT min(n.numero) FROM conteneur n WHERE n.idlv = c.idlv) END "
        L"FROM conteneur c WHERE c.numero LIKE 'J%' ORDER BY 1");
    for (vueNotes->Premier(); !vueNotes->EstFini(); vueNotes->Suivant())
      liste.push_back(vueNotes->ValeurColonne(0).Chaine());
    return liste;
  };
  auto const importeAvec = [&](bool enLot) {
    return importeEnTransaction(
        *sgbd_, dossier_, enLot,
        [&](Resultats& r) {
          conteneur::importe(sgbd_, vue.get(), r.nbImportes, r.nbRejetes, r.importes, r.rejetes, nullptr);
        },
        notesDesColis);
  };
  Bilan const ligneALigne = importeAvec(false);
  Bilan const enLot = importeAvec(true);
  EXPECT_EQ(ligneALigne.nbImportes, 9);
  attendMemesResultats(ligneALigne, enLot);
  std::vector<std::wstring> const attendues = {
      L"J0 " + toUtf16(note(0)), L"J1 " + toUtf16(note(1)), L"J2 " + toUtf16(note(5)), L"J3 " + toUtf16(note(5)),
      L"J4 " + toUtf16(note(6)), L"J5 J5", L"J6 J5", L"J7 J5", L"J8 J8"};
  EXPECT_EQ(ligneALigne.autres, attendues);
}

// Rows the server refuses at the first, a middle and the last place of a
// batch sent at once are each rejected alone with the server's reason; the
// rows around them are stored once, grouped on the notes as the sender's
// limit allows.
TEST_F(ImportColis, RowsRefusedInsideABatchAreRejectedAlone) {
  RefusDuServeur const refus([&](std::string const& sql) { execute(sql); });
  execute("UPDATE expediteur SET limitecolis = 4 WHERE login = 'demo'");
  std::size_t const parLot = importcsv::LignesParLot;
  // The first batch warms what the run keeps; the second is sent whole.
  std::set<std::size_t> const refusees = {parLot, parLot + parLot / 2, 2 * parLot - 1};
  std::vector<std::string> lignes;
  for (std::size_t i = 0; i < 2 * parLot; ++i) {
    lignes.push_back("LOT DUPONT;1 RUE;75011;PARIS;1;Q" + std::to_string(i) + ";" + (refusees.count(i) ? "REFUSEE" : "Pièces"));
  }
  auto const vue = fichierCSV(dossier_, "conteneur", kDestinataire + ";poids;numero;marchandise", lignes);
  sgbd_->BeginTransaction();
  conteneur::importe(sgbd_, vue.get(), reussites_, echecs_, acceptes_, rejetes_, nullptr);
  sgbd_->Commit();

  int const stockees = static_cast<int>(2 * parLot - refusees.size());
  EXPECT_EQ(echecs_, 3);
  EXPECT_EQ(reussites_, stockees);
  for (std::size_t i : refusees) {
    EXPECT_EQ(colis("Q" + std::to_string(i)), "-");
    std::wstring const debut =
        L"ERREUR Ligne " + std::to_wstring(i + 8) + L" de " + vue->NomFichier() + L" rejetée : La requête a échoué.";
    int lignesRejet = 0;
    for (std::wstring const& l : journal_.lignes()) lignesRejet += l.starts_with(debut) ? 1 : 0;
    EXPECT_EQ(lignesRejet, 1) << i;
  }
  EXPECT_EQ(valeur("SELECT count(*) FROM (SELECT numero FROM conteneur WHERE numero ~ '^Q[0-9]+$' GROUP BY numero "
                   "HAVING count(*) = 1) s"),
            std::to_string(stockees));
  // Four parcels a note, the last note with the rest.
  std::string attendu;
  for (int reste = stockees; reste > 0; reste -= 4) {
    attendu += (attendu.empty() ? "" : ",") + std::to_string(std::min(reste, 4));
  }
  EXPECT_EQ(valeur("SELECT string_agg(n::text, ',' ORDER BY n DESC) FROM (SELECT count(*) AS n FROM conteneur "
                   "WHERE numero ~ '^Q[0-9]+$' GROUP BY idlv) s"),
            attendu);
}

// A file stopped half-way and rolled back, then imported again in the same
// run: every row is stored once, and the frozen addresses and notes the
// rolled-back part made are made again, never used by their old keys.
TEST_F(ImportColis, AFileRolledBackHalfWayIsImportedAgainWhole) {
  std::size_t const lignesDuFichier = importcsv::LignesParLot + 40;
  std::vector<std::string> lignes;
  for (std::size_t i = 0; i < lignesDuFichier; ++i) {
    lignes.push_back("REPRISE " + std::to_string(i % 7) + ";1 RUE;75011;PARIS;1;H" + std::to_string(i));
  }
  auto const vue = fichierCSV(dossier_, "conteneur", kDestinataire + ";poids;numero", lignes);
  std::string const avant = valeur("SELECT coalesce(max(id), 0) FROM adressestatique");
  std::string dansLaPartieAnnulee;
  int lues = 0;
  {
    // The stop is asked about before each row is looked at, once for the
    // checks of its addresses before the first row, then in the walk: it
    // comes 20 rows before the end of the walk.
    importcsv::FichierEnCours const fichier(L"reprise.csv",
                                            [&] { return ++lues > 2 * static_cast<int>(lignesDuFichier) - 20; });
    sgbd_->BeginTransaction();
    EXPECT_THROW(conteneur::importe(sgbd_, vue.get(), reussites_, echecs_, acceptes_, rejetes_, nullptr),
                 importcsv::ArretDemande);
    auto const vueMax = sgbd_->OpenSQL(L"SELECT max(id) FROM adressestatique");
    vueMax->Premier();
    dansLaPartieAnnulee = toUtf8(vueMax->ValeurColonne(0).Chaine());
    sgbd_->Rollback();
  }
  EXPECT_LT(std::stoi(avant), std::stoi(dansLaPartieAnnulee));
  EXPECT_EQ(valeur("SELECT count(*) FROM conteneur WHERE numero LIKE 'H%'"), "0");
  reussites_ = echecs_ = 0;
  sgbd_->BeginTransaction();
  conteneur::importe(sgbd_, vue.get(), reussites_, echecs_, acceptes_, rejetes_, nullptr);
  sgbd_->Commit();

  EXPECT_EQ(reussites_, static_cast<int>(lignesDuFichier));
  EXPECT_EQ(echecs_, 0);
  EXPECT_EQ(valeur("SELECT count(DISTINCT numero) || '/' || count(*) FROM conteneur WHERE numero LIKE 'H%'"),
            std::to_string(lignesDuFichier) + "/" + std::to_string(lignesDuFichier));
  // The consignees' frozen addresses are new rows, past every key the
  // rolled-back part drew.
  EXPECT_EQ(valeur("SELECT count(*) FROM adressestatique WHERE nom LIKE 'REPRISE %' AND id > " + dansLaPartieAnnulee),
            "7");
  EXPECT_EQ(valeur("SELECT count(*) FROM conteneur c JOIN lv l ON l.id = c.idlv JOIN adressestatique d ON "
                   "d.id = l.idadressedestination WHERE c.numero LIKE 'H%' AND d.nom LIKE 'REPRISE %'"),
            std::to_string(lignesDuFichier));
}

// In batches the rows' lookups are planned without whole-table reads (the
// file's rows grow the tables while their statistics stay as they were),
// and the session's setting is as before once the walk is done.
TEST_F(ImportColis, TheWalkInBatchesLooksUpByIndexThenRestoresTheSetting) {
  execute("CREATE TABLE essai_reglage (valeur text); CREATE FUNCTION essai_reglage() RETURNS trigger LANGUAGE plpgsql "
          "AS $$ BEGIN INSERT INTO essai_reglage VALUES (current_setting('enable_seqscan')); RETURN NEW; END $$; "
          "CREATE TRIGGER essai_reglage BEFORE INSERT ON conteneur FOR EACH ROW EXECUTE FUNCTION essai_reglage()");
  auto const vue = fichierCSV(dossier_, "conteneur", kDestinataire + ";poids;numero",
                              {"INDEX;1 RUE;75011;PARIS;1;X1", "INDEX;1 RUE;75011;PARIS;1;X2"});
  sgbd_->BeginTransaction();
  conteneur::importe(sgbd_, vue.get(), reussites_, echecs_, acceptes_, rejetes_, nullptr);
  auto const apres = sgbd_->OpenSQL(L"SELECT current_setting('enable_seqscan')");
  apres->Premier();
  EXPECT_EQ(apres->ValeurColonne(0).Chaine(), L"on");
  sgbd_->Commit();
  EXPECT_EQ(reussites_, 2);
  EXPECT_EQ(valeur("SELECT string_agg(valeur, ',') FROM essai_reglage"), "off,off");
  execute("DROP TRIGGER essai_reglage ON conteneur; DROP FUNCTION essai_reglage(); DROP TABLE essai_reglage");
}

}  // namespace
}  // namespace zyl::test
