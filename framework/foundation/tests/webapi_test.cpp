// The address web-service client against a local stand-in of the service
// (zyl::test::ServiceAdresses) that records each request line and answers
// what the test put in its folder. The settings give the stand-in's address and
// one-second time-outs, so a silent service costs about a second.
#include "zyl/webapi.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "journal_temporaire.h"
#include "zyl/chemins.h"
#include "zyl/except.h"
#include "zyl/params/param.h"
#include "zyl/params/parametres.h"
#include "zyl/textes.h"
#include "zyl/test/ServiceAdresses.h"
#include "zyltest/DossierTemporaire.h"
#include "zylwin/process.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Pair;
using zyl::WebAPI;
using zyl::test::versWide;

using Service = zyl::test::ServiceAdresses;

// Used where a connection must fail, as in UnServiceArreteDonneFaux, which expects curl code 7.
std::wstring adresseSansService() { return Service::adresseSansService(); }

// A hostile service on the loopback: it answers the first request with
// the given head, then sends its body without end until the client leaves
// (or a gigabyte went out). Counts what it could send.
class ServiceSansFin {
 public:
  // Binds port 0 on the loopback so the kernel picks a free port, which getsockname reads back
  // into port_ before the serving thread starts.
  explicit ServiceSansFin(std::string entete) : entete_(std::move(entete)) {
    ecoute_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in adresse{};
    adresse.sin_family = AF_INET;
    adresse.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t taille = sizeof adresse;
    // Any failure throws before the thread exists, so there is nothing to join.
    if (::bind(ecoute_, reinterpret_cast<sockaddr*>(&adresse), taille) != 0 || ::listen(ecoute_, 1) != 0 ||
        ::getsockname(ecoute_, reinterpret_cast<sockaddr*>(&adresse), &taille) != 0)
      throw std::runtime_error("no listening socket");
    port_ = ntohs(adresse.sin_port);
    fil_ = std::thread([this] { sert(); });
  }
  // shutdown makes a blocked accept fail, so sert returns and join cannot hang when no client
  // came. close comes after join, so the thread never uses a closed descriptor.
  ~ServiceSansFin() {
    ::shutdown(ecoute_, SHUT_RDWR);  // wakes accept when nobody came
    if (fil_.joinable()) fil_.join();
    ::close(ecoute_);
  }
  ServiceSansFin(ServiceSansFin const&) = delete;
  ServiceSansFin& operator=(ServiceSansFin const&) = delete;

  std::wstring adresse() const { return L"http://127.0.0.1:" + std::to_wstring(port_); }
  // Waits for the end of the answer, then the bytes of body sent.
  std::size_t envoyes() {
    // The join also makes the thread's writes to envoyes_ visible here. After it, the count is
    // final.
    if (fil_.joinable()) fil_.join();
    return envoyes_;
  }

 private:
  void sert() {
    // Serves a single connection. If accept fails after shutdown, the thread ends with nothing
    // sent.
    int const client = ::accept(ecoute_, nullptr, nullptr);
    if (client < 0) return;
    std::string requete;
    char tampon[4096];
    // Reads only the request head, up to the blank line, or until the client closes or errs.
    while (requete.find("\r\n\r\n") == std::string::npos) {
      ssize_t const n = ::recv(client, tampon, sizeof tampon, 0);
      if (n <= 0) break;
      requete.append(tampon, static_cast<std::size_t>(n));
    }
    std::string const morceau(64 * 1024, ' ');
    // MSG_NOSIGNAL makes a departed client a failed send rather than a SIGPIPE that would kill the
    // test process. The body starts only if the head went out.
    if (::send(client, entete_.data(), entete_.size(), MSG_NOSIGNAL) > 0) {
      // Sends 64 KiB blocks of spaces until 1 << 30 bytes went out or a send fails because the
      // client closed.
      while (envoyes_ < (std::size_t{1} << 30)) {
        ssize_t const n = ::send(client, morceau.data(), morceau.size(), MSG_NOSIGNAL);
        if (n <= 0) break;
        envoyes_ += static_cast<std::size_t>(n);
      }
    }
    ::close(client);
  }

  // Sent verbatim, so each case can choose whether a Content-Length is announced.
  std::string entete_;
  int ecoute_ = -1;
  unsigned short port_ = 0;
  // Written only by the serving thread and read by envoyes after the join.
  std::size_t envoyes_ = 0;
  std::thread fil_;
};

