/*
 * Creates and verifies the stored form of passwords. Hash and Matches both go through Derive, so
 * case folding and key length are the same on each side. The iteration count and salt travel
 * inside the stored text, which lets hashes made with different counts be verified side by side.
 */
#include "core/UqvPasswordHash.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QStringList>
#include <atomic>

namespace {
const QString kMarker = QStringLiteral("$pbkdf2-sha256$");
constexpr int kSaltBytes = 16;
constexpr int kHashBytes = 32;
std::atomic<int> g_iterations{100000};

// Changing the folding, the encoding or the key length here would stop existing hashes from
// matching.
QByteArray Derive(const QString &password, const QByteArray &salt, int iterations)
{
    return QPasswordDigestor::deriveKeyPbkdf2(
        QCryptographicHash::Sha256, qvpassword::FoldAsciiLetters(password).toUtf8(), salt, iterations, kHashBytes);
}

// Differences are gathered over the whole length with no early exit, so the time taken doesn't
// show where the first mismatch lies.
bool SameBytes(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a.at(i) ^ b.at(i));
    return diff == 0;
}
} // namespace

namespace qvpassword {

QString FoldAsciiLetters(const QString &text)
{
    QString out = text;
    // For example 'c' (0x63) becomes 0x63 - 0x61 + 0x41 = 0x43, 'C', while 'é' and digits stay as
    // they are.
    for (QChar &c : out)
        if (c.unicode() >= u'a' && c.unicode() <= u'z')
            c = QChar(static_cast<char16_t>(c.unicode() - u'a' + u'A'));
    return out;
}

int Iterations()
{
    return g_iterations;
}

void SetIterations(int iterations)
{
    // Counts below 1 become 1, the smallest that Matches accepts in a stored hash.
    g_iterations = iterations < 1 ? 1 : iterations;
}

QString Hash(const QString &password)
{
    QByteArray salt(kSaltBytes, Qt::Uninitialized);
    // The buffer is filled as 16 / 4 = 4 words of 32 bits, so the salt size must stay a multiple
    // of 4.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(salt.data()), kSaltBytes / 4);
    // Read once, so the count written into the text is the one the hash was derived with.
    const int iterations = Iterations();
    const QByteArray hash = Derive(password, salt, iterations);
    return kMarker + QString::number(iterations) + QLatin1Char('$') + QString::fromLatin1(salt.toBase64()) +
           QLatin1Char('$') + QString::fromLatin1(hash.toBase64());
}

bool IsHashed(const QString &stored)
{
    return stored.trimmed().startsWith(kMarker);
}

bool Matches(const QString &typed, const QString &stored, bool bEncoded)
{
    const QString text = stored.trimmed();
    // The marker decides before bEncoded is looked at. Base64 has no '$', so what follows the
    // marker splits into exactly three parts: count, salt and hash; malformed text is a mismatch,
    // not an error.
    if (IsHashed(text)) {
        const QStringList parts = text.mid(kMarker.size()).split(QLatin1Char('$'));
        if (parts.size() != 3)
            return false;
        bool ok = false;
        const int iterations = parts.at(0).toInt(&ok);
        if (!ok || iterations < 1)
            return false;
        const QByteArray salt = QByteArray::fromBase64(parts.at(1).toLatin1());
        const QByteArray hash = QByteArray::fromBase64(parts.at(2).toLatin1());
        if (salt.isEmpty() || hash.size() != kHashBytes)
            return false;
        return SameBytes(Derive(typed, salt, iterations), hash);
    }
    const QString password = bEncoded ? QString::fromUtf8(QByteArray::fromBase64(text.toLatin1())) : text;
    return FoldAsciiLetters(typed) == FoldAsciiLetters(password);
}

} // namespace qvpassword
