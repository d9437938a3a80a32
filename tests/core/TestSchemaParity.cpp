// The two script trees (resources/sql/sqlite and resources/sql/postgres) describe one schema: every table,
// column, type class, default, nullability, unique key and index is the same in both. The scripts are read
// as text from the source tree; no database is needed.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

namespace {

// An empty defaultValue means that no default clause was found. A default of an empty string keeps
// its quotes as '' and so stays distinct from it.
struct TColumnShape {
    QString type; // type class: int, bigint, serial, bool, money, numeric(p,s), float, datetime, citext, text, binary
    QString defaultValue;
    bool notNull = false;
};

// The columnOrder list only fixes the order of the report; a different column order is no
// difference. Keys and indexes are sets, so the order in which a script declares them does not
// matter either. A unique index is entered in both sets.
struct TTableShape {
    QString file;
    QStringList columnOrder;
    QMap<QString, TColumnShape> columns; // by lower-case name
    QSet<QString> uniqueKeys;            // "col1,col2" (lower case): primary key, unique constraints and indexes
    QSet<QString> indexes;               // "[unique ]name(col1,col2)" (lower case)
};

using TSchemaShape = QMap<QString, TTableShape>; // by lower-case table name

// The statements of one script: split at lines that hold only "go"; comment lines dropped.
QStringList Statements(const QString &text)
{
    QStringList out;
    QString current;
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        const QString t = line.trimmed();
        // The separator must fill its line, in either case. Likewise a comment is dropped only
        // when its line begins with "--"; one that follows code on the same line stays in the
        // statement.
        if (t.compare(QLatin1String("go"), Qt::CaseInsensitive) == 0) {
            if (!current.trimmed().isEmpty())
                out << current.trimmed();
            current.clear();
        } else if (!t.startsWith(QLatin1String("--"))) {
            current += line + QLatin1Char('\n');
        }
    }
    // A last statement without a closing "go" still counts.
    if (!current.trimmed().isEmpty())
        out << current.trimmed();
    return out;
}

