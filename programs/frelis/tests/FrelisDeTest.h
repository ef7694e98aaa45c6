// Test support of frelis: a data root whose main parameter file names the
// suite's fresh database, the two settings files, report definitions
// written by the test (notes, pickup labels, journals) on a virtual PDF
// printer, notes, parcels and subcontracting records made in SQL, and the
// run driven in-process under a held clock.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "zyl/test/Depot.h"
#include "zyltest/DossierTemporaire.h"

namespace zyl::test {

// Which report a template file holds.
enum class SorteEtat { Notes, Etiquettes, Journal };

// Writes a report definition: one band per row showing the row's "numero"
// (a Code 128 of it too for labels; a title band for journals), titled
// `titre`, on the printer "Depot".
void ecritEtat(std::filesystem::path const& fichier, SorteEtat sorte, std::wstring const& titre);

class AvecFrelis : public AvecDepot<AvecFrelis> {
 protected:
  void SetUp() override;
  void TearDown() override;

  // "conf/frelis.xml" and "conf/depot_impression.xml": the root's children
  // as given (XML text inside the root element).
  void reglages(std::string const& contenu) const;
  void impressionDepot(std::string const& contenu) const;
  // The settings most tests start from: batch of 10, depot 1 by print
  // depot, the four templates, journals sorted by number.
  void reglagesOrdinaires() const;

  // A sender of that class, printed at depot 1, asking for pickup labels
  // or not; its id.
  int expediteur(std::wstring const& reference, int classe, bool etiquettes = false);
  // n closed notes of the sender waiting for their print, of that flow
  // printed at the depot and that creator, each with `colis` parcels; their
  // ids, ascending.
  std::vector<int> notes(int n, int idexpediteur, std::string const& flux = "Messagerie",
                         std::string const& createur = "Expéditeur", int colis = 0);
  // A subcontracting record of the carrier holding the notes; its id.
  int soustraitance(std::vector<int> const& notes);

  // The run at that local time of 14 December 2026 ("HH:MM:SS"); its exit
  // code.
  int lance(std::string const& heure);
  // The log of every run, the first first.
  std::vector<std::wstring> journal() const;
  // The PDFs printed with that title, oldest first.
  std::vector<std::filesystem::path> pdfs(std::wstring const& titre) const;
  // The text of every PDF of that title.
  std::string texte(std::wstring const& titre) const;
  // The numbers of the notes (or parcels) among ids found in a text.
  static std::vector<int> presents(std::string const& texte, std::vector<int> const& ids, char const* table = "lv");
  static std::string numero(int id, char const* table = "lv");
  // How many of the notes are stamped as printed.
  static int imprimees(std::vector<int> const& ids);

  DossierTemporaire racine_{"frelis"};
  std::filesystem::path const etats_ = racine_.chemin() / "etats";
  std::filesystem::path const imprimante_ = racine_.chemin() / "imprimante";
};

std::string listeIds(std::vector<int> const& ids);

}  // namespace zyl::test
