/*
 * Moves a team record between memory and its two tables, one for teams in house and one for teams
 * checked out. A single column list drives loading, saving, parameter binding and the money format
 * of grids, so these stay in step. New teams get their number just before they are written, either
 * from the serial source or from the table's own auto-increment field. Free functions answer
 * whether a number or name is taken and how many rooms a team has, and the validation uses the
 * first two before a row is accepted.
 */
#include "hotel/UTuanDuiInfo.h"

#include "core/URecordColumns.h"
#include "core/UdmConnect.h"
#include "core/Uqvappbase.h"
#include "core/Uqvprompt.h"
#include "core/Uqvsqlfunc.h"
#include "hotel/UAgreeCustomer.h"
#include "hotel/UHotelSerials.h"
#include "hotel/UStayDbHelpers.h"
#include "hotel/UTeamSchema.h"
#include "platform/db/UDbFormat.h"

using namespace hotelstay;

namespace {

// Made from the schema constants once, for the functions below that have insert and update
// statements built for a table.
const QString kTeamInHouse = QLatin1String(teamschema::kInHouse);
const QString kTeamCheckedOut = QLatin1String(teamschema::kCheckedOut);

// The team's number as the statement's :Tuandui_id.
struct TeamIdParam : TqvSqlParams {
    // Deriving from TqvSqlParams lets a temporary of this type be passed straight to a query that
    // needs no other parameter.
    explicit TeamIdParam(int id) { Add(QStringLiteral("Tuandui_id"), id, ftInteger); }
};
namespace tuanduiinfo {

// The team's columns: texts saved as they stand, loaded and bound trimmed.
using R = TTuanDuiInfo;
using C = TRecordColumn<TTuanDuiInfo>;
namespace col = teamschema::col;
// Each accessor returns a reference to the member, so one entry serves both reading and writing. A
// new column needs its name in the schema, an entry here and a reset in Clear; a caption belongs
// in SetTuanDuiCaptions.
const C kTeamColumns[] = {
    C::Int(
        col::Tuandui_id, [](R &r) -> int & { return r.Tuandui_id; }, cfNotAutoNumber),
    C::Text(
        col::AgreementCode, [](R &r) -> QString & { return r.AgreementCode; }, cfSaveAsIs),
    C::Text(
        col::SalesMan, [](R &r) -> QString & { return r.SalesMan; }, cfSaveAsIs),
    C::Text(
        col::JDDX, [](R &r) -> QString & { return r.JDDX; }, cfSaveAsIs),
    C::Date(col::djTime, [](R &r) -> QDateTime & { return r.djTime; }),
    C::Int(col::ydNumber, [](R &r) -> int & { return r.ydNumber; }),
    C::Text(
        col::jddxPhone, [](R &r) -> QString & { return r.jddxPhone; }, cfSaveAsIs),
    C::Text(
        col::jddxEmail, [](R &r) -> QString & { return r.jddxEmail; }, cfSaveAsIs),
    C::Text(
        col::lxDanWei, [](R &r) -> QString & { return r.lxDanWei; }, cfSaveAsIs),
    C::Text(
        col::lxRen, [](R &r) -> QString & { return r.lxRen; }, cfSaveAsIs),
    C::Text(
        col::lxPhone, [](R &r) -> QString & { return r.lxPhone; }, cfSaveAsIs),
    C::Text(
        col::lxEmail, [](R &r) -> QString & { return r.lxEmail; }, cfSaveAsIs),
    C::Date(col::LeaveDate, [](R &r) -> QDateTime & { return r.LeaveDate; }),
    C::Int(col::RenShu, [](R &r) -> int & { return r.RenShu; }),
    C::Text(
        col::zsStandard, [](R &r) -> QString & { return r.zsStandard; }, cfSaveAsIs),
    C::Text(
        col::strMemo, [](R &r) -> QString & { return r.strMemo; }, cfSaveAsIs),
    C::Text(
        col::FromWhere, [](R &r) -> QString & { return r.FromWhere; }, cfSaveAsIs),
    C::Text(
        col::ToWhere, [](R &r) -> QString & { return r.ToWhere; }, cfSaveAsIs),
    C::Money(col::zsFei, [](R &r) -> double & { return r.zsFei; }),
    C::Money(col::dhFei, [](R &r) -> double & { return r.dhFei; }),
    C::Money(col::qtFei, [](R &r) -> double & { return r.qtFei; }),
    C::Money(col::hfFei, [](R &r) -> double & { return r.hfFei; }),
    C::Money(col::jzMoney, [](R &r) -> double & { return r.jzMoney; }),
    C::Money(col::YaJin, [](R &r) -> double & { return r.YaJin; }),
    C::Money(col::AgreeReward, [](R &r) -> double & { return r.AgreeReward; }),
    C::Money(col::YingBu, [](R &r) -> double & { return r.YingBu; }),
    C::Text(
        col::JieDaiRen, [](R &r) -> QString & { return r.JieDaiRen; }, cfSaveAsIs),
    C::Text(
        col::jzDanWei, [](R &r) -> QString & { return r.jzDanWei; }, cfSaveAsIs),
    C::Text(
        col::jzStyle, [](R &r) -> QString & { return r.jzStyle; }, cfSaveAsIs),
    C::Text(
        col::jzFuZeRen, [](R &r) -> QString & { return r.jzFuZeRen; }, cfSaveAsIs),
};

} // namespace tuanduiinfo
using tuanduiinfo::kTeamColumns;

} // namespace

