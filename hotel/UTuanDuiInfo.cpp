#include "hotel/UTuanDuiInfo.h"

#include "hotel/UAgreeCustomer.h"
#include "hotel/UAgreeReward.h"
#include "platform/db/UDbFormat.h"
#include "hotel/UFangJianInfo.h"
#include "hotel/UHotelProgress.h"
#include "hotel/UHotelSerials.h"
#include "hotel/UQiTaShouFei.h"
#include "hotel/URoomOption.h"
#include "hotel/UStayDbHelpers.h"
#include "hotel/UYaJinOption.h"
#include "hotel/UYuDingInfo.h"
#include "core/UdmConnect.h"
#include "hotel/Udmtolq.h"
#include "core/Uqvappbase.h"
#include "core/Uqvprompt.h"
#include "core/Uqvsqlfunc.h"

using namespace hotelstay;

namespace {

const QString kTeamInHouse = QStringLiteral("TuanDuiHuiYiDengJi");
const QString kTeamCheckedOut = QStringLiteral("TuanDuiHuiYiJieZhangJiLu");

bool ServerBackEnd()
{
    return g_App && g_App->HasRunOpt(roSqlServer);
}

// Calls a stored function of the server back end through the connection module's component.
int CallStoredFunction(const QString &procedure, const QString &outName, const QString &inName = QString(),
                       int inValue = 0)
{
    TADOStoredProc *sp = dmConnect->AdoStoredProc.get();
    sp->Close();
    sp->SetProcedureName(procedure);
    sp->Parameters.Clear();
    sp->Parameters.CreateParameter(QStringLiteral("@return_value"), ftInteger, pdReturnValue, 0, 0);
    if (!outName.isEmpty())
        sp->Parameters.CreateParameter(outName, ftInteger, pdOutput, 0, 0);
    if (!inName.isEmpty())
        sp->Parameters.CreateParameter(inName, ftInteger, pdInput, 0, inValue);
    sp->ExecProc();
    const int value =
        sp->Parameters.ParamByName(outName.isEmpty() ? QStringLiteral("@return_value") : outName)->AsInteger();
    sp->Close();
    return value;
}

const char *const kMoneyFields[] = {"zsFei", "dhFei", "qtFei", "hfFei", "jzMoney", "YaJin", "AgreeReward", "YingBu"};

} // namespace

// --- record ---------------------------------------------------------------------------------------------------

TTuanDuiInfo::TTuanDuiInfo()
{
    Clear();
}

void TTuanDuiInfo::Clear()
{
    Tuandui_id = 0;
    ydNumber = 0;
    RenShu = 0;
    for (QString *s : {&AgreementCode, &SalesMan, &JDDX, &jddxPhone, &jddxEmail, &lxDanWei, &lxRen, &lxPhone, &lxEmail,
                       &zsStandard, &strMemo, &FromWhere, &ToWhere, &JieDaiRen, &jzDanWei, &jzStyle, &jzFuZeRen})
        s->clear();
    zsFei = dhFei = qtFei = hfFei = jzMoney = YaJin = AgreeReward = YingBu = 0;
    djTime = QDateTime();
    // One day after the zero registration time, as the day-number form has it (1.0).
    LeaveDate = QDateTime(dbfmt::DayZero().addDays(1), QTime(0, 0));
}

