// Sort texts that a settings file or a list layout hands to a statement
// ("encours"/"cleTriImpression" of chargeur.xml, the "champ" of a list's
// sort choice...). Their form is checked where they are read (OrdreSQL.h,
// ClesTri.h), but the server may still refuse a text of the right form: a
// misspelt column ("poidtotal DESC"), a position outside the select list
// ("0"), a call without its argument ("LOWER()"). A bad setting must not
// stop half-way the work that needs the order (a closing already
// committed, a night's printing): its statement runs once more with the
// key's default order.
//
// AvecOrdreDeReglage(base, ordre, travail):
//   - runs travail(true), the statements with the setting's order; when
//     ordre.texte is ordre.parDefaut, that is all, nothing caught;
//   - when the server refuses them for what they say (EstRefusDuServeur),
//     runs travail(false) once, with the key's default order. When that
//     goes through, the setting was at fault: one ERREUR line "Clé de tri
//     refusée par le serveur dans " + fichier + " " + cle + " : " + texte +
//     " : " + the server's sentence, the only ERREUR line of the call (the
//     lines of the first run wait for its outcome, and a refusal drops its
//     ERREUR lines: the connector's and the exception's), and the work goes
//     on. When it fails too, or the return to the savepoint fails, that
//     failure reaches the caller as it stands, without the line: the
//     setting is out of the statements by then, and what stopped them (a
//     link lost between the two runs, the transaction gone with it, a
//     statement the server refuses whatever its order) is what the caller
//     must hear;
//   - any other failure (a lost link, a missing permission, a lock, an
//     exception that is not the database's) reaches the caller at once,
//     the work never run again;
//   - inside a transaction of base, the first run is isolated from a
//     savepoint (Sgbd::DebutIsolement): a refusal is undone back to it and
//     the transaction goes on; nothing is ever sent again outside it. The
//     isolation ends with the call, whatever its outcome. Inside a piece
//     the caller isolates already, a refusal is the piece's: it reaches the
//     caller at once.
// travail runs queries (an order is a query's) and changes what its caller
// keeps only once they have gone through, so that it may run twice.
#pragma once

#include <functional>
#include <string>

namespace zyl::except {
class BDException;
}
namespace zyl::bd {
class Sgbd;
}

namespace zyl::metier::tri {

// Where a sort text comes from, and what stands in for it.
struct OrdreDeReglage {
  // The settings file or list layout, by name: "chargeur.xml".
  std::wstring fichier;
  // The key in it: "encours/cleTriImpression".
  std::wstring cle;
  // The text the key holds, as the statement carries it.
  std::wstring texte;
  // The key's default order, as text: empty for the list's own order.
  std::wstring parDefaut;
};

// Whether the server refused a statement for what it says: SQLSTATE class
// 42 (a syntax error, an unknown column or function, a position outside
// the select list) but for 42501 (a missing permission), or class 22 (a
// bad value, as a negative length given to SUBSTR).
bool EstRefusDuServeur(except::BDException const& erreur);

void AvecOrdreDeReglage(bd::Sgbd const& base, OrdreDeReglage const& ordre,
                        std::function<void(bool avecReglage)> const& travail);

}  // namespace zyl::metier::tri
