/*
 * Keeps the deposits that guests and teams pay at the desk, the payment styles they are paid with,
 * and the sums by style. A deposit row belongs either to a stay (Tuandui_id 0) or to a team
 * (Tuandui_id above 0), and that choice decides which row is locked, which total is rewritten and
 * which list is shown. An entry goes through checks, then a lock on the owner's row, then the
 * insert, then a fresh sum written to the owner, all inside one transaction. InsertInHouse opens
 * that transaction itself, while Insert relies on its caller for it. The style rows are shown in
 * the order of their Id, and their mode fixes the sign a deposit must have.
 */
#include "hotel/UYaJinOption.h"

#include "core/ULoginUser.h"
#include "core/UdmConnect.h"
#include "core/UqvRefusal.h"
#include "core/Uqvcommonfunc.h"
#include "core/Uqvsqlfunc.h"
#include "hotel/URoomOption.h"
#include "hotel/UStayDbHelpers.h"
#include "hotel/UTuanDuiInfo.h"

#include "core/URecordColumns.h"
#include "hotel/UStaySchema.h"
#include "platform/db/UADODataSet.h"

#include <cmath>

namespace {

// The deposit style's columns: the name is read and written as it stands; the key is never written.
const TRecordColumn<TYaJinStyle> kStyleColumns[] = {
    TRecordColumn<TYaJinStyle>::Int(
        stayschema::depositstylecol::Id, [](TYaJinStyle &r) -> int & { return r.Id; }, cfOptional | cfNoSave),
    TRecordColumn<TYaJinStyle>::Text(
        stayschema::depositstylecol::PayStyle, [](TYaJinStyle &r) -> QString & { return r.PayStyle; },
        cfLoadAsIs | cfTextAsIs),
    TRecordColumn<TYaJinStyle>::Int(stayschema::depositstylecol::YaJinOpMode,
                                    [](TYaJinStyle &r) -> int & { return r.YaJinOpMode; }),
};

namespace yajinoption {

// The deposit's columns: texts are bound as they stand, the style's name is also read as it stands.
using R = TYaJinOption;
using C = TRecordColumn<TYaJinOption>;
namespace col = stayschema::depositcol;
// The row's own Id is not among these columns, so it is never bound; Insert gets it back from the
// database after the row is written.
const C kDepositColumns[] = {
    C::Int(col::djlsh, [](R &r) -> int & { return r.djlsh; }),
    C::Text(
        col::RoomNum, [](R &r) -> QString & { return r.RoomNum; }, cfBindAsIs),
    C::Int(col::Tuandui_id, [](R &r) -> int & { return r.Tuandui_id; }),
    C::Text(
        col::JDDX, [](R &r) -> QString & { return r.JDDX; }, cfBindAsIs),
    C::Money(col::YaJin, [](R &r) -> double & { return r.YaJin; }),
    C::Text(
        col::PayStyle, [](R &r) -> QString & { return r.PayStyle; }, cfLoadAsIs | cfBindAsIs),
    C::Int(
        col::StyleId, [](R &r) -> int & { return r.StyleId; }, cfOptional),
    C::Text(
        col::LvKeName, [](R &r) -> QString & { return r.LvKeName; }, cfBindAsIs),
    C::Text(
        col::djYuan, [](R &r) -> QString & { return r.djYuan; }, cfBindAsIs),
    C::Date(col::RegTime, [](R &r) -> QDateTime & { return r.RegTime; }),
};

} // namespace yajinoption
using yajinoption::kDepositColumns;
} // namespace

// --- deposit styles --------------------------------------------------------------------------------------

void TYaJinStyle::LoadFromDataSet(TDataSet *ds)
{
    LoadColumns(kStyleColumns, *this, ds);
}

void TYaJinStyle::SaveToDataSet(TDataSet *ds) const
{
    SaveColumns(kStyleColumns, *this, ds);
}

