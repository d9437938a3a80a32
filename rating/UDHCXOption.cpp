/*
 * Builds and runs the SQL behind the query option: counts and sums per call table, copies into a
 * work table, a room's charges and the saved defaults. The sums and the copy draw their values
 * through BindParams, which looks up each named parameter in the option's fields and then in the
 * value maps. strWhere has two uses that exclude each other: a suffix starting with "and" for
 * SumTable, a whole WHERE clause for CopyRecordsTo. The free-direction helpers add conditions to
 * it, and one manager object holds the shared option.
 */
#include "rating/UDHCXOption.h"

#include "core/URecordColumns.h"
#include "core/UdmConnect.h"
#include "core/Uqvsqlfunc.h"
#include "platform/db/UADODataSet.h"
#include "platform/db/USqlText.h"
#include "rating/UShownMoney.h"

#include <QDate>

TqvDhcxOptMgr g_DhcxOptMgr;

namespace {

TADOConnection *Conn()
{
    if (!dmConnect)
        throw Exception(QStringLiteral("TdmConnect instance does not exist."));
    return dmConnect->ADOConnection.get();
}

// The saved defaults' columns: the ten call-kind flags and the free limit of local calls.
using C = TRecordColumn<TDHCXOption>;
// Load and save both go through this list, so a further saved flag needs a line here and, to be
// cleared for an empty table, one in LoadFromDataSet.
const C kDefaultColumns[] = {
    C::Bool("bguoji", [](TDHCXOption &r) -> bool & { return r.bguoji; }),
    C::Bool("bguonei", [](TDHCXOption &r) -> bool & { return r.bguonei; }),
    C::Bool("bbendi", [](TDHCXOption &r) -> bool & { return r.bbendi; }),
    C::Bool("bip", [](TDHCXOption &r) -> bool & { return r.bip; }),
    C::Bool("bshihua", [](TDHCXOption &r) -> bool & { return r.bshihua; }),
    C::Bool("bNeiXian", [](TDHCXOption &r) -> bool & { return r.bNeiXian; }),
    C::Bool("bComing", [](TDHCXOption &r) -> bool & { return r.bComing; }),
    C::Bool("bWake", [](TDHCXOption &r) -> bool & { return r.bWake; }),
    C::Bool("bJuXiangFilter", [](TDHCXOption &r) -> bool & { return r.bJuXiangFilter; }),
    C::Bool("bZhangHao", [](TDHCXOption &r) -> bool & { return r.bZhangHao; }),
    C::Money("ShiHuaFreeLimit", [](TDHCXOption &r) -> double & { return r.ShiHuaFreeLimit; }),
};

} // namespace

TDHCXOption::TDHCXOption() = default;
TDHCXOption::~TDHCXOption() = default;

void TDHCXOption::SetPeriod(const QDateTime &from, const QDateTime &to)
{
    time1 = from;
    time2 = to;
    // Needed when the option last held a month: the flag would otherwise still drop the calls at
    // exactly time2 from the sums.
    bTime2Exclusive = false;
}

void TDHCXOption::SetMonthPeriod(int year, int month)
{
    // Starting from the first day lets addMonths carry the year: month 12 gives the first of
    // January of the next year as the excluded end.
    const QDate first(year, month, 1);
    time1 = QDateTime(first, QTime(0, 0));
    time2 = QDateTime(first.addMonths(1), QTime(0, 0));
    bTime2Exclusive = true;
}

QString TDHCXOption::PeriodCondition() const
{
    return bTime2Exclusive ? QStringLiteral(" startDateTime >= :time1 and startDateTime < :time2 ")
                           : QStringLiteral(" startDateTime between :time1 and :time2 ");
}

