#include "zyl/metier/tri/OrdreDeReglage.h"

#include "zyl/bd/Sgbd.h"
#include "zyl/except.h"
#include "zyl/log.h"
#include "zyl/retenuelog.h"

namespace zyl::metier::tri {

bool EstRefusDuServeur(except::BDException const& erreur) {
  std::wstring const& etat = erreur.getEtatSQL();
  if (etat.size() != 5) return false;
  std::wstring const classe = etat.substr(0, 2);
  return (classe == L"42" && etat != L"42501") || classe == L"22";
}

void AvecOrdreDeReglage(bd::Sgbd const& base, OrdreDeReglage const& ordre,
                        std::function<void(bool avecReglage)> const& travail) {
  // The default itself, or nothing to return to inside the caller's piece.
  if (ordre.texte == ordre.parDefaut || base.EnIsolement()) {
    travail(true);
    return;
  }
  bool const isole = base.EnTransaction();
  if (isole) base.DebutIsolement();
  struct Fin {
    bd::Sgbd const& base;
    bool isole;
    ~Fin() {
      if (isole) base.FinIsolement();
    }
  } const fin{base, isole};

  std::wstring raison;
  {
    // The lines of the run with the setting wait for its outcome: the
    // ERREUR lines of a refusal (the connector's, the exception's, each
    // quoting the server's reason) give way to the one line below, which
    // names the text and that reason. Any other ERREUR line stays: a link
    // lost before the statement, sent again and refused on the new one.
    RetenueLog retenue;
    try {
      travail(true);
      return;
    } catch (except::BDException const& refus) {
      if (!EstRefusDuServeur(refus)) throw;
      std::wstring const& serveur = refus.getMessageServeur();
      raison = serveur.empty() ? std::wstring(refus.getMessage()) : serveur;
      retenue.ecarteErreurs(raison);
    }
  }
  // From here on the setting's text is out of the statements: whatever
  // stops the run without it (the link lost meanwhile, a transaction gone
  // with it) is what the caller must hear, not the refusal.
  if (isole) base.AnnuleIsolement();
  travail(false);
  log::error(L"Clé de tri refusée par le serveur dans " + ordre.fichier + L" " + ordre.cle + L" : " + ordre.texte +
             L" : " + raison);
}

}  // namespace zyl::metier::tri