// Splits at commas outside parentheses.
QStringList TopLevelItems(const QString &body)
{
    // For "Rate decimal(9,2), Flag bit" the comma inside the parentheses is met at depth 1 and
    // kept, the next one at depth 0 and splits, giving "Rate decimal(9,2)" and "Flag bit".
    QStringList items;
    int depth = 0;
    QString current;
    for (const QChar c : body) {
        if (c == QLatin1Char('('))
            ++depth;
        else if (c == QLatin1Char(')'))
            --depth;
        if (c == QLatin1Char(',') && depth == 0) {
            items << current.trimmed();
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.trimmed().isEmpty())
        items << current.trimmed();
    return items;
}

// Brings a key's columns to one spelling, so " Id , Name" becomes "id,name". The order is kept,
// because a key on (a,b) is not the same index as one on (b,a).
QString ColumnList(const QString &inner)
{
    QStringList cols;
    for (const QString &c : inner.split(QLatin1Char(',')))
        cols << c.trimmed().toLower();
    return cols.join(QLatin1Char(','));
}

// Maps the type words of both dialects to one shared class, so that equal columns compare as equal
// strings. The options must already be in lower case, since they are searched case-sensitively;
// the raw type is lowered here.
QString TypeClass(const QString &rawType, const QString &options)
{
    static const QRegularExpression args(QStringLiteral(R"(\(\s*(\d+)\s*(?:,\s*(\d+)\s*)?\))"));
    const QString type = rawType.toLower().simplified();
    const QString base = type.section(QLatin1Char('('), 0, 0).trimmed();
    const auto m = args.match(type);
    const bool nocase = options.contains(QLatin1String("collate nocase"));
    // This must come before the plain integer test, or an SQLite autoincrement key would be
    // classed as int and never match a PostgreSQL serial.
    if (base == QLatin1String("integer") && options.contains(QLatin1String("autoincrement")))
        return QStringLiteral("serial");
    if (base == QLatin1String("serial"))
        return QStringLiteral("serial");
    if (base == QLatin1String("int") || base == QLatin1String("integer"))
        return QStringLiteral("int");
    if (base == QLatin1String("smallint") || base == QLatin1String("tinyint"))
        return QStringLiteral("smallint");
    if (base == QLatin1String("bigint"))
        return QStringLiteral("bigint");
    if (base == QLatin1String("bit") || base == QLatin1String("boolean"))
        return QStringLiteral("bool");
    if (base == QLatin1String("money"))
        return QStringLiteral("money");
    if (base == QLatin1String("numeric") || base == QLatin1String("decimal")) {
        // numeric(19,4) is the written-out form of money, so "NUMERIC(19, 4)" on one side equals
        // "money" on the other. Other precisions keep their numbers.
        if (m.hasMatch() && m.captured(1) == QLatin1String("19") && m.captured(2) == QLatin1String("4"))
            return QStringLiteral("money");
        // A missing scale means 0, so decimal(9) and numeric(9,0) both give "numeric(9,0)".
        return QStringLiteral("numeric(%1,%2)").arg(m.captured(1), m.captured(2).isEmpty() ? "0" : m.captured(2));
    }
    if (base == QLatin1String("float") || base == QLatin1String("real") || base == QLatin1String("double precision"))
        return QStringLiteral("float");
    if (base == QLatin1String("datetime") || base == QLatin1String("timestamp"))
        return QStringLiteral("datetime");
    if (base == QLatin1String("date"))
        return QStringLiteral("date");
    if (base == QLatin1String("blob") || base == QLatin1String("bytea"))
        return QStringLiteral("binary");
    if (base == QLatin1String("citext"))
        return QStringLiteral("citext");
    // The length is left out on purpose of the class: varchar(50) and varchar(80) are both "text".
    // What does count is case sensitivity, where COLLATE NOCASE in SQLite stands for citext in
    // PostgreSQL.
    if (base == QLatin1String("varchar") || base == QLatin1String("nvarchar") || base == QLatin1String("char") ||
        base == QLatin1String("nchar") || base == QLatin1String("text") || base == QLatin1String("ntext"))
        return nocase ? QStringLiteral("citext") : QStringLiteral("text");
    // The prefix is what the parity test looks for, so a type word not handled above fails there
    // instead of passing as some known class.
    return QStringLiteral("unknown:") + type;
}

// Reduces a default to one spelling: "((0))" loses both pairs of parentheses and gives "0", "true"
// gives "1", and "0.50" becomes "0.5" by way of a double. Text that is no number, such as a quoted
// string or a function call, is returned in lower case.
QString NormalDefault(QString value)
{
    value = value.trimmed().toLower();
    while (value.startsWith(QLatin1Char('(')) && value.endsWith(QLatin1Char(')')))
        value = value.mid(1, value.size() - 2).trimmed();
    if (value == QLatin1String("false"))
        return QStringLiteral("0");
    if (value == QLatin1String("true"))
        return QStringLiteral("1");
    bool ok = false;
    const double number = value.toDouble(&ok);
    if (ok)
        return QString::number(number);
    return value;
}

// Adds one table to the schema. The text between the outer parentheses is split into items; each
// is either a table constraint, which can only add a unique key, or a column, which is cut into
// name, type and options. A statement that does not match the head adds nothing.
void ParseTable(const QString &statement, const QString &file, TSchemaShape &schema)
{
    static const QRegularExpression head(QStringLiteral(R"(^create\s+table\s+(\w+)\s*\()"),
                                         QRegularExpression::CaseInsensitiveOption);
    // "Rate decimal(9,2) DEFAULT 0.5" is cut into "Rate", "decimal(9,2)" and " DEFAULT 0.5". The
    // two-word "double precision" is tried first, as the general branch would take "double" alone
    // and leave "precision" among the options.
    static const QRegularExpression column(
        QStringLiteral(R"(^(\w+)\s+(double\s+precision|\w+(?:\s*\(\s*\d+\s*(?:,\s*\d+\s*)?\))?)(.*)$)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    // Takes a parenthesised, a quoted or a bare value. This pattern and the next have no case
    // option, so they must be given lower-case text.
    static const QRegularExpression defaultValue(QStringLiteral(R"(\bdefault\s+(\([^)]*\)|'[^']*'|[^\s,]+))"));
    static const QRegularExpression keyList(QStringLiteral(R"(\b(primary\s+key|unique)\s*\(([^)]*)\))"));
    const auto h = head.match(statement);
    if (!h.hasMatch())
        return;
    // The entry may exist already, when an index on this table was parsed first; its indexes and
    // keys are then kept.
    TTableShape &table = schema[h.captured(1).toLower()];
    table.file = file;
    // The first opening and the last closing parenthesis enclose the item list, so those of types,
    // defaults and keys stay inside it.
    const int open = statement.indexOf(QLatin1Char('('));
    const int close = statement.lastIndexOf(QLatin1Char(')'));
    for (const QString &item : TopLevelItems(statement.mid(open + 1, close - open - 1))) {
        const QString lower = item.toLower().simplified();
        // Only primary and unique keys are taken from table constraints, and without the
        // constraint's name. Others, such as foreign keys, are passed over here so that they are
        // not read as columns.
        if (lower.startsWith(QLatin1String("constraint")) || lower.startsWith(QLatin1String("primary key")) ||
            lower.startsWith(QLatin1String("unique"))) {
            const auto k = keyList.match(lower);
            if (k.hasMatch())
                table.uniqueKeys.insert(ColumnList(k.captured(2)));
            continue;
        }
        const auto c = column.match(item.simplified());
        if (!c.hasMatch())
            continue;
        const QString name = c.captured(1).toLower();
        const QString options = c.captured(3).toLower();
        TColumnShape shape;
        shape.type = TypeClass(c.captured(2), options);
        // An inline primary key counts as NOT NULL even if the script does not say so, so spelling
        // it out on one side only is no difference. A key given as a table constraint does not set
        // this flag.
        shape.notNull = options.contains(QLatin1String("not null")) || options.contains(QLatin1String("primary key"));
        const auto d = defaultValue.match(options);
        if (d.hasMatch())
            shape.defaultValue = NormalDefault(d.captured(1));
        // The bare column name has the same form as a one-column list from ColumnList, so an
        // inline "unique" equals a separate "UNIQUE (Name)".
        if (options.contains(QLatin1String("primary key")) || options.contains(QLatin1String(" unique")))
            table.uniqueKeys.insert(name);
        table.columnOrder << name;
        table.columns.insert(name, shape);
    }
}

// "CREATE UNIQUE INDEX IX_T_Paid ON T (Paid)" is stored as "unique ix_t_paid(paid)". Unlike
// constraint names, the index name is part of what is compared.
void ParseIndex(const QString &statement, TSchemaShape &schema)
{
    static const QRegularExpression index(
        QStringLiteral(R"(^create\s+(unique\s+)?index\s+(\w+)\s+on\s+(\w+)\s*\(([^)]*)\))"),
        QRegularExpression::CaseInsensitiveOption);
    const auto m = index.match(statement.simplified());
    if (!m.hasMatch())
        return;
    // Scripts are read in file name order, so an index may precede its table. The entry made here
    // then has no columns until ParseTable fills it.
    TTableShape &table = schema[m.captured(3).toLower()];
    const bool unique = !m.captured(1).isEmpty();
    const QString cols = ColumnList(m.captured(4));
    table.indexes.insert((unique ? QStringLiteral("unique ") : QString()) + m.captured(2).toLower() + "(" + cols + ")");
    // Entered as a key too, so a unique constraint on one side and a unique index on the other
    // agree on the key, though the index sets still differ.
    if (unique)
        table.uniqueKeys.insert(cols);
}

// The schema of a set of scripts (file name -> text).
TSchemaShape ParseScripts(const QMap<QString, QString> &scripts)
{
    TSchemaShape schema;
    for (auto it = scripts.cbegin(); it != scripts.cend(); ++it) {
        for (const QString &statement : Statements(it.value())) {
            // Statements that create neither a table nor an index, inserts for example, do not
            // affect the schema.
            if (statement.startsWith(QLatin1String("create table"), Qt::CaseInsensitive))
                ParseTable(statement, it.key(), schema);
            else if (statement.contains(QRegularExpression(QStringLiteral(R"(^create\s+(unique\s+)?index)"),
                                                           QRegularExpression::CaseInsensitiveOption)))
                ParseIndex(statement, schema);
        }
    }
    return schema;
}

// QSet has no dependable iteration order; sorting keeps the reports the same from run to run.
QStringList SortedList(const QSet<QString> &set)
{
    QStringList list(set.cbegin(), set.cend());
    list.sort();
    return list;
}

// Every difference between the two schemas, one line each.
QStringList CompareSchemas(const TSchemaShape &sqlite, const TSchemaShape &postgres)
{
    QStringList out;
    // The union of both sides' names, so a table missing from either one is still visited.
    QSet<QString> names;
    for (auto it = sqlite.cbegin(); it != sqlite.cend(); ++it)
        names.insert(it.key());
    for (auto it = postgres.cbegin(); it != postgres.cend(); ++it)
        names.insert(it.key());
    for (const QString &name : SortedList(names)) {
        // A table that exists on one side only gives this single line; its columns, keys and
        // indexes are not listed as well.
        if (!sqlite.contains(name)) {
            out << QStringLiteral("table %1: only on PostgreSQL").arg(name);
            continue;
        }
        if (!postgres.contains(name)) {
            out << QStringLiteral("table %1: only on SQLite").arg(name);
            continue;
        }
        const TTableShape &a = sqlite[name];
        const TTableShape &b = postgres[name];
        for (const QString &col : a.columnOrder) {
            if (!b.columns.contains(col)) {
                out << QStringLiteral("%1.%2: only on SQLite").arg(name, col);
                continue;
            }
            const TColumnShape &x = a.columns[col];
            const TColumnShape &y = b.columns[col];
            // Type, default and nullability are tested independently, so one column can give up to
            // three lines.
            if (x.type != y.type)
                out << QStringLiteral("%1.%2: type %3 on SQLite, %4 on PostgreSQL").arg(name, col, x.type, y.type);
            if (x.defaultValue != y.defaultValue)
                out << QStringLiteral("%1.%2: default '%3' on SQLite, '%4' on PostgreSQL")
                           .arg(name, col, x.defaultValue, y.defaultValue);
            if (x.notNull != y.notNull)
                out << QStringLiteral("%1.%2: NOT NULL only on %3").arg(name, col, x.notNull ? "SQLite" : "PostgreSQL");
        }
        // Columns on both sides were compared in the loop above; what remains are those that
        // SQLite lacks.
        for (const QString &col : b.columnOrder)
            if (!a.columns.contains(col))
                out << QStringLiteral("%1.%2: only on PostgreSQL").arg(name, col);
        if (a.uniqueKeys != b.uniqueKeys)
            out << QStringLiteral("%1: unique keys (%2) on SQLite, (%3) on PostgreSQL")
                       .arg(name, SortedList(a.uniqueKeys).join("; "), SortedList(b.uniqueKeys).join("; "));
        if (a.indexes != b.indexes)
            out << QStringLiteral("%1: indexes (%2) on SQLite, (%3) on PostgreSQL")
                       .arg(name, SortedList(a.indexes).join("; "), SortedList(b.indexes).join("; "));
    }
    return out;
}

// A missing folder gives an empty map, and a file that cannot be opened is left out. Neither is
// reported here; the caller's checks on the count and names of the scripts have to notice it.
QMap<QString, QString> ReadScripts(const QString &folder)
{
    QMap<QString, QString> scripts;
    const QDir dir(folder);
    for (const QString &name : dir.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name)) {
        QFile f(dir.filePath(name));
        if (f.open(QIODevice::ReadOnly))
            scripts.insert(name, QString::fromUtf8(f.readAll()));
    }
    return scripts;
}

// The macro must expand to a string literal, as QStringLiteral builds its text at compile time.
const QString kSqlDir = QStringLiteral(VEXO_SQL_SOURCE_DIR);

} // namespace

TEST(SchemaParity, TheTwoScriptTreesDescribeOneSchema)
{
    const QMap<QString, QString> sqliteScripts = ReadScripts(kSqlDir + "/sqlite/ScriptData");
    const QMap<QString, QString> pgScripts = ReadScripts(kSqlDir + "/postgres/ScriptData");
    // Two empty sets would compare as equal, so a wrong folder must stop the test here.
    ASSERT_GT(sqliteScripts.size(), 50);
    EXPECT_EQ(QStringList(sqliteScripts.keys()), QStringList(pgScripts.keys())) << "the same script files";

    const TSchemaShape sqlite = ParseScripts(sqliteScripts);
    const TSchemaShape postgres = ParseScripts(pgScripts);
    // The same guard for the parser: if it recognised hardly any tables, the comparison below
    // would prove nothing.
    ASSERT_GT(sqlite.size(), 50);
    int columns = 0;
    for (const TTableShape &t : sqlite) {
        columns += t.columns.size();
        // Checking the SQLite side is enough: an unknown type on the PostgreSQL side then differs
        // from the known one here and turns up among the differences.
        for (auto it = t.columns.cbegin(); it != t.columns.cend(); ++it)
            EXPECT_FALSE(it->type.startsWith(QLatin1String("unknown:")))
                << qPrintable(t.file) << " " << qPrintable(it.key());
    }
    EXPECT_GT(columns, 500); // every column was read

    const QStringList differences = CompareSchemas(sqlite, postgres);
    EXPECT_TRUE(differences.isEmpty()) << qPrintable(differences.join(QLatin1Char('\n')));
}

// The comparison itself: each kind of difference between two small script sets is reported.
TEST(SchemaParity, EachKindOfDifferenceIsReported)
{
    // This set is the SQLite side of both comparisons below. Its unique keys are id, from the
    // inline primary key, and name, from UQ_T.
    const QString sqlite = QStringLiteral("CREATE TABLE T (\n"
                                          "    Id INTEGER PRIMARY KEY AUTOINCREMENT,\n"
                                          "    Name varchar(50) COLLATE NOCASE NOT NULL,\n"
                                          "    Memo varchar(50),\n"
                                          "    Paid money DEFAULT 0,\n"
                                          "    Flag bit DEFAULT 1,\n"
                                          "    Rate decimal(9,2) DEFAULT 0.5,\n"
                                          "    OnlyHere int,\n"
                                          "    CONSTRAINT UQ_T UNIQUE (Name)\n"
                                          ")\ngo\n"
                                          "CREATE INDEX IX_T_Paid ON T (Paid)\ngo\n"
                                          "CREATE TABLE Lone (Id int)\ngo\n");
    // Written differently but equal after normalising: serial for autoincrement, numeric(19,4) for
    // money, true for 1, 0.50 for 0.5, and another varchar length.
    const QString same = QStringLiteral("CREATE TABLE T (\n"
                                        "    Id serial PRIMARY KEY,\n"
                                        "    Name citext NOT NULL,\n"
                                        "    Memo varchar(80),\n"
                                        "    Paid numeric(19,4) DEFAULT 0,\n"
                                        "    Flag boolean DEFAULT true,\n"
                                        "    Rate numeric(9,2) DEFAULT 0.50,\n"
                                        "    OnlyHere int,\n"
                                        "    CONSTRAINT UQ_T UNIQUE (Name)\n"
                                        ")\ngo\n"
                                        "CREATE INDEX IX_T_Paid ON T (Paid)\ngo\n"
                                        "CREATE TABLE Lone (Id int)\ngo\n");
    EXPECT_EQ(CompareSchemas(ParseScripts({{"T.sql", sqlite}}), ParseScripts({{"T.sql", same}})), QStringList());

    const QString different = QStringLiteral("CREATE TABLE T (\n"
                                             "    Id serial PRIMARY KEY,\n"
                                             "    Name citext,\n" // NOT NULL missing
                                             "    Memo citext,\n" // case-insensitive on one side only
                                             "    Paid double precision DEFAULT 0,\n" // type class
                                             "    Flag boolean DEFAULT false,\n"      // default
                                             "    Rate numeric(9,3) DEFAULT 0.5,\n"   // scale
                                             "    OnlyThere int\n"                    // column on one side each
                                             ")\ngo\n"                                // unique key missing
                                             "CREATE UNIQUE INDEX IX_T_Paid ON T (Paid)\ngo\n" // index unique here
                                             "CREATE TABLE Other (Id int)\ngo\n");             // table on one side each
    // Making the index on Paid unique gives two of the expected lines, since it changes both the
    // key set and the index set.
    const QStringList found = CompareSchemas(ParseScripts({{"T.sql", sqlite}}), ParseScripts({{"T.sql", different}}));
    const QStringList expected = {
        "table lone: only on SQLite",
        "table other: only on PostgreSQL",
        "t.name: NOT NULL only on SQLite",
        "t.memo: type text on SQLite, citext on PostgreSQL",
        "t.paid: type money on SQLite, float on PostgreSQL",
        "t.flag: default '1' on SQLite, '0' on PostgreSQL",
        "t.rate: type numeric(9,2) on SQLite, numeric(9,3) on PostgreSQL",
        "t.onlyhere: only on SQLite",
        "t.onlythere: only on PostgreSQL",
        "t: unique keys (id; name) on SQLite, (id; paid) on PostgreSQL",
        "t: indexes (ix_t_paid(paid)) on SQLite, (unique ix_t_paid(paid)) on PostgreSQL",
    };
    // Each line is looked for anywhere in the report, so the order of the expected list does not
    // matter.
    for (const QString &line : expected)
        EXPECT_TRUE(found.contains(line)) << qPrintable(line) << "\nreported:\n" << qPrintable(found.join('\n'));
    // With every expected line found, equal sizes show that nothing else was reported, such as a
    // difference in the unchanged Id column.
    EXPECT_EQ(found.size(), expected.size()) << qPrintable(found.join('\n'));
}