// These forward to the Service helpers that build the JSON answer and its features.
// ListeGeneriqueEtChamp edits their text afterwards.
std::string reponse(std::vector<std::string> const& proprietes) { return Service::reponse(proprietes); }
std::string commune(std::string const& nom, std::string const& cp, std::string const& id, double score) {
  return Service::commune(nom, cp, id, score);
}
std::string voie(std::string const& nom, double score) { return Service::voie(nom, score); }

class WebAPITest : public ::testing::Test {
 protected:
  // Order matters. The folder and its conf directory come first, then the paths rooted in it, so
  // the parameter file lives there. The service starts next, and its address is written into those
  // settings.
  static void SetUpTestSuite() {
    racine_ = std::make_unique<zyl::test::DossierTemporaire>("zylwebapi");
    fs::create_directories(racine_->chemin() / "conf");
    zyl::chemins::init(versWide(racine_->chemin() / "programme"), versWide(racine_->chemin()));
    service_ = std::make_unique<Service>();
    regle(service_->adresse());
  }
  // Teardown runs in reverse. Cached settings, parameters and paths are reset before the service
  // stops, and the folder they point into is removed last.
  static void TearDownTestSuite() {
    WebAPI::oublieReglages();
    zyl::params::Parametres::reinitialisePourTest();
    zyl::chemins::reinitialisePourTest();
    service_.reset();
    racine_.reset();
  }

  // The address of the service and its time-outs (one second unless told),
  // in the main parameter file, read again at the next request.
  static void regle(std::wstring const& adresse, int delai = 1) { Service::regle(adresse, delai); }

  // Each test starts with a service that speaks and answers 200 with no features. The requetes
  // call empties the request lines left by the previous test.
  void SetUp() override {
    service_->muet(false);
    service_->repond(200, reponse({}));
    service_->requetes();
  }

  // The request line of a search, as the service receives it.
  static std::string requete(std::string const& suite) { return "GET /search/?q=" + suite + " HTTP/1.1"; }

  Service const& service() const { return *service_; }

  // Collects log lines for the whole test. Loops use their own JournalTemporaire to see one case
  // at a time.
  zyl::test::JournalTemporaire journal;

 private:
  // Static, so one folder and one service serve every test of the suite.
  static inline std::unique_ptr<zyl::test::DossierTemporaire> racine_;
  static inline std::unique_ptr<Service> service_;
};

// Worked example: the query joins line, postcode and city with "+" (%2B), spaces become %20, the
// apostrophe becomes %27, and É becomes its UTF-8 bytes %C3%89. The number 12 is split off,
// logged, and put back before the service's street name.
TEST_F(WebAPITest, LaRequeteEstEchappeeEtLaLigneNormalisee) {
  service().repond(200, reponse({voie("Rue de l'Église", 0.92)}));
  std::wstring ligne = L"12 rue de l'eglise";
  EXPECT_TRUE(WebAPI::normaliseLigne1(ligne, L"Saint-Étienne", L"42000"));
  EXPECT_EQ(ligne, L"12 Rue de l'Église");
  std::string const suite = "12%20rue%20de%20l%27eglise%2B42000%2BSaint-%C3%89tienne&postcode=42000&type=street&limit=1";
  EXPECT_THAT(service().requetes(), ElementsAre(requete(suite)));
  EXPECT_THAT(journal.lignes(), ElementsAre(L"DEBUG Numéro de voie trouvée : 12",
                                            L"DEBUG " + service().adresse() + L"/search/?q=" + versWide(suite),
                                            L"INFO Ligne 1 12 rue de l'eglise normalisée en 12 Rue de l'Église"));
}

// The postcode and city code are sent as percent-encoded values. A smuggled "&type=street" becomes
// %26type%3Dstreet inside the postcode and not a new parameter.
TEST_F(WebAPITest, UnCodePostalNAjouteAucunParametre) {
  std::wstring ville = L"Paris";
  WebAPI::normaliseVille(ville, L"75001&type=street");
  WebAPI::chargeListeAdresse(L"rue de la paix", L"75001", L"75101&limit=1000");
  EXPECT_THAT(service().requetes(),
              ElementsAre(requete("Paris&postcode=75001%26type%3Dstreet&type=municipality&limit=1"),
                          requete("rue%20de%20la%20paix&type=street&postcode=75001&citycode=75101%26limit%3D1000")));
}