// Walks the names found in the statement, not the values held, so unused entries of Params do no
// harm and a name without a value raises. The option's fields win over the maps: a Params entry
// called PhoneNum is never bound. Names match without regard to case.
void TDHCXOption::BindParams(const QString &sql, TParameters &params, const QVariantMap &extra) const
{
    const sqltext::ParsedSql parsed = sqltext::ParseParams(sql, Conn()->Dialect());
    for (const QString &name : parsed.names) {
        auto add = [&](TFieldType type, const QVariant &value) { params.CreateParameter(name, type)->Value = value; };
        const QString n = name.toLower();
        if (n == QLatin1String("time1"))
            add(ftDateTime, time1);
        else if (n == QLatin1String("time2"))
            add(ftDateTime, time2);
        else if (n == QLatin1String("baccount"))
            add(ftBoolean, bZhangHao);
        else if (n == QLatin1String("phonenum"))
            add(ftString, PhoneNum);
        else if (n == QLatin1String("username"))
            add(ftString, UserName);
        else if (n == QLatin1String("dept"))
            add(ftString, Dept);
        else if (n == QLatin1String("account"))
            add(ftString, Account);
        else if (n == QLatin1String("accountuser"))
            add(ftString, AccountUser);
        else if (n == QLatin1String("agreenum"))
            add(ftString, AgreeNum);
        else {
            bool found = false;
            for (const QVariantMap *map : {&extra, &Params}) {
                for (auto it = map->constBegin(); !found && it != map->constEnd(); ++it)
                    if (it.key().compare(name, Qt::CaseInsensitive) == 0) {
                        add(ftUnknown, it.value());
                        found = true;
                    }
            }
            if (!found)
                throw Exception(QStringLiteral("ParamName: %1 in sql not found.").arg(name));
        }
    }
}

// --- Saved defaults -----------------------------------------------------------------------------------

void TDHCXOption::LoadFromDataSet(TDataSet *ds)
{
    if (!ds->IsEmpty()) {
        LoadColumns(kDefaultColumns, *this, ds);
        return;
    }
    // An empty table must clear the flags explicitly: a new option has bguoji to bshihua on from
    // its initialisers, and they would stay on.
    for (bool *flag :
         {&bguoji, &bguonei, &bbendi, &bip, &bshihua, &bNeiXian, &bComing, &bWake, &bJuXiangFilter, &bZhangHao})
        *flag = false;
    ShiHuaFreeLimit = 0;
}

void TDHCXOption::SaveToDataSet(TDataSet *ds) const
{
    SaveColumns(kDefaultColumns, *this, ds);
}

void TDHCXOption::LoadFromDb()
{
    TADOQuery q(Conn()); // closes itself when it goes
    q.SQL.SetText(QStringLiteral(" select * from DHCXOption "));
    q.Open();
    LoadFromDataSet(&q);
}

void TDHCXOption::SaveToDb()
{
    TADOQuery q(Conn());
    ReplaceSingleRow(q, QStringLiteral("DHCXOption"), [this](TDataSet *row) { SaveToDataSet(row); });
}

// --- Sums ---------------------------------------------------------------------------------------------