// Loads the data set's current row into this object first, so whatever the object held before is
// replaced, and then refuses by exception. The refusal carries the field concerned.
void TYaJinStyle::Validate(TDataSet *ds)
{
    LoadFromDataSet(ds);
    // A name of blanks alone counts as empty. Trimming serves only this test: the name itself is
    // loaded and saved with its blanks.
    if (PayStyle.trimmed().isEmpty())
        throw EqvRefused(
            FieldEmptyRefusal(ds->FieldByName(QStringLiteral("PayStyle")), QString(), QStringLiteral("押金支付方式")));
    // Insert knows just these two modes: 0 asks for a positive deposit, 1 for a negative one. Any
    // other value would leave the style without a sign rule.
    if (YaJinOpMode != 0 && YaJinOpMode != 1)
        throw EqvRefused(FieldRefusal(ds->FieldByName(QStringLiteral("YaJinOpMode")),
                                      QStringLiteral("无效，请重新选择"), QString(), QStringLiteral("押金累计模式")));
}

void TYaJinStyle::SetYaJinStyleCaptions(TDataSet *ds)
{
    if (!ds)
        return;
    if (TField *f = ds->FindField(QStringLiteral("Id")))
        f->SetVisible(false);
    if (TField *f = ds->FindField(QStringLiteral("PayStyle"))) {
        f->SetDisplayLabel(QStringLiteral("押金支付方式"));
        f->SetDisplayWidth(29);
    }
    if (TField *f = ds->FindField(QStringLiteral("YaJinOpMode"))) {
        f->SetDisplayLabel(QStringLiteral("押金累计模式(相加或相减)"));
        f->SetDisplayWidth(20);
        f->SetAlignment(taLeftJustify);
        // The handler holds a pointer to this object, so the object has to live as long as the
        // field can still ask for its display text.
        f->OnGetText = [this](TField *s, QString &t, bool d) { YaJinOpModeGetText(s, t, d); };
    }
}

// Only the value 1 reads as the subtracting mode; 0, any other number and a missing field all read
// as the adding mode.
void TYaJinStyle::YaJinOpModeGetText(TField *Sender, QString &Text, bool)
{
    Text = Sender && Sender->AsInteger() == 1 ? QStringLiteral("相减项(负数)") : QStringLiteral("相加项(正数)");
}

// Creates the style table when it is missing, then adds the styles in Id order, which is the order
// MoveYaJinStyle rearranges. Entries already in the list are not cleared here, so a caller that
// reloads has to empty it first.
void LoadYaJinStyles(TqvStrItems<TYaJinStyle> &list)
{
    if (!dmConnect->TableExists(QStringLiteral("YaJinStyle")))
        dmConnect->RecreateTable(QStringLiteral("YaJinStyle"));
    const auto q = hotelstay::NewQuery();
    q->SQL.SetText(QStringLiteral(" select * from YaJinStyle order by Id "));
    q->Open();
    for (q->First(); !q->Eof(); q->Next()) {
        TYaJinStyle style;
        style.LoadFromDataSet(q.get());
        list.Add(style.PayStyle, style);
    }
}

// Finds the place of a style again after the list was reloaded. The name is tried before the Id
// because a move swaps contents between Ids: if "A" moves from Id 2 to Id 1, the name still finds
// "A", while Id 2 would now give its neighbour. Returns -1 when neither matches.
int FindYaJinStyle(const TqvStrItems<TYaJinStyle> &list, const TYaJinStyle &before)
{
    const QString name = before.PayStyle.trimmed();
    for (int i = 0; i < list.Count(); ++i)
        if (list.GetItem(i)->PayStyle.trimmed() == name)
            return i;
    // Reached when the name is gone, as after a rename, where the Id still points at the same row.
    // A record without an Id (0) is not looked up this way.
    if (before.Id > 0)
        for (int i = 0; i < list.Count(); ++i)
            if (list.GetItem(i)->Id == before.Id)
                return i;
    return -1;
}