void TTuanDuiInfo::LoadFromDataSet(TDataSet *ds)
{
    if (IsDataSetEmpty(ds))
        return;
    Tuandui_id = Req(ds, "Tuandui_id")->AsInteger();
    AgreementCode = Trimmed(ds, "AgreementCode");
    SalesMan = Trimmed(ds, "SalesMan");
    JDDX = Trimmed(ds, "JDDX");
    djTime = ReadDateTime(Req(ds, "djTime"));
    ydNumber = Req(ds, "ydNumber")->AsInteger();
    jddxPhone = Trimmed(ds, "jddxPhone");
    jddxEmail = Trimmed(ds, "jddxEmail");
    lxDanWei = Trimmed(ds, "lxDanWei");
    lxRen = Trimmed(ds, "lxRen");
    lxPhone = Trimmed(ds, "lxPhone");
    lxEmail = Trimmed(ds, "lxEmail");
    LeaveDate = ReadDateTime(Req(ds, "LeaveDate"));
    RenShu = Req(ds, "RenShu")->AsInteger();
    zsStandard = Trimmed(ds, "zsStandard");
    strMemo = Trimmed(ds, "strMemo");
    FromWhere = Trimmed(ds, "FromWhere");
    ToWhere = Trimmed(ds, "ToWhere");
    zsFei = Req(ds, "zsFei")->AsCurrency();
    dhFei = Req(ds, "dhFei")->AsCurrency();
    qtFei = Req(ds, "qtFei")->AsCurrency();
    hfFei = Req(ds, "hfFei")->AsCurrency();
    jzMoney = Req(ds, "jzMoney")->AsCurrency();
    YaJin = Req(ds, "YaJin")->AsCurrency();
    AgreeReward = Req(ds, "AgreeReward")->AsCurrency();
    YingBu = Req(ds, "YingBu")->AsCurrency();
    JieDaiRen = Trimmed(ds, "JieDaiRen");
    jzDanWei = Trimmed(ds, "jzDanWei");
    jzStyle = Trimmed(ds, "jzStyle");
    jzFuZeRen = Trimmed(ds, "jzFuZeRen");
}

bool TTuanDuiInfo::SaveToDataSet(TDataSet *ds) const
{
    TField *id = Req(ds, "Tuandui_id");
    if (!id->AutoIncrement())
        id->SetAsInteger(Tuandui_id);
    Req(ds, "AgreementCode")->SetAsString(AgreementCode);
    Req(ds, "SalesMan")->SetAsString(SalesMan);
    Req(ds, "JDDX")->SetAsString(JDDX);
    WriteDateTime(Req(ds, "djTime"), djTime);
    Req(ds, "ydNumber")->SetAsInteger(ydNumber);
    Req(ds, "jddxPhone")->SetAsString(jddxPhone);
    Req(ds, "jddxEmail")->SetAsString(jddxEmail);
    Req(ds, "lxDanWei")->SetAsString(lxDanWei);
    Req(ds, "lxRen")->SetAsString(lxRen);
    Req(ds, "lxPhone")->SetAsString(lxPhone);
    Req(ds, "lxEmail")->SetAsString(lxEmail);
    WriteDateTime(Req(ds, "LeaveDate"), LeaveDate);
    Req(ds, "RenShu")->SetAsInteger(RenShu);
    Req(ds, "zsStandard")->SetAsString(zsStandard);
    Req(ds, "strMemo")->SetAsString(strMemo);
    Req(ds, "FromWhere")->SetAsString(FromWhere);
    Req(ds, "ToWhere")->SetAsString(ToWhere);
    Req(ds, "zsFei")->SetAsCurrency(zsFei);
    Req(ds, "dhFei")->SetAsCurrency(dhFei);
    Req(ds, "qtFei")->SetAsCurrency(qtFei);
    Req(ds, "hfFei")->SetAsCurrency(hfFei);
    Req(ds, "jzMoney")->SetAsCurrency(jzMoney);
    Req(ds, "YaJin")->SetAsCurrency(YaJin);
    Req(ds, "AgreeReward")->SetAsCurrency(AgreeReward);
    Req(ds, "YingBu")->SetAsCurrency(YingBu);
    Req(ds, "JieDaiRen")->SetAsString(JieDaiRen);
    Req(ds, "jzDanWei")->SetAsString(jzDanWei);
    Req(ds, "jzStyle")->SetAsString(jzStyle);
    Req(ds, "jzFuZeRen")->SetAsString(jzFuZeRen);
    return true;
}

