/*
 * Turns the text of a filter condition into a tree and tests rows against it. Parse runs the text
 * through a lexer that yields one token at a time and a recursive-descent parser that builds the
 * nodes. Evaluate walks the finished tree and gets field values only through the caller's
 * resolver, so one parsed filter can serve many rows. Syntax errors are raised while parsing,
 * whereas an unknown field name shows only when its node is evaluated.
 */
#include "platform/db/UFilterExpr.h"

#include "platform/db/UDbFormat.h"
#include "platform/db/UParameters.h"

#include <QRegularExpression>

// One step of the condition. And and Or use both branches, Not only the left one, and the
// remaining kinds are leaves. A node left at its defaults is the constant true.
struct TFilterExpr::Node {
    enum Kind { And, Or, Not, Compare, IsNull, Like, Const } kind = Const;
    std::unique_ptr<Node> left, right;
    QString field;       // Compare / IsNull / Like
    QString op;          // Compare: = <> < > <= >=
    QVariant literal;    // Compare / Like
    bool negate = false; // IS NOT NULL, NOT LIKE
    bool constant = true;
};

TFilterExpr::~TFilterExpr() = default;

namespace {

// A piece of the condition. Quotes, brackets and # signs are already stripped from the text; the
// default type End marks the end of the input.
struct Token {
    enum Type { End, Ident, String, Number, Date, Op, LParen, RParen } type = End;
    QString text;
};

// Cuts the text into tokens from left to right. It keeps a reference, so the text must outlive it.
class Lexer {
public:
    explicit Lexer(const QString &s) : m_s(s) {}

    Token Next()
    {
        const int n = m_s.size();
        while (m_i < n && m_s.at(m_i).isSpace())
            ++m_i;
        Token t;
        if (m_i >= n)
            return t;
        const QChar c = m_s.at(m_i);
        if (c == QLatin1Char('(')) {
            ++m_i;
            t.type = Token::LParen;
            return t;
        }
        if (c == QLatin1Char(')')) {
            ++m_i;
            t.type = Token::RParen;
            return t;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            t.type = Token::String;
            ++m_i;
            while (m_i < n) {
                if (m_s.at(m_i) == c) {
                    // A doubled quote stands for one quote inside the text: 'it''s' gives it's.
                    // The other kind of quote needs no doubling.
                    if (m_i + 1 < n && m_s.at(m_i + 1) == c) {
                        t.text += c;
                        m_i += 2;
                        continue;
                    }
                    ++m_i;
                    return t;
                }
                t.text += m_s.at(m_i++);
            }
            throw EDatabaseError(QStringLiteral("Filter: unterminated text in '%1'.").arg(m_s));
        }
        if (c == QLatin1Char('#')) {
            const int end = m_s.indexOf(QLatin1Char('#'), m_i + 1);
            if (end < 0)
                throw EDatabaseError(QStringLiteral("Filter: unterminated date in '%1'.").arg(m_s));
            t.type = Token::Date;
            // Only the raw text is taken here; whether it is a date is checked when the parser
            // reads it as a literal.
            t.text = m_s.mid(m_i + 1, end - m_i - 1);
            m_i = end + 1;
            return t;
        }
        // Brackets admit field names with blanks or signs, such as [Unit price]; the name ends at
        // the first closing bracket.
        if (c == QLatin1Char('[')) {
            const int end = m_s.indexOf(QLatin1Char(']'), m_i + 1);
            if (end < 0)
                throw EDatabaseError(QStringLiteral("Filter: unterminated field name in '%1'.").arg(m_s));
            t.type = Token::Ident;
            t.text = m_s.mid(m_i + 1, end - m_i - 1);
            m_i = end + 1;
            return t;
        }
        // A minus sign or a point begins a number only when a digit follows, as in -5 or .5. The
        // conditions know no arithmetic, so a minus is part of the number.
        if (c.isDigit() ||
            ((c == QLatin1Char('-') || c == QLatin1Char('.')) && m_i + 1 < n && m_s.at(m_i + 1).isDigit())) {
            int j = m_i + 1;
            while (j < n && (m_s.at(j).isDigit() || m_s.at(j) == QLatin1Char('.')))
                ++j;
            t.type = Token::Number;
            t.text = m_s.mid(m_i, j - m_i);
            m_i = j;
            return t;
        }
        if (c == QLatin1Char('<') || c == QLatin1Char('>') || c == QLatin1Char('=') || c == QLatin1Char('!')) {
            int j = m_i + 1;
            if (j < n && (m_s.at(j) == QLatin1Char('=') || (c == QLatin1Char('<') && m_s.at(j) == QLatin1Char('>'))))
                ++j;
            t.type = Token::Op;
            t.text = m_s.mid(m_i, j - m_i);
            // Both spellings of "not equal" become one here, so the evaluation needs to know only
            // "<>".
            if (t.text == QLatin1String("!="))
                t.text = QStringLiteral("<>");
            if (t.text == QLatin1String("!"))
                throw EDatabaseError(QStringLiteral("Filter: unexpected '!' in '%1'.").arg(m_s));
            m_i = j;
            return t;
        }
        if (c.isLetter() || c == QLatin1Char('_')) {
            int j = m_i + 1;
            while (j < n && (m_s.at(j).isLetterOrNumber() || m_s.at(j) == QLatin1Char('_')))
                ++j;
            // Keywords such as and, like or null arrive as identifiers too; the parser tells them
            // apart by their place.
            t.type = Token::Ident;
            t.text = m_s.mid(m_i, j - m_i);
            m_i = j;
            return t;
        }
        throw EDatabaseError(QStringLiteral("Filter: unexpected '%1' in '%2'.").arg(c).arg(m_s));
    }

private:
    const QString &m_s;
    int m_i = 0;
};

using NodePtr = std::unique_ptr<TFilterExpr::Node>;

// Reads the condition with one method for each level of precedence: or binds loosest, then and,
// then not. "a = 1 or b = 2 and c = 3" therefore means a = 1 or (b = 2 and c = 3). The current
// token is always read ahead in m_tok, and each method leaves it on the first token it did not
// use.
class Parser {
public:
    explicit Parser(const QString &s) : m_s(s), m_lex(s) { m_tok = m_lex.Next(); }

