// Test support: an import of the logged-in sender's parcels stopped before
// its commit, as a solmek whose workstation froze or was cut off. The
// file's rows go through the library's import on a connection of its own,
// inside the file's transaction, which stays open with all it holds until
// termine() commits it; the destructor rolls back what was not committed.
#pragma once

#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "zyl/test/Postgres.h"
#include "zyltest/DossierTemporaire.h"

namespace zyl::bd {
class Sgbd;
}

namespace zyl::test {

class ImportArrete {
 public:
  // A parcel of 1 kg for each consignee named, in 1 RUE, 75011 PARIS, from
  // the sender's own address (flow "Import expéditeur").
  ImportArrete(BaseDeTest const& base, std::vector<std::string> const& destinataires);
  // `lignes` parcels of 1 kg to the consignee of the note `idlv`, from its
  // sending address, on its flow and carriage: the rows group onto that
  // note while it is open and due.
  ImportArrete(BaseDeTest const& base, int idlv, int lignes);
  ~ImportArrete();
  ImportArrete(ImportArrete const&) = delete;
  ImportArrete& operator=(ImportArrete const&) = delete;

  // The rows imported (all, or the constructor threw).
  int lignes() const { return lignes_; }
  // Commits the file.
  void termine();

 private:
  void importe(BaseDeTest const& base, std::string const& colonnes, std::vector<std::string> const& lignes);

  DossierTemporaire dossier_{"import-arrete"};
  boost::shared_ptr<bd::Sgbd> sgbd_;
  int lignes_ = 0;
  bool fini_ = false;
};

}  // namespace zyl::test
