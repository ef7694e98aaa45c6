/*
 * Forwards each column, row-count and cursor call unchanged to the PostgresRequete given at
 * construction, and keeps no state besides that pointer. Moving the cursor with Premier, Suivant,
 * Precedent or DeplaceSur changes which row ValeurColonne and LitColonne read next. Every call
 * dereferences the pointer, so the query must stay valid while the view is used.
 */
#include "zyl/bd/VuePostgres.h"

#include "zyl/bd/PostgresRequete.h"

namespace zyl::bd {

VuePostgres::VuePostgres(PostgresRequete* requete) : requete(requete) {}

VuePostgres::~VuePostgres() = default;

int VuePostgres::NombreColonnes() const { return requete->NbChamps(); }
int VuePostgres::NombreLignes() const { return requete->RecordCount(); }
std::wstring VuePostgres::NomColonne(int colonne) const { return requete->NomChamp(colonne); }
Variant VuePostgres::ValeurColonne(int colonne) const { return requete->ValeurChamp(colonne); }
Variant VuePostgres::ValeurColonne(std::wstring const& colonne) const { return requete->ValeurChamp(colonne); }
void VuePostgres::LitColonne(int colonne, Variant& valeur) const { requete->LitChamp(colonne, valeur); }
void VuePostgres::Premier() const { requete->First(); }
bool VuePostgres::EstFini() const { return requete->IsOver(); }
void VuePostgres::Suivant() const { requete->Next(); }
void VuePostgres::Precedent() const { requete->Prior(); }
void VuePostgres::DeplaceSur(int ligne) const { requete->DeplaceSur(ligne); }
bool VuePostgres::ColonneExiste(std::wstring const& colonne) const { return requete->ColonneExiste(colonne); }

}  // namespace zyl::bd
