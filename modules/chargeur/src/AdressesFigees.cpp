/*
 * Cuts a note's sender and consignee names, cities and labels to the column widths of the
 * frozen-address table, then inserts the note and logs one warning per cut naming the stored
 * note's id. The cuts come before the insert so the stored texts fit their columns; the warnings
 * come after it because only then is the id known.
 */
#include "AdressesFigees.h"

#include "zyl/bavrin/lv.h"
#include "zyl/bd/Sgbd.h"
#include "zyl/log.h"
#include "zyl/metier/Objet.h"
#include "zyl/metier/adresses.h"

namespace zyl::chargeur {

std::vector<std::wstring> coupeAdressesFigees(bd::Sgbd& base, metier::Objet& note) {
  std::vector<std::wstring> coupes;
  for (wchar_t const* colonne : {L"nom", L"ville", L"libelle"}) {
    int const largeur = base.largeurMax(L"adressestatique", colonne);
    for (wchar_t const* cote : {L"expediteur_", L"destinataire_"}) {
      std::wstring const champ = std::wstring(cote) + colonne;
      if (!note.champExiste(champ)) continue;
      std::wstring const texte = note.get(champ).Chaine();
      std::wstring const coupe = metier::adresses::coupe(texte, largeur);
      // A text that already fits comes back unchanged and is neither set nor reported.
      if (coupe == texte) continue;
      note.set(champ, Variant(coupe));
      coupes.push_back(champ + L" coupé à " + std::to_wstring(largeur) + L" caractères (" + texte + L")");
    }
  }
  return coupes;
}

int insereNote(bavrin::lv& note) {
  std::vector<std::wstring> const coupes = coupeAdressesFigees(*note.getBase(), note);
  int const id = note.insert();
  // If insert throws, no warning is logged, although the note's fields already hold the cut texts.
  for (std::wstring const& coupe : coupes) {
    log::warning(L"Lettre de voiture d'identifiant " + std::to_wstring(id) + L" : " + coupe);
  }
  return id;
}

}  // namespace zyl::chargeur
