/*
 * Reads and edits ini files through a parsed list of lines that is kept in memory between calls.
 * Reading methods first call Refresh, which reads the file again when its stamp has changed;
 * writing methods pass a change to Modify, which takes the file lock, re-reads the file, applies
 * the change and replaces the file atomically. Lines keep their raw text, so comments, blank lines
 * and untouched entries survive an edit. Section and key names are compared ignoring case, and
 * lookups use the first section of a given name.
 */
#include "platform/UqvIniFile.h"

#include "platform/UqvCodePage.h"
#include "platform/UqvFileStore.h"

#include <QStringDecoder>
#include <climits>
#include <vector>

namespace {

bool IsBlank(QChar c)
{
    const char16_t u = c.unicode();
    return u == ' ' || u == '\t' || u == '\r' || u == '\n' || u == '\v' || u == '\f' || u == 0x1A;
}

QString Trim(const QString &s)
{
    qsizetype from = 0, to = s.size();
    while (from < to && IsBlank(s[from]))
        ++from;
    while (to > from && IsBlank(s[to - 1]))
        --to;
    return s.mid(from, to - from);
}

bool SameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// One line of the file. `raw` is what gets written back; the other fields are derived from it by
// ParseLine, so an edit must build a new Line from its text and not just set `value`.
struct Line {
    enum Kind { Blank, Comment, Section, Entry, Other };
    QString raw;
    Kind kind = Blank;
    QString name;
    QString value;
    bool hasValue = false;
};

// Splits at the first '=', so "key = a=b" gives the name "key" and the value "a=b". A line without
// '=' is still an entry, with hasValue false. "=x" has no name and becomes Other: kept in the file
// but not found by lookups.
Line ParseLine(const QString &raw)
{
    Line line;
    line.raw = raw;
    const QString t = Trim(raw);
    if (t.isEmpty())
        return line;
    if (t.startsWith(QLatin1Char(';'))) {
        line.kind = Line::Comment;
        return line;
    }
    // The last ']' closes the header, so "[a]b] text" names the section "a]b". Without a ']' the
    // line falls through and is treated as an entry.
    const qsizetype close = t.lastIndexOf(QLatin1Char(']'));
    if (t.startsWith(QLatin1Char('[')) && close > 0) {
        line.kind = Line::Section;
        line.name = Trim(t.mid(1, close - 1));
        return line;
    }
    const qsizetype eq = t.indexOf(QLatin1Char('='));
    line.kind = Line::Entry;
    if (eq >= 0) {
        line.name = Trim(t.left(eq));
        line.value = Trim(t.mid(eq + 1));
        line.hasValue = true;
    } else {
        line.name = t;
    }
    if (line.name.isEmpty())
        line.kind = Line::Other;
    return line;
}

// Removes one pair of equal quotes. The length test keeps a lone quote character from counting as
// both ends.
QString Unquote(const QString &value)
{
    if (value.size() >= 2 && (value.front() == QLatin1Char('"') || value.front() == QLatin1Char('\'')) &&
        value.back() == value.front())
        return value.mid(1, value.size() - 2);
    return value;
}

// A byte order mark decides first. Without one, text that is valid UTF-8, which includes plain
// ASCII, is taken as such, and the rest is read as GBK.
QString DecodeFile(const QByteArray &bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    if (bytes.startsWith("\xFF\xFE"))
        return QStringDecoder(QStringDecoder::Utf16LE).decode(bytes.mid(2));
    if (bytes.startsWith("\xFE\xFF"))
        return QStringDecoder(QStringDecoder::Utf16BE).decode(bytes.mid(2));
    if (qvcodepage::IsValidUtf8(bytes))
        return QString::fromUtf8(bytes);
    return qvcodepage::Decode(bytes, qvcodepage::kGbk);
}

// Delphi's integer reading: optional sign, decimal, or hexadecimal after "$" or "0x".
bool ParseInteger(const QString &text, int &result)
{
    QString s = text;
    bool negative = false;
    if (s.startsWith(QLatin1Char('-')) || s.startsWith(QLatin1Char('+'))) {
        negative = s.front() == QLatin1Char('-');
        s.remove(0, 1);
    }
    bool ok = false;
    qint64 value = 0;
    if (s.startsWith(QLatin1Char('$')) || s.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        const QString digits = s.mid(s.startsWith(QLatin1Char('$')) ? 1 : 2);
        // Eight hex digits fill 32 bits. toUInt would accept a sign of its own, so a second sign
        // as in "-$-1" is refused here.
        if (digits.isEmpty() || digits.size() > 8 || digits.front() == QLatin1Char('+') ||
            digits.front() == QLatin1Char('-'))
            return false;
        // Hexadecimal text is taken as a bit pattern: "$FFFFFFFF" gives -1.
        const quint32 bits = digits.toUInt(&ok, 16);
        value = qint32(bits);
    } else {
        if (s.isEmpty() || !s.front().isDigit())
            return false;
        value = s.toLongLong(&ok, 10);
        // The negative range reaches one further: "-2147483648" is accepted, "2147483648" is not.
        if (ok && (value > qint64(INT_MAX) + (negative ? 1 : 0)))
            ok = false;
    }
    if (!ok)
        return false;
    result = int(negative ? -value : value);
    return true;
}

} // namespace

