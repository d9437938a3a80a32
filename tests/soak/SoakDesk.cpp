#include "tests/soak/SoakDesk.h"

#include "cashier/UJieZhangLogic.h"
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
#include "hotel/UTuanDuiInfo.h"
#include "hotel/UYaJinOption.h"
#include "hotel/Udmtolq.h"
#include "platform/Exception.h"
#include "platform/db/UADODataSet.h"
#include "tests/soak/SoakWorkstation.h"

#include <QThread>
#include <algorithm>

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
    };
    static const TOperation operations[] = {
        {"checkin", 18, &TSoakDesk::CheckIn},    {"consumption", 16, &TSoakDesk::AddConsumption},
        {"deposit", 10, &TSoakDesk::AddDeposit}, {"roomchange", 16, &TSoakDesk::ChangeRoom},
        {"settle", 10, &TSoakDesk::Settle},      {"checkout", 22, &TSoakDesk::CheckOut},
        {"undo", 8, &TSoakDesk::UndoCheckOut},
    };
    int total = 0;
    for (const TOperation &op : operations)
        total += op.weight;
    while (SoakNowMs() < endMs) {
        int pick = Between(0, total - 1);
        const TOperation *op = operations;
        while (pick >= op->weight)
            pick -= (op++)->weight;
        m_prompt.told.clear();
        TOutcome outcome;
        try {
            outcome = (this->*op->run)();
        } catch (const Exception &e) {
            outcome = Failure(e.Message());
        } catch (const std::exception &e) {
            outcome = Failure(QString::fromUtf8(e.what()));
        }
        QJsonObject entry = outcome.told;
        entry[QStringLiteral("op")] = QLatin1String(op->name);
        entry[QStringLiteral("desk")] = m_index;
        entry[QStringLiteral("outcome")] = outcome.outcome;
        if (!outcome.text.isEmpty())
            entry[QStringLiteral("text")] = outcome.text;
        m_log.Write(entry);
    }
}

