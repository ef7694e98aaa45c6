#include "zyl/dispor/dispor.h"

#include <algorithm>
#include <chrono>
#include <cwchar>
#include <exception>
#include <filesystem>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "fichierprovisoire.h"
#include "latin1.h"
#include "zyl/bavrin/conteneur.h"
#include "zyl/bavrin/expediteur.h"
#include "zyl/bavrin/transporteur.h"
#include "zyl/bd/Sgbd.h"
#include "zyl/bd/Vue.h"
#include "zyl/bd/entiersql.h"
#include "zyl/datetime.h"
#include "zyl/except.h"
#include "zyl/log.h"
#include "zyl/metier/Objet.h"
#include "zyl/money.h"
#include "zyl/textes.h"
#include "zylwin/clock.h"
#include "zylwin/paths.h"
#include "zylwin/text.h"

namespace zyl::dispor {

namespace {

std::wstring deuxChiffres(int n) {
  n = std::clamp(n, 0, 99);
  return {static_cast<wchar_t>(L'0' + n / 10), static_cast<wchar_t>(L'0' + n % 10)};
}

// The first n characters of a text (the whole text when shorter).
std::wstring debut(std::wstring const& texte, std::size_t n) { return texte.substr(0, n); }

std::wstring texte(metier::Objet const& objet, wchar_t const* champ) { return objet.get(champ).Chaine(); }

// A count of thousandths or hundredths in units: the sign, the whole
// units, then "," and the fraction on all its digits when it is not 0.
std::wstring decimal(long long valeur, unsigned long long diviseur, std::size_t chiffres) {
  unsigned long long magnitude = static_cast<unsigned long long>(valeur);
  std::wstring resultat;
  if (valeur < 0) {
    resultat = L"-";
    magnitude = 0ULL - magnitude;
  }
  resultat += std::to_wstring(magnitude / diviseur);
  if (unsigned long long const reste = magnitude % diviseur; reste != 0) {
    std::wstring fraction = std::to_wstring(reste);
    resultat += L',' + std::wstring(chiffres - fraction.size(), L'0') + fraction;
  }
  return resultat;
}

// An amount as its money text with the decimal mark of the interchange:
// "0,50", "12,50", "12" for whole amounts.
std::wstring montant(money const& m) { return decimal(m.Valeur(), 100, 2); }

std::wstring messageEchec(std::wstring const& chemin) { return L"Impossible d'écrire le fichier DISPOR " + chemin; }

// The interchange as it is written: each segment goes to the provisional
// file as ISO 8859-1 bytes, each value through the repertoire and the
// release character. Remembers who owns the texts that needed a
// replacement, each once, in the order met.
class Redaction {
 public:
  explicit Redaction(FichierProvisoire& fichier) : fichier_(fichier) {}

  // A value ready for an element; `qui` names its owner for the warning.
  std::wstring valeur(std::wstring const& texte, std::wstring const& qui) {
    bool remplace = false;
    std::wstring resultat = echappe(latin1::depuis(texte, remplace));
    if (remplace) concerne(qui);
    return resultat;
  }
  // The element a value would give, nobody marked.
  static std::wstring apercu(std::wstring const& texte) {
    bool ignore = false;
    return echappe(latin1::depuis(texte, ignore));
  }
  void concerne(std::wstring const& qui) {
    if (std::find(concernes_.begin(), concernes_.end(), qui) == concernes_.end()) concernes_.push_back(qui);
  }

  // A segment and its terminator, then CR LF unless it is the last.
  void segment(std::wstring const& contenu, bool dernier = false) {
    fichier_.ecrit(zylwin::wideVersLatin1(contenu + L"'"));
    if (!dernier) fichier_.ecrit("\r\n");
    ++segments_;
  }
  // Segments written since the counter was last reset.
  int segments() const { return segments_; }
  void remetCompteur() { segments_ = 0; }

  std::vector<std::wstring> const& concernes() const { return concernes_; }

