#include "SaisieAdresse.h"

#include <algorithm>
#include <filesystem>
#include <initializer_list>
#include <sstream>
#include <system_error>
#include <tuple>
#include <utility>
#include <vector>

#include <boost/algorithm/string/classification.hpp>
#include <boost/algorithm/string/trim.hpp>

#include "Garde.h"
#include "hurnet/combobox.h"
#include "hurnet/edit.h"
#include "vcl/system/Strings.h"
#include "zyl/bd/Bdd.h"
#include "zyl/bd/Sgbd.h"
#include "zyl/blancs.h"
#include "zyl/except.h"
#include "zyl/fileutils.h"
#include "zyl/ihm/Listes.h"
#include "zyl/listevilles.h"
#include "zyl/log.h"
#include "zyl/retenuelog.h"
#include "zyl/metier/Objet.h"
#include "zyl/stringutils.h"
#include "zyl/webapi.h"
#include "zylwin/paths.h"
#include "zylwin/text.h"

namespace zyl::chargeur {

namespace {

constexpr wchar_t kEntree = 13;
constexpr wchar_t kEchap = 27;

// What the platform counts as a letter: a character with a case.
bool estLettre(wchar_t c) { return zylwin::majuscule(c) != c || zylwin::minuscule(c) != c; }

// The text attached to the current item of a combo, empty without one.
std::wstring texteAttache(SComboBox const* combo) {
  int const i = combo->GetItemIndex();
  if (i < 0 || i >= combo->GetItems()->Count()) return {};
  auto const* holder = dynamic_cast<WrapperTObject<std::wstring> const*>(combo->GetItems()->Objects(i));
  return holder != nullptr && holder->objet() ? *holder->objet() : std::wstring();
}

std::wstring texteChamp(metier::Objet const& objet, std::wstring const& champ) {
  return objet.champExiste(champ) ? objet.get(champ).Chaine() : std::wstring();
}

// A blank or a hyphen typed around a name: a blank becomes a hyphen as it
// is typed, and a name never begins or ends with either.
std::wstring sansBlancsNiTraits(std::wstring const& texte) {
  return boost::algorithm::trim_copy_if(texte, boost::algorithm::is_any_of(L" -"));
}

// What stands before the place a key goes: the caret, or the start of the
// selection the key replaces. The tail the completion selected after the
// text typed is none of it: after "75002" completed as 75002 PARIS, a blank
// read the whole field and became a hyphen. Nor are the blanks and hyphens
// before the postcode, which begin no name (a blank typed there is kept as
// a hyphen): after "-75002" the blank became a hyphen too.
std::wstring avantLaTouche(SCustomEdit const& champ) {
  int const fin = champ.SelCount() > 0 ? champ.SelStart() : champ.CaretPos();
  std::wstring const& texte = champ.Text();
  std::wstring avant =
      texte.substr(0, static_cast<std::size_t>(std::clamp(fin - 1, 0, static_cast<int>(texte.size()))));
  avant.erase(0, avant.find_first_not_of(L" -"));
  return avant;
}

// Whether a blank typed after the text parts a postcode from the name: a
// French postcode, or the postcode of an entry of the city file loaded,
// for a country whose postcodes have another length (Belgium's four
// digits: "9100 SINT-NIKLAAS" could not be typed, its blank became a
// hyphen and the field held no name).
bool estUnCodePostal(std::wstring const& texte) {
  if (utils::ListeVilles::EstUnCp(texte)) return true;
  if (texte.empty() || !std::all_of(texte.begin(), texte.end(), [](wchar_t c) { return c >= L'0' && c <= L'9'; })) {
    return false;
  }
  // Two digits propose their whole département: only an entry of that
  // very postcode counts.
  std::vector<std::wstring> entrees;
  utils::ListeVilles::get()->Propose(texte, entrees, L"fr");
  return !entrees.empty() && utils::ListeVilles::CP(entrees.front()) == texte;
}

// A name whose key has fewer than two sounds ("ZZZZ" gives Z) is held by
// thousands of keys: only the towns of that very name or key are proposed
// for it, so that a text that names no town keeps none. The list puts
// those first, before the keys that begin with or hold the text's.
void gardeLesNomsExacts(utils::ListeVilles const& villes, std::wstring const& texte,
                        std::vector<std::wstring>& propositions) {
  if (!utils::ListeVilles::EstUnNomDeVille(texte)) return;
  std::wstring nom = texte;
  villes.normaliseVille(nom);
  std::wstring const cle = utils::ListeVilles::CalculePhonex(nom);
  if (cle.size() >= 2) return;
  auto const autre = std::find_if(propositions.begin(), propositions.end(), [&](std::wstring const& proposition) {
    std::wstring const sien = proposition.substr(proposition.find(L' ') + 1);  // "postcode NAME"
    return sien != nom && utils::ListeVilles::CalculePhonex(sien) != cle;
  });
  propositions.erase(autre, propositions.end());
}

}  // namespace

SaisieAdresse::SaisieAdresse(Champs champs, bool const& utiliseBAN, Regles regles)
    : champs_(champs), utiliseBAN_(utiliseBAN), regles_(std::move(regles)) {
  if (!regles_.montreLigne4) {
    regles_.montreLigne4 = [ligne4 = champs_.ligne4](bool service) { ligne4->SetVisible(!service); };
  }
}

bool SaisieAdresse::modeService() const { return utiliseBAN_ && champs_.pays->Text() == L"fr"; }

void SaisieAdresse::paysChange() {
  garde(champs_.fiche, [this] {
    std::wstring const pays = champs_.pays->Text();
    // A code that is not two or three letters names no file: no proposals.
    utils::ListeVilles::get()->Charge(
        utils::ListeVilles::fichierVilles(regles_.paysEnMinuscules ? zylwin::minuscules(pays) : pays));
    regles_.montreLigne4(modeService());
    VideListe(champs_.ville->GetItems());
    champs_.ville->Clear();
  });
}

void SaisieAdresse::villeChange() {
  SComboBox* ville = champs_.ville;
  vcl::TStrings* items = ville->GetItems();
  if (modeService()) {
    if (ville->GetItemIndex() != -1) return;
    VideListe(items);
    AjouteListe(items, WebAPI::chargeListeCPVille(ville->Text()));
    return;
  }
  // "PARIS-", a blank typed after the name, is PARIS: the first proposal of
  // PARIS- was PARIS-L-HOPITAL.
  std::wstring const texte = sansBords(ville->Text());
  utils::ListeVilles const* villes = utils::ListeVilles::get();
  // An entry of the list asks for nothing: leaving the field keeps it, and
  // a proposal just chosen stays the chosen one.
  if (texte.size() >= 4 && villes->Existe(texte)) return;
  // Otherwise the proposals are those of the text as it stands: none for a
  // short text or one that names no town. An earlier text's proposals left
  // in place would put one of their towns in when the field is left.
  std::vector<std::wstring> propositions;
  if (texte.size() >= 4) {
    villes->Propose(texte, propositions, L"fr");
    gardeLesNomsExacts(*villes, texte, propositions);
  }
  if (propositions.empty()) {
    if (items->Count() > 0) VideListe(items);
    return;
  }
  VideListe(items);
  if (!regles_.journal.empty()) log::debug(L"Avant AjouteListe");
  AjouteListe(items, propositions);
  if (!regles_.journal.empty()) log::debug(L"Après AjouteListe");
  ville->DropDown();
}

void SaisieAdresse::villeKeyPress(wchar_t& touche) {
  SComboBox* ville = champs_.ville;
  if (!regles_.journal.empty()) log::debug(regles_.journal + L"::VilleKeyPress");
  // Enter and Escape are keys, not the blank a line break pasted reads as.
  if (touche == kEntree || touche == kEchap) {
    ville->CloseUp();
    touche = 0;
    return;
  }
  ville->DropDown();
  // Every blank and dash a town is written with, typed (AltGr+space) or
  // pasted from a web page, a PDF, a word processor or two lines: dropped,
  // they ran the words together ("Le Mans" gave LEMANS).
  touche = utils::LitBlancOuTrait(touche);
  // The city files spell names in plain capitals, words joined by hyphens
  // where a blank or an apostrophe stands ("L-ISLE-D-ABEAU"): a town typed
  // as it is written must read so to be found.
  if (touche == L'\'' || touche == L'’') touche = L'-';
  std::wstring const lettres = StringUtils::SansAccent(touche);
  if (lettres.size() > 1) {
    // A ligature: its letters in its place, each through this filter.
    touche = 0;
    ville->Insert(lettres);
    return;
  }
  touche = lettres.front();
  if (estLettre(touche)) {
    if (touche >= L'a' && touche <= L'z') touche = static_cast<wchar_t>(touche - L'a' + L'A');
  } else if (touche == L' ' || touche == L'-') {
    // After a whole postcode a blank parts it from the name; in the name
    // the city files join words with hyphens, so a hyphen typed there is
    // meant as one ("SAINT-ETIENNE", not SAINTETIENNE and its proposals).
    if (!estUnCodePostal(avantLaTouche(*ville))) {
      touche = L'-';
    } else if (touche == L'-') {
      touche = 0;
    }
  } else if (touche < L'0' || touche > L'9') {
    touche = 0;
  }
}

void SaisieAdresse::villeColle(std::wstring& texte) const {
  texte = utils::LitBlancsEtTraits(std::move(texte));
  // Where the name begins, the text's own leading blanks, tabs, line
  // breaks and hyphens are none of it (text selected in a page or a mail
  // often starts so): " 75002 Paris" read with them gave "75002-PARIS",
  // whose city the save said was missing.
  if (avantLaTouche(*champs_.ville).empty()) texte.erase(0, texte.find_first_not_of(L" -"));
}

void SaisieAdresse::villeExit() {
  SComboBox* ville = champs_.ville;
  vcl::TStrings* items = ville->GetItems();
  // The city of a stored address, untouched, stays as it was stored, even
  // written otherwise than the list writes it.
  if (!valeurCopiee(ville)) {
    std::wstring valeur = sansBords(ville->Text());
    int const choisie = ville->GetItemIndex();
    // A city of the list typed whole is what the clerk meant: the proposals
    // may still be those of an earlier text (an entry asks for none), and
    // their first would replace it with another city.
    bool const entree = !modeService() && utils::ListeVilles::get()->Existe(valeur);
    if (choisie >= 0 && choisie < items->Count()) {
      // A proposal highlighted with the arrow keys, where they leave the
      // text as typed, is the clerk's choice as a click is.
      valeur = items->Strings(choisie);
    } else if (items->Count() > 0 && !entree && (regles_.premiereAvecService || !modeService())) {
      valeur = items->Strings(0);
    }
    if (valeur != ville->Text()) {
      Detache const detache(ville->OnChange);
      ville->SetText(valeur);
    }
  }
  if (ville->Text().empty()) VideListe(items);
}

void SaisieAdresse::ligne1Change() {
  if (!modeService()) return;
  SComboBox* ligne1 = champs_.ligne1;
  SComboBox* ville = champs_.ville;
  if (ligne1->GetItemIndex() == -1) {
    VideListe(ligne1->GetItems());
    std::wstring const commune = texteAttache(ville);
    std::wstring const texteVille = ville->Text();
    std::wstring const codePostal = texteVille.substr(0, texteVille.find(L' '));
    AjouteListe(ligne1->GetItems(), WebAPI::chargeListeAdresse(ligne1->Text(), codePostal, commune));
    return;
  }
  // A street was chosen: "line 1;postcode CITY". The city's own handler
  // stays attached and searches again for the new city text.
  std::vector<std::wstring> parties;
  std::wistringstream flux(texteAttache(ligne1));
  for (std::wstring partie; std::getline(flux, partie, L';');) parties.push_back(partie);
  Detache const detache(ligne1->OnChange);
  ligne1->SetText(parties.empty() ? std::wstring() : parties[0]);
  ville->SetText(parties.size() > 1 ? parties[1] : std::wstring());
}

void SaisieAdresse::ligne1KeyPress(wchar_t const& touche) {
  if (!modeService()) return;
  SComboBox* ligne1 = champs_.ligne1;
  if (touche == kEntree || touche == kEchap || ligne1->GetItems()->Count() == 0) {
    ligne1->CloseUp();
  } else {
    ligne1->DropDown();
  }
}

void SaisieAdresse::copie(metier::Objet const& adresse) {
  Copiee copiee;
  Adresse& stockee = copiee.stockee;
  stockee.pays = texteChamp(adresse, L"pays");
  stockee.codePostal = texteChamp(adresse, L"codepostal");
  stockee.ville = texteChamp(adresse, L"ville");
  stockee.texteVille = stockee.codePostal + L" " + stockee.ville;
  // The country first: its change empties the city field.
  if (champs_.pays->Text() != stockee.pays) champs_.pays->SetText(stockee.pays);
  champs_.ville->SetText(stockee.texteVille);
  std::tuple<SCustomEdit*, wchar_t const*, std::wstring*> const lignes[] = {
      {champs_.ligne1, L"ligne1", &stockee.ligne1},
      {champs_.ligne2, L"ligne2", &stockee.ligne2},
      {champs_.ligne3, L"ligne3", &stockee.ligne3},
      {champs_.ligne4, L"ligne4", &stockee.ligne4}};
  for (auto const& [champ, nom, valeur] : lignes) {
    *valeur = texteChamp(adresse, nom);
    if (champ != nullptr) champ->SetText(*valeur);
  }
  if (champs_.nom != nullptr) champs_.nom->SetText(texteChamp(adresse, L"nomcomplet"));
  if (modeService() && !champs_.ligne4->Text().empty()) montreAncienneCommune();
  // Each field as the clerk sees it, once every handler and display rule
  // has run, beside the stored value it stands for.
  auto const retient = [&copiee](SCustomEdit const* champ, std::wstring const& valeur) {
    if (champ != nullptr) copiee.champs.push_back({champ, champ->Text(), valeur});
  };
  retient(champs_.pays, stockee.pays);
  retient(champs_.ville, stockee.texteVille);
  for (auto const& [champ, nom, valeur] : lignes) retient(champ, *valeur);
  retient(champs_.nom, texteChamp(adresse, L"nom"));
  copiee_ = std::move(copiee);
}

void SaisieAdresse::montreAncienneCommune() {
  std::wstring const ligne1 = champs_.ligne1->Text();
  std::wstring const commune = champs_.ligne4->Text();
  std::wstring const jointe = ligne1 + L" (" + commune + L")";
  if (jointe.size() <= static_cast<std::size_t>(champs_.ligne1->MaxLength())) {
    champs_.ligne1->SetText(jointe);
    return;
  }
  // Cut, the line would lose its closing bracket and store the cut text.
  if (champs_.ligne2 != nullptr && champs_.ligne2->Text().empty()) {
    champs_.ligne2->SetText(commune);
    champs_.ligne4->SetText(L"");
    log::info(L"Ancienne commune " + commune + L" en ligne 2 : la ligne 1 " + ligne1 + L" ne peut la porter.");
  } else {
    log::info(L"Ancienne commune " + commune + L" non affichée : la ligne 1 " + ligne1 +
              L" ne peut la porter et la ligne 2 est remplie.");
  }
}

bool SaisieAdresse::villeConnue(std::wstring const& texte) {
  utils::ListeVilles const* villes = utils::ListeVilles::get();
  if (villes->Existe(texte)) return true;
  auto [codePostal, nom] = codePostalEtVille(texte);
  if (codePostal.empty() || nom.empty()) return false;
  // As the city files store names: words joined by hyphens.
  for (wchar_t& c : nom) {
    if (c == L' ' || c == L'\'') c = L'-';
  }
  villes->normaliseVille(nom);
  return villes->Existe(codePostal, nom);
}

std::wstring SaisieAdresse::sansBords(std::wstring const& texte) {
  std::wstring const sien = sansBlancsNiTraits(utils::LitBlancsEtTraits(texte));
  auto const blanc = sien.find(L' ');
  if (blanc == std::wstring::npos) return sien;
  return sien.substr(0, blanc) + L" " + sansBlancsNiTraits(sien.substr(blanc + 1));
}

std::pair<std::wstring, std::wstring> SaisieAdresse::codePostalEtVille(std::wstring const& texte) {
  std::wistringstream mots(sansBords(texte));
  std::wstring codePostal, ville;
  mots >> codePostal;
  for (std::wstring mot; mots >> mot;) ville += (ville.empty() ? L"" : L" ") + mot;
  return {codePostal, ville};
}

std::optional<std::wstring> SaisieAdresse::valeurCopiee(SCustomEdit const* champ) const {
  if (!copiee_ || champ == nullptr) return std::nullopt;
  for (Copiee::Champ const& c : copiee_->champs) {
    if (c.champ == champ) return champ->Text() == c.texte ? std::optional<std::wstring>(c.valeur) : std::nullopt;
  }
  return std::nullopt;
}

std::vector<std::pair<std::wstring, std::wstring>> SaisieAdresse::Adresse::champs() const {
  return {{L"ligne1", ligne1},         {L"ligne2", ligne2}, {L"ligne3", ligne3}, {L"ligne4", ligne4},
          {L"codepostal", codePostal}, {L"ville", ville},   {L"pays", pays}};
}

SaisieAdresse::Adresse SaisieAdresse::lue() const {
  auto const lu = [this](SCustomEdit const* champ) {
    if (champ == nullptr) return std::wstring();
    return valeurCopiee(champ).value_or(champ->Text());
  };
  Adresse a;
  a.pays = lu(champs_.pays);
  a.ligne1 = lu(champs_.ligne1);
  a.ligne2 = lu(champs_.ligne2);
  a.ligne3 = lu(champs_.ligne3);
  a.ligne4 = lu(champs_.ligne4);
  // A line 1 the clerk typed or chose with the service shows the former
  // municipality in brackets behind it.
  if (modeService() && !valeurCopiee(champs_.ligne1)) {
    WebAPI::ExtraitAncienneCommune(champs_.ligne1->Text(), a.ligne1, a.ligne4);
  }
  if (valeurCopiee(champs_.ville)) {
    a.codePostal = copiee_->stockee.codePostal;
    a.ville = copiee_->stockee.ville;
    a.texteVille = copiee_->stockee.texteVille;
  } else {
    a.texteVille = champs_.ville->Text();
    std::tie(a.codePostal, a.ville) = codePostalEtVille(a.texteVille);
  }
  return a;
}

std::wstring SaisieAdresse::refusLargeur(Adresse const& lue, std::initializer_list<wchar_t const*> tables,
                                         std::wstring const& refusCodePostal) {
  // The narrowest width of the column among the tables; 0 when none is known.
  auto const largeur = [&tables](wchar_t const* colonne) {
    int plusEtroite = 0;
    for (wchar_t const* table : tables) {
      int const sienne = bd::Bdd::BD()->largeurMax(table, colonne);
      if (sienne > 0 && (plusEtroite == 0 || sienne < plusEtroite)) plusEtroite = sienne;
    }
    return plusEtroite;
  };
  auto const deborde = [](std::wstring const& texte, int colonne) {
    return colonne > 0 && texte.size() > static_cast<std::size_t>(colonne);
  };
  if (deborde(lue.codePostal, largeur(L"codepostal"))) return refusCodePostal;
  if (int const colonne = largeur(L"ville"); deborde(lue.ville, colonne)) {
    return L"La ville est trop longue : " + std::to_wstring(colonne) + L" caractères au plus.";
  }
  return {};
}

std::wstring SaisieAdresse::villeSansFichier() const {
  std::wstring const pays =
      regles_.paysEnMinuscules ? zylwin::minuscules(champs_.pays->Text()) : std::wstring(champs_.pays->Text());
  std::wstring const fichier = utils::ListeVilles::fichierVilles(pays);
  if (fichier.empty()) return {};
  std::wstring const duPays = L"Le fichier des villes " + fichier + L" du pays « " + pays + L" »";
  if (FileUtils::EstFichierLisible(fichier)) {
    std::error_code erreur;
    bool const vide = std::filesystem::file_size(zylwin::nativePathUtf8(fichier), erreur) == 0 && !erreur;
    return vide ? duPays + L" est vide." : std::wstring();
  }
  if (std::wstring const raison = FileUtils::RaisonIllisible(fichier); !raison.empty()) {
    return duPays + L" ne peut être lu : " + raison + L".";
  }
  // Nothing, or no regular file (a folder): no list to read.
  return L"Aucun fichier des villes pour le pays « " + pays + L" » : le fichier " + fichier + L" est introuvable.";
}

void SaisieAdresse::valide(metier::Objet& objet) const {
  std::wstring const sansFichier = texteChamp(objet, L"ville").empty() ? villeSansFichier() : std::wstring();
  if (sansFichier.empty()) {
    objet.ValideContraintesMetier();
    return;
  }
  // First with a name in the city's place: a refusal then is an earlier
  // check's, and stands. Then as read: a refusal can only be the city's (a
  // consignee already stored has no address checked, and passes).
  Variant const ville = objet.get(L"ville");
  objet.set(L"ville", Variant(std::wstring(L"?")));
  try {
    objet.ValideContraintesMetier();
  } catch (...) {
    objet.set(L"ville", ville);
    throw;
  }
  objet.set(L"ville", ville);
  {
    // The line of the city's refusal would say only that it is missing:
    // the one of the message that replaces it says why.
    RetenueLog retenue;
    try {
      objet.ValideContraintesMetier();
      return;
    } catch (except::ZYLException const&) {
      retenue.ecarteErreurs();
    }
  }
  throw except::ZYLException(L"Exception", sansFichier, L"");
}

void SaisieAdresse::vide() {
  copiee_.reset();
  Detache const ligne1(champs_.ligne1->OnChange);
  Detache const ville(champs_.ville->OnChange);
  videPropositions();
  for (SCustomEdit* champ : std::initializer_list<SCustomEdit*>{champs_.ligne1, champs_.ligne2, champs_.ligne3,
                                                                 champs_.ligne4, champs_.ville}) {
    if (champ != nullptr) champ->SetText(L"");
  }
}

void SaisieAdresse::videPropositions() {
  VideListe(champs_.ville->GetItems());
  VideListe(champs_.ligne1->GetItems());
}

}  // namespace zyl::chargeur