// Moves a style one place by swapping name and mode with the nearest row; the Ids themselves stay
// where they are. Returns the Id under which the moved style now stands, so the caller can select
// it, or the given id when there was no neighbour.
int MoveYaJinStyle(int id, bool up)
{
    int target = id;
    try {
        QvTransaction([&] {
            TqvSqlParams key;
            key.Add(QStringLiteral("Id"), id, ftInteger);
            // The nearest Id need not be the next number: with Ids 1, 2 and 5, moving 5 up gives
            // max(Id) below 5, which is 2, and the two rows swap contents.
            const int other =
                g_SqlFunc->QueryInt(up ? QStringLiteral(" select max(Id) from YaJinStyle where Id < :Id ")
                                       : QStringLiteral(" select min(Id) from YaJinStyle where Id > :Id "),
                                    key);
            // The first style has nothing above it and the last nothing below, so the move ends
            // without a change and target keeps the given id.
            if (other <= 0)
                return;
            auto read = [](int rowId) {
                const auto q = hotelstay::NewQuery();
                q->SQL.SetText(QStringLiteral(" select * from YaJinStyle where Id = :Id "));
                q->Parameters.ParamByName(QStringLiteral("Id"))->Value = rowId;
                q->Open();
                TYaJinStyle style;
                // The row may have been deleted at another desk since the list was shown. Throwing
                // here, before any write, leaves the table as it was.
                if (q->IsEmpty())
                    throw Exception(QStringLiteral("押金方式已被删除，请刷新后再试。"));
                style.LoadFromDataSet(q.get());
                return style;
            };
            // Both rows are read before the first write, because the writes below overwrite each
            // of them and the old contents are needed for the swap.
            const TYaJinStyle a = read(id), b = read(other);
            auto write = [](int rowId, const QString &name, int mode) {
                TqvSqlParams p;
                p.Add(QStringLiteral("PayStyle"), name, ftString).Add(QStringLiteral("YaJinOpMode"), mode, ftInteger);
                p.Add(QStringLiteral("Id"), rowId, ftInteger);
                g_SqlFunc->ExecSql(QStringLiteral(" update YaJinStyle set PayStyle = :PayStyle, "
                                                  " YaJinOpMode = :YaJinOpMode where Id = :Id "),
                                   p);
            };
            // A placeholder name first, so that the names stay distinct at every step.
            write(other, NewGuidText(), 0);
            // The neighbour now carries the placeholder, so its old name is free to be written
            // here; the next write then replaces the placeholder with the moved style's name.
            write(id, b.PayStyle, b.YaJinOpMode);
            write(other, a.PayStyle, a.YaJinOpMode);
            target = other;
        });
    } catch (const EFieldTooLong &) {
        throw; // a text too long for its column, said at the box the operator typed it into
    } catch (const std::exception &e) {
        throw Exception(hotelstay::MessageOf(e));
    }
    return target;
}

// --- deposit records -------------------------------------------------------------------------------------

TYaJinOption::TYaJinOption()
    : djlsh(0), Tuandui_id(0), YaJin(0.0), PayStyle(QStringLiteral("现金")), StyleId(0), djYuan(g_LoginUser.strName),
      RegTime(dmConnect ? dmConnect->GetServerTime() : QDateTime())
{
}

// A missing or closed data set leaves the record as it was, including the defaults set by the
// constructor.
void TYaJinOption::LoadFromDataSet(TDataSet *ds)
{
    if (!ds || !ds->Active())
        return;
    LoadColumns(kDepositColumns, *this, ds);
}

void TYaJinOption::SetSqlParams(TqvSqlParams &p) const
{
    BindColumns(kDepositColumns, *this, p);
}

