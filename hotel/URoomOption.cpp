// The stay record: columns, loading and saving, statements, serials, existence tests, check-in, stay
// updates, the moves into and out of a team, and the before-post check of the stays data set.
#include "hotel/URoomOption.h"

#include "hotel/UAgreeCustomer.h"
#include "hotel/UAgreeReward.h"
#include "hotel/UFangJianInfo.h"
#include "hotel/UHotelSerials.h"
#include "hotel/UHuanFangJiLu.h"
#include "core/ULoginUser.h"
#include "hotel/UQiTaShouFei.h"
#include "hotel/UStayDbHelpers.h"
#include "hotel/UTuanDuiInfo.h"
#include "core/UdmConnect.h"
#include "hotel/Udmtolq.h"
#include "core/Uqvappbase.h"
#include "core/Uqvprompt.h"
#include "core/Uqvsqlfunc.h"

using namespace hotelstay;

namespace {

const QString kInHouse = QStringLiteral("RuZhuDengJi");
const QString kCheckedOut = QStringLiteral("LvKeJieZhangJiLu");

QVariant DateValue(const QDateTime &value)
{
    return value.isValid() ? QVariant(value) : QVariant();
}

// The stored function's largest number (server back end) through the connection module's component.
int StoredMax(const QString &procedure, const QString &outName)
{
    TADOStoredProc *sp = dmConnect->AdoStoredProc.get();
    sp->Close();
    sp->SetProcedureName(procedure);
    sp->Parameters.Clear();
    sp->Parameters.CreateParameter(QStringLiteral("@return_value"), ftInteger, pdReturnValue, 0, 0);
    sp->Parameters.CreateParameter(outName, ftInteger, pdOutput, 0, 0);
    sp->ExecProc();
    const int value = sp->Parameters.ParamByName(outName)->AsInteger();
    sp->Close();
    return value;
}

bool ServerBackEnd()
{
    return g_App && g_App->HasRunOpt(roSqlServer);
}

// A new stay needs its settlement style and its paying organisation (the check-in dialog's messages).
void RequireSettlementData(const TRoomOption &stay)
{
    if (stay.jzStyle.trimmed().isEmpty())
        throw Exception(QStringLiteral("请选择结帐方式。"));
    if (stay.jzDanWei.trimmed().isEmpty())
        throw Exception(QStringLiteral("请输入旅客结帐单位(由谁付款)。"));
}

} // namespace

// --- record ---------------------------------------------------------------------------------------------------

TRoomOption::TRoomOption()
{
    Clear();
}

TRoomOption::TRoomOption(const TRoomOption &source) = default;

TRoomOption &TRoomOption::operator=(const TRoomOption &source) = default;

TRoomOption::~TRoomOption() = default;

void TRoomOption::Clear()
{
    djlsh = 0;
    Tuandui_id = 0;
    JDDX.clear();
    AgreementCode.clear();
    SalesMan.clear();
    ydNumber = 0;
    RoomNum.clear();
    kfDengJi.clear();
    djTime = QDateTime();
    LeaveDate = QDateTime();
    jzTime = QDateTime();
    RentStyle = 0;
    bYaJinControl = false;
    DialRight = 0;
    jzDanWei.clear();
    jzStyle.clear();
    djYuan.clear();
    jzYuan.clear();
    stdFangJia = 0;
    FangJia = 0;
    zsRenShu = 1;
    zsDays = 0;
    zsFei = 0;
    dhFei = 0;
    hfCiShu = 0;
    hfFei = 0;
    qtFei = 0;
    jzMoney = 0;
    YaJin = 0;
    LeftYaJin = 0;
    YingBu = 0;
    drXiaoFei = 0;
    drzsFei = 0;
    drdhFei = 0;
    drhfFei = 0;
    drqtFei = 0;
    BedCnt = 0;
    HourRentOpt.SetDefaults();
    GuestInfo.Clear();
}

