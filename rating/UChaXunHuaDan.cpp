/*
 * Turns the choices of a call-record query into an option and runs it. BuildChaXunOption checks
 * the input and fills the option's flags, period, value fields, WHERE clause and description;
 * RunChaXun then copies the matching rows of the ticked tables into a fresh temporary table, and
 * ChaXunResultSql words the statement that reads that table. The option carries the state between
 * them, so the three go in that order. RunChaXun appends to the description instead of resetting
 * it, so each run needs a newly built option.
 */
#include "rating/UChaXunHuaDan.h"

#include "core/UTmpTableMgr.h"
#include "platform/db/UDbFormat.h"

const QStringList kChaXunColumns = {
    QStringLiteral("PhoneNum"),  QStringLiteral("UserName"), QStringLiteral("callNum"),
    QStringLiteral("callPlace"), QStringLiteral("Dept"),     QStringLiteral("Trk"),
    QStringLiteral("AgreeNum"),  QStringLiteral("Account"),  QStringLiteral("callMoney")};

// The index is the category number shared with TChaXunInput::Tables and the flags array in
// RunChaXun, so all three must change order together. The texts are UTF-8 and the table names
// plain Latin-1.
const std::array<TChaXunCategory, 8> kChaXunCategories = {{
    {"gjhd", "正在查询国际长途，请稍后...", "国际长途√ ", "国际长途电话"},
    {"gnhd", "正在查询国内长途，请稍后...", "国内长途√ ", "国内长途电话"},
    {"teshuhuadan", "正在查询本地网，请稍后...", "本地网电话√ ", "本地网电话（信息台、郊话等）"},
    {"IPhd", "正在查询IP电话，请稍后...", "IP电话√ ", "IP电话（双重收费电话）"},
    {"pthd", "正在查询普通市话，请稍后...", "普通市话√ ", "普通市话"},
    {"nxhd", "正在查询内线话单，请稍后...", "内线话单√ ", "内线话单"},
    {"Cominghd", "正在查询外部来话话单，请稍后...", "外部来话√ ", "外部来话"},
    {"Wakehd", "正在查询叫醒话单，请稍后...", "叫醒话单√ ", "叫醒记录"},
}};

