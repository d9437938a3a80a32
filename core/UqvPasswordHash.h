#pragma once
// The stored forms of operator and administrator passwords.
//  - hashed (everything this program writes): "$pbkdf2-sha256$<iterations>$<salt>$<hash>", salt and
//    hash in Base64; PBKDF2 with SHA-256 and a random 16-byte salt per password. The letters a-z of the
//    password are folded to upper case first, so passwords compare ignoring the case of those letters;
//  - Base64 (older rows, flag bEncoded true, no "$" marker): the Base64 text of the password's UTF-8 bytes;
//  - plain (older rows, flag bEncoded false): the password itself.
#include <QString>

namespace qvpassword {
// The hashed form of a password (a-z folded).
QString Hash(const QString &password);
bool IsHashed(const QString &stored);
// True when the typed password is the stored one (ignoring the case of a-z).
bool Matches(const QString &typed, const QString &stored, bool bEncoded);
// The letters a-z of the text in upper case; nothing else changes.
QString FoldAsciiLetters(const QString &text);
// The iteration count of new hashes (tests lower it to save time); stored hashes keep their own.
int Iterations();
void SetIterations(int iterations);
} // namespace qvpassword
