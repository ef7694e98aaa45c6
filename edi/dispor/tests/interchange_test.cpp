// Whole DISPOR interchanges of closed notes, as the seed's demo sender: the
// file kept beside the tests byte for byte, an independent reading of every
// element back to its source, the bytes themselves, and the segments of one
// note case by case.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "NotesCloturees.h"
#include "zyl/money.h"
#include "zyl/test/JournalDeTest.h"

namespace zyl::test::dispor {
namespace {

// Tests that closed notes, put through the fixture's genere, come out as whole DISPOR
// interchanges, checked four ways: byte for byte against the file kept in the source tree, by
// reading each element back to its source with litEdifact, by raw byte layout, and by the slice of
// one note. Interchange adds only NomTransporteur, a scoped change of the carrier's name in the
// settings table. UneNote builds one note in memory from defaults plus overrides and returns the
// segments from its RFF up to the closing UNS. Log checks go through JournalDeTest, with DEBUG
// lines filtered out by horsDebug.
class Interchange : public AvecNotesCloturees<Interchange> {
 protected:
  // The carrier's name in the settings while the object lives.
  class NomTransporteur {
   public:
    explicit NomTransporteur(std::string const& nom) { change(nom); }
    // Restores "Transports Démo", the name the kept file and the NAD+FW checks of the other tests
    // expect.
    ~NomTransporteur() { change("Transports Démo"); }

