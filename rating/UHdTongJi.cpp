/*
 * Builds charge statistics in a temporary work table and reads them back as print-out rows. A run
 * drops the caller's earlier tables, composes a select of the wanted keys and hands it to
 * RunHdStatistics, which creates the table, puts its name into the option's strTableName and fills
 * it with one insert. The print-out functions read the table named there, so a run has to come
 * first. Rows pass to and from data sets through one column table, whose order the grouping code
 * relies on too. Field names and operators enter the SQL as text after a check against fixed
 * lists; selection values are bound as parameters.
 */
#include "rating/UHdTongJi.h"

#include "core/URecordColumns.h"
#include "core/UTmpTableMgr.h"
#include "core/UdmConnect.h"
#include "platform/db/UADODataSet.h"
#include "rating/UDHCXOption.h"
#include "rating/URatingDb.h"

namespace {

using CHd = TRecordColumn<THdTongJi>;
// The order counts: HuaFeiMasterDetailRows switches on a column's position here, 0 to 5 being the
// six text columns. A column put in front of or between them would make it group by the wrong
// field.
const CHd kHdTongJiColumns[] = {
    CHd::Text(
        "PhoneNum", [](THdTongJi &r) -> QString & { return r.PhoneNum; }, cfSaveAsIs),
    CHd::Text("UserName", [](THdTongJi &r) -> QString & { return r.UserName; }),
    CHd::Text("Dept", [](THdTongJi &r) -> QString & { return r.Dept; }),
    CHd::Text("Account", [](THdTongJi &r) -> QString & { return r.Account; }),
    CHd::Text("AccountUser", [](THdTongJi &r) -> QString & { return r.AccountUser; }),
    CHd::Text("AgreeNum", [](THdTongJi &r) -> QString & { return r.AgreeNum; }),
    CHd::Date("QSSJ", [](THdTongJi &r) -> QDateTime & { return r.QSSJ; }),
    CHd::Date("ZZSJ", [](THdTongJi &r) -> QDateTime & { return r.ZZSJ; }),
    CHd::Int("gjCS", [](THdTongJi &r) -> int & { return r.gjCS; }),
    CHd::Int("gnCS", [](THdTongJi &r) -> int & { return r.gnCS; }),
    CHd::Int("bdCS", [](THdTongJi &r) -> int & { return r.bdCS; }),
    CHd::Int("ipCS", [](THdTongJi &r) -> int & { return r.ipCS; }),
    CHd::Int("ptCS", [](THdTongJi &r) -> int & { return r.ptCS; }),
    CHd::Money("gjMoney", [](THdTongJi &r) -> double & { return r.gjMoney; }),
    CHd::Money("gnMoney", [](THdTongJi &r) -> double & { return r.gnMoney; }),
    CHd::Money("bdMoney", [](THdTongJi &r) -> double & { return r.bdMoney; }),
    CHd::Money("ipMoney", [](THdTongJi &r) -> double & { return r.ipMoney; }),
    CHd::Money("ptMoney", [](THdTongJi &r) -> double & { return r.ptMoney; }),
    CHd::Money("sumMoney", [](THdTongJi &r) -> double & { return r.sumMoney; }),
};

// The call tables in category order; the first five have columns of their own, the others enter the
// grand total only.
struct THdCallTable {
    // Goes into the SQL as text, so it has to be a real table name.
    const char *table;
    // Names the joined sub-select of this table and has to differ from the other aliases and from
    // k, the key table.
    const char *alias;
    // The option's switch for this table, read as o.*(t.flag). A table that is switched off is not
    // joined at all.
    bool TDHCXOption::*flag;
};
// The first five entries stand in the order of the count and money columns in kHdSumColumns,
// because StatisticsInsert fills those by position. The teshuhuadan sums, for example, land in
// bdCS and bdMoney.
const THdCallTable kHdCallTables[] = {
    {"gjhd", "gj", &TDHCXOption::bguoji},        {"gnhd", "gn", &TDHCXOption::bguonei},
    {"teshuhuadan", "bd", &TDHCXOption::bbendi}, {"IPhd", "ip", &TDHCXOption::bip},
    {"pthd", "pt", &TDHCXOption::bshihua},       {"nxhd", "nx", &TDHCXOption::bNeiXian},
    {"Cominghd", "co", &TDHCXOption::bComing},   {"Wakehd", "wk", &TDHCXOption::bWake},
};
// Has to equal the number of ...CS columns and of per-category ...Money columns in kHdSumColumns;
// otherwise the insert's column list and select list differ in length.
constexpr int kHdColumnTables = 5;

// Same order as the k.PhoneNum ... k.AgreeNum list in StatisticsInsert, which matches the columns
// by position.
const char *const kHdKeyColumns = "PhoneNum, UserName, Dept, Account, AccountUser, AgreeNum";
// Same order as the select list delivers its values: the two period bounds, five counts, five
// charges, the total.
const char *const kHdSumColumns = "QSSJ, ZZSJ, gjCS, gnCS, bdCS, ipCS, ptCS, gjMoney, gnMoney, bdMoney, ipMoney, "
                                  "ptMoney, sumMoney";

// The insert of one statistics run: the keys (a derived table `k` with the six text columns, keyed by
// `outerKey`) left-joined with the per-category sums of the calls whose `callKey` matches.
QString StatisticsInsert(const TDHCXOption &o, const QString &work, const QString &keys, const QString &callKey,
                         const QString &outerKey, const QString &extraJoin = QString())
{
    // SQLite, once it has statistics, reads a period of calls through the (key, startDateTime) index in key
    // order to spare the grouping its sort, and so fetches every call row out of order: several times slower
    // than the period read through the startDateTime index in the order the calls were stored. Behind a
    // unary + (the same value and collation) the key is no index column to SQLite; PostgreSQL has no + for
    // text and plans this well as it is.
    const QString groupKey = dmConnect->Dialect() == TSqlDialect::Postgres ? callKey : QLatin1Char('+') + callKey;
    // Four pieces of SQL grown side by side in the loop. With only gjhd and nxhd switched on,
    // counts becomes ", coalesce(gj.cs, 0), 0, 0, 0, 0" and total becomes "coalesce(gj.hf, 0) +
    // coalesce(nx.hf, 0)".
    QString joins, counts, money, total;
    for (int i = 0; i < int(std::size(kHdCallTables)); ++i) {
        const THdCallTable &t = kHdCallTables[i];
        const QString a = QLatin1String(t.alias);
        const bool on = o.*(t.flag);
        if (on) {
            // The grouping leaves at most one row per key, so joining several tables cannot
            // multiply the key rows. The left join keeps keys without calls. The texts are filled
            // in by a single arg call, so a percent sign inside strWhere is not taken for a
            // placeholder.
            joins += QStringLiteral(" left join (select %1 as k, count(*) as cs, %9 as hf from %2 "
                                    " where %3 and BAccount = :BAccount %4 group by %5) %6 on %6.k = %7 %8 ")
                         .arg(callKey, QLatin1String(t.table), o.PeriodCondition(), o.strWhere, groupKey, a, outerKey,
                              extraJoin, ShownCallMoneySumSql(QStringLiteral("callMoney")));
            // Without coalesce one table without calls for a key would turn that key's whole sum
            // into NULL.
            total +=
                (total.isEmpty() ? QString() : QStringLiteral(" + ")) + QStringLiteral("coalesce(%1.hf, 0)").arg(a);
        }
        // A column of a switched-off table still gets a literal 0, so the select list keeps its
        // length whatever the flags are.
        if (i < kHdColumnTables) {
            counts += on ? QStringLiteral(", coalesce(%1.cs, 0)").arg(a) : QStringLiteral(", 0");
            money += on ? QStringLiteral(", coalesce(%1.hf, 0)").arg(a) : QStringLiteral(", 0");
        }
    }
    // With no table switched on the statement stays valid and yields the key rows with zeros.
    if (total.isEmpty())
        total = QStringLiteral("0");
    // There is no comma between %5, %6 and %7 because counts and money bring a leading comma for
    // each of their values; total has none, hence the comma before %8.
    return QStringLiteral(" insert into %1 (%2, %3) select k.PhoneNum, k.UserName, k.Dept, k.Account, "
                          "k.AccountUser, k.AgreeNum, %4, %5 %6 %7, %8 from (%9) k %10 ")
        .arg(work, QLatin1String(kHdKeyColumns), QLatin1String(kHdSumColumns), TimestampParam(QStringLiteral("time1")),
             TimestampParam(QStringLiteral("time2")), counts, money, total, keys, joins);
}

// The common part of the three runs. The key select must deliver the six columns of kHdKeyColumns,
// and outerKey must name the one of them that callKey is compared with. The result is the number
// of rows in the work table, which is one per key row, with or without calls.
int RunHdStatistics(TDHCXOption &o, TTmpTableMgr &tables, const QString &keys, const QString &callKey,
                    const QString &outerKey, const TqvSqlParams &keyParams, const QString &extraJoin = QString())
{
    const QString work = tables.CreateTempTable(QStringLiteral("HDTongJi"));
    o.strTableName = work;
    const QString sql = StatisticsInsert(o, work, keys, callKey, outerKey, extraJoin);
    QVariantMap extra;
    // The parameters of the key select, such as FieldValue or GroupName, are collected by name and
    // bound together with the option's own. Of two parameters with the same name the map would
    // keep the later one.
    for (int i = 0; i < keyParams.Params()->Count(); ++i) {
        const TParameter *p = keyParams.Params()->Items(i);
        extra.insert(p->Name, p->Value);
    }
    TParameters params;
    o.BindParams(sql, params, extra);
    QvTransaction([&] { g_SqlFunc->ExecSql(sql, &params); });
    return g_SqlFunc->CountRows(work);
}

// Built once, on the first call, in the order of kHdTongJiColumns, so an index into this list is
// also a position in that table.
const QStringList &HdTongJiColumns()
{
    static const QStringList names = [] {
        QStringList n;
        for (const CHd &c : kHdTongJiColumns)
            n << QLatin1String(c.name);
        return n;
    }();
    return names;
}

// The charges of a statistics row, or of a total, as shown.
void ShowCharges(THdTongJi &r)
{
    // The loop runs over pointers, so the row's own fields are changed. sumMoney is converted from
    // its own value and not added up from the other five, as it can also hold charges of tables
    // without a column.
    for (double *money : {&r.gjMoney, &r.gnMoney, &r.bdMoney, &r.ipMoney, &r.ptMoney, &r.sumMoney})
        *money = ShownMoney(*money);
}

// The rows a statement reads, their charges as shown.
std::vector<THdTongJi> ReadHdTongJiRows(const QString &sql)
{
    // Charges are converted row by row before anyone adds them, which is what makes a total agree
    // with the printed rows.
    std::vector<THdTongJi> rows;
    TADOQuery q(dmConnect->ADOConnection.get());
    q.SQL.SetText(sql);
    q.Open();
    for (q.First(); !q.Eof(); q.Next()) {
        THdTongJi r;
        r.LoadFromDataSet(&q);
        ShowCharges(r);
        rows.push_back(r);
    }
    q.Close();
    return rows;
}

} // namespace

