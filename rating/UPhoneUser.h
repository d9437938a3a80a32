#pragma once
// Phone users: an extension of the exchange (or a line of a billing box) with its owner, billing
// settings, extension services (call class, wake-up, do-not-disturb, lock) and monthly statistics rule,
// one row of table JiXiangPeiZhi. Rating attaches the phone user of the calling number to every call;
// the hotel finds a room's phones by the user name (the room number for room phones).
//
// Also here: the PBX service commands of a phone (BuildPhoneServiceCmd, SendServiceCmds), phone deposits
// (TPhoneYaJinJiLu), the checks and column set-up of the JiXiangPeiZhi data set and the query helpers.
//
// The capture side hands the phone-service commands to its command sender through SetPhoneCmdSink; until
// one is registered, built commands go nowhere.
#include "capture/format/UCmdOpt.h"
#include "capture/format/Uqvhdgsclasses.h"
#include "core/UqvRefusal.h"
#include "platform/Exception.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

class TDataSet;

// A phone-service command refused before it was sent (a value of the phone user that cannot go into it).
VEXO_DECLARE_EXCEPTION(EPhoneCmdRefused, Exception);
// A phone user saved whose row is no longer in JiXiangPeiZhi.
VEXO_DECLARE_EXCEPTION(EPhoneUserMissing, Exception);

// What a phone user needs of the call-record format: the command patterns with their send style, the
// set of commands present and the record separator byte (which no command value may contain).
struct TPhoneCmdFormat {
    TCmdOpt CmdOpt;
    unsigned CmdAvailable = 0; // bits of THdgsCmd
    int HuanHang = 10;         // 换行: the record separator byte
    bool HasCmd(THdgsCmd cmd) const { return (CmdAvailable & (1u << cmd)) != 0; }
    static TPhoneCmdFormat FromFormat(const ThdgsBase &format);
    // Of the current format (read from its registry key).
    static TPhoneCmdFormat Current();
};

// The monthly statistics rule of a phone.
class TYueTongJiRule {
public:
    double YueZuJin = 0;           // 月租金: monthly rent
    double YueBuZhu = 0;           // 月补助: monthly allowance
    double YaJin = 0;              // 押金: deposits so far
    bool BYaJinControl = false;    // 押金控制: lock the extension when the balance runs out
    bool BLeftBuZhuToZero = false; // an allowance left at a month's end falls to zero
    bool BGuoLvJuXiang = false;    // 过滤局向: leave the user-defined free directions out
    bool BShiHua = true;           // 市话: the statistics include local calls
    int Ri = 21;                   // 日: settlement day of the month
    bool BAutoYueTongJi = false;   // 自动月统计: monthly statistics run automatically
    // Start of the statistics; invalid until loaded or set (a saved rule without one stores the server
    // time).
    QDateTime InitDateTime;

    // The money columns always, the flags, Ri and InitDateTime when the column exists.
    void LoadFromDataSet(TDataSet *dataSet);
    void SaveToDataSet(TDataSet *dataSet) const;
};

class TPhoneUser {
public:
    TPhoneUser() = default;
    TPhoneUser(const TPhoneUser &) = default;
    TPhoneUser &operator=(const TPhoneUser &) = default;
    virtual ~TPhoneUser() = default;

    int jxhao = 0; // 机箱号: billing box
    int kahao = 0; // 卡号: card within the box
    int lnum = 0;  // line number on the card
    QString PhoneNum;
    QString UserName = QStringLiteral("用户未登记");
    QString Dept = QStringLiteral("部门未登记");
    QString AgreeNum;     // 合同号: agreement (contract) number
    bool BeAddFee = true; // charges include the tariff's surcharges
    int PortNum = 0;      // PBX port or line number in extension commands
    int jfStyle = 0; // 计费方式: billing style — 0 delay billing, 1 delay plus polarity reversal, 2 polarity reversal
    int CallRight = 0;         // the extension's call class
    QString strKTState;        // service state text of the extension
    QDateTime WakeTime;        // time of day of the wake-up call; invalid or day-zero midnight: none
    bool BLockPhone = false;   // extension locked
    bool BFreeDisturb = false; // do-not-disturb on
    bool bYingYeTing = false;  // 营业厅: a business-hall (pay) phone
    bool bContinueDial = true; // continued dialling allowed
    int yytPrintStyle = 0;     // business-hall print style: 0 none, 1 record line, 2 receipt
    int LineType = 0;          // 0 direct dial, 1 virtual network
    int PickPhoneDelay = 0;    // line setting of a billing box
    int RingDetect = 0;        // line setting of a billing box
    int Delay = 0;             // kept with the row (rating uses the area's Delay)
    QString strXianXu;         // 局向线序: trunk line order
    TYueTongJiRule Rule;

    void Assign(const TPhoneUser &source) { *this = source; }
    // Every field back to the value of a new object (the loaded format stays).
    void Reset();
    // True when a wake-up time is set.
    bool HasWakeTime() const;

    // The current row (texts trimmed; Dept, BLockPhone, BFreeDisturb and the rule's optional columns only
    // when present).
    void LoadFromDataSet(TDataSet *dataSet);
    // Refuses an empty PhoneNum ("\"电话号码\" 不能为空。") or UserName ("\"用户名称\" 不能为空。") by their
    // fields (EqvRefused); writes every field (optional columns only when present). The caller has the data set
    // in edit or insert state.
    void SaveToDataSet(TDataSet *dataSet) const;

