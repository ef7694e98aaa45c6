// The current user's registry, kept in one XML file.
//
// The file is $ZYL_REGISTRY when set, else $XDG_CONFIG_HOME/ZYL/registre.xml
// ($XDG_CONFIG_HOME defaulting to ~/.config). Keys are paths of names joined
// by '\' ("Software\Brenic\3.0\Chemins"); a key holds sub-keys and string
// values. Key and value names are compared ignoring case and keep the case
// they were created with.
//
// Each call reads the file afresh, so changes made by other processes are
// seen. Each change takes an exclusive lock on "<file>.lock", reads the file,
// applies the change and replaces the file at once, so two processes
// changing it together lose nothing. A new file gets mode 0600.
#pragma once

#include <string>
#include <vector>

#include "zylwin/except.h"

namespace zylwin {

struct HKEY__;
using HKEY = HKEY__*;
// The only hive there is.
inline HKEY const HKEY_CURRENT_USER = reinterpret_cast<HKEY>(0x80000001UL);

// Where the registry file is, from the environment.
std::wstring cheminRegistre();

}  // namespace zylwin

namespace vcl {

// A registry file that cannot be read or written, a change with no key
// open, or a root other than HKEY_CURRENT_USER.
class ERegistryException : public Exception {
 public:
  using Exception::Exception;
  ~ERegistryException() override;
};

// Accessor of the registry with an optional current key. A key path that
// begins with '\' starts at the root; any other path starts at the current
// key when one is open, else at the root. Empty parts of a path are skipped.
//
// The calls that answer bool answer false when the registry file cannot be
// read (a malformed file is never rewritten); the others throw
// ERegistryException then.
class TRegistry {
 public:
  // The registry of cheminRegistre(), read when used.
  TRegistry();
  // The registry kept in that file.
  explicit TRegistry(std::wstring fichier);
  ~TRegistry();

  zylwin::HKEY RootKey = zylwin::HKEY_CURRENT_USER;

  // Makes the key current; with canCreate, creates it (and the keys above)
  // when missing. False when it does not exist and was not created.
  bool OpenKey(const std::wstring& key, bool canCreate);
  bool OpenKeyReadOnly(const std::wstring& key);
  // Creates the key (and the keys above) if missing; the current key stays.
  // True when the key exists afterwards; throws when the file cannot be
  // written.
  bool CreateKey(const std::wstring& key);
  // Deletes the key with everything under it. False when it does not exist.
  bool DeleteKey(const std::wstring& key);
  bool KeyExists(const std::wstring& key);
  // No current key: false.
  bool HasSubKeys();
  void CloseKey();

  // Values of the current key.
  bool ValueExists(const std::wstring& name);
  // "" when the value does not exist.
  std::wstring ReadString(const std::wstring& name);
  // Creates or replaces the value; a current key deleted meanwhile by
  // another process is created again. Throws with no current key.
  void WriteString(const std::wstring& name, const std::wstring& value);
  bool DeleteValue(const std::wstring& name);

  // Names of the current key's sub-keys or values, in creation order; empty
  // with no current key.
  std::vector<std::wstring> GetKeyNames();
  std::vector<std::wstring> GetValueNames();

  // The current key's path as given ("Software\Brenic"), "" when none.
  std::wstring CurrentPath() const;
  // A non-null token while a key is open.
  zylwin::HKEY CurrentKey() const;
  const std::wstring& FileName() const { return fichier_; }

 private:
  std::vector<std::wstring> resous(const std::wstring& key) const;

  std::wstring fichier_;
  bool ouverte_ = false;
  std::vector<std::wstring> courante_;
};

}  // namespace vcl
