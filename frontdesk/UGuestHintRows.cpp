/*
 * Turns a stay into label and value rows for a grid to draw. The in-house path first recalculates
 * the charges in memory and then reads them; the checked-out paths first reload the stay from the
 * settlement table through LoadCheckedOut, so the stay passed in is overwritten. Both depend on
 * that first step, because the rows copy the figures as they stand at that moment. For a room of a
 * team, the deposit and balance show a fixed text instead of an amount.
 */
#include "frontdesk/UGuestHintRows.h"

#include "core/Uqvsqlfunc.h"
#include "hotel/UHotelEnums.h"
#include "hotel/UStayDbHelpers.h"
#include "platform/db/UADODataSet.h"
#include "platform/db/UDbFormat.h"

namespace {
QString DateTimeText(const QDateTime &v)
{
    // A zero date stands for "not set" and shows as an empty cell.
    return hotelstay::IsZeroDate(v) ? QString() : v.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}
TGuestHintRow Row(const char16_t *label, const QString &value, bool money = false)
{
    return TGuestHintRow{QString::fromUtf16(label), value, money, false};
}
QString KindName(int kind)
{
    // Guards the array index: only the kinds 0 to 2 have a name, other values show as empty.
    return kind >= 0 && kind < 3 ? g_GuestKindDesc[kind] : QString();
}
} // namespace

QString GuestHintMoney(double value)
{
    return dbfmt::FormatFloat(QStringLiteral("￥###,###,###,###,##0.00"), value);
}

QString GuestHintDays(const TRoomOption &stay)
{
    // Up to 15 significant digits without trailing zeros: 1.5 gives "1.5 天", and 2 with RentStyle
    // 1 gives "2 小时".
    return QString::number(stay.zsDays, 'g', 15) +
           (stay.RentStyle == 1 ? QStringLiteral(" 小时") : QStringLiteral(" 天"));
}

QList<TGuestHintRow> BuildInHouseGuestRows(TRoomOption &stay, const QDateTime &queryTime)
{
    // Must come before the list is built, since the fee, day and time rows read what it sets. The
    // order of the rows below is the order in the grid.
    stay.CalcCharges(false, queryTime);
    const TGuestInfo &g = stay.GuestInfo;
    return {
        Row(u"流水号", QString::number(stay.djlsh)),
        Row(u"房间号", stay.RoomNum),
        Row(u"接待对象", stay.JDDX),
        Row(u"旅客姓名", g.LvKeName),
        Row(u"旅客类别", KindName(g.GuestKind)),
        Row(u"旅客级别", g.LevelOfGuest),
        Row(u"结帐单位", stay.jzDanWei),
        Row(u"结帐方式", stay.jzStyle),
        Row(u"登记员", stay.djYuan),
        Row(u"登记时间", DateTimeText(stay.djTime)),
        Row(u"预计离店", DateTimeText(stay.LeaveDate)),
        Row(g.GuestState == 1 ? u"结帐时间" : u"查询时间", DateTimeText(stay.jzTime)),
        Row(u"出租方式", stay.RentStyle == 1 ? QStringLiteral("钟点房") : QStringLiteral("全日租")),
        Row(u"房价/天", GuestHintMoney(stay.FangJia)),
        Row(u"天数或钟点数", GuestHintDays(stay)),
        Row(u"住宿费", GuestHintMoney(stay.zsFei), true),
        Row(u"电话费", GuestHintMoney(stay.dhFei), true),
        Row(u"换房费", GuestHintMoney(stay.hfFei), true),
        Row(u"其它消费", GuestHintMoney(stay.qtFei), true),
        Row(u"消费合计", GuestHintMoney(stay.jzMoney), true),
        Row(u"旅客押金", stay.Tuandui_id > 0 ? TeamSharedMoneyText() : GuestHintMoney(stay.YaJin), true),
        Row(u"备注", g.strMemo),
        Row(u"旅客证件", QString()),
    };
}

