/*
 * Loads, checks and saves phone users, one row per phone in JiXiangPeiZhi, and turns their service
 * settings into exchange commands. Column tables pair field names with members, so a row is read
 * and written through the same list, with the monthly rule taken from the same row as its user. A
 * load that finds no row still yields a usable user marked as not registered, whereas saving
 * through SaveToDb requires the row to exist. Commands are filled from the patterns a user object
 * keeps and pass through a shared, lock-guarded sink. The remaining functions check rows before
 * posting and set up captions, text handlers and visibility for the user and deposit grids.
 */
#include "rating/UPhoneUser.h"

#include "core/ULoginUser.h"
#include "core/URecordColumns.h"
#include "core/UdmConnect.h"
#include "core/UqvRefusal.h"
#include "core/Uqvappbase.h"
#include "core/Uqvsqlfunc.h"
#include "platform/db/UADODataSet.h"
#include "platform/db/UDbFormat.h"
#include "rating/Uqvjfclasses.h"

#include <QMutex>
#include <QMutexLocker>

namespace {

// Guards g_cmdSink, which SetPhoneCmdSink may replace while another thread is queuing a command.
QMutex g_cmdSinkLock;
TPhoneCmdSink g_cmdSink;

// False as long as g_App is not set, so early callers neither queue commands nor change the
// visibility of the service columns.
bool EditionSendsCommands()
{
    return g_App && (g_App->HasRunOpt(roCallBilling) || g_App->HasRunOpt(roComComponent));
}

// Drops the command silently when it is empty, when the edition sends none or when no sink is
// registered; callers get no sign of it.
void QueuePhoneCmd(const QString &command)
{
    if (command.isEmpty() || !EditionSendsCommands())
        return;
    // The sink is copied under the lock and called after its release. Called inside the lock, a
    // slow sink would block SetPhoneCmdSink, and a sink that registers another one would deadlock
    // on this non-recursive mutex.
    TPhoneCmdSink sink;
    {
        QMutexLocker lock(&g_cmdSinkLock);
        sink = g_cmdSink;
    }
    if (sink)
        sink(command);
}

// For columns a data set may lack: callers test the result for null and skip the column.
TField *Opt(TDataSet *ds, const char *name)
{
    return ds->FindField(QLatin1String(name));
}

TField *Req(TDataSet *ds, const char *name)
{
    // For columns the code cannot do without; callers use the result without a null test.
    return ds->FieldByName(QLatin1String(name));
}

QString Trimmed(TDataSet *ds, const char *name)
{
    return Req(ds, name)->AsString().trimmed();
}

// The captions of the phone users' columns (a "|" splits a two-level grid title).
struct TPhoneUserLabel {
    const char *name;
    const char *label;
};
constexpr TPhoneUserLabel kPhoneUserLabels[] = {
    {"PortNum", "端口号或线路编号"},
    {"PhoneNum", "电话号码"},
    {"UserName", "用户名称"},
    {"Dept", "部门名称"},
    {"AgreeNum", "合同号"},
    {"BeAddFee", "话费含附加"},
    {"jfStyle", "计费方式"},
    {"strXianXu", "局向线序"},
    {"CallRight", "分机服务|分机等级"},
    {"strKTState", "分机服务|开通状态"},
    {"WakeTime", "分机服务|叫醒时间"},
    {"BLockPhone", "分机服务|锁分机"},
    {"BFreeDisturb", "分机服务|免打扰"},
    {"YaJin", "押金累计"},
    {"YueZuJin", "月统计规则|月租金"},
    {"YueBuZhu", "月统计规则|月补助"},
    {"BYaJinControl", "月统计规则|余额不够锁分机"},
    {"BLeftBuZhuToZero", "月统计规则|剩余补助归零"},
    {"BGuoLvJuXiang", "月统计规则|过滤自定义局向"},
    {"BShiHua", "月统计规则|月统计含市话"},
    {"Ri", "月统计规则|月结算日"},
    {"BAutoYueTongJi", "自动月统计"},
    {"InitDateTime", "月统计规则|月统计初始时间"},
};

// Columns absent from the data set are passed over, so the one caption table serves the full grid
// as well as a narrower selection.
void LabelPhoneUserFields(TDataSet *ds)
{
    for (const TPhoneUserLabel &l : kPhoneUserLabels)
        if (TField *f = Opt(ds, l.name))
            f->SetDisplayLabel(QString::fromUtf8(l.label));
}

// An invalid date is stored as a database null, not as some default day.
void WriteDateTime(TField *f, const QDateTime &value)
{
    if (value.isValid())
        f->SetAsDateTime(value);
    else
        f->Clear();
}

// Binds the query to dmConnect's own connection object. The batch functions SetPhoneServices and
// DeletePhoneUsers ask for the current thread's connection instead.
std::unique_ptr<TADOQuery> NewQuery()
{
    if (!dmConnect)
        throw Exception(QStringLiteral("TdmConnect instance does not exist."));
    return std::make_unique<TADOQuery>(dmConnect->ADOConnection.get());
}

// The values an unregistered phone gets when a load finds no row.
void ApplyNotRegistered(TPhoneUser &user)
{
    // Both loads call Reset() first and fill in the number themselves, so a member not set here
    // keeps its reset value and nothing of a previously loaded phone survives.
    user.UserName = QStringLiteral("没有登记");
    user.Dept = QStringLiteral("没有登记");
    user.AgreeNum.clear();
    user.jfStyle = 2;
    user.LineType = 0;
    user.bContinueDial = true;
    user.bYingYeTing = false;
    user.yytPrintStyle = 0;
    user.Rule.BYaJinControl = false;
    user.Rule.BLeftBuZhuToZero = false;
    user.Rule.BGuoLvJuXiang = false;
    user.Rule.BShiHua = true;
    user.Rule.BAutoYueTongJi = false;
}

TCmdPatternValues PatternValues(const TPhoneUser &user)
{
    TCmdPatternValues v;
    v.PortNum = user.PortNum;
    v.PhoneNum = user.PhoneNum;
    v.UserName = user.UserName;
    v.CallRight = user.CallRight;
    // Without a wake time the pattern value keeps its default. With one, just the time of day is
    // passed on, since the date part carries no meaning.
    if (user.HasWakeTime())
        v.WakeTime = user.WakeTime.time();
    return v;
}

} // namespace

