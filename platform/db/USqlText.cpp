/*
 * Reads SQL text without a full grammar: a scanner jumps over literals, quoted names and comments,
 * and most functions look only at the characters left between them. ParseParams finds the ":name"
 * markers and, for inserts and updates, the columns they are written to; ToDriverSql then replaces
 * the markers with the driver's placeholders, using the positions found. Splitting scripts and
 * cutting a final ORDER BY rest on the same scanner. The parsed statements are kept per thread, so
 * no locking is needed. Connection strings are read by a separate loop of their own.
 */
#include "platform/db/USqlText.h"

#include <QRegularExpression>

namespace sqltext {

namespace {

// Letters of any script count, not just ASCII ones, and a digit cannot start a name.
bool IsIdentStart(QChar c)
{
    return c.isLetter() || c == QLatin1Char('_');
}
bool IsIdentChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// Walks the text; for every character outside literals, quoted names and comments calls code(i);
// returns the index after a token that it skipped. Parameters and semicolons are found by the callers
// among the code characters.
class Scanner {
public:
    Scanner(const QString &s, TSqlDialect d) : m_s(s), m_d(d) {}

    // Skips a non-code token starting at i (literal, quoted name, comment, dollar body) and returns
    // the index after it, or returns i when a code character starts there.
    int SkipNonCode(int i) const
    {
        // The index must lie inside the text, as the character there is read at once. A token that
        // is never closed runs to the end, so callers' loops still finish.
        const int n = m_s.size();
        const QChar c = m_s.at(i);
        const QChar next = i + 1 < n ? m_s.at(i + 1) : QChar();
        if (c == QLatin1Char('\'')) {
            // On PostgreSQL a backslash escapes only in E'...' strings, so E'a\'b' is one literal.
            // The E must stand alone: in a word such as type directly before a quote it is merely
            // the last letter.
            const bool backslashEscapes = m_d == TSqlDialect::Postgres && i > 0 &&
                                          (m_s.at(i - 1) == QLatin1Char('E') || m_s.at(i - 1) == QLatin1Char('e')) &&
                                          (i < 2 || !IsIdentChar(m_s.at(i - 2)));
            int j = i + 1;
            while (j < n) {
                if (backslashEscapes && m_s.at(j) == QLatin1Char('\\')) {
                    // This may step past the end when the text stops after a backslash; the loop
                    // then ends and n is returned.
                    j += 2;
                    continue;
                }
                if (m_s.at(j) == QLatin1Char('\'')) {
                    // Two quotes in a row stand for one inside the literal, so 'it''s' does not
                    // end in the middle.
                    if (j + 1 < n && m_s.at(j + 1) == QLatin1Char('\'')) {
                        j += 2;
                        continue;
                    }
                    return j + 1;
                }
                ++j;
            }
            return n;
        }
        if (c == QLatin1Char('"') || (m_d == TSqlDialect::Sqlite && c == QLatin1Char('`'))) {
            int j = i + 1;
            while (j < n) {
                if (m_s.at(j) == c) {
                    if (j + 1 < n && m_s.at(j + 1) == c) {
                        j += 2;
                        continue;
                    }
                    return j + 1;
                }
                ++j;
            }
            return n;
        }
        // SQLite takes [name] as a quoted name, with no way to escape the closing bracket. On
        // PostgreSQL brackets are array subscripts and stay code, so markers in them are found.
        if (m_d == TSqlDialect::Sqlite && c == QLatin1Char('[')) {
            const int end = m_s.indexOf(QLatin1Char(']'), i + 1);
            return end < 0 ? n : end + 1;
        }
        if (c == QLatin1Char('-') && next == QLatin1Char('-')) {
            const int end = m_s.indexOf(QLatin1Char('\n'), i + 2);
            return end < 0 ? n : end + 1;
        }
        if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
            int depth = 1;
            int j = i + 2;
            while (j < n && depth > 0) {
                if (m_s.at(j) == QLatin1Char('*') && j + 1 < n && m_s.at(j + 1) == QLatin1Char('/')) {
                    --depth;
                    j += 2;
                } else if (m_d == TSqlDialect::Postgres && m_s.at(j) == QLatin1Char('/') && j + 1 < n &&
                           m_s.at(j + 1) == QLatin1Char('*')) {
                    ++depth;
                    j += 2;
                } else {
                    ++j;
                }
            }
            return j;
        }
        // A dollar sign after an identifier character belongs to that name, as in a$b, and opens
        // no quoted body.
        if (m_d == TSqlDialect::Postgres && c == QLatin1Char('$') && (i == 0 || !IsIdentChar(m_s.at(i - 1)))) {
            // $tag$ ... $tag$ (the tag may be empty); "$1" is a positional parameter, not a quote.
            int j = i + 1;
            if (j < n && m_s.at(j).isDigit())
                return i;
            while (j < n && IsIdentChar(m_s.at(j)))
                ++j;
            if (j < n && m_s.at(j) == QLatin1Char('$')) {
                // The tag includes both dollar signs, so $x$ is closed only by another $x$ and a
                // plain $$ within the body is passed over.
                const QString tag = m_s.mid(i, j - i + 1);
                const int end = m_s.indexOf(tag, j + 1);
                return end < 0 ? n : end + tag.size();
            }
        }
        return i;
    }

private:
    // Held by reference: the text must outlive the scanner and stay unchanged while it is in use.
    const QString &m_s;
    TSqlDialect m_d;
};

} // namespace