// For "time1" this gives ":time1", or "cast(:time1 as timestamp)" on PostgreSQL. Without a
// connection object the plain form is returned.
QString TimestampParam(const QString &name)
{
    return dmConnect && dmConnect->Dialect() == TSqlDialect::Postgres
               ? QStringLiteral("cast(:%1 as timestamp)").arg(name)
               : QLatin1Char(':') + name;
}

// --- THdTongJi --------------------------------------------------------------------------------------------

void THdTongJi::AssignFromOption(const TDHCXOption &o)
{
    // Overwrites the texts, the period, the counts and the charges, so nothing of the row's
    // earlier content remains.
    PhoneNum = o.PhoneNum;
    UserName = o.UserName;
    Dept = o.Dept;
    Account = o.Account;
    AccountUser = o.AccountUser;
    AgreeNum = o.AgreeNum;
    QSSJ = o.time1;
    ZZSJ = o.time2;
    gjCS = o.gjSum.cs;
    gjMoney = o.gjSum.sumhf;
    gnCS = o.gnSum.cs;
    gnMoney = o.gnSum.sumhf;
    bdCS = o.bdSum.cs;
    bdMoney = o.bdSum.sumhf;
    ipCS = o.ipSum.cs;
    ipMoney = o.ipSum.sumhf;
    ptCS = o.ptSum.cs;
    ptMoney = o.ptSum.sumhf;
    // Taken from the option's own total: adding the five charges above would miss the tables
    // without a column.
    sumMoney = o.TotalSum.sumhf;
}