// --- TPhoneCmdFormat ----------------------------------------------------------------------------------

TPhoneCmdFormat TPhoneCmdFormat::FromFormat(const ThdgsBase &format)
{
    // Copies the three parts needed to fill commands, so a user object need not hold the whole
    // format.
    TPhoneCmdFormat f;
    f.CmdOpt = format.CmdOpt;
    f.CmdAvailable = format.CmdAvailable;
    f.HuanHang = format.HuanHang;
    return f;
}

// Builds a fresh ThdgsBase at each call; TPhoneUser::CmdFormat keeps the result so that this is
// done once per object.
TPhoneCmdFormat TPhoneCmdFormat::Current()
{
    ThdgsBase format;
    return FromFormat(format);
}

// --- TYueTongJiRule -----------------------------------------------------------------------------------

namespace {

// The rule's columns: the money ones always, the flags, Ri and InitDateTime when the table has them.
using CRule = TRecordColumn<TYueTongJiRule>;
// An entry's accessor returns a reference to the member, which lets LoadColumns and SaveColumns
// share the table. The names are database columns, so they must match the schema exactly. A column
// without cfOptional is expected in each data set passed in.
const CRule kRuleColumns[] = {
    CRule::Money("YueZuJin", [](TYueTongJiRule &r) -> double & { return r.YueZuJin; }),
    CRule::Money("YueBuZhu", [](TYueTongJiRule &r) -> double & { return r.YueBuZhu; }),
    CRule::Money("YaJin", [](TYueTongJiRule &r) -> double & { return r.YaJin; }),
    CRule::Bool(
        "BYaJinControl", [](TYueTongJiRule &r) -> bool & { return r.BYaJinControl; }, cfOptional),
    CRule::Bool(
        "BLeftBuZhuToZero", [](TYueTongJiRule &r) -> bool & { return r.BLeftBuZhuToZero; }, cfOptional),
    CRule::Bool(
        "BGuoLvJuXiang", [](TYueTongJiRule &r) -> bool & { return r.BGuoLvJuXiang; }, cfOptional),
    CRule::Bool(
        "BShiHua", [](TYueTongJiRule &r) -> bool & { return r.BShiHua; }, cfOptional),
    CRule::Int(
        "Ri", [](TYueTongJiRule &r) -> int & { return r.Ri; }, cfOptional),
    CRule::Bool(
        "BAutoYueTongJi", [](TYueTongJiRule &r) -> bool & { return r.BAutoYueTongJi; }, cfOptional),
    // Saved by hand: a rule without a start stores the server time.
    CRule::Date(
        "InitDateTime", [](TYueTongJiRule &r) -> QDateTime & { return r.InitDateTime; }, cfOptional | cfNoSave),
};

// The phone user's columns (the rule's follow them in the same row); texts are written as they stand.
using CUser = TRecordColumn<TPhoneUser>;
const CUser kPhoneUserColumns[] = {
    CUser::Int("jxhao", [](TPhoneUser &r) -> int & { return r.jxhao; }),
    CUser::Int("kahao", [](TPhoneUser &r) -> int & { return r.kahao; }),
    CUser::Int("lnum", [](TPhoneUser &r) -> int & { return r.lnum; }),
    CUser::Int("LineType", [](TPhoneUser &r) -> int & { return r.LineType; }),
    CUser::Int("PickPhoneDelay", [](TPhoneUser &r) -> int & { return r.PickPhoneDelay; }),
    CUser::Int("RingDetect", [](TPhoneUser &r) -> int & { return r.RingDetect; }),
    CUser::Text(
        "strXianXu", [](TPhoneUser &r) -> QString & { return r.strXianXu; }, cfSaveAsIs),
    CUser::Text(
        "PhoneNum", [](TPhoneUser &r) -> QString & { return r.PhoneNum; }, cfSaveAsIs),
    CUser::Text(
        "UserName", [](TPhoneUser &r) -> QString & { return r.UserName; }, cfSaveAsIs),
    CUser::Text(
        "Dept", [](TPhoneUser &r) -> QString & { return r.Dept; }, cfOptional | cfSaveAsIs),
    CUser::Text(
        "AgreeNum", [](TPhoneUser &r) -> QString & { return r.AgreeNum; }, cfSaveAsIs),
    CUser::Bool("BeAddFee", [](TPhoneUser &r) -> bool & { return r.BeAddFee; }),
    CUser::Int("PortNum", [](TPhoneUser &r) -> int & { return r.PortNum; }),
    CUser::Int("CallRight", [](TPhoneUser &r) -> int & { return r.CallRight; }),
    CUser::Date("WakeTime", [](TPhoneUser &r) -> QDateTime & { return r.WakeTime; }),
    CUser::Bool(
        "BLockPhone", [](TPhoneUser &r) -> bool & { return r.BLockPhone; }, cfOptional),
    CUser::Bool(
        "BFreeDisturb", [](TPhoneUser &r) -> bool & { return r.BFreeDisturb; }, cfOptional),
    CUser::Int("jfStyle", [](TPhoneUser &r) -> int & { return r.jfStyle; }),
    CUser::Text(
        "strKTState", [](TPhoneUser &r) -> QString & { return r.strKTState; }, cfSaveAsIs),
    CUser::Int("Delay", [](TPhoneUser &r) -> int & { return r.Delay; }),
    CUser::Bool("bYingYeTing", [](TPhoneUser &r) -> bool & { return r.bYingYeTing; }),
    CUser::Bool("bContinueDial", [](TPhoneUser &r) -> bool & { return r.bContinueDial; }),
    CUser::Int("yytPrintStyle", [](TPhoneUser &r) -> int & { return r.yytPrintStyle; }),
};

} // namespace