bool TRoomOption::LoadFromDataSet(TDataSet *ds)
{
    djlsh = Req(ds, "djlsh")->AsInteger();
    Tuandui_id = Req(ds, "Tuandui_id")->AsInteger();
    JDDX = Trimmed(ds, "JDDX");
    AgreementCode = Trimmed(ds, "AgreementCode");
    SalesMan = Trimmed(ds, "SalesMan");
    ydNumber = Req(ds, "ydNumber")->AsInteger();
    RoomNum = Trimmed(ds, "RoomNum");
    kfDengJi = Trimmed(ds, "kfDengJi");
    RentStyle = Req(ds, "RentStyle")->AsInteger();
    djYuan = Trimmed(ds, "djYuan");
    jzYuan = Trimmed(ds, "jzYuan");
    jzDanWei = Trimmed(ds, "jzDanWei");
    jzStyle = Trimmed(ds, "jzStyle");
    bYaJinControl = Req(ds, "bYaJinControl")->AsBoolean();
    DialRight = Req(ds, "DialRight")->AsInteger();
    djTime = ReadDateTime(Req(ds, "djTime"));
    LeaveDate = ReadDateTime(Req(ds, "LeaveDate"));
    jzTime = ReadDateTime(Req(ds, "jzTime"));
    zsRenShu = Req(ds, "zsRenShu")->AsInteger();
    stdFangJia = Req(ds, "stdFangJia")->AsCurrency();
    FangJia = Req(ds, "FangJia")->AsCurrency();
    HourRentOpt.HourLimit = Req(ds, "HourLimit")->AsInteger();
    HourRentOpt.sdHour = Req(ds, "sdHour")->AsInteger();
    HourRentOpt.sdPrice = Req(ds, "sdPrice")->AsCurrency();
    HourRentOpt.PricePerHour = Req(ds, "PricePerHour")->AsCurrency();
    zsDays = Req(ds, "zsDays")->AsFloat();
    zsFei = Req(ds, "zsFei")->AsCurrency();
    dhFei = Req(ds, "dhFei")->AsCurrency();
    hfCiShu = Req(ds, "hfCiShu")->AsInteger();
    hfFei = Req(ds, "hfFei")->AsCurrency();
    qtFei = Req(ds, "qtFei")->AsCurrency();
    jzMoney = Req(ds, "jzMoney")->AsCurrency();
    YaJin = Req(ds, "YaJin")->AsCurrency();
    LeftYaJin = Req(ds, "LeftYaJin")->AsCurrency();
    YingBu = Req(ds, "YingBu")->AsCurrency();
    drXiaoFei = Req(ds, "drXiaoFei")->AsCurrency();
    drzsFei = Req(ds, "drzsFei")->AsCurrency();
    drdhFei = Req(ds, "drdhFei")->AsCurrency();
    drhfFei = Req(ds, "drhfFei")->AsCurrency();
    drqtFei = Req(ds, "drqtFei")->AsCurrency();
    GuestInfo.LoadFromDataSet(ds);
    return true;
}

bool TRoomOption::LoadByRoomNum(const QString &roomNum, const QString &tableName)
{
    TqvSqlParams p;
    p.Add(QStringLiteral("strRoom"), roomNum, ftString);
    return ReadFirstRow(
        *dmtolq->AdoQuery, QStringLiteral(" select * from %1 where RoomNum = :strRoom ").arg(tableName),
        [this](TDataSet *row) { LoadFromDataSet(row); }, p);
}

void TRoomOption::LoadByDjlsh(int number, const QString &tableName)
{
    TADOQuery *q = dmtolq->AdoQuery.get();
    q->Close();
    q->SQL.SetText(QStringLiteral(" select * from %1 where djlsh = %2 ").arg(tableName).arg(number));
    try {
        q->Open();
        LoadFromDataSet(q);
    } catch (...) {
        q->Close();
        throw;
    }
    q->Close();
}