// Saving and loading walk the same column table, so a new column needs one entry there to work in
// both directions.
void THdTongJi::SaveToDataSet(TDataSet *ds) const
{
    SaveColumns(kHdTongJiColumns, *this, ds);
}

void THdTongJi::LoadFromDataSet(TDataSet *ds)
{
    LoadColumns(kHdTongJiColumns, *this, ds);
}

// Leaves the texts and the period alone, so a total that starts as an empty row keeps them empty.
// Nothing is rounded here; the callers pass the finished total through ShowCharges.
void THdTongJi::Add(const THdTongJi &r)
{
    gjCS += r.gjCS;
    gnCS += r.gnCS;
    bdCS += r.bdCS;
    ipCS += r.ipCS;
    ptCS += r.ptCS;
    gjMoney += r.gjMoney;
    gnMoney += r.gnMoney;
    bdMoney += r.bdMoney;
    ipMoney += r.ipMoney;
    ptMoney += r.ptMoney;
    sumMoney += r.sumMoney;
}

void ApplyStatColumnLabels(TDataSet *ds, const TStatColumnLabel *labels, int count)
{
    if (TField *id = ds->FindField(QStringLiteral("id")))
        id->SetVisible(false);
    for (int i = 0; i < count; ++i) {
        const TStatColumnLabel &l = labels[i];
        TField *f = ds->FindField(QLatin1String(l.name));
        // One label list can therefore serve data sets that carry just some of its columns.
        if (!f)
            continue;
        f->SetDisplayLabel(QString::fromUtf8(l.label));
        if (l.kind == 1) {
            f->OnGetText = &TdmConnect::IntegerGetText;
            f->SetDisplayWidth(38);
        } else if (l.kind == 2) {
            f->OnGetText = &TdmConnect::CurrencyGetText;
            // A money column of another field type still gets the display handler, but has no
            // Currency property to set.
            if (auto *money = dynamic_cast<TFloatField *>(f))
                money->Currency = true;
        } else if (l.kind == 3) {
            f->OnGetText = &TdmConnect::BooleanGetText;
            f->SetAlignment(taCenter);
        }
    }
}

