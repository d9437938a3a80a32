#include "tests/soak/SoakDesk.h"

#include "cashier/UJieZhangLogic.h"
#include "cashier/UJzRecords.h"
#include "core/ULoginUser.h"
#include "core/UdmConnect.h"
#include "core/Uqvsqlfunc.h"
#include "frontdesk/UXiuGaiLvKeXinXi.h"
#include "hotel/UFangJianInfo.h"
#include "hotel/UHotelEnums.h"
#include "hotel/UHuanFangJiLu.h"
#include "hotel/UJzStyle.h"
#include "hotel/UQiTaShouFei.h"
#include "hotel/URoomOption.h"
#include "hotel/UStayEdit.h"
#include "hotel/UTuanDuiInfo.h"
#include "hotel/UYaJinOption.h"
#include "hotel/Udmtolq.h"
#include "platform/Exception.h"
#include "platform/db/UADODataSet.h"
#include "tests/soak/SoakWorkstation.h"

#include <QJsonArray>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <map>

namespace {

const QString kInHouse = QStringLiteral("RuZhuDengJi");
const QString kCheckedOut = QStringLiteral("LvKeJieZhangJiLu");
// The settlement style of every check-out (one without the zero rule: guests may owe or be owed).
const QString kStyle = QStringLiteral("现金");

QString TimeText(const QDateTime &t)
{
    return t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// A stay as a window's query reads it by its number; false when the table has no such row.
bool LoadStay(int djlsh, const QString &table, TRoomOption &stay)
{
    TADOQuery q(dmConnect->ADOConnection.get());
    q.SQL.SetText(QStringLiteral("select * from %1 where djlsh = :djlsh ").arg(table));
    q.Parameters.ParamByName(QStringLiteral("djlsh"))->SetAsInteger(djlsh);
    q.Open();
    const bool found = !q.IsEmpty();
    if (found)
        stay.LoadFromDataSet(&q);
    q.Close();
    return found;
}

// The rows of a statement on one stay (its parameter :djlsh), each column by its name in lower case, times
// as text.
QJsonArray ReadRows(const QString &sql, int djlsh)
{
    TADOQuery q(dmConnect->ADOConnection.get());
    q.SQL.SetText(sql);
    q.Parameters.ParamByName(QStringLiteral("djlsh"))->SetAsInteger(djlsh);
    q.Open();
    QJsonArray rows;
    for (q.First(); !q.Eof(); q.Next()) {
        QJsonObject row;
        for (int i = 0; i < q.FieldCount(); ++i) {
            const TField *field = q.Fields()[i];
            const QVariant v = field->Value();
            const QString name = field->FieldName().toLower();
            if (v.isNull() || !v.isValid())
                row[name] = QJsonValue();
            else if (v.typeId() == QMetaType::QDateTime)
                row[name] = TimeText(v.toDateTime());
            else if (v.typeId() == QMetaType::QString)
                row[name] = v.toString().trimmed();
            else
                row[name] = v.toDouble();
        }
        rows.append(row);
    }
    q.Close();
    return rows;
}

} // namespace

TSoakDesk::TSoakDesk(const TSoakRun &run, int index, TSoakPrompt &prompt)
    : m_run(run), m_index(index), m_prompt(prompt), m_random(run.settings.SeedOf(index)), m_log(run.DeskLog(index)),
      m_mayChangeTime(index > 0)
{
}

void TSoakDesk::Run(qint64 endMs)
{
    struct TOperation {
        const char *name;
        int weight;
        TOutcome (TSoakDesk::*run)();
        bool timeRight; // only at a desk whose clerk may change the times
    };
    static const TOperation operations[] = {
        {"checkin", 12, &TSoakDesk::CheckIn, false},
        {"editstay", 8, &TSoakDesk::EditStay, true},
        {"consumption", 10, &TSoakDesk::AddConsumption, false},
        {"deposit", 6, &TSoakDesk::AddDeposit, false},
        {"roomchange", 22, &TSoakDesk::OpenRoomChangeWindow, false},
        {"settle", 6, &TSoakDesk::OpenSettleWindow, false},
        {"checkout", 24, &TSoakDesk::OpenCheckOutWindow, false},
        {"undo", 5, &TSoakDesk::UndoCheckOut, false},
        {"undo", 3, &TSoakDesk::UndoAfterOtherGuest, false},
        {"undotwice", 3, &TSoakDesk::UndoTwice, false},
        {"undointurn", 2, &TSoakDesk::UndoGuestsInTurn, false},
        {"delete", 3, &TSoakDesk::DeleteRecord, false},
        {"deletethenundo", 2, &TSoakDesk::DeleteThenUndo, false},
    };
    // Until the desk has undone a check-out after another guest had the room, it looks for one more often.
    const auto weightOf = [this](const TOperation &op) {
        if (op.timeRight && !m_mayChangeTime)
            return 0;
        // A few windows open at a time.
        if ((m_checkOutWindows.size() >= kCheckOutWindows &&
             (op.run == &TSoakDesk::OpenSettleWindow || op.run == &TSoakDesk::OpenCheckOutWindow)) ||
            (m_roomChangeWindows.size() >= kRoomChangeWindows && op.run == &TSoakDesk::OpenRoomChangeWindow))
            return 0;
        if (op.run == &TSoakDesk::UndoAfterOtherGuest && !m_stored.contains(QStringLiteral("undo after other")))
            return 4 * op.weight;
        // A clerk who may change the times types an earlier check-in, moves a check-in both ways, and states a room
        // change both ways, early in the run: a short run does each once.
        if (m_mayChangeTime && (op.run == &TSoakDesk::EditStay || op.run == &TSoakDesk::OpenRoomChangeWindow) &&
            !(m_stored.contains(QLatin1String(op.name) + QStringLiteral(" earlier")) &&
              m_stored.contains(QLatin1String(op.name) + QStringLiteral(" later"))))
            return op.weight + 16;
        if (m_mayChangeTime && op.run == &TSoakDesk::CheckIn && !m_stored.contains(QStringLiteral("checkin earlier")))
            return op.weight + 12;
        // The first desk (whose clerk types no times) works on three guests of a room undone in turn, the last one
        // on a deletion before an undo, until it has done one.
        if (m_index == 0 && op.run == &TSoakDesk::UndoGuestsInTurn &&
            !m_stored.contains(QStringLiteral("undointurn 3")))
            return 20 * op.weight;
        if (m_index == m_run.settings.desks - 1 && op.run == &TSoakDesk::DeleteThenUndo &&
            !m_stored.contains(QStringLiteral("deletethenundo")))
            return 20 * op.weight;
        return op.weight;
    };
    const QStringList agenda = Agenda();
    const auto agendaDone = [&] {
        return std::all_of(agenda.begin(), agenda.end(),
                           [this](const QString &kind) { return m_stored.contains(kind); });
    };
    for (;;) {
        const qint64 now = SoakNowMs();
        if (now >= endMs && agendaDone())
            break;
        if (now >= endMs + std::min<qint64>(kOvertimeMs, 1000LL * m_run.settings.seconds)) {
            QStringList missing;
            for (const QString &kind : agenda)
                if (!m_stored.contains(kind))
                    missing << kind;
            std::fprintf(stderr, "soak desk %d: not done by the end of its overtime: %s\n", m_index,
                         qPrintable(missing.join(QStringLiteral(", "))));
            break;
        }
        // An open window whose time has come: the clerk acts on it.
        const auto dueCheckOut = std::find_if(m_checkOutWindows.begin(), m_checkOutWindows.end(),
                                              [now](const TCheckOutWindow &w) { return now >= w.due; });
        if (dueCheckOut != m_checkOutWindows.end()) {
            const TCheckOutWindow window = *dueCheckOut;
            m_checkOutWindows.erase(dueCheckOut);
            const TOutcome outcome = Attempt([&] { return SettleOrCheckOut(window); });
            Log(window.confirm ? QStringLiteral("checkout") : QStringLiteral("settle"), outcome);
            // Now and then (and after the desk's check-outs until it has once done so) the guest just checked out
            // was not leaving: the clerk undoes the check-out at once, and twice in turn when the guest leaves
            // after all and comes back again.
            if (window.confirm && outcome.outcome == QLatin1String("done") &&
                (!m_stored.contains(QStringLiteral("undotwice")) || Between(1, 4) == 1)) {
                const int djlsh = outcome.told.value(QStringLiteral("djlsh")).toInt();
                const TOutcome again = Attempt([&] { return UndoTwiceOf(djlsh, window.room); });
                Log(QStringLiteral("undotwice"), again);
            }
            continue;
        }
        const auto dueChange = std::find_if(m_roomChangeWindows.begin(), m_roomChangeWindows.end(),
                                            [now](const TRoomChangeWindow &w) { return now >= w.due; });
        if (dueChange != m_roomChangeWindows.end()) {
            const TRoomChangeWindow window = *dueChange;
            m_roomChangeWindows.erase(dueChange);
            Log(QStringLiteral("roomchange"), Attempt([&] { return ChangeRoom(window); }));
            continue;
        }
        int total = 0;
        for (const TOperation &op : operations)
            total += weightOf(op);
        int pick = Between(0, total - 1);
        const TOperation *op = operations;
        while (pick >= weightOf(*op))
            pick -= weightOf(*op++);
        const TOutcome outcome = Attempt([this, op] { return (this->*op->run)(); });
        if (outcome.outcome != QLatin1String("open"))
            Log(QLatin1String(op->name), outcome);
    }
}

QStringList TSoakDesk::Agenda() const
{
    QStringList kinds = {QStringLiteral("undo after other"), QStringLiteral("undotwice"),
                         QStringLiteral("call settling"), QStringLiteral("call empty"), QStringLiteral("call ahead")};
    if (m_mayChangeTime)
        for (const char *window : {"checkin", "editstay", "roomchange", "checkout"})
            for (const char *way : {" earlier", " later"})
                if (qstrcmp(window, "checkin") != 0 || qstrcmp(way, " earlier") == 0)
                    kinds << QLatin1String(window) + QLatin1String(way);
    if (m_index == 0)
        kinds << QStringLiteral("undointurn 3");
    if (m_index == m_run.settings.desks - 1)
        kinds << QStringLiteral("deletethenundo");
    return kinds;
}

TSoakDesk::TOutcome TSoakDesk::Attempt(const std::function<TOutcome()> &operation)
{
    m_prompt.told.clear();
    try {
        return operation();
    } catch (const Exception &e) {
        return Failure(e.Message());
    } catch (const std::exception &e) {
        return Failure(QString::fromUtf8(e.what()));
    }
}

void TSoakDesk::Log(const QString &op, const TOutcome &outcome, const QString &within)
{
    QJsonObject entry = outcome.told;
    entry[QStringLiteral("op")] = op;
    entry[QStringLiteral("desk")] = m_index;
    entry[QStringLiteral("outcome")] = outcome.outcome;
    if (!outcome.text.isEmpty())
        entry[QStringLiteral("text")] = outcome.text;
    if (!within.isEmpty())
        entry[QStringLiteral("within")] = within;
    m_log.Write(entry);
}

TSoakDesk::TOutcome TSoakDesk::CheckIn()
{
    // The check-in dialog opens on a new individual room at the server time, with a vacant room of the
    // board; a clerk with the right now and then (and until the desk has stored one) types an earlier
    // check-in time. The front desk keeps a few vacant rooms (one in five, at least one) for the guests who move
    // or come back (room changes and undone check-outs): the check-outs wait in their windows a while, and the
    // rooms would be let again as soon as they are vacant. It lets the room that has stood vacant longest.
    const QStringList vacant = VacantRooms();
    if (vacant.size() <= std::max<qsizetype>(1, m_run.rooms.size() / 5))
        return Idle();
    return CheckInTo(PickRoom({RoomsByVacancy(vacant).front()}));
}

TSoakDesk::TOutcome TSoakDesk::CheckInTo(const QString &room, bool mayType)
{
    TRoomOption stay;
    const QDateTime shown = dmConnect->GetServerTime();
    const bool earlier =
        mayType && m_mayChangeTime && (!m_stored.contains(QStringLiteral("checkin earlier")) || Between(1, 3) == 1);
    stay.djTime = earlier ? shown.addSecs(-Between(1, 240)) : shown;
    Think();
    TFangJianInfo info;
    TTuanDuiInfo team;
    if (CheckStayRoom(xmNewSanKe, room, info, team, stay) != TRoomCheck::Passed)
        return Refused(m_prompt.told);
    stay.AssignRoom(info);
    stay.Tuandui_id = 0;
    stay.JDDX = QStringLiteral("散客");
    stay.RentStyle = 0;
    stay.LeaveDate = QDateTime(stay.djTime.date().addDays(1), QTime(0, 0));
    stay.djYuan = g_LoginUser.GetOperatorIdOrName();
    stay.jzStyle = kStyle;
    stay.jzDanWei = QStringLiteral("个人");
    stay.GuestInfo.LvKeName = QStringLiteral("旅客%1-%2").arg(m_index).arg(++m_guests);
    Think();
    // The dialog works on a pending new row of the stays data set.
    TDataSet *stays = dmtolq->tbzhusudengji.get();
    if (!stays->Active())
        stays->Open();
    stays->Append();
    TConfirmResult result = TConfirmResult::Stopped;
    const qint64 begin = SoakNowMs();
    try {
        result = ConfirmStay(xmNewSanKe, stay, stay, stays);
    } catch (...) {
        if (stays->State() == dsInsert)
            stays->Cancel();
        stays->Close();
        throw;
    }
    const qint64 ack = SoakNowMs();
    stays->Close();
    if (result != TConfirmResult::Saved)
        return Refused(QStringLiteral("没有登记"));
    QJsonObject told;
    told[QStringLiteral("djlsh")] = stay.djlsh;
    told[QStringLiteral("room")] = stay.RoomNum.trimmed();
    told[QStringLiteral("time")] = TimeText(stay.djTime);
    told[QStringLiteral("shown")] = TimeText(shown);
    told[QStringLiteral("begin")] = begin;
    told[QStringLiteral("ack")] = ack;
    Stored(QStringLiteral("checkin"), shown, stay.djTime);
    return Done(told);
}

TSoakDesk::TOutcome TSoakDesk::EditStay()
{
    // The guest-edit dialog on the stay at the desk's row, read as it opens; the clerk types another
    // check-in time — up to three minutes earlier, or up to two minutes later but not past the server time —
    // and confirms; the deposit offer is answered no.
    TRoomOption asRead;
    if (std::optional<TOutcome> none = PickGuest(false, asRead))
        return *none;
    const QDateTime now = dmConnect->GetServerTime();
    const QDateTime latest = now.addMSecs(-now.time().msec()); // the picker shows whole seconds
    TRoomOption stay = asRead;
    int direction = Direction(QStringLiteral("editstay"));
    if (direction == 0)
        direction = Between(1, 2) == 1 ? -1 : 1;
    if (direction < 0 || asRead.djTime.addSecs(1) > latest)
        stay.djTime = asRead.djTime.addSecs(-Between(1, 180));
    else
        stay.djTime = std::min(asRead.djTime.addSecs(Between(1, 120)), latest);
    Think();
    TFangJianInfo info;
    TTuanDuiInfo team;
    if (CheckStayRoom(xmModifySanKe, stay.RoomNum, info, team, stay) != TRoomCheck::Passed)
        return Refused(m_prompt.told);
    const qint64 begin = SoakNowMs();
    if (ConfirmStay(xmModifySanKe, stay, asRead, nullptr) != TConfirmResult::Saved)
        return Refused(QStringLiteral("没有保存"));
    QJsonObject told;
    told[QStringLiteral("ack")] = SoakNowMs();
    told[QStringLiteral("begin")] = begin;
    told[QStringLiteral("djlsh")] = asRead.djlsh;
    told[QStringLiteral("room")] = asRead.RoomNum.trimmed();
    told[QStringLiteral("from")] = TimeText(asRead.djTime);
    told[QStringLiteral("time")] = TimeText(stay.djTime);
    Stored(QStringLiteral("editstay"), asRead.djTime, stay.djTime);
    return Done(told);
}

TSoakDesk::TOutcome TSoakDesk::AddConsumption()
{
    // The consumption list of the stay at the desk's row.
    TRoomOption stay;
    if (std::optional<TOutcome> none = PickGuest(false, stay))
        return *none;
    Think();
    const int cents = Between(100, 20000);
    TQiTaShouFei item;
    item.AssignStay(stay);
    item.xfMingCheng = QStringLiteral("餐饮");
    item.UnitName = QStringLiteral("份");
    item.UnitCount = 1;
    item.UnitPrice = cents / 100.0;
    item.xfMoney = cents / 100.0;
    const QDateTime now = dmConnect->GetServerTime();
    item.xfDate = QDateTime(now.date(), QTime(0, 0));
    item.RegTime = now;
    item.djYuan = g_LoginUser.strName;
    item.RemoteIp = QStringLiteral("127.0.0.1");
    return NewRow(item.Insert(true), stay.djlsh, cents);
}

TSoakDesk::TOutcome TSoakDesk::AddDeposit()
{
    // The deposit entry of the stay at the desk's row.
    TRoomOption stay;
    if (std::optional<TOutcome> none = PickGuest(false, stay))
        return *none;
    Think();
    const int cents = Between(1, 50) * 1000;
    const QString sql = GetYaJinJiLuInsertSql();
    TYaJinOption entry;
    entry.AssignStay(stay);
    entry.YaJin = cents / 100.0;
    entry.PayStyle = QStringLiteral("现金");
    entry.RegTime = dmConnect->GetServerTime();
    entry.djYuan = g_LoginUser.strName;
    return NewRow(entry.InsertInHouse(sql), stay.djlsh, cents);
}

TSoakDesk::TOutcome TSoakDesk::OpenRoomChangeWindow()
{
    // The room-change window opens on the stay at the desk's row, its time set to the server time ("now"), and
    // shows what the old room has cost so far; a clerk with the right may move the time, and the window shows the
    // figures at the time stated. The clerk acts on it after a while.
    TRoomChangeWindow window;
    window.stay = std::make_shared<TRoomOption>();
    if (std::optional<TOutcome> none = PickGuest(true, *window.stay, OpenWindowRooms()))
        return *none;
    window.room = window.stay->RoomNum.trimmed();
    window.shown = dmConnect->GetServerTime();
    window.changeTime = StatedTime(QStringLiteral("roomchange"), window.shown, window.stay->djTime, 15);
    window.typed = window.changeTime != window.shown;
    TRoomOption shown = *window.stay;
    CalcRoomChangeFigures(shown, window.changeTime);
    window.due = SoakNowMs() + LagMs(false);
    m_roomChangeWindows.push_back(window);
    return Opened();
}

TSoakDesk::TOutcome TSoakDesk::ChangeRoom(const TRoomChangeWindow &window)
{
    const TRoomOption &old = *window.stay;
    const QString room = old.RoomNum.trimmed();
    // The clerk picks a vacant room of the list.
    const QStringList vacant = VacantRooms();
    if (vacant.isEmpty())
        return Refused(QStringLiteral("没有空房"));
    const QString newRoom = vacant.at(Between(0, static_cast<int>(vacant.size()) - 1));
    Think();
    // The window's checks of the new room and of the stay, on confirming.
    TFangJianInfo info;
    if (!info.LoadByRoomNum(newRoom))
        return Refused(QStringLiteral("%1 房间不存在。").arg(newRoom));
    if (info.RoomState != 0)
        return Refused(QStringLiteral("%1 房间为 %2 房，请重新安排房间.").arg(newRoom, RoomStateName(info.RoomState)));
    if (!IsStayInHouse(old.djlsh) || !IsRoomOccupied(old.RoomNum.trimmed()))
        return Refused(QStringLiteral("%1 房间的旅客已经结帐，没有更换房间。").arg(room));
    TRoomOption preview = old;
    preview.AssignRoom(info);
    const int stateAfter = GetFangTaiAfterJieZhang();
    Think();
    TRoomOption before = old;
    const qint64 begin = SoakNowMs();
    // A time nobody typed: the change is made at the moment the old room's bill closes.
    const TRoomOption after = ChangeStayRoom(before, newRoom, preview.FangJia, window.changeTime,
                                             g_LoginUser.GetOperatorIdOrName(), stateAfter, window.typed);
    QJsonObject told;
    told[QStringLiteral("ack")] = SoakNowMs();
    told[QStringLiteral("begin")] = begin;
    told[QStringLiteral("djlsh")] = after.djlsh;
    told[QStringLiteral("from")] = before.RoomNum.trimmed();
    told[QStringLiteral("to")] = after.RoomNum.trimmed();
    told[QStringLiteral("time")] = TimeText(after.djTime);
    told[QStringLiteral("shown")] = TimeText(window.shown);
    told[QStringLiteral("typed")] = window.typed;
    if (window.typed)
        Stored(QStringLiteral("roomchange"), window.shown, window.changeTime);
    return Done(told);
}

TSoakDesk::TOutcome TSoakDesk::OpenCheckOutWindow()
{
    return OpenWindowOnGuest(true);
}

TSoakDesk::TOutcome TSoakDesk::OpenSettleWindow()
{
    return OpenWindowOnGuest(false);
}

TSoakDesk::TOutcome TSoakDesk::OpenWindowOnGuest(bool confirm)
{
    // The check-out window on a guest's room (to check out: a guest due to leave); the clerk acts on it after a
    // while.
    QStringList rooms = GuestRooms(confirm);
    for (const QString &open : OpenWindowRooms())
        rooms.removeAll(open);
    const QString room = PickRoom(rooms);
    if (room.isEmpty())
        return Idle();
    TCheckOutWindow window;
    if (std::optional<TOutcome> refused = OpenCheckOutWindowOn(room, window))
        return *refused;
    window.confirm = confirm;
    window.due = SoakNowMs() + LagMs(false);
    m_checkOutWindows.push_back(window);
    return Opened();
}

TSoakDesk::TOutcome TSoakDesk::SettleOrCheckOut(const TCheckOutWindow &window)
{
    if (window.confirm)
        return CheckOutRoom(window);
    // "结算费用" alone: the bill saved on the stay; the guest stays.
    TRoomOption stay;
    if (std::optional<TOutcome> refused = SettleRoom(window, stay))
        return *refused;
    QJsonObject told;
    told[QStringLiteral("djlsh")] = stay.djlsh;
    told[QStringLiteral("room")] = window.room;
    told[QStringLiteral("time")] = TimeText(stay.jzTime);
    told[QStringLiteral("typed")] = window.typed;
    told[QStringLiteral("ack")] = SoakNowMs();
    return Done(told);
}

TSoakDesk::TOutcome TSoakDesk::CheckOutRoom(const TCheckOutWindow &window, int settlings)
{
    // "确认结帐" after "结算费用": the settled stay is read back onto the stay the window settled (it keeps what
    // it was settled on), what changed since is refused before the question, and the stay is checked out. A
    // bill that moved after settling is settled again (a picker nobody moved: at the present again, else at its
    // time) and confirmed again.
    TJzStyle style;
    style.JzStyle = kStyle;
    style.BZeroYingBu = false;
    TJieZhangLogic desk;
    bool called = false;
    for (int settled = 0;; ++settled) {
        TRoomOption work;
        const qint64 settling = SoakNowMs();
        if (std::optional<TOutcome> refused = SettleRoom(window, work))
            return *refused;
        if (!LoadStay(work.djlsh, kInHouse, work))
            return Refused(QStringLiteral("请先结算费用。"));
        // Now and then the guest makes a call while the clerk shows him the bill: his bill moved after settling at
        // the present, and the confirmation is refused.
        if (settled == 0 && !window.typed && PlacesCall(QStringLiteral("settling"), 5)) {
            const QDateTime now = QDateTime::fromMSecsSinceEpoch(SoakNowMs());
            called =
                PlaceCall(QStringLiteral("settling"), window.room, now.addMSecs(-now.time().msec()), 0, work.djlsh);
        }
        Think();
        qint64 begin = 0;
        try {
            desk.CheckStayAsSettled(work);
            desk.ConfirmText(work, style);
            begin = SoakNowMs();
            desk.CheckOutStay(work, style.JzStyle, g_LoginUser.GetOperatorIdOrName());
        } catch (const ESettledBillMoved &e) {
            if (settled + 1 < settlings)
                continue;
            return Refused(e.Message());
        }
        QJsonObject told;
        told[QStringLiteral("ack")] = SoakNowMs();
        told[QStringLiteral("begin")] = begin;
        told[QStringLiteral("djlsh")] = work.djlsh;
        told[QStringLiteral("room")] = work.RoomNum.trimmed();
        told[QStringLiteral("from")] = TimeText(work.djTime);
        told[QStringLiteral("time")] = TimeText(work.jzTime);
        told[QStringLiteral("shown")] = TimeText(window.shown);
        told[QStringLiteral("typed")] = window.typed;
        told[QStringLiteral("opened")] = window.opened;
        told[QStringLiteral("settled")] = settling;
        told[QStringLiteral("settledAgain")] = settled;
        told[QStringLiteral("called")] = called;
        if (window.typed)
            Stored(QStringLiteral("checkout"), window.shown, window.picker);
        // Now and then the exchange reports a call the guest made the second before his check-out began, from a
        // clock that runs ahead, once his bill has closed.
        if (PlacesCall(QStringLiteral("ahead"), 4)) {
            const int ahead = Between(1, 2) == 1 ? Between(2, 30) : Between(31, 300);
            PlaceCall(QStringLiteral("ahead"), window.room, QDateTime::fromSecsSinceEpoch(begin / 1000 - 1 + ahead),
                      ahead, work.djlsh);
        }
        return Done(told);
    }
}

std::optional<TSoakDesk::TOutcome> TSoakDesk::OpenCheckOutWindowOn(const QString &room, TCheckOutWindow &window)
{
    if (const TqvRefusal refusal = TJieZhangLogic().CheckSettleRoom(room); refusal.IsRefused())
        return Refused(refusal.Text);
    window.room = room;
    window.opened = SoakNowMs();
    window.shown = dmConnect->GetServerTime();
    window.picker = window.shown;
    // The window shows the room's stay; the clerk may move the picker from the server time.
    if (m_mayChangeTime) {
        TRoomOption shown;
        if (shown.LoadByRoomNum(room, kInHouse))
            window.picker = StatedTime(QStringLiteral("checkout"), window.picker, shown.djTime, 180);
    }
    window.typed = window.picker != window.shown;
    return std::nullopt;
}

std::optional<TSoakDesk::TOutcome> TSoakDesk::SettleRoom(const TCheckOutWindow &window, TRoomOption &stay)
{
    TJieZhangLogic desk;
    if (const TqvRefusal refusal = desk.CheckSettleRoom(window.room); refusal.IsRefused())
        return Refused(refusal.Text);
    if (!desk.SettleStay(window.room, window.picker, stay, window.typed))
        return Refused(window.room + QStringLiteral(" 房间不在旅客登记记录中，可能已被其它操作员结帐或换房。"));
    return std::nullopt;
}

std::vector<std::pair<int, QString>> TSoakDesk::LatestRecords()
{
    QStringList numbers, rooms;
    const QString sql = QStringLiteral("select djlsh, RoomNum from LvKeJieZhangJiLu order by djlsh desc limit %1")
                            .arg(2 * m_run.rooms.size());
    g_SqlFunc->QueryStrings(sql, QStringLiteral("djlsh"), numbers);
    g_SqlFunc->QueryStrings(sql, QStringLiteral("RoomNum"), rooms);
    std::vector<std::pair<int, QString>> records;
    for (int i = 0; i < numbers.size() && i < rooms.size(); ++i)
        records.emplace_back(numbers.at(i).toInt(), rooms.at(i).trimmed());
    return records;
}

TSoakDesk::TOutcome TSoakDesk::UndoCheckOut()
{
    // The check-out records window lists the latest records; the clerk picks one — mostly of a room that
    // is vacant (a check-out undone soon after), sometimes any — its refusals come first, then the undo.
    const QStringList vacant = VacantRooms();
    std::vector<int> picks;
    for (const auto &[djlsh, room] : LatestRecords())
        if (vacant.contains(room) || Between(1, 5) == 1)
            picks.push_back(djlsh);
    if (picks.empty())
        return Idle();
    return UndoRecord(picks.at(static_cast<size_t>(Between(0, static_cast<int>(picks.size()) - 1))));
}

TSoakDesk::TOutcome TSoakDesk::UndoAfterOtherGuest()
{
    // The clerk looks for a guest who left a room that another guest has had and left since, and undoes that
    // guest's check-out once the room is vacant: the stay comes back over the other guest's closed time.
    const QStringList vacant = VacantRooms();
    std::vector<int> picks;
    for (const auto &[djlsh, room] : RecordsLeftByOthersSince())
        if (vacant.contains(room))
            picks.push_back(djlsh);
    if (picks.empty())
        return Idle();
    TOutcome outcome = UndoRecord(picks.at(static_cast<size_t>(Between(0, static_cast<int>(picks.size()) - 1))));
    if (outcome.outcome == QLatin1String("done"))
        m_stored.insert(QStringLiteral("undo after other"));
    return outcome;
}

std::vector<std::pair<int, QString>> TSoakDesk::RecordsLeftByOthersSince()
{
    TADOQuery q(dmConnect->ADOConnection.get());
    q.SQL.SetText(QStringLiteral("select r.djlsh, r.RoomNum from LvKeJieZhangJiLu r "
                                 "where exists (select o.djlsh from LvKeJieZhangJiLu o where o.RoomNum = r.RoomNum "
                                 "                and o.djlsh <> r.djlsh and o.jzXieRuTime > r.jzXieRuTime) "
                                 "   or exists (select c.Id from HuanFangJiLu c where c.OldRoom = r.RoomNum "
                                 "                and c.RegNumber <> r.djlsh and c.XieRuTime > r.jzXieRuTime) "
                                 "order by r.djlsh desc limit %1")
                      .arg(2 * m_run.rooms.size()));
    q.Open();
    std::vector<std::pair<int, QString>> records;
    for (q.First(); !q.Eof(); q.Next())
        records.emplace_back(q.Fields()[0]->AsInteger(), q.Fields()[1]->AsString().trimmed());
    q.Close();
    return records;
}

TSoakDesk::TOutcome TSoakDesk::UndoRecord(int djlsh)
{
    const qint64 read = SoakNowMs();
    TRoomOption record;
    if (!LoadStay(djlsh, kCheckedOut, record))
        return Refused(QStringLiteral("流水号 %1  的旅客结帐记录不存在。").arg(djlsh));
    // When its bill closed, as the records window lists it.
    const QJsonArray written =
        ReadRows(QStringLiteral("select jzXieRuTime from LvKeJieZhangJiLu where djlsh = :djlsh"), djlsh);
    const QString closed =
        written.isEmpty() ? QString() : written.first().toObject().value(QStringLiteral("jzxierutime")).toString();
    Think();
    record.CheckUndoCheckOut();
    const QString room = record.RoomNum.trimmed();
    // Now and then a call of the empty room while the guest is checked out: in a whole second after his bill's
    // closing and after the room was last left, before the undo's second. Made a while ago and reported late where
    // the room has stood empty for a few seconds; else made now, the undo a second later.
    if (PlacesCall(QStringLiteral("empty"), 3)) {
        qint64 second = RoomLeftSecs(room) + 1;
        if (const QDateTime closedAt = QDateTime::fromString(closed, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            closedAt.isValid())
            second = std::max(second, closedAt.toSecsSinceEpoch() + 1);
        const qint64 now = SoakNowMs() / 1000;
        if (second <= now - 1) {
            second = Between(static_cast<int>(second - now), -1) + now;
            PlaceCall(QStringLiteral("empty"), room, QDateTime::fromSecsSinceEpoch(second), 0, djlsh,
                      static_cast<int>(now - second));
        } else {
            second = std::max(second, now + 1);
            SleepUntil(second * 1000 + 10);
            PlaceCall(QStringLiteral("empty"), room, QDateTime::fromSecsSinceEpoch(second), 0, djlsh);
            SleepUntil((second + 1) * 1000 + 10);
        }
    }
    Think();
    const qint64 begin = SoakNowMs();
    record.UndoCheckOut();
    QJsonObject told;
    told[QStringLiteral("ack")] = SoakNowMs();
    told[QStringLiteral("begin")] = begin;
    told[QStringLiteral("djlsh")] = record.djlsh;
    told[QStringLiteral("room")] = room;
    told[QStringLiteral("checkedOut")] = TimeText(record.jzTime);
    told[QStringLiteral("closed")] = closed;
    told[QStringLiteral("read")] = read;
    return Done(told);
}

TSoakDesk::TOutcome TSoakDesk::UndoTwice()
{
    // A record of a vacant room undone, the guest checked out again at once, and that check-out undone too.
    const QStringList vacant = VacantRooms();
    std::vector<std::pair<int, QString>> picks;
    for (const auto &record : LatestRecords())
        if (vacant.contains(record.second))
            picks.push_back(record);
    if (picks.empty())
        return Idle();
    const auto [djlsh, room] = picks.at(static_cast<size_t>(Between(0, static_cast<int>(picks.size()) - 1)));
    return UndoTwiceOf(djlsh, room);
}

TSoakDesk::TOutcome TSoakDesk::UndoTwiceOf(int djlsh, const QString &room)
{
    QJsonObject told;
    told[QStringLiteral("djlsh")] = djlsh;
    told[QStringLiteral("room")] = room;
    return RunSteps(QStringLiteral("undotwice"),
                    {{"undo", [&] { return UndoRecord(djlsh); }},
                     {"checkout", [&] { return CheckOutAgain(room); }},
                     {"undo", [&] { return UndoRecord(djlsh); }}},
                    told);
}

TSoakDesk::TOutcome TSoakDesk::RunSteps(const QString &within, const std::vector<TStep> &steps, const QJsonObject &told,
                                        const QString &kind)
{
    // The desk has done it once only when it did every step itself: a step another desk did meanwhile (the
    // stay already back in the house) lets the steps go on, but the desk tries again later.
    bool allDone = true;
    for (const TStep &step : steps) {
        const TOutcome outcome = Attempt(step.run);
        Log(QLatin1String(step.op), outcome, within);
        if (outcome.outcome == QLatin1String("done"))
            continue;
        allDone = false;
        if (step.required && !(step.meanwhile && step.meanwhile()))
            return Refused(QStringLiteral("stopped at %1 (%2)").arg(QLatin1String(step.op), outcome.outcome));
    }
    if (allDone) {
        m_stored.insert(within);
        if (!kind.isEmpty())
            m_stored.insert(kind);
    }
    return Done(told);
}

TSoakDesk::TOutcome TSoakDesk::CheckOutAgain(const QString &room, int settlings)
{
    TCheckOutWindow window;
    if (std::optional<TOutcome> refused = OpenCheckOutWindowOn(room, window))
        return *refused;
    window.confirm = true;
    QThread::msleep(static_cast<unsigned long>(LagMs(true)));
    return CheckOutRoom(window, settlings);
}

std::vector<TSoakDesk::TRoomGuests> TSoakDesk::GuestsOfVacantRooms(int guests)
{
    // The latest records as the records window lists them, by the moment their bill closed; of each vacant room
    // the last one and the last ones before it of other stays, `guests` in all.
    const QStringList vacant = VacantRooms();
    TADOQuery q(dmConnect->ADOConnection.get());
    q.SQL.SetText(QStringLiteral("select djlsh, RoomNum from LvKeJieZhangJiLu order by jzXieRuTime desc, djlsh desc "
                                 "limit %1")
                      .arg(6 * m_run.rooms.size()));
    q.Open();
    std::map<QString, TRoomGuests> rooms;
    for (q.First(); !q.Eof(); q.Next()) {
        const int djlsh = q.Fields()[0]->AsInteger();
        const QString room = q.Fields()[1]->AsString().trimmed();
        if (!vacant.contains(room))
            continue;
        TRoomGuests &found = rooms[room];
        found.room = room;
        if (static_cast<int>(found.stays.size()) < guests &&
            std::find(found.stays.begin(), found.stays.end(), djlsh) == found.stays.end())
            found.stays.insert(found.stays.begin(), djlsh);
    }
    q.Close();
    std::vector<TRoomGuests> found;
    for (const auto &[room, guestsThere] : rooms)
        if (static_cast<int>(guestsThere.stays.size()) == guests)
            found.push_back(guestsThere);
    return found;
}

std::optional<TSoakDesk::TRoomGuests> TSoakDesk::GuestsOfARoom(const QString &within, int guests, TOutcome &none)
{
    const std::vector<TRoomGuests> found = GuestsOfVacantRooms(guests);
    if (!found.empty())
        return found.at(static_cast<size_t>(Between(0, static_cast<int>(found.size()) - 1)));
    none = Idle();
    if (m_stored.contains(within))
        return std::nullopt;
    // Until the desk has done it once: the clerk lets a vacant room to the guests in turn, each checked out at
    // once.
    const QStringList vacant = VacantRooms();
    if (vacant.isEmpty())
        return std::nullopt;
    // The room vacated last: the check-in desks let the others first.
    TRoomGuests let;
    let.room = RoomsByVacancy(vacant).back();
    for (int guest = 0; guest < guests; ++guest) {
        const TOutcome in = Attempt([&] { return CheckInTo(let.room, false); });
        Log(QStringLiteral("checkin"), in, within);
        const TOutcome out =
            in.outcome == QLatin1String("done") ? Attempt([&] { return CheckOutAgain(let.room, 6); }) : in;
        if (in.outcome == QLatin1String("done"))
            Log(QStringLiteral("checkout"), out, within);
        if (out.outcome != QLatin1String("done")) {
            none = Refused(QStringLiteral("stopped at letting %1 (%2)").arg(let.room, out.outcome));
            return std::nullopt;
        }
        let.stays.push_back(in.told.value(QStringLiteral("djlsh")).toInt());
    }
    return let;
}

TSoakDesk::TOutcome TSoakDesk::UndoGuestsInTurn()
{
    // Two or three guests who left a vacant room one after the other: the first one's check-out undone and the
    // guest checked out again, then the second one's, then the third one's. The first desk undoes three until it
    // has done so once.
    const QString within = QStringLiteral("undointurn");
    const int guests = m_index == 0 && !m_stored.contains(QStringLiteral("undointurn 3")) ? 3 : Between(2, 3);
    TOutcome none;
    const std::optional<TRoomGuests> found = GuestsOfARoom(within, guests, none);
    if (!found)
        return none;
    QJsonObject told;
    told[QStringLiteral("room")] = found->room;
    QJsonArray stays;
    std::vector<TStep> steps;
    for (const int djlsh : found->stays) {
        stays.append(djlsh);
        steps.push_back({"undo", [this, djlsh] { return UndoRecord(djlsh); }, true,
                         [this, djlsh] { return IsStayInHouse(djlsh); }});
        steps.push_back({"checkout", [this, room = found->room] { return CheckOutAgain(room, 6); }, false});
    }
    told[QStringLiteral("djlsh")] = found->stays.front();
    told[QStringLiteral("stays")] = stays;
    return RunSteps(within, steps, told, within + QStringLiteral(" %1").arg(guests));
}

TSoakDesk::TOutcome TSoakDesk::DeleteThenUndo()
{
    // Two guests who left a vacant room one after the other: the second one's record deleted, then the first
    // one's check-out undone and the guest checked out again.
    const QString within = QStringLiteral("deletethenundo");
    TOutcome none;
    const std::optional<TRoomGuests> found = GuestsOfARoom(within, 2, none);
    if (!found)
        return none;
    const int earlier = found->stays.front(), later = found->stays.back();
    QJsonObject told;
    told[QStringLiteral("room")] = found->room;
    told[QStringLiteral("djlsh")] = earlier;
    told[QStringLiteral("later")] = later;
    return RunSteps(within,
                    {{"delete", [&] { return DeleteRecordOf(later); }},
                     {"undo", [&] { return UndoRecord(earlier); }, true, [&] { return IsStayInHouse(earlier); }},
                     {"checkout", [&] { return CheckOutAgain(found->room, 6); }, false}},
                    told);
}

TSoakDesk::TOutcome TSoakDesk::DeleteRecord()
{
    // The check-out records window lists the latest records; the clerk selects one and deletes it.
    const std::vector<std::pair<int, QString>> latest = LatestRecords();
    if (latest.empty())
        return Idle();
    return DeleteRecordOf(latest.at(static_cast<size_t>(Between(0, static_cast<int>(latest.size()) - 1))).first);
}

TSoakDesk::TOutcome TSoakDesk::DeleteRecordOf(int djlsh)
{
    // The records window's "删除" (the warning and the login again answered). What the window shows of the record
    // just before — the record, its room changes — and the rows of its bills' calls and times are logged: the
    // deletion leaves nothing else of them.
    QJsonObject told;
    told[QStringLiteral("read")] = SoakNowMs();
    const QJsonArray record = ReadRows(QStringLiteral("select djlsh, RoomNum, djTime, jzTime, jzXieRuTime, dhFei "
                                                      "from LvKeJieZhangJiLu where djlsh = :djlsh"),
                                       djlsh);
    if (record.isEmpty())
        return Refused(QStringLiteral("流水号 %1  的旅客结帐记录不存在。").arg(djlsh));
    told[QStringLiteral("record")] = record.first();
    told[QStringLiteral("changes")] =
        ReadRows(QStringLiteral("select Id, OldRoom, OldRegTime, NewRoom, NewRegTime, XieRuTime, DianHuaFei "
                                "from HuanFangJiLu where RegNumber = :djlsh order by Id"),
                 djlsh);
    told[QStringLiteral("postings")] =
        ReadRows(QStringLiteral("select HuanFangId, count(*) as calls, sum(callMoney) as money from ZhangDanHuaDan "
                                "where djlsh = :djlsh group by HuanFangId order by HuanFangId"),
                 djlsh);
    told[QStringLiteral("times")] =
        ReadRows(QStringLiteral("select HuanFangId, RoomNum, FromTime, ToTime, XieRuTime from ZhangDanShiDuan "
                                "where djlsh = :djlsh order by HuanFangId, FromTime"),
                 djlsh);
    Think();
    told[QStringLiteral("begin")] = SoakNowMs();
    DeleteJzRecords({djlsh});
    told[QStringLiteral("ack")] = SoakNowMs();
    told[QStringLiteral("djlsh")] = djlsh;
    told[QStringLiteral("room")] = record.first().toObject().value(QStringLiteral("roomnum")).toString();
    return Done(told);
}

std::optional<TSoakDesk::TOutcome> TSoakDesk::PickGuest(bool due, TRoomOption &stay, const QStringList &besides)
{
    QStringList rooms = GuestRooms(due);
    for (const QString &room : besides)
        rooms.removeAll(room);
    const QString room = PickRoom(rooms);
    if (room.isEmpty())
        return Idle();
    if (!stay.LoadByRoomNum(room, kInHouse))
        return Refused(QStringLiteral("%1 房间没有旅客在住。").arg(room));
    return std::nullopt;
}

TSoakDesk::TOutcome TSoakDesk::NewRow(int id, int djlsh, int cents)
{
    QJsonObject told;
    told[QStringLiteral("ack")] = SoakNowMs();
    told[QStringLiteral("id")] = id;
    told[QStringLiteral("djlsh")] = djlsh;
    told[QStringLiteral("cents")] = cents;
    return Done(told);
}

QString TSoakDesk::PickRoom(const QStringList &list)
{
    if (list.isEmpty())
        return QString();
    if (Between(1, 20) == 1)
        return m_run.rooms.at(Between(0, static_cast<int>(m_run.rooms.size()) - 1));
    return list.at(Between(0, static_cast<int>(list.size()) - 1));
}

QStringList TSoakDesk::RoomsByVacancy(QStringList rooms)
{
    std::map<QString, qint64> left;
    for (const QString &room : rooms)
        left[room] = RoomLeftSecs(room);
    std::shuffle(rooms.begin(), rooms.end(), m_random);
    std::stable_sort(rooms.begin(), rooms.end(),
                     [&left](const QString &a, const QString &b) { return left[a] < left[b]; });
    return rooms;
}

qint64 TSoakDesk::RoomLeftSecs(const QString &room)
{
    qint64 left = 0;
    for (const char *sql : {"select max(jzXieRuTime) from LvKeJieZhangJiLu where RoomNum = :room",
                            "select max(XieRuTime) from HuanFangJiLu where OldRoom = :room"}) {
        TADOQuery q(dmConnect->ADOConnection.get());
        q.SQL.SetText(QLatin1String(sql));
        q.Parameters.ParamByName(QStringLiteral("room"))->SetAsString(room);
        q.Open();
        if (!q.IsEmpty() && q.Fields()[0]->Value().isValid() && !q.Fields()[0]->Value().isNull())
            left = std::max(left, q.Fields()[0]->Value().toDateTime().toSecsSinceEpoch());
        q.Close();
    }
    return left;
}

QStringList TSoakDesk::OpenWindowRooms() const
{
    QStringList rooms;
    for (const TCheckOutWindow &w : m_checkOutWindows)
        rooms << w.room;
    for (const TRoomChangeWindow &w : m_roomChangeWindows)
        rooms << w.room;
    return rooms;
}

QStringList TSoakDesk::VacantRooms()
{
    QStringList vacant;
    FillRoomsInState(0, vacant);
    QStringList ours;
    for (const QString &room : vacant)
        if (m_run.rooms.contains(room.trimmed()))
            ours << room.trimmed();
    return ours;
}

QStringList TSoakDesk::GuestRooms(bool due)
{
    TqvStrItems<TRoomOption> stays;
    FillInHouseStays(0, stays);
    const QDateTime dueBefore = dmConnect->GetServerTime().addSecs(-m_run.settings.staySeconds);
    QStringList rooms;
    for (int i = 0; i < stays.Count(); ++i) {
        const TRoomOption *stay = stays.GetItem(i);
        if (!due || stay->djTime <= dueBefore)
            rooms << stay->RoomNum.trimmed();
    }
    return rooms;
}

int TSoakDesk::Between(int low, int high)
{
    return std::uniform_int_distribution<int>(low, high)(m_random);
}

QDateTime TSoakDesk::StatedTime(const QString &window, const QDateTime &shown, const QDateTime &checkIn,
                                int laterSeconds)
{
    if (!m_mayChangeTime)
        return shown;
    // Half the time as the window set it ("now"), else mostly later.
    int pick = Between(1, 6);
    if (const int direction = Direction(window); direction != 0)
        pick = direction < 0 ? 4 : 5;
    if (pick <= 3)
        return shown;
    const QDateTime stated = pick == 4 ? shown.addSecs(-Between(1, 120)) : shown.addSecs(Between(1, laterSeconds));
    return std::max(stated, checkIn);
}

int TSoakDesk::Direction(const QString &window) const
{
    const bool earlier = m_stored.contains(window + QStringLiteral(" earlier"));
    const bool later = m_stored.contains(window + QStringLiteral(" later"));
    if (earlier && later)
        return 0;
    if (earlier != later)
        return earlier ? 1 : -1;
    return m_index % 2 == 1 ? -1 : 1;
}

void TSoakDesk::Stored(const QString &window, const QDateTime &shown, const QDateTime &stated)
{
    if (stated != shown)
        m_stored.insert(window + (stated < shown ? QStringLiteral(" earlier") : QStringLiteral(" later")));
}

qint64 TSoakDesk::LagMs(bool atOnce)
{
    if (atOnce)
        return Between(1000, 1050);
    const int longest = std::clamp(m_run.settings.seconds * 2000 / 3, 3000, 120000);
    const int pick = Between(1, 20);
    if (pick <= 15)
        return Between(1000, 3000);
    if (pick <= 19)
        return Between(3000, std::min(20000, longest));
    return Between(std::min(20000, longest), longest);
}

bool TSoakDesk::PlacesCall(const QString &kind, int every)
{
    return !m_stored.contains(QStringLiteral("call ") + kind) || Between(1, every) == 1;
}

bool TSoakDesk::PlaceCall(const QString &kind, const QString &room, const QDateTime &stamp, int ahead, int djlsh,
                          int late)
{
    std::vector<TSoakPhone::TCall> calls(1);
    TSoakPhone::TCall &call = calls.front();
    call.room = room;
    call.number = QStringLiteral("020%1").arg(50000000 + 100000 * m_index + ++m_calls);
    call.stamp = stamp;
    call.seconds = Between(10, 300);
    call.entry[QStringLiteral("kind")] = kind;
    call.entry[QStringLiteral("desk")] = m_index;
    call.entry[QStringLiteral("djlsh")] = djlsh;
    if (ahead > 0)
        call.entry[QStringLiteral("ahead")] = ahead;
    if (late > 0)
        call.entry[QStringLiteral("late")] = late;
    m_phone.Store(calls);
    m_log.Write(call.entry);
    const bool stored = call.entry.value(QStringLiteral("outcome")).toString() == QLatin1String("done");
    if (stored)
        m_stored.insert(QStringLiteral("call ") + kind);
    return stored;
}

void TSoakDesk::SleepUntil(qint64 ms)
{
    const qint64 wait = ms - SoakNowMs();
    if (wait > 0)
        QThread::msleep(static_cast<unsigned long>(wait));
}

void TSoakDesk::Think()
{
    if (m_run.settings.thinkMs > 0)
        QThread::msleep(static_cast<unsigned long>(Between(0, m_run.settings.thinkMs)));
}

TSoakDesk::TOutcome TSoakDesk::Done(QJsonObject told)
{
    return {QStringLiteral("done"), QString(), std::move(told)};
}

TSoakDesk::TOutcome TSoakDesk::Opened()
{
    return {QStringLiteral("open"), QString(), {}};
}

TSoakDesk::TOutcome TSoakDesk::Idle()
{
    QThread::msleep(2); // the clerk looks at the empty list
    return {QStringLiteral("idle"), QString(), {}};
}

TSoakDesk::TOutcome TSoakDesk::Refused(const QString &text)
{
    return {QStringLiteral("refused"), text.isEmpty() ? QStringLiteral("(refused without a text)") : text, {}};
}

TSoakDesk::TOutcome TSoakDesk::Failure(const QString &text)
{
    // What the operations answer when another desk was quicker or the stay moved meanwhile: the room let,
    // the stay checked out, moved, settled, changed, undone or its record deleted or rewritten (checked out again)
    // by another desk since the window read it, a time stated before a check-in another desk has moved later since
    // the window read it.
    static const char *const refusals[] = {
        "已经被出租",         "请重新安排房间", "不在入住房间中",           "没有更换房间",
        "结算后有变动",       "不能使用反结帐", "已经被恢复为在住记录",     "结帐记录不存在",
        "不能再登记",         "已经不在住",     "不能小于登记时间",         "不能早于登记时间",
        "只能结帐后24小时内", "修改过",         "可能已经被其他操作员结帐", "在查询后已经变动",
    };
    for (const char *refusal : refusals)
        if (text.contains(QString::fromUtf8(refusal)))
            return Refused(text);
    return {QStringLiteral("error"), text, {}};
}