void TRoomOption::SaveToDataSet(TDataSet *ds) const
{
    TField *number = Req(ds, "djlsh");
    if (!number->AutoIncrement())
        number->SetAsInteger(djlsh);
    Req(ds, "Tuandui_id")->SetAsInteger(Tuandui_id);
    Req(ds, "JDDX")->SetAsString(JDDX.trimmed());
    Req(ds, "AgreementCode")->SetAsString(AgreementCode);
    Req(ds, "SalesMan")->SetAsString(SalesMan.trimmed());
    Req(ds, "ydNumber")->SetAsInteger(ydNumber);
    Req(ds, "RoomNum")->SetAsString(RoomNum.trimmed());
    Req(ds, "kfDengJi")->SetAsString(kfDengJi.trimmed());
    Req(ds, "RentStyle")->SetAsInteger(RentStyle);
    Req(ds, "djYuan")->SetAsString(djYuan.trimmed());
    Req(ds, "jzYuan")->SetAsString(jzYuan.trimmed());
    Req(ds, "jzDanWei")->SetAsString(jzDanWei.trimmed());
    Req(ds, "jzStyle")->SetAsString(jzStyle.trimmed());
    Req(ds, "bYaJinControl")->SetAsBoolean(bYaJinControl);
    Req(ds, "DialRight")->SetAsInteger(DialRight);
    WriteDateTime(Req(ds, "djTime"), djTime);
    WriteDateTime(Req(ds, "LeaveDate"), LeaveDate);
    WriteDateTime(Req(ds, "jzTime"), jzTime);
    Req(ds, "zsRenShu")->SetAsInteger(zsRenShu);
    Req(ds, "stdFangJia")->SetAsCurrency(stdFangJia);
    Req(ds, "FangJia")->SetAsCurrency(FangJia);
    Req(ds, "HourLimit")->SetAsInteger(HourRentOpt.HourLimit);
    Req(ds, "sdHour")->SetAsInteger(HourRentOpt.sdHour);
    Req(ds, "sdPrice")->SetAsCurrency(HourRentOpt.sdPrice);
    Req(ds, "PricePerHour")->SetAsCurrency(HourRentOpt.PricePerHour);
    Req(ds, "zsDays")->SetAsFloat(zsDays);
    Req(ds, "zsFei")->SetAsCurrency(zsFei);
    Req(ds, "dhFei")->SetAsCurrency(dhFei);
    Req(ds, "hfCiShu")->SetAsInteger(hfCiShu);
    Req(ds, "hfFei")->SetAsCurrency(hfFei);
    Req(ds, "qtFei")->SetAsCurrency(qtFei);
    Req(ds, "jzMoney")->SetAsCurrency(jzMoney);
    Req(ds, "YaJin")->SetAsCurrency(YaJin);
    Req(ds, "LeftYaJin")->SetAsCurrency(LeftYaJin);
    Req(ds, "YingBu")->SetAsCurrency(YingBu);
    Req(ds, "drXiaoFei")->SetAsCurrency(drXiaoFei);
    Req(ds, "drzsFei")->SetAsCurrency(drzsFei);
    Req(ds, "drdhFei")->SetAsCurrency(drdhFei);
    Req(ds, "drhfFei")->SetAsCurrency(drhfFei);
    Req(ds, "drqtFei")->SetAsCurrency(drqtFei);
    GuestInfo.SaveToDataSet(ds);
}