// The third value of an entry is the kind that ApplyStatColumnLabels evaluates: 1 for the counts,
// 2 for the charges, 0 for a label alone.
void SetupHuaFeiTongJiColumns(TDataSet *ds)
{
    static const TStatColumnLabel labels[] = {
        {"PhoneNum", "电话号码", 0}, {"UserName", "用户名称", 0},    {"Dept", "部门名称", 0},
        {"Account", "帐号", 0},      {"AccountUser", "帐号用户", 0}, {"AgreeNum", "合同号", 0},
        {"QSSJ", "起始时间", 0},     {"ZZSJ", "终止时间", 0},        {"gjCS", "国际次数", 1},
        {"gnCS", "国内次数", 1},     {"bdCS", "本地次数", 1},        {"ipCS", "IP次数", 1},
        {"ptCS", "市话次数", 1},     {"gjMoney", "国际话费", 2},     {"gnMoney", "国内话费", 2},
        {"bdMoney", "本地话费", 2},  {"ipMoney", "IP话费", 2},       {"ptMoney", "市话费", 2},
        {"sumMoney", "合计话费", 2},
    };
    ApplyStatColumnLabels(ds, labels, int(std::size(labels)));
}

// --- Selections -------------------------------------------------------------------------------------------

QString FieldCompareCondition(const TFieldCompare &c, const QString &alias, TqvSqlParams &params,
                              const QString &refusalTail)
{
    // Field and operator become part of the statement's text and cannot be bound, so nothing
    // outside these two lists is let through.
    static const QStringList fields = {QStringLiteral("PhoneNum"), QStringLiteral("UserName"),
                                       QStringLiteral("Dept"),     QStringLiteral("AgreeNum"),
                                       QStringLiteral("Account"),  QStringLiteral("AccountUser")};
    static const QStringList symbols = {QStringLiteral("like"), QStringLiteral("="),  QStringLiteral("<>"),
                                        QStringLiteral("<"),    QStringLiteral("<="), QStringLiteral(">"),
                                        QStringLiteral(">=")};
    // The match ignores case but takes the spelling of the list: "dept" gives "Dept". No match
    // leaves it empty, which raises below.
    QString field;
    for (const QString &f : fields)
        if (f.compare(c.Field, Qt::CaseInsensitive) == 0)
            field = f;
    const QString symbol = c.Cmp.Symbol.trimmed().toLower();
    if (field.isEmpty())
        throw Exception(QStringLiteral("请选择查询字段。"));
    if (!symbols.contains(symbol))
        throw Exception(QStringLiteral("请选择比较符。"));
    const QString column = alias.isEmpty() ? field : alias + QLatin1Char('.') + field;
    // The four operators that remain (like, =, <=, >=) all turn into the same test for a non-empty
    // field. NULL fails that test too, so such rows are left out. No parameter is added, and the
    // statement contains no :FieldValue.
    if (c.AllValues) {
        if (symbol == QLatin1String("<>") || symbol == QLatin1String("<") || symbol == QLatin1String(">"))
            throw Exception(QLatin1Char('"') + c.FieldCaption + QLatin1Char(' ') + c.Cmp.Caption + QLatin1Char(' ') +
                            c.Value + QLatin1Char('"') + refusalTail);
        return QStringLiteral(" %1 <> '' ").arg(column);
    }
    // With "like" and the value 前厅 the bound text is "%前厅%"; the other operators bind the value
    // unchanged.
    params.Add(QStringLiteral("FieldValue"),
               symbol == QLatin1String("like") ? QLatin1Char('%') + c.Value + QLatin1Char('%') : c.Value, ftString);
    return QStringLiteral(" %1 %2 :FieldValue ").arg(column, symbol);
}

