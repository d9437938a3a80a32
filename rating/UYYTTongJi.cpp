/*
 * Turns the operator's choice into a period, copies the matching business-hall records into a new
 * work table, then counts and totals that copy, so that the figures and the rows shown come from
 * the same data. The outcome goes back in the returned struct and in the option object, whose
 * summary text is set last. A separate path builds the SQL and parameters of a record query and
 * leaves running it to the caller. Both paths pass the sort field through one list of permitted
 * columns, because a column name becomes part of the SQL text and cannot be bound as a parameter.
 */
#include "rating/UYYTTongJi.h"

#include "core/UTmpTableMgr.h"
#include "core/UdmConnect.h"
#include "platform/db/UDbFormat.h"
#include "rating/UDHCXOption.h"
#include "rating/UHdTongJi.h"

namespace {

QString YytDateTimeText(const QDateTime &t)
{
    return t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString YytDateText(const QDateTime &t)
{
    return t.toString(QStringLiteral("yyyy-MM-dd"));
}

} // namespace

QString CheckedYYTColumn(const QString &column)
{
    static const QStringList columns = {QStringLiteral("LSH"),           QStringLiteral("CZY"),
                                        QStringLiteral("PhoneNum"),      QStringLiteral("UserName"),
                                        QStringLiteral("callNum"),       QStringLiteral("callPlace"),
                                        QStringLiteral("startDateTime"), QStringLiteral("Duration"),
                                        QStringLiteral("coefficient"),   QStringLiteral("callMoney")};
    const QString c = column.trimmed().isEmpty() ? QStringLiteral("startDateTime") : column.trimmed();
    // Returns the list's own spelling, not the caller's text, so that nothing but these fixed
    // names reaches the SQL: " callnum " gives callNum.
    for (const QString &n : columns)
        if (n.compare(c, Qt::CaseInsensitive) == 0)
            return n;
    throw Exception(QStringLiteral("营业厅话单没有字段: %1").arg(column));
}

void YYTTongJiPeriod(const TYYTTongJiInput &in, QDateTime &from, QDateTime &to)
{
    switch (in.Mode) {
    case TYYTTongJiMode::Shift:
        from = QDateTime(in.Day, QTime(in.ShiftFrom.hour(), in.ShiftFrom.minute(), in.ShiftFrom.second()));
        to = QDateTime(in.Day, QTime(in.ShiftTo.hour(), in.ShiftTo.minute(), in.ShiftTo.second()));
        // A shift from 20:00 to 08:00 on the 5th ends at 08:00 on the 6th. Equal times are not
        // moved, so they leave a period of a single second.
        if (to < from) // a night shift ends on the next day
            to = to.addDays(1);
        break;
    case TYYTTongJiMode::Day:
        from = QDateTime(in.Day, QTime(0, 0));
        to = QDateTime(in.Day, QTime(23, 59, 59));
        break;
    case TYYTTongJiMode::Span:
        from = QDateTime(in.SpanFrom, QTime(0, 0));
        to = QDateTime(in.SpanTo, QTime(23, 59, 59));
        break;
    }
}

TYYTTongJiResult RunYYTTongJi(const TYYTTongJiInput &in, TTmpTableMgr &tables, TDHCXOption &option)
{
    // Needed even when all operators are chosen, because the summary prints this text.
    if (in.Operator.trimmed().isEmpty())
        throw Exception(QStringLiteral("请选择操作员!"));
    // Checked before any table is dropped, so that a bad sort field raises while the earlier
    // result still stands.
    const QString order = CheckedYYTColumn(in.SortField);
    TYYTTongJiResult r;
    YYTTongJiPeriod(in, r.From, r.To);
    // A result's table name therefore holds only until the next run with the same manager.
    if (tables.Count() != 0)
        tables.DropAll();
    r.Table = tables.CreateTempTable(QStringLiteral("YinYeTinghd"));
    option.strTableName = r.Table;
    // The same list names the target and the source columns, so that each value lands in its own
    // column whatever the order in the two tables.
    const QString columns = dmConnect->BuildFieldList(QStringLiteral("YinYeTinghd"));
    TqvSqlParams p;
    p.Add(QStringLiteral("qssj"), r.From, ftDateTime).Add(QStringLiteral("zzsj"), r.To, ftDateTime);
    QString where = QStringLiteral(" where startDateTime between :qssj and :zzsj ");
    if (!in.AllOperators) {
        where += QStringLiteral(" and CZY = :CZY ");
        // Added together with its condition, so that the parameters match the placeholders in the
        // statement.
        p.Add(QStringLiteral("CZY"), in.Operator, ftString);
    }
    g_SqlFunc->ExecSql(QStringLiteral(" Insert into %1(%2 ) select %2 from YinYeTinghd %3 order by %4 ")
                           .arg(r.Table, columns, where, order),
                       p);
    r.Count = g_SqlFunc->QueryInt(QStringLiteral(" select Count(*) as cnt from %1").arg(r.Table));
    r.Total = ShownCallMoneyTotal(QStringLiteral(" select callMoney from %1").arg(r.Table));

    QString text = QStringLiteral("操 作 员:  ") + in.Operator;
    switch (in.Mode) {
    case TYYTTongJiMode::Shift:
        text += QStringLiteral("\r\n\r\n统计方式:  当班统计") + QStringLiteral("\r\n\r\n当班时间:  从 ") +
                YytDateTimeText(r.From) + QStringLiteral(" 至 ") + YytDateTimeText(r.To);
        break;
    case TYYTTongJiMode::Day:
        text +=
            QStringLiteral("\r\n\r\n统计方式:  当日统计") + QStringLiteral("\r\n\r\n统计日期:  ") + YytDateText(r.From);
        break;
    case TYYTTongJiMode::Span:
        text += QStringLiteral("\r\n\r\n统计方式:  日期段统计") + QStringLiteral("\r\n\r\n统计时间:  从 ") +
                YytDateText(r.From) + QStringLiteral(" 至 ") + YytDateText(r.To);
        break;
    }
    text += QStringLiteral("\r\n\r\n话 单 数:  ") + QString::number(r.Count);
    text += QStringLiteral("\r\n\r\n话费合计： ") + dbfmt::FormatFloat(QStringLiteral("￥###,###,##0.00"), r.Total);
    option.CxTiaoJian = text;
    return r;
}

QString YYTRecordQuerySql(const TYYTRecordQuery &q, TqvSqlParams &p)
{
    // Required even with AllPhones, where the text is not used in the condition.
    if (q.Phone.trimmed().isEmpty())
        throw Exception(QStringLiteral("请选择查询对象!"));
    QString sql;
    if (q.BySerial) {
        sql = QStringLiteral(" select * from YinYeTingHd where LSH >= :FromLsh and LSH <= :ToLsh ");
        p.Add(QStringLiteral("FromLsh"), q.FromLsh, ftInteger).Add(QStringLiteral("ToLsh"), q.ToLsh, ftInteger);
    } else {
        sql = QStringLiteral(" select * from YinYeTingHd where startDateTime between :fromtime and :totime ");
        p.Add(QStringLiteral("fromtime"), q.From, ftDateTime).Add(QStringLiteral("totime"), q.To, ftDateTime);
    }
    if (!q.AllPhones) {
        sql += QStringLiteral(" and PhoneNum like :PhoneNum ");
        // The percent signs belong to the bound value, since a placeholder inside a quoted pattern
        // would be plain text. 801 finds 8015 and 2801 as well.
        p.Add(QStringLiteral("PhoneNum"), QLatin1Char('%') + q.Phone.trimmed() + QLatin1Char('%'), ftString);
    }
    // An unknown sort field raises here, when the parameters have already been added to p.
    return sql + QStringLiteral(" order by ") + CheckedYYTColumn(q.SortField);
}