namespace {
void LoadCheckedOut(TRoomOption &stay)
{
    // Refuses a serial that has no settlement record before anything is loaded. Callers see the
    // exception and get no rows.
    if (!IsStayCheckedOut(stay.djlsh))
        throw Exception(QStringLiteral("没有找到流水号为 %1 的结帐记录。").arg(stay.djlsh));
    stay.LoadByDjlsh(stay.djlsh, QStringLiteral("LvKeJieZhangJiLu"));
}
} // namespace

QList<TGuestHintRow> BuildCheckedOutGuestRows(TRoomOption &stay)
{
    LoadCheckedOut(stay);
    const TGuestInfo &g = stay.GuestInfo;
    // The team settles deposit and balance as one, so a single room has no figure of its own for
    // these two rows.
    const bool team = stay.Tuandui_id >= 1;
    return {
        Row(u"流水号", QString::number(stay.djlsh)),
        Row(u"房间号", stay.RoomNum),
        Row(u"接待对象", stay.JDDX),
        Row(u"旅客姓名", g.LvKeName),
        Row(u"旅客类别", KindName(g.GuestKind)),
        Row(u"结帐单位", stay.jzDanWei),
        Row(u"结帐方式", stay.jzStyle),
        Row(u"登记员", stay.djYuan),
        Row(u"结帐员", stay.jzYuan),
        Row(u"登记时间", DateTimeText(stay.djTime)),
        Row(u"结帐时间", DateTimeText(stay.jzTime)),
        Row(u"出租方式", stay.RentStyle == 1 ? QStringLiteral("钟点房") : QStringLiteral("全日租")),
        Row(u"房价/天", GuestHintMoney(stay.FangJia)),
        Row(u"天数或钟点数", GuestHintDays(stay)),
        Row(u"住宿费", GuestHintMoney(stay.zsFei), true),
        Row(u"电话费", GuestHintMoney(stay.dhFei), true),
        Row(u"换房费", GuestHintMoney(stay.hfFei), true),
        Row(u"其它消费", GuestHintMoney(stay.qtFei), true),
        Row(u"结帐金额", GuestHintMoney(stay.jzMoney), true),
        Row(u"旅客押金", team ? TeamSharedMoneyText() : GuestHintMoney(stay.YaJin), true),
        Row(u"应补金额", team ? TeamSharedMoneyText() : GuestHintMoney(stay.YingBu), true),
        Row(u"备注", g.strMemo),
        Row(u"旅客证件", QString()),
    };
}

QList<TGuestHintRow> BuildCheckedOutConsumptionRows(TRoomOption &stay, std::vector<TQiTaShouFei> &items)
{
    // Runs before items is cleared, so after an exception the caller's list still holds its old
    // records.
    LoadCheckedOut(stay);
    items.clear();
    QList<TGuestHintRow> rows;
    auto q = hotelstay::NewQuery();
    q->SQL.SetText(QStringLiteral("select * from QiTaShouFei where djlsh = :djlsh Order By RegTime "));
    q->Parameters.ParamByName(QStringLiteral("djlsh"))->Value = stay.djlsh;
    q->Open();
    for (q->First(); !q->Eof(); q->Next()) {
        TQiTaShouFei item;
        item.LoadFromDataSet(q.get());
        // The last field carries the reversal mark to the row, which lets the grid colour it.
        rows.append(TGuestHintRow{item.xfMingCheng,
                                  dbfmt::FormatFloat(QStringLiteral("￥############0.00"), item.xfMoney), true,
                                  item.BChongZhang});
        items.push_back(item);
    }
    q->Close();
    // The result has one row more than items in either case: 3 items give 4 rows, none gives 1
    // blank row. Row i therefore belongs to items[i] only while i is below items.size().
    if (rows.isEmpty())
        rows.append(TGuestHintRow{});
    else
        rows.append(TGuestHintRow{
            QStringLiteral("合计:"),
            dbfmt::FormatFloat(QStringLiteral("￥###,###,###,##0.00"), SumStayConsumption(stay.djlsh)), true, false});
    return rows;
}