// --- Runs -------------------------------------------------------------------------------------------------

int RunHuaFeiTongJi(TDHCXOption &o, const TFieldCompare &selection, TTmpTableMgr &tables)
{
    // Dropping and clearing come before the selection is checked, so after a refusal the option
    // names no table instead of one that is gone.
    tables.DropAll();
    o.strTableName.clear();
    TqvSqlParams p;
    const QString where =
        FieldCompareCondition(selection, QStringLiteral("j"), p, QStringLiteral("的含义是不需要查询！"));
    // Changes the caller's option for good: the run restores neither bZhangHao nor Account.
    o.bZhangHao = false;
    o.Account.clear();
    // The account columns are filled with empty texts because StatisticsInsert reads all six key
    // columns from k.
    const QString keys = QStringLiteral("select j.PhoneNum, j.UserName, j.Dept, '' as Account, '' as AccountUser, "
                                        "j.AgreeNum from JiXiangPeiZhi j where %1")
                             .arg(where);
    return RunHdStatistics(o, tables, keys, QStringLiteral("PhoneNum"), QStringLiteral("k.PhoneNum"), p);
}

int RunFenZuTongJi(TDHCXOption &o, TTmpTableMgr &tables)
{
    tables.DropAll();
    o.strTableName.clear();
    // The trimmed name is written back to the option, so the caller sees the name that was
    // searched for.
    o.strGroupName = o.strGroupName.trimmed();
    o.bZhangHao = false;
    o.Account.clear();
    TqvSqlParams p;
    p.Add(QStringLiteral("GroupName"), o.strGroupName, ftString);
    // The left join keeps members without a row in JiXiangPeiZhi. For them, and for a phone user
    // whose Dept is NULL, coalesce supplies "没有登记".
    const QString keys = QStringLiteral("select g.PhoneNum, g.UserName, coalesce(j.Dept, '没有登记') as Dept, "
                                        "'' as Account, '' as AccountUser, '' as AgreeNum from groupuser g "
                                        "left join JiXiangPeiZhi j on j.PhoneNum = g.PhoneNum "
                                        "where g.groupname = :GroupName");
    return RunHdStatistics(o, tables, keys, QStringLiteral("PhoneNum"), QStringLiteral("k.PhoneNum"), p);
}

