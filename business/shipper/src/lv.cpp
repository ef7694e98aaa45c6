#include "zyl/bavrin/lv.h"

#include <algorithm>
#include <locale>

#include <boost/algorithm/string/split.hpp>
#include <boost/algorithm/string/trim.hpp>

#include "outils.h"
#include "zyl/bavrin/adressestatique.h"
#include "zyl/bavrin/session.h"
#include "zyl/bd/Sgbd.h"
#include "zyl/bd/Vue.h"
#include "zyl/convert.h"
#include "zyl/except.h"
#include "zyl/log.h"
#include "zyl/stringutils.h"

namespace zyl::bavrin {

namespace {

// The twelve texts of a frozen address, in the order of its columns.
constexpr wchar_t const* champsAdresse[] = {L"reference", L"nom",   L"ligne1", L"ligne2", L"ligne3",    L"ligne4",
                                             L"codepostal", L"ville", L"pays",   L"tag",    L"telephone", L"libelle"};

// An amount as its count of hundredths; a missing amount is 0, since the
// columns refuse null.
std::wstring montantSQL(Variant montant) {
  montant.Convertit(Variant::tMonnaie);
  return montant.SQL();
}

}  // namespace

lv::lv(boost::shared_ptr<bd::Sgbd> const& base, bool nouveau) : Objet(base, nouveau) {}

lv::~lv() = default;

int lv::Cle() const { return static_cast<int>(get(L"id").Entier()); }

std::wstring lv::Label() const { return get(L"numero").Chaine(); }

std::wstring lv::NomType() const { return L"lv"; }

void lv::FixeTypeReels() {
  Objet::FixeTypeReels();
  for (wchar_t const* nom : {L"valeurdeclaree", L"contreremboursement", L"contreremboursementdeclare"}) {
    champs[nom].Convertit(Variant::tMonnaie);
  }
  Variant& corrige = champs[L"contreremboursementcorrige"];
  if (!corrige.Chaine().empty()) corrige.Convertit(Variant::tMonnaie);
}

void lv::CreeChampsCalcules() {
  Objet::CreeChampsCalcules();
  champs[L"poidstotalenkg"] = metier::PoidsEnKg(champs[L"poidstotal"]);
  champs[L"poidstotalconstateenkg"] = metier::PoidsEnKg(champs[L"poidstotalconstate"]);
  champs[L"poidstotaldeclareenkg"] = metier::PoidsEnKg(champs[L"poidstotaldeclare"]);
  champs[L"destinataire_departement"] = Variant(champs[L"destinataire_codepostal"].Chaine().substr(0, 2));
  champs[L"initialecreateur"] = Variant(champs[L"createur"].Chaine().substr(0, 1));
  champs[L"suiviimage"] = Variant(L"statutsuivi" + get(L"statutsuivi").Chaine());

  Variant& ges = champs[L"ges"];
  if (!ges.Chaine().empty()) {
    if (ges.Entier() > 999) {
      ges = Variant(Convert::FloatToString(ges.Flottant() / 1000, 3) + L" kgCo2");
    } else {
      ges = Variant(ges.Chaine() + L" gCo2");
    }
  }

  bool const corrige = !champs[L"contreremboursementcorrige"].Chaine().empty();
  champs[L"contreremboursementdeclare_barre"] =
      Variant(corrige ? std::wstring(8, L' ') + champs[L"contreremboursementdeclare"].Chaine() : std::wstring());
  champs[L"contreremboursementcorrige_existe"] = Variant(corrige);

  std::wstring const client = champs[L"flux"].Chaine() == L"Enlèvement" ? L"expediteur_" : L"destinataire_";
  for (wchar_t const* nom : {L"nom", L"codepostal", L"ville"}) {
    champs[std::wstring(L"client_") + nom] = champs[client + nom];
  }
}

int lv::idFluxStatique(boost::shared_ptr<bd::Sgbd> const& base, std::wstring const& libelle,
                       std::wstring const& impression) {
  std::wstring const valeurs[] = {outils::litteral(*base, libelle), outils::litteral(*base, impression)};
  std::wstring const recherche =
      L"SELECT id FROM fluxstatique WHERE libelle = " + valeurs[0] + L" AND impression = " + valeurs[1] + L";";
  auto vue = base->OpenSQL(recherche);
  if (vue->NombreLignes() == 0) {
    // Two programs may create the same flow at once: the second insert
    // meets the first one's row and the lookup finds it.
    base->ExecSQL(L"INSERT INTO fluxstatique(libelle, impression) VALUES(" + valeurs[0] + L", " + valeurs[1] +
                  L") ON CONFLICT DO NOTHING;");
    vue = base->OpenSQL(recherche);
    if (vue->NombreLignes() == 0) {
      throw except::ZYLException(L"Erreur", L"Flux statique introuvable après insertion", L"");
    }
  }
  vue->Premier();
  return static_cast<int>(vue->ValeurColonne(L"id").Entier());
}

int lv::insert() {
  bd::Sgbd& base = *getBase();

  // Read first, so that a date that is not one stops the insertion before
  // anything is written.
  datetime dateprevue = datetime::DateNulle();
  if (champExiste(L"dateclotureprevue")) dateprevue = get(L"dateclotureprevue").DateTime();
  bool const avecDate = !dateprevue.EstNulle();
  std::wstring const contreremboursement = montantSQL(get(L"contreremboursement"));
  std::wstring const valeurdeclaree = montantSQL(get(L"valeurdeclaree"));

  auto const cleAdresse = [&](std::wstring const& champCle, std::wstring const& prefixe) {
    int const cle = static_cast<int>(get(champCle).Entier());
    if (cle != 0) return cle;
    std::wstring t[12];
    for (std::size_t i = 0; i < 12; ++i) t[i] = base.EchappeChaine(get(prefixe + champsAdresse[i]).Chaine());
    return adressestatique::id(getBase(), t[0], t[1], t[2], t[3], t[4], t[5], t[6], t[7], t[8], t[9], t[10], t[11]);
  };
  int const expedition = cleAdresse(L"idadresseexpedition", L"expediteur_");
  int const destination = cleAdresse(L"idadressedestination", L"destinataire_");

  if (champExiste(L"identifiantcommande")) {
    int const largeur = base.largeurMax(L"commande", L"reference");
    std::vector<std::wstring> morceaux;
    std::wstring const texte = get(L"identifiantcommande").Chaine();
    boost::algorithm::split(morceaux, texte, [](wchar_t c) { return c == L'#'; });
    for (std::wstring& morceau : morceaux) {
      StringUtils::trim(morceau);
      if (!morceau.empty()) references.insert(outils::coupe(morceau, largeur));
    }
  }

  int flux = static_cast<int>(get(L"idflux").Entier());
  if (flux == 0) flux = idFluxStatique(getBase(), get(L"flux_libelle").Chaine(), get(L"flux_impression").Chaine());

  // Lines of no parcel add none: they leave the room needed unchanged.
  long long n = 0;
  for (ligneColis const& ligne : colis) n += std::max(ligne.nombre, 0);

  std::wstring const filtre = session::instance().sqlIdExpediteur();
  std::wstring const portdu = base.LitteralBooleen(get(L"portdu").Booleen());
  std::wstring const nbColis = L"(SELECT COUNT(*) FROM conteneur WHERE conteneur.idlv = lv.id)";
  std::wstring const limite = L"(SELECT limitecolis FROM expediteur WHERE expediteur.idtiers = " + filtre + L")";

  std::wstring requete = L"SELECT id FROM lv\nWHERE datecloture IS NULL ";
  requete += avecDate ? L" AND\ndateclotureprevue = " + dateprevue.PourSQL() : L" AND\ndateclotureprevue <= NOW()";
  requete += L" AND\nidadresseexpedition = " + std::to_wstring(expedition);
  requete += L" AND\nidadressedestination = " + std::to_wstring(destination);
  requete += L" AND\nidflux = " + std::to_wstring(flux);
  requete += L" AND\nidexpediteur = " + filtre;
  requete += L" AND\nportdu = " + portdu;
  // A limit of 0 or none means no limit; a negative one leaves no room.
  requete += L" AND\n(COALESCE(" + limite + L", 0) = 0 OR " + limite + L" >= " + nbColis + L" + " +
             std::to_wstring(n) + L")";
  if (!options.empty()) {
    // Code-point order on both sides: the order of the set.
    std::wstring codes;
    bool premier = true;
    for (std::wstring const& code : options) {
      if (!premier) codes += L",";
      codes += base.EchappeChaine(code);
      premier = false;
    }
    requete += L" \n AND ((SELECT STRING_AGG(option.code, ',' ORDER BY option.code COLLATE \"C\") FROM optionlv "
               L"JOIN option ON optionlv.idoption = option.id WHERE optionlv.idlv = lv.id)  =('" +
               codes + L"')::text)\n";
  }
  // Every candidate is locked by ascending id, the order of a closing that
  // may take the same notes, then the one of most parcels is chosen (the
  // lowest id among equals, as the parcel import chooses); it stays locked
  // until the caller's transaction ends.
  requete = L"SELECT id FROM lv WHERE id IN (" + requete + L"\n ORDER BY id FOR UPDATE OF lv)\n ORDER BY " + nbColis +
            L" DESC, id;";

  int candidat = 0;
  {
    auto const vue = base.OpenSQL(requete);
    if (vue->NombreLignes() > 0) {
      vue->Premier();
      candidat = static_cast<int>(vue->ValeurColonne(L"id").Entier());
    }
  }

  // The parcels, numbered only for a note of one line; with a condition,
  // each written only when it holds.
  auto const conteneurs = [&](std::wstring const& idlv, std::wstring const& condition) {
    std::wstring script;
    for (ligneColis const& ligne : colis) {
      if (ligne.nombre <= 0) continue;
      bool const avecOperateur = !ligne.operateur.empty();
      bool const avecTag = !ligne.tag.empty();
      bool const avecNumero = colis.size() == 1 && !ligne.numero.empty();
      std::wstring colonnes = L"\nINSERT INTO conteneur(idlv, poidsdeclare, marchandise";
      std::wstring textes = L", " + outils::litteral(base, ligne.marchandise);
      if (avecOperateur) {
        colonnes += L", operateur";
        textes += L", " + outils::litteral(base, ligne.operateur);
      }
      if (avecTag) {
        colonnes += L", tag";
        textes += L", " + outils::litteral(base, ligne.tag);
      }
      if (avecNumero) {
        colonnes += L", numero";
        textes += L", " + outils::litteral(base, ligne.numero);
      }
      colonnes += condition.empty() ? L") VALUES(" : L") SELECT ";
      // The line's weight split evenly, the remainder on its first parcel.
      int const part = ligne.poids / ligne.nombre;
      int const reste = ligne.poids % ligne.nombre;
      for (int i = 0; i < ligne.nombre; ++i) {
        script += colonnes + idlv + L", " + std::to_wstring(i == 0 ? part + reste : part) + textes +
                  (condition.empty() ? L");" : condition + L";");
      }
    }
    return script;
  };

  if (candidat != 0) {
    std::wstring const cle = std::to_wstring(candidat);
    log::info(L"Groupage sur la lv d'id " + cle);
    // Outside a transaction the grouping query's lock ended with it, and a
    // closing may have taken the note since: every statement writes only
    // onto the sender's note still open. The first locks its row to the
    // end of the script, so that the others find it as it did (a closing
    // then waits, and takes the parcels with the note); the last tells
    // whether the note was still open.
    std::wstring const ouverte = L" AND datecloture IS NULL AND idexpediteur = " + filtre;
    std::wstring const siOuverte = L" WHERE EXISTS (SELECT 1 FROM lv WHERE id = " + cle + ouverte + L")";
    std::wstring script = L"SELECT id FROM lv WHERE id = " + cle + ouverte + L" FOR UPDATE;\n";
    // The rows that refer to the note come before the note's one update:
    // inside an import's transaction, where each row is a savepoint of its
    // own, the key lock their insertion takes on the note then belongs to
    // the same savepoint as the update that follows, and the next row's lock
    // finds no other savepoint's lock to share the row with (which would
    // make the server keep a multi-transaction lock for every row, and
    // slow every later read of the note).
    script += conteneurs(cle, siOuverte);
    for (std::wstring const& reference : references) {
      std::wstring const propre = boost::algorithm::trim_copy(reference, std::locale());
      if (propre.empty()) continue;
      script += L"\nINSERT INTO commande(idlv, reference) SELECT " + cle + L", " + outils::litteral(base, propre) +
                siOuverte + L" ON CONFLICT DO NOTHING;";
    }
    for (std::wstring const& code : options) {
      if (code.empty()) continue;
      script += L"\nINSERT INTO optionlv(idlv, idoption) SELECT " + cle + L", idoption(" +
                outils::litteral(base, code) + L")" + siOuverte + L" ON CONFLICT DO NOTHING;";
    }
    // Instructions and message only where the note has none yet; the
    // amounts added.
    std::wstring const instructions =
        champExiste(L"instructions") ? base.EchappeChaine(get(L"instructions").Chaine()) : L"";
    std::wstring const message = champExiste(L"message") ? base.EchappeChaine(get(L"message").Chaine()) : L"";
    script += L"\nUPDATE lv SET instructions = CASE WHEN COALESCE(instructions, '') = '' THEN '" + instructions +
              L"' ELSE instructions END, message = CASE WHEN COALESCE(message, '') = '' THEN '" + message +
              L"' ELSE message END, valeurdeclaree = valeurdeclaree + " + valeurdeclaree +
              L", contreremboursementdeclare = contreremboursementdeclare + " + contreremboursement +
              L" WHERE id = " + cle + ouverte + L";";
    script += L"\nSELECT id FROM lv WHERE id = " + cle + ouverte + L";";
    if (base.OpenSQL(script)->NombreLignes() > 0) return candidat;
    // Closed meanwhile: the parcels make a new note, as when none fits.
    log::info(L"La lv d'id " + cle + L" a été clôturée entre-temps");
  }

  log::info(L"Création d'une nouvelle lv");
  std::wstring const courante = base.SQLCleCourante(L"lv");
  std::wstring colonnes =
      L"INSERT INTO lv (portdu, contreremboursementdeclare, valeurdeclaree, idflux, idadresseexpedition, "
      L"idadressedestination, idexpediteur";
  std::wstring valeurs = portdu + L", " + contreremboursement + L", " + valeurdeclaree + L", " +
                         std::to_wstring(flux) + L", " + std::to_wstring(expedition) + L", " +
                         std::to_wstring(destination) + L", " + filtre;
  if (avecDate) {
    colonnes += L", dateclotureprevue";
    valeurs += L", " + dateprevue.PourSQL();
  }
  for (wchar_t const* nom : {L"message", L"instructions"}) {
    if (!champExiste(nom)) continue;
    colonnes += std::wstring(L", ") + nom;
    valeurs += L", " + outils::litteral(base, get(nom).Chaine());
  }
  std::wstring script = colonnes + L") VALUES (" + valeurs + L");";
  script += conteneurs(courante, L"");
  for (std::wstring const& reference : references) {
    script += L"\nINSERT INTO commande(idlv, reference) VALUES(" + courante + L", " +
              outils::litteral(base, reference) + L");";
  }
  for (std::wstring const& code : options) {
    script += L"INSERT INTO optionlv(idlv, idoption) VALUES(" + courante + L", idoption(" +
              outils::litteral(base, code) + L"));\n";
  }
  script += L"\nSELECT " + courante + L" AS cle;";

  auto const vue = base.OpenSQL(script);
  if (vue->NombreLignes() == 0) return 0;
  vue->Premier();
  return static_cast<int>(vue->ValeurColonne(L"cle").Entier());
}

}  // namespace zyl::bavrin