// Reads the rule from the row the data set stands on; it does not move the cursor.
void TYueTongJiRule::LoadFromDataSet(TDataSet *ds)
{
    LoadColumns(kRuleColumns, *this, ds);
}

void TYueTongJiRule::SaveToDataSet(TDataSet *ds) const
{
    SaveColumns(kRuleColumns, *this, ds);
    // The start date is the rule's own when valid, otherwise the server time. Without dmConnect
    // there is no server time either, and WriteDateTime then clears the field.
    if (TField *f = Opt(ds, "InitDateTime"))
        WriteDateTime(f,
                      InitDateTime.isValid() ? InitDateTime : (dmConnect ? dmConnect->GetServerTime() : QDateTime()));
}

// --- TPhoneUser ---------------------------------------------------------------------------------------

void TPhoneUser::Reset()
{
    // The command format is taken out before the assignment, which would otherwise discard it and
    // make the next CmdFormat() build it again. It describes the exchange, not the phone, so it
    // stays right for the next user loaded.
    std::optional<TPhoneCmdFormat> format = std::move(m_format);
    *this = TPhoneUser();
    m_format = std::move(format);
}

bool TPhoneUser::HasWakeTime() const
{
    return WakeTime.isValid() && dbfmt::DateTimeToDouble(WakeTime) > 0;
}

// Fills the user and then its rule from the same row, so the query must select both sets of
// columns. The cached command format is left alone.
void TPhoneUser::LoadFromDataSet(TDataSet *ds)
{
    LoadColumns(kPhoneUserColumns, *this, ds);
    Rule.LoadFromDataSet(ds);
}

// The data set must already be in edit or insert state; posting is left to the caller. Both blank
// checks come before the first column is written, so a refused user leaves the row's fields as
// they were.
void TPhoneUser::SaveToDataSet(TDataSet *ds) const
{
    if (PhoneNum.trimmed().isEmpty())
        throw EqvRefused(FieldEmptyRefusal(Req(ds, "PhoneNum")));
    if (UserName.trimmed().isEmpty())
        throw EqvRefused(FieldEmptyRefusal(Req(ds, "UserName")));
    SaveColumns(kPhoneUserColumns, *this, ds);
    Rule.SaveToDataSet(ds);
}

// Finds the phone by its box, card and line position. A position without a row is no error.
void TPhoneUser::LoadByLine(int box, int card, int line)
{
    auto q = NewQuery();
    q->SQL.SetText(
        QStringLiteral(" select * from JiXiangPeiZhi where jxhao = :jxhao and kahao = :kahao and lnum = :lnum "));
    q->Parameters.ParamByName(QStringLiteral("jxhao"))->Value = box;
    q->Parameters.ParamByName(QStringLiteral("kahao"))->Value = card;
    q->Parameters.ParamByName(QStringLiteral("lnum"))->Value = line;
    q->Open();
    if (!q->IsEmpty()) {
        LoadFromDataSet(q.get());
    } else {
        Reset();
        jxhao = box;
        kahao = card;
        lnum = line;
        PhoneNum = QStringLiteral("<%1-%2-%3>").arg(box).arg(card).arg(line);
        ApplyNotRegistered(*this);
    }
    q->Close();
}

