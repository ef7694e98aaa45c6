#include "zyl/test/Chargeur.h"

#include <stdexcept>

#include "zyl/chemins.h"
#include "zyl/params/param.h"
#include "zyl/params/parametres.h"
#include "zyl/secrets.h"
#include "zyl/textes.h"

namespace zyl::test {

void ecritChargeur(std::wstring const& login, std::wstring const& motDePasse) {
  params::param* const p = params::Parametres::get(chemins::fichierConfiguration(L"chargeur.xml"));
  p->StartSection(L"connexion");
  p->AddValue(L"login", login);
  p->WriteCrypted(L"motdepasse", motDePasse);
  p->EndAllSections();
  params::Parametres::save();
}

int creeExpediteur(BaseDeTest const& base, std::string const& login, std::wstring const& motDePasse,
                   std::string const& nom) {
  Connexion c = base.connecte();
  auto const texte = [](std::string const& t) {
    std::string r = "'";
    for (char ch : t) r += ch == '\'' ? std::string("''") : std::string(1, ch);
    return r + "'";
  };
  auto const id = c.valeur("INSERT INTO tiers (reference, telfixe, mail) VALUES ('EXPT', '0400000000', "
                           "'autre@example.org') RETURNING id");
  c.execute("INSERT INTO expediteur (idtiers, login, motdepasse, nomcomplet, limitecolis, estutilisable) VALUES (" +
            *id + ", " + texte(login) + ", '" + toUtf8(secrets::empreinteMotDePasse(motDePasse)) + "', " +
            texte(nom) + ", 99, true)");
  return std::stoi(*id);
}

int idExpediteur(BaseDeTest const& base, std::string const& login) {
  std::string echappe;
  for (char ch : login) echappe += ch == '\'' ? std::string("''") : std::string(1, ch);
  auto const id = base.connecte().valeur("SELECT idtiers FROM expediteur WHERE login = '" + echappe + "'");
  if (!id) throw std::runtime_error("no sender " + login);
  return std::stoi(*id);
}

}  // namespace zyl::test