// The feature whose name is a number is skipped. Each label is "postcode NAME", upper-cased with
// Saint shortened to ST, and ten results are asked for.
TEST_F(WebAPITest, ListeDesCommunes) {
  service().repond(200, reponse({commune("Saint-Étienne", "42000", "42218", 0.97),
                                 R"({"name":12,"postcode":"42100","id":"x"})",
                                 commune("Saint-Étienne-de-Saint-Geoirs", "38590", "38384", 0.71)}));
  EXPECT_THAT(WebAPI::chargeListeCPVille(L"saint etienne"),
              ElementsAre(Pair(L"42000 ST-ÉTIENNE", L"42218"), Pair(L"38590 ST-ÉTIENNE-DE-ST-GEOIRS", L"38384")));
  EXPECT_THAT(service().requetes(), ElementsAre(requete("saint%20etienne&type=municipality&limit=10")));
}

// Two of the three features come back, and the one without a postcode does not appear. "12 bis" is
// joined as "12bis". The second field is "street;postcode CITY", with the district in place of the
// city when one is given.
TEST_F(WebAPITest, ListeDesAdresses) {
  service().repond(200, reponse({voie("Rue de la Paix", 0.9),
                                 R"({"label":"Rue de la Paix","name":"Rue de la Paix","city":"Paris","score":0.5})",
                                 R"({"label":"Rue de la Paix 75002 Paris","name":"Rue de la Paix","postcode":"75002",)"
                                 R"("city":"Paris","district":"Paris 2e Arrondissement","score":0.8})"}));
  EXPECT_THAT(WebAPI::chargeListeAdresse(L"12 bis rue de la paix", L"75001", L""),
              ElementsAre(Pair(L"12bis Rue de la Paix 75001 Paris", L"12bis Rue de la Paix;75001 PARIS"),
                          Pair(L"12bis Rue de la Paix 75002 Paris",
                               L"12bis Rue de la Paix;75002 PARIS-2E-ARRONDISSEMENT")));
  // Empties the log of requests so the loop below sees one request per case.
  service().requetes();

  struct Cas {
    std::wstring texte, cp, commune;
    std::string suite;
  };
  // The house number never reaches q, and the text is lower-cased. The four-character postcode
  // "7500" is not sent. A city code is sent even with a space, encoded as %20.
  std::vector<Cas> const cas = {
      {L"12 bis rue de la paix", L"75001", L"", "rue%20de%20la%20paix&type=street&postcode=75001"},
      {L"12 bis rue de la paix", L"7500", L"", "rue%20de%20la%20paix&type=street"},
      {L"3/5 RUE X", L"", L"75101", "rue%20x&type=street&citycode=75101"},
      {L"Rue Des Lilas", L"75001", L"751 01", "rue%20des%20lilas&type=street&postcode=75001&citycode=751%2001"},
  };
  for (auto const& c : cas) {
    WebAPI::chargeListeAdresse(c.texte, c.cp, c.commune);
    EXPECT_THAT(service().requetes(), ElementsAre(requete(c.suite))) << c.texte;
  }
}

TEST_F(WebAPITest, SeuilDuScoreDeLaVille) {
  struct Cas {
    double score;
    std::wstring ville;
  };
  // The score is compared in single precision: 0.6 itself is trusted.
  std::vector<Cas> const cas = {
      {0.95, L"ST-ÉTIENNE"}, {0.6, L"ST-ÉTIENNE"}, {0.59, L"ST-ETIENE"}, {0.0, L"ST-ETIENE"}};
  // Below 0.6 the city keeps its local normalisation, ST-ETIENE. The call still returns true,
  // because the service did answer.
  for (auto const& c : cas) {
    service().repond(200, reponse({commune("Saint-Étienne", "42000", "42218", c.score)}));
    std::wstring ville = L"saint etiene";
    EXPECT_TRUE(WebAPI::normaliseVille(ville, L"42000")) << c.score;
    EXPECT_EQ(ville, c.ville) << c.score;
  }
}