// The number is compared as passed, without trimming. When no row matches, the object keeps that
// number and takes the values of an unregistered phone.
void TPhoneUser::LoadByPhoneNum(const QString &phone)
{
    auto q = NewQuery();
    q->SQL.SetText(QStringLiteral(" select * from JiXiangPeiZhi where PhoneNum = :PhoneNum "));
    q->Parameters.ParamByName(QStringLiteral("PhoneNum"))->Value = phone;
    q->Open();
    if (!q->IsEmpty()) {
        LoadFromDataSet(q.get());
    } else {
        Reset();
        PhoneNum = phone;
        ApplyNotRegistered(*this);
    }
    q->Close();
}

// Updates an existing row and never inserts one. The row is looked up by the object's current
// PhoneNum, so this cannot rename a phone: a changed number would find no row, or the row of
// another phone.
void TPhoneUser::SaveToDb() const
{
    auto q = NewQuery();
    q->SQL.SetText(QStringLiteral(" select * from JiXiangPeiZhi where PhoneNum = :PhoneNum "));
    q->Parameters.ParamByName(QStringLiteral("PhoneNum"))->Value = PhoneNum;
    q->Open();
    if (q->IsEmpty()) {
        q->Close();
        throw EPhoneUserMissing(QStringLiteral("电话号码 %1 的用户记录已不存在，未能保存。").arg(PhoneNum));
    }
    // A refusal from SaveToDataSet or a failed Post must not leave the query in edit state. The
    // edit is cancelled if still open, then the original exception goes on to the caller.
    try {
        q->Edit();
        SaveToDataSet(q.get());
        q->Post();
    } catch (...) {
        if (q->State() == dsEdit)
            q->Cancel();
        q->Close();
        throw;
    }
    q->Close();
}

// Writes two columns directly instead of the whole row, so changes made elsewhere to the phone's
// other columns are not overwritten. A number without a row changes nothing and raises nothing.
void TPhoneUser::SaveBusinessHallFlags() const
{
    TqvSqlParams p;
    p.Add(QStringLiteral("bYingYeTing"), bYingYeTing, ftBoolean);
    p.Add(QStringLiteral("yytPrintStyle"), yytPrintStyle, ftInteger);
    p.Add(QStringLiteral("PhoneNum"), PhoneNum, ftString);
    g_SqlFunc->ExecSql(QStringLiteral(" update JiXiangPeiZhi set bYingYeTing = :bYingYeTing, "
                                      "yytPrintStyle = :yytPrintStyle where PhoneNum = :PhoneNum "),
                       p);
}

// Gives the listed phones the same service settings inside one transaction and returns the updated
// users in list order. A missing or refused row ends the whole run with an exception, so no list
// is returned. No command is queued here; the returned users are complete enough for
// SendServiceCmds.
std::vector<TPhoneUser> SetPhoneServices(const QStringList &phones, const TPhoneUser &services)
{
    std::vector<TPhoneUser> users;
    QvTransaction([&] {
        TADOQuery row(dmConnect->ADOConnection->ForCurrentThread());
        row.SQL.SetText(QStringLiteral(" select * from JiXiangPeiZhi where PhoneNum = :PhoneNum "));
        for (const QString &phone : phones) {
            row.Close();
            row.Parameters.ParamByName(QStringLiteral("PhoneNum"))->Value = phone;
            row.Open();
            if (row.IsEmpty())
                throw EPhoneUserMissing(QStringLiteral("电话号码 %1 的用户记录已不存在，未能保存。").arg(phone));
            // The captions are set before the check because this query's fields are new and the
            // refusal is built from the field.
            LabelPhoneUserFields(&row);
            if (const TqvRefusal r = PhoneUserRowError(&row); r.IsRefused())
                throw Exception(r.Text); // another row than the window's current one: told as it is
            TPhoneUser u;
            // Handing over the format already held by `services` spares building a new one for
            // each phone when its commands are filled.
            u.SetCmdFormat(services.CmdFormat());
            u.LoadFromDataSet(&row);
            row.Close();
            // Five service settings come from `services`; name, department, rule and the rest stay
            // those of the phone's own row. The update below names the same five columns.
            u.CallRight = services.CallRight;
            u.strKTState = services.strKTState;
            u.WakeTime = services.WakeTime;
            u.BLockPhone = services.BLockPhone;
            u.BFreeDisturb = services.BFreeDisturb;
            TqvSqlParams p;
            p.Add(QStringLiteral("CallRight"), u.CallRight, ftInteger);
            p.Add(QStringLiteral("strKTState"), u.strKTState, ftString);
            // An empty variant stores null, which clears a wake time set earlier.
            p.Add(QStringLiteral("WakeTime"), u.WakeTime.isValid() ? QVariant(u.WakeTime) : QVariant(), ftDateTime);
            p.Add(QStringLiteral("BLockPhone"), u.BLockPhone, ftBoolean);
            p.Add(QStringLiteral("BFreeDisturb"), u.BFreeDisturb, ftBoolean);
            p.Add(QStringLiteral("PhoneNum"), phone, ftString);
            g_SqlFunc->ExecSql(
                QStringLiteral(" update JiXiangPeiZhi set CallRight = :CallRight, strKTState = :strKTState, "
                               "WakeTime = :WakeTime, BLockPhone = :BLockPhone, "
                               "BFreeDisturb = :BFreeDisturb where PhoneNum = :PhoneNum "),
                p);
            users.push_back(u);
        }
    });
    return users;
}

