// The exception family of the suite: every failure that the framework or a
// business library reports is one of these, thrown by value and caught as a
// const reference to ZYLException (or to a subclass). Callers show getTitre()
// as a title and getMessage() as the text.
//
// Building any member of the family writes exactly one ERREUR line to the log
// ("title : message", then " (debug)" when the debug text is not empty), as
// the last step of the ZYLException constructor, whether the object is thrown
// or not. Copies (as made by throw and rethrow) write nothing.
#pragma once

#include <cstdint>
#include <string>

namespace zyl::except {

class ZYLException {
 public:
  ZYLException(std::wstring const& titre, std::wstring const& message, std::wstring const& debug);
  ZYLException(ZYLException const&) = default;
  ZYLException& operator=(ZYLException const&) = default;

  // Writes the exception's line to the log at level ERREUR.
  virtual void loggue() const;
  // The texts, as NUL-terminated wide characters owned by the exception.
  virtual wchar_t const* getMessage() const;
  virtual wchar_t const* getTitre() const;
  virtual wchar_t const* getDebug() const;

  virtual ~ZYLException();

 protected:
  std::wstring titre;
  std::wstring message;
  std::wstring debug;
};

// Data that does not have the expected format. The message reads
// champ(type)=valeur; the log line carries champ, valeur and type joined as
// its debug text.
class MauvaisFormat : public ZYLException {
 public:
  // champ: what was being read (a field, a setting, a file); valeur: the
  // text found; type: the name of the expected format.
  MauvaisFormat(std::wstring const& champ, std::wstring const& valeur, std::wstring const& type);

  std::wstring const& getChamp() const { return champ; }
  std::wstring const& getValeur() const { return valeur; }
  std::wstring const& getType() const { return type; }

 private:
  std::wstring champ;
  std::wstring valeur;
  std::wstring type;
};

// A failed system call: takes the calling thread's last error code and the
// system's text for it. Thrown right after the failing call.
class ErreurWindows : public ZYLException {
 public:
  ErreurWindows();
  // The same for an error code already at hand.
  explicit ErreurWindows(std::uint32_t code);

  std::uint32_t getCode() const { return code; }

 private:
  std::uint32_t code;
};

// A database failure. base names the connection or the source that failed.
class BDException : public ZYLException {
 public:
  BDException(std::wstring const& base, std::wstring const& message, std::wstring const& debug);

  std::wstring const& getBase() const { return base; }
  // Title, " ' ", message, "(", base, ")": the debug text given to the
  // constructor is only in the log line.
  wchar_t const* getDebug() const override;

  // The five-character code of the server's error (SQLSTATE), when the
  // server answered with one: "40P01" for a deadlock, for instance. Empty
  // otherwise.
  std::wstring const& getEtatSQL() const { return etatSQL; }
  void setEtatSQL(std::wstring const& etat) { etatSQL = etat; }
  // The server's own sentence for that error, with its secrets masked:
  // 'column "poidtotal" does not exist'. Empty when the connector read
  // none (a failure of the link).
  std::wstring const& getMessageServeur() const { return messageServeur; }
  void setMessageServeur(std::wstring const& texte) { messageServeur = texte; }

 private:
  std::wstring base;
  std::wstring debugBase;
  std::wstring etatSQL;
  std::wstring messageServeur;
};

// A refused connection: message "Erreur de connexion " + message.
class ErreurLogin : public BDException {
 public:
  ErreurLogin(std::wstring const& base, std::wstring const& message);
};

// A business rule broken on one field: message 'message' sur le champ 'champ'.
class ErreurContrainteMetier : public ZYLException {
 public:
  ErreurContrainteMetier(std::wstring const& champ, std::wstring const& message, std::wstring const& debug);

  std::wstring const& GetChamp() const { return champ; }

 private:
  std::wstring champ;
};

// An impossible conversion of a Variant. Title and message never name the
// kinds; cible is the kind asked for, source the kind held.
class VariantException : public ZYLException {
 public:
  VariantException(std::wstring const& cible, std::wstring const& source);

  std::wstring const& getCible() const { return cible; }
  std::wstring const& getSource() const { return source; }

 private:
  std::wstring cible;
  std::wstring source;
};

// A text that cannot be read as a date; the thrower gives the three texts.
class MauvaisFormatDate : public ZYLException {
 public:
  MauvaisFormatDate(std::wstring const& titre, std::wstring const& message, std::wstring const& debug);
};

// A report definition file that cannot be opened. The log line carries the
// file name as message and debug text; the message then becomes
// "L'état " + file + " n'existe pas.".
class EtatInexistant : public ZYLException {
 public:
  explicit EtatInexistant(std::wstring const& fichier);

  std::wstring const& getFichier() const { return fichier; }

 private:
  std::wstring fichier;
};

// A report definition file that is there but cannot be read (no right to
// read it): the message "L'état " + file + " ne peut être lu : " + the
// system's reason + ".". Told apart from a file that is not there.
class EtatIllisible : public ZYLException {
 public:
  EtatIllisible(std::wstring const& fichier, std::wstring const& raison);

  std::wstring const& getFichier() const { return fichier; }

 private:
  std::wstring fichier;
};

// A printer name the machine does not know. The log line carries the name as
// message and debug text; the message then becomes
// "L'imprimante " + name + " n'existe pas sur ce système.".
class BadPrinter : public ZYLException {
 public:
  explicit BadPrinter(std::wstring const& imprimante);

  std::wstring const& getImprimante() const { return imprimante; }

 private:
  std::wstring imprimante;
};

}  // namespace zyl::except
