#pragma once
// Ini files in the Windows private-profile form, with the VCL TIniFile interface: DBAccount.ini,
// TriggerMap.ini, FieldMap.ini and the call-record format library data/hdgeshi.
//
// Reading follows the profile rules:
//  - a section starts with a line "[name]"; the name is the text up to the last ']', trimmed;
//  - "key = value": the key is the text before the first '=', the value the text after it, both trimmed of
//    blanks and tabs; a value enclosed in a pair of double or single quotes loses the quotes;
//  - section and key names compare ignoring case; when a section or a key stands twice, the first wins;
//  - lines beginning with ';' are comments; lines before the first section belong to no section; a line
//    without '=' names a key without a value (listed by ReadSection, read as the default);
//  - a missing or unreadable file reads as empty: every read gives its default.
// Every read sees the file as it is on disk at that moment (it is read again when it changed).
//
// Writing changes only the line concerned and keeps every other line (comments, order, spelling, the
// file's line ends; "\r\n" for a new file). A new key goes after the last key of its section, a new
// section at the end of the file. Each write is one locked read-modify-write with atomic replacement of
// the file; a failed write raises EIniFileException "Unable to write to <file>" and leaves the file as it
// was. Line breaks inside a written value are stored as blanks (a value is one line); a section or key
// name that cannot be stored (empty, a line break, '=' in a key, ']' in a section) raises
// EIniFileException.
//
// Encoding: UTF-8 files are read as UTF-8 (with or without a byte-order mark), UTF-16 files with their
// byte-order mark as UTF-16, anything else as GBK (legacy files). Written files are
// UTF-8 without a byte-order mark.
#include "platform/Exception.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

VEXO_DECLARE_EXCEPTION(EIniFileException, Exception);

class TIniFile {
public:
    explicit TIniFile(const QString &fileName);
    ~TIniFile();
    TIniFile(const TIniFile &) = delete;
    TIniFile &operator=(const TIniFile &) = delete;

    const QString &FileName() const { return m_fileName; }

    QString ReadString(const QString &section, const QString &ident, const QString &defaultValue);
    void WriteString(const QString &section, const QString &ident, const QString &value);
    // The value as a decimal integer, or hexadecimal with "0x" or "$"; the default when it is no integer.
    int ReadInteger(const QString &section, const QString &ident, int defaultValue);
    void WriteInteger(const QString &section, const QString &ident, int value);
    // Any non-zero integer reads as true; written as 1 or 0.
    bool ReadBool(const QString &section, const QString &ident, bool defaultValue);
    void WriteBool(const QString &section, const QString &ident, bool value);

    // The key names of a section, in file order, each once.
    QStringList ReadSection(const QString &section);
    // The section names, in file order, each once.
    QStringList ReadSections();
    // "key=value" for each key of ReadSection.
    QStringList ReadSectionValues(const QString &section);
    // Removes the section (every section of that name) with all its lines.
    void EraseSection(const QString &section);
    // Removes the key (every line of that key in the section).
    void DeleteKey(const QString &section, const QString &ident);
    // True when the section holds at least one key (as the VCL class answers).
    bool SectionExists(const QString &section);
    bool ValueExists(const QString &section, const QString &ident);

private:
    struct Content;
    void Refresh();
    void Modify(const std::function<bool(Content &)> &change);

    QString m_fileName;
    std::unique_ptr<Content> m_content;
};
