#pragma once

#include <QString>

// The administrator lock in front of the configuration windows. The password is kept
// only as a salted PBKDF2 hash of its upper-case form, so neither the preference nor
// memory holds it in a readable or reversible form.
namespace core {

// The characters of a password that the stored form keeps; the field in which the
// password is set takes no more.
inline constexpr int kAdminPasswordLength = 16;

// A correct password was entered in this run; it lasts until the program ends, also
// across repeated starts.
extern bool gAdminGiven;

// True when the user may open a configuration window: at once when a password was given
// in this run or none is set (gAdminPW empty); otherwise after asking for it in a masked
// box (texts 512, 513). The entry counts when it is not empty and, in upper case, is the
// password or the master code of the settings file. A wrong entry shows text 515 titled
// text 514 and gives False; Cancel gives False without a message.
bool CheckAdminPassword();

// The stored form of a password: the password without blanks at its ends, cut to its first 16
// characters, trimmed again, upper-cased and hashed with a new random salt:
// "pbkdf2-sha256$<iterations>$<salt>$<hash>" (salt and hash in Base64). An empty
// password gives "" (no lock).
QString EncodeAdminPW(const QString& Password);

// The value of gAdminPW from the stored preference: the stored form, trimmed; "" when
// none is stored. (The password itself can't be recovered from it.)
QString DecodeAdminPW(const QString& Stored);

// True when entry, compared in upper case, is the password that the stored form was
// made of. The entry is read as the stored form keeps a password: without blanks at its ends,
// its first 16 characters, without the blanks the cut leaves at their end; so a password is
// accepted as it was typed when it was set. A stored value that is not of the form above
// matches nothing.
bool AdminPasswordMatches(const QString& entry, const QString& stored);

// Clears gAdminGiven.
void resetAdminLock();

}  // namespace core
