#include "core/admin_lock.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>

#include "core/program_preferences.h"
#include "core/settings_file.h"
#include "core/texts.h"
#include "platform/ui/prompts.h"

namespace core {

bool gAdminGiven = false;

namespace {

const QString kScheme = QStringLiteral("pbkdf2-sha256");
constexpr int kIterations = 120000;
// A stored count above this is not trusted: a crafted row could freeze the program.
constexpr int kMaxIterations = 1000000;
constexpr int kSaltBytes = 16;
constexpr int kHashBytes = 32;

// What the stored form keeps of a password, and what of an entry is compared with it: the text
// without blanks at its ends, cut to 16 characters, without the blanks the cut leaves at its
// end. The store and the check both take it, so a password is accepted as it was typed when it
// was set; what is typed beyond the 16th character was never part of the password.
QString storedPart(const QString& entry) {
    return entry.trimmed().left(kAdminPasswordLength).trimmed();
}

QByteArray derive(const QString& entry, const QByteArray& salt, int iterations) {
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, entry.toUpper().toUtf8(),
                                              salt, iterations, kHashBytes);
}

// Compares two byte strings in a time that does not depend on where they differ.
bool sameBytes(const QByteArray& a, const QByteArray& b) {
    if (a.size() != b.size())
        return false;
    unsigned char difference = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

bool isHashForm(const QString& stored) {
    return stored.startsWith(kScheme + QLatin1Char('$'));
}

bool matchesMasterCode(const QString& entry) {
    if (gMasterCode.isEmpty())
        return false;
    if (isHashForm(gMasterCode))
        return AdminPasswordMatches(entry, gMasterCode);
    return entry.toUpper() == gMasterCode.toUpper();
}

}  // namespace

QString EncodeAdminPW(const QString& Password) {
    const QString password = storedPart(Password);
    if (password.isEmpty())
        return {};
    QByteArray salt(kSaltBytes, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(salt.data()),
                                          kSaltBytes / static_cast<int>(sizeof(quint32)));
    const QByteArray hash = derive(password, salt, kIterations);
    return kScheme + QLatin1Char('$') + QString::number(kIterations) + QLatin1Char('$') +
           QString::fromLatin1(salt.toBase64()) + QLatin1Char('$') +
           QString::fromLatin1(hash.toBase64());
}

QString DecodeAdminPW(const QString& Stored) {
    return Stored.trimmed();
}

bool AdminPasswordMatches(const QString& entry, const QString& stored) {
    const QString part = storedPart(entry);
    if (part.isEmpty() || !isHashForm(stored))
        return false;
    const QStringList parts = stored.split(QLatin1Char('$'));
    if (parts.size() != 4)
        return false;
    bool ok = false;
    const int iterations = parts[1].toInt(&ok);
    if (!ok || iterations <= 0 || iterations > kMaxIterations)
        return false;
    const QByteArray salt = QByteArray::fromBase64(parts[2].toLatin1());
    const QByteArray expected = QByteArray::fromBase64(parts[3].toLatin1());
    if (salt.isEmpty() || expected.size() != kHashBytes)
        return false;
    return sameBytes(derive(part, salt, iterations), expected);
}

bool CheckAdminPassword() {
    if (gAdminGiven || gAdminPW.trimmed().isEmpty())
        return true;
    bool cancelled = false;
    QString entry;
    {
        ui::ModalPromptScope prompt;
        entry = ui::PasswordBox(LoadText(513), LoadText(512), {}, &cancelled);
    }
    if (cancelled)
        entry.clear();
    const bool matches =
        !entry.isEmpty() && (AdminPasswordMatches(entry, gAdminPW) || matchesMasterCode(entry));
    if (cancelled)
        return matches;
    if (matches) {
        gAdminGiven = true;
        return true;
    }
    ui::MsgBox(LoadText(515), ui::vbCritical, LoadText(514));
    return false;
}

void resetAdminLock() {
    gAdminGiven = false;
}

}  // namespace core