 private:
  FichierProvisoire& fichier_;
  int segments_ = 0;
  std::vector<std::wstring> concernes_;
};

// The texts of the logged-in sender and of the carrier, read once.
struct Parties {
  std::wstring referenceExpediteur;
  std::wstring contrat;  // first 17 of "numerocontrat"
  std::wstring nomExpediteur;
  std::wstring referenceTransporteur;
  std::wstring nomTransporteur;
};

// Owners of texts that are not a note's, in the warning.
std::wstring const kExpediteur = L"expéditeur";
std::wstring const kTransporteur = L"transporteur";

// "+++name+line1[:line2][:line3][:line4]+city++postcode+COUNTRY" of the
// addresses "expediteur_" and "destinataire_".
std::wstring adresse(Redaction& r, metier::Objet const& note, std::wstring const& prefixe, std::wstring const& qui) {
  auto const champ = [&](wchar_t const* nom) { return note.get(prefixe + nom).Chaine(); };
  std::wstring s = L"+++" + r.valeur(debut(champ(L"nom"), 35), qui) + L"+" + r.valeur(debut(champ(L"ligne1"), 35), qui);
  for (wchar_t const* ligne : {L"ligne2", L"ligne3", L"ligne4"}) {
    std::wstring const t = champ(ligne);
    if (!t.empty()) s += L":" + r.valeur(debut(t, 35), qui);
  }
  s += L"+" + r.valeur(debut(champ(L"ville"), 35), qui);
  s += L"++" + r.valeur(debut(champ(L"codepostal"), 9), qui);
  s += L"+" + r.valeur(zylwin::majuscules(debut(champ(L"pays"), 2)), qui);
  return s;
}

std::wstring codeRegime(std::wstring const& regime) {
  if (regime == L"Rapide") return L"2";
  if (regime == L"Normal") return L"3";
  return L"4";
}

void ecritNote(Redaction& r, metier::Objet const& note, Parties const& parties, std::wstring const& gdsGroupe,
               Notes const* colis) {
  std::wstring const numero = texte(note, L"numero");
  auto const v = [&](std::wstring const& t) { return r.valeur(t, numero); };

  r.segment(L"RFF+SEN+" + v(numero));
  r.segment(L"GID++" + v(texte(note, L"nbcolis")) + L":23");
  r.segment(L"MSE+CGW+" + formatePoids(note.get(L"poidstotal").Entier()) + L":KG");
  r.segment(L"NAD+OS" + adresse(r, note, L"expediteur_", numero));
  r.segment(L"NAD+CN" + adresse(r, note, L"destinataire_", numero));
  if (std::wstring const telephone = texte(note, L"destinataire_telephone"); !telephone.empty()) {
    r.segment(L"CTA++" + v(debut(texte(note, L"destinataire_nom"), 35)) + L"+" + v(debut(telephone, 512)) + L":TE");
  }
  if (note.get(L"portdu").Booleen()) r.segment(L"CAG+P+V+++++" + r.valeur(parties.contrat, kExpediteur));
  // Amounts are counted in hundredths: 0,50 is an amount.
  for (auto const& [champ, qualifiant] :
       {std::pair{L"contreremboursement", L"RE"}, std::pair{L"valeurdeclaree", L"DE"}}) {
    money const m = note.get(champ).Monnaie();
    if (m.Valeur() != 0) r.segment(std::wstring(L"VAL+") + qualifiant + L"+" + v(montant(m)) + L":EUR");
  }
  if (std::wstring const regime = texte(note, L"regime"); regime != L"Express") {
    r.segment(L"TSR++D+" + codeRegime(regime));
  }
  if (std::wstring const t = texte(note, L"instructions"); !t.empty()) r.segment(L"TXT+DEL+" + v(debut(t, 70)));
  if (std::wstring const t = texte(note, L"message"); !t.empty()) r.segment(L"TXT+REM+" + v(debut(t, 70)));
  std::wstring const marchandises = debut(texte(note, L"marchandises"), 26);
  if (Redaction::apercu(marchandises) != gdsGroupe) r.segment(L"GDS+G+" + v(marchandises));
  if (colis != nullptr) {
    int position = 0;
    for (auto const& c : *colis) {
      r.segment(L"PCI+23+");
      r.segment(L"GIN+BN+" + v(debut(texte(*c, L"numero"), 35)) + L"+" + std::to_wstring(++position));
      r.segment(L"MSE+WT+" + formatePoids(c->get(L"poids").Entier()) + L":KG");
    }
  }
  r.segment(L"DOC+150+++ACG+" + v(numero));
  r.segment(L"DOC+WBL+++ACG+" + v(texte(note, L"id")));
}

// The notes of the group whose goods hold a text that needed a
// replacement: the goods summary came from their parcels.
void concerneResume(Redaction& r, Notes const& notes) {
  bool trouve = false;
  for (auto const& note : notes) {
    bool remplace = false;
    latin1::depuis(texte(*note, L"marchandises"), remplace);
    if (remplace) {
      r.concerne(texte(*note, L"numero"));
      trouve = true;
    }
  }
  if (!trouve) r.concerne(texte(*notes.front(), L"numero"));
}

void ecritMessage(Redaction& r, Notes const& notes, Parties const& parties) {
  std::wstring const resume = resumeMarchandises(notes);
  std::map<int, Notes> const colis = bavrin::conteneur::conteneursPourDispor(notes);

  metier::Objet const& tete = *notes.front();
  std::wstring const numeroTete = texte(tete, L"numero");
  std::wstring const lot = r.valeur(texte(tete, L"numerolot"), numeroTete);

  r.remetCompteur();
  r.segment(L"UNH+" + lot + L"+DISPOR:3:2:GT:GTF110");
  r.segment(L"BGM++" + lot);
  r.segment(L"TSR++D+1");
  r.segment(L"CAG+P+V+++++" + r.valeur(parties.contrat, kExpediteur));
  r.segment(L"NAD+CO+" + r.valeur(parties.referenceExpediteur, kExpediteur) + L"++" +
            r.valeur(parties.nomExpediteur, kExpediteur));
  r.segment(L"DTM+DEP+" + formateDate(tete.get(L"datecloture").DateTime()));
  r.segment(L"NAD+FW+" + r.valeur(parties.referenceTransporteur, kTransporteur) + L"++" +
            r.valeur(parties.nomTransporteur, kTransporteur));
  std::wstring const gds = Redaction::apercu(debut(resume, 26));
  bool remplace = false;
  latin1::depuis(debut(resume, 26), remplace);
  if (remplace) concerneResume(r, notes);
  r.segment(L"GDS+G+" + gds);
  r.segment(L"TDT++++3");
  r.segment(L"UNS+D");

  for (auto const& note : notes) {
    auto const trouve = colis.find(static_cast<int>(bd::EntierSQL(note->get(L"id"))));
    ecritNote(r, *note, parties, gds, trouve != colis.end() ? &trouve->second : nullptr);
  }

  r.segment(L"UNS+S");
  r.segment(L"UNT+" + std::to_wstring(r.segments() + 1) + L"+" + lot);
}

// Writes the interchange into the provisional file; returns who owns the
// texts that needed a replacement.
std::vector<std::wstring> ecritInterchange(Groupes const& groupes, FichierProvisoire& fichier) {
  metier::Objet const& premiere = *groupes.begin()->second.front();
  boost::shared_ptr<bd::Sgbd> const base = premiere.getBase();

  boost::shared_ptr<bavrin::expediteur> const moi = bavrin::expediteur::Moi(base);
  Parties const parties{texte(*moi, L"referenceinovert"), debut(texte(*moi, L"numerocontrat"), 17),
                        texte(*moi, L"nomcomplet"), bavrin::transporteur::referenceInovert(base),
                        bavrin::transporteur::nom(base)};
  datetime const maintenant;

  Redaction r(fichier);
  std::wstring const lot = r.valeur(texte(premiere, L"numerolot"), texte(premiere, L"numero"));
  r.segment(L"UNA:+,? ");
  r.segment(L"UNB+UNOC:1+" + r.valeur(parties.referenceExpediteur, kExpediteur) + L"+" +
            r.valeur(parties.referenceTransporteur, kTransporteur) + L"+" + formateDate(maintenant) + L":" +
            formateHeure(maintenant) + L"+" + lot);
  for (auto const& [cle, notes] : groupes) ecritMessage(r, notes, parties);
  r.segment(L"UNZ+" + std::to_wstring(groupes.size()) + L"+" + lot, true);
  return r.concernes();
}

// Refuses, before anything is written, a group the caller should never
// build, naming its key.
void verifieGroupes(Groupes const& groupes, std::wstring const& chemin) {
  for (auto const& [cle, notes] : groupes) {
    std::wstring raison;
    if (notes.empty()) {
      raison = L"n'a aucune lettre de voiture.";
    } else if (std::find(notes.begin(), notes.end(), nullptr) != notes.end()) {
      raison = L"a une lettre de voiture vide.";
    } else if (std::any_of(notes.begin(), notes.end(), [](auto const& n) { return !n->getBase(); })) {
      raison = L"a une lettre de voiture sans connexion.";
    }
    if (!raison.empty()) {
      throw except::ZYLException(L"Erreur",
                                 messageEchec(chemin) + L" : le groupe (flux " + std::to_wstring(cle.first) +
                                     L", adresse " + std::to_wstring(cle.second) + L") " + raison,
                                 L"");
    }
  }
}

// "... : lettres de voiture L1, L2 ; expéditeur ; transporteur"
void signaleRemplacements(std::vector<std::wstring> const& concernes, std::wstring const& chemin) {
  if (concernes.empty()) return;
  std::wstring notes;
  std::wstring autres;
  for (std::wstring const& qui : concernes) {
    if (qui == kExpediteur || qui == kTransporteur) {
      autres += L" ; " + qui;
    } else {
      notes += (notes.empty() ? L"" : L", ") + qui;
    }
  }
  std::wstring liste = notes.empty() ? autres.substr(3) : L"lettres de voiture " + notes + autres;
  log::warning(L"Caractères hors ISO 8859-1 remplacés dans le fichier DISPOR " + chemin + L" : " + liste);
}

// A second is worth one name; a few closings at once take as many, and a
// folder that holds every name of the next hour is not one to write into.
constexpr int kSecondes = 3600;

// The file name of a closing written at that second: "dispor", the local
// time as YYYYMMDDHHMMSS, ".edi".
std::wstring nomDeSeconde(zylwin::horloge::Instant const seconde) {
  zylwin::SYSTEMTIME const t = zylwin::horloge::heureLocale(seconde);
  wchar_t texte[16];
  std::swprintf(texte, std::size(texte), L"%04u%02u%02u%02u%02u%02u", unsigned{t.wYear}, unsigned{t.wMonth},
                unsigned{t.wDay}, unsigned{t.wHour}, unsigned{t.wMinute}, unsigned{t.wSecond});
  return L"dispor" + std::wstring(texte) + L".edi";
}

std::wstring raison(std::exception_ptr const& erreur) {
  try {
    std::rethrow_exception(erreur);
  } catch (except::ZYLException const& e) {
    return std::wstring(e.getTitre()) + L" : " + e.getMessage();
  } catch (std::exception const& e) {
    return toUtf16(e.what());
  } catch (wchar_t const* e) {
    return e != nullptr ? e : L"";
  } catch (char const* e) {
    return e != nullptr ? toUtf16(e) : L"";
  } catch (...) {
    return L"erreur inconnue";
  }
}

}  // namespace

std::wstring echappe(std::wstring const& texte) {
  std::wstring resultat;
  resultat.reserve(texte.size());
  for (wchar_t const c : texte) {
    if (c == L'?' || c == L'\'' || c == L'+' || c == L':') resultat += L'?';
    resultat += c;
  }
  return resultat;
}

std::wstring formateDate(date const& jour) {
  return deuxChiffres(jour.getAnnee() % 100) + deuxChiffres(jour.getMois()) + deuxChiffres(jour.getJour());
}

std::wstring formateHeure(time const& heure) {
  return deuxChiffres(heure.getHeure()) + deuxChiffres(heure.getMinute());
}

std::wstring formatePoids(long long grammes) { return decimal(grammes, 1000, 3); }

std::wstring resumeMarchandises(Notes const& lvs) {
  if (lvs.empty()) return L"";
  auto const vue =
      lvs.front()->getBase()->OpenSQL(L"SELECT marchandise FROM conteneur WHERE idlv IN (" + bd::ListeIds(lvs) +
                                      L") GROUP BY marchandise ORDER BY COUNT(*) DESC");
  std::wstring resultat;
  for (vue->Premier(); !vue->EstFini(); vue->Suivant()) {
    if (!resultat.empty()) resultat += L", ";
    resultat += vue->ValeurColonne(L"marchandise").Chaine();
  }
  return resultat;
}

void genere(Groupes const& groupes, std::wstring const& chemin) {
  if (groupes.empty()) return;
  verifieGroupes(groupes, chemin);
  log::info(L"Génération du fichier dispor " + chemin);

  std::vector<std::wstring> concernes;
  try {
    FichierProvisoire fichier(chemin);
    concernes = ecritInterchange(groupes, fichier);
    fichier.publie();
  } catch (...) {
    throw except::ZYLException(L"Erreur", messageEchec(chemin), raison(std::current_exception()));
  }
  signaleRemplacements(concernes, chemin);
}

std::wstring genereDansDossier(Groupes const& groupes, std::wstring const& dossier, Publiable const& publiable) {
  if (groupes.empty()) return L"";
  auto const debut = std::chrono::time_point_cast<std::chrono::seconds>(zylwin::horloge::maintenant());
  auto const nom = [&](int decalage) {
    return zylwin::joinPath(dossier, nomDeSeconde(debut + std::chrono::seconds(decalage)));
  };
  auto const natif = [&](int decalage) { return zylwin::nativePathUtf8(nom(decalage)); };
  std::wstring chemin = nom(0);
  verifieGroupes(groupes, chemin);

  std::vector<std::wstring> concernes;
  bool publie = true;
  std::exception_ptr refus;
  try {
    FichierProvisoire fichier(chemin);
    concernes = ecritInterchange(groupes, fichier);
    // The folder that holds the claim, as whoever finds the record will
    // know it; made before the claim, so that a claim that may be recorded
    // never stands in a folder without identity.
    std::wstring const identite =
        publiable ? toUtf16(etablitIdentite(zylwin::nativePathUtf8(dossier))) : std::wstring();
    int reserve = fichier.reserve(natif, kSecondes);
    chemin = nom(reserve);
    if (publiable) {
      for (;;) {
        Decision decision = Decision::Renoncer;
        try {
          decision = publiable(chemin, identite);
        } catch (...) {
          refus = std::current_exception();
        }
        if (decision != Decision::NomDejaUtilise) {
          publie = decision == Decision::Publier;
          break;
        }
        // A name refused goes with its claim, unrecorded: the file moves
        // to the claim of the next free name, which is asked for in turn.
        reserve = fichier.reserve(natif, kSecondes, reserve + 1);
        chemin = nom(reserve);
      }
      // Once it may be recorded, the claim stays until the file is in
      // place: it tells whoever finds the record that the file still waits.
      if (publie || refus) fichier.garde();
    }
    if (publie) chemin = nom(fichier.publieReservation(natif, kSecondes));
  } catch (...) {
    throw except::ZYLException(L"Erreur", messageEchec(chemin), raison(std::current_exception()));
  }
  if (refus) std::rethrow_exception(refus);
  if (!publie) return L"";
  log::info(L"Génération du fichier dispor " + chemin);
  signaleRemplacements(concernes, chemin);
  return chemin;
}

std::wstring identiteDossier(std::wstring const& dossier) {
  std::optional<std::string> const identite = identiteLue(zylwin::nativePathUtf8(dossier));
  return identite ? toUtf16(*identite) : std::wstring();
}

namespace {

// The folder of `chemin`, with its separator ("" for none).
std::wstring dossierDe(std::wstring const& chemin) { return chemin.substr(0, chemin.find_last_of(L"/\\") + 1); }

std::wstring ouLeDossier(std::wstring const& dossier) { return dossier.empty() ? L"." : dossier; }

// Where a left claim is judged: the folder here that the name was claimed
// in, and the name there; nothing when no folder here is known to be it.
std::optional<std::wstring> ouJuger(std::wstring const& chemin, std::wstring const& identite,
                                    std::wstring const& dossierPoste) {
  std::wstring const nomSeul = chemin.substr(dossierDe(chemin).size());
  std::vector<std::wstring> candidats{chemin};
  // Workstations may reach one shared folder by different paths: the
  // folder this workstation writes into may be that one.
  if (!dossierPoste.empty()) candidats.push_back(zylwin::joinPath(dossierPoste, nomSeul));
  auto const natif = [](std::wstring const& c) { return zylwin::nativePathUtf8(c); };
  if (identite.empty()) {
    // Recorded before folders had an identity: the claim is looked for by
    // its name, where it was recorded, then in this workstation's folder;
    // where neither holds it, the file went out (the rule of that time).
    for (std::wstring const& c : candidats) {
      if (reservationPresente(natif(c))) return c;
    }
    for (std::wstring const& c : candidats) {
      std::error_code erreur;
      if (std::filesystem::is_directory(natif(ouLeDossier(dossierDe(c))), erreur)) return c;
    }
    return std::nullopt;
  }
  for (std::wstring const& c : candidats) {
    if (identiteDossier(ouLeDossier(dossierDe(c))) == identite) return c;
  }
  // A folder that lost its identity file (hidden files cleaned, a copy
  // without them) and holds the claim of that very name is the one: its
  // identity is put back. A folder without identity and without the claim
  // may be another machine's of that path, and says nothing.
  for (std::wstring const& c : candidats) {
    std::string const dossier = natif(ouLeDossier(dossierDe(c)));
    if (sansIdentite(dossier) && reservationPresente(natif(c)) &&
        etablitIdentite(dossier, toUtf8(identite)) == toUtf8(identite)) {
      return c;
    }
  }
  return std::nullopt;
}

}  // namespace

Reprise publieFichierLaisse(std::wstring const& chemin, std::wstring const& identite,
                            std::wstring const& dossierPoste) {
  std::optional<std::wstring> juge;
  try {
    // Only the folder the name was claimed in tells whether its file went
    // out: another one of that path holds no claim of it, whether the file
    // was published or not.
    juge = ouJuger(chemin, identite, dossierPoste);
  } catch (...) {
    throw except::ZYLException(L"Erreur", L"Impossible de savoir si le fichier DISPOR " + chemin + L" est publié",
                               raison(std::current_exception()));
  }
  if (!juge) return {Reprise::Issue::HorsDeVue, {}};
  std::wstring const dossier = dossierDe(*juge);
  // Its own name first, then those of the seconds from now on.
  auto const debut = std::chrono::time_point_cast<std::chrono::seconds>(zylwin::horloge::maintenant());
  auto const nom = [&](int essai) {
    return essai == 0 ? *juge : zylwin::joinPath(dossier, nomDeSeconde(debut + std::chrono::seconds(essai - 1)));
  };
  std::optional<int> essai;
  try {
    essai = publieReservationLaissee([&](int n) { return zylwin::nativePathUtf8(nom(n)); }, kSecondes + 1);
  } catch (...) {
    throw except::ZYLException(L"Erreur", L"Impossible de savoir si le fichier DISPOR " + chemin + L" est publié",
                               raison(std::current_exception()));
  }
  if (!essai) return {Reprise::Issue::DejaPublie, *juge};
  std::wstring const publie = nom(*essai);
  log::info(L"Génération du fichier dispor " + publie);
  return {Reprise::Issue::Publie, publie};
}

}  // namespace zyl::dispor
