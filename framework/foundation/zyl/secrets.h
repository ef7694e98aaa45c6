// The suite's two secrets: the key of the parameter cipher and the salt of
// the senders' password digests.
//
// Each has a built-in default that the environment overrides:
//   ZYL_CLE_CHIFFREMENT  exactly 27 letters A to Z;
//   ZYL_SEL_MOTDEPASSE   30 printable ASCII characters, without blank,
//                        quote, apostrophe or backslash.
// A variable is read at the first use of its secret and kept for the
// process. A value of the wrong form makes that use (and every later one)
// throw except::ZYLException; the message names the variable, never the
// value. No secret is ever written to the log.
#pragma once

#include <string>

namespace zyl::secrets {

// The cipher key, one UTF-16 unit per letter.
std::u16string const& cleChiffrement();

// The password salt.
std::string const& selMotDePasse();

// The digest stored for a sender's password: MD5 of the UTF-8 bytes of the
// salt immediately followed by the password, as 32 lower-case hexadecimal
// digits. The only form of a password that may reach SQL.
std::wstring empreinteMotDePasse(std::wstring const& motDePasse);

// Tests only: forgets what was read, so the next use reads the environment
// again.
void reinitialisePourTest();

}  // namespace zyl::secrets