void TTuanDuiInfo::SetSqlParams(TqvSqlParams &p) const
{
    auto text = [&p](const char *name, const QString &value) { p.Add(QLatin1String(name), value.trimmed(), ftString); };
    auto date = [&p](const char *name, const QDateTime &value) {
        p.Add(QLatin1String(name), value.isValid() ? QVariant(value) : QVariant(), ftDateTime);
    };
    p.Add(QStringLiteral("Tuandui_id"), Tuandui_id, ftInteger);
    text("AgreementCode", AgreementCode);
    text("SalesMan", SalesMan);
    text("JDDX", JDDX);
    date("djTime", djTime);
    p.Add(QStringLiteral("ydNumber"), ydNumber, ftInteger);
    text("jddxPhone", jddxPhone);
    text("jddxEmail", jddxEmail);
    text("lxDanWei", lxDanWei);
    text("lxRen", lxRen);
    text("lxPhone", lxPhone);
    text("lxEmail", lxEmail);
    date("LeaveDate", LeaveDate);
    p.Add(QStringLiteral("RenShu"), RenShu, ftInteger);
    text("zsStandard", zsStandard);
    text("strMemo", strMemo);
    text("FromWhere", FromWhere);
    text("ToWhere", ToWhere);
    const double money[] = {zsFei, dhFei, qtFei, hfFei, jzMoney, YaJin, AgreeReward, YingBu};
    for (int i = 0; i < 8; ++i)
        p.Add(QLatin1String(kMoneyFields[i]), money[i], ftCurrency);
    text("JieDaiRen", JieDaiRen);
    text("jzDanWei", jzDanWei);
    text("jzStyle", jzStyle);
    text("jzFuZeRen", jzFuZeRen);
}

bool TTuanDuiInfo::LoadByTeamId(int id, const QString &tableName)
{
    return ReadFirstRow(*dmtolq->AdoQuery,
                        QStringLiteral(" select * from %1 ").arg(tableName) +
                            QStringLiteral(" where Tuandui_id = %1 ").arg(id),
                        [this](TDataSet *row) { LoadFromDataSet(row); });
}

void TTuanDuiInfo::AssignAgreementCustomer(const TAgreeCustomer &customer)
{
    AgreementCode = customer.AgreementCode;
    if (JDDX.trimmed().isEmpty())
        JDDX = customer.JDDX;
    if (!JDDX.contains(customer.JDDX, Qt::CaseSensitive) &&
        QvAsk(QStringLiteral("建议在接待对象名称里前缀会员名称，便于识别会员团队，") +
                  QStringLiteral("\r\n\r\n是否前缀会员名称？"),
              TqvMsgButtons::YesNo))
        JDDX = customer.JDDX + QStringLiteral("-") + JDDX;
    SalesMan = customer.SalesMan;
    auto fill = [](QString &own, const QString &theirs) {
        if (own.isEmpty())
            own = theirs;
    };
    fill(jddxPhone, customer.jddxPhone);
    fill(jddxEmail, customer.jddxEmail);
    fill(lxDanWei, customer.lxDanWei);
    fill(lxRen, customer.lxRen);
    fill(lxPhone, customer.lxPhone);
    fill(lxEmail, customer.lxEmail);
    fill(JieDaiRen, customer.JieDaiRen);
    fill(jzDanWei, customer.jzDanWei);
    fill(jzFuZeRen, customer.jzFuZeRen);
    fill(strMemo, customer.strMemo);
}

void TTuanDuiInfo::AssignReservation(const TYuDingInfo &r)
{
    AgreementCode = r.AgreementCode;
    SalesMan = r.SalesMan;
    JDDX = r.JDDX;
    jddxPhone = r.jddxPhone;
    jddxEmail = r.jddxEmail;
    lxDanWei = r.lxDanWei;
    lxRen = r.lxRen;
    lxPhone = r.lxPhone;
    lxEmail = r.lxEmail;
    LeaveDate = r.LeaveDate;
    RenShu = r.RenShu;
    zsStandard = r.zsStandard;
    FromWhere = r.FromWhere;
    ToWhere = r.ToWhere;
    JieDaiRen = r.JieDaiRen;
    jzDanWei = r.jzDanWei;
    jzStyle = r.jzStyle;
    strMemo = r.strMemo;
    ydNumber = r.ydNumber;
    djTime = r.ydTime;
    jzFuZeRen = r.JieZhangRen;
    YaJin = r.PrePay;
}

void TTuanDuiInfo::AppendToDataSet(TDataSet *ds)
{
    if (!ds->Active())
        ds->Open();
    ds->Append();
    if (!Req(ds, "Tuandui_id")->AutoIncrement())
        Tuandui_id = NextHotelSerial(THotelSerial::TeamId);
    SaveToDataSet(ds);
    ds->Post();
    if (Req(ds, "Tuandui_id")->AutoIncrement())
        Tuandui_id = Req(ds, "Tuandui_id")->AsInteger();
}

void TTuanDuiInfo::Insert(const QString &insertSql)
{
    Tuandui_id = NextHotelSerial(THotelSerial::TeamId);
    TqvSqlParams p;
    SetSqlParams(p);
    g_SqlFunc->ExecSql(insertSql, p);
}