    NodePtr ParseAll()
    {
        NodePtr n = ParseOr();
        // Anything left after a complete condition is an error, as in "a = 1 b".
        if (m_tok.type != Token::End)
            Fail();
        return n;
    }

private:
    static bool IsWord(const Token &t, const char *w)
    {
        return t.type == Token::Ident && t.text.compare(QLatin1String(w), Qt::CaseInsensitive) == 0;
    }
    [[noreturn]] void Fail() const
    {
        throw EDatabaseError(QStringLiteral("Filter: cannot read the condition '%1'.").arg(m_s));
    }
    void Advance() { m_tok = m_lex.Next(); }

    NodePtr ParseOr()
    {
        NodePtr left = ParseAnd();
        // Each round makes the tree so far the left branch, so "a or b or c" groups as (a or b) or
        // c.
        while (IsWord(m_tok, "or")) {
            Advance();
            auto n = std::make_unique<TFilterExpr::Node>();
            n->kind = TFilterExpr::Node::Or;
            n->left = std::move(left);
            n->right = ParseAnd();
            left = std::move(n);
        }
        return left;
    }

    NodePtr ParseAnd()
    {
        // The operands come from ParseNot, which is why and binds more tightly than or.
        NodePtr left = ParseNot();
        while (IsWord(m_tok, "and")) {
            Advance();
            auto n = std::make_unique<TFilterExpr::Node>();
            n->kind = TFilterExpr::Node::And;
            n->left = std::move(left);
            n->right = ParseNot();
            left = std::move(n);
        }
        return left;
    }

    NodePtr ParseNot()
    {
        if (IsWord(m_tok, "not")) {
            Advance();
            auto n = std::make_unique<TFilterExpr::Node>();
            n->kind = TFilterExpr::Node::Not;
            // Takes just the next comparison, parenthesis or further not: "not a = 1 and b = 2"
            // means (not a = 1) and b = 2.
            n->left = ParseNot();
            return n;
        }
        if (m_tok.type == Token::LParen) {
            Advance();
            // Starts again at the loosest level, so parentheses may hold any condition; they leave
            // no node of their own.
            NodePtr inner = ParseOr();
            if (m_tok.type != Token::RParen)
                Fail();
            Advance();
            return inner;
        }
        return ParseComparison();
    }