TEST_F(WebAPITest, SeuilDuScoreDeLaLigne) {
  struct Cas {
    double score;
    std::wstring ligne;
  };
  std::vector<Cas> const cas = {{0.6, L"12 Rue de la Paix"}, {0.59, L"12 RUE DE LA PAIX"}};
  // At 0.6 the line is replaced and logged once. At 0.59 it is left as it was and nothing is
  // logged.
  for (auto const& c : cas) {
    service().repond(200, reponse({voie("Rue de la Paix", c.score)}));
    zyl::test::JournalTemporaire journalCas;
    std::wstring ligne = L"12 RUE DE LA PAIX";
    EXPECT_TRUE(WebAPI::normaliseLigne1(ligne, L"PARIS", L"75001")) << c.score;
    EXPECT_EQ(ligne, c.ligne) << c.score;
    auto const lignes = journalCas.lignes();
    EXPECT_EQ(std::count(lignes.begin(), lignes.end(), L"INFO Ligne 1 12 RUE DE LA PAIX normalisée en 12 Rue de la Paix"),
              c.score >= 0.6 ? 1 : 0);
  }
}

TEST_F(WebAPITest, NumeroDeVoie) {
  struct Cas {
    std::wstring ligne, apres;
  };
  // The table pins the number rules. "3/5" keeps 3, a digit followed by one letter or by "bis" or
  // "quinquies" as a separate word is kept, and "12BIS" and the five-digit "12345" lose their
  // number. A line without a number gives the street alone.
  std::vector<Cas> const cas = {
      {L"12 bis rue des lilas", L"12bis Rue Test"}, {L"3/5 RUE X", L"3 Rue Test"},
      {L"12 RUE X", L"12 Rue Test"},                {L"12BIS RUE X", L"Rue Test"},
      {L"12A RUE X", L"12A Rue Test"},              {L"1234 AV Y", L"1234 Rue Test"},
      {L"12345 X", L"Rue Test"},                    {L"7 quinquies ch. Z", L"7quinquies Rue Test"},
      {L"RUE X", L"Rue Test"},
  };
  service().repond(200, reponse({voie("Rue Test", 0.9)}));
  for (auto const& c : cas) {
    std::wstring ligne = c.ligne;
    EXPECT_TRUE(WebAPI::normaliseLigne1(ligne, L"PARIS", L"75001")) << c.ligne;
    EXPECT_EQ(ligne, c.apres) << c.ligne;
  }
}

TEST_F(WebAPITest, UnStatutAutreQue200NeDonneRien) {
  // Each of the three calls sends one request and logs the status. normaliseVille returns false
  // but still applies and logs its local form.
  for (int const statut : {404, 500, 503}) {
    service().repond(statut, reponse({commune("Saint-Étienne", "42000", "42218", 0.97)}));
    zyl::test::JournalTemporaire journalCas;
    std::wstring ville = L"saint etienne";
    EXPECT_FALSE(WebAPI::normaliseVille(ville, L"42000")) << statut;
    EXPECT_EQ(ville, L"ST-ETIENNE");
    EXPECT_THAT(WebAPI::chargeListeCPVille(L"saint etienne"), IsEmpty());
    EXPECT_EQ(WebAPI::chargeChamp(L"saint etienne", L"&type=municipality", "citycode"), L"");
    auto const lignes = journalCas.lignes();
    EXPECT_THAT(lignes, Contains(L"ERREUR resultCode = " + std::to_wstring(statut)));
    EXPECT_THAT(lignes, Contains(L"INFO Ville saint etienne normalisée en ST-ETIENNE"));
    EXPECT_EQ(service().requetes().size(), 3u);
  }
}

// Queries shorter than three characters are not sent, although the city is still upper-cased
// locally. "Par" is long enough.
TEST_F(WebAPITest, UneRequeteTropCourteNEstPasEnvoyee) {
  std::wstring ville = L"Pa";
  EXPECT_FALSE(WebAPI::normaliseVille(ville, L"75001"));
  EXPECT_EQ(ville, L"PA");
  EXPECT_THAT(WebAPI::chargeListeCPVille(L"75"), IsEmpty());
  EXPECT_THAT(service().requetes(), IsEmpty());
  EXPECT_THAT(journal.lignes(), ElementsAre(L"INFO Ville Pa normalisée en PA"));

  WebAPI::chargeListeCPVille(L"Par");
  EXPECT_THAT(service().requetes(), ElementsAre(requete("Par&type=municipality&limit=10")));
}