// --- record ---------------------------------------------------------------------------------------------------

TTuanDuiInfo::TTuanDuiInfo()
{
    // Numbers and money have a defined value from the start, because Clear sets them all.
    Clear();
}

// Resets every member that the column list covers, and the settled rooms with them. A member left
// out here would carry one team's value into the next when a record is reused.
void TTuanDuiInfo::Clear()
{
    Tuandui_id = 0;
    ydNumber = 0;
    RenShu = 0;
    // Walks over the addresses of the text members so that each is emptied in place; a new text
    // member has to be added to this list.
    for (QString *s : {&AgreementCode, &SalesMan, &JDDX, &jddxPhone, &jddxEmail, &lxDanWei, &lxRen, &lxPhone, &lxEmail,
                       &zsStandard, &strMemo, &FromWhere, &ToWhere, &JieDaiRen, &jzDanWei, &jzStyle, &jzFuZeRen})
        s->clear();
    zsFei = dhFei = qtFei = hfFei = jzMoney = YaJin = AgreeReward = YingBu = 0;
    // A null QDateTime stands for no registration time.
    djTime = QDateTime();
    // One day after the zero registration time, as the day-number form has it (1.0).
    LeaveDate = QDateTime(dbfmt::DayZero().addDays(1), QTime(0, 0));
    SettledRooms.clear();
}

void TTuanDuiInfo::LoadFromDataSet(TDataSet *ds)
{
    // With an empty dataset the record keeps what it held, so a caller who wants a blank one calls
    // Clear first. SettledRooms is not a column and is untouched by a load as well.
    if (IsDataSetEmpty(ds))
        return;
    LoadColumns(kTeamColumns, *this, ds);
}

// Only fills the fields of the current row. The caller puts the dataset into insert or edit state
// before and posts afterwards, as AppendToDataSet does. The result is true whenever the call
// returns.
bool TTuanDuiInfo::SaveToDataSet(TDataSet *ds) const
{
    SaveColumns(kTeamColumns, *this, ds);
    return true;
}

// Binds the whole column list under the column names, which the generated insert and update
// statements are run with.
void TTuanDuiInfo::SetSqlParams(TqvSqlParams &p) const
{
    BindColumns(kTeamColumns, *this, p);
}

bool TTuanDuiInfo::LoadByTeamId(int id, const QString &tableName)
{
    // The id is bound as a parameter, but a table name cannot be, so it is placed in the text as
    // given. Callers pass the name of one of the two team tables.
    TqvSqlParams p;
    p.Add(QStringLiteral("Tuandui_id"), id, ftInteger);
    return ReadFirstRow(
        *NewQuery(),
        QStringLiteral(" select * from %1 ").arg(tableName) + QStringLiteral(" where Tuandui_id = :Tuandui_id "),
        [this](TDataSet *row) { LoadFromDataSet(row); }, p);
}