void TRoomOption::SetSqlParams(TqvSqlParams &p) const
{
    auto integer = [&p](const char *name, int value) { p.Add(QLatin1String(name), value, ftInteger); };
    auto text = [&p](const char *name, const QString &value) { p.Add(QLatin1String(name), value.trimmed(), ftString); };
    auto money = [&p](const char *name, double value) { p.Add(QLatin1String(name), value, ftCurrency); };
    auto date = [&p](const char *name, const QDateTime &value) {
        p.Add(QLatin1String(name), DateValue(value), ftDateTime);
    };
    integer("djlsh", djlsh);
    integer("Tuandui_id", Tuandui_id);
    text("JDDX", JDDX);
    text("AgreementCode", AgreementCode);
    text("SalesMan", SalesMan);
    integer("ydNumber", ydNumber);
    text("RoomNum", RoomNum);
    text("kfDengJi", kfDengJi);
    integer("RentStyle", RentStyle);
    text("djYuan", djYuan);
    text("jzYuan", jzYuan);
    text("jzDanWei", jzDanWei);
    text("jzStyle", jzStyle);
    p.Add(QStringLiteral("bYaJinControl"), bYaJinControl, ftBoolean);
    integer("DialRight", DialRight);
    date("djTime", djTime);
    date("LeaveDate", LeaveDate);
    date("jzTime", jzTime);
    integer("zsRenShu", zsRenShu);
    money("stdFangJia", stdFangJia);
    money("FangJia", FangJia);
    integer("HourLimit", HourRentOpt.HourLimit);
    integer("sdHour", HourRentOpt.sdHour);
    money("sdPrice", HourRentOpt.sdPrice);
    money("PricePerHour", HourRentOpt.PricePerHour);
    p.Add(QStringLiteral("zsDays"), zsDays, ftFloat);
    money("zsFei", zsFei);
    money("dhFei", dhFei);
    integer("hfCiShu", hfCiShu);
    money("hfFei", hfFei);
    money("qtFei", qtFei);
    money("jzMoney", jzMoney);
    money("YaJin", YaJin);
    money("LeftYaJin", LeftYaJin);
    money("YingBu", YingBu);
    money("drXiaoFei", drXiaoFei);
    money("drzsFei", drzsFei);
    money("drdhFei", drdhFei);
    money("drhfFei", drhfFei);
    money("drqtFei", drqtFei);
    const TGuestInfo &g = GuestInfo;
    integer("GuestKind", g.GuestKind);
    integer("GuestState", g.GuestState);
    text("LevelOfGuest", g.LevelOfGuest);
    text("LvKeName", g.LvKeName);
    text("Sex", g.Sex);
    text("Nation", g.Nation);
    text("BirthDay", g.BirthDay);
    text("gnAddress", g.gnAddress);
    text("zjMingCheng", g.zjMingCheng);
    text("zjNumber", g.zjNumber);
    text("zjDept", g.zjDept);
    text("zjPeriod", g.zjPeriod);
    integer("Age", g.Age);
    text("NativePlace", g.NativePlace);
    text("Education", g.Education);
    text("Occupation", g.Occupation);
    text("FromWhere", g.FromWhere);
    text("ToWhere", g.ToWhere);
    text("ObjectOfStay", g.ObjectOfStay);
    text("rjShiJian", g.rjShiJian);
    text("rjDiDian", g.rjDiDian);
    text("Nationality", g.Nationality);
    text("VisaTypeAndPeriod", g.VisaTypeAndPeriod);
    text("ResidencePermit", g.ResidencePermit);
    text("Address", g.Address);
    text("strMemo", g.strMemo);
}

// --- filling from other records -----------------------------------------------------------------------------------

void TRoomOption::AssignRoom(const TFangJianInfo &room)
{
    RoomNum = room.RoomNum;
    kfDengJi = room.kfDengJi;
    BedCnt = room.BedCnt;
    stdFangJia = room.RoomPrice;
    FangJia = room.RoomPrice;
    HourRentOpt.HourLimit = room.HourLimit;
    HourRentOpt.sdHour = room.sdHour;
    HourRentOpt.sdPrice = room.sdPrice;
    HourRentOpt.PricePerHour = room.PricePerHour;
}

void TRoomOption::AssignTeam(const TTuanDuiInfo &team)
{
    Tuandui_id = team.Tuandui_id;
    AgreementCode = team.AgreementCode;
    SalesMan = team.SalesMan;
    ydNumber = team.ydNumber;
    JDDX = team.JDDX;
    LeaveDate = team.LeaveDate;
    jzDanWei = team.jzDanWei;
    jzStyle = team.jzStyle;
    if (GuestInfo.FromWhere.trimmed().isEmpty())
        GuestInfo.FromWhere = team.FromWhere;
    if (GuestInfo.ToWhere.trimmed().isEmpty())
        GuestInfo.ToWhere = team.ToWhere;
}

void TRoomOption::AssignAgreeReward(const TAgreeReward &reward)
{
    Tuandui_id = reward.Tuandui_id;
    JDDX = reward.JDDX;
    AgreementCode = reward.AgreementCode;
}

void TRoomOption::ApplyAgreementPrice()
{
    if (Tuandui_id <= 0 || AgreementCode.trimmed().isEmpty())
        return;
    const double price = GetAgreementRoomPrice(AgreementCode, kfDengJi);
    if (price > 0)
        FangJia = price;
}

// --- statements, serials and tests ----------------------------------------------------------------------------------

QString GetStayInsertSql()
{
    return dmConnect->BuildInsertSql(kInHouse);
}

QString GetCheckOutInsertSql()
{
    return dmConnect->BuildInsertSql(kCheckedOut);
}

QString GetStayUpdateSql(int number)
{
    return dmConnect->BuildUpdateSql(kInHouse) + QStringLiteral(" where djlsh = %1 ").arg(number);
}