TEST_F(WebAPITest, UnServiceMuetEstAbandonneAuDelai) {
  // A silent service receives the request but never answers, so curl stops at the one-second
  // time-out and no HTTP status is read.
  service().muet(true);
  auto const debut = std::chrono::steady_clock::now();
  std::wstring ville = L"saint etienne";
  EXPECT_FALSE(WebAPI::normaliseVille(ville, L"42000"));
  auto const duree = std::chrono::steady_clock::now() - debut;
  EXPECT_EQ(ville, L"ST-ETIENNE");
  EXPECT_THAT(service().requetes(), ElementsAre(requete("saint%20etienne&postcode=42000&type=municipality&limit=1")));
  auto const lignes = journal.lignes();
  EXPECT_THAT(lignes, Contains(L"ERREUR curl_easy_perform return 28"));  // time-out
  EXPECT_THAT(lignes, Contains(L"ERREUR resultCode = 0"));
  // The one-second setting, not the 30-second default.
  EXPECT_LT(duree, 10s);
}

TEST_F(WebAPITest, UnServiceArreteDonneFaux) {
  regle(adresseSansService());
  std::wstring ligne = L"12 RUE DE LA PAIX";
  bool const repondu = WebAPI::normaliseLigne1(ligne, L"PARIS", L"75001");
  auto const lignes = journal.lignes();
  regle(service().adresse());
  EXPECT_FALSE(repondu);
  EXPECT_EQ(ligne, L"12 RUE DE LA PAIX");
  EXPECT_THAT(lignes, Contains(L"ERREUR curl_easy_perform return 7"));  // connection refused
  EXPECT_THAT(lignes, Contains(L"ERREUR resultCode = 0"));
  // The request went to the other address, so the suite's service saw nothing.
  EXPECT_THAT(service().requetes(), IsEmpty());
}

// An answer without end, announced or not: the client stops at the cap,
// logs it as its other failures and gives nothing.
TEST_F(WebAPITest, UneReponseSansFinEstAbandonneeALaLimite) {
  // Without a length the cap is hit while writing, which is curl's write error 23. The announced
  // length is over the cap, which gives curl's file-size error 63.
  struct Cas {
    char const* nom;
    std::string entete;
    wchar_t const* codeCurl;
  } const cas[] = {
      {"sans longueur", "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\n\r\n", L"23"},
      {"longueur annoncée", "HTTP/1.1 200 OK\r\nContent-Length: 100000000000\r\n\r\n", L"63"},
  };
  for (Cas const& c : cas) {
    zyl::test::JournalTemporaire journalCas;
    std::size_t envoyes = 0;
    {
      // The inner scope runs the server's destructor, which joins and closes, before the settings
      // go back to the suite's service.
      ServiceSansFin hostile(c.entete);
      // Time enough for the cap to come first, however busy the machine.
      regle(hostile.adresse(), 60);
      EXPECT_THAT(WebAPI::chargeListeCPVille(L"saint etienne"), IsEmpty()) << c.nom;
      // Joins the serving thread, so the count is final.
      envoyes = hostile.envoyes();
    }
    regle(service().adresse());
    auto const lignes = journalCas.lignes();
    EXPECT_THAT(lignes, Contains(L"ERREUR Réponse du service abandonnée : plus de " +
                                 std::to_wstring(WebAPI::tailleMaxReponse) + L" octets"))
        << c.nom;
    EXPECT_THAT(lignes, Contains(std::wstring(L"ERREUR curl_easy_perform return ") + c.codeCurl)) << c.nom;
    EXPECT_THAT(lignes, Contains(L"ERREUR resultCode = 0")) << c.nom;
    // The client left soon after the cap: the service could not go on.
    EXPECT_LT(envoyes, std::size_t{1} << 30) << c.nom;
  }
}