void TTuanDuiInfo::SaveAndPropagate()
{
    const QString teamUpdate = GetTeamUpdateSql(Tuandui_id);
    const QString checkedOutUpdate = GetCheckedOutTeamUpdateSql(Tuandui_id);
    TqvItems<TRoomOption> stays;
    FillTeamStays(QStringLiteral("RuZhuDengJi"), Tuandui_id, stays);
    TqvSqlParams p;
    SetSqlParams(p);
    const QString stayColumns = QStringLiteral(" set JDDX = :JDDX , AgreementCode = :AgreementCode , ") +
                                QStringLiteral("     SalesMan = :SalesMan , LeaveDate = :LeaveDate , ") +
                                QStringLiteral("     jzStyle = :jzStyle , jzDanWei = :jzDanWei ") +
                                QStringLiteral(" where Tuandui_id = %1 ").arg(Tuandui_id);
    try {
        QvTransaction([&] {
            g_SqlFunc->ExecSql(teamUpdate, p);
            g_SqlFunc->ExecSql(checkedOutUpdate, p);
            g_SqlFunc->ExecSql(QStringLiteral(" update RuZhuDengJi ") + stayColumns, p);
            g_SqlFunc->ExecSql(QStringLiteral(" update LvKeJieZhangJiLu ") + stayColumns, p);
            TQiTaShouFei consumption;
            consumption.RenameTeam(*this);
            TYaJinOption deposit;
            deposit.RenameTeam(*this);
            for (int i = 0; i < stays.Count(); ++i) {
                TRoomOption *stay = stays.GetItem(i);
                stay->AssignTeam(*this);
                SetRoomCurrentStay(*stay);
            }
        });
    } catch (const Exception &e) {
        throw Exception(e.Message());
    }
}

void TTuanDuiInfo::SaveMemo(const QString &tableName)
{
    TqvSqlParams p;
    p.Add(QStringLiteral("strMemo"), strMemo, ftString);
    g_SqlFunc->ExecSql(QStringLiteral(" Update %1 Set ").arg(tableName) + QStringLiteral(" strMemo = :strMemo     ") +
                           QStringLiteral(" where Tuandui_id = %1 ").arg(Tuandui_id),
                       p);
}

void TTuanDuiInfo::DeleteIfNoRooms()
{
    if (CountTeamInHouseRooms(Tuandui_id) != 0)
        return;
    g_SqlFunc->ExecSql(QStringLiteral(" delete from TuanDuiHuiYiDengJi ") +
                       QStringLiteral(" where Tuandui_id = %1 ").arg(Tuandui_id));
}

// --- team check-out -------------------------------------------------------------------------------------------

void TTuanDuiInfo::ReplaceCheckOutRecord(const QString &insertSql)
{
    g_SqlFunc->ExecSql(QStringLiteral(" delete from TuanDuiHuiYiJieZhangJiLu where Tuandui_id = %1 ").arg(Tuandui_id));
    TqvSqlParams p;
    SetSqlParams(p);
    g_SqlFunc->ExecSql(insertSql, p);
}

void TTuanDuiInfo::CheckOutRooms(const TqvStrItems<TRoomOption> &rooms)
{
    auto progress = OpenHotelProgress(1, rooms.Count(), false);
    TADOConnection *conn = dmConnect->ADOConnection.get();
    int level = 0;
    try {
        const QString stayInsert = GetCheckOutInsertSql();
        const QString teamInsert = GetCheckedOutTeamInsertSql();
        const int stateAfter = GetFangTaiAfterJieZhang();
        level = conn->BeginTrans();
        ReplaceCheckOutRecord(teamInsert);
        TRoomOption stay;
        for (int i = 0; i < rooms.Count(); ++i) {
            stay = *rooms.GetItem(i);
            progress->Step(QStringLiteral("%1 房间正在结帐，请稍候...").arg(stay.RoomNum), 1);
            stay.MoveToCheckedOut(stayInsert, stateAfter);
        }
        if (rooms.Count() > 0)
            stay.ApplyJzStyle();
        if (CountTeamInHouseRooms(Tuandui_id) == 0) {
            TAgreeReward reward;
            reward.AssignTeam(*this);
            reward.SetTeamAuditState(0, 2, 3);
            DeleteIfNoRooms();
        }
        conn->CommitTrans();
    } catch (const Exception &e) {
        progress.reset();
        if (level > 0 && conn->TransactionLevel() >= level) {
            try {
                conn->RollbackTrans();
            } catch (const Exception &) {
            }
        }
        throw Exception(e.Message() + QStringLiteral("\r\n\r\n请稍后再试一次。"));
    }
}