THuaFeiSum TDHCXOption::SumTable(const QString &table, int style)
{
    THuaFeiSum result;
    // These checks come before the switch, so a blank table name gives a warning and zero even
    // with a style that would raise. Only PhoneNum and Account are checked for a value; the other
    // styles run with an empty one.
    if (table.trimmed().isEmpty()) {
        SumWarnings << QStringLiteral("话单表名不能为空");
        return result;
    }
    // One warning is added per call: SumHuaFei by phone with an empty PhoneNum and five flagged
    // tables leaves five of them.
    if (style == shfPhoneNum && PhoneNum.isEmpty()) {
        SumWarnings << QStringLiteral("电话号码不能为空");
        return result;
    }
    if (style == shfAccount && Account.isEmpty()) {
        SumWarnings << QStringLiteral("电话帐号不能为空");
        return result;
    }
    const QString period = PeriodCondition();
    QString clause;
    switch (style) {
    case shfPhoneNum:
        clause =
            QStringLiteral(" where PhoneNum = :PhoneNum and ") + period + QStringLiteral(" and BAccount = :BAccount ");
        break;
    case shfAccount:
        clause = QStringLiteral(" where Account=:Account And BAccount=:BAccount  And ") + period;
        break;
    case shfAccountUser:
        clause = QStringLiteral(" where AccountUser=:AccountUser And BAccount=:BAccount  and ") + period;
        break;
    case shfUserName:
        clause = QStringLiteral(" where UserName=:UserName and ") + period + QStringLiteral(" and BAccount=:BAccount ");
        break;
    case shfDept:
        clause = QStringLiteral(" where Dept = :Dept and ") + period + QStringLiteral(" and BAccount = :BAccount ");
        break;
    case shfAgreeNum:
        clause = QStringLiteral(" where AgreeNum=:AgreeNum and ") + period + QStringLiteral(" and BAccount=:BAccount ");
        break;
    default:
        throw Exception(QStringLiteral(" SumHuaFeiStyle in TDHCXOption is not assigned."));
    }
    // strWhere follows a finished WHERE clause here, so it must be empty or begin with "and"; the
    // clause made by BuildChaXunOption would give a second "where". The distinct acts on the
    // single result row, not on the calls: two identical records at 0.50 give cs 2 and sumhf 1.00,
    // while CopyRecordsTo would copy one.
    const QString sql =
        QStringLiteral("select distinct SUM(callMoney) as sumhf,count(*) as  cs from ") + table + clause + strWhere;
    TADOQuery q(Conn()); // closes itself when it goes
    q.SQL.SetText(sql);
    TParameters params;
    BindParams(sql, params);
    q.Parameters.AssignValues(params);
    q.Open();
    result.cs = q.FieldByName(QStringLiteral("cs"))->AsInteger();
    TField *sum = q.FieldByName(QStringLiteral("sumhf"));
    // SUM over no rows is null; it counts as 0.0 while cs is 0.
    result.sumhf = sum->IsNull() ? 0.0 : sum->AsFloat();
    return result;
}

THuaFeiSum TDHCXOption::SumGjhd(int style)
{
    return gjSum = SumTable(QStringLiteral("gjhd"), style);
}
THuaFeiSum TDHCXOption::SumGnhd(int style)
{
    return gnSum = SumTable(QStringLiteral("gnhd"), style);
}
THuaFeiSum TDHCXOption::SumTeshuhuadan(int style)
{
    return bdSum = SumTable(QStringLiteral("teshuhuadan"), style);
}
THuaFeiSum TDHCXOption::SumIPhd(int style)
{
    return ipSum = SumTable(QStringLiteral("iphd"), style);
}
THuaFeiSum TDHCXOption::SumPthd(int style)
{
    return ptSum = SumTable(QStringLiteral("pthd"), style);
}
THuaFeiSum TDHCXOption::SumNxhd(int style)
{
    return nxSum = SumTable(QStringLiteral("nxhd"), style);
}
THuaFeiSum TDHCXOption::SumCominghd(int style)
{
    return ComingSum = SumTable(QStringLiteral("Cominghd"), style);
}
THuaFeiSum TDHCXOption::SumWakehd(int style)
{
    return WakeSum = SumTable(QStringLiteral("Wakehd"), style);
}

THuaFeiSum TDHCXOption::SumHuaFei(int style)
{
    gjSum = gnSum = bdSum = ipSum = ptSum = nxSum = ComingSum = WakeSum = TotalSum = THuaFeiSum();
    SumWarnings.clear();
    auto add = [&](bool flag, THuaFeiSum (TDHCXOption::*sum)(int)) {
        if (!flag)
            return;
        // The call also fills the category's own member: 3 calls summing to 1.50 in gjSum and 2
        // summing to 0.40 in ptSum give TotalSum 5 and 1.90.
        const THuaFeiSum s = (this->*sum)(style);
        TotalSum.cs += s.cs;
        TotalSum.sumhf += s.sumhf;
    };
    add(bguoji, &TDHCXOption::SumGjhd);
    add(bguonei, &TDHCXOption::SumGnhd);
    add(bbendi, &TDHCXOption::SumTeshuhuadan);
    add(bip, &TDHCXOption::SumIPhd);
    add(bshihua, &TDHCXOption::SumPthd);
    add(bNeiXian, &TDHCXOption::SumNxhd);
    add(bComing, &TDHCXOption::SumCominghd);
    add(bWake, &TDHCXOption::SumWakehd);
    return TotalSum;
}

