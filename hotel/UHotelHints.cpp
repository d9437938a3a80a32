/*
 * Builds the hint tables as HTML strings from the current row of a data set. The two room hints
 * first load the row into the caller's stay object and take most cells from it, while the
 * reception object's hint reads its fields directly. Each builder collects its rows in a local
 * string and hands it to html at the very end, so a step that raises leaves the caller's text as
 * it was.
 */
#include "hotel/UHotelHints.h"

#include "core/UdmConnect.h"
#include "hotel/URoomOption.h"
#include "hotel/UStayDbHelpers.h"

using namespace hotelstay;

namespace {

const char *const kTableOpen =
    "<table border=1 bordercolor=lightslategray  style='border-collapse:collapse' cellspacing=1 cellpadding=2  >";

// The label must bring its complete td cell, while cellOpen only opens the value's td and anchor,
// which are closed here together with the row. The value is inserted as it stands, so text from
// the database has to go through Esc or Display first.
QString Row(const char *label, const char *cellOpen, const QString &value)
{
    return QStringLiteral("<tr>") + QString::fromUtf8(label) + QLatin1String(cellOpen) + value +
           QStringLiteral("</a></td></tr>");
}

QString Esc(const QString &value)
{
    return value.toHtmlEscaped();
}

// An invalid or zero date gives an empty cell instead of a meaningless date.
QString DateTimeText(const QDateTime &value)
{
    return value.isValid() && !IsZeroDate(value) ? value.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : QString();
}

QString DateText(const QDateTime &value)
{
    return value.isValid() && !IsZeroDate(value) ? value.toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

QString Display(TDataSet *ds, const char *column)
{
    return Esc(Req(ds, column)->DisplayText());
}

} // namespace

bool BuildSanKeRoomHintHtml(TDataSet *ds, TRoomOption &stay, QString &html)
{
    if (IsDataSetEmpty(ds))
        return false;
    // Overwrites what the caller's stay held; the cells below depend on this load having run.
    stay.LoadFromDataSet(ds);
    const char *cell = "<td align=left ><a>";
    QString h = QStringLiteral("<center><h4>旅客信息提示</h4><br>") + QStringLiteral("<hr color=red></center><br>") +
                QLatin1String(kTableOpen);
    h += Row("<td>房 间 号：</td>", cell, Esc(stay.RoomNum));
    h += Row("<td>旅客姓名：</td>", cell, Esc(stay.GuestInfo.LvKeName));
    h += Row("<td>接待对象：</td>", cell, Esc(stay.JDDX));
    h += Row("<td>登记时间：</td>", cell, DateTimeText(stay.djTime));
    h += Row("<td>预计离店：</td>", cell, DateText(stay.LeaveDate));
    // A stay with a team number shows a fixed note that the deposit is settled for the whole team,
    // and no amount. Otherwise the amount gets two decimals and no digit grouping: 1234.5 shows as
    // ￥1234.50.
    if (stay.Tuandui_id != 0)
        h += QStringLiteral("<tr><td>旅客押金：</td><td align=left ><a>团队统一计算</a></td></tr>");
    else
        h += Row("<td>旅客押金：</td>", cell, QStringLiteral("￥") + QString::number(stay.YaJin, 'f', 2));
    h += Row("<td>结帐方式：</td>", cell, Esc(stay.jzStyle));
    h += Row("<td>旅客级别：</td>", cell, Esc(stay.GuestInfo.LevelOfGuest));
    h += QStringLiteral("</table>");
    html = h;
    return true;
}

bool BuildTeamRoomHintHtml(TDataSet *ds, TRoomOption &stay, QString &html)
{
    if (IsDataSetEmpty(ds))
        return false;
    stay.LoadFromDataSet(ds);
    const char *cell = "<td align=left><a>";
    // Decides both deposit rows at the end of the table: with a team number they carry the fixed
    // note of teamCell, without one the row's own figures.
    const bool team = stay.Tuandui_id != 0;
    const QString teamCell = QStringLiteral("<td align=left><a>团队统一计算</a></td>");
    QString h =
        QStringLiteral("<center><h4>房间消费信息</h4><br><hr color=red ></center><br>") + QLatin1String(kTableOpen);
    h += Row("<td align=right>房间号：</td> ", cell, Esc(stay.RoomNum));
    h += Row("<td align=right>旅客姓名：</td> ", cell, Esc(stay.GuestInfo.LvKeName));
    h += Row("<td align=right>接待对象：</td> ", cell, Esc(stay.JDDX));
    h += Row("<td align=right>登记时间：</td>", cell, DateTimeText(stay.djTime));
    h += Row("<td align=right>预计离店：</td>", cell, DateText(stay.LeaveDate));
    // From here the amounts come from the data set's fields and not from stay, so they appear in
    // the field's own display format. The data set must therefore have these columns.
    h += Row("<td align=right>住宿费：</td> ", cell, Display(ds, "zsFei"));
    h += Row("<td align=right>电话费：</td> ", cell, Display(ds, "dhFei"));
    h += Row("<td align=right>换房费：</td> ", cell, Display(ds, "hfFei"));
    h += Row("<td align=right>其它消费：</td> ", cell, Display(ds, "qtFei"));
    h += Row("<td align=right>消费合计：</td> ", cell, Display(ds, "jzMoney"));
    h += team ? QStringLiteral("<tr><td align=right>押金：</td> ") + teamCell + QStringLiteral("</tr>")
              : Row("<td align=right>押金：</td> ", cell, Display(ds, "YaJin"));
    h += team ? QStringLiteral("<tr><td align=right>剩余押金：</td> ") + teamCell + QStringLiteral("</tr>")
              : Row("<td align=right>剩余押金：</td> ", cell, Display(ds, "LeftYaJin"));
    h += QStringLiteral("</table>");
    html = h;
    return true;
}

bool BuildJddxHintHtml(TDataSet *ds, QString &html)
{
    if (IsDataSetEmpty(ds))
        return false;
    const char *cell = "<td align=left><a>";
    QString h =
        QStringLiteral("<center><h4>接待对象消费信息</h4><br><hr color=red ></center><br>") + QLatin1String(kTableOpen);
    h += Row("<td align=right>接待对象：</td>", cell, Display(ds, "JDDX"));
    h += Row("<td align=right>会员-协议：</td>", cell, Display(ds, "AgreementCode"));
    h += Row("<td align=right>登记时间：</td> ", cell, Display(ds, "djTime"));
    h += Row("<td align=right>预计离店：</td>", cell, Display(ds, "LeaveDate"));
    h += Row("<td align=right>住宿费合计：</td> ", cell, Display(ds, "zsFei"));
    h += Row("<td align=right>电话费合计：</td> ", cell, Display(ds, "dhFei"));
    h += Row("<td align=right>换房费合计：</td> ", cell, Display(ds, "hfFei"));
    h += Row("<td align=right>其它消费合计：</td> ", cell, Display(ds, "qtFei"));
    // The approved rebate gets a row only when it is above zero; for zero or a negative amount the
    // row is left out.
    if (Req(ds, "AgreeReward")->AsFloat() > 0)
        h += Row("<td align=right>审核返点金额：</td> ", cell, Display(ds, "AgreeReward"));
    h += Row("<td align=right>押金合计：</td> ", cell, Display(ds, "YaJin"));
    h += Row("<td align=right>剩余押金合计：</td> ", cell, Display(ds, "LeftYaJin"));
    h += QStringLiteral("</table>");
    html = h;
    return true;
}