// Returns the number of rows removed, not the number of phones asked for: with two numbers of
// which one has no row, the result is 1.
int DeletePhoneUsers(const QStringList &phones)
{
    int deleted = 0;
    QvTransaction([&] {
        TADOConnection *conn = dmConnect->ADOConnection->ForCurrentThread();
        for (const QString &phone : phones) {
            TqvSqlParams p;
            p.Add(QStringLiteral("PhoneNum"), phone, ftString);
            deleted += conn->Execute(QStringLiteral(" delete from JiXiangPeiZhi where PhoneNum = :PhoneNum "), p);
        }
    });
    return deleted;
}

// Fills all commands first and queues them afterwards. FillPhoneServiceCmd throws when a pattern
// cannot be filled, and in that case none of this phone's commands has gone out, so the exchange
// is not left with half of them.
void TPhoneUser::SendServiceCmds() const
{
    const TPhoneCmdFormat &f = CmdFormat();
    QStringList commands;
    auto add = [&](const QString &pattern) { commands << FillPhoneServiceCmd(*this, pattern); };
    if (f.HasCmd(hcCallRight))
        add(f.CmdOpt.cmdCallRightFormat);
    // Without a wake time nothing is sent for it, not even a cancelling command.
    if (f.HasCmd(hcWakeCall) && HasWakeTime())
        add(f.CmdOpt.cmdWakeCallFormat);
    if (f.HasCmd(hcFreeDisturb))
        add(BFreeDisturb ? f.CmdOpt.cmdFreeDisturbFormat : f.CmdOpt.cmdCloseFreeDisturbFmt);
    // Locking sends one command. Unlocking is followed by the call-right command again, so the
    // phone's own right is the last one sent. With all four services available and the phone
    // unlocked, no wake time set, the order is call right, do-not-disturb, unlock, call right.
    if (f.HasCmd(hcLockPhone)) {
        if (BLockPhone) {
            add(f.CmdOpt.cmdLockPhoneFormat);
        } else {
            add(f.CmdOpt.cmdUnlockPhoneFormat);
            if (f.HasCmd(hcCallRight))
                add(f.CmdOpt.cmdCallRightFormat);
        }
    }
    for (const QString &command : commands)
        QueuePhoneCmd(command);
}

// Built at first use and then kept in the object, even across Reset(), so later changes to the
// settings do not reach a user that already holds a format. The reference points into the object
// and must not outlive it.
const TPhoneCmdFormat &TPhoneUser::CmdFormat() const
{
    if (!m_format)
        m_format = TPhoneCmdFormat::Current();
    return *m_format;
}

// --- Commands -----------------------------------------------------------------------------------------

QString FillPhoneServiceCmd(const TPhoneUser &user, const QString &pattern)
{
    const TPhoneCmdFormat &f = user.CmdFormat();
    const int style = f.CmdOpt.cmdSendStyle;
    // An empty result means there is nothing to send: the pattern is not configured or the send
    // style is neither bytes nor text. QueuePhoneCmd ignores such a command, so callers need no
    // test of their own.
    if (pattern.isEmpty() || (style != cssHexBytes && style != cssText))
        return QString();
    QString error;
    const QString command = FillCmdPattern(pattern, PatternValues(user), style, f.HuanHang, &error);
    // A pattern that cannot be filled is raised with the phone number and the reason, rather than
    // passing on a partly filled command.
    if (!error.isEmpty())
        throw EPhoneCmdRefused(QStringLiteral("电话 %1 的分机服务指令未发送：\r\n%2").arg(user.PhoneNum, error));
    return command;
}

QString BuildPhoneServiceCmd(const TPhoneUser &user, const QString &pattern)
{
    // The command is returned whether or not it was queued, so a non-empty result does not prove
    // that a sink took it.
    const QString command = FillPhoneServiceCmd(user, pattern);
    QueuePhoneCmd(command);
    return command;
}

// Replaces the previous sink; an empty function stops the queuing. A thread that copied the old
// sink just before may still call it once more, so what the old sink uses must outlive that call.
void SetPhoneCmdSink(TPhoneCmdSink sink)
{
    QMutexLocker lock(&g_cmdSinkLock);
    g_cmdSink = std::move(sink);
}

// --- Query helpers ------------------------------------------------------------------------------------

