/*
 * Runs the library's parcel import on a private connection and leaves its transaction open, so a
 * test can see what an interrupted import holds. Each constructor builds a CSV header and rows,
 * and importe writes them to a temporary file, connects, begins a transaction and imports. termine
 * commits and sets fini_; otherwise the destructor rolls back.
 */
#include "zyl/test/ImportArrete.h"

#include <sstream>
#include <stdexcept>

#include "zyl/bavrin/conteneur.h"
#include "zyl/bd/Sgbd.h"
#include "zyl/bd/VueCSV.h"
#include "zyl/test/ImportCSV.h"
#include "zyl/textes.h"

namespace zyl::test {

ImportArrete::ImportArrete(BaseDeTest const& base, std::vector<std::string> const& destinataires) {
  std::vector<std::string> lignes;
  // Each row has weight 1 and the same street, postcode and city.
  for (std::string const& nom : destinataires) lignes.push_back(nom + ";1 RUE;75011;PARIS;1");
  importe(base, "destinataire_nom;destinataire_ligne1;destinataire_codepostal;destinataire_ville;poids", lignes);
}

ImportArrete::ImportArrete(BaseDeTest const& base, int idlv, int lignes) {
  // The note's frozen addresses and flow, cell for cell.
  std::string const champs[] = {"reference", "nom", "ligne1", "ligne2", "ligne3", "ligne4", "codepostal",
                                "ville", "pays", "telephone", "libelle"};
  std::string colonnes, selection;
  // The header and the SELECT list grow in step, so header column i is query cell i. The address's
  // libelle goes out as libelleadresse.
  for (char const* cote : {"destinataire", "expediteur"}) {
    std::string const alias = cote[0] == 'd' ? "d" : "e";
    for (std::string const& champ : champs) {
      colonnes += std::string(cote) + "_" + (champ == "libelle" ? "libelleadresse" : champ) + ";";
      selection += alias + "." + champ + ", ";
    }
  }
  colonnes += "flux;fluximpression;portdu;poids";
  Connexion c = base.connecte();
  // concat_ws joins the cells with semicolons. portdu becomes 1 or 0, and the weight is the
  // constant 1.
  std::string const ligne = *c.valeur(
      "SELECT concat_ws(';', " + selection +
      "f.libelle, f.impression, CASE WHEN l.portdu THEN '1' ELSE '0' END, '1') FROM lv l "
      "JOIN adressestatique d ON d.id = l.idadressedestination JOIN adressestatique e ON e.id = "
      "l.idadresseexpedition JOIN fluxstatique f ON f.id = l.idflux WHERE l.id = " +
      std::to_string(idlv));
  // The same row, repeated `lignes` times.
  importe(base, colonnes, std::vector<std::string>(static_cast<std::size_t>(lignes), ligne));
}

void ImportArrete::importe(BaseDeTest const& base, std::string const& colonnes,
                           std::vector<std::string> const& lignes) {
  auto const vue = fichierCSV(dossier_, "conteneur", colonnes, lignes);
  sgbd_ = creePostgres(base, L"import");
  sgbd_->Connecte(L"solmek_test");
  int rejetees = 0;
  std::wostringstream acceptes, rejetes;
  // No commit follows the import here, so its row locks stay held until termine or the destructor.
  sgbd_->BeginTransaction();
  bavrin::conteneur::importe(sgbd_, vue.get(), lignes_, rejetees, acceptes, rejetes, nullptr);
  // rejetes holds the rejected rows' text, which goes into the message.
  if (rejetees != 0) throw std::runtime_error("rows rejected by the import: " + toUtf8(rejetes.str()));
}

ImportArrete::~ImportArrete() {
  // There is nothing to undo after a commit or without a connection. Rollback errors are swallowed
  // so the destructor never throws.
  if (fini_ || !sgbd_) return;
  try {
    sgbd_->Rollback();
  } catch (...) {
  }
}

void ImportArrete::termine() {
  sgbd_->Commit();
  fini_ = true;
}

}  // namespace zyl::test