TSoakDesk::TOutcome TSoakDesk::CheckIn()
{
    // The check-in dialog opens on a new individual room at the server time, with a vacant room of the
    // board.
    const QString room = PickRoom(VacantRooms());
    if (room.isEmpty())
        return Idle();
    TRoomOption stay;
    stay.djTime = dmConnect->GetServerTime();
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
    told[QStringLiteral("ack")] = ack;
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

TSoakDesk::TOutcome TSoakDesk::ChangeRoom()
{
    // The room-change window opens on the stay at the desk's row, at the server time, and shows what the
    // old room has cost so far.
    TRoomOption old;
    if (std::optional<TOutcome> none = PickGuest(true, old))
        return *none;
    const QString room = old.RoomNum.trimmed();
    QDateTime changeTime = dmConnect->GetServerTime();
    TRoomOption shown = old;
    CalcRoomChangeFigures(shown, changeTime);
    // The clerk may move the change time; the window shows the figures at the time stated.
    if (const QDateTime stated = StatedTime(changeTime, old.djTime, 15); stated != changeTime) {
        changeTime = stated;
        shown = old;
        CalcRoomChangeFigures(shown, changeTime);
    }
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
    const TRoomOption after =
        ChangeStayRoom(before, newRoom, preview.FangJia, changeTime, g_LoginUser.GetOperatorIdOrName(), stateAfter);
    QJsonObject told;
    told[QStringLiteral("ack")] = SoakNowMs();
    told[QStringLiteral("begin")] = begin;
    told[QStringLiteral("djlsh")] = after.djlsh;
    told[QStringLiteral("from")] = before.RoomNum.trimmed();
    told[QStringLiteral("to")] = after.RoomNum.trimmed();
    told[QStringLiteral("time")] = TimeText(changeTime);
    return Done(told);
}

TSoakDesk::TOutcome TSoakDesk::CheckOut()
{
    // "确认结帐" after "结算费用": the settled stay is read back as the window shows it and checked out. A
    // bill that moved after settling is settled again (the picker keeps its time) and confirmed again.
    QString room;
    QDateTime picker;
    if (std::optional<TOutcome> none = OpenCheckOutWindow(true, room, picker))
        return *none;
    Think();
    TJzStyle style;
    style.JzStyle = kStyle;
    style.BZeroYingBu = false;
    TJieZhangLogic desk;
    for (int settled = 0;; ++settled) {
        TRoomOption stay;
        if (std::optional<TOutcome> refused = SettleRoom(room, picker, stay))
            return *refused;
        TRoomOption work;
        if (!LoadStay(stay.djlsh, kInHouse, work))
            return Refused(QStringLiteral("请先结算费用。"));
        Think();
        desk.ConfirmText(work, style);
        const qint64 begin = SoakNowMs();
        try {
            desk.CheckOutStay(work, style.JzStyle, g_LoginUser.GetOperatorIdOrName());
        } catch (const ESettledBillMoved &e) {
            if (settled < 2)
                continue;
            return Refused(e.Message());
        }
        QJsonObject told;
        told[QStringLiteral("ack")] = SoakNowMs();
        told[QStringLiteral("begin")] = begin;
        told[QStringLiteral("djlsh")] = work.djlsh;
        told[QStringLiteral("room")] = work.RoomNum.trimmed();
        told[QStringLiteral("time")] = TimeText(work.jzTime);
        told[QStringLiteral("settledAgain")] = settled;
        return Done(told);
    }
}

TSoakDesk::TOutcome TSoakDesk::Settle()
{
    // "结算费用" alone: the bill at the picker's time, saved on the stay; the guest stays.
    QString room;
    QDateTime picker;
    if (std::optional<TOutcome> none = OpenCheckOutWindow(false, room, picker))
        return *none;
    Think();
    TRoomOption stay;
    if (std::optional<TOutcome> refused = SettleRoom(room, picker, stay))
        return *refused;
    QJsonObject told;
    told[QStringLiteral("djlsh")] = stay.djlsh;
    told[QStringLiteral("room")] = room;
    told[QStringLiteral("time")] = TimeText(picker);
    told[QStringLiteral("ack")] = SoakNowMs();
    return Done(told);
}

std::optional<TSoakDesk::TOutcome> TSoakDesk::OpenCheckOutWindow(bool due, QString &room, QDateTime &picker)
{
    room = PickRoom(GuestRooms(due));
    if (room.isEmpty())
        return Idle();
    if (const TqvRefusal refusal = TJieZhangLogic().CheckSettleRoom(room); refusal.IsRefused())
        return Refused(refusal.Text);
    picker = dmConnect->GetServerTime();
    // The window shows the room's stay; the clerk may move the picker from the server time.
    if (m_mayChangeTime) {
        TRoomOption shown;
        if (shown.LoadByRoomNum(room, kInHouse))
            picker = StatedTime(picker, shown.djTime, 180);
    }
    return std::nullopt;
}

std::optional<TSoakDesk::TOutcome> TSoakDesk::SettleRoom(const QString &room, const QDateTime &picker,
                                                         TRoomOption &stay)
{
    TJieZhangLogic desk;
    if (const TqvRefusal refusal = desk.CheckSettleRoom(room); refusal.IsRefused())
        return Refused(refusal.Text);
    if (!desk.SettleStay(room, picker, stay))
        return Refused(room + QStringLiteral(" 房间不在旅客登记记录中，可能已被其它操作员结帐或换房。"));
    return std::nullopt;
}

TSoakDesk::TOutcome TSoakDesk::UndoCheckOut()
{
    // The check-out records window lists the latest records; the clerk picks one — mostly of a room that
    // is vacant (a check-out undone soon after), sometimes any — its refusals come first, then the undo.
    QStringList latest, rooms;
    const QString sql = QStringLiteral("select djlsh, RoomNum from LvKeJieZhangJiLu order by djlsh desc limit %1")
                            .arg(2 * m_run.rooms.size());
    g_SqlFunc->QueryStrings(sql, QStringLiteral("djlsh"), latest);
    g_SqlFunc->QueryStrings(sql, QStringLiteral("RoomNum"), rooms);
    const QStringList vacant = VacantRooms();
    QStringList picks;
    for (int i = 0; i < latest.size() && i < rooms.size(); ++i)
        if (vacant.contains(rooms.at(i)) || Between(1, 5) == 1)
            picks << latest.at(i);
    if (picks.isEmpty())
        return Idle();
    const int djlsh = picks.at(Between(0, static_cast<int>(picks.size()) - 1)).toInt();
    TRoomOption record;
    if (!LoadStay(djlsh, kCheckedOut, record))
        return Refused(QStringLiteral("流水号 %1  的旅客结帐记录不存在。").arg(djlsh));
    Think();
    record.CheckUndoCheckOut();
    Think();
    const qint64 begin = SoakNowMs();
    record.UndoCheckOut();
    QJsonObject told;
    told[QStringLiteral("ack")] = SoakNowMs();
    told[QStringLiteral("begin")] = begin;
    told[QStringLiteral("djlsh")] = record.djlsh;
    told[QStringLiteral("room")] = record.RoomNum.trimmed();
    told[QStringLiteral("checkedOut")] = TimeText(record.jzTime);
    told[QStringLiteral("time")] = TimeText(dmConnect->GetServerTime());
    return Done(told);
}

std::optional<TSoakDesk::TOutcome> TSoakDesk::PickGuest(bool due, TRoomOption &stay)
{
    const QString room = PickRoom(GuestRooms(due));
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

QDateTime TSoakDesk::StatedTime(const QDateTime &shown, const QDateTime &checkIn, int laterSeconds)
{
    if (!m_mayChangeTime)
        return shown;
    QDateTime stated;
    switch (Between(1, 6)) {
    case 1:
        return shown;
    case 2:
        stated = shown.addSecs(-Between(1, 120));
        break;
    default:
        stated = shown.addSecs(Between(1, laterSeconds));
        break;
    }
    return std::max(stated, checkIn);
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
    // What the operations answer when another desk was quicker or the stay moved meanwhile.
    static const char *const refusals[] = {
        "已经被出租",       "请重新安排房间",       "不在入住房间中",     "没有更换房间", "结算后有变动",
        "不能使用反结帐",   "已经被恢复为在住记录", "结帐记录不存在",     "不能再登记",   "已经不在住",
        "不能小于登记时间", "不能早于登记时间",     "只能结帐后24小时内",
    };
    for (const char *refusal : refusals)
        if (text.contains(QString::fromUtf8(refusal)))
            return Refused(text);
    return {QStringLiteral("error"), text, {}};
}
