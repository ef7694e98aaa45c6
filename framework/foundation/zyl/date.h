// The calendar date of the suite: a day, month and year on the proleptic
// Gregorian calendar, always kept normalised (an impossible day or month
// carries into the next ones instead of being refused), with the text forms
// the rest of the system writes and reads back:
//   display      DD/MM/YYYY (the separator can be changed for one date)
//   SQL          'YYYY-MM-DD'
//   interchange  YYMMDD
//   long         "vendredi 5 janvier 2024"
// "Today" is the local date of the suite's clock, which tests can hold.
// The calendar covers the years 1400 to 9999: a date that would normalise
// outside them throws except::MauvaisFormatDate.
#pragma once

#include <iosfwd>
#include <string>

#include "zyl/gere_flux.h"

namespace zyl {

class date : public virtual gere_flux {
 public:
  // The month argument of the constructor from day, month and year. Any int
  // is accepted: months outside 1..12 carry into the year.
  enum TypeMois : int {
    Janvier = 1,
    Fevrier,
    Mars,
    Avril,
    Mai,
    Juin,
    Juillet,
    Aout,
    Septembre,
    Octobre,
    Novembre,
    Decembre
  };

  // Inserted into a wide output stream, sets the separator of the next date
  // written to any stream; writing a date puts it back to '/'.
  struct separe {
    explicit separe(wchar_t c) : caractere(c) {}
    wchar_t caractere;
  };

  // Today's local date.
  date();
  // The packed form: bits 31-24 the day, 23-16 the month, 15-0 the year.
  explicit date(unsigned packe);
  date(int jour, TypeMois mois, int annee);
  // Empty text gives today; any other text is read as FromStream reads it
  // (throws except::MauvaisFormatDate when it is not a date).
  explicit date(std::wstring const& texte);
  date(date const&) = default;
  date& operator=(date const&) = default;
  virtual ~date() = default;

  int getJour() const { return jour; }
  int getMois() const { return mois; }
  int getAnnee() const { return annee; }
  // 0 = Sunday ... 6 = Saturday.
  int getJourSemaine() const { return jourSemaine; }
  bool EstValide() const { return valide; }

  // Sets the date to today's local date.
  void Maintenant();
  // Carries out-of-range fields and recomputes the day of the week.
  void Normalise();
  void From32bits(unsigned packe);
  unsigned To32bits() const;
  // Normalises, then true unless the date is a Sunday (public holidays are
  // not considered).
  bool EstOuvrable();

  date& operator+=(int jours);
  date operator+(int jours) const;
  date& operator++();
  date& operator--();
  // Adding a date to a date has no meaning: the date is left unchanged.
  date& operator+=(date const&);

  bool operator==(date const& autre) const;
  bool operator!=(date const& autre) const { return !(*this == autre); }
  bool operator<(date const& autre) const;

  date DebutDuMois() const;
  date FinDuMois() const;
  // The Monday and the Sunday of this date's week (weeks run Monday to
  // Sunday).
  date DebutDeLaSemaine() const;
  date FinDeLaSemaine() const;

  // 'YYYY-MM-DD' (quotes included), or null for a date marked not valid.
  std::wstring PourSQL() const;
  // YYMMDD, or null for a date marked not valid.
  std::wstring PourDispor() const;
  // DD/MM/YYYY with the current display separator (the stream's fill
  // character is left at '0').
  std::wostream& ToStream(std::wostream& flux) const override;
  // Reads DD/MM/YYYY or YYYY-MM-DD ('/' and '-' mixed freely) up to the
  // first blank, which is consumed. Nothing to read leaves the date as it
  // is; anything else that is not a date throws except::MauvaisFormatDate.
  std::wistream& FromStream(std::wistream& flux) override;
  std::wstring ToString() const;
  // "vendredi 5 janvier 2024".
  std::wstring LongDate() const;
  // "janvier" ... "décembre".
  std::wstring getMoisEnLettre() const;

  // Relative to today's local date.
  static date Aujourdhui();
  static date Hier();
  static date DebutSemaine();
  static date FinSemaine();
  static date DebutSemainePrecedente();
  static date FinSemainePrecedente();
  static date DebutMois();
  static date FinMois();
  static date DebutMoisPrecedent();
  static date FinMoisPrecedent();
  static date DebutAnnee();
  static date FinAnnee();
  static date DebutAnneePrecedente();
  static date FinAnneePrecedente();

 protected:
  // Replaces the fields by the calendar date that a possibly out-of-range
  // day, month and year denote; texte names the input in the error thrown
  // when that date is outside the calendar.
  void normaliseDepuis(long long j, long long m, long long a, std::wstring const& texte);

  int jour;
  int jourSemaine;
  int annee;
  int mois;
  bool valide;
};

// Sets the display separator of the next date written; writes nothing.
std::wostream& operator<<(std::wostream& flux, date::separe const& separateur);

}  // namespace zyl
