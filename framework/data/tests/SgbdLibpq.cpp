/*
 * Wraps a libpq connection behind the Sgbd interface. Connecte opens conn_ from the stored
 * keyword/value pairs, and the queries need it to have run first. ExecSQL and OpenSQL pass the
 * text through AvecIsolement, send it as UTF-8 and read messages back as UTF-16. OpenSQL copies
 * every row into an in-memory view through valeur. Each PGresult is owned by a unique_ptr, so
 * PQclear runs on the throwing path as well. Deconnecte, also called by the destructor, resets
 * conn_ to null, so a second call finishes nothing.
 */
#include "SgbdLibpq.h"

#include <libpq-fe.h>

#include <memory>

#include "zyl/test/VueMemoire.h"
#include "zyl/except.h"
#include "zyl/textes.h"

namespace zyl::test {

namespace {

using Resultat = std::unique_ptr<PGresult, decltype(&PQclear)>;

// Type oids of the catalogue.
constexpr Oid BOOLOID = 16;
constexpr Oid INT8OID = 20;
constexpr Oid INT2OID = 21;
constexpr Oid INT4OID = 23;

// The NULL test comes first; otherwise a NULL cell would be read as the empty text libpq gives for
// it. The three integer widths are all read as long long, so a smallint 5 and a bigint 5 give the
// same Variant. A boolean is true only for "t", and any other type stays text decoded from UTF-8.
Variant valeur(PGresult* r, int ligne, int colonne) {
  if (PQgetisnull(r, ligne, colonne)) return Variant();
  std::string const texte = PQgetvalue(r, ligne, colonne);
  switch (PQftype(r, colonne)) {
    case INT2OID:
    case INT4OID:
    case INT8OID:
      return Variant(std::stoll(texte));
    case BOOLOID:
      return Variant(texte == "t");
    default:
      return Variant(toUtf16(texte));
  }
}

}  // namespace

// The base gets the name "test" and empty or zero connection details; only parametres_ is used to
// connect.
SgbdLibpq::SgbdLibpq(Parametres parametres)
    : Sgbd(L"test", L"", L"", 0, L"", L""), parametres_(std::move(parametres)) {}

SgbdLibpq::~SgbdLibpq() { Deconnecte(); }

// The application name is ignored. libpq reads both arrays up to their first null entry, hence the
// trailing nullptrs, and the pointers borrow from parametres_, which outlives the call.
void SgbdLibpq::Connecte(std::wstring const& application) {
  std::vector<char const*> cles;
  std::vector<char const*> valeurs;
  for (auto const& [k, v] : parametres_) {
    cles.push_back(k.c_str());
    valeurs.push_back(v.c_str());
  }
  cles.push_back(nullptr);
  valeurs.push_back(nullptr);
  conn_ = PQconnectdbParams(cles.data(), valeurs.data(), 0);
  // The message is read before Deconnecte frees the connection it lives in, so conn_ is null again
  // when the exception leaves.
  if (PQstatus(conn_) != CONNECTION_OK) {
    std::wstring const message = toUtf16(PQerrorMessage(conn_));
    Deconnecte();
    throw except::BDException(getNom(), message, L"");
  }
}

// The connection string is ignored; the stored parameters are used instead.
void SgbdLibpq::ConnecteChaine(std::wstring const&) { Connecte(L""); }

void SgbdLibpq::Deconnecte() {
  if (conn_ != nullptr) PQfinish(conn_);
  conn_ = nullptr;
}

void SgbdLibpq::ExecSQL(std::wstring const& texte) const {
  std::wstring const sql = AvecIsolement(texte);
  Resultat r(PQexec(conn_, toUtf8(sql).c_str()), &PQclear);
  // A query returning rows also counts as success here; its rows are dropped with the result.
  if (PQresultStatus(r.get()) != PGRES_COMMAND_OK && PQresultStatus(r.get()) != PGRES_TUPLES_OK) {
    throw except::BDException(getNom(), toUtf16(PQerrorMessage(conn_)), sql);
  }
}

boost::shared_ptr<bd::Vue> SgbdLibpq::OpenSQL(std::wstring const& texte) const {
  std::wstring const sql = AvecIsolement(texte);
  Resultat r(PQexec(conn_, toUtf8(sql).c_str()), &PQclear);
  // Only a result with rows is accepted, so a plain command sent here throws.
  if (PQresultStatus(r.get()) != PGRES_TUPLES_OK) {
    throw except::BDException(getNom(), toUtf16(PQerrorMessage(conn_)), sql);
  }
  std::vector<std::wstring> colonnes;
  for (int c = 0; c < PQnfields(r.get()); ++c) colonnes.push_back(toUtf16(PQfname(r.get(), c)));
  std::vector<VueMemoire::Ligne> lignes;
  for (int l = 0; l < PQntuples(r.get()); ++l) {
    VueMemoire::Ligne ligne;
    for (int c = 0; c < PQnfields(r.get()); ++c) ligne.push_back(valeur(r.get(), l, c));
    lignes.push_back(std::move(ligne));
  }
  return boost::shared_ptr<bd::Vue>(new VueMemoire(std::move(colonnes), std::move(lignes)));
}

std::wstring SgbdLibpq::EchappeChaine(std::wstring const& texte) {
  std::string const octets = toUtf8(texte);
  // 2n+1 bytes is the worst case libpq allows for, every byte doubled plus the terminator. The
  // count returned leaves the terminator out, so "l'an" (4 bytes) gets a 9-byte buffer and is
  // resized to the 5 bytes of "l''an".
  std::string echappe(octets.size() * 2 + 1, '\0');
  int erreur = 0;
  std::size_t const n = PQescapeStringConn(conn_, echappe.data(), octets.data(), octets.size(), &erreur);
  echappe.resize(n);
  return toUtf16(echappe);
}

}  // namespace zyl::test