    // Loads the row of the line, or of the phone number. Without a row every field is reset first, then
    // PhoneNum becomes "<box-card-line>" (or the phone), UserName and Dept "没有登记", jfStyle 2, and the
    // other values those of an unregistered phone.
    virtual void LoadByLine(int box, int card, int line);
    virtual void LoadByPhoneNum(const QString &phone);
    // Writes the user into its row (by PhoneNum); raises EPhoneUserMissing when the row is gone.
    void SaveToDb() const;
    // Updates bYingYeTing and yytPrintStyle of the rows of this phone number.
    void SaveBusinessHallFlags() const;
    // Builds every service command of this phone that its format has, and queues them all; a value that
    // cannot go into a command raises EPhoneCmdRefused and nothing is queued.
    void SendServiceCmds() const;
    // Settles this phone for the month under g_YueJieSuanLock (UYueJieSuan.h); raises on failure.
    void CalcMonth(int year, int month) const;

    // The command part of the current call-record format, loaded on first use and copied with the user.
    const TPhoneCmdFormat &CmdFormat() const;
    void SetCmdFormat(const TPhoneCmdFormat &format) { m_format = format; }

private:
    mutable std::optional<TPhoneCmdFormat> m_format;
};

// "分机服务" of several phones, in one transaction: each phone's row takes the extension services of
// `services` (CallRight, strKTState, WakeTime, BLockPhone, BFreeDisturb). A phone whose row is gone raises
// EPhoneUserMissing, a row that PhoneUserRowError refuses raises its text (an Exception: the row is not the
// window's current one), and then no row is written. Returns
// the users as stored, in the order given and with the format of `services`, for their commands.
std::vector<TPhoneUser> SetPhoneServices(const QStringList &phones, const TPhoneUser &services);
// "删除用户": the rows of the phone numbers, all in one transaction; returns the rows deleted.
int DeletePhoneUsers(const QStringList &phones);

// Updates the monthly rule columns (YueZuJin, YueBuZhu, Ri, BYaJinControl, BLeftBuZhuToZero,
// BGuoLvJuXiang, BShiHua, BAutoYueTongJi, InitDateTime) from the user's rule: scope 0 the rows of the
// user's phone number, 1 the rows of the user's name, 2 every row. YaJin is not written.
void SaveYueTongJiRule(const TPhoneUser &user, int scope);

// Fills one service-command pattern of the user's format for the phone. Style 0 (byte values) and
// 1 (text) build; any other style builds nothing. Every value is checked first (CmdValueError); a value
// that cannot go into the command raises EPhoneCmdRefused naming the phone and the value.
QString FillPhoneServiceCmd(const TPhoneUser &user, const QString &pattern);
// FillPhoneServiceCmd, then queues the command on the command sink when the edition sends commands
// (roCallBilling or roComComponent) and the command is not empty. Returns the command built.
QString BuildPhoneServiceCmd(const TPhoneUser &user, const QString &pattern);

// The command sender of the capture side; returns whether it took the command.
using TPhoneCmdSink = std::function<bool(const QString &command)>;
// Registers the sink (an empty function: none); safe from any thread.
void SetPhoneCmdSink(TPhoneCmdSink sink);

// The distinct PhoneNum values of the rows whose trimmed UserName equals the trimmed name, in PhoneNum
// order (a room's phones).
void FillPhoneNumsOfUser(const QString &name, QStringList &list);
// The distinct non-null values of one column (PhoneNum, UserName, Dept or AgreeNum) in their order.
// Any other column raises.
void FillDistinctPhoneUserValues(const QString &column, QStringList &list);

// --- Data-set handlers of JiXiangPeiZhi ---
// The rules of a phone user's row that do not depend on the other rows, on the texts as they stand (each
// column only when the row has it): a phone number, a user name, no control character in the number, user
// name, department or agreement number, and a department. The refusal names the field ("\"部门名称\" 不能为
// 空。"); nothing refused when the row passes.
TqvRefusal PhoneUserRowError(TDataSet *row);
// Refuses (EqvRefused naming the field) an empty PhoneNum ("\"电话号码\" 不能为空值。") or one already used,
// ignoring case ("\"电话号码\" 8001 已经存在。"), then what PhoneUserRowError refuses; a new row gets the
// defaults of the monthly rule and the business hall.
void CheckJiXiangPeiZhiBeforePost(TDataSet *dataSet);
// True when the text holds a control or format character (line breaks, tabs, escapes, …).
bool HasControlChars(const QString &text);
// The wake-up time of day hour:minute as stored (on day zero); an hour outside 0..23 or a minute outside
// 0..59 raises.
QDateTime WakeTimeOf(int hour, int minute);
// Labels, widths and text handlers; the service columns follow the commands of the user's format in the
// editions that send commands.
void SetupJiXiangPeiZhiColumns(TDataSet *dataSet, const TPhoneUser &user);

// One phone deposit (table PhoneYaJinJiLu).
class TPhoneYaJinJiLu {
public:
    // The operator logged in and the server time.
    TPhoneYaJinJiLu();
    QString PhoneNum;
    QString UserName;
    double YaJin = 0; // 押金: deposit
    QString PayStyle = QStringLiteral("现金");
    QString djYuan;   // 登记员: operator who entered it
    QDateTime djTime; // 登记时间: time entered
    void LoadFromDataSet(TDataSet *dataSet);
    void SaveToDataSet(TDataSet *dataSet) const;
};
void SetupPhoneYaJinColumns(TDataSet *dataSet);