// The parsed file together with the bytes and the stamp it came from. While `loaded` is false, the
// next Refresh or Modify parses again whatever the stamp or bytes say.
struct TIniFile::Content {
    std::vector<Line> lines;
    QString eol = QStringLiteral("\r\n");
    QByteArray bytes; // what `lines` were read from
    qvstore::FileStamp stamp;
    bool loaded = false;

    void Parse(const QByteArray &fileBytes)
    {
        bytes = fileBytes;
        lines.clear();
        const QString text = DecodeFile(fileBytes);
        // One line ending serves the whole file: CRLF when the text has one or has no line break
        // at all, as in a new file, else LF. A file with mixed endings is therefore written back
        // with CRLF throughout.
        eol = text.contains(QLatin1String("\r\n")) || !text.contains(QLatin1Char('\n')) ? QStringLiteral("\r\n")
                                                                                        : QStringLiteral("\n");
        QStringList raw = text.split(QLatin1Char('\n'));
        // "a\nb\n" splits into "a", "b" and an empty piece. That piece is dropped because
        // Serialize ends each line with a line break, and keeping it would add a blank line at
        // each write.
        if (!raw.isEmpty() && raw.last().isEmpty())
            raw.removeLast();
        for (QString &r : raw) {
            if (r.endsWith(QLatin1Char('\r')))
                r.chop(1);
            lines.push_back(ParseLine(r));
        }
        loaded = true;
    }

    // Writes UTF-8 without a byte order mark, whatever encoding was read, so the first change to a
    // GBK or UTF-16 file converts the whole file.
    QByteArray Serialize() const
    {
        QString text;
        for (const Line &line : lines)
            text += line.raw + eol;
        return text.toUtf8();
    }

    // Index of the first header of the section, or -1.
    qsizetype FindSection(const QString &name) const
    {
        for (size_t i = 0; i < lines.size(); ++i) {
            if (lines[i].kind == Line::Section && SameName(lines[i].name, name))
                return qsizetype(i);
        }
        return -1;
    }

    // One past the last line of the section whose header is at `header`.
    qsizetype SectionEnd(qsizetype header) const
    {
        qsizetype i = header + 1;
        while (i < qsizetype(lines.size()) && lines[size_t(i)].kind != Line::Section)
            ++i;
        return i;
    }

    // The pointer refers into `lines` and is valid until they change or are parsed again. With
    // duplicate keys the first one wins.
    const Line *FindEntry(const QString &section, const QString &ident) const
    {
        const qsizetype header = FindSection(section);
        if (header < 0)
            return nullptr;
        for (qsizetype i = header + 1, end = SectionEnd(header); i < end; ++i) {
            const Line &line = lines[size_t(i)];
            if (line.kind == Line::Entry && SameName(line.name, ident))
                return &line;
        }
        return nullptr;
    }
};

TIniFile::TIniFile(const QString &fileName) : m_fileName(fileName), m_content(std::make_unique<Content>()) {}

TIniFile::~TIniFile() = default;

void TIniFile::Refresh()
{
    // The stamp is taken before the content is read. If the file is rewritten in between, the
    // older stamp stays stored, and the next call sees a difference and reads again.
    const qvstore::FileStamp stamp = qvstore::StampOf(m_fileName);
    if (m_content->loaded && stamp == m_content->stamp)
        return;
    QByteArray bytes;
    bool missing = false;
    QString error;
    if (!qvstore::ReadWholeFile(m_fileName, bytes, missing, error))
        bytes.clear(); // an unreadable file reads as empty, as the profile functions answer
    // A touched file with the same bytes needs no new parse; its new stamp is stored all the same.
    if (!m_content->loaded || bytes != m_content->bytes)
        m_content->Parse(bytes);
    m_content->stamp = stamp;
}