void SaveYueTongJiRule(const TPhoneUser &user, int scope)
{
    // Writes the rule straight to the table for one phone, one user name or all rows. The deposit
    // YaJin is loaded with the rule but deliberately absent from the columns below: with a wider
    // scope, one phone's balance would be copied onto the others.
    const TYueTongJiRule &r = user.Rule;
    TqvSqlParams p;
    QStringList sets;
    // Adds the assignment and its parameter together, or neither when the table lacks the column,
    // so the statement and its parameters stay in step. For Ri it yields "Ri = :Ri".
    auto set = [&](const char *column, const QVariant &value, TFieldType type) {
        if (!dmConnect->FieldExists(QStringLiteral("JiXiangPeiZhi"), QLatin1String(column)))
            return;
        sets << QStringLiteral("%1 = :%1").arg(QLatin1String(column));
        p.Add(QLatin1String(column), value, type);
    };
    set("YueZuJin", r.YueZuJin, ftCurrency);
    set("YueBuZhu", r.YueBuZhu, ftCurrency);
    set("Ri", r.Ri, ftInteger);
    set("BYaJinControl", r.BYaJinControl, ftBoolean);
    set("BLeftBuZhuToZero", r.BLeftBuZhuToZero, ftBoolean);
    set("BGuoLvJuXiang", r.BGuoLvJuXiang, ftBoolean);
    set("BShiHua", r.BShiHua, ftBoolean);
    set("BAutoYueTongJi", r.BAutoYueTongJi, ftBoolean);
    set("InitDateTime", r.InitDateTime.isValid() ? QVariant(r.InitDateTime) : QVariant(), ftDateTime);
    QString sql = QStringLiteral(" update JiXiangPeiZhi set ") + sets.join(QStringLiteral(", "));
    // The scope picks the rows: 0 the phone with this number, 1 the phones registered under this
    // user name, 2 the whole table. Any other value throws before the statement runs, since a
    // missing condition would change all rows.
    switch (scope) {
    case 0:
        sql += QStringLiteral(" where PhoneNum = :PhoneNum ");
        p.Add(QStringLiteral("PhoneNum"), user.PhoneNum.trimmed(), ftString);
        break;
    case 1:
        sql += QStringLiteral(" where UserName = :UserName ");
        p.Add(QStringLiteral("UserName"), user.UserName.trimmed(), ftString);
        break;
    // No condition is added: the rule goes to every phone in the table.
    case 2:
        break;
    default:
        throw Exception(QStringLiteral("SaveYueTongJiRule: scope %1 is not 0, 1 or 2.").arg(scope));
    }
    g_SqlFunc->ExecSql(sql, p);
}

// Names are matched without regard to case or outer blanks on either side, so " li " finds the
// phones of "Li". Each number is listed once.
void FillPhoneNumsOfUser(const QString &name, QStringList &list)
{
    TqvSqlParams p;
    p.Add(QStringLiteral("UserName"), name.trimmed(), ftString);
    g_SqlFunc->QueryStrings(QStringLiteral(" select distinct PhoneNum from JiXiangPeiZhi "
                                           " where upper(trim(UserName)) = upper(:UserName) order by PhoneNum "),
                            QStringLiteral("PhoneNum"), list, p);
}

void FillDistinctPhoneUserValues(const QString &column, QStringList &list)
{
    // A column name cannot be a statement parameter and has to be put into the SQL text. It is
    // therefore matched against this fixed list, and the list's own spelling is used: "dept"
    // becomes "Dept", while an unknown name throws.
    static const QStringList allowed = {QStringLiteral("PhoneNum"), QStringLiteral("UserName"), QStringLiteral("Dept"),
                                        QStringLiteral("AgreeNum")};
    QString name;
    for (const QString &a : allowed)
        if (a.compare(column, Qt::CaseInsensitive) == 0)
            name = a;
    if (name.isEmpty())
        throw Exception(QStringLiteral("FillDistinctPhoneUserValues: '%1' is not a phone-user column.").arg(column));
    g_SqlFunc->QueryStrings(
        QStringLiteral(" select distinct %1 from JiXiangPeiZhi where %1 is not null order by %1 ").arg(name), name,
        list);
}

// --- Data-set handlers --------------------------------------------------------------------------------

bool HasControlChars(const QString &text)
{
    // Covers more than tabs and line breaks: invisible format characters count too, and the
    // Unicode line and paragraph separators are tested by value because they belong to categories
    // of their own.
    for (const QChar c : text)
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format || c == QChar::LineSeparator ||
            c == QChar::ParagraphSeparator)
            return true;
    return false;
}

// Puts the time on day zero, 1899-12-30, so that the stored value is purely a time of day: hour 7
// and minute 5 give 1899-12-30 07:05. Out-of-range parts throw.
QDateTime WakeTimeOf(int hour, int minute)
{
    if (hour < 0 || hour > 23)
        throw Exception(QStringLiteral("叫醒时间的小时应在 0 到 23 之间。"));
    if (minute < 0 || minute > 59)
        throw Exception(QStringLiteral("叫醒时间的分钟应在 0 到 59 之间。"));
    return QDateTime(QDate(1899, 12, 30), QTime(hour, minute));
}