   private:
    // Every settings row whose key is 'nom' takes the new value, which is passed through litteral
    // rather than pasted into the statement raw.
    static void change(std::string const& nom) {
      execute("UPDATE parametres SET valeur = " + litteral(nom) + " WHERE cle = 'nom'");
    }
  };
};

std::string attendu() {
  // The expected file is located through the environment, and a missing variable throws so the
  // test fails with that message rather than reading a wrong path.
  char const* source = std::getenv("ZYL_SOURCE_DIR");
  if (source == nullptr) throw std::runtime_error("ZYL_SOURCE_DIR is not set");
  return litFichier(std::filesystem::path(source) / "edi/dispor/tests/attendu.edi");
}

std::wstring wide(std::filesystem::path const& chemin) { return chemin.wstring(); }

// The log lines above DEBUG (which carries every statement sent).
std::vector<std::wstring> horsDebug(JournalDeTest const& journal) {
  std::vector<std::wstring> lignes;
  for (std::wstring const& l : journal.lignes()) {
    // rfind at position 0 is a prefix test: only lines that start with "DEBUG " are dropped.
    if (l.rfind(L"DEBUG ", 0) != 0) lignes.push_back(l);
  }
  return lignes;
}

// "1,050" back to 1050 grams, "125,50" back to 12550 hundredths.
long long entierDe(std::string const& texte, int decimales) {
  // Without a comma, substr(0, npos) takes the whole text and the fraction "" is padded to zeros:
  // "2" with 3 decimals gives 2000.
  std::size_t const virgule = texte.find(',');
  std::string fraction = virgule == std::string::npos ? "" : texte.substr(virgule + 1);
  // More decimals than the source allows returns -1, which never equals the non-negative amounts
  // and weights compared against it.
  if (fraction.size() > static_cast<std::size_t>(decimales)) return -1;
  // Pads on the right, so "1,5" with 3 decimals becomes 1*1000 + 500 = 1500 grams.
  fraction.resize(static_cast<std::size_t>(decimales), '0');
  return std::stoll(texte.substr(0, virgule)) * static_cast<long long>(std::pow(10, decimales)) + std::stoll(fraction);
}

// Cuts to two bytes before upper-casing: "bel" gives "BE", while "f" and "" stay one and zero
// letters long.
std::string majuscules2(std::string const& pays) {
  std::string r = pays.substr(0, 2);
  std::transform(r.begin(), r.end(), r.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return r;
}

// The elements of a NAD segment's address, from the source address.
Segment nad(std::string const& qualifiant, Adresse const& a) {
  // The first line is always an element, even empty, and later lines only when filled, so an empty
  // ligne1 with ligne3 "BAT C" gives the components "" and "BAT C".
  std::vector<std::string> rue = {a.ligne1};
  for (std::string const* l : {&a.ligne2, &a.ligne3, &a.ligne4}) {
    if (!l->empty()) rue.push_back(*l);
  }
  // Element order: qualifier, two empty elements, name, street components, city, empty, postcode,
  // country.
  return {{"NAD"}, {qualifiant}, {""}, {""}, {a.nom}, rue, {a.ville}, {""}, {a.codepostal}, {majuscules2(a.pays)}};
}

TEST_F(Interchange, TwoGroupsGiveTheFileKeptBesideTheTests) {
  JournalDeTest journal;
  auto const fichier = genere(deuxGroupes());
  std::string const ecrit = litFichier(fichier);
  EXPECT_EQ(ecrit, attendu()) << "written:\n" << ecrit;
  EXPECT_EQ(horsDebug(journal), std::vector<std::wstring>{L"INFO Génération du fichier dispor " + wide(fichier)});
  // A successful run leaves no provisional file under the old ".tmp" name.
  EXPECT_FALSE(std::filesystem::exists(fichier.string() + ".tmp"));
}

TEST_F(Interchange, AnIndependentReadingFindsEverySourceValue) {
  // Skipped rather than failed when programmeDisponible finds no python3.
  if (!programmeDisponible("python3")) GTEST_SKIP() << "python3 is not installed";
  Segments const s = litEdifact(genere(deuxGroupes()));
  ASSERT_GE(s.size(), 2u);
  EXPECT_EQ(s.front(), (Segment{{"UNB"}, {"UNOC", "1"}, {"EXPDEMO001"}, {"TRDEMO"}, {"261214", "1705"}, {"J0000042"}}));
  EXPECT_EQ(s.back(), (Segment{{"UNZ"}, {"2"}, {"J0000042"}}));

  // The messages in key order: group (2, 10), then group (4, 11).
  std::vector<std::vector<int>> const groupes = {{101, 102}, {103, 104}};
  // Index 0 is UNB; i then walks the segments in file order across both groups.
  std::size_t i = 1;
  for (std::vector<int> const& ids : groupes) {
    // A message's reference is the lot number of its group's first note.
    std::string const lot = note(ids.front()).numerolot;
    ASSERT_LT(i, s.size());
    // debut keeps the UNH position so the UNT count can be checked at the end.
    std::size_t const debut = i;
    ASSERT_EQ(s[i], (Segment{{"UNH"}, {lot}, {"DISPOR", "3", "2", "GT", "GTF110"}}));
    EXPECT_EQ(s[++i], (Segment{{"BGM"}, {""}, {lot}}));
    EXPECT_EQ(s[++i], (Segment{{"TSR"}, {""}, {"D"}, {"1"}}));
    EXPECT_EQ(s[++i], (Segment{{"CAG"}, {"P"}, {"V"}, {""}, {""}, {""}, {""}, {"CTR-DEMO-0001"}}));
    EXPECT_EQ(s[++i], (Segment{{"NAD"}, {"CO"}, {"EXPDEMO001"}, {""}, {"Démo Expéditions"}}));
    EXPECT_EQ(s[++i], (Segment{{"DTM"}, {"DEP"}, {"261214"}}));
    EXPECT_EQ(s[++i], (Segment{{"NAD"}, {"FW"}, {"TRDEMO"}, {""}, {"Transports Démo"}}));
    // The group summary of goods; a note whose own goods text equals it gets no GDS of its own.
    std::string const resume = ids.front() == 101 ? "Textile, Vaisselle" : "Pièces détachées";
    EXPECT_EQ(s[++i], (Segment{{"GDS"}, {"G"}, {resume}}));
    EXPECT_EQ(s[++i], (Segment{{"TDT"}, {""}, {""}, {""}, {"3"}}));
    EXPECT_EQ(s[++i], (Segment{{"UNS"}, {"D"}}));
    ++i;

    for (int id : ids) {
      Note const& n = note(id);
      Adresse const& destinataire = adresse(n.destination);
      SCOPED_TRACE(n.numero);
      // Guards the six segments every note has before s[i] is read, so a short file fails here
      // instead of indexing past the end.
      ASSERT_LT(i + 5, s.size());
      EXPECT_EQ(s[i++], (Segment{{"RFF"}, {"SEN"}, {n.numero}}));
      EXPECT_EQ(s[i++], (Segment{{"GID"}, {""}, {std::to_string(n.colis.size()), "23"}}));
      long long total = 0;
      // Each parcel counts with its measured weight when there is one, else its declared weight.
      for (Colis const& c : n.colis) total += c.poidsconstate.value_or(c.poidsdeclare);
      ASSERT_EQ(s[i].size(), 3u);
      EXPECT_EQ(s[i][1], std::vector<std::string>{"CGW"});
      EXPECT_EQ(entierDe(s[i++][2].at(0), 3), total);
      EXPECT_EQ(s[i++], nad("OS", adresse(n.expedition)));
      EXPECT_EQ(s[i++], nad("CN", destinataire));
      if (!destinataire.telephone.empty()) {
        EXPECT_EQ(s[i++], (Segment{{"CTA"}, {""}, {destinataire.nom}, {destinataire.telephone, "TE"}}));
      }
      if (n.portdu) {
        EXPECT_EQ(s[i++], (Segment{{"CAG"}, {"P"}, {"V"}, {""}, {""}, {""}, {""}, {"CTR-DEMO-0001"}}));
      }
      // Amounts in hundredths with their qualifiers; a zero amount writes no VAL segment.
      for (auto const& [montant, qualifiant] :
           {std::pair{n.contreremboursement, "RE"}, std::pair{n.valeurdeclaree, "DE"}}) {
        if (montant == 0) continue;
        ASSERT_EQ(s[i].size(), 3u);
        EXPECT_EQ(s[i][0], std::vector<std::string>{"VAL"});
        EXPECT_EQ(s[i][1], std::vector<std::string>{qualifiant});
        EXPECT_EQ(s[i][2].at(1), "EUR");
        EXPECT_EQ(entierDe(s[i++][2].at(0), 2), montant);
      }
      // Express writes no TSR, Rapide 2, Normal 3, and anything else, an absent regime included,
      // 4.
      std::string const regime = n.regime.value_or("");
      if (regime != "Express") {
        EXPECT_EQ(s[i++], (Segment{{"TSR"}, {""}, {"D"}, {regime == "Rapide" ? "2" : regime == "Normal" ? "3" : "4"}}));
      }
      if (n.instructions) {
        EXPECT_EQ(s[i++], (Segment{{"TXT"}, {"DEL"}, {*n.instructions}}));
      }
      if (n.message) {
        EXPECT_EQ(s[i++], (Segment{{"TXT"}, {"REM"}, {*n.message}}));
      }
      // The note's goods, distinct and sorted, unless they are the summary.
      std::vector<std::string> marchandises;
      // Goods are made distinct and sorted before joining with ", ", so {"Vaisselle", "Textile",
      // "Textile"} gives "Textile, Vaisselle".
      for (Colis const& c : n.colis) marchandises.push_back(c.marchandise);
      std::sort(marchandises.begin(), marchandises.end());
      marchandises.erase(std::unique(marchandises.begin(), marchandises.end()), marchandises.end());
      std::string texte;
      for (std::string const& m : marchandises) texte += (texte.empty() ? "" : ", ") + m;
      if (texte != resume) {
        EXPECT_EQ(s[i++], (Segment{{"GDS"}, {"G"}, {texte}}));
      }
      // GIN positions count from 1 within each note.
      int position = 0;
      for (Colis const& c : n.colis) {
        EXPECT_EQ(s[i++], (Segment{{"PCI"}, {"23"}, {""}}));
        EXPECT_EQ(s[i++], (Segment{{"GIN"}, {"BN"}, {c.numero}, {std::to_string(++position)}}));
        ASSERT_EQ(s[i].size(), 3u);
        EXPECT_EQ(s[i][1], std::vector<std::string>{"WT"});
        EXPECT_EQ(s[i][2].at(1), "KG");
        EXPECT_EQ(entierDe(s[i++][2].at(0), 3), c.poidsconstate.value_or(c.poidsdeclare));
      }
      EXPECT_EQ(s[i++], (Segment{{"DOC"}, {"150"}, {""}, {""}, {"ACG"}, {n.numero}}));
      EXPECT_EQ(s[i++], (Segment{{"DOC"}, {"WBL"}, {""}, {""}, {"ACG"}, {std::to_string(n.id)}}));
    }
    ASSERT_LT(i + 1, s.size());
    EXPECT_EQ(s[i++], (Segment{{"UNS"}, {"S"}}));
    // UNT counts the message's segments, itself included.
    EXPECT_EQ(s[i], (Segment{{"UNT"}, {std::to_string(i - debut + 1)}, {lot}}));
    ++i;
  }
  // After the last message only UNZ remains.
  EXPECT_EQ(i + 1, s.size());
}

TEST_F(Interchange, TheBytesAreLatin1WithCRLFAfterEverySegmentButTheLast) {
  auto const fichier = genere(deuxGroupes());
  std::string const octets = litFichier(fichier);
  EXPECT_NE(octets.find("NAD+CN+++H\xE9l\xE8ne Martin+"), std::string::npos);
  if (programmeDisponible("iconv")) {
    int code = -1;
    std::string const utf8 = lance({"iconv", "-f", "ISO-8859-1", "-t", "UTF-8", fichier.string()}, &code);
    EXPECT_EQ(code, 0);
    EXPECT_NE(utf8.find("NAD+CN+++Hélène Martin+5 PLACE BELLECOUR+LYON++69002+FR'"), std::string::npos);
  }
  // Every line but the last ends with a terminator and CR LF; no other line
  // end; the file ends right after UNZ's terminator.
  std::size_t lignes = 0;
  std::size_t debut = 0;
  // Each '\n' must follow a terminator and CR; the ASSERT keeps fin - 2 from reaching before the
  // line's start.
  for (std::size_t fin; (fin = octets.find('\n', debut)) != std::string::npos; debut = fin + 1) {
    ASSERT_GE(fin, debut + 2);
    EXPECT_EQ(octets.substr(fin - 2, 2), "'\r");
    ++lignes;
  }
  // As many CRs as LFs, so no CR stands anywhere but before a LF.
  EXPECT_EQ(std::count(octets.begin(), octets.end(), '\r'), static_cast<long>(lignes));
  EXPECT_EQ(octets.substr(0, 11), "UNA:+,? '\r\n");
  // After the loop, debut is past the last LF, so the rest must be exactly UNZ with no line end.
  EXPECT_EQ(octets.substr(debut), "UNZ+2+J0000042'");
  if (programmeDisponible("python3")) {
    // UNA plus N segments with no end after the last gives N LFs, the number of segments parsed.
    EXPECT_EQ(litEdifact(fichier).size(), lignes);  // UNA is not one
  }
}

TEST_F(Interchange, TheSingleNoteExampleCounts25Segments) {
  std::string const octets = litFichier(genere(seule(201)));
  EXPECT_NE(octets.find("UNT+25+J0000051'"), std::string::npos) << octets;
  EXPECT_EQ(octets.find("VAL+"), std::string::npos);
  EXPECT_EQ(octets.find("TSR++D+2"), std::string::npos);
  EXPECT_EQ(octets.find("CTA+"), std::string::npos);
  // "UNZ+1+J0000051'" is 15 bytes, so finding it at size - 15 means it ends the file.
  EXPECT_EQ(octets.find("UNZ+1+J0000051'"), octets.size() - 15);
}

TEST_F(Interchange, SmallAmountsAreWrittenAndCounted) {
  std::string const remboursement = litFichier(genere(seule(202)));
  // 50 hundredths are written "0,50" with the unit's zero kept.
  EXPECT_NE(remboursement.find("'\r\nVAL+RE+0,50:EUR'\r\n"), std::string::npos) << remboursement;
  EXPECT_NE(remboursement.find("UNT+26+J0000052'"), std::string::npos);
  std::string const valeur = litFichier(genere(seule(203)));
  // One hundredth is written "0,01".
  EXPECT_NE(valeur.find("'\r\nVAL+DE+0,01:EUR'\r\n"), std::string::npos) << valeur;
  EXPECT_EQ(valeur.find("VAL+RE"), std::string::npos);
  EXPECT_NE(valeur.find("UNT+26+J0000053'"), std::string::npos);
}

TEST_F(Interchange, EveryValueIsReleasedOnce) {
  // The carrier's settings are values like any other.
  std::string const octets = [&] {
    NomTransporteur nom("A+B");
    return litFichier(genere(deuxGroupes()));
  }();
  EXPECT_NE(octets.find("'\r\nNAD+FW+TRDEMO++A?+B'\r\n"), std::string::npos);
  EXPECT_NE(octets.find("NAD+CN+++L?'ATELIER?: BOIS?+FER ??+8 RUE DU PORT+"), std::string::npos);
  EXPECT_NE(octets.find("CTA++L?'ATELIER?: BOIS?+FER ??+?+33 491000000:TE'"), std::string::npos);
  EXPECT_NE(octets.find("TXT+DEL+Sonner?: 2 fois'"), std::string::npos);
  EXPECT_NE(octets.find("TXT+REM+Rappeler?"
                        "?'"),
            std::string::npos);
  EXPECT_EQ(octets.find("????"), std::string::npos);
}

TEST_F(Interchange, CharactersOutsideLatin1AreReplacedWithOneWarning) {
  JournalDeTest journal;
  auto const fichier = genere(seule(204));
  std::string const octets = litFichier(fichier);
  EXPECT_NE(octets.find("NAD+CN+++Dvor\xE1k+N\xE1m. M\xEDru 1+PRAHA++12000+CZ'"), std::string::npos) << octets;
  EXPECT_NE(octets.find("TXT+DEL+Payer 5 . \xE0 la livraison'"), std::string::npos);
  // One warning for the whole file, naming the note whose values were replaced.
  EXPECT_EQ(horsDebug(journal),
            (std::vector<std::wstring>{L"INFO Génération du fichier dispor " + wide(fichier),
                                       L"ATTENTION Caractères hors ISO 8859-1 remplacés dans le fichier "
                                       L"DISPOR " +
                                           wide(fichier) + L" : lettres de voiture L0000204"}));
}

TEST_F(Interchange, TheWarningNamesTheNotesOfTheGoodsAndTheCarrier) {
  JournalDeTest journal;
  auto const fichier = [&] {
    NomTransporteur nom("Łódź Trans");
    return genere(seule(205));
  }();
  std::string const octets = litFichier(fichier);
  EXPECT_NE(octets.find("'\r\nNAD+FW+TRDEMO++.\xF3"
                        "dz Trans'\r\n"),
            std::string::npos)
      << octets;
  EXPECT_NE(octets.find("'\r\nGDS+G+.ufs frais'\r\n"), std::string::npos);
  // The note's goods are the summary: no GDS of its own.
  EXPECT_EQ(octets.find("GDS+G+", octets.find("RFF+SEN+")), std::string::npos);
  EXPECT_EQ(horsDebug(journal),
            (std::vector<std::wstring>{L"INFO Génération du fichier dispor " + wide(fichier),
                                       L"ATTENTION Caractères hors ISO 8859-1 remplacés dans le fichier DISPOR " +
                                           wide(fichier) + L" : lettres de voiture L0000205 ; transporteur"}));
}

// Notes built in memory (nothing of theirs in the database: no parcels, an
// empty goods summary), one per case, for the segments of a note.
class UneNote : public AvecNotesCloturees<UneNote> {
 protected:
  // A note with no database row behind it: every field the generation reads gets a default here,
  // and callers override only what a case needs.
  boost::shared_ptr<bavrin::lv> nouvelle(std::vector<std::pair<std::wstring, Variant>> const& champs) const {
    auto n = boost::make_shared<bavrin::lv>(sgbd_, false);
    std::vector<std::pair<std::wstring, Variant>> valeurs = {
        {L"id", Variant(900001)},
        {L"numero", Variant(L"L9")},
        {L"numerolot", Variant(L"J9")},
        {L"datecloture", Variant(datetime(date(14, date::Decembre, 2026), time(16, 30, 0)))},
        {L"nbcolis", Variant(0)},
        {L"poidstotal", Variant(0)},
        {L"portdu", Variant(false)},
        {L"contreremboursement", Variant(money(0LL))},
        {L"valeurdeclaree", Variant(money(0LL))},
        {L"regime", Variant(L"Express")},
        {L"instructions", Variant(L"")},
        {L"message", Variant(L"")},
        {L"marchandises", Variant(L"")},
        {L"destinataire_telephone", Variant(L"")},
    };
    // Sender and addressee get the same address, so NAD+OS and NAD+CN differ only by qualifier
    // unless a case overrides one side.
    for (std::wstring const prefixe : {L"expediteur_", L"destinataire_"}) {
      valeurs.insert(valeurs.end(), {{prefixe + L"nom", Variant(L"NOM")},
                                     {prefixe + L"ligne1", Variant(L"L1")},
                                     {prefixe + L"ligne2", Variant(L"")},
                                     {prefixe + L"ligne3", Variant(L"")},
                                     {prefixe + L"ligne4", Variant(L"")},
                                     {prefixe + L"ville", Variant(L"LYON")},
                                     {prefixe + L"codepostal", Variant(L"69007")},
                                     {prefixe + L"pays", Variant(L"fr")}});
    }
    for (auto const& [nom, valeur] : valeurs) n->set(nom, valeur);
    // Overrides are set after the defaults, so each field named in champs is given its value last.
    for (auto const& [nom, valeur] : champs) n->set(nom, valeur);
    return n;
  }
  // The note's own segments: from RFF to the last DOC, CR LF kept.
  std::string segments(std::vector<std::pair<std::wstring, Variant>> const& champs) const {
    // One group keyed (1, 1) holding only this note; the slice runs from RFF to just before
    // "UNS+S'", so the last DOC keeps its CR LF.
    std::string const octets = litFichier(genere({{{1, 1}, {nouvelle(champs)}}}));
    std::size_t const debut = octets.find("RFF+SEN+");
    std::size_t const fin = octets.find("UNS+S'");
    if (debut == std::string::npos || fin == std::string::npos) throw std::runtime_error("no note in " + octets);
    return octets.substr(debut, fin - debut);
  }
};

// The regime comparison is exact: "express" in lower case falls to 4 like an unknown one.
TEST_F(UneNote, TheRegimeGivesTheTransportService) {
  struct Cas {
    wchar_t const* regime;
    char const* attendu;
  } const cas[] = {{L"Express", nullptr},     {L"Rapide", "TSR++D+2'"}, {L"Normal", "TSR++D+3'"},
                   {L"express", "TSR++D+4'"}, {L"", "TSR++D+4'"},       {L"Economique", "TSR++D+4'"}};
  for (Cas const& c : cas) {
    std::string const s = segments({{L"regime", Variant(c.regime)}});
    if (c.attendu == nullptr) {
      EXPECT_EQ(s.find("TSR"), std::string::npos) << s;
    } else {
      // Framing with "\n" and "\r\n" matches a whole segment, not a prefix of a longer one.
      EXPECT_NE(s.find(std::string("\n") + c.attendu + "\r\n"), std::string::npos) << s;
    }
  }
}

TEST_F(UneNote, OnlyFilledAddressLinesAreJoined) {
  struct Cas {
    wchar_t const *l1, *l2, *l3, *l4;
    char const* attendu;
  } const cas[] = {
      {L"12 RUE A", L"", L"", L"", "NAD+OS+++NOM+12 RUE A+LYON++69007+FR'"},
      {L"12 RUE A", L"", L"BAT C", L"", "NAD+OS+++NOM+12 RUE A:BAT C+LYON++69007+FR'"},
      {L"A", L"B", L"C", L"D", "NAD+OS+++NOM+A:B:C:D+LYON++69007+FR'"},
      {L"", L"", L"BAT C", L"", "NAD+OS+++NOM+:BAT C+LYON++69007+FR'"},
      {L"", L"", L"", L"", "NAD+OS+++NOM++LYON++69007+FR'"},
  };
  for (Cas const& c : cas) {
    std::string const s = segments({{L"expediteur_ligne1", Variant(c.l1)},
                                    {L"expediteur_ligne2", Variant(c.l2)},
                                    {L"expediteur_ligne3", Variant(c.l3)},
                                    {L"expediteur_ligne4", Variant(c.l4)}});
    EXPECT_NE(s.find(std::string("\n") + c.attendu + "\r\n"), std::string::npos) << s;
  }
}

TEST_F(UneNote, CountriesAreCutToTwoLettersThenUpperCased) {
  struct Cas {
    wchar_t const* pays;
    char const* attendu;
  } const cas[] = {
      {L"fr", "+69007+FR'"}, {L"BEL", "+69007+BE'"}, {L"bel", "+69007+BE'"}, {L"f", "+69007+F'"}, {L"", "+69007+'"}};
  for (Cas const& c : cas) {
    std::string const s = segments({{L"destinataire_pays", Variant(c.pays)}});
    EXPECT_NE(s.find(std::string("NAD+CN+++NOM+L1+LYON+") + c.attendu + "\r\n"), std::string::npos) << s;
  }
}

// Cuts count source characters before release: 34 N then "+" keeps 35 and becomes "?+"; the
// postcode keeps 9, the phone 512, instructions 70 ending in ":" as "?:", the message 70, goods
// 26.
TEST_F(UneNote, ValuesAreCutBeforeTheyAreReleased) {
  std::wstring const nom = std::wstring(34, L'N') + L"+XYZ";
  std::string const s = segments({{L"destinataire_nom", Variant(nom)},
                                  {L"destinataire_codepostal", Variant(L"1234567890AB")},
                                  {L"destinataire_telephone", Variant(std::wstring(600, L'7'))},
                                  {L"instructions", Variant(std::wstring(69, L'i') + L"::")},
                                  {L"message", Variant(std::wstring(80, L'm'))},
                                  {L"marchandises", Variant(std::wstring(30, L'g'))}});
  std::string const n35 = std::string(34, 'N') + "?+";
  EXPECT_NE(s.find("NAD+CN+++" + n35 + "+L1+LYON++123456789+FR'"), std::string::npos) << s;
  EXPECT_NE(s.find("CTA++" + n35 + "+" + std::string(512, '7') + ":TE'"), std::string::npos);
  EXPECT_NE(s.find("TXT+DEL+" + std::string(69, 'i') + "?:'"), std::string::npos);
  EXPECT_NE(s.find("TXT+REM+" + std::string(70, 'm') + "'"), std::string::npos);
  EXPECT_NE(s.find("GDS+G+" + std::string(26, 'g') + "'"), std::string::npos);
}

// With no parcels the weights are 0, and the Express regime, empty texts and empty goods leave out
// TSR, TXT and GDS.
TEST_F(UneNote, OptionalSegmentsFollowTheirFields) {
  std::string const s = segments({{L"portdu", Variant(true)},
                                  {L"contreremboursement", Variant(money(1LL))},
                                  {L"valeurdeclaree", Variant(money(120000LL))},
                                  {L"destinataire_telephone", Variant(L"0102030405")}});
  // The amounts 1 and 120000 hundredths give "0,01" and "1200", with no decimals when they are
  // zero.
  EXPECT_EQ(s,
            "RFF+SEN+L9'\r\nGID++0:23'\r\nMSE+CGW+0:KG'\r\nNAD+OS+++NOM+L1+LYON++69007+FR'\r\n"
            "NAD+CN+++NOM+L1+LYON++69007+FR'\r\nCTA++NOM+0102030405:TE'\r\nCAG+P+V+++++CTR-DEMO-0001'\r\n"
            "VAL+RE+0,01:EUR'\r\nVAL+DE+1200:EUR'\r\nDOC+150+++ACG+L9'\r\nDOC+WBL+++ACG+900001'\r\n");
}

}  // namespace
}  // namespace zyl::test::dispor