// Checks, locks, inserts and recomputes the owner's total, and returns the new row's Id. It must
// run inside the caller's transaction: the row locks last only as long as that does, and a failure
// in UpdateTotals comes after the insert and has to be rolled back with it.
int TYaJinOption::Insert(const QString &insertSql)
{
    if (PayStyle.trimmed().isEmpty())
        throw Exception(QStringLiteral("请指定押金支付方式。"));
    // This has to be tested apart from the others: every comparison with a NaN is false, so it
    // would pass both the zero test and the sign tests below.
    if (!std::isfinite(YaJin))
        throw Exception(QStringLiteral("请输入要追加的押金."));
    if (YaJin == 0.0)
        throw Exception(QStringLiteral("押金金额不能为零。"));
    // The sign the style asks for, as the deposit dialog checks it (styles not set up have no rule).
    TqvSqlParams style;
    style.Add(QStringLiteral("PayStyle"), PayStyle.trimmed(), ftString);
    if (dmConnect->TableExists(QStringLiteral("YaJinStyle"))) {
        const int modes = g_SqlFunc->QueryInt(QStringLiteral(" select count(*) from YaJinStyle "
                                                             " where PayStyle = :PayStyle "),
                                              style);
        // A style name with no row has no sign rule, and the deposit goes on with whatever sign it
        // has. The count settles this before a mode is read.
        if (modes > 0) {
            // If several rows share the name, the smallest mode counts, so a 0 among them asks for
            // a positive amount. With mode 0 a deposit of -50 is refused; with mode 1 it is
            // accepted and lowers the owner's total by 50.
            const int mode = g_SqlFunc->QueryInt(QStringLiteral(" select min(YaJinOpMode) from YaJinStyle "
                                                                " where PayStyle = :PayStyle "),
                                                 style);
            if (mode == 0 && YaJin < 0)
                throw Exception(QStringLiteral("押金方式：\"%1\" 必须输入正数,如果押金方式设置有误，请和管理人员联系.")
                                    .arg(PayStyle.trimmed()));
            if (mode == 1 && YaJin > 0)
                throw Exception(QStringLiteral("押金方式：\"%1\" 必须输入负数,如果押金方式设置有误，请和管理人员联系.")
                                    .arg(PayStyle.trimmed()));
        }
    }
    // A team's deposit must not keep the stay that AssignStay may have filled in:
    // UpdateStayDepositTotal sums by djlsh, so the amount would later count in that stay's total
    // as well as in the team's.
    if (Tuandui_id > 0) {
        djlsh = 0;
        RoomNum.clear();
        LvKeName.clear();
    }
    // The stay or team rows are taken first: one that is gone refuses the deposit before anything is
    // written, and a second desk entering a deposit for the same stay or team waits here, so that its
    // roll-up counts this one.
    TADOConnection *conn = dmConnect->ADOConnection->ForCurrentThread();
    if (Tuandui_id == 0) {
        TqvSqlParams stay;
        stay.Add(QStringLiteral("djlsh"), djlsh, ftInteger);
        if (conn->Execute(QStringLiteral(" update RuZhuDengJi set YaJin = YaJin where djlsh = :djlsh "),
                          stay.Params()) != 1)
            throw Exception(QStringLiteral("%1 房间已经不在入住房间中，不能再登记押金。").arg(RoomNum.trimmed()));
    } else if (Tuandui_id > 0) {
        TqvSqlParams team;
        team.Add(QStringLiteral("Tuandui_id"), Tuandui_id, ftInteger);
        // The team may have a row in the in-house table, in the checked-out table, or in both once
        // some of its rooms have left. One row in either is enough here; InsertInHouse is the
        // stricter way in.
        int rows = 0;
        for (const char *table : {"TuanDuiHuiYiDengJi", "TuanDuiHuiYiJieZhangJiLu"})
            rows += conn->Execute(QStringLiteral(" update %1 set YaJin = YaJin where Tuandui_id = :Tuandui_id ")
                                      .arg(QLatin1String(table)),
                                  team.Params());
        if (rows == 0)
            throw Exception(QStringLiteral("接待对象：%1 已经不存在。").arg(JDDX.trimmed()));
    }
    TqvSqlParams params;
    SetSqlParams(params);
    // The clause is appended to the statement, so insertSql has to be a plain insert that can
    // still take it at its end.
    const int newId = g_SqlFunc->QueryInt(insertSql + QStringLiteral(" returning Id "), params);
    // Runs after the insert so that the new row is part of the sum.
    UpdateTotals();
    return newId;
}