// Returns the first problem found, in the order number, name, control characters, department; an
// empty refusal means the row passes. Columns the data set lacks are not checked. The agreement
// number may be blank but is still tested for control characters.
TqvRefusal PhoneUserRowError(TDataSet *ds)
{
    if (TField *f = Opt(ds, "PhoneNum"); f && f->AsString().trimmed().isEmpty())
        return FieldEmptyRefusal(f, QStringLiteral("不能为空值"));
    if (TField *f = Opt(ds, "UserName"); f && f->AsString().trimmed().isEmpty())
        return FieldEmptyRefusal(f);
    // Names go into statements' results, print-outs and exchange commands: no control characters.
    for (const char *name : {"PhoneNum", "UserName", "Dept", "AgreeNum"})
        if (TField *f = Opt(ds, name); f && HasControlChars(f->AsString()))
            return FieldRefusal(f, QStringLiteral("不能含有控制字符"));
    if (TField *f = Opt(ds, "Dept"); f && f->AsString().trimmed().isEmpty())
        return FieldEmptyRefusal(f);
    return {};
}

// Runs before a post and throws to stop it. The duplicate check comes first, then the row checks,
// and the defaults of a new row are set last, once it has passed.
void CheckJiXiangPeiZhiBeforePost(TDataSet *ds)
{
    TField *phoneField = Req(ds, "PhoneNum");
    const QString phone = phoneField->AsString().trimmed();
    if (phone.isEmpty())
        throw EqvRefused(FieldEmptyRefusal(phoneField, QStringLiteral("不能为空值")));
    TqvSqlParams p;
    p.Add(QStringLiteral("PhoneNum"), phone, ftString);
    // The count includes the edited row itself when its number is unchanged, so it matters only
    // for a new row or a changed number. Editing just the name of phone 8001 gives a count of 1
    // and still passes.
    const int count = g_SqlFunc->QueryInt(
        QStringLiteral(" select count(*) as cnt from JiXiangPeiZhi where PhoneNum = :PhoneNum "), p);
    const bool inserting = ds->State() == dsInsert;
    const bool changed = ds->State() == dsEdit && !IsSameText(phoneField->OldValue().toString().trimmed(), phone);
    if ((inserting || changed) && count > 0)
        throw EqvRefused(FieldTakenRefusal(phoneField, phone));
    RaiseIfRefused(PhoneUserRowError(ds));
    // A new row gets these values whatever was entered in the fields before; edited rows keep
    // theirs.
    if (inserting) {
        for (const char *flag : {"bYingYeTing", "BFreeDisturb", "BLockPhone", "BYaJinControl", "BLeftBuZhuToZero",
                                 "BGuoLvJuXiang", "BShiHua"})
            if (TField *f = Opt(ds, flag))
                f->SetAsBoolean(false);
        // Settlement day 21: by the rule of YueTongJiMonthOf, a call on 20 March belongs to March
        // and one on 21 March to April.
        if (TField *f = Opt(ds, "Ri"))
            f->SetAsInteger(21);
        if (TField *f = Opt(ds, "InitDateTime"))
            f->SetAsDateTime(dmConnect->GetServerTime());
    }
}

void SetupJiXiangPeiZhiColumns(TDataSet *ds, const TPhoneUser &user)
{
    // The fields exist only while the data set is open, so this has to be called again after each
    // reopening.
    if (!ds || !ds->Active())
        return;
    // Keeps attached grids from redrawing for each property set below; EnableControls at the end
    // must match it.
    ds->DisableControls();
    LabelPhoneUserFields(ds);
    for (const char *name : {"BYaJinControl", "BLeftBuZhuToZero", "BGuoLvJuXiang", "BShiHua", "Ri"})
        if (TField *f = Opt(ds, name))
            f->SetDisplayWidth(4);
    if (TField *f = Opt(ds, "BAutoYueTongJi"))
        f->SetDisplayWidth(6);
    if (TField *f = Opt(ds, "InitDateTime"))
        f->SetDisplayWidth(20);
    for (const char *name : {"PortNum", "CallRight"})
        if (TField *f = Opt(ds, name))
            f->SetAlignment(taLeftJustify);
    for (const char *name : {"YueZuJin", "YueBuZhu", "YaJin"})
        if (TField *f = Opt(ds, name))
            f->OnGetText = &TdmConnect::CurrencyGetText;
    for (const char *name : {"BYaJinControl", "BLeftBuZhuToZero", "BGuoLvJuXiang", "BShiHua", "BAutoYueTongJi",
                             "BeAddFee", "BLockPhone", "BFreeDisturb"})
        if (TField *f = Opt(ds, name))
            f->OnGetText = &TdmConnect::BooleanGetText;
    if (TField *f = Opt(ds, "jfStyle")) {
        f->SetAlignment(taCenter);
        // The table stores the index of the caption. A null shows as blank, and entered text that
        // matches no caption is stored as 0, the first one.
        f->OnGetText = [](TField *s, QString &text, bool) {
            text = s->IsNull() ? QString() : qvjf::CaptionAt(g_JfStyleCaptions, s->AsInteger());
        };
        f->OnSetText = [](TField *s, const QString &text) {
            const int index = g_JfStyleCaptions.indexOf(text.trimmed());
            s->SetAsInteger(index < 0 ? 0 : index);
        };
    }
    if (TField *f = Opt(ds, "LineType")) {
        f->SetAlignment(taCenter);
        // Any value other than 0 shows the second caption. In the other direction just the second
        // caption's text gives 1, and all other input gives 0.
        f->OnGetText = [](TField *s, QString &text, bool) {
            text =
                s->IsNull() ? QString() : (s->AsInteger() == 0 ? g_LineTypeCaptions.at(0) : g_LineTypeCaptions.at(1));
        };
        f->OnSetText = [](TField *s, const QString &text) {
            s->SetAsInteger(text.trimmed().compare(g_LineTypeCaptions.at(1), Qt::CaseInsensitive) == 0 ? 1 : 0);
        };
    }
    if (TField *f = Opt(ds, "WakeTime")) {
        // Uses the same test as HasWakeTime, so a stored zero shows as blank instead of 00:00.
        f->OnGetText = [](TField *s, QString &text, bool) {
            const QDateTime t = s->IsNull() ? QDateTime() : s->AsDateTime();
            text =
                t.isValid() && dbfmt::DateTimeToDouble(t) > 0 ? t.time().toString(QStringLiteral("HH:mm")) : QString();
        };
        f->OnSetText = [](TField *s, const QString &text) {
            // Accepts hours and minutes without leading zeros: "7:5" becomes 07:05 on day zero.
            // Blank or unreadable input clears the wake time.
            const QTime t = QTime::fromString(text.trimmed(), QStringLiteral("H:m"));
            if (!t.isValid() || text.trimmed().isEmpty())
                s->Clear();
            else
                s->SetAsDateTime(QDateTime(dbfmt::DayZero(), t));
        };
    }
    // Shows a service column only if the exchange has a command for it; the opening state follows
    // the call-right command, having none of its own. In editions that send no commands the
    // visibility is left as it was.
    if (EditionSendsCommands()) {
        const TPhoneCmdFormat &fmt = user.CmdFormat();
        auto show = [&](const char *name, bool visible) {
            if (TField *f = Opt(ds, name))
                f->SetVisible(visible);
        };
        show("CallRight", fmt.HasCmd(hcCallRight));
        show("strKTState", fmt.HasCmd(hcCallRight));
        show("WakeTime", fmt.HasCmd(hcWakeCall));
        show("BFreeDisturb", fmt.HasCmd(hcFreeDisturb));
        show("BLockPhone", fmt.HasCmd(hcLockPhone));
    }
    ds->EnableControls();
}

