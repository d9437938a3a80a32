/*
 * Opens a select over a TADOConnection, brings its rows in blocks and writes edited rows back as
 * INSERT, UPDATE or DELETE. InternalOpen picks the calling thread's connection, lets the subclass
 * fill its master parameters and then has ExecuteOpen bind the text from SelectSql, run the first
 * block and read the column types. The bound text and values stay in m_baseSql and m_baseValues,
 * and later blocks, counts and aggregates wrap that same statement. ReadMetadata decides which
 * table, columns and key the writes may use. The query, table and stored procedure classes supply
 * the SQL text and the parameter values, and a master link reopens a detail when its master moves.
 */
#include "platform/db/UADODataSet.h"

#include "platform/db/UDbFormat.h"

#include <QRegularExpression>
#include <QSqlField>
#include <QSqlRecord>

namespace {

// The text is later put in parentheses as a sub-select, where a semicolon would be a syntax error.
// Trimming inside the loop also handles spaces between them: "select 1 ; ;" becomes "select 1".
QString StripTrailingSemicolons(QString sql)
{
    sql = sql.trimmed();
    while (sql.endsWith(QLatin1Char(';')))
        sql = sql.left(sql.size() - 1).trimmed();
    return sql;
}

// Table, field and procedure names go into the SQL text itself, because a placeholder can stand
// only for a value. This test is what keeps other SQL out of those places. One dot is allowed:
// "dbo.Orders" passes, while "a.b.c", "my col" and an empty name fail.
bool IsIdentifier(const QString &s)
{
    static const QRegularExpression re(QStringLiteral(R"(^[A-Za-z_][A-Za-z0-9_]*(\.[A-Za-z_][A-Za-z0-9_]*)?$)"));
    return re.match(s).hasMatch();
}

// The single table of "select ... from <table> [alias] [where|order|group|limit ...]", else empty.
QString SingleFromTable(const QString &sql)
{
    // After the table name there may be one alias, and then the text must end or go on with one of
    // the listed keywords. "from orders o where ..." gives "orders"; "from a, b" does not match,
    // as a comma is neither.
    static const QRegularExpression re(
        QStringLiteral(
            R"(^\s*select\s.+?\sfrom\s+([A-Za-z_][A-Za-z0-9_.]*)\s*(?:(?:as\s+)?[A-Za-z_][A-Za-z0-9_]*\s*)?(?:$|\b(where|order|group|having|limit)\b))"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = re.match(sql);
    if (!m.hasMatch())
        return QString();
    const QString lower = sql.toLower();
    if (lower.contains(QLatin1String(" join ")) || lower.contains(QLatin1String(" union ")))
        return QString();
    const QString alias = m.captured(0).section(m.captured(1), 1).trimmed().section(QLatin1Char(' '), 0, 0).toLower();
    if (alias == QLatin1String("join") || alias == QLatin1String(",") || alias.startsWith(QLatin1Char(',')))
        return QString();
    return m.captured(1);
}

// Fallback for a column whose declared type is not known, such as a computed expression. It goes
// by the type the driver reports, and sets the size only for GUIDs and for texts with a known
// length.
TFieldType TypeFromQt(const QSqlField &f, TSqlDialect dialect, int *size)
{
    *size = 0;
    // For PostgreSQL the driver's type id tells apart types that share one Qt type. SQLite gets
    // -1, so none of the id tests below can match there.
    const int oid = dialect == TSqlDialect::Postgres ? f.typeID() : -1;
    switch (f.metaType().id()) {
    case QMetaType::Bool:
        return ftBoolean;
    case QMetaType::Int:
    case QMetaType::UInt:
        return oid == 21 ? ftSmallint : ftInteger;
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return ftLargeint;
    case QMetaType::Double:
        if (oid == 1700 && f.precision() == 4)
            return ftCurrency;
        if (oid == 790)
            return ftCurrency;
        return ftFloat;
    case QMetaType::QDateTime:
        return ftDateTime;
    case QMetaType::QDate:
        return ftDate;
    case QMetaType::QTime:
        return ftTime;
    case QMetaType::QByteArray:
        return ftBlob;
    default:
        if (oid == 2950) {
            *size = 38;
            return ftGuid;
        }
        if ((oid == 1043 || oid == 1042) && f.length() > 0)
            *size = f.length();
        return ftString;
    }
}

} // namespace

// ---- TSQLStrings ---------------------------------------------------------------------------------------

void TSQLStrings::SetText(const QString &text)
{
    // Splitting an empty string would give one empty line, so empty text is turned into no lines.
    // The callback runs after the lines are replaced, because its receiver reads the new text
    // back.
    m_lines = text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
    if (m_changed)
        m_changed();
}

// The callback runs for each added line. A TADOQuery built from three Add calls therefore closes
// itself if open and parses its parameters three times, the first two times on an incomplete text.
void TSQLStrings::Add(const QString &line)
{
    m_lines << line;
    if (m_changed)
        m_changed();
}

void TSQLStrings::Clear()
{
    m_lines.clear();
    if (m_changed)
        m_changed();
}

// ---- master link ---------------------------------------------------------------------------------------

class TCustomADODataSet::MasterLink : public TDataLink {
public:
    // Passes the master's events on to the detail data set. The link holds a plain pointer to its
    // owner, which owns the link and destroys it first in its own destructor.
    explicit MasterLink(TCustomADODataSet *owner) : m_owner(owner) {}

protected:
    void ActiveChanged() override { m_owner->MasterChanged(); }
    void DataSetChanged() override { m_owner->MasterChanged(); }
    void LayoutChanged() override { m_owner->MasterChanged(); }
    void DataSetScrolled(int distance) override
    {
        // A distance of 0 means that the current record did not move, so the detail rows still
        // belong to it and are not read again.
        if (distance != 0)
            m_owner->MasterChanged();
    }
    void RecordChanged(TField *field) override
    {
        // A null field counts as a change of the whole record. For a named field the detail is
        // read again only if its statement depends on that field, which the subclass decides in
        // IsMasterField.
        if (!field || m_owner->IsMasterField(field->FieldName()))
            m_owner->MasterChanged();
    }
    // Rows that come or go in the master do not by themselves run the detail again; the events
    // above do that.
    void RowsInserted(int, int) override {}
    void RowsRemoved(int, int) override {}

private:
    TCustomADODataSet *m_owner;
};

// ---- TCustomADODataSet ---------------------------------------------------------------------------------

TCustomADODataSet::TCustomADODataSet() = default;

// Virtual calls made here no longer reach a derived class, which is why the derived destructors
// close the data set themselves first. Errors are swallowed because an exception leaving a
// destructor ends the program.
TCustomADODataSet::~TCustomADODataSet()
{
    try {
        Close();
    } catch (...) {
    }
    // The link goes before the rest of the object, so no master event can reach a data set that is
    // being taken apart. m_active is still set below only when Close failed before InternalClose
    // finished.
    m_masterLink.reset();
    if (m_active)
        m_active->UnregisterDataSet(this);
}

// The open rows belong to the old connection, so the data set closes before the pointer changes.
// Setting the same connection again leaves it open.
void TCustomADODataSet::SetConnection(TADOConnection *connection)
{
    if (connection == m_connection)
        return;
    Close();
    m_connection = connection;
}

void TCustomADODataSet::ConnectionDestroyed(TADOConnection *connection)
{
    // m_active is cleared before Close so that InternalClose does not call back into the
    // connection that is being destroyed. m_active and m_connection are tested separately because
    // on a worker thread m_active is that thread's own connection, not the one the program named.
    if (m_active == connection) {
        m_active = nullptr;
        try {
            Close();
        } catch (...) {
        }
    }
    if (m_connection == connection)
        m_connection = nullptr;
}

// Gives the connection to use on the calling thread, already open. It has to be open before the
// caller asks for Dialect(), since connecting may still change the connection string and with it
// the SQL form.
TADOConnection *TCustomADODataSet::ResolveConnection()
{
    if (!m_connection)
        throw EDatabaseError(Prefix() + QStringLiteral("Missing Connection or ConnectionString"));
    TADOConnection *conn = m_connection->ForCurrentThread();
    conn->Database(); // connects (BeforeConnect may set the connection string)
    return conn;
}

void TCustomADODataSet::SetMasterSource(TDataSource *source)
{
    if (!m_masterLink)
        m_masterLink = std::make_unique<MasterLink>(this);
    // The flag makes MasterChanged return at once for events raised while the link is being
    // attached. Setting the source therefore does not reopen an open detail; the next event from
    // the master does.
    m_inMasterChange = true;
    m_masterLink->SetDataSource(source);
    m_inMasterChange = false;
}

TDataSource *TCustomADODataSet::MasterSourceOf() const
{
    return m_masterLink ? m_masterLink->DataSource() : nullptr;
}

// Null comes back both for a null field and when there is no active master or no such field. The
// type is written only when the field was found, so callers set it to ftUnknown beforehand.
QVariant TCustomADODataSet::MasterFieldValue(const QString &name, TFieldType *type) const
{
    TDataSource *src = MasterSourceOf();
    TDataSet *master = src ? src->DataSet() : nullptr;
    if (!master || !master->Active())
        return QVariant();
    TField *f = master->FindField(name);
    if (!f)
        return QVariant();
    if (type)
        *type = f->DataType();
    return f->Value();
}

bool TCustomADODataSet::IsMasterField(const QString &) const
{
    return false;
}

// Reads the detail again for the master's current record by closing and opening it. The flag stops
// the events this causes from starting it a second time, and disabled controls do not show the
// closed state in between. If Open fails, the flag and the controls are restored, the data set
// stays closed and the error reaches whoever moved the master.
void TCustomADODataSet::MasterChanged()
{
    if (m_inMasterChange || !Active())
        return;
    m_inMasterChange = true;
    DisableControls();
    try {
        Close();
        Open();
    } catch (...) {
        EnableControls();
        m_inMasterChange = false;
        throw;
    }
    EnableControls();
    m_inMasterChange = false;
}

QString TCustomADODataSet::WindowSql() const
{
    // The block of rows after `offset` (last value) of at most `limit` rows (the value before it).
    const int n = m_baseValues.size();
    // The markers are numbered here, so their order in the text is free. With two base values, a
    // block of 50 and an offset of 100, the end reads "vexo_rn > $4 LIMIT $3" and gives rows 101
    // to 150.
    if (m_active && m_active->IsPostgres()) {
        // Numbered rows: a bounded sort (what LIMIT alone gets) may put equal sort keys in another order
        // from one block to the next; numbering over the whole ordered result keeps one order.
        return QStringLiteral(
                   "SELECT * FROM (SELECT vexo_q.*, row_number() OVER () AS vexo_rn FROM (%1) vexo_q) vexo_w "
                   "WHERE vexo_rn > %3 LIMIT %2")
            .arg(m_baseSql, Placeholder(n + 1), Placeholder(n + 2));
    }
    // Plain "?" markers take their values by position, so LIMIT must stand before OFFSET, just as
    // the callers append the values. The arguments go into one arg() call because chained calls
    // would also replace a "%2" that happens to stand in the base statement, for example in a LIKE
    // pattern.
    return QStringLiteral("SELECT * FROM (%1) vexo_q LIMIT %2 OFFSET %3")
        .arg(m_baseSql, Placeholder(n + 1), Placeholder(n + 2));
}

QString TCustomADODataSet::FarWindowSql() const
{
    // SQLite keeps the rows before a LIMIT/OFFSET window in a bounded sorter when the statement sorts
    // without an index, which is very slow for a window far down a large result: the result is then
    // sorted once into a materialised table and the window read from it.
    const int n = m_baseValues.size();
    // It takes the same values in the same order as WindowSql, so InternalFetchRange can choose
    // either text for one value list.
    return QStringLiteral("WITH vexo_m AS MATERIALIZED (%1) SELECT * FROM vexo_m LIMIT %2 OFFSET %3")
        .arg(m_baseSql, Placeholder(n + 1), Placeholder(n + 2));
}

bool TCustomADODataSet::SortsInTemporaryTree()
{
    // m_tempSort is -1 until asked, then 0 or 1, and ExecuteOpen sets it back for a new statement.
    // It becomes 0 before the plan is read, so a failed EXPLAIN counts as "no" and is not tried
    // for every block.
    if (m_tempSort < 0) {
        m_tempSort = 0;
        try {
            TSqlRun run = m_active->Run(QStringLiteral("EXPLAIN QUERY PLAN ") + m_baseSql, m_baseValues);
            QSqlQuery &q = run.Query();
            // The plan's text is looked up by column name, with the last column as a fallback.
            // SQLite writes the phrase searched for below for a sort without an index, and also
            // for GROUP BY and DISTINCT steps that need a temporary tree.
            const int detail = q.record().indexOf(QStringLiteral("detail"));
            while (q.next())
                if (q.value(detail < 0 ? q.record().count() - 1 : detail)
                        .toString()
                        .contains(QLatin1String("TEMP B-TREE FOR")))
                    m_tempSort = 1;
        } catch (const EDatabaseError &) {
        }
    }
    return m_tempSort == 1;
}

// Takes a list such as "name desc,  id" and keeps it as "name DESC, id". The whole list is checked
// before m_sort changes, so a bad entry raises and leaves the old order in force. An empty text
// removes the sort.
void TCustomADODataSet::SetSort(const QString &sort)
{
    QStringList parts;
    for (const QString &raw : sort.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList words = raw.simplified().split(QLatin1Char(' '));
        if (words.isEmpty() || words.first().isEmpty())
            continue;
        const QString name = words.first();
        if (!IsIdentifier(name) || words.size() > 2)
            throw EDatabaseError(Prefix() + QStringLiteral("'%1' is not a sort order.").arg(raw.trimmed()));
        // On an open data set the name must be a field that comes from the statement, as the
        // server knows nothing of calculated ones. On a closed one just the form of the name can
        // be checked, and a wrong field shows up as an error when opening.
        if (Active()) {
            const TField *f = FindField(name);
            if (!f || f->FieldKind() != fkData)
                throw EDatabaseError(Prefix() + QStringLiteral("Field '%1' not found.").arg(name));
        }
        QString part = name;
        if (words.size() > 1) {
            const QString dir = words.at(1).toUpper();
            if (dir != QLatin1String("ASC") && dir != QLatin1String("DESC"))
                throw EDatabaseError(Prefix() + QStringLiteral("'%1' is not a sort direction.").arg(words.at(1)));
            part += QLatin1Char(' ') + dir;
        }
        parts << part;
    }
    const QString normal = parts.join(QStringLiteral(", "));
    // The comparison uses the normalised form, so other spacing or "desc" for "DESC" does not run
    // the statement again.
    if (normal == m_sort)
        return;
    m_sort = normal;
    if (Active())
        Requery();
}

// The number counts from 1. Callers append the value first and then pass values.size(), so the
// marker and its value stay paired.
QString TCustomADODataSet::Placeholder(int n) const
{
    // SQLite takes its values in the order of the markers, which is the order they are added in here.
    return m_active && m_active->IsPostgres() ? QStringLiteral("$") + QString::number(n) : QStringLiteral("?");
}

void TCustomADODataSet::InternalOpen()
{
    TADOConnection *conn = ResolveConnection();
    if (m_active && m_active != conn)
        m_active->UnregisterDataSet(this);
    // m_active must be set before the two calls below, since ExecuteOpen and the SQL builders read
    // it. Registering lets the connection close this data set when it closes itself. The master
    // values come before ExecuteOpen because that is where parameters are bound.
    m_active = conn;
    conn->RegisterDataSet(this);
    ApplyMasterValues();
    ExecuteOpen();
}

// Runs the statement again on the connection it was opened with, without choosing one anew, but
// with fresh master values.
void TCustomADODataSet::InternalRequery()
{
    if (!m_active)
        throw EDatabaseError(Prefix() + QStringLiteral("Missing Connection or ConnectionString"));
    ApplyMasterValues();
    ExecuteOpen();
}

// Runs the statement for the first time and prepares what the later fetches need. The steps build
// on each other: bind, wrap in the sort, wrap in the window, run, read the columns, read the rows.
void TCustomADODataSet::ExecuteOpen()
{
    TADOConnection *conn = m_active;
    const QString sql = SelectSql();
    if (sql.trimmed().isEmpty())
        throw EDatabaseError(Prefix() + QStringLiteral("CommandText does not return a result set"));
    const TSqlDialect d = conn->Dialect();
    const sqltext::ParsedSql parsed = sqltext::ParseParams(sql, d);
    QString driverSql;
    conn->Bind(parsed, ParamCheck ? &Parameters : nullptr, driverSql, m_baseValues);
    m_baseSql = StripTrailingSemicolons(driverSql);
    const QString kw = sqltext::FirstKeyword(m_baseSql);
    const bool query = kw == QLatin1String("select") || kw == QLatin1String("with");
    // The outer ORDER BY decides the order, whatever order the statement itself asks for. As it
    // becomes part of m_baseSql, each later block follows the same sort.
    if (!m_sort.isEmpty() && query)
        m_baseSql = QStringLiteral("SELECT * FROM (%1) vexo_s ORDER BY %2").arg(m_baseSql, m_sort);
    m_windowed = FetchBlockSize > 0 && query;
    // Everything learned from the previous run is dropped here, because a requery does not pass
    // through InternalClose.
    m_tempSort = -1;
    m_serverRead = 0;
    m_pending.clear();
    m_pendingUsed = false;
    m_seenKeys.clear();
    m_seenKeysBuilt = false;
    const int block = std::max(1, FetchBlockSize);

    TSqlRun run;
    bool ran = false;
    if (m_windowed) {
        QVariantList values = m_baseValues;
        // The limit comes first and the offset second, as both window texts expect. They are added
        // to a copy, so that m_baseValues keeps the statement's own values for the later blocks.
        values << dbvalue::ForDriver(block, ftInteger, d) << dbvalue::ForDriver(0, ftInteger, d);
        const QString wrapped = WindowSql();
        try {
            run = conn->Run(wrapped, values);
            ran = true;
        } catch (const EDatabaseError &) {
            // A statement that cannot stand inside another one: read it whole.
            m_windowed = false;
            // In PostgreSQL a failed statement aborts the open transaction, so a second try would
            // fail too and hide the real message. Outside a transaction, and with SQLite, the
            // plain statement is run next.
            if (conn->InTransaction() && d == TSqlDialect::Postgres)
                throw;
        }
    }
    if (!ran)
        run = conn->Run(m_baseSql, m_baseValues);
    QSqlQuery &q = run.Query();
    if (!q.isSelect())
        throw EDatabaseError(Prefix() + QStringLiteral("CommandText does not return a result set"));
    QSqlRecord record = q.record();
    // The number column stands last in the window's result. Taking it out of the record keeps it
    // from becoming a field, and ReadRow then stops before it, as it reads one value per entry of
    // m_types.
    if (ran && d == TSqlDialect::Postgres && record.count() > 0)
        record.remove(record.count() - 1); // the window's row number
    // This must come before the first ReadRow, which converts by the types found here.
    ReadMetadata(record, sql);
    int got = 0;
    while (q.next()) {
        m_pending.push_back(ReadRow(q));
        ++got;
    }
    m_serverRead = got;
    // A full block may mean that more rows follow. With a block of 50, 49 rows end the reading,
    // while exactly 50 lead to one more fetch, which may bring nothing.
    m_pendingMore = m_windowed && got >= block;
}

// Works out the fields, which of them can be written, and the key that finds a row again.
// InternalPost, InternalDelete and WhereClause rely on the results in m_updateTable, m_writable
// and m_keyFields.
void TCustomADODataSet::ReadMetadata(const QSqlRecord &record, const QString &sql)
{
    TADOConnection *conn = m_active;
    const TSqlDialect d = conn->Dialect();
    // Which table the rows come from.
    QSet<QString> tables;
    for (int i = 0; i < record.count(); ++i) {
        const QString t = record.field(i).tableName();
        if (!t.isEmpty())
            tables.insert(t.toLower());
    }
    // A table named by the subclass comes first, then the one table the driver reports for the
    // columns, then the FROM clause if the driver reports none. Columns from two or more tables
    // leave the name empty, and such rows can be read but not posted.
    m_updateTable = BaseTableName();
    if (m_updateTable.isEmpty()) {
        const QString fromSql = SingleFromTable(sqltext::ParseParams(sql, d).text);
        if (tables.size() == 1)
            m_updateTable = *tables.begin();
        else if (tables.isEmpty())
            m_updateTable = fromSql;
    }
    QHash<QString, TTableInfo> infos;
    auto infoOf = [&](const QString &table) -> const TTableInfo & {
        const QString key = table.toLower();
        auto it = infos.find(key);
        if (it == infos.end()) {
            TTableInfo info = conn->CachedTableInfo(table);
            // What the connection kept must know every column the rows bring from that table (another
            // workstation may have added one since); else it is read anew.
            bool covers = true;
            for (int i = 0; covers && info.exists && i < record.count(); ++i) {
                const QSqlField f = record.field(i);
                covers = f.tableName().compare(table, Qt::CaseInsensitive) != 0 || info.Find(f.name());
            }
            if (!covers) {
                conn->ForgetTableInfo(table);
                info = conn->CachedTableInfo(table);
            }
            it = infos.insert(key, info);
        }
        return it.value();
    };
    const TTableInfo *update = nullptr;
    if (!m_updateTable.isEmpty()) {
        // A name the database does not know as a table is dropped. The rows stay readable, and
        // InternalPost and InternalDelete then refuse to write.
        update = &infoOf(m_updateTable);
        if (!update->exists)
            m_updateTable.clear();
    }
    std::vector<TFieldDef> defs;
    m_writable.assign(static_cast<size_t>(record.count()), false);
    m_types.clear();
    for (int i = 0; i < record.count(); ++i) {
        const QSqlField f = record.field(i);
        TFieldDef def;
        def.name = f.name();
        const TColumnInfo *col = nullptr;
        const QString origin = f.tableName();
        if (!origin.isEmpty())
            col = infoOf(origin).Find(def.name);
        else if (!m_updateTable.isEmpty() && tables.isEmpty())
            col = infoOf(m_updateTable).Find(def.name);
        // The declared type wins over the driver's, which in SQLite may only reflect how a value
        // is stored: a "datetime" column kept as text still becomes ftDateTime.
        if (col && col->type != ftUnknown) {
            def.type = col->type;
            def.size = col->size;
        } else {
            def.type = TypeFromQt(f, d, &def.size);
        }
        // A column can be written when it comes from the update table, or from no known table, and
        // that table has a column of this name. "select price * 2 as total" gives a read-only
        // value unless the table really has a column "total".
        const bool fromUpdate = !m_updateTable.isEmpty() &&
                                (origin.isEmpty() || origin.compare(m_updateTable, Qt::CaseInsensitive) == 0) &&
                                update && update->Find(def.name);
        if (fromUpdate) {
            const TColumnInfo *uc = update->Find(def.name);
            m_writable[static_cast<size_t>(i)] = true;
            // A text written into the column holds no more than the column (also when the statement did not
            // name the column's table for this field).
            if (IsStringType(def.type) && uc->type == ftString && uc->size > 0 && def.size <= 0)
                def.size = uc->size;
            // A value is demanded from the user only where the database would refuse the row
            // without one. A default or an automatic number fills the column itself.
            def.required = uc->notNull && !uc->hasDefault && !uc->autoIncrement;
            def.readOnly = uc->autoIncrement;
        }
        m_types.push_back(def.type);
        defs.push_back(def);
    }
    m_keyFields.clear();
    // The key counts only if all its columns are among the written ones. With a key of (order_id,
    // line_no) and only order_id selected, the part could match many rows, so the list is emptied
    // and WhereClause compares whole rows instead.
    if (update && !m_updateTable.isEmpty() && !update->primaryKey.isEmpty()) {
        for (const QString &k : update->primaryKey) {
            int found = -1;
            for (int i = 0; i < record.count(); ++i)
                if (m_writable[static_cast<size_t>(i)] &&
                    defs[static_cast<size_t>(i)].name.compare(k, Qt::CaseInsensitive) == 0)
                    found = i;
            if (found < 0) {
                m_keyFields.clear();
                break;
            }
            m_keyFields.push_back(found);
        }
    }
    SetFieldDefs(defs);
}

std::vector<QVariant> TCustomADODataSet::ReadRow(QSqlQuery &q) const
{
    std::vector<QVariant> row;
    const int n = static_cast<int>(m_types.size());
    row.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const QVariant raw = q.value(i);
        if (dbvalue::IsNull(raw)) {
            row.emplace_back();
            continue;
        }
        // A value that does not fit the field's type, which SQLite allows in a column, is kept as
        // the driver gave it and not turned into null.
        bool ok = true;
        const QVariant v = dbvalue::ToCanonical(raw, m_types[static_cast<size_t>(i)], &ok);
        row.push_back(ok ? v : raw);
    }
    return row;
}

// Tells whether a fetched row is already held, and remembers its key if not. It has to be called
// before the row is added, or the row would find itself. Without a key no comparison is possible
// and the row counts as new.
bool TCustomADODataSet::KeyIsDuplicate(const std::vector<QVariant> &row)
{
    // Only needed once this data set inserted rows: a posted row may come again in a later block.
    if (OwnRowBalance() <= 0 && OwnDeletes() == 0)
        return false;
    if (m_keyFields.empty())
        return false;
    auto keyText = [this](const std::vector<QVariant> &values) {
        QStringList parts;
        for (int k : m_keyFields)
            parts << values[static_cast<size_t>(k)].toString();
        // The separator keeps the parts of a key apart: ("1", "23") and ("12", "3") would
        // otherwise both read "123".
        return parts.join(QChar(0x1f));
    };
    // The set is built the first time a row needs the check, from the visible rows held at that
    // moment; fetched rows are then added one by one.
    if (!m_seenKeysBuilt) {
        m_seenKeysBuilt = true;
        for (int i = 0; i < VisibleRecordCount(); ++i) {
            TRecordScope scope(this, i);
            std::vector<QVariant> values;
            for (int f = 0; f < DataFieldCount(); ++f)
                values.push_back(Fields()[f]->Value());
            m_seenKeys.insert(keyText(values));
        }
    }
    const QString key = keyText(row);
    if (m_seenKeys.contains(key))
        return true;
    m_seenKeys.insert(key);
    return false;
}

// Adds the next rows and returns whether more may follow. The first call hands over the block that
// ExecuteOpen has already read, whatever maxRows says, and runs no statement.
bool TCustomADODataSet::InternalFetch(int maxRows)
{
    if (!m_pendingUsed) {
        m_pendingUsed = true;
        for (auto &row : m_pending)
            AddFetchedRow(std::move(row));
        m_pending.clear();
        return m_pendingMore;
    }
    if (!m_windowed || !m_active)
        return false;
    TADOConnection *conn = m_active;
    const TSqlDialect d = conn->Dialect();
    const QString wrapped = WindowSql();
    QVariantList values = m_baseValues;
    // Rows deleted here have left the server's result, so the rest moved up. After 100 rows read
    // and 2 deleted, the next block starts at offset 98; starting at 100 would skip two rows.
    const int offset = std::max(0, m_serverRead - OwnDeletes());
    values << dbvalue::ForDriver(maxRows, ftInteger, d) << dbvalue::ForDriver(offset, ftInteger, d);
    TSqlRun run = conn->Run(wrapped, values);
    QSqlQuery &q = run.Query();
    int got = 0;
    while (q.next()) {
        std::vector<QVariant> row = ReadRow(q);
        // Rows are counted before the duplicate check, because the offset and the test for a full
        // block go by what the server sent, not by what was kept.
        ++got;
        if (KeyIsDuplicate(row))
            continue;
        AddFetchedRow(std::move(row));
    }
    m_serverRead += got;
    return got >= maxRows;
}

// Reads any stretch of the result by position into `rows`, without adding it to the data set.
// False means that this statement cannot be read that way, which is the case for one that was read
// whole.
bool TCustomADODataSet::InternalFetchRange(int offset, int maxRows, std::vector<std::vector<QVariant>> &rows)
{
    rows.clear();
    if (!m_windowed || !m_active || maxRows <= 0 || offset < 0)
        return false;
    if (!m_pendingUsed) {
        // The first block was read while opening.
        m_pendingUsed = true;
        // The first block serves the request if it starts at 0 and the block is large enough or is
        // the whole result. With 50 rows read and more to come, a request for 100 is run anew;
        // with 30 rows in all, those 30 are the answer.
        if (offset == 0 && (maxRows <= static_cast<int>(m_pending.size()) || !m_pendingMore)) {
            for (auto &row : m_pending) {
                if (static_cast<int>(rows.size()) >= maxRows)
                    break;
                rows.push_back(std::move(row));
            }
            m_pending.clear();
            return true;
        }
        m_pending.clear();
    }
    TADOConnection *conn = m_active;
    const TSqlDialect d = conn->Dialect();
    // The order of the tests matters: the query plan is only asked for when a SQLite window starts
    // beyond row 20000.
    const bool far = d == TSqlDialect::Sqlite && offset > 20000 && SortsInTemporaryTree();
    QVariantList values = m_baseValues;
    values << dbvalue::ForDriver(maxRows, ftInteger, d) << dbvalue::ForDriver(offset, ftInteger, d);
    TSqlRun run = conn->Run(far ? FarWindowSql() : WindowSql(), values);
    QSqlQuery &q = run.Query();
    while (q.next())
        rows.push_back(ReadRow(q));
    return true;
}

// Has the server work out the totals over the whole result, including rows not fetched yet. It
// returns false when it cannot, and all items go into one statement, so one unsuitable item
// refuses the whole list.
bool TCustomADODataSet::InternalAggregate(const std::vector<TAggregate> &items, QVariantList &out)
{
    if (!m_windowed || !m_active)
        return false;
    QStringList exprs;
    for (const TAggregate &a : items) {
        QString column;
        if (a.Field) {
            column = a.Field->FieldName();
            // Fields past the data fields do not exist in the statement's result, so the server
            // cannot calculate with them.
            if (!IsIdentifier(column) || a.Field->Index() >= DataFieldCount())
                return false;
        }
        switch (a.Kind) {
        case agCount:
            // Without a field this counts rows; with one it counts the rows where that field is
            // not null.
            exprs << (column.isEmpty() ? QStringLiteral("COUNT(*)") : QStringLiteral("COUNT(%1)").arg(column));
            break;
        case agSum:
            if (column.isEmpty())
                return false;
            exprs << QStringLiteral("SUM(%1)").arg(column);
            break;
        case agAvg:
            if (column.isEmpty())
                return false;
            exprs << QStringLiteral("AVG(%1)").arg(column);
            break;
        case agMin:
        case agMax:
            if (column.isEmpty())
                return false;
            exprs << QStringLiteral("%1(%2)").arg(a.Kind == agMin ? QStringLiteral("MIN") : QStringLiteral("MAX"),
                                                  column);
            break;
        }
    }
    TSqlRun run = m_active->Run(
        QStringLiteral("SELECT %1 FROM (%2) vexo_q")
            .arg(exprs.join(QStringLiteral(", ")), sqltext::WithoutFinalOrderBy(m_baseSql, m_active->Dialect())),
        m_baseValues);
    QSqlQuery &q = run.Query();
    if (!q.next())
        return false;
    out.clear();
    for (size_t i = 0; i < items.size(); ++i) {
        const TAggregate &a = items[i];
        const QVariant raw = q.value(static_cast<int>(i));
        if (dbvalue::IsNull(raw)) {
            // Over no rows, or only nulls, SQL gives null for a sum, average, minimum or maximum,
            // and that is passed on. A count is always a number, so it becomes 0.
            out << (a.Kind == agCount ? QVariant(qint64(0)) : QVariant());
            continue;
        }
        const TFieldType t = a.Field ? a.Field->DataType() : ftLargeint;
        if (a.Kind == agCount) {
            // Results are brought to fixed types whatever the driver returns: counts and integer
            // sums as 64-bit integers, averages as floating point, so the average of 1 and 2 stays
            // 1.5.
            out << QVariant(raw.toLongLong());
        } else if (a.Kind == agSum && IsIntegerType(t)) {
            out << QVariant(raw.toLongLong());
        } else if (a.Kind == agSum || a.Kind == agAvg) {
            double v = raw.toDouble();
            // Currency totals pass through a double here, and rounding to four places removes its
            // noise: 0.1 + 0.2 gives 0.3 and not 0.30000000000000004.
            if (t == ftCurrency || t == ftBCD)
                v = dbfmt::RoundTo(v, 4);
            out << QVariant(v);
        } else {
            bool ok = true;
            const QVariant v = dbvalue::ToCanonical(raw, t, &ok);
            out << (ok ? v : raw);
        }
    }
    return true;
}

// Counts the rows on the server, so the number may be larger than what has been fetched. A
// statement read whole has all its rows here and uses the base class's count.
int TCustomADODataSet::InternalRecordCount()
{
    if (!m_windowed || !m_active)
        return TDataSet::InternalRecordCount();
    // The order of the rows does not change their number: the server is spared the sort.
    TSqlRun run = m_active->Run(QStringLiteral("SELECT COUNT(*) FROM (%1) vexo_q")
                                    .arg(sqltext::WithoutFinalOrderBy(m_baseSql, m_active->Dialect())),
                                m_baseValues);
    QSqlQuery &q = run.Query();
    return q.next() ? q.value(0).toInt() : 0;
}

void TCustomADODataSet::InternalClose()
{
    m_pending.clear();
    // Marks the first block as used, so a fetch after closing finds neither waiting rows nor a
    // connection and returns false.
    m_pendingUsed = true;
    m_seenKeys.clear();
    if (m_active)
        m_active->UnregisterDataSet(this);
    m_active = nullptr;
}

// The key values in the order of the primary key; the list is empty when the rows have no complete
// key.
QVariantList TCustomADODataSet::RecordKey(const TRecord &record) const
{
    QVariantList key;
    for (int k : m_keyFields)
        key << record.values[static_cast<size_t>(k)];
    return key;
}

// Builds the condition that finds one record again and appends its values to `values`. An UPDATE
// has already put its SET values there, so the markers carry on from them. The values from before
// the edit are used when given, since a changed key would not find the stored row; a delete passes
// none and uses the record as it is.
QString TCustomADODataSet::WhereClause(const TRecord &record, const std::vector<QVariant> &original,
                                       QVariantList &values) const
{
    const TSqlDialect d = m_active->Dialect();
    QStringList conds;
    auto add = [&](int i) {
        const TField *f = Fields()[i];
        const QVariant &v = original.empty() ? record.values[static_cast<size_t>(i)] : original[static_cast<size_t>(i)];
        // In SQL "column = NULL" is never true, so a null needs its own test and takes no marker.
        if (dbvalue::IsNull(v)) {
            conds << f->FieldName() + QStringLiteral(" IS NULL");
        } else {
            values << dbvalue::ForDriver(v, f->DataType(), d);
            conds << f->FieldName() + QStringLiteral(" = ") + Placeholder(values.size());
        }
    };
    if (!m_keyFields.empty()) {
        // With a key, the key columns alone find the row and the others are not compared.
        for (int k : m_keyFields)
            add(k);
        return conds.join(QStringLiteral(" AND "));
    }
    // Without a key, each writable column except blobs is compared. Several identical rows may
    // match, so the condition goes through the row's internal id and picks one of them.
    for (int i = 0; i < DataFieldCount(); ++i)
        if (m_writable[static_cast<size_t>(i)] && !IsBlobType(Fields()[i]->DataType()))
            add(i);
    if (conds.isEmpty())
        throw EDatabaseError(Prefix() +
                             QStringLiteral("Insufficient key column information for updating or refreshing."));
    // One row at most, as a row of the result stands for one row of the table.
    const QString rowId = d == TSqlDialect::Postgres ? QStringLiteral("ctid") : QStringLiteral("rowid");
    return QStringLiteral("%1 = (SELECT %1 FROM %2 WHERE %3 LIMIT 1)")
        .arg(rowId, m_updateTable, conds.join(QStringLiteral(" AND ")));
}

// Writes one record. An insert reads the stored row back into the record; an update sends only
// what changed and must hit exactly one row.
void TCustomADODataSet::InternalPost(TRecord &record, bool inserting)
{
    if (!m_active)
        throw EDatabaseError(Prefix() + QStringLiteral("Missing Connection or ConnectionString"));
    if (m_updateTable.isEmpty())
        throw EDatabaseError(Prefix() +
                             QStringLiteral("Insufficient base table information for updating or refreshing."));
    TADOConnection *conn = m_active;
    const TSqlDialect d = conn->Dialect();
    QVariantList values;
    if (inserting) {
        QStringList cols, marks;
        for (int i = 0; i < DataFieldCount(); ++i) {
            // Fields that were not assigned are left out, so the database's defaults apply to
            // them; sending null would override the default.
            if (!m_writable[static_cast<size_t>(i)] || !FieldAssigned(i))
                continue;
            const TField *f = Fields()[i];
            values << dbvalue::ForDriver(record.values[static_cast<size_t>(i)], f->DataType(), d);
            cols << f->FieldName();
            marks << Placeholder(values.size());
        }
        // RETURNING brings back what the database filled in, such as an automatic number or a
        // default, without a second query. With no field assigned, the DEFAULT VALUES form is
        // needed, as an empty column list is not valid.
        const QString sql =
            cols.isEmpty() ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES RETURNING *").arg(m_updateTable)
                           : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3) RETURNING *")
                                 .arg(m_updateTable, cols.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
        TSqlRun run = conn->Run(sql, values);
        QSqlQuery &q = run.Query();
        if (q.next()) {
            const QSqlRecord rec = q.record();
            for (int c = 0; c < rec.count(); ++c) {
                // The columns are matched by name, because the statement returns all the table's
                // columns in table order, while the data set may hold fewer or in another order.
                TField *f = FindField(rec.fieldName(c));
                if (!f || f->FieldKind() != fkData)
                    continue;
                const QVariant raw = q.value(c);
                bool ok = true;
                const QVariant v = dbvalue::ToCanonical(raw, f->DataType(), &ok);
                record.values[static_cast<size_t>(f->Index())] = dbvalue::IsNull(raw) ? QVariant() : (ok ? v : raw);
            }
        }
        return;
    }
    const std::vector<QVariant> &original = SavedValues();
    QStringList sets;
    for (int i = 0; i < DataFieldCount(); ++i) {
        if (!m_writable[static_cast<size_t>(i)])
            continue;
        const QVariant &now = record.values[static_cast<size_t>(i)];
        const QVariant before = original.empty() ? now : original[static_cast<size_t>(i)];
        // Going from null to a value or back is a change even where the two would compare as
        // equal, such as null and 0. Two nulls are no change. If nothing changed, no statement
        // runs.
        if (dbvalue::IsNull(now) == dbvalue::IsNull(before) && (dbvalue::IsNull(now) || now == before))
            continue;
        const TField *f = Fields()[i];
        values << dbvalue::ForDriver(now, f->DataType(), d);
        sets << f->FieldName() + QStringLiteral(" = ") + Placeholder(values.size());
    }
    if (sets.isEmpty())
        return;
    // This must come after the SET list, as both share `values`: two changed columns take markers
    // 1 and 2, and the key becomes marker 3.
    const QString where = WhereClause(record, original, values);
    const QString sql =
        QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(m_updateTable, sets.join(QStringLiteral(", ")), where);
    TSqlRun run = conn->Run(sql, values);
    // No affected row means that the record is no longer there as it was read, so the post raises
    // and does not pass for a success.
    if (run.Query().numRowsAffected() != 1)
        throw EDatabaseError(RowChangedText(false));
}

void TCustomADODataSet::InternalDelete(TRecord &record)
{
    if (!m_active)
        throw EDatabaseError(Prefix() + QStringLiteral("Missing Connection or ConnectionString"));
    if (m_updateTable.isEmpty())
        throw EDatabaseError(Prefix() +
                             QStringLiteral("Insufficient base table information for updating or refreshing."));
    QVariantList values;
    // The empty list of original values makes WhereClause use the record's own.
    const QString where = WhereClause(record, std::vector<QVariant>(), values);
    TSqlRun run = m_active->Run(QStringLiteral("DELETE FROM %1 WHERE %2").arg(m_updateTable, where), values);
    if (run.Query().numRowsAffected() != 1)
        throw EDatabaseError(RowChangedText(true));
}

// ---- TADOQuery --------------------------------------------------------------------------------------------

TADOQuery::TADOQuery() : SQL([this] { SqlChanged(); }) {}

// The delegated constructor ties SQL to SqlChanged before anything else happens.
TADOQuery::TADOQuery(TADOConnection *connection) : TADOQuery()
{
    SetConnection(connection);
}

// The data set is closed here while it is still a TADOQuery; in the base destructor its overrides
// are out of reach.
TADOQuery::~TADOQuery()
{
    try {
        Close();
    } catch (...) {
    }
}

// An open query closes, since its rows no longer match the text. Then the parameters are rebuilt
// from the markers in the new text. The dialect matters for finding them; without a connection the
// SQLite form is assumed. With ParamCheck off, Parameters stays as the program left it and is not
// bound.
void TADOQuery::SqlChanged()
{
    if (Active())
        Close();
    if (ParamCheck) {
        const TSqlDialect d = Connection() ? Connection()->Dialect() : TSqlDialect::Sqlite;
        Parameters.Rebuild(sqltext::ParseParams(SQL.Text(), d).names);
    }
}

void TADOQuery::ApplyMasterValues()
{
    if (!MasterSourceOf())
        return;
    for (int i = 0; i < Parameters.Count(); ++i) {
        TParameter *p = Parameters[i];
        TFieldType type = ftUnknown;
        TDataSet *master = MasterSourceOf()->DataSet();
        // With an active master, parameters named like one of its fields take that field's value,
        // and others keep what the program set: for ":customer_id" and ":from_date" on a customer
        // table, only the first is replaced. Without an active master each parameter becomes null.
        // A type the program chose is kept.
        if (!master || !master->Active() || master->FindField(p->Name)) {
            p->Value = MasterFieldValue(p->Name, &type);
            if (p->DataType == ftUnknown && type != ftUnknown)
                p->DataType = type;
        }
    }
}

// A change to a master field matters only if the text has a parameter of that name.
bool TADOQuery::IsMasterField(const QString &name) const
{
    return Parameters.FindParam(name) != nullptr;
}

// Runs the text without opening the data set, so no rows are kept. Opening has to be used for a
// statement whose rows are wanted.
int TADOQuery::ExecSQL()
{
    TADOConnection *conn = ResolveConnection();
    RowsAffected = conn->Execute(SQL.Text(), ParamCheck ? &Parameters : nullptr);
    return RowsAffected;
}

// ---- TADOTable --------------------------------------------------------------------------------------------

TADOTable::TADOTable() = default;

TADOTable::TADOTable(TADOConnection *connection)
{
    SetConnection(connection);
}

TADOTable::~TADOTable()
{
    try {
        Close();
    } catch (...) {
    }
}

void TADOTable::SetTableName(const QString &name)
{
    if (name == m_tableName)
        return;
    Close();
    m_tableName = name.trimmed();
}

namespace {
// Turns "region;name desc" into "region, name DESC" for an ORDER BY. Empty entries are skipped,
// and a bad name or direction raises. The prefix is passed in so that the message can name the
// data set.
QString OrderByOf(const QString &names, const QString &prefix)
{
    QStringList parts;
    for (const QString &raw : names.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QStringList words = raw.simplified().split(QLatin1Char(' '));
        if (words.isEmpty() || words.first().isEmpty())
            continue;
        QString part = words.first();
        if (!IsIdentifier(part))
            throw EDatabaseError(prefix + QStringLiteral("'%1' is not a field name.").arg(part));
        if (words.size() > 1) {
            const QString dir = words.at(1).toUpper();
            if (dir != QLatin1String("ASC") && dir != QLatin1String("DESC"))
                throw EDatabaseError(prefix + QStringLiteral("'%1' is not a sort direction.").arg(words.at(1)));
            part += QLatin1Char(' ') + dir;
        }
        parts << part;
    }
    return parts.join(QStringLiteral(", "));
}
} // namespace

void TADOTable::SetIndexFieldNames(const QString &names)
{
    // The result is not needed; the call raises on a bad list before anything is changed. Setting
    // this property clears IndexName, as just one of the two can give the order.
    OrderByOf(names, Prefix()); // checks the names
    if (names == m_indexFieldNames)
        return;
    m_indexFieldNames = names;
    m_indexName.clear();
    if (Active())
        Refresh();
}

// The text is read as a list of fields, in the same form as IndexFieldNames, and not as the name
// of an index in the database.
void TADOTable::SetIndexName(const QString &name)
{
    OrderByOf(name, Prefix());
    if (name == m_indexName)
        return;
    m_indexName = name;
    m_indexFieldNames.clear();
    if (Active())
        Refresh();
}

// All names are checked before the property changes. An open table is then closed and opened
// again, because the list is part of its WHERE clause.
void TADOTable::SetMasterFields(const QString &fields)
{
    for (const QString &f : fields.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        if (!IsIdentifier(f.trimmed()))
            throw EDatabaseError(Prefix() + QStringLiteral("'%1' is not a field name.").arg(f));
    m_masterFields = fields;
    if (Active())
        MasterChanged();
}

QString TADOTable::SelectSql()
{
    if (m_tableName.isEmpty())
        throw EDatabaseError(Prefix() + QStringLiteral("Missing TableName property"));
    if (!IsIdentifier(m_tableName))
        throw EDatabaseError(Prefix() + QStringLiteral("'%1' is not a table name.").arg(m_tableName));
    QString sql = QStringLiteral("SELECT * FROM ") + m_tableName;
    // Each master field becomes a condition on a column of the same name: "customer_id;year" gives
    // "WHERE customer_id = :customer_id AND year = :year". The link therefore needs the same names
    // in both tables. ApplyMasterValues fills these parameters.
    if (MasterSourceOf() && !m_masterFields.trimmed().isEmpty()) {
        QStringList conds;
        for (const QString &raw : m_masterFields.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const QString f = raw.trimmed();
            conds << QStringLiteral("%1 = :%1").arg(f);
        }
        sql += QStringLiteral(" WHERE ") + conds.join(QStringLiteral(" AND "));
    }
    const QString order = OrderByOf(m_indexFieldNames.isEmpty() ? m_indexName : m_indexFieldNames, Prefix());
    if (!order.isEmpty())
        sql += QStringLiteral(" ORDER BY ") + order;
    return sql;
}

// The parameters are rebuilt from the master fields at each open, so that they match the markers
// SelectSql writes. Without a master source the list ends up empty.
void TADOTable::ApplyMasterValues()
{
    QStringList names;
    if (MasterSourceOf())
        for (const QString &raw : m_masterFields.split(QLatin1Char(';'), Qt::SkipEmptyParts))
            names << raw.trimmed();
    Parameters.Rebuild(names);
    for (const QString &n : names) {
        TFieldType type = ftUnknown;
        TParameter *p = Parameters.ParamByName(n);
        p->Value = MasterFieldValue(n, &type);
        p->DataType = type;
    }
}

bool TADOTable::IsMasterField(const QString &name) const
{
    for (const QString &raw : m_masterFields.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        if (raw.trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// ---- TADOStoredProc ----------------------------------------------------------------------------------------

TADOStoredProc::TADOStoredProc() = default;

TADOStoredProc::TADOStoredProc(TADOConnection *connection)
{
    SetConnection(connection);
}

TADOStoredProc::~TADOStoredProc()
{
    try {
        Close();
    } catch (...) {
    }
}

void TADOStoredProc::SetProcedureName(const QString &name)
{
    // Closing comes first because the open rows belong to the old procedure. "dbo.GetTotals;1" is
    // then stored as "GetTotals".
    Close();
    QString n = name.trimmed();
    const int semi = n.indexOf(QLatin1Char(';'));
    if (semi >= 0)
        n.truncate(semi); // "name;1": the procedure's number means nothing here
    if (n.startsWith(QLatin1String("dbo."), Qt::CaseInsensitive))
        n = n.mid(4);
    m_procName = n;
}

// Calls the procedure as a function in the FROM clause. The arguments are positional, so the input
// parameters must stand in Parameters in the order the function declares them.
QString TADOStoredProc::SelectSql()
{
    if (m_procName.isEmpty())
        throw EDatabaseError(Prefix() + QStringLiteral("Missing ProcedureName property"));
    if (!IsIdentifier(m_procName))
        throw EDatabaseError(Prefix() + QStringLiteral("'%1' is not a procedure name.").arg(m_procName));
    // While opening, the active connection is already known and decides; before that, the one the
    // program set is asked. With neither, the dialect is not checked here.
    const TADOConnection *conn = ActiveConnection() ? ActiveConnection() : Connection();
    if (conn && conn->IsSqlite())
        throw EDatabaseError(
            QStringLiteral("The SQLite database has no stored procedures: '%1' cannot be called.").arg(m_procName));
    QStringList args;
    for (int i = 0; i < Parameters.Count(); ++i) {
        const TParameter *p = Parameters[i];
        // Output and return parameters are not passed as arguments; ExecProc takes them from the
        // columns of the result.
        if (p->Direction == pdOutput || p->Direction == pdReturnValue)
            continue;
        QString bare = p->Name;
        while (bare.startsWith(QLatin1Char('@')) || bare.startsWith(QLatin1Char(':')))
            bare.remove(0, 1);
        if (!IsIdentifier(bare))
            throw EDatabaseError(Prefix() + QStringLiteral("'%1' is not a parameter name.").arg(p->Name));
        args << QLatin1Char(':') + bare;
    }
    return QStringLiteral("SELECT * FROM %1(%2)").arg(m_procName, args.join(QStringLiteral(", ")));
}

// Runs the procedure once and copies the first row of its result into the output parameters. If it
// returns no row, the parameters keep the values they had.
void TADOStoredProc::ExecProc()
{
    TADOConnection *conn = ResolveConnection();
    if (conn->IsSqlite())
        throw EDatabaseError(
            QStringLiteral("The SQLite database has no stored procedures: '%1' cannot be called.").arg(m_procName));
    const QString sql = SelectSql();
    const sqltext::ParsedSql parsed = sqltext::ParseParams(sql, conn->Dialect());
    QString driverSql;
    QVariantList values;
    conn->Bind(parsed, &Parameters, driverSql, values);
    TSqlRun run = conn->Run(driverSql, values);
    QSqlQuery &q = run.Query();
    if (!q.isSelect() || !q.next())
        return;
    const QSqlRecord rec = q.record();
    QList<TParameter *> outs;
    for (int i = 0; i < Parameters.Count(); ++i)
        if (Parameters[i]->Direction == pdOutput || Parameters[i]->Direction == pdInputOutput ||
            Parameters[i]->Direction == pdReturnValue)
            outs << Parameters[i];
    QList<TParameter *> unmatched;
    QSet<int> usedColumns;
    for (TParameter *p : outs) {
        QString bare = p->Name;
        while (bare.startsWith(QLatin1Char('@')))
            bare.remove(0, 1);
        int col = -1;
        for (int c = 0; c < rec.count(); ++c)
            if (rec.fieldName(c).compare(bare, Qt::CaseInsensitive) == 0)
                col = c;
        // PostgreSQL names the single column of a function that returns a plain value after the
        // function itself, so a return value is also looked for under the procedure's name.
        if (col < 0 && p->Direction == pdReturnValue)
            for (int c = 0; c < rec.count(); ++c)
                if (rec.fieldName(c).compare(m_procName, Qt::CaseInsensitive) == 0)
                    col = c;
        if (col >= 0) {
            p->Value = q.value(col);
            usedColumns.insert(col);
        } else {
            unmatched << p;
        }
    }
    // A single column left for a single unmatched output (or return value) is its value.
    if (unmatched.size() == 1 && rec.count() - usedColumns.size() == 1) {
        // For example, with columns "total" and "tax" and outputs "@total" and "@vat", the first
        // is matched by name and "@vat" takes "tax". With two outputs or two columns left over,
        // nothing is assigned, as the pairing would be a guess.
        for (int c = 0; c < rec.count(); ++c)
            if (!usedColumns.contains(c))
                unmatched.first()->Value = q.value(c);
    }
}