    // Reads the right-hand value and moves past it. Numbers with a point become double, others
    // integers, and null an invalid QVariant. Another identifier is refused, so a field can be
    // compared with a literal but not with a second field.
    QVariant Literal()
    {
        QVariant v;
        switch (m_tok.type) {
        case Token::String:
            v = m_tok.text;
            break;
        case Token::Number:
            v = m_tok.text.contains(QLatin1Char('.')) ? QVariant(m_tok.text.toDouble())
                                                      : QVariant(m_tok.text.toLongLong());
            break;
        case Token::Date: {
            const QDateTime dt = dbfmt::ParseDateTimeText(m_tok.text);
            if (!dt.isValid())
                Fail();
            v = dt;
            break;
        }
        case Token::Ident:
            if (IsWord(m_tok, "null"))
                v = QVariant();
            else if (IsWord(m_tok, "true"))
                v = true;
            else if (IsWord(m_tok, "false"))
                v = false;
            else
                Fail();
            break;
        default:
            Fail();
        }
        Advance();
        return v;
    }

    NodePtr ParseComparison()
    {
        // The field has to stand on the left; "1 = a" is refused.
        if (m_tok.type != Token::Ident)
            Fail();
        auto n = std::make_unique<TFilterExpr::Node>();
        n->field = m_tok.text;
        Advance();
        if (IsWord(m_tok, "is")) {
            Advance();
            n->kind = TFilterExpr::Node::IsNull;
            if (IsWord(m_tok, "not")) {
                n->negate = true;
                Advance();
            }
            if (!IsWord(m_tok, "null"))
                Fail();
            Advance();
            return n;
        }
        // After the field name, not can only introduce like; the not before a whole condition is
        // handled in ParseNot.
        if (IsWord(m_tok, "not")) {
            n->negate = true;
            Advance();
            if (!IsWord(m_tok, "like"))
                Fail();
        }
        if (IsWord(m_tok, "like")) {
            Advance();
            n->kind = TFilterExpr::Node::Like;
            n->literal = Literal();
            return n;
        }
        if (m_tok.type != Token::Op)
            Fail();
        n->kind = TFilterExpr::Node::Compare;
        n->op = m_tok.text;
        Advance();
        n->literal = Literal();
        return n;
    }

