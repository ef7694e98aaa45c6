// Test support: points the process logger at a fresh file for the life of
// the object, at DEBUG level, and reads back the lines written since.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "zyltest/DossierTemporaire.h"

namespace zyl::test {

class JournalDeTest {
 public:
  JournalDeTest();
  // Sends the logger back to its silent default (no file).
  ~JournalDeTest();
  JournalDeTest(JournalDeTest const&) = delete;
  JournalDeTest& operator=(JournalDeTest const&) = delete;

  // The lines written since the logger started (its start line excluded),
  // decoded from ISO-8859-1, without their "[date] " prefix: "LEVEL text".
  std::vector<std::wstring> lignes() const;
  // Whether one line is exactly that text.
  bool contient(std::wstring const& ligne) const;
  // How many lines are exactly that text.
  int compte(std::wstring const& ligne) const;
  // The whole file as bytes, prefixes included.
  std::string brut() const;
  std::filesystem::path const& fichier() const { return fichier_; }

 private:
  std::vector<std::wstring> toutes() const;

  DossierTemporaire dossier_;
  std::filesystem::path fichier_;
  std::size_t debut_ = 0;
};

}  // namespace zyl::test