// True when the team already has a name that does not contain the member's. For team "Group 5" and
// member "East" it is true; for "East-Group 5" it is false, and for a blank name too, since
// AssignAgreementCustomer then takes the member's name outright.
bool TTuanDuiInfo::MemberPrefixSuggested(const TAgreeCustomer &customer) const
{
    return !JDDX.trimmed().isEmpty() && !JDDX.contains(customer.JDDX, Qt::CaseSensitive);
}

void TTuanDuiInfo::AssignAgreementCustomer(const TAgreeCustomer &customer, bool prefixName)
{
    // The agreement code and, below, the salesman are replaced even if already set, as they belong
    // to the member chosen. The contact and billing texts are only filled where empty.
    AgreementCode = customer.AgreementCode;
    if (JDDX.trimmed().isEmpty())
        JDDX = customer.JDDX;
    else if (prefixName && !JDDX.contains(customer.JDDX, Qt::CaseSensitive))
        JDDX = customer.JDDX + QStringLiteral("-") + JDDX;
    SalesMan = customer.SalesMan;
    auto fill = [](QString &own, const QString &theirs) {
        // Unlike the name above, this is tested without trimming, so a text of blanks counts as
        // filled and is kept.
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

// Opens the dataset if need be, adds one row and posts it. Afterwards Tuandui_id holds the new
// team's number in both numbering modes.
void TTuanDuiInfo::AppendToDataSet(TDataSet *ds)
{
    if (!ds->Active())
        ds->Open();
    ds->Append();
    // Without auto-increment the number must be drawn before SaveToDataSet, which copies it into
    // the row.
    if (!Req(ds, "Tuandui_id")->AutoIncrement())
        Tuandui_id = NextHotelSerial(THotelSerial::TeamId);
    SaveToDataSet(ds);
    ds->Post();
    // An auto-increment number is read back only after Post, when the row has been written.
    if (Req(ds, "Tuandui_id")->AutoIncrement())
        Tuandui_id = Req(ds, "Tuandui_id")->AsInteger();
}

void TTuanDuiInfo::Insert(const QString &insertSql)
{
    // Replaces whatever number the record had, and has to come before the binding so that the new
    // one reaches the statement. The record keeps that number even if the insert throws.
    Tuandui_id = NextHotelSerial(THotelSerial::TeamId);
    TqvSqlParams p;
    SetSqlParams(p);
    g_SqlFunc->ExecSql(insertSql, p);
}

// Updates the memo alone, so the other columns of the row stay as they are stored whatever this
// record holds. It works on either team table, as named by the caller.
void TTuanDuiInfo::SaveMemo(const QString &tableName)
{
    TqvSqlParams p;
    p.Add(QStringLiteral("strMemo"), strMemo, ftString);
    p.Add(QStringLiteral("Tuandui_id"), Tuandui_id, ftInteger);
    g_SqlFunc->ExecSql(QStringLiteral(" Update %1 Set ").arg(tableName) + QStringLiteral(" strMemo = :strMemo     ") +
                           QStringLiteral(" where Tuandui_id = :Tuandui_id "),
                       p);
}

// The in-house row goes only when no room in house still refers to the team. The checked-out
// record is not touched.
void TTuanDuiInfo::DeleteIfNoRooms()
{
    if (CountTeamInHouseRooms(Tuandui_id) != 0)
        return;
    g_SqlFunc->ExecSql(QStringLiteral(" delete from TuanDuiHuiYiDengJi ") +
                           QStringLiteral(" where Tuandui_id = :Tuandui_id "),
                       TeamIdParam(Tuandui_id));
}

// --- team check-out -------------------------------------------------------------------------------------------

void TTuanDuiInfo::ReplaceCheckOutRecord(const QString &insertSql)
{
    // Deleting first leaves one checked-out row per team, so when a team is settled again the new
    // totals take the place of the earlier ones. No transaction is opened here: the caller must
    // hold one, or a failed insert would leave the old record gone.
    g_SqlFunc->ExecSql(QStringLiteral(" delete from TuanDuiHuiYiJieZhangJiLu where Tuandui_id = :Tuandui_id "),
                       TeamIdParam(Tuandui_id));
    TqvSqlParams p;
    SetSqlParams(p);
    g_SqlFunc->ExecSql(insertSql, p);
}

// --- free operations --------------------------------------------------------------------------------------------

int NextTeamId()
{
    // On a server back end a stored function supplies the highest number; otherwise two queries
    // find it.
    if (ServerBackEnd())
        return CallStoredFunction(QStringLiteral("qvGetMaxTeamId"), QStringLiteral("@nMaxTeamId")) + 1;
    const int inHouse = g_SqlFunc->QueryInt(QStringLiteral(" select Max(Tuandui_id) as ndj from TuanDuiHuiYiDengJi "));
    const int checkedOut =
        g_SqlFunc->QueryInt(QStringLiteral(" select Max(Tuandui_id) as njz from TuanDuiHuiYiJieZhangJiLu "));
    // Both tables count, so the number of a team already checked out is not given out again. With
    // 7 the highest in house and 12 the highest checked out, the result is 13. Nothing is reserved
    // by asking.
    return qMax(inHouse, checkedOut) + 1;
}

// Looks at teams in house only; TeamIdInUse also covers those checked out.
bool TeamExists(int id)
{
    return g_SqlFunc->QueryInt(QStringLiteral(" select count(Tuandui_id) as cnt from TuanDuiHuiYiDengJi ") +
                                   QStringLiteral(" where  Tuandui_id = :Tuandui_id "),
                               TeamIdParam(id)) > 0;
}

bool TeamIdInUse(int id)
{
    // The second query runs only when the number is not found in house.
    return TeamExists(id) ||
           g_SqlFunc->QueryInt(QStringLiteral(" select count(Tuandui_id) as cnt from TuanDuiHuiYiJieZhangJiLu ") +
                                   QStringLiteral(" where  Tuandui_id = :Tuandui_id "),
                               TeamIdParam(id)) > 0;
}

// DeleteIfNoRooms relies on this being 0 before it removes a team.
int CountTeamInHouseRooms(int id)
{
    if (ServerBackEnd())
        return CallStoredFunction(QStringLiteral("qvGetTuanduiZzCount"), QString(), QStringLiteral("@nTuandui_Id"), id);
    // In SQL, count over a column skips nulls, so a row without a RoomNum is not counted here.
    return g_SqlFunc->QueryInt(QStringLiteral(" select count(RoomNum) as wjzcnt from RuZhuDengJi  ") +
                                   QStringLiteral(" where Tuandui_id = :Tuandui_id "),
                               TeamIdParam(id));
}

// RecomputeTeam uses this to decide whether the team's checked-out row gets the new totals.
int CountTeamCheckedOutRooms(int id)
{
    if (ServerBackEnd())
        return CallStoredFunction(QStringLiteral("qvGetTuanduiJzCount"), QString(), QStringLiteral("@nTuandui_Id"), id);
    return g_SqlFunc->QueryInt(QStringLiteral(" select count(RoomNum) as jzcnt from LvKeJieZhangJiLu  ") +
                                   QStringLiteral(" where Tuandui_id = :Tuandui_id "),
                               TeamIdParam(id));
}

bool TeamNameExists(const QString &name)
{
    // The SQL trims the stored name but the argument is bound as given, so callers pass it
    // trimmed, as ValidateTeam does. Only teams in house are compared, so the name of a
    // checked-out team may be used again.
    TqvSqlParams p;
    p.Add(QStringLiteral("JDDX"), name, ftString);
    return g_SqlFunc->QueryInt(QStringLiteral(" select count(Tuandui_id) as Cnt   ") +
                                   QStringLiteral(" from  TuanDuiHuiYiDengJi          ") +
                                   QStringLiteral(" where LTrim(RTrim(JDDX)) = :JDDX  "),
                               p) > 0;
}

QString GetTeamInsertSql()
{
    // The parameters of this statement are supplied by SetSqlParams, as Insert does.
    return dmConnect->BuildInsertSql(kTeamInHouse);
}

QString GetCheckedOutTeamInsertSql()
{
    return dmConnect->BuildInsertSql(kTeamCheckedOut);
}

QString GetTeamUpdateSql()
{
    // The condition is added here; without it the update would reach every team in the table.
    return dmConnect->BuildUpdateSql(kTeamInHouse) + QStringLiteral(" where Tuandui_id = :Tuandui_id ");
}

QString GetCheckedOutTeamUpdateSql()
{
    return dmConnect->BuildUpdateSql(kTeamCheckedOut) + QStringLiteral(" where Tuandui_id = :Tuandui_id ");
}

// Expects a dataset with all the team columns, since each is fetched with Req; only Id is
// optional.
void SetTuanDuiCaptions(TDataSet *ds)
{
    for (int i = 0; i < ds->FieldCount(); ++i)
        ds->Fields()[i]->SetDisplayWidth(15);
    // The captions are UTF-8 literals, hence the fromUtf8 below.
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
    // Picks money columns by their kind in the column list, so a newly listed money column gets
    // the currency format without a change here.
    for (const auto &c : kTeamColumns)
        if (c.kind == TColumnKind::Money)
            Req(ds, c.name)->OnGetText = &TdmConnect::CurrencyGetText;
    Req(ds, "RenShu")->OnGetText = &TdmConnect::IntegerGetText;
    if (TField *id = Opt(ds, "Id"))
        id->SetVisible(false);
    Req(ds, "ydNumber")->SetVisible(false);
    Req(ds, "zsStandard")->SetVisible(false);
    TField *reward = Req(ds, "AgreeReward");
    // Decided from the row that is current at the time of the call, so the column does not follow
    // when the user moves to another row. It is hidden for an empty dataset or an amount of 0.
    reward->SetVisible(!IsDataSetEmpty(ds) && reward->AsCurrency() > 0);
    Req(ds, "Tuandui_id")->SetAlignment(taLeftJustify);
    Req(ds, "RenShu")->SetAlignment(taLeftJustify);
}

// Refuses a row by throwing, with the message meant for the user; returning normally means it is
// accepted. The number is checked before the name.
void ValidateTeam(TDataSet *ds)
{
    const TDataSetState state = ds->State();
    TField *id = Req(ds, "Tuandui_id");
    // With auto-increment the number does not exist before the row is written, so there is nothing
    // to check yet.
    if (!id->AutoIncrement()) {
        if (id->AsInteger() == 0)
            throw Exception(QStringLiteral("团队编号没有被赋值."));
        // A new team is checked against both tables, so it cannot take the number of a team that
        // has checked out.
        if (state == dsInsert && TeamIdInUse(id->AsInteger()))
            throw Exception(QStringLiteral("团队编号已经存在，请再确认一次。"));
        if (state == dsEdit && id->AsInteger() != id->OldValue().toInt() && TeamExists(id->AsInteger()))
            throw Exception(QStringLiteral("团队编号不允许被修改."));
    }
    const QString name = Trimmed(ds, "JDDX");
    if (name.isEmpty())
        throw Exception(QStringLiteral("接待对象的名称没有被赋值."));
    // Compared after trimming and as a whole, so a longer name that merely contains the reserved
    // word is accepted.
    if (name.compare(QStringLiteral("散客"), Qt::CaseInsensitive) == 0)
        throw Exception(QStringLiteral("名称 \"散客\" 由酒店管理系统保留使用, 请在名称上稍作区分。"));
    // On an edit the name is looked up only if it was changed, because TeamNameExists would
    // otherwise find the team's own row and refuse every save.
    const bool checkName =
        state == dsInsert || (state == dsEdit && Req(ds, "JDDX")->AsString() != Req(ds, "JDDX")->OldValue().toString());
    if (checkName && TeamNameExists(name))
        throw Exception(QStringLiteral("接待对象 %1 已经存在，如果确有相同名称的多个团队入住，").arg(name) +
                        QStringLiteral("请在名称上稍作区分，比如加入团队负责人或领队的名字") +
                        QStringLiteral("等便于随队旅客识别的名称。 "));
}
