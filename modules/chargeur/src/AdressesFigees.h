// Internal to the module's note forms: what they copy into a note's two
// frozen addresses (table "adressestatique") fits its columns. The names,
// cities and labels of the sending and delivery addresses ("expediteur_"
// and "destinataire_" followed by "nom", "ville" and "libelle") longer than
// their column are cut to its width, which the connection gives (a width
// of 0 or less keeps the text whole): the server would refuse them, a
// consignee's full name (civility, name and first name) or a sender's name
// being wider than the frozen address's. Line 1 is the business library's
// to normalise and cut.
#pragma once

#include <string>
#include <vector>

namespace zyl::bavrin {
class lv;
}
namespace zyl::bd {
class Sgbd;
}
namespace zyl::metier {
class Objet;
}

namespace zyl::chargeur {

// Cuts the note's texts on that connection's widths; one description per
// text cut: the field, its width and the whole text.
std::vector<std::wstring> coupeAdressesFigees(bd::Sgbd& base, metier::Objet& note);
// Inserts the note (lv::insert) on its connection, its texts cut first;
// then one ATTENTION line per cut, naming the note stored. The id of the
// note that received the parcels.
int insereNote(bavrin::lv& note);

}  // namespace zyl::chargeur
