/*
 * Turns room states and reservation fields into what the status board asks for and shows. The
 * state codes used throughout are 0 vacant, 1 individual guest, 2 team, 3 repair, 4 own use and 5
 * waiting for cleaning. They are not the tab indexes, so the tab filters, the menu rules, the
 * counts and the settable states have to agree on them. Only the counts read data here; the board
 * query is returned as text for the caller to bind and run.
 */
#include "frontdesk/UFangTaiBoard.h"

#include "hotel/UFangJianInfo.h"
#include "ui/html/UqvHtmlEscape.h"

#include <algorithm>

const QStringList &FangTaiTabNames()
{
    // The position of a caption is its tab index, so the order must match the cases of
    // BuildFangTaiQuery and the length must stay kFangTaiTabCount.
    static const QStringList names = {
        QStringLiteral("所有客房"), QStringLiteral("空房"),     QStringLiteral("在住房间"),
        QStringLiteral("在住散客"), QStringLiteral("在住团队"), QStringLiteral("待清洁房"),
        QStringLiteral("自用房"),   QStringLiteral("维修房"),   QStringLiteral("预定房"),
    };
    return names;
}

// Example: state tab 5 with a level tab above 0 selects RoomState = 5 and kfDengJi = :kfDengJi,
// and the caller binds Level to that parameter.
TFangTaiQuery BuildFangTaiQuery(int stateTab, int levelTab, const QString &levelCaption)
{
    TFangTaiQuery q;
    if (stateTab < 0 || stateTab >= kFangTaiTabCount)
        stateTab = 0;
    // Stored after the correction, so the caller sees the tab that was really used.
    q.StateTab = stateTab;
    QString filter;
    // Tabs 5, 6 and 7 map to the states 5, 4 and 3, not to their own numbers.
    switch (stateTab) {
    case 0:
        filter = QStringLiteral(" RoomState >= %1 ").arg(0);
        break;
    case 1:
        filter = QStringLiteral(" RoomState = %1 ").arg(0);
        break;
    case 2:
        filter = QStringLiteral(" RoomState in ( %1,%2 )").arg(1).arg(2);
        break;
    case 3:
        filter = QStringLiteral(" RoomState = %1 ").arg(1);
        break;
    case 4:
        filter = QStringLiteral(" RoomState = %1 ").arg(2);
        break;
    case 5:
        filter = QStringLiteral(" RoomState = %1 ").arg(5);
        break;
    case 6:
        filter = QStringLiteral(" RoomState = %1 ").arg(4);
        break;
    case 7:
        filter = QStringLiteral(" RoomState = %1 ").arg(3);
        break;
    // After the range check only tab 8 gets here. It looks at the reservation count, so a reserved
    // room is listed whatever its state.
    default:
        filter = QStringLiteral(" ydNumber > 0 ");
        break;
    }
    q.Sql = QStringLiteral("select * from FangJianSheZhi where ") + filter;
    if (levelTab <= 0) {
        // Leaves out rooms whose level is empty; a NULL level fails the comparison as well.
        q.Sql += QStringLiteral(" and kfDengJi <>''");
    } else {
        q.Sql += QStringLiteral(" and kfDengJi = :kfDengJi ");
        q.HasLevel = true;
        q.Level = levelCaption;
    }
    q.Sql += QStringLiteral(" order by RoomNum ");
    return q;
}

QString FangTaiLevelTabZeroCaption(int stateTab)
{
    // Tab 0 has its own text because its caption already begins with "所有". The check also keeps
    // the index valid for at() below.
    if (stateTab <= 0 || stateTab >= kFangTaiTabCount)
        return QStringLiteral("所有客房等级");
    return QStringLiteral("所有") + FangTaiTabNames().at(stateTab);
}

TFangTaiMenuStates FangTaiMenuStates(const TFangJianInfo &room)
{
    // PhoneSrv and FindGuest keep their defaults of true; the other items follow the room state.
    TFangTaiMenuStates m;
    const bool occupied = room.RoomState == 1 || room.RoomState == 2;
    m.SetState = !occupied;
    m.DengJi = room.RoomState == 0;
    m.XiaoFei = m.JieZhang = m.RoomInfo = m.LvKeXinXi = occupied;
    m.TuanDuiInfo = room.RoomState == 2;
    return m;
}

TFangTaiCounts LoadFangTaiCounts()
{
    const TRoomStateCounts r = CountRoomsByState();
    // Own use, repair and cleaning are picked by code 4, 3 and 5, the same codes the state tabs
    // filter on.
    TFangTaiCounts c;
    c.Empty = r.State[0];
    c.SanKe = r.State[1];
    c.TuanDui = r.State[2];
    c.WaitClean = r.State[5];
    c.ZiYong = r.State[4];
    c.Repair = r.State[3];
    c.BookNoLock = r.Reserved;
    c.BookLock = r.ReservedLocked;
    return c;
}

QString FormatRoomCount(int count)
{
    return count > 0 ? QString::number(count) : QString();
}

QString FormatOccupancy(const TFangTaiCounts &counts)
{
    const int all = counts.All();
    // Example: 3 rooms in house out of 40 give 7.5, shown as "07.50%". Without rooms the division
    // is skipped.
    const double rate = all > 0 ? counts.InHouse() * 100.0 / all : 0.0;
    // "##00.00%": at least two integer digits and two decimals.
    return QStringLiteral("%1%").arg(rate, 5, 'f', 2, QLatin1Char('0'));
}

QSize FangTaiGridSize(int width, int height)
{
    // Integer division counts whole panels only: 800 x 600 gives 10 columns and 8 rows. A client
    // area smaller than one panel still gets one.
    const int cols = std::clamp(width / kFangTaiPanelWidth, 1, 100);
    const int rows = std::clamp(height / kFangTaiPanelHeight, 1, 100);
    return QSize(cols, rows);
}

QString BuildFangTaiHint(const TFangJianInfo &room)
{
    // Occupancy and reservation are tested separately, so an occupied room that is also reserved
    // gets both sections.
    const bool occupied = room.RoomState == 1 || room.RoomState == 2;
    if (!occupied && room.BookStyle == 0)
        return QString();
    const auto date = [](const QDateTime &d) {
        return d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd")) : QString();
    };
    QString text = QStringLiteral("<center><h4>房态信息</h4><br><hr color=red ></center><br>");
    if (occupied) {
        text += QStringLiteral("在住对象：<a>") + HtmlEscape(room.CurJddx.CurJDDX) + QStringLiteral("</a>\r\n");
        text += QStringLiteral("预计离店：<a>") + date(room.CurJddx.CurLeaveDate) + QStringLiteral("</a>\r\n");
    }
    if (room.BookStyle == 1 || room.BookStyle == 2) {
        text += QStringLiteral("\r\n");
        text += QStringLiteral("预定对象：<a>") + HtmlEscape(room.ydJDDX) + QStringLiteral("</a>\r\n");
        text += QStringLiteral("预计抵达：<a>") + date(room.ydArriveDate) + QStringLiteral("</a>\r\n");
    }
    text += QStringLiteral("<center><hr color=red ></center>");
    return text;
}

QSet<int> BoardSettableStates()
{
    // States 1 and 2 are absent because they mean that somebody is staying in the room.
    return {0, 3, 4, 5};
}