void TDHCXOption::CopyRecordsTo(const QString &sourceTable, const QString &destTable)
{
    // The work table decides the columns: the same list names the insert and the select side, so
    // values land in their own columns and the source table must have every one of them.
    const QString fields = dmConnect->BuildFieldList(destTable);
    const QString sql = QStringLiteral(" insert into %1 ( %2 )").arg(destTable, fields) +
                        QStringLiteral(" select distinct %1 from %2 ").arg(fields, sourceTable) +
                        QStringLiteral(" %1 ").arg(strWhere);
    TParameters params;
    BindParams(sql, params);
    g_SqlFunc->ExecSql(sql, &params);
}

double TDHCXOption::SumRoomPhoneCharges(const QString &roomNum, const QDateTime &from, const QDateTime &to)
{
    // bZhangHao must be off before the parameters are made, since BAccount takes its value from it
    // here. bshihua is left as it is and picks the rule for pthd below.
    bguoji = bguonei = bbendi = bip = true;
    bZhangHao = false;
    TqvSqlParams p;
    p.Add(QStringLiteral("UserName"), roomNum.trimmed(), ftString);
    p.Add(QStringLiteral("BAccount"), bZhangHao, ftBoolean);
    p.Add(QStringLiteral("fromtime"), from, ftDateTime);
    p.Add(QStringLiteral("totime"), to, ftDateTime);
    p.Add(QStringLiteral("xiane"), ShiHuaFreeLimit, ftCurrency);
    const QString where = QStringLiteral(" where UserName = :UserName and BAccount = :BAccount "
                                         " and startDateTime between :fromtime and :totime ");
    double total = 0;
    for (const char *table : {"gjhd", "gnhd", "teshuhuadan", "IPhd"})
        total += g_SqlFunc->QueryFloat(
            QStringLiteral(" select sum(callMoney) as hf from %1 ").arg(QLatin1String(table)) + where, p);
    QString pt = QStringLiteral(" select sum(callMoney) as hf from pthd ") + where;
    // A call above the limit counts in full, not just its excess: with a limit of 0.50, calls of
    // 0.30, 0.50 and 1.20 add 1.20; with bshihua on they add 2.00.
    if (!bshihua)
        pt += QStringLiteral(" and callMoney > :xiane ");
    total += g_SqlFunc->QueryFloat(pt, p);
    return total;
}

void TDHCXOption::AppendFreeJuXiangFilter()
{
    // The condition begins with "and", so strWhere must already hold a WHERE clause, or serve as a
    // suffix for SumTable. A second call would append the same conditions again.
    strWhere += BuildFreeJuXiangCondition(Params);
}

// --- Free directions and helpers ----------------------------------------------------------------------

namespace {

QStringList FreeJuXiangList()
{
    QStringList list;
    g_SqlFunc->QueryStrings(QStringLiteral(" select distinct JuXiang from MianFeiJuXiang ") +
                                QStringLiteral(" where RTrim( LTrim(JuXiang) ) <>'' ") +
                                QStringLiteral(" Order by JuXiang "),
                            QStringLiteral("JuXiang"), list);
    return list;
}

} // namespace