int NextDjlsh()
{
    if (ServerBackEnd())
        return StoredMax(QStringLiteral("qvGetMaxRoomDjlsh"), QStringLiteral("@nMaxDjlsh")) + 1;
    const int inHouse = g_SqlFunc->QueryInt(QStringLiteral(" select Max(djlsh) as ndj from RuZhuDengJi "));
    const int checkedOut = g_SqlFunc->QueryInt(QStringLiteral(" select Max(djlsh) as njz from LvKeJieZhangJiLu "));
    return qMax(inHouse, checkedOut) + 1;
}

bool DjlshExists(int number)
{
    return IsStayInHouse(number) || IsStayCheckedOut(number);
}

bool IsRoomOccupied(const QString &roomNum)
{
    TqvSqlParams p;
    p.Add(QStringLiteral("RoomNum"), roomNum.trimmed(), ftString);
    return g_SqlFunc->QueryInt(QStringLiteral(" select count(RoomNum) as Cnt from RuZhuDengJi ") +
                                   QStringLiteral(" where RoomNum = :RoomNum "),
                               p) > 0;
}

bool IsStayInHouse(int number)
{
    return g_SqlFunc->QueryInt(
               QStringLiteral(" select count(djlsh) as Cnt from RuZhuDengJi where djlsh = %1 ").arg(number)) > 0;
}

bool IsStayCheckedOut(int number)
{
    return g_SqlFunc->QueryInt(
               QStringLiteral(" select count(djlsh) as Cnt from LvKeJieZhangJiLu where djlsh = %1 ").arg(number)) > 0;
}

// --- check-in and updates -----------------------------------------------------------------------------------------

void TRoomOption::CheckIn(const QString &insertSql)
{
    RequireSettlementData(*this);
    djlsh = NextHotelSerial(THotelSerial::Djlsh);
    // The room is let first, by a conditional update that only a free room passes: a second desk letting
    // the same room meanwhile is refused here and its transaction rolls back.
    ClaimRoomForStay(*this, false);
    TqvSqlParams p;
    SetSqlParams(p);
    g_SqlFunc->ExecSql(insertSql, p);
}

void TRoomOption::AppendToDataSet(TDataSet *ds)
{
    RequireSettlementData(*this);
    if (!ds->Active())
        ds->Open();
    TField *number = Req(ds, "djlsh");
    const bool autoNumber = number->AutoIncrement();
    if (!autoNumber)
        djlsh = NextHotelSerial(THotelSerial::Djlsh);
    if (ds->State() != dsInsert)
        ds->Append();
    // The room is let before the row is posted, so that a room let meanwhile by another desk is refused
    // with its message and leaves no posted row behind (an empty room number is the post's to refuse).
    if (!RoomNum.trimmed().isEmpty())
        ClaimRoomForStay(*this, false);
    SaveToDataSet(ds);
    ds->Post();
    if (autoNumber) {
        djlsh = Req(ds, "djlsh")->AsInteger();
        SetRoomCurrentStay(*this);
    }
}

void TRoomOption::Update(const QString &updateSql)
{
    ClaimRoomForStay(*this, true);
    TqvSqlParams p;
    SetSqlParams(p);
    g_SqlFunc->ExecSql(updateSql, p);
}

bool TRoomOption::TurnIntoTeam(const TTuanDuiInfo &team)
{
    if (Tuandui_id == 0 && CalcDeposit() > 0) {
        QvTell(QStringLiteral("%1 的旅客尚有押金未处理，请先将该旅客押金累计处理为0(退押金)，再将房间转入团队。 ")
                   .arg(RoomNum),
               TqvMsgIcon::Information);
        return false;
    }
    if (!QvAsk(QStringLiteral("要将 '%1'  房间转为团队：'%2' 下的房间吗?").arg(RoomNum, team.JDDX),
               TqvMsgButtons::YesNo))
        return false;
    if (!TeamExists(team.Tuandui_id)) {
        QvTell(QStringLiteral("接待对象：%1 已经不存在。").arg(team.JDDX), TqvMsgIcon::Information);
        return false;
    }
    if (!IsRoomOccupied(RoomNum))
        return false;
    AssignTeam(team);
    djYuan = g_LoginUser.GetOperatorIdOrName();
    const QString updateSql = GetStayUpdateSql(djlsh);
    try {
        QvTransaction([&] {
            Update(updateSql);
            TQiTaShouFei consumption;
            consumption.AssignStay(TRoomOption(*this));
            consumption.UpdateStayOwner();
            THuanFangJiLu changes;
            changes.AssignStay(*this);
            changes.MoveToTeam(team.Tuandui_id);
        });
    } catch (const Exception &e) {
        throw Exception(e.Message());
    }
    return true;
}