// Names match ignoring case, so :Id and :ID are one parameter. Callers use the position as the
// parameter's number.
int ParsedSql::IndexOf(const QString &name) const
{
    for (int i = 0; i < names.size(); ++i)
        if (names.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

namespace {

// The items of a list separated by commas outside parentheses and quotes; with `stops`, the list ends at the
// first of those words outside them.
QStringList TopLevelItems(const QString &text, const QStringList &stops = {})
{
    // The text "a, f(b, c), 'x,y'" gives three items. Empty text gives one empty item, not an
    // empty list, because the last piece is added without a test.
    QStringList items;
    int depth = 0;
    QChar quote;
    int start = 0;
    int end = static_cast<int>(text.size());
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (!quote.isNull()) {
            // A doubled quote closes the literal here and opens it again on the next character, so
            // it needs no case of its own.
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
        } else if (c == QLatin1Char('(')) {
            ++depth;
        } else if (c == QLatin1Char(')')) {
            --depth;
        } else if (c == QLatin1Char(',') && depth == 0) {
            items << text.mid(start, i - start).trimmed();
            start = i + 1;
        } else if (depth == 0 && c.isLetter() && (i == 0 || !IsIdentChar(text[i - 1]))) {
            bool stopped = false;
            for (const QString &word : stops) {
                // A stop word must be whole. With the stop "from", neither from_date nor
                // valid_from ends the list: the first fails the test after the word, the second
                // the test before it.
                const int after = i + static_cast<int>(word.size());
                if (text.mid(i, word.size()).compare(word, Qt::CaseInsensitive) == 0 &&
                    (after >= text.size() || !IsIdentChar(text[after]))) {
                    stopped = true;
                    break;
                }
            }
            if (stopped) {
                end = i;
                break;
            }
        }
    }
    items << text.mid(start, end - start).trimmed();
    return items;
}

// The text inside the parentheses that open at `open`, quotes and nested parentheses kept whole; `after` gets
// the index after the closing one (the end of the text when it has none).
QString Parenthesised(const QString &text, int open, int *after)
{
    // The index `open` must point at the opening parenthesis, which raises the depth to 1. For
    // "(a, f(b))" the depth runs 1, 2, 1, 0 and the result is "a, f(b)". The closing branch lowers
    // the depth inside its own condition, so it must stay the last test.
    int depth = 0;
    QChar quote;
    for (int i = open; i < text.size(); ++i) {
        const QChar c = text[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
        } else if (c == QLatin1Char('(')) {
            ++depth;
        } else if (c == QLatin1Char(')') && --depth == 0) {
            *after = i + 1;
            return text.mid(open + 1, i - open - 1);
        }
    }
    *after = static_cast<int>(text.size());
    return text.mid(open + 1);
}

// The name of a value that is nothing but one parameter (":name"); empty otherwise.
QString ParamOnly(const QString &value)
{
    // The anchors refuse anything around the marker: ":a" gives a, while "lower(:a)", ":a + 1" and
    // ":a::int" give nothing, as the column would not receive the bare value.
    static const QRegularExpression param(QStringLiteral(R"(^:([A-Za-z_]\w*)$)"));
    const QRegularExpressionMatch m = param.match(value.trimmed());
    return m.hasMatch() ? m.captured(1) : QString();
}

} // namespace

// Matches patterns instead of parsing, and returns an empty list for a shape it does not know,
// such as a table name with a schema or an insert without a column list. For "insert into t (a, b)
// values (:x, 1)" the one target is column a of t with parameter x.
QList<ParamTarget> ParamTargets(const QString &statement)
{
    static const QRegularExpression insert(QStringLiteral(R"(^\s*insert\s+into\s+([A-Za-z_]\w*)\s*\(([^()]*)\)\s*)"),
                                           QRegularExpression::CaseInsensitiveOption);
    // \G ties the match to the offset passed in, so the word must follow the column list directly;
    // without it the search would run on and could find the word much later.
    static const QRegularExpression values(QStringLiteral(R"(\Gvalues\s*\()"),
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression select(QStringLiteral(R"(\Gselect\s+(?:(?:distinct|all)\s+)?)"),
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression update(QStringLiteral(R"(^\s*update\s+([A-Za-z_]\w*)\s+set\s+(.*)$)"),
                                           QRegularExpression::CaseInsensitiveOption |
                                               QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression assignment(QStringLiteral(R"(^([A-Za-z_]\w*)\s*=\s*(.*)$)"),
                                               QRegularExpression::DotMatchesEverythingOption);
    QList<ParamTarget> targets;
    // Each value that is nothing but a parameter goes into the column of its place.
    const auto pair = [&targets](const QString &table, const QStringList &columns, const QStringList &items) {
        // With unequal counts, places no longer tell which value belongs to which column, so
        // nothing is recorded for that row.
        if (columns.size() != items.size())
            return;
        for (int i = 0; i < columns.size(); ++i)
            if (const QString param = ParamOnly(items[i]); !param.isEmpty())
                targets.push_back({table, columns[i], param});
    };
    if (const QRegularExpressionMatch m = insert.match(statement); m.hasMatch()) {
        const QString table = m.captured(1);
        const QStringList columns = TopLevelItems(m.captured(2));
        const int rest = static_cast<int>(m.capturedEnd(0));
        if (const QRegularExpressionMatch v = values.match(statement, rest); v.hasMatch()) {
            // "values (…)", and the further rows of "values (…), (…)"; a "returning …" after them writes nothing.
            int open = static_cast<int>(v.capturedEnd(0)) - 1;
            while (open >= 0) {
                int after = 0;
                pair(table, columns, TopLevelItems(Parenthesised(statement, open, &after)));
                // Cleared before looking for another row; only a comma followed by an opening
                // parenthesis sets it again, and otherwise the loop ends.
                open = -1;
                for (int i = after; i < statement.size(); ++i) {
                    if (statement[i].isSpace())
                        continue;
                    if (statement[i] == QLatin1Char(',')) {
                        // Only blanks may stand between the comma and the parenthesis.
                        const int next = static_cast<int>(statement.indexOf(QLatin1Char('('), i));
                        if (next >= 0 && statement.mid(i + 1, next - i - 1).trimmed().isEmpty())
                            open = next;
                    }
                    // Only the first visible character after a row matters, so the search stops
                    // there whatever it was.
                    break;
                }
            }
        } else if (const QRegularExpressionMatch s = select.match(statement, rest); s.hasMatch()) {
            // "select :a, b from …": the select list's items in the columns' order.
            const QStringList stops{QStringLiteral("from"),     QStringLiteral("where"), QStringLiteral("group"),
                                    QStringLiteral("order"),    QStringLiteral("limit"), QStringLiteral("union"),
                                    QStringLiteral("returning")};
            // Cutting at the stop words keeps the rest of the query out of the last item: in
            // "select :x, c from s" the items are ":x" and "c".
            pair(table, columns, TopLevelItems(statement.mid(s.capturedEnd(0)), stops));
        }
    } else if (const QRegularExpressionMatch u = update.match(statement); u.hasMatch()) {
        const QStringList stops{QStringLiteral("where"), QStringLiteral("from"), QStringLiteral("returning")};
        // From "update t set a = :x, b = b + :y where id = :z" only a with x is recorded: :y is
        // part of a larger expression, and the list ends before the where clause.
        for (const QString &item : TopLevelItems(u.captured(2), stops)) {
            const QRegularExpressionMatch a = assignment.match(item);
            if (!a.hasMatch())
                continue;
            if (const QString param = ParamOnly(a.captured(2)); !param.isEmpty())
                targets.push_back({u.captured(1), a.captured(1), param});
        }
    }
    return targets;
}

namespace {

// Collects refs, one for each marker in text order, and names, one for each distinct name in order
// of first appearance. For ":a, :b, :A" there are three refs but only the names a and b.
ParsedSql Parse(const QString &sql, TSqlDialect dialect)
{
    ParsedSql r;
    r.text = sql;
    const Scanner sc(sql, dialect);
    const int n = sql.size();
    int i = 0;
    while (i < n) {
        // Must come before any look at the character, or a colon in a literal such as '10:30'
        // would be examined as a marker.
        const int skipped = sc.SkipNonCode(i);
        if (skipped != i) {
            i = skipped;
            continue;
        }
        const QChar c = sql.at(i);
        if (c == QLatin1Char(':')) {
            // Both colons are passed at once; otherwise the second one in x::text would start a
            // parameter named text.
            if (i + 1 < n && sql.at(i + 1) == QLatin1Char(':')) {
                i += 2; // a cast
                continue;
            }
            // A colon before a digit is no marker, so the PostgreSQL slice a[1:n] loses nothing at
            // 1, and a[1:2] has no parameter.
            if (i + 1 < n && IsIdentStart(sql.at(i + 1))) {
                int j = i + 2;
                while (j < n && IsIdentChar(sql.at(j)))
                    ++j;
                ParamRef ref;
                ref.name = sql.mid(i + 1, j - i - 1);
                ref.start = i;
                ref.length = j - i;
                r.refs << ref;
                if (r.IndexOf(ref.name) < 0)
                    r.names << ref.name;
                i = j;
                continue;
            }
        }
        if (IsIdentChar(c)) {
            // Skip the whole word so that "E'" detection and names such as a:b stay simple.
            int j = i + 1;
            while (j < n && IsIdentChar(sql.at(j)))
                ++j;
            i = j;
            continue;
        }
        ++i;
    }
    if (!r.refs.isEmpty()) {
        // Other statements write to no column, so they are spared the pattern matching in
        // ParamTargets.
        const QString keyword = FirstKeyword(sql);
        if (keyword == QLatin1String("insert") || keyword == QLatin1String("update"))
            r.targets = ParamTargets(sql);
    }
    return r;
}

} // namespace

ParsedSql ParseParams(const QString &sql, TSqlDialect dialect)
{
    // The program runs the same few hundred statement texts again and again (a night audit's bills run each
    // of theirs once a stay): each thread keeps what it read of the texts it met last.
    constexpr qsizetype kKept = 512;
    // One map for each dialect, because the same text can read differently: "[:a]" is a quoted
    // name on SQLite and holds a parameter on PostgreSQL.
    thread_local QHash<QString, ParsedSql> read[2];
    QHash<QString, ParsedSql> &kept = read[dialect == TSqlDialect::Sqlite ? 0 : 1];
    if (const auto it = kept.constFind(sql); it != kept.cend())
        return *it;
    ParsedSql r = Parse(sql, dialect);
    // A full map is emptied as a whole instead of dropping its oldest entry, so it holds at most
    // 512 texts and needs no record of their use. Results are returned by value and survive the
    // clearing.
    if (kept.size() >= kKept)
        kept.clear();
    kept.insert(sql, r);
    return r;
}

// SQLite gets one ? per marker, so a repeated name needs its value bound each time. PostgreSQL
// gets the number of the name, bound once. "a = :x or b = :x or c = :y" becomes "a = ? or b = ? or
// c = ?" or "a = $1 or b = $1 or c = $2". The text must have been parsed for the same dialect.
QString ToDriverSql(const ParsedSql &parsed, TSqlDialect dialect)
{
    if (parsed.refs.isEmpty())
        return parsed.text;
    QString out;
    out.reserve(parsed.text.size() + 8);
    int pos = 0;
    for (const ParamRef &ref : parsed.refs) {
        out += QStringView(parsed.text).mid(pos, ref.start - pos);
        if (dialect == TSqlDialect::Sqlite) {
            out += QLatin1Char('?');
        } else {
            out += QLatin1Char('$');
            // Parse enters each marker's name in the list, so the lookup finds it; the 1 is added
            // because PostgreSQL counts from $1.
            out += QString::number(parsed.IndexOf(ref.name) + 1);
        }
        pos = ref.start + ref.length;
    }
    out += QStringView(parsed.text).mid(pos);
    return out;
}

namespace {
// The code characters of a text (non-code parts replaced by a blank), for keyword checks.
QString CodeOnly(const QString &sql, TSqlDialect dialect)
{
    QString out;
    out.reserve(sql.size());
    const Scanner sc(sql, dialect);
    int i = 0;
    const int n = sql.size();
    while (i < n) {
        const int skipped = sc.SkipNonCode(i);
        if (skipped != i) {
            out += QLatin1Char(' ');
            i = skipped;
            continue;
        }
        out += sql.at(i);
        ++i;
    }
    return out;
}
} // namespace

// Cuts at semicolons among the code characters, so those in literals, comments and dollar-quoted
// bodies do not split. The pieces come from the original text, with their comments kept; pieces of
// nothing but blanks and comments are left out.
QStringList SplitStatements(const QString &sql, TSqlDialect dialect)
{
    static const QRegularExpression createTrigger(QStringLiteral(R"(^\s*create\s+(temp\s+|temporary\s+)?trigger\b)"),
                                                  QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression endsWithEnd(QStringLiteral(R"(\bend\s*$)"),
                                                QRegularExpression::CaseInsensitiveOption);
    QStringList out;
    const Scanner sc(sql, dialect);
    const int n = sql.size();
    int start = 0;
    int i = 0;
    QString code; // code characters of the current statement
    auto flush = [&](int end) {
        const QString stmt = sql.mid(start, end - start);
        if (!IsBlank(stmt, dialect))
            out << stmt.trimmed();
    };
    while (i < n) {
        const int skipped = sc.SkipNonCode(i);
        if (skipped != i) {
            code += QLatin1Char(' ');
            i = skipped;
            continue;
        }
        const QChar c = sql.at(i);
        if (c == QLatin1Char(';')) {
            // The body of a SQLite trigger holds semicolons of its own. In "create trigger ...
            // begin delete from a; end;" the first one is kept because the code so far does not
            // end in "end"; the second follows it and closes the statement.
            const bool inTrigger = dialect == TSqlDialect::Sqlite && createTrigger.match(code).hasMatch() &&
                                   !endsWithEnd.match(code).hasMatch();
            if (!inTrigger) {
                flush(i);
                start = i + 1;
                code.clear();
                ++i;
                continue;
            }
        }
        code += c;
        ++i;
    }
    // The last statement needs no semicolon after it.
    flush(n);
    return out;
}

// Takes no dialect and scans by the PostgreSQL rules. Leading comments and parentheses are passed
// over, so "(select 1)" gives "select"; a text without a leading word gives an empty string.
QString FirstKeyword(const QString &sql)
{
    const QString code = CodeOnly(sql, TSqlDialect::Postgres);
    int i = 0;
    const int n = code.size();
    while (i < n && (code.at(i).isSpace() || code.at(i) == QLatin1Char('(')))
        ++i;
    int j = i;
    while (j < n && IsIdentChar(code.at(j)))
        ++j;
    return code.mid(i, j - i).toLower();
}

bool IsBlank(const QString &sql, TSqlDialect dialect)
{
    return CodeOnly(sql, dialect).trimmed().isEmpty();
}

// Returns the text up to the last ORDER BY outside parentheses, or the whole text if removing it
// could change more than the order. "select a from t order by a" loses its last three words; with
// "limit 5" after it, the text comes back unchanged. An ORDER BY within a subquery or a window's
// parentheses is not considered.
QString WithoutFinalOrderBy(const QString &sql, TSqlDialect dialect)
{
    const Scanner sc(sql, dialect);
    const int n = sql.size();
    int depth = 0;
    int orderAt = -1;  // start of the last "order by" outside parentheses
    bool keep = false; // something after it that the order matters to, or a parameter
    QString prevWord;  // the word just before, with only blanks and comments between
    int prevStart = -1;
    int i = 0;
    while (i < n) {
        const int skipped = sc.SkipNonCode(i);
        if (skipped != i) {
            i = skipped;
            continue;
        }
        const QChar c = sql.at(i);
        if (IsIdentStart(c)) {
            int j = i;
            while (j < n && IsIdentChar(sql.at(j)))
                ++j;
            const QString w = sql.mid(i, j - i).toLower();
            if (depth == 0) {
                if (w == QLatin1String("by") && prevWord == QLatin1String("order")) {
                    // Starts over from the later clause: words that spoke against cutting at an
                    // earlier ORDER BY now stand before the cut.
                    orderAt = prevStart;
                    keep = false;
                } else if (orderAt >= 0) {
                    static const QStringList clauses = {QStringLiteral("limit"),  QStringLiteral("offset"),
                                                        QStringLiteral("fetch"),  QStringLiteral("for"),
                                                        QStringLiteral("union"),  QStringLiteral("intersect"),
                                                        QStringLiteral("except"), QStringLiteral("window")};
                    if (clauses.contains(w))
                        keep = true;
                }
            }
            // A word inside parentheses is not remembered, so an "order" there cannot pair with a
            // "by" outside.
            prevWord = depth == 0 ? w : QString();
            prevStart = i;
            i = j;
            continue;
        }
        if (c.isDigit()) {
            while (i < n && IsIdentChar(sql.at(i)))
                ++i;
            prevWord.clear();
            continue;
        }
        // After the ORDER BY, a parameter mark at any depth blocks the cut, since removing it
        // would change the parameters the statement expects. A semicolon blocks it too, as more
        // text may follow.
        if (c == QLatin1Char('('))
            ++depth;
        else if (c == QLatin1Char(')'))
            --depth;
        else if (orderAt >= 0 &&
                 (c == QLatin1Char('?') || c == QLatin1Char('$') || c == QLatin1Char(':') || c == QLatin1Char(';')))
            keep = true;
        // Blanks may separate "order" and "by"; any other character between them breaks the pair.
        if (!c.isSpace())
            prevWord.clear();
        ++i;
    }
    // Unbalanced parentheses mean the depth could not be trusted to tell the outer level, so the
    // text is left alone.
    if (orderAt < 0 || keep || depth != 0)
        return sql;
    return sql.left(orderAt);
}

// Reads key=value pairs separated by semicolons, with keys in lower case. "Name='a;b'; Mode=x"
// gives name as "a;b" and mode as "x". When a key is repeated, the last value replaces the earlier
// ones.
QHash<QString, QString> ParseConnectionString(const QString &connectionString)
{
    QHash<QString, QString> out;
    const QString &s = connectionString;
    const int n = s.size();
    int i = 0;
    while (i < n) {
        const int eq = s.indexOf(QLatin1Char('='), i);
        if (eq < 0)
            break;
        const QString key = s.mid(i, eq - i).trimmed().toLower();
        int j = eq + 1;
        while (j < n && s.at(j).isSpace())
            ++j;
        QString value;
        // Quotes let a value hold semicolons and outer blanks. A doubled quote stands for one, so
        // 'a''b' gives a'b.
        if (j < n && (s.at(j) == QLatin1Char('"') || s.at(j) == QLatin1Char('\''))) {
            const QChar q = s.at(j);
            ++j;
            while (j < n) {
                if (s.at(j) == q) {
                    if (j + 1 < n && s.at(j + 1) == q) {
                        value += q;
                        j += 2;
                        continue;
                    }
                    ++j;
                    break;
                }
                value += s.at(j);
                ++j;
            }
            // Searched from behind the closing quote, so semicolons in the value are not seen;
            // text between that quote and the next semicolon is ignored.
            const int semi = s.indexOf(QLatin1Char(';'), j);
            i = semi < 0 ? n : semi + 1;
        } else {
            const int semi = s.indexOf(QLatin1Char(';'), j);
            value = s.mid(j, (semi < 0 ? n : semi) - j).trimmed();
            i = semi < 0 ? n : semi + 1;
        }
        if (!key.isEmpty())
            out.insert(key, value);
    }
    return out;
}

} // namespace sqltext
