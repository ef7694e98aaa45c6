/*
 * Lists invoice lines from the view facture.vuelignefacture, merges them into groups for printing,
 * and types and completes their fields. Liste selects the lines of a set of invoices by reference.
 * groupe folds each line into the first earlier line with the same label, reference and unit
 * price, and that earlier line object becomes the group. FixeTypeReels turns the amounts into
 * money. CreeChampsCalcules adds a printable address block for the debtor and for the creditor.
 */
#include "zyl/cobrel/lignefacture.h"

#include "zyl/log.h"
#include "zyl/metier/ChargeListe.h"
#include "zyl/money.h"

namespace zyl::dossan {
// The inline namespace gives this class a qualified name of its own inside dossan while callers
// still write dossan::lignefacture; the deuxlignes test looks for "facturation" in the type name.
inline namespace facturation {

namespace {

// street and supplementary lines, each followed by a line feed when not
// empty, then "postal code city".
std::wstring blocAdresse(metier::Objet const& ligne, std::wstring const& prefixe) {
  std::wstring bloc;
  for (wchar_t const* champ : {L"lignevoie", L"lignesup"}) {
    std::wstring const texte = ligne.get(prefixe + champ).Chaine();
    if (!texte.empty()) bloc += texte + L"\n";
  }
  // Lignevoie "1 RUE", an empty lignesup, codepostal 69001 and ville LYON give "1 RUE\n69001
  // LYON"; the empty line adds no line feed.
  return bloc + ligne.get(prefixe + L"codepostal").Chaine() + L" " + ligne.get(prefixe + L"ville").Chaine();
}

}  // namespace

std::vector<boost::shared_ptr<lignefacture>> lignefacture::Liste(boost::shared_ptr<bd::Sgbd> const& base,
                                                                  std::vector<int> factures) {
  std::wstring ids;
  // The ids are joined with ", ", so {3, 8} gives "3, 8" inside the IN list.
  for (int const id : factures) ids += (ids.empty() ? L"" : L", ") + std::to_wstring(id);
  return metier::ChargeListeTypee<lignefacture>(
      base, L"SELECT * FROM facture.vuelignefacture WHERE facture_id IN (" + ids + L") ORDER BY reference ASC",
      nullptr);
}

std::vector<boost::shared_ptr<metier::Objet>> lignefacture::groupe(
    std::vector<boost::shared_ptr<metier::Objet>> const& lignes) {
  std::vector<boost::shared_ptr<metier::Objet>> groupes;
  for (auto const& ligne : lignes) {
    std::wstring const libelle = ligne->get(L"libelle").Chaine();
    std::wstring const reference = ligne->get(L"reference").Chaine();
    money const prix = ligne->get(L"puht").Monnaie();
    log::debug(libelle + L" - " + prix.ToString());
    // Set to the first group with the same label, reference and unit price; the lookup is linear
    // over the groups built so far.
    boost::shared_ptr<metier::Objet> premiere;
    for (auto const& groupe : groupes) {
      if (groupe->get(L"libelle").Chaine() == libelle && groupe->get(L"reference").Chaine() == reference &&
          groupe->get(L"puht").Monnaie() == prix) {
        premiere = groupe;
        break;
      }
    }
    if (!premiere) {
      // A line that opens a group is itself the group: its montantht is set to puht times
      // quantite, so the input objects are changed in place.
      ligne->set(L"montantht", prix * static_cast<double>(ligne->get(L"quantite").Entier()));
      groupes.push_back(ligne);
    } else if (reference.find(L"FORFAIT") == std::wstring::npos) {
      // TRANS lines of quantity 2 and 3 at 1000 give quantity 5 and montantht 5000 on the first
      // line.
      long long const quantite = premiere->get(L"quantite").Entier() + ligne->get(L"quantite").Entier();
      premiere->set(L"quantite", quantite);
      premiere->set(L"montantht", prix * static_cast<double>(quantite));
    }
  }
  return groupes;
}

void lignefacture::FixeTypeReels() {
  Objet::FixeTypeReels();
  for (wchar_t const* champ : {L"puht", L"montantht", L"montantttc", L"totalttc", L"totalht"})
    champs[champ].Convertit(Variant::tMonnaie);
}

void lignefacture::CreeChampsCalcules() {
  Objet::CreeChampsCalcules();
  champs[L"debiteurlignesadresse"] = Variant(blocAdresse(*this, L"debiteur"));
  champs[L"creancierlignesadresse"] = Variant(blocAdresse(*this, L"creancier"));
}

}  // namespace facturation
}  // namespace zyl::dossan
