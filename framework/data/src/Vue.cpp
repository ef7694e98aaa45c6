#include "zyl/bd/Vue.h"

namespace zyl::bd {

// Out of line: the key function that gives the view one vtable, shared by
// the framework and the connector plug-ins.
Vue::~Vue() = default;

void Vue::LitColonne(int colonne, Variant& valeur) const { valeur = ValeurColonne(colonne); }

}  // namespace zyl::bd