// Re-reading under the lock bases the change on what other writers have stored, not on an old
// copy. `change` returns whether it altered the lines; with false nothing is written, so it must
// not have touched them. Failures to lock, read or write throw EIniFileException.
void TIniFile::Modify(const std::function<bool(Content &)> &change)
{
    const QString failure = QStringLiteral("Unable to write to %1").arg(m_fileName);
    qvstore::FileLock lock(m_fileName);
    if (!lock.IsLocked())
        throw EIniFileException(failure + QStringLiteral(" (") + lock.ErrorText() + QLatin1Char(')'));
    QByteArray bytes;
    bool missing = false;
    QString error;
    // Unlike in Refresh, an unreadable file must not count as empty here: the write below would
    // replace its content with the new entry alone.
    if (!qvstore::ReadWholeFile(m_fileName, bytes, missing, error))
        throw EIniFileException(failure + QStringLiteral(" (") + error + QLatin1Char(')'));
    if (!m_content->loaded || bytes != m_content->bytes)
        m_content->Parse(bytes);
    if (!change(*m_content))
        return;
    const QByteArray written = m_content->Serialize();
    error = qvstore::WriteFileAtomically(m_fileName, written);
    if (!error.isEmpty()) {
        // The lines in memory already hold the change that did not reach the disk, so the next use
        // must read the file again.
        m_content->loaded = false;
        throw EIniFileException(failure + QStringLiteral(" (") + error + QLatin1Char(')'));
    }
    // Parsing the written bytes brings `bytes` and the lines in step with the file. The stamp is
    // taken while the lock is still held.
    m_content->Parse(written);
    m_content->stamp = qvstore::StampOf(m_fileName);
}

// "key=" returns an empty text, whereas a line "key" without '=' returns the default, as a missing
// key does.
QString TIniFile::ReadString(const QString &section, const QString &ident, const QString &defaultValue)
{
    Refresh();
    const Line *entry = m_content->FindEntry(Trim(section), Trim(ident));
    return entry && entry->hasValue ? Unquote(entry->value) : defaultValue;
}

void TIniFile::WriteString(const QString &section, const QString &ident, const QString &value)
{
    const QString sectionName = Trim(section);
    const QString key = Trim(ident);
    auto hasBreak = [](const QString &s) { return s.contains(QLatin1Char('\n')) || s.contains(QLatin1Char('\r')); };
    // A name is refused when its line would not parse back to the same name: ']' belongs to the
    // header syntax, '=' would move the split, and a leading ';' would make the entry a comment.
    if (sectionName.isEmpty() || hasBreak(sectionName) || sectionName.contains(QLatin1Char(']')))
        throw EIniFileException(QStringLiteral("Unable to write to %1 (the section name \"%2\" cannot be stored)")
                                    .arg(m_fileName, section));
    if (key.isEmpty() || hasBreak(key) || key.contains(QLatin1Char('=')) || key.startsWith(QLatin1Char(';')) ||
        key.startsWith(QLatin1Char('[')))
        throw EIniFileException(
            QStringLiteral("Unable to write to %1 (the key name \"%2\" cannot be stored)").arg(m_fileName, ident));
    QString oneLine = value;
    // A value must fit on one line. The pair is replaced first, so "a\r\nb" becomes "a b" with one
    // space and not two.
    oneLine.replace(QLatin1String("\r\n"), QLatin1String(" "));
    oneLine.replace(QLatin1Char('\r'), QLatin1Char(' '));
    oneLine.replace(QLatin1Char('\n'), QLatin1Char(' '));

    Modify([&](Content &c) {
        const qsizetype header = c.FindSection(sectionName);
        if (header < 0) {
            c.lines.push_back(ParseLine(QLatin1Char('[') + sectionName + QLatin1Char(']')));
            c.lines.push_back(ParseLine(key + QLatin1Char('=') + oneLine));
            return true;
        }
        const qsizetype end = c.SectionEnd(header);
        // Tracks the last line that is not blank, so that a new key goes before the blank lines
        // that separate the sections. With the header at 3, a key at 4, a blank at 5 and the next
        // header at 6, the new key is inserted at 5.
        qsizetype lastUsed = header;
        for (qsizetype i = header + 1; i < end; ++i) {
            Line &line = c.lines[size_t(i)];
            if (line.kind != Line::Blank)
                lastUsed = i;
            if (line.kind == Line::Entry && SameName(line.name, key)) {
                // The key keeps the spelling it has in the file. When the line would come out
                // identical, returning false spares the write.
                const QString raw = line.name + QLatin1Char('=') + oneLine;
                if (line.raw == raw)
                    return false;
                line = ParseLine(raw);
                return true;
            }
        }
        c.lines.insert(c.lines.begin() + lastUsed + 1, ParseLine(key + QLatin1Char('=') + oneLine));
        return true;
    });
}