// --- TPhoneYaJinJiLu ----------------------------------------------------------------------------------

TPhoneYaJinJiLu::TPhoneYaJinJiLu()
    : djYuan(g_LoginUser.strName), djTime(dmConnect ? dmConnect->GetServerTime() : QDateTime())
{
}

namespace {

// The phone deposit's columns; texts are written as they stand.
using CDeposit = TRecordColumn<TPhoneYaJinJiLu>;
const CDeposit kPhoneDepositColumns[] = {
    CDeposit::Text(
        "PhoneNum", [](TPhoneYaJinJiLu &r) -> QString & { return r.PhoneNum; }, cfSaveAsIs),
    CDeposit::Text(
        "UserName", [](TPhoneYaJinJiLu &r) -> QString & { return r.UserName; }, cfSaveAsIs),
    CDeposit::Money("YaJin", [](TPhoneYaJinJiLu &r) -> double & { return r.YaJin; }),
    CDeposit::Text(
        "PayStyle", [](TPhoneYaJinJiLu &r) -> QString & { return r.PayStyle; }, cfSaveAsIs),
    CDeposit::Text(
        "djYuan", [](TPhoneYaJinJiLu &r) -> QString & { return r.djYuan; }, cfSaveAsIs),
    CDeposit::Date("djTime", [](TPhoneYaJinJiLu &r) -> QDateTime & { return r.djTime; }),
};

} // namespace

// Replaces the clerk and time that the constructor filled in with those of the stored record.
void TPhoneYaJinJiLu::LoadFromDataSet(TDataSet *ds)
{
    LoadColumns(kPhoneDepositColumns, *this, ds);
}

// Writes the fields without checking them; edit state and posting are the caller's part.
void TPhoneYaJinJiLu::SaveToDataSet(TDataSet *ds) const
{
    SaveColumns(kPhoneDepositColumns, *this, ds);
}

void SetupPhoneYaJinColumns(TDataSet *ds)
{
    // Captions and handlers sit on the fields of an open data set, so a null or closed one is
    // skipped without an error.
    if (!ds || !ds->Active())
        return;
    struct Label {
        const char *name;
        const char *label;
    };
    static const Label labels[] = {{"PhoneNum", "电话号码"}, {"UserName", "用户名称"}, {"YaJin", "押金"},
                                   {"PayStyle", "支付方式"}, {"djYuan", "登记员"},     {"djTime", "登记时间"}};
    for (const Label &l : labels)
        if (TField *f = Opt(ds, l.name))
            f->SetDisplayLabel(QString::fromUtf8(l.label));
    if (TField *f = Opt(ds, "YaJin"))
        f->OnGetText = &TdmConnect::CurrencyGetText;
    // The row key is hidden from the grid but stays in the data set.
    if (TField *f = Opt(ds, "id"))
        f->SetVisible(false);
}