// Only http and https (in any case) are asked; any other address is
// refused as a failure, and nothing is sent.
TEST_F(WebAPITest, UneAdresseNiHttpNiHttpsEstRefusee) {
  std::wstring const hote = service().adresse().substr(std::wstring(L"http://").size());
  struct Cas {
    std::wstring adresse;
    bool envoye;
  } const cas[] = {
      {L"HTTP://" + hote, true}, {L"ftp://" + hote, false},      {L"file:///etc/passwd", false},
      {hote, false},             {L"gopher://" + hote, false},   {L"dict://" + hote, false},
      {L"http:" + hote, false},
  };
  for (Cas const& c : cas) {
    regle(c.adresse);
    zyl::test::JournalTemporaire journalCas;
    WebAPI::chargeListeCPVille(L"saint etienne");
    auto const lignes = journalCas.lignes();
    EXPECT_EQ(service().requetes().size(), c.envoye ? 1u : 0u) << zyl::toUtf8(c.adresse);
    if (!c.envoye) {
      EXPECT_THAT(lignes, Contains(L"ERREUR Adresse du service refusée, ni http ni https : " + c.adresse));
      EXPECT_THAT(lignes, Contains(L"ERREUR resultCode = 0"));
    }
  }
  // Points the settings back at the suite's service for later tests.
  regle(service().adresse());
}

// The settings are read privately: the open parameter file stays open,
// unsaved, and a missing main file is not created.
TEST_F(WebAPITest, LesReglagesSontLusSansToucherAuFichierOuvert) {
  fs::path const principal = zyl::chemins::fichierParams();
  fs::path const autre = principal.parent_path() / "autre.xml";
  {
    // Opens another parameter file and gives it an unsaved value. It becomes the current file, as
    // checked below.
    zyl::params::param* jeu = zyl::params::Parametres::get(autre.wstring());
    jeu->AddValue(L"General", L"NonEnregistre", L"1");
  }
  // A snapshot, to show that reading the settings neither saved nor changed this file.
  std::string const avant = zyl::test::litFichier(autre);
  WebAPI::oublieReglages();
  WebAPI::chargeListeCPVille(L"saint etienne");
  EXPECT_EQ(service().requetes().size(), 1u) << "the settings of the main file";
  EXPECT_EQ(zyl::params::Parametres::file(), autre.wstring());
  EXPECT_EQ(zyl::test::litFichier(autre), avant);

  // No main file: the defaults, and still no file. A proxy nobody serves
  // keeps the default address off the network.
  fs::path const deCote = principal.parent_path() / "params.xml.de-cote";
  // Moves the main file aside so the settings fall back to their defaults.
  fs::rename(principal, deCote);
  ::setenv("https_proxy", zyl::toUtf8(adresseSansService()).c_str(), 1);
  WebAPI::oublieReglages();
  WebAPI::chargeListeCPVille(L"saint etienne");
  ::unsetenv("https_proxy");
  // Reading the defaults must not create the main file.
  EXPECT_FALSE(fs::exists(principal));
  // Restores the file and clears cached parameters and settings, so later tests read the service
  // address again.
  fs::rename(deCote, principal);
  zyl::params::Parametres::reinitialisePourTest();
  WebAPI::oublieReglages();
}

// A body that is not JSON throws a ZYLException with a fixed title and message and non-empty debug
// text. The line is left as it was.
TEST_F(WebAPITest, UnCorpsQuiNEstPasDuJsonLeveUneException) {
  service().repond(200, "<html><body>Maintenance</body></html>");
  std::wstring ligne = L"12 RUE DE LA PAIX";
  try {
    WebAPI::normaliseLigne1(ligne, L"PARIS", L"75001");
    ADD_FAILURE() << "no exception";
  } catch (zyl::except::ZYLException const& e) {
    EXPECT_STREQ(e.getTitre(), L"Erreur");
    EXPECT_STREQ(e.getMessage(), L"Réponse illisible du service d'adresses");
    EXPECT_NE(std::wstring(e.getDebug()), L"");
  }
  EXPECT_EQ(ligne, L"12 RUE DE LA PAIX");
  EXPECT_THROW(WebAPI::chargeListeCPVille(L"saint etienne"), zyl::except::ZYLException);
}

TEST_F(WebAPITest, LesElementsManquantsSontIgnores) {
  struct Cas {
    std::string corps;
    bool repondu;
    std::wstring ville;
  };
  // Missing, null or mistyped features or scores give false and leave the city at its local form.
  // A feature without properties is skipped, and the next one is used.
  std::vector<Cas> const cas = {
      {R"({"type":"FeatureCollection"})", false, L"ST-ETIENE"},
      {R"({"features":null})", false, L"ST-ETIENE"},
      {R"({"features":{}})", false, L"ST-ETIENE"},
      {R"([1,2])", false, L"ST-ETIENE"},
      {R"({"features":[{"properties":{"name":"Saint-Étienne"}}]})", false, L"ST-ETIENE"},
      {R"({"features":[{"properties":{"name":"Saint-Étienne","score":"0.9"}}]})", false, L"ST-ETIENE"},
      {R"({"features":[{"type":"Feature"},{"properties":{"name":"Saint-Étienne","score":0.9}}]})", true, L"ST-ÉTIENNE"},
  };
  for (auto const& c : cas) {
    service().repond(200, c.corps);
    std::wstring ville = L"saint etiene";
    EXPECT_EQ(WebAPI::normaliseVille(ville, L"42000"), c.repondu) << c.corps;
    EXPECT_EQ(ville, c.ville) << c.corps;
  }
}