// Like Insert, but in its own transaction and only for owners still in house. Insert already
// demands that of a stay; for a team it would also accept one that has checked out, so the
// in-house row is tested here first.
int TYaJinOption::InsertInHouse(const QString &insertSql)
{
    int newId = 0;
    try {
        QvTransaction([&] {
            TADOConnection *conn = dmConnect->ADOConnection->ForCurrentThread();
            // CheckOutRooms takes this same row first, so a deposit and a check-out of one team
            // run one after the other. If the check-out removed the row meanwhile, no row is
            // changed and the deposit is refused.
            if (Tuandui_id > 0) {
                TqvSqlParams team;
                team.Add(QStringLiteral("Tuandui_id"), Tuandui_id, ftInteger);
                if (conn->Execute(QStringLiteral(" update TuanDuiHuiYiDengJi set YaJin = YaJin "
                                                 " where Tuandui_id = :Tuandui_id "),
                                  team.Params()) != 1)
                    throw Exception(QStringLiteral("接待对象：%1 已经不在住，不能再登记押金。").arg(JDDX.trimmed()));
            }
            newId = Insert(insertSql);
        });
    } catch (const EFieldTooLong &) {
        throw; // a text too long for its column, said at the box the operator typed it into
    } catch (const std::exception &e) {
        throw Exception(hotelstay::MessageOf(e));
    }
    return newId;
}

// Copies the owner only; amount, style and clerk stay. The team number comes along too, so for a
// room that belongs to a team, Insert books the deposit on the team and not on the room.
void TYaJinOption::AssignStay(const TRoomOption &stay)
{
    djlsh = stay.djlsh;
    RoomNum = stay.RoomNum;
    LvKeName = stay.GuestInfo.LvKeName;
    Tuandui_id = stay.Tuandui_id;
    JDDX = stay.JDDX;
}

// Works from the given team alone and ignores this record's own fields. SaveAndPropagate calls it
// inside its transaction, so the name on the deposits changes together with the name on the stays.
void TYaJinOption::RenameTeam(const TTuanDuiInfo &team)
{
    TqvSqlParams p;
    p.Add(QStringLiteral("JDDX"), team.JDDX.trimmed(), ftString);
    p.Add(QStringLiteral("Tuandui_id"), team.Tuandui_id, ftInteger);
    g_SqlFunc->ExecSql(QStringLiteral(" Update YaJinJiLu Set "
                                      " JDDX = :JDDX         "
                                      " where Tuandui_id = :Tuandui_id "),
                       p);
}

// Sums the stored rows of the record's owner, by team when there is a team number and by stay
// otherwise. The record's own YaJin is not added, so an amount not yet inserted does not count.
double TYaJinOption::GetDepositSum() const
{
    TqvSqlParams p;
    if (Tuandui_id <= 0) {
        p.Add(QStringLiteral("djlsh"), djlsh, ftInteger);
        return g_SqlFunc->QueryFloat(QStringLiteral(" select sum(YaJin) as sumYaJin from YaJinJiLu "
                                                    " where djlsh = :djlsh "),
                                     p);
    }
    p.Add(QStringLiteral("Tuandui_id"), Tuandui_id, ftInteger);
    return g_SqlFunc->QueryFloat(QStringLiteral(" select sum(YaJin) as sumYaJin from YaJinJiLu "
                                                " where Tuandui_id = :Tuandui_id "),
                                 p);
}

// Rewrites the owner's stored total from the deposit rows instead of adding to it, so repeating
// the call does no harm. The number of rows changed tells whether the owner still exists.
void TYaJinOption::UpdateTotals()
{
    if (Tuandui_id == 0) {
        // A stay that left meanwhile is not in house any more: the deposit is refused (the caller rolls back).
        if (UpdateStayDepositTotal(djlsh) != 1)
            throw Exception(QStringLiteral("%1 房间已经不在入住房间中，不能再登记押金。").arg(RoomNum.trimmed()));
    } else if (Tuandui_id > 0) {
        // Both team tables are tried, since each may hold the team. A team only in house gives 1 +
        // 0 and passes; only 0 + 0 means that the team is gone.
        const int rows = UpdateTeamDepositTotal(Tuandui_id, QStringLiteral("TuanDuiHuiYiDengJi")) +
                         UpdateTeamDepositTotal(Tuandui_id, QStringLiteral("TuanDuiHuiYiJieZhangJiLu"));
        if (rows == 0)
            throw Exception(QStringLiteral("接待对象：%1 已经不存在。").arg(JDDX.trimmed()));
    }
}