bool TRoomOption::TurnIntoIndividual(TDataSet *ds)
{
    if (IsDataSetEmpty(ds) || !g_LoginUser.CheckLoggedIn())
        return false;
    LoadFromDataSet(ds);
    if (!QvAsk(QStringLiteral("要将 '%1' 房间转为散客房间吗？").arg(RoomNum), TqvMsgButtons::YesNo))
        return false;
    if (!IsRoomOccupied(RoomNum))
        return false;
    const TBookmark mark = ds->GetBookmark();
    Tuandui_id = 0;
    AgreementCode.clear();
    SalesMan.clear();
    JDDX = QStringLiteral("散客");
    jzDanWei.clear();
    jzStyle.clear();
    djYuan = g_LoginUser.GetOperatorIdOrName();
    bool done = false;
    try {
        const QString updateSql = GetStayUpdateSql(djlsh);
        QvTransaction([&] {
            Update(updateSql);
            TQiTaShouFei consumption;
            consumption.AssignStay(TRoomOption(*this));
            consumption.UpdateStayOwner();
            THuanFangJiLu changes;
            changes.AssignStay(*this);
            changes.MoveToTeam(0);
        });
        done = true;
    } catch (const Exception &e) {
        QvShowError(e.Message());
    }
    ds->Close();
    ds->Open();
    if (ds->BookmarkValid(mark))
        ds->GotoBookmark(mark);
    if (done)
        QvTell(QStringLiteral(" 转换完毕。  "), TqvMsgIcon::Information);
    return done;
}

void TRoomOption::SaveMemo(const QString &tableName)
{
    TqvSqlParams p;
    p.Add(QStringLiteral("strMemo"), GuestInfo.strMemo, ftString);
    g_SqlFunc->ExecSql(QStringLiteral(" update %1 set strMemo = :strMemo ").arg(tableName) +
                           QStringLiteral(" where djlsh = %1 ").arg(djlsh),
                       p);
}

void FillInHouseStays(int teamId, TqvStrItems<TRoomOption> &list)
{
    TADOQuery *q = dmtolq->AdoQuery.get();
    q->Close();
    if (teamId != 0)
        q->SQL.SetText(
            QStringLiteral(" select * from RuZhuDengJi where Tuandui_id = %1 order by RoomNum ").arg(teamId));
    else
        q->SQL.SetText(QStringLiteral(" select * from RuZhuDengJi ") +
                       QStringLiteral(" where Tuandui_id is null or Tuandui_id = 0 order by RoomNum "));
    try {
        q->Open();
        TRoomOption stay;
        for (q->First(); !q->Eof(); q->Next()) {
            stay.LoadFromDataSet(q);
            list.Add(stay.RoomNum, stay);
        }
    } catch (...) {
        q->Close();
        throw;
    }
    q->Close();
}

void ValidateStay(TDataSet *ds)
{
    TField *number = Req(ds, "djlsh");
    if (!number->AutoIncrement()) {
        if (number->AsInteger() == 0)
            throw Exception(QStringLiteral("登记流水号不能为0."));
        if (ds->State() == dsInsert && DjlshExists(number->AsInteger()))
            throw Exception(QStringLiteral("流水号已经存在，请重新点击确认按钮。"));
    }
    const QString room = Trimmed(ds, "RoomNum");
    if (room.isEmpty())
        throw Exception(QStringLiteral("房间号不能为空."));
    if (ds->State() == dsInsert && IsRoomOccupied(room))
        throw Exception(QStringLiteral(" %1 房间已经被出租，请重新选择房间。").arg(room));
    const QDateTime registered = ReadDateTime(Req(ds, "djTime"));
    if (IsZeroDate(registered))
        throw Exception(QStringLiteral("请选择登记时间。"));
    if (IsZeroDate(ReadDateTime(Req(ds, "LeaveDate"))))
        Req(ds, "LeaveDate")->SetAsDateTime(registered.addDays(1));
}