QString BuildFreeJuXiangCondition(QVariantMap &params)
{
    QString condition;
    // Numbers restart at 0 in each call and skip empty prefixes, so new values replace old ones in
    // params; leftovers of a longer list stay unbound once the statement no longer names them.
    int i = 0;
    for (const QString &prefix : FreeJuXiangList()) {
        if (prefix.isEmpty())
            continue;
        const QString name = QStringLiteral("FreeJx%1").arg(i++);
        // Compares as many leading characters of callNum as the prefix has: with prefix 12, the
        // number 123456 yields 12 and is left out, while 132456 yields 13 and stays.
        condition += QStringLiteral(" and substr(callNum, 1, length(cast(:%1 as text))) <> :%1 ").arg(name);
        params.insert(name, prefix);
    }
    return condition;
}

QString GetFreeJuXiangList()
{
    QStringList nonEmpty;
    for (const QString &p : FreeJuXiangList())
        if (!p.isEmpty())
            nonEmpty << p;
    return nonEmpty.join(QLatin1Char(','));
}

void FillDurationCmpSymbols(TqvStrItems<TqvCmpSymbol> &symbols)
{
    // = and <> are left out here, and BuildChaXunOption refuses them for a duration as well. The
    // caption is given twice, as list text and inside the symbol.
    symbols.Add(QStringLiteral("大于或等于"), TqvCmpSymbol(6, QStringLiteral(">="), QStringLiteral("大于或等于")));
    symbols.Add(QStringLiteral("大于"), TqvCmpSymbol(5, QStringLiteral(">"), QStringLiteral("大于")));
    symbols.Add(QStringLiteral("小于或等于"), TqvCmpSymbol(4, QStringLiteral("<="), QStringLiteral("小于或等于")));
    symbols.Add(QStringLiteral("小于"), TqvCmpSymbol(3, QStringLiteral("<"), QStringLiteral("小于")));
}

namespace {
struct TYYTHdLabel {
    const char *name;
    const char *label;
};
constexpr TYYTHdLabel kYYTHdLabels[] = {
    {"LSH", "流水号"},           {"CZY", "操作员"},         {"PhoneNum", "电话号码"},      {"UserName", "用户名称"},
    {"callNum", "被叫号码"},     {"callPlace", "被叫地点"}, {"startDateTime", "起始时间"}, {"Duration", "通话时长"},
    {"coefficient", "收费系数"}, {"callMoney", "话费"}};
} // namespace

QString YYTHdColumnLabel(const QString &column)
{
    for (const TYYTHdLabel &l : kYYTHdLabels)
        if (column.compare(QLatin1String(l.name), Qt::CaseInsensitive) == 0)
            return QString::fromUtf8(l.label);
    return QString();
}

void SetupYYTHdColumns(TDataSet *ds)
{
    // Columns the data set lacks are skipped, so a query over part of the columns can be set up
    // too.
    for (const TYYTHdLabel &l : kYYTHdLabels)
        if (TField *f = ds->FindField(QLatin1String(l.name)))
            f->SetDisplayLabel(QString::fromUtf8(l.label));
    if (TField *f = ds->FindField(QStringLiteral("LSH")))
        f->SetAlignment(taLeftJustify);
    if (TField *f = ds->FindField(QStringLiteral("callMoney")))
        f->OnGetText = &CallMoneyGetText; // the charge as shown, rounded once
}

// --- TqvDhcxOptMgr ------------------------------------------------------------------------------------

TqvDhcxOptMgr::TqvDhcxOptMgr() = default;
TqvDhcxOptMgr::~TqvDhcxOptMgr() = default;

TDHCXOption *TqvDhcxOptMgr::GetOption()
{
    // m_loaded outlives the option: after FreeOption the next option keeps the initial values of
    // the class, with bguoji to bshihua on and ShiHuaFreeLimit 0, rather than reading DHCXOption
    // again. The pointer returned stays owned by the manager.
    if (!m_option) {
        m_option = std::make_unique<TDHCXOption>();
        if (!m_loaded) {
            m_option->LoadFromDb();
            m_loaded = true;
        }
    }
    return m_option.get();
}

void TqvDhcxOptMgr::FreeOption()
{
    // Pointers handed out by GetOption dangle from here on; callers must fetch a new one.
    m_option.reset();
}
