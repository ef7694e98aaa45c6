#include "zyl/bavrin/attente.h"

#include "outils.h"
#include "zyl/bavrin/session.h"
#include "zyl/bd/Sgbd.h"
#include "zyl/bd/Vue.h"

namespace zyl::bavrin::attente {

namespace {

// The mark of an importing session of the logged-in sender, as SQL text.
std::wstring sqlMarque() { return L"'import expediteur ' || (" + session::instance().sqlIdExpediteur() + L")"; }

}  // namespace

std::wstring sqlDelai(std::wstring const& reglage, std::wstring const& parDefaut) {
  return L"COALESCE(NULLIF(current_setting('" + reglage + L"', true), ''), '" + parDefaut + L"')";
}

std::wstring sqlImportEnCours() {
  // The name is seen whatever role the other session logged in with; the
  // mark stands before the session's own name, which the server may cut.
  return L"EXISTS (SELECT 1 FROM pg_stat_activity WHERE datname = current_database() AND pid <> pg_backend_pid() "
         L"AND split_part(application_name, ' (', 1) = " +
         sqlMarque() + L")";
}

void annonceImport(bd::Sgbd const& base) {
  if (!base.EnTransaction()) return;
  base.ExecSQL(L"SELECT set_config('application_name', " + sqlMarque() +
               L" || ' (' || current_setting('application_name') || ')', true);");
}

bool depassee(except::ZYLException const& e) {
  auto const* const bd = dynamic_cast<except::BDException const*>(&e);
  return bd != nullptr && bd->getEtatSQL() == L"55P03";
}

Bornee::Bornee(boost::shared_ptr<bd::Sgbd> base) : base_(std::move(base)) {
  // Inside a transaction the bound lasts to its end; outside, for the
  // session, until it is put back.
  bool const local = base_->EnTransaction();
  auto const vue = base_->OpenSQL(L"SELECT current_setting('lock_timeout') AS avant, set_config('lock_timeout', " +
                                  sqlDelai(L"zyl.attente_verrous", L"10s") + L", " + (local ? L"true" : L"false") +
                                  L") AS borne, " + sqlImportEnCours() + L" AS import;");
  vue->Premier();
  import_ = vue->ValeurColonne(L"import").Booleen();
  if (!local) {
    avant_ = vue->ValeurColonne(L"avant").Chaine();
    remettre_ = true;
    // A link renewed during the work gets the bound too.
    base_->RetientReglage(L"lock_timeout", vue->ValeurColonne(L"borne").Chaine());
  }
}

Bornee::~Bornee() {
  if (!remettre_) return;
  try {
    base_->RetientReglage(L"lock_timeout", avant_);
    base_->ExecSQL(L"SELECT set_config('lock_timeout', " + outils::litteral(*base_, avant_) + L", false);");
  } catch (...) {
    // Logged by the connection; a link renewed since has the session's
    // own bound again.
  }
}

except::ZYLException Bornee::explication(std::wstring const& rien) const {
  std::wstring const message =
      import_ ? L"Un import de fichier de cet expéditeur est en cours et retient des lettres de voiture que cette "
                L"opération attend : " +
                    rien + L". Réessayez une fois l'import terminé."
              : L"Un autre poste retient des lettres de voiture que cette opération attend (son lien avec le "
                L"serveur est peut-être coupé) : " +
                    rien + L". Réessayez dans quelques minutes.";
  return except::ZYLException(L"Attente dépassée", message, L"");
}

}  // namespace zyl::bavrin::attente