// Shows the deposits of this record's owner in order of registration, or just one of them when id
// is above 0. The query is closed and reopened, so the cursor is put back on its former row where
// that is possible.
void TYaJinOption::OpenDepositList(TADOQuery *query, int id) const
{
    if (!query)
        return;
    TBookmark kept;
    const bool hadRows = query->Active() && !query->IsEmpty();
    // The bookmark has to be taken before the query is closed, and only a query that stands on a
    // row has one to give.
    if (hadRows)
        kept = query->GetBookmark();
    query->Close();
    query->Parameters.Clear();
    QString sql = QStringLiteral(" select * from YaJinJiLu ");
    if (Tuandui_id != 0)
        sql += QStringLiteral(" Where Tuandui_id = :Tuandui_id ");
    else
        sql += QStringLiteral(" Where djlsh = :djlsh ");
    if (id > 0)
        sql += QStringLiteral(" and id = :id ");
    sql += QStringLiteral(" order by RegTime ");
    query->SQL.SetText(sql);
    // Only one of the two owner parameters occurs in the statement, and id only at times, so each
    // is looked up and filled in if it is there.
    if (TParameter *p = query->Parameters.FindParam(QStringLiteral("Tuandui_id"))) {
        p->DataType = ftInteger;
        p->Value = Tuandui_id;
    }
    if (TParameter *p = query->Parameters.FindParam(QStringLiteral("djlsh"))) {
        p->DataType = ftInteger;
        p->Value = djlsh;
    }
    if (TParameter *p = query->Parameters.FindParam(QStringLiteral("id"))) {
        p->DataType = ftInteger;
        p->Value = id;
    }
    query->Open();
    SetYaJinJiLuCaptions(query);
    // The earlier row may not be in the new result, for example when the list now belongs to
    // another stay; the cursor then stays where opening put it.
    if (hadRows && query->BookmarkValid(kept))
        query->GotoBookmark(kept);
}

void TYaJinOption::CloseDepositList(TADOQuery *query) const
{
    if (query)
        query->Close();
}

QString GetYaJinJiLuInsertSql()
{
    return dmConnect->BuildInsertSql(QLatin1String(stayschema::kDeposits));
}

// Sets the stay's total to the sum of its deposits: rows of 200, 100 and -50 give 250. Without any
// deposit the sum is null, which coalesce turns into 0. Returns the rows changed, so 0 means the
// stay is not in house.
int UpdateStayDepositTotal(int djlsh)
{
    TqvSqlParams p;
    p.Add(QStringLiteral("djlsh"), djlsh, ftInteger);
    return dmConnect->ADOConnection->ForCurrentThread()->Execute(
        QStringLiteral(" update RuZhuDengJi set "
                       "  YaJin = (select coalesce(Sum(yjl.YaJin), 0) from YaJinJiLu yjl "
                       "            where yjl.djlsh = :djlsh) "
                       " where djlsh = :djlsh "),
        p.Params());
}

// The same sum for a team, written to the named table. A table name cannot be bound as a parameter
// and goes into the statement's text, so pass only a fixed table name. Returns 0 when that table
// has no row for the team.
int UpdateTeamDepositTotal(int teamId, const QString &teamTable)
{
    TqvSqlParams p;
    p.Add(QStringLiteral("Tuandui_id"), teamId, ftInteger);
    return dmConnect->ADOConnection->ForCurrentThread()->Execute(
        QStringLiteral(" update %1 set "
                       "  YaJin = (select coalesce(Sum(yjl.YaJin), 0) from YaJinJiLu yjl "
                       "            where yjl.Tuandui_id = :Tuandui_id) "
                       " where Tuandui_id = :Tuandui_id ")
            .arg(teamTable),
        p.Params());
}

