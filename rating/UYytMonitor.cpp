/*
 * Reads the pay phones from the JiXiangPeiZhi table and turns print styles and live line states
 * into the texts a window shows. It also keeps the installed line-source factory, which
 * SetYytLineSourceFactory fills and CreateYytLineSource calls, so the factory has to be set before
 * a source is asked for.
 */
#include "rating/UYytMonitor.h"

#include "core/UdmConnect.h"
#include "platform/db/UADODataSet.h"
#include "platform/db/UField.h"

namespace {

TYytLineSourceFactory &Factory()
{
    // Built at the first call, so a factory can be installed even while other globals are still
    // being initialised.
    static TYytLineSourceFactory factory;
    return factory;
}

} // namespace

std::vector<TYytPhone> LoadYytPhones(bool onBoxes)
{
    if (!dmConnect)
        throw Exception(QStringLiteral("TdmConnect instance does not exist."));
    TADOQuery q(dmConnect->ADOConnection.get());
    QString sql = QStringLiteral(" select * from JiXiangPeiZhi where bYingYeTing = :bYingYeTing ");
    if (onBoxes)
        sql += QStringLiteral(" and jxhao > 0 and kahao > 0 and lnum > 0 ");
    q.SQL.SetText(sql + QStringLiteral(" order by PhoneNum "));
    q.Parameters.ParamByName(QStringLiteral("bYingYeTing"))->Value = true;
    q.Open();
    std::vector<TYytPhone> phones;
    for (q.First(); !q.Eof(); q.Next()) {
        TYytPhone p;
        p.Key.PhoneNum = q.FieldByName(QStringLiteral("PhoneNum"))->AsString().trimmed();
        p.Key.Box = q.FieldByName(QStringLiteral("jxhao"))->AsInteger();
        p.Key.Card = q.FieldByName(QStringLiteral("kahao"))->AsInteger();
        p.Key.Line = q.FieldByName(QStringLiteral("lnum"))->AsInteger();
        p.UserName = q.FieldByName(QStringLiteral("UserName"))->AsString().trimmed();
        p.PrintStyle = q.FieldByName(QStringLiteral("yytPrintStyle"))->AsInteger();
        phones.push_back(std::move(p));
    }
    q.Close();
    return phones;
}

QString YytPrintStyleText(int style)
{
    switch (style) {
    case 1:
        return QStringLiteral("√打印话单");
    case 2:
        return QStringLiteral("√打印收据");
    default:
        return QStringLiteral("×");
    }
}

QStringList YytLineTexts(const TYytLineState &s)
{
    if (!s.Busy)
        return {QString(), QString(), QString()};
    QString start = QStringLiteral("00:00:00");
    // A busy line whose start is not known keeps the zero time set above.
    if (s.Start.isValid())
        start = s.Start.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // A negative duration counts as 0. 3725 seconds give 3725 / 3600 = 1, 62 % 60 = 2 and 3725 %
    // 60 = 5, so "01:02:05".
    const qint64 seconds = std::max<qint64>(0, s.ElapsedSeconds);
    const QString elapsed = QStringLiteral("%1:%2:%3")
                                .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
                                .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
                                .arg(seconds % 60, 2, 10, QLatin1Char('0'));
    return {s.Number, start, elapsed};
}

void SetYytLineSourceFactory(TYytLineSourceFactory factory)
{
    Factory() = std::move(factory);
}

std::unique_ptr<TqvYytLineSource> CreateYytLineSource()
{
    // Calling an empty std::function would throw, so it is tested first.
    return Factory() ? Factory()() : nullptr;
}