int TIniFile::ReadInteger(const QString &section, const QString &ident, int defaultValue)
{
    int value = 0;
    // The empty default does not parse as a number, so a missing key, an empty value and text such
    // as "12a" all give defaultValue.
    return ParseInteger(ReadString(section, ident, QString()), value) ? value : defaultValue;
}

void TIniFile::WriteInteger(const QString &section, const QString &ident, int value)
{
    WriteString(section, ident, QString::number(value));
}

bool TIniFile::ReadBool(const QString &section, const QString &ident, bool defaultValue)
{
    // Numbers other than 0 count as true; words such as "true" do not parse and give the default.
    return ReadInteger(section, ident, defaultValue ? 1 : 0) != 0;
}

void TIniFile::WriteBool(const QString &section, const QString &ident, bool value)
{
    WriteString(section, ident, value ? QStringLiteral("1") : QStringLiteral("0"));
}

QStringList TIniFile::ReadSection(const QString &section)
{
    Refresh();
    QStringList names;
    const qsizetype header = m_content->FindSection(Trim(section));
    if (header < 0)
        return names;
    for (qsizetype i = header + 1, end = m_content->SectionEnd(header); i < end; ++i) {
        const Line &line = m_content->lines[size_t(i)];
        // A repeated key is listed once, in its first spelling. Keys without '=' are listed too.
        if (line.kind == Line::Entry && !names.contains(line.name, Qt::CaseInsensitive))
            names.append(line.name);
    }
    return names;
}

QStringList TIniFile::ReadSections()
{
    Refresh();
    QStringList names;
    for (const Line &line : m_content->lines) {
        if (line.kind == Line::Section && !line.name.isEmpty() && !names.contains(line.name, Qt::CaseInsensitive))
            names.append(line.name);
    }
    return names;
}

// Values come from ReadString and so lose their enclosing quotes; a key without '=' appears as
// "name=".
QStringList TIniFile::ReadSectionValues(const QString &section)
{
    QStringList lines;
    for (const QString &name : ReadSection(section))
        lines.append(name + QLatin1Char('=') + ReadString(section, name, QString()));
    return lines;
}

void TIniFile::EraseSection(const QString &section)
{
    const QString name = Trim(section);
    Modify([&](Content &c) {
        bool changed = false;
        // Sections of the same name may repeat, and erasing shifts the indexes, so the search
        // starts over after each removal until no header is left.
        for (qsizetype header = c.FindSection(name); header >= 0; header = c.FindSection(name)) {
            c.lines.erase(c.lines.begin() + header, c.lines.begin() + c.SectionEnd(header));
            changed = true;
        }
        return changed;
    });
}

void TIniFile::DeleteKey(const QString &section, const QString &ident)
{
    const QString name = Trim(section);
    const QString key = Trim(ident);
    Modify([&](Content &c) {
        bool changed = false;
        bool inSection = false;
        // Runs through the whole file, so repeated keys and repeated sections are covered;
        // otherwise a later duplicate would show up once the first is gone. After an erase the
        // next line has moved to index i, so i is not advanced.
        for (size_t i = 0; i < c.lines.size();) {
            const Line &line = c.lines[i];
            if (line.kind == Line::Section)
                inSection = SameName(line.name, name);
            if (inSection && line.kind == Line::Entry && SameName(line.name, key)) {
                c.lines.erase(c.lines.begin() + qsizetype(i));
                changed = true;
            } else {
                ++i;
            }
        }
        return changed;
    });
}

// A header with no entries below it counts as not existing.
bool TIniFile::SectionExists(const QString &section)
{
    return !ReadSection(section).isEmpty();
}

// A key without '=' counts as existing here, although ReadString answers its default for it.
bool TIniFile::ValueExists(const QString &section, const QString &ident)
{
    return ReadSection(section).contains(Trim(ident), Qt::CaseInsensitive);
}
