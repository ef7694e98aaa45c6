#include "zyl/log.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>

#include <boost/filesystem/operations.hpp>

#include "zyl/datetime.h"
#include "zyl/dossier.h"
#include "zyl/except.h"
#include "zyl/retenuelog.h"
#include "zylwin/clock.h"
#include "zylwin/files.h"
#include "zylwin/paths.h"
#include "zylwin/text.h"

namespace zyl {

namespace {

struct Reglages {
  std::wstring fichier;
  log::Niveau minimum = log::Debug;
  unsigned int tailleMax = 0;
  bool erreursSurStderr = false;
};

Reglages& reglages() {
  static Reglages r;
  return r;
}

std::unique_ptr<log>& instance() {
  static std::unique_ptr<log> l;
  return l;
}

// Appends lines to the file in one opening: ISO-8859-1, CR LF. A file that
// cannot be opened or written loses the lines without a word: logging must
// never be the cause of a failure.
void ajoute(std::wstring const& fichier, std::initializer_list<std::wstring_view> lignes) noexcept {
  if (fichier.empty()) return;
  try {
    zylwin::EcrivainTexte ecrivain(fichier, zylwin::Encodage::Latin1, zylwin::FinDeLigne::CRLF,
                                   zylwin::ModeOuverture::Ajoute);
    for (auto ligne : lignes) ecrivain.ecritLigne(ligne);
    ecrivain.ferme();
  } catch (...) {
  }
}

// One write for the whole line, so that lines of several processes sharing
// the stream do not mix; a stream that cannot be written loses it.
void versStderr(std::wstring const& ligne) noexcept {
  try {
    std::string const octets = zylwin::wideVersUtf8(ligne) + "\n";
    std::fwrite(octets.data(), 1, octets.size(), stderr);
    std::fflush(stderr);
  } catch (...) {
  }
}

// The holding of this thread's lines, if any.
thread_local RetenueLog* retenue = nullptr;

// Writes a line as it stands in the file, and on standard error when asked.
void ecrit(log::Niveau niveau, std::wstring const& ligne) noexcept {
  ajoute(reglages().fichier, {ligne});
  if (reglages().erreursSurStderr && niveau >= log::Erreur) versStderr(ligne);
}

}  // namespace

RetenueLog::RetenueLog() : englobante_(retenue) { retenue = this; }

RetenueLog::~RetenueLog() {
  retenue = englobante_;
  if (englobante_ == nullptr) {
    for (Ligne const& ligne : lignes_) ecrit(ligne.niveau, ligne.texte);
    return;
  }
  try {
    std::move(lignes_.begin(), lignes_.end(), std::back_inserter(englobante_->lignes_));
  } catch (...) {
    // Memory ran out: the lines are lost, as a file that cannot be written
    // loses them.
  }
}

std::vector<RetenueLog::Message> RetenueLog::preleve() {
  std::vector<Message> messages;
  messages.reserve(lignes_.size());
  for (Ligne& ligne : lignes_) messages.emplace_back(ligne.niveau, std::move(ligne.message));
  lignes_.clear();
  return messages;
}

void RetenueLog::ecarteErreurs() {
  std::erase_if(lignes_, [](Ligne const& ligne) { return ligne.niveau >= log::Erreur; });
}

void RetenueLog::ecarteErreurs(std::wstring const& contenant) {
  std::erase_if(lignes_, [&](Ligne const& ligne) {
    return ligne.niveau >= log::Erreur && ligne.texte.find(contenant) != std::wstring::npos;
  });
}

log::MsgLog::MsgLog(std::wstring const& texte, Niveau niveau, Variant const& valeur)
    : MsgObs(texte, valeur), niveau(niveau) {}

log::MsgLog::~MsgLog() = default;

void log::init(std::wstring const& fichier, Niveau minimum, unsigned int tailleMax) {
  Reglages& r = reglages();
  r.fichier = fichier;
  r.minimum = minimum;
  r.tailleMax = std::min(tailleMax, TailleMaxiPlafond);
}

log* log::get() {
  std::unique_ptr<log>& l = instance();
  if (!l) {
    // The object exists before the creation steps run, so that a line logged
    // meanwhile (an exception built while archiving) is written, not a
    // second creation.
    l.reset(new log());
    l->demarre();
  }
  return l.get();
}

void log::libere() { instance().reset(); }

log::~log() = default;

void log::debug(std::wstring const& texte) { get()->Message(MsgLog(texte, Debug)); }
void log::info(std::wstring const& texte) { get()->Message(MsgLog(texte, Info)); }
void log::warning(std::wstring const& texte) { get()->Message(MsgLog(texte, Attention)); }
void log::error(std::wstring const& texte) { get()->Message(MsgLog(texte, Erreur)); }
void log::fatal(std::wstring const& texte) { get()->Message(MsgLog(texte, ErreurFatale)); }
void log::journalise(Niveau niveau, std::wstring const& texte) { get()->Message(MsgLog(texte, niveau)); }

std::wstring log::chemin() { return reglages().fichier; }

bool log::recopieErreurs(bool actif) { return std::exchange(reglages().erreursSurStderr, actif); }

std::wstring log::dateHeureSysteme() const {
  zylwin::SYSTEMTIME st{};
  zylwin::GetLocalTime(&st);
  wchar_t texte[40];
  std::swprintf(texte, std::size(texte), L"%02u/%02u/%04u %02u:%02u:%02u:%04u", unsigned{st.wDay}, unsigned{st.wMonth},
                unsigned{st.wYear}, unsigned{st.wHour}, unsigned{st.wMinute}, unsigned{st.wSecond},
                unsigned{st.wMilliseconds});
  return texte;
}

wchar_t const* log::texteNiveau(Niveau niveau) {
  switch (niveau) {
    case Debug: return L"DEBUG";
    case Info: return L"INFO";
    case Attention: return L"ATTENTION";
    case Erreur: return L"ERREUR";
    case ErreurFatale: return L"ERREUR FATALE";
  }
  return L"INCONNU";
}

bool log::retient(Niveau niveau) const { return niveau >= reglages().minimum; }

void log::Message(MsgObs const& message) const {
  auto const* msg = dynamic_cast<MsgLog const*>(&message);
  if (msg == nullptr || !retient(msg->niveau)) return;
  std::wstring ligne = L"[" + dateHeureSysteme() + L"] " + texteNiveau(msg->niveau) + L" " + msg->texte;
  if (retenue != nullptr) {
    retenue->lignes_.push_back({msg->niveau, std::move(ligne), msg->texte});
    return;
  }
  ecrit(msg->niveau, ligne);
}

void log::Avancement(int) {}

void log::Annule() { Message(MsgLog(L"Annulation", Info)); }

void log::demarre() {
  std::wstring const fichier = reglages().fichier;

  std::uint64_t taille = 0;
  if (!fichier.empty()) {
    if (auto entree = zylwin::infosEntree(fichier); entree && !entree->estDossier()) taille = entree->taille;
  }

  // A log that cannot be archived is kept and written on: the program must
  // start all the same, and the reason goes into the log itself.
  std::optional<std::wstring> echec;
  if (taille > reglages().tailleMax) {
    try {
      archive();
    } catch (except::ZYLException const& e) {
      echec = e.getMessage();
    } catch (std::exception const& e) {
      echec = zylwin::utf8VersWide(e.what());
    }
  }

  ajoute(fichier, {L"", L"", L"Loggueur démarré le " + datetime().ToString()});
  if (echec) Message(MsgLog(L"Archivage du journal impossible : " + *echec, Attention));
}

void log::archive() {
  std::wstring const fichier = reglages().fichier;
  auto const separateur = fichier.find_last_of(L"\\/");
  std::wstring dossier;
  std::wstring nom;
  if (separateur == std::wstring::npos) {
    dossier = L".";
    nom = fichier;
  } else {
    dossier = separateur == 0 ? fichier.substr(0, 1) : fichier.substr(0, separateur);
    nom = fichier.substr(separateur + 1);
  }
  auto const point = nom.rfind(L'.');
  std::wstring const souche = point == std::wstring::npos ? nom : nom.substr(0, point);

  // Whatever the log's own extension, the archive is a ".log".
  std::wstring const archive = zylwin::joinPath(dossier, souche + datetime().PourSuffixeFichier() + L".log");
  boost::filesystem::rename(zylwin::nativePathUtf8(fichier), zylwin::nativePathUtf8(archive));

  utils::Dossier logs(dossier);
  logs.liste(L"*.log", 4);
  if (logs.nbrFichiers() > 10) logs.EffacePlusVieuxFichier();
}

}  // namespace zyl