namespace {

// The typed text for "like": the wildcards and the escape character itself taken literally.
QString LikeValue(const QString &text)
{
    // Example: 5%_a becomes %5!%!_a%. The result needs an escape '!' clause behind the like, which
    // BuildChaXunOption adds.
    QString escaped;
    for (const QChar c : text) {
        if (c == QLatin1Char('!') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            escaped += QLatin1Char('!');
        escaped += c;
    }
    return QLatin1Char('%') + escaped + QLatin1Char('%');
}

// Returns the list's own spelling, so the exact comparisons in BuildChaXunOption work whatever
// case the caller used and nothing but a listed name reaches the statement. An unknown field gives
// an empty string, which becomes a refusal.
QString CanonicalColumn(const QString &field)
{
    for (const QString &c : kChaXunColumns)
        if (c.compare(field, Qt::CaseInsensitive) == 0)
            return c;
    return QString();
}

} // namespace

QString ChaXunCmpSymbol(const QString &symbol)
{
    static const char *symbols[] = {"like", "=", "<>", "<", "<=", ">", ">="};
    for (const char *s : symbols)
        if (symbol.trimmed().compare(QLatin1String(s), Qt::CaseInsensitive) == 0)
            return QLatin1String(s);
    return QString();
}

TqvRefusal BuildChaXunOption(const TChaXunInput &in, TDHCXOption &o)
{
    const QString column = CanonicalColumn(in.Field);
    if (column.isEmpty())
        return {QStringLiteral("ComboBoxField"), QStringLiteral("请选择查询字段.")};
    const QString symbol = ChaXunCmpSymbol(in.CmpSymbol);
    if (symbol.isEmpty())
        return {QStringLiteral("ComboBoxCompare"), QStringLiteral("请选择比较符.")};
    const QString value = in.Value.trimmed();
    if (value.isEmpty())
        return {QStringLiteral("ComboBoxValue"), QStringLiteral("请选择比较值.")};
    const QString durationSymbol = ChaXunCmpSymbol(in.DurationCmpSymbol);
    if (in.DurationOn && (durationSymbol.isEmpty() || durationSymbol == QLatin1String("like") ||
                          durationSymbol == QLatin1String("=") || durationSymbol == QLatin1String("<>")))
        return {QStringLiteral("ComboBoxDurationCmp"), QStringLiteral("请选择通话时长的比较符.")};

    const bool like = symbol == QLatin1String("like");
    const bool account = column == QLatin1String("Account");
    // An option may be used again, so the values of an earlier query go first; only the field
    // searched is filled below.
    o.Params.clear();
    o.PhoneNum.clear();
    o.UserName.clear();
    o.Dept.clear();
    o.Account.clear();
    o.AgreeNum.clear();
    o.bguoji = in.Tables[0];
    o.bguonei = in.Tables[1];
    o.bbendi = in.Tables[2];
    o.bip = in.Tables[3];
    o.bshihua = in.Tables[4];
    o.bNeiXian = in.Tables[5];
    o.bComing = in.Tables[6];
    o.bWake = in.Tables[7];
    o.bJuXiangFilter = in.JuXiangFilter;
    // :BAccount takes its value from this flag: a search by Account finds only calls made by
    // account code, a search by another column only the others.
    o.bZhangHao = account;
    // Whole days run from 00:00:00 of the first to 23:59:59 of the last. SetPeriod also marks the
    // end as included, in keeping with the between below.
    if (in.ByDateTime)
        o.SetPeriod(in.From, in.To);
    else
        o.SetPeriod(QDateTime(in.From.date(), QTime(0, 0, 0)), QDateTime(in.To.date(), QTime(23, 59, 59)));

    const QString period = QStringLiteral(" and startDateTime between :time1 and :time2 ");
    const bool allEntry =
        in.AllEntry && (column == QLatin1String("PhoneNum") || column == QLatin1String("UserName") || account);
    QString where;
    // like '%%' matches any non-null text, so =, like, <= and >= all come to the same clause here,
    // and the typed value is not bound. The three refused comparisons would ask for nothing.
    if (allEntry) {
        if (symbol == QLatin1String("<>") || symbol == QLatin1String("<") || symbol == QLatin1String(">"))
            throw Exception(
                QStringLiteral("\"%1 %2 %3\"的含义是不需要查询！").arg(in.FieldCaption, in.CmpCaption, value));
        where = QStringLiteral(" where %1 like '%%' ").arg(column) + period;
    } else if (column == QLatin1String("callMoney")) {
        bool ok = false;
        const double money = value.toDouble(&ok);
        if (!ok)
            return {QStringLiteral("ComboBoxValue"), QStringLiteral("话费应为数字.")};
        o.Params.insert(QStringLiteral("CxValue"), money);
        where = QStringLiteral(" where callMoney %1 :CxValue ").arg(like ? QStringLiteral("=") : symbol) + period;
    } else {
        // The parameter bears the column's name where the option has a field for it, because
        // BindParams looks there first; callNum, callPlace and Trk go through Params as CxValue.
        const QString bound = like ? LikeValue(value) : value;
        QString parameter = QStringLiteral("CxValue");
        if (column == QLatin1String("PhoneNum"))
            o.PhoneNum = bound, parameter = column;
        else if (column == QLatin1String("UserName"))
            o.UserName = bound, parameter = column;
        else if (column == QLatin1String("Dept"))
            o.Dept = bound, parameter = column;
        else if (account)
            o.Account = bound, parameter = column;
        else if (column == QLatin1String("AgreeNum"))
            o.AgreeNum = bound, parameter = column;
        else
            o.Params.insert(parameter, bound);
        where = QStringLiteral(" where %1 %2 :%3 ").arg(column, symbol, parameter);
        if (like)
            where += QStringLiteral("escape '!' ");
        where += period;
    }
    where += QStringLiteral(" and BAccount = :BAccount  ");
    if (in.DurationOn) {
        // Two-digit hours: 1 h 5 min is bound as 01:05:00, while the description below shows
        // 1:05:00.
        o.Params.insert(QStringLiteral("CxDuration"), in.Duration.toString(QStringLiteral("hh:mm:ss")));
        where += QStringLiteral(" and Duration %1 :CxDuration ").arg(durationSymbol);
    }
    // strWhere must be set before the filter, which appends its conditions to it and its prefixes
    // to Params.
    o.strWhere = where;
    if (in.JuXiangFilter)
        o.AppendFreeJuXiangFilter();

    QString text = in.FieldCaption + in.CmpCaption + value;
    if (in.DurationOn)
        text += QStringLiteral("，并且通话时长 %1 %2 ")
                    .arg(in.DurationCmpCaption, in.Duration.toString(QStringLiteral("H:mm:ss")));
    o.CxTiaoJian = text;
    return {};
}

void RunChaXun(TDHCXOption &o, TTmpTableMgr &tables, const std::function<void(const QString &)> &step)
{
    if (tables.Count() > 0)
        tables.DropAll();
    o.strTableName = tables.CreateTempTable(QStringLiteral("HDChaXun"));
    const bool flags[8] = {o.bguoji, o.bguonei, o.bbendi, o.bip, o.bshihua, o.bNeiXian, o.bComing, o.bWake};
    QString list;
    for (size_t i = 0; i < kChaXunCategories.size(); ++i) {
        if (!flags[i])
            continue;
        const TChaXunCategory &c = kChaXunCategories[i];
        if (step)
            step(QString::fromUtf8(c.progress));
        list += QString::fromUtf8(c.listText);
        o.CopyRecordsTo(QLatin1String(c.table), o.strTableName);
    }
    o.CxTiaoJian += QStringLiteral("\r\n\r\n查询话单：") + list;
    if (o.bJuXiangFilter)
        o.CxTiaoJian += QStringLiteral("\r\n\r\n过滤自定义免费局向(%1) ").arg(GetFreeJuXiangList());
    o.CxTiaoJian += QStringLiteral("\r\n\r\n起止时间：从") + o.time1.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) +
                    QStringLiteral("  至  ") + o.time2.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString ChaXunResultSql(const TDHCXOption &o)
{
    static const QStringList sortable = {
        QStringLiteral("PhoneNum"),      QStringLiteral("UserName"), QStringLiteral("Dept"),
        QStringLiteral("BAccount"),      QStringLiteral("Account"),  QStringLiteral("AccountUser"),
        QStringLiteral("Trk"),           QStringLiteral("callNum"),  QStringLiteral("callPlace"),
        QStringLiteral("startDateTime"), QStringLiteral("Duration"), QStringLiteral("coefficient"),
        QStringLiteral("callMoney"),     QStringLiteral("AgreeNum")};
    // A column name cannot be a bound parameter, so strOrderBy is matched against the list and the
    // list's spelling used. An empty or unknown name leaves the order by startDateTime.
    QString order = QStringLiteral("startDateTime");
    for (const QString &c : sortable)
        if (c.compare(o.strOrderBy, Qt::CaseInsensitive) == 0)
            order = c;
    return QStringLiteral(" select distinct * from %1 order by %2").arg(o.strTableName, order);
}