// --- free operations --------------------------------------------------------------------------------------------

int NextTeamId()
{
    if (ServerBackEnd())
        return CallStoredFunction(QStringLiteral("qvGetMaxTeamId"), QStringLiteral("@nMaxTeamId")) + 1;
    const int inHouse = g_SqlFunc->QueryInt(QStringLiteral(" select Max(Tuandui_id) as ndj from TuanDuiHuiYiDengJi "));
    const int checkedOut =
        g_SqlFunc->QueryInt(QStringLiteral(" select Max(Tuandui_id) as njz from TuanDuiHuiYiJieZhangJiLu "));
    return qMax(inHouse, checkedOut) + 1;
}

bool TeamExists(int id)
{
    return g_SqlFunc->QueryInt(QStringLiteral(" select count(Tuandui_id) as cnt from TuanDuiHuiYiDengJi ") +
                               QStringLiteral(" where  Tuandui_id = %1 ").arg(id)) > 0;
}

bool TeamIdInUse(int id)
{
    return TeamExists(id) ||
           g_SqlFunc->QueryInt(QStringLiteral(" select count(Tuandui_id) as cnt from TuanDuiHuiYiJieZhangJiLu ") +
                               QStringLiteral(" where  Tuandui_id = %1 ").arg(id)) > 0;
}

int CountTeamInHouseRooms(int id)
{
    if (ServerBackEnd())
        return CallStoredFunction(QStringLiteral("qvGetTuanduiZzCount"), QString(), QStringLiteral("@nTuandui_Id"), id);
    return g_SqlFunc->QueryInt(QStringLiteral(" select count(RoomNum) as wjzcnt from RuZhuDengJi  ") +
                               QStringLiteral(" where Tuandui_id = %1 ").arg(id));
}

int CountTeamCheckedOutRooms(int id)
{
    if (ServerBackEnd())
        return CallStoredFunction(QStringLiteral("qvGetTuanduiJzCount"), QString(), QStringLiteral("@nTuandui_Id"), id);
    return g_SqlFunc->QueryInt(QStringLiteral(" select count(RoomNum) as jzcnt from LvKeJieZhangJiLu  ") +
                               QStringLiteral(" where Tuandui_id = %1 ").arg(id));
}

void FillTeamStays(const QString &stayTableName, int id, TqvItems<TRoomOption> &list)
{
    TADOQuery *q = dmtolq->AdoQuery.get();
    q->Close();
    q->SQL.SetText(QStringLiteral(" select * from %1  where Tuandui_id = %2 ").arg(stayTableName).arg(id));
    try {
        q->Open();
        TRoomOption stay;
        for (q->First(); !q->Eof(); q->Next()) {
            stay.LoadFromDataSet(q);
            list.Add(stay);
        }
    } catch (...) {
        q->Close();
        throw;
    }
    q->Close();
}

bool TeamNameExists(const QString &name)
{
    TqvSqlParams p;
    p.Add(QStringLiteral("JDDX"), name, ftString);
    return g_SqlFunc->QueryInt(QStringLiteral(" select count(Tuandui_id) as Cnt   ") +
                                   QStringLiteral(" from  TuanDuiHuiYiDengJi          ") +
                                   QStringLiteral(" where LTrim(RTrim(JDDX)) = :JDDX  "),
                               p) > 0;
}

QString GetTeamInsertSql()
{
    return dmConnect->BuildInsertSql(kTeamInHouse);
}

QString GetCheckedOutTeamInsertSql()
{
    return dmConnect->BuildInsertSql(kTeamCheckedOut);
}

QString GetTeamUpdateSql(int id)
{
    return dmConnect->BuildUpdateSql(kTeamInHouse) + QStringLiteral(" where Tuandui_id = %1 ").arg(id);
}

QString GetCheckedOutTeamUpdateSql(int id)
{
    return dmConnect->BuildUpdateSql(kTeamCheckedOut) + QStringLiteral(" where Tuandui_id = %1 ").arg(id);
}