    const QString &m_s;
    Lexer m_lex;
    Token m_tok;
};

// Orders a field value against a literal: negative, zero or positive. The field's type decides
// how: text ignores case, dates go by time, and the remaining numbers compare as double. Clears
// `comparable` when the literal has no value in the field's type; the result then means nothing.
int CompareValues(const QVariant &a, TFieldType type, const QVariant &literal, bool *comparable)
{
    *comparable = true;
    if (IsStringType(type) || type == ftMemo || type == ftWideMemo || type == ftUnknown) {
        // The literal is turned into text, so in a text field "10" comes before the number 9,
        // because "1" sorts before "9".
        return QString::compare(a.toString(), literal.toString(), Qt::CaseInsensitive);
    }
    bool ok = true;
    const QVariant lit = dbvalue::ToCanonical(literal, type, &ok);
    if (!ok || dbvalue::IsNull(lit)) {
        *comparable = false;
        return 0;
    }
    if (IsDateTimeType(type)) {
        const QDateTime x = a.toDateTime(), y = lit.toDateTime();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (type == ftBoolean) {
        // False counts as 0 and true as 1, so false sorts before true.
        return int(a.toBool()) - int(lit.toBool());
    }
    const double x = a.toDouble(), y = lit.toDouble();
    return x < y ? -1 : (x > y ? 1 : 0);
}

// Works out one node and, through it, its branches. The result is plain true or false, without the
// third state "unknown" that SQL has.
bool EvalNode(const TFilterExpr::Node *n, const TFilterExpr::Resolver &resolve)
{
    using N = TFilterExpr::Node;
    switch (n->kind) {
    case N::Const:
        return n->constant;
    case N::And:
        // The right side is skipped when the left one settles the result, so a field named only
        // there is not looked up for that row.
        return EvalNode(n->left.get(), resolve) && EvalNode(n->right.get(), resolve);
    case N::Or:
        return EvalNode(n->left.get(), resolve) || EvalNode(n->right.get(), resolve);
    case N::Not:
        return !EvalNode(n->left.get(), resolve);
    default:
        break;
    }
    QVariant value;
    TFieldType type = ftUnknown;
    if (!resolve(n->field, value, type))
        throw EDatabaseError(QStringLiteral("Filter: Field '%1' not found.").arg(n->field));
    const bool isNull = dbvalue::IsNull(value);
    if (n->kind == N::IsNull)
        return n->negate ? !isNull : isNull;
    if (n->kind == N::Like) {
        // NULL satisfies neither LIKE nor NOT LIKE. A not in front of the whole condition does
        // turn this false into true, so "not a like 'x'" accepts NULL while "a not like 'x'" does
        // not.
        if (isNull)
            return false;
        // Escaping comes first, so that signs in the text lose their regular-expression meaning;
        // the wildcards are then swapped in their escaped form. The underscore is not escaped and
        // is replaced as it stands. "A%_1.5" becomes "A.*.1\.5".
        QString pattern = QRegularExpression::escape(n->literal.toString());
        pattern.replace(QLatin1String("\\*"), QLatin1String(".*"));
        pattern.replace(QLatin1String("\\%"), QLatin1String(".*"));
        pattern.replace(QLatin1String("\\?"), QLatin1String("."));
        pattern.replace(QLatin1String("_"), QLatin1String("."));
        // The whole value has to match, so "ab" does not find "abc" but "ab*" does; wildcards also
        // run across line breaks.
        const QRegularExpression re(QRegularExpression::anchoredPattern(pattern),
                                    QRegularExpression::CaseInsensitiveOption |
                                        QRegularExpression::DotMatchesEverythingOption);
        const bool m = re.match(value.toString()).hasMatch();
        return n->negate ? !m : m;
    }
    // Comparison.
    const bool litNull = dbvalue::IsNull(n->literal);
    // Two NULLs are equal, and a NULL differs from any value, so "a <> 5" keeps rows where a is
    // NULL, unlike SQL. The ordering operators are false as soon as one side is NULL.
    if (isNull || litNull) {
        if (n->op == QLatin1String("="))
            return isNull && litNull;
        if (n->op == QLatin1String("<>"))
            return isNull != litNull;
        return false;
    }
    bool comparable = true;
    const int c = CompareValues(value, type, n->literal, &comparable);
    // A literal that cannot be read in the field's type equals none of its values, so only "<>"
    // holds.
    if (!comparable)
        return n->op == QLatin1String("<>");
    if (n->op == QLatin1String("="))
        return c == 0;
    if (n->op == QLatin1String("<>"))
        return c != 0;
    if (n->op == QLatin1String("<"))
        return c < 0;
    if (n->op == QLatin1String(">"))
        return c > 0;
    if (n->op == QLatin1String("<="))
        return c <= 0;
    if (n->op == QLatin1String(">="))
        return c >= 0;
    return false;
}

} // namespace

std::shared_ptr<TFilterExpr> TFilterExpr::Parse(const QString &text)
{
    std::shared_ptr<TFilterExpr> e(new TFilterExpr());
    if (text.trimmed().isEmpty()) {
        // A blank filter becomes the default node, constant true, and so lets every row pass.
        e->m_root = std::make_unique<Node>();
        return e;
    }
    // The parser only refers to the text during this call; the nodes hold their own strings.
    Parser p(text);
    e->m_root = p.ParseAll();
    return e;
}

// The resolver is given a field name, fills in value and type, and returns false for an unknown
// field, which raises an error.
bool TFilterExpr::Evaluate(const Resolver &resolve) const
{
    return EvalNode(m_root.get(), resolve);
}