int RunZhangHaoTongJi(TDHCXOption &o, const TFieldCompare &selection, TTmpTableMgr &tables, QStringList *warnings)
{
    tables.DropAll();
    o.strTableName.clear();
    TqvSqlParams p;
    // Called even when all accounts are wanted and the condition is not used, because the call
    // also checks field and operator and refuses combinations such as "all" with <>.
    const QString where =
        FieldCompareCondition(selection, QStringLiteral("z"), p, QStringLiteral("的含义是不需要查询！"));
    o.PhoneNum.clear();
    o.bZhangHao = true;
    // With the "all" entry every account is selected (empty codes too; they get their row of zeros).
    const QString keys = QStringLiteral("select '' as PhoneNum, '' as UserName, '' as Dept, z.Account, "
                                        "z.AccountUser, '' as AgreeNum from tel_zhanghao z %1")
                             .arg(selection.AllValues ? QString() : QStringLiteral(" where ") + where);
    // The extra condition stops calls with an empty account code from being added to the
    // empty-code accounts. It belongs to the join and not to a where clause, so those accounts
    // keep their row of zeros.
    const int rows = RunHdStatistics(o, tables, keys, QStringLiteral("Account"), QStringLiteral("k.Account"), p,
                                     QStringLiteral(" and k.Account <> '' "));
    if (warnings) {
        // Counts NULL and empty codes alike and adds one line for each such row: three accounts
        // without a code give three equal warnings.
        const int empty = g_SqlFunc->QueryInt(
            QStringLiteral(" select count(*) from %1 where coalesce(Account, '') = '' ").arg(o.strTableName));
        for (int i = 0; i < empty; ++i)
            *warnings << QStringLiteral("电话帐号不能为空");
    }
    return rows;
}

// --- Print-out rows ---------------------------------------------------------------------------------------

QString CheckedHdTongJiColumn(const QString &column)
{
    // Returns the list's spelling, so " dept " becomes "Dept". The callers paste the result into
    // an Order By, which is why an unknown or blank name raises instead of being passed on.
    for (const QString &c : HdTongJiColumns())
        if (c.compare(column.trimmed(), Qt::CaseInsensitive) == 0)
            return c;
    throw Exception(QStringLiteral("统计表没有字段: %1").arg(column));
}

THuaFeiListRows HuaFeiListRows(const TDHCXOption &o, bool byAccount)
{
    // A blank strOrderBy falls back to the key column of the list, Account or PhoneNum.
    const QString order = CheckedHdTongJiColumn(
        o.strOrderBy.trimmed().isEmpty() ? QString::fromLatin1(byAccount ? "Account" : "PhoneNum") : o.strOrderBy);
    THuaFeiListRows result;
    result.Rows = ReadHdTongJiRows(QStringLiteral(" select * from %1 Order By %2 ").arg(o.strTableName, order));
    for (const THdTongJi &r : result.Rows)
        result.Total.Add(r);
    // Adding doubles leaves small remainders (0.1 + 0.2 is not exactly 0.3), so the sum is
    // converted once more.
    ShowCharges(result.Total);
    return result;
}

std::vector<THuaFeiGroup> HuaFeiMasterDetailRows(const TDHCXOption &o, bool byAccount)
{
    // There is no fallback for the group field as there is for the sort field: a blank
    // strMasterField raises.
    const QString group = CheckedHdTongJiColumn(o.strMasterField);
    const QString order = CheckedHdTongJiColumn(
        o.strOrderBy.trimmed().isEmpty() ? QString::fromLatin1(byAccount ? "Account" : "PhoneNum") : o.strOrderBy);
    // NULL and empty keys sort together (PostgreSQL would put NULL last) and form one group.
    const std::vector<THdTongJi> rows = ReadHdTongJiRows(
        QStringLiteral(" select * from %1 Order By coalesce(%2, ''), %3 ").arg(o.strTableName, group, order));
    std::vector<THuaFeiGroup> groups;
    const int index = int(HdTongJiColumns().indexOf(group));
    for (const THdTongJi &r : rows) {
        QString key;
        // The cases are positions in kHdTongJiColumns. Later columns such as QSSJ pass the name
        // check above, but raise here at the first row.
        switch (index) {
        case 0:
            key = r.PhoneNum;
            break;
        case 1:
            key = r.UserName;
            break;
        case 2:
            key = r.Dept;
            break;
        case 3:
            key = r.Account;
            break;
        case 4:
            key = r.AccountUser;
            break;
        case 5:
            key = r.AgreeNum;
            break;
        default:
            throw Exception(QStringLiteral("统计表不能按字段 %1 分组").arg(group));
        }
        key = key.trimmed();
        // Just the last group is compared, which relies on the statement sorting by the group
        // field first. Keys are compared trimmed and without regard to case, and the group shows
        // the spelling of its first row.
        if (groups.empty() || groups.back().Key.compare(key, Qt::CaseInsensitive) != 0)
            groups.push_back(THuaFeiGroup{key, {}, {}});
        groups.back().Rows.push_back(r);
        groups.back().Total.Add(r);
    }
    for (THuaFeiGroup &g : groups)
        ShowCharges(g.Total);
    return groups;
}