TEST_F(WebAPITest, ListeGeneriqueEtChamp) {
  std::string const loire = commune("Saint-Étienne", "42000", "42218", 0.87);
  std::string isere = commune("Saint-Étienne-de-Saint-Geoirs", "38590", "38384", 0.7);
  // Replaces the nine-character "42, Loire" context with another department's, so the "42" filter
  // below keeps only the first commune.
  isere.replace(isere.find("42, Loire"), 9, "38, Isère");
  service().repond(200, reponse({loire, isere}));

  // With true the kept names are upper-cased without shortening Saint. With an empty filter and
  // false, both names come back as given.
  EXPECT_THAT(WebAPI::chargeListe(L"saint etienne", L"&type=municipality&limit=5", L"42", true),
              ElementsAre(Pair(L"SAINT-ÉTIENNE", L"42218")));
  EXPECT_THAT(WebAPI::chargeListe(L"saint etienne", L"&type=municipality&limit=5", L"", false),
              ElementsAre(Pair(L"Saint-Étienne", L"42218"), Pair(L"Saint-Étienne-de-Saint-Geoirs", L"38384")));
  // Reads one property of the first feature as text, so the score 0.87 gives "0.87". An absent
  // property, or no features at all, gives an empty string.
  EXPECT_EQ(WebAPI::chargeChamp(L"saint etienne", L"&limit=1", "citycode"), L"42218");
  EXPECT_EQ(WebAPI::chargeChamp(L"saint etienne", L"&limit=1", "score"), L"0.87");
  EXPECT_EQ(WebAPI::chargeChamp(L"saint etienne", L"&limit=1", "absent"), L"");
  EXPECT_THAT(service().requetes(),
              ElementsAre(requete("saint%20etienne&type=municipality&limit=5"),
                          requete("saint%20etienne&type=municipality&limit=5"), requete("saint%20etienne&limit=1"),
                          requete("saint%20etienne&limit=1"), requete("saint%20etienne&limit=1")));

  service().repond(200, reponse({}));
  EXPECT_EQ(WebAPI::chargeChamp(L"saint etienne", L"", "citycode"), L"");
}

TEST(ExtraitAncienneCommune, Libelles) {
  struct Cas {
    std::wstring libelle, nom, ancien;
  };
  // The cases pin the cutting. Without both parentheses the name is the whole label and the old
  // name is untouched. With no space before "(", one letter is lost, as "ANNEC" shows.
  std::vector<Cas> const cas = {
      {L"ANNECY (SEYNOD)", L"ANNECY", L"SEYNOD"},
      {L"ANNECY", L"ANNECY", L"avant"},
      {L"ANNECY (SEYNOD", L"ANNECY (SEYNOD", L"avant"},
      {L"ANNECY(SEYNOD)", L"ANNEC", L"SEYNOD"},
      {L"(SEYNOD)", L"(SEYNOD)", L"SEYNOD"},
      {L"A )B(C", L"A )", L"C"},
  };
  for (auto const& c : cas) {
    std::wstring nom = L"avant", ancien = L"avant";
    WebAPI::ExtraitAncienneCommune(c.libelle, nom, ancien);
    EXPECT_EQ(nom, c.nom) << c.libelle;
    EXPECT_EQ(ancien, c.ancien) << c.libelle;
  }
  // The label may be one of the outputs.
  std::wstring texte = L"ANNECY (SEYNOD)", ancien;
  // The label and the name output may be the same string.
  WebAPI::ExtraitAncienneCommune(texte, texte, ancien);
  EXPECT_EQ(texte, L"ANNECY");
  EXPECT_EQ(ancien, L"SEYNOD");
}

}  // namespace