// Needs an open data set. A column the query did not select is passed over, so the same captions
// serve narrower queries.
void SetYaJinJiLuCaptions(TDataSet *ds)
{
    if (!ds || !ds->Active())
        return;
    const std::pair<const char *, const char *> captions[] = {
        {"djlsh", "流水号"},      {"JDDX", "接待对象"},     {"RoomNum", "房间号"},
        {"YaJin", "押金"},        {"PayStyle", "支付方式"}, {"StyleId", "押金方式标识"},
        {"LvKeName", "旅客姓名"}, {"djYuan", "登记员"},     {"RegTime", "登记时间"},
    };
    for (const auto &c : captions)
        if (TField *f = ds->FindField(QLatin1String(c.first)))
            f->SetDisplayLabel(QString::fromUtf8(c.second));
    if (TField *f = ds->FindField(QStringLiteral("YaJin")))
        f->OnGetText = &TdmConnect::CurrencyGetText;
}

// Adds StyleId as a nullable column, so rows already stored hold null there. Does nothing while
// the deposit table itself does not exist, and may be run again at no cost.
void UpgradeYaJinJiLuTable()
{
    if (dmConnect->TableExists(QStringLiteral("YaJinJiLu")))
        dmConnect->AddFieldIfMissing(QStringLiteral("YaJinJiLu"), QStringLiteral("StyleId"),
                                     QStringLiteral(" int null "));
}

namespace {

// Refills the work table with one row for each style name found in the deposits. The where text is
// put straight after the table name, so it must start with a blank, and the parameters it names
// must be in params.
void FillStyleWorkTable(const QString &workTable, const QString &where, const TqvSqlParams *params)
{
    g_SqlFunc->ExecSql(QStringLiteral("delete from %1 ").arg(workTable));
    // This changes the deposits themselves, and all of them, not just those of the period asked
    // for. Deposits without a style then share one name, so they appear as one line and the sums
    // by style can find them. The null test stands apart because comparing null with '' is never
    // true.
    g_SqlFunc->ExecSql(QStringLiteral(" update YaJinJiLu Set "
                                      " PayStyle ='未指定押金方式' where PayStyle is NULL "
                                      " or PayStyle ='' "));
    g_SqlFunc->ExecSql(QStringLiteral(" insert into %1 (PayStyle) "
                                      " select distinct PayStyle from YaJinJiLu ")
                               .arg(workTable) +
                           where,
                       params ? params->Params() : nullptr);
}

} // namespace

void BuildYaJinStyleTable(const QString &workTable)
{
    FillStyleWorkTable(workTable, QString(), nullptr);
}

// Lists only the styles used in the period; between includes both from and to.
void BuildYaJinStyleTableForPeriod(const QString &workTable, const QDateTime &from, const QDateTime &to)
{
    TqvSqlParams p;
    p.Add(QStringLiteral("fromTime"), from, ftDateTime);
    p.Add(QStringLiteral("toTime"), to, ftDateTime);
    FillStyleWorkTable(workTable, QStringLiteral(" where RegTime between :fromTime and :toTime "), &p);
}

// The name is compared as given, without trimming, so pass it just as the work table holds it.
double SumDepositsByStyle(const QString &style)
{
    TqvSqlParams p;
    p.Add(QStringLiteral("PayStyle"), style, ftString);
    return g_SqlFunc->QueryFloat(QStringLiteral(" select sum(YaJin) As SumYajin from YaJinJilu   "
                                                " where PayStyle = :PayStyle                     "),
                                 p);
}

// Uses the same closed interval as BuildYaJinStyleTableForPeriod, so with equal bounds the sums
// cover the same deposits as the listed styles. Two periods that share a bound would both count a
// deposit registered at that very moment.
double SumDepositsByStyleInPeriod(const QString &style, const QDateTime &from, const QDateTime &to)
{
    TqvSqlParams p;
    p.Add(QStringLiteral("PayStyle"), style, ftString);
    p.Add(QStringLiteral("fromtime"), from, ftDateTime);
    p.Add(QStringLiteral("totime"), to, ftDateTime);
    return g_SqlFunc->QueryFloat(QStringLiteral(" select sum(YaJin) As SumYajin from YaJinJilu   "
                                                " where PayStyle = :PayStyle                     "
                                                " and RegTime between :fromtime and :totime      "),
                                 p);
}