void SetTuanDuiCaptions(TDataSet *ds)
{
    for (int i = 0; i < ds->FieldCount(); ++i)
        ds->Fields()[i]->SetDisplayWidth(15);
    const std::pair<const char *, const char *> labels[] = {{"Tuandui_id", "团队编号"},
                                                            {"AgreementCode", "会员.协议"},
                                                            {"SalesMan", "销售员"},
                                                            {"JDDX", "接待对象"},
                                                            {"djTime", "登记时间"},
                                                            {"ydNumber", "预订编号"},
                                                            {"jddxPhone", "接待对象电话"},
                                                            {"jddxEmail", "接待对象Email"},
                                                            {"lxDanWei", "联系单位"},
                                                            {"lxRen", "联系人"},
                                                            {"lxPhone", "联系电话"},
                                                            {"lxEmail", "联系Email"},
                                                            {"LeaveDate", "预计离店"},
                                                            {"RenShu", "人数"},
                                                            {"zsStandard", "住宿标准"},
                                                            {"strMemo", "备注"},
                                                            {"FromWhere", "何处来"},
                                                            {"ToWhere", "前往地点"},
                                                            {"zsFei", "住宿费合计"},
                                                            {"dhFei", "电话费合计"},
                                                            {"qtFei", "其它消费合计"},
                                                            {"hfFei", "换房费合计"},
                                                            {"jzMoney", "结帐金额合计"},
                                                            {"YaJin", "押金合计"},
                                                            {"AgreeReward", "已审核返点金额"},
                                                            {"YingBu", "应补金额合计"},
                                                            {"JieDaiRen", "总台接待人"},
                                                            {"jzDanWei", "结帐单位"},
                                                            {"jzStyle", "结帐方式"},
                                                            {"jzFuZeRen", "团队负责人或结帐人"}};
    for (const auto &l : labels)
        Req(ds, l.first)->SetDisplayLabel(QString::fromUtf8(l.second));
    for (const char *name : kMoneyFields)
        Req(ds, name)->OnGetText = &TdmConnect::CurrencyGetText;
    Req(ds, "RenShu")->OnGetText = &TdmConnect::IntegerGetText;
    if (TField *id = Opt(ds, "Id"))
        id->SetVisible(false);
    Req(ds, "ydNumber")->SetVisible(false);
    Req(ds, "zsStandard")->SetVisible(false);
    TField *reward = Req(ds, "AgreeReward");
    reward->SetVisible(!IsDataSetEmpty(ds) && reward->AsCurrency() > 0);
    Req(ds, "Tuandui_id")->SetAlignment(taLeftJustify);
    Req(ds, "RenShu")->SetAlignment(taLeftJustify);
}

void ValidateTeam(TDataSet *ds)
{
    const TDataSetState state = ds->State();
    TField *id = Req(ds, "Tuandui_id");
    if (!id->AutoIncrement()) {
        if (id->AsInteger() == 0)
            throw Exception(QStringLiteral("团队编号没有被赋值."));
        if (state == dsInsert && TeamIdInUse(id->AsInteger()))
            throw Exception(QStringLiteral("团队编号已经存在，请再确认一次。"));
        if (state == dsEdit && id->AsInteger() != id->OldValue().toInt() && TeamExists(id->AsInteger()))
            throw Exception(QStringLiteral("团队编号不允许被修改."));
    }
    const QString name = Trimmed(ds, "JDDX");
    if (name.isEmpty())
        throw Exception(QStringLiteral("接待对象的名称没有被赋值."));
    if (name.compare(QStringLiteral("散客"), Qt::CaseInsensitive) == 0)
        throw Exception(QStringLiteral("名称 \"散客\" 由酒店管理系统保留使用, 请在名称上稍作区分。"));
    const bool checkName =
        state == dsInsert || (state == dsEdit && Req(ds, "JDDX")->AsString() != Req(ds, "JDDX")->OldValue().toString());
    if (checkName && TeamNameExists(name))
        throw Exception(QStringLiteral("接待对象 %1 已经存在，如果确有相同名称的多个团队入住，").arg(name) +
                        QStringLiteral("请在名称上稍作区分，比如加入团队负责人或领队的名字") +
                        QStringLiteral("等便于随队旅客识别的名称。 "));
}
