/*
 * Gives the id of a frozen address, inserting the row first when no identical one exists.
 * normaliseLigne leaves lines shorter than SeuilNormalisation as they are and hands longer ones to
 * outils. id prepares only the first line, then inserts with ON CONFLICT DO NOTHING and reads the
 * id back by all twelve fields, so both statements must use the same text for that line. The other
 * fields go into the SQL as given, so callers pass them already escaped.
 */
#include "zyl/bavrin/adressestatique.h"

#include "outils.h"
#include "zyl/bd/Sgbd.h"
#include "zyl/bd/Vue.h"
#include "zyl/except.h"
#include "zyl/log.h"

namespace zyl::bavrin {

std::wstring adressestatique::normaliseLigne(boost::shared_ptr<bd::Sgbd> const& base, std::wstring const& ligne) {
  if (ligne.size() < SeuilNormalisation) return ligne;
  return outils::normaliseLigne(*base, ligne);
}

int adressestatique::id(boost::shared_ptr<bd::Sgbd> const& base, std::wstring const& reference,
                        std::wstring const& nom, std::wstring const& ligne1, std::wstring const& ligne2,
                        std::wstring const& ligne3, std::wstring const& ligne4, std::wstring const& codepostal,
                        std::wstring const& ville, std::wstring const& pays, std::wstring const& tag,
                        std::wstring const& telephone, std::wstring const& libelle) {
  // The line is worked on in clear and escaped once again, so that neither
  // the normaliser's answer nor a cut can break the literal.
  std::wstring ligne = ligne1;
  // French addresses are normalised when long enough, then cut. The line is escaped again even
  // when nothing changed.
  if (pays == L"fr") {
    std::wstring clair = outils::desechappe(ligne1);
    // The threshold is tested on the escaped length of ligne1, not on the unescaped text.
    if (ligne1.size() >= SeuilNormalisation) clair = outils::normaliseLigne(*base, clair);
    clair = outils::coupe(clair, base->largeurMax(L"adressestatique", L"ligne1"));
    ligne = base->EchappeChaine(clair);
  } else {
    std::wstring const clair = outils::desechappe(ligne1);
    int const largeur = base->largeurMax(L"adressestatique", L"ligne1");
    std::wstring const coupee = outils::coupe(clair, largeur);
    // Only a cut line is logged and escaped again. An uncut line keeps ligne1 exactly as it was
    // received.
    if (coupee.size() != clair.size()) {
      log::warning(L"Adresse " + outils::desechappe(nom) + L" (" + outils::desechappe(codepostal) + L" " +
                   outils::desechappe(ville) + L", " + outils::desechappe(pays) + L") : première ligne de " +
                   std::to_wstring(clair.size()) + L" caractères coupée à " + std::to_wstring(largeur));
      ligne = base->EchappeChaine(coupee);
    }
  }

  base->ExecSQL(L"INSERT INTO adressestatique(reference, nom, ligne1, ligne2, ligne3, ligne4, codepostal, ville, "
                L"pays, tag, telephone, libelle) VALUES('" +
                reference + L"', '" + nom + L"', '" + ligne + L"', '" + ligne2 + L"', '" + ligne3 + L"', '" +
                ligne4 + L"', '" + codepostal + L"', '" + ville + L"', '" + pays + L"', '" + tag + L"', '" +
                telephone + L"', '" + libelle +
                L"') ON CONFLICT (reference, nom, ligne1, ligne2, ligne3, ligne4, codepostal, ville, pays, tag, "
                L"telephone, libelle) DO NOTHING;");

  // The lookup uses the same ligne as the insert, so a row just inserted and a row that was
  // already there are found the same way.
  auto const vue = base->OpenSQL(L"SELECT id FROM adressestatique WHERE nom = '" + nom + L"' AND reference = '" +
                                 reference + L"' AND ligne1 = '" + ligne + L"' AND ligne2 = '" + ligne2 +
                                 L"' AND ligne3 = '" + ligne3 + L"' AND ligne4 = '" + ligne4 +
                                 L"' AND codepostal = '" + codepostal + L"' AND ville = '" + ville +
                                 L"' AND pays = '" + pays + L"' AND tag = '" + tag + L"' AND telephone = '" +
                                 telephone + L"' AND libelle = '" + libelle + L"';");
  if (vue->NombreLignes() == 0) {
    throw except::ZYLException(L"Erreur", L"Adresse figée introuvable après insertion", L"");
  }
  vue->Premier();
  // Only the first row is read, and its id is narrowed to int.
  return static_cast<int>(vue->ValeurColonne(L"id").Entier());
}

}  // namespace zyl::bavrin
