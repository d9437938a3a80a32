#pragma once
// How many characters a text column holds, one answer for both back ends. The SQLite table scripts declare
// the lengths ("JzStyle varchar(50)"); the PostgreSQL scripts declare the same columns as citext, which keeps
// none. A column whose database type keeps a length holds that many characters (TTableInfo reads it); one
// whose type keeps none holds what the SQLite table script declares for the same table and column. The
// scripts are read once, when a length is first asked for, from the resource folder's ScriptData/sqlite
// (Base64 of UTF-8 SQL, as the build writes them).
//
//     const int n = dblength::DeclaredTextLength("JzStyle", "JzStyle"); // 50; 0 = no length (text, memo)
//
// Threads: any thread may ask.
#include <QHash>
#include <QString>

namespace dblength {

// table → column → characters, names in lower case.
using TDeclaredLengths = QHash<QString, QHash<QString, int>>;

// The declared length of a text column of the program's schema; 0 when the scripts give it none.
int DeclaredTextLength(const QString &table, const QString &column);

// The text columns with a declared length ("varchar(n)", "nvarchar(n)", "char(n)") of the CREATE TABLE
// statements in a script.
TDeclaredLengths ParseDeclaredLengths(const QString &script);

// Puts other lengths in place of the scripts' (a test's own tables); an empty set reads the scripts again
// at the next question.
void SetDeclaredLengths(TDeclaredLengths lengths);

} // namespace dblength
