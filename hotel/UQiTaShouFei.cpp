/*
 * Keeps the consumption items charged to a stay, and the total of them in the stay's qtFei. An
 * item is filled from a stay and, for goods, from a ware, then inserted; the insert takes the stay
 * row, refreshes the goods names, writes the item and rebuilds the total, all in one transaction.
 * The stay sits in one of two tables depending on whether the guest is in house, while the items
 * share one table and are tied to it by djlsh. Guest, room and team names are copied into every
 * item, so separate updates carry later changes over to them.
 */
#include "hotel/UQiTaShouFei.h"

#include "hotel/UHotelEnums.h"

#include "core/ULoginUser.h"
#include "core/URecordColumns.h"
#include "core/UdmConnect.h"
#include "core/Uqvsqlfunc.h"
#include "hotel/URoomOption.h"
#include "hotel/UStayDbHelpers.h"
#include "hotel/UStaySchema.h"
#include "hotel/UTuanDuiInfo.h"

#include <cmath>

namespace {

namespace qitashoufei {

// The consumption item's columns; the goods columns came with a later version of the table.
using R = TQiTaShouFei;
using C = TRecordColumn<TQiTaShouFei>;
namespace col = stayschema::consumptioncol;
// The four optional columns are the same four that UpgradeQiTaShouFeiTable adds, so the two lists
// must change together. Id is not listed: the database assigns it and Insert returns it.
const C kConsumptionColumns[] = {
    C::Int(col::djlsh, [](R &r) -> int & { return r.djlsh; }),
    C::Text(col::RoomNum, [](R &r) -> QString & { return r.RoomNum; }),
    C::Int(col::Tuandui_id, [](R &r) -> int & { return r.Tuandui_id; }),
    C::Text(col::JDDX, [](R &r) -> QString & { return r.JDDX; }),
    C::Text(col::LvKeName, [](R &r) -> QString & { return r.LvKeName; }),
    C::Int(
        col::KindId, [](R &r) -> int & { return r.KindId; }, cfOptional),
    C::Text(
        col::WareKind, [](R &r) -> QString & { return r.WareKind; }, cfOptional),
    C::Int(
        col::WareId, [](R &r) -> int & { return r.WareId; }, cfOptional),
    C::Text(
        col::WareCode, [](R &r) -> QString & { return r.WareCode; }, cfOptional),
    C::Text(col::xfMingCheng, [](R &r) -> QString & { return r.xfMingCheng; }),
    C::Text(col::UnitName, [](R &r) -> QString & { return r.UnitName; }),
    C::Int(col::UnitCount, [](R &r) -> int & { return r.UnitCount; }),
    C::Money(col::UnitPrice, [](R &r) -> double & { return r.UnitPrice; }),
    C::Money(col::UnitCost, [](R &r) -> double & { return r.UnitCost; }),
    C::Float(col::TaxRate, [](R &r) -> double & { return r.TaxRate; }),
    C::Money(col::Tax, [](R &r) -> double & { return r.Tax; }),
    C::Text(col::strMemo, [](R &r) -> QString & { return r.strMemo; }),
    C::Date(col::xfDate, [](R &r) -> QDateTime & { return r.xfDate; }),
    C::Date(col::RegTime, [](R &r) -> QDateTime & { return r.RegTime; }),
    C::Money(col::xfMoney, [](R &r) -> double & { return r.xfMoney; }),
    C::Text(col::djYuan, [](R &r) -> QString & { return r.djYuan; }),
    C::Text(col::RemoteIp, [](R &r) -> QString & { return r.RemoteIp; }),
    C::Bool(col::BChongZhang, [](R &r) -> bool & { return r.BChongZhang; }),
};

} // namespace qitashoufei
using qitashoufei::kConsumptionColumns;

// A table name cannot be bound as a parameter, so callers place it in the SQL text; only these two
// literals can come back.
QString StayTable(bool inHouse)
{
    return inHouse ? QStringLiteral("RuZhuDengJi") : QStringLiteral("LvKeJieZhangJiLu");
}
} // namespace

// The registering operator is taken from the login at the moment of construction, so an item built
// before a change of operator keeps the earlier name unless the caller sets it again.
TQiTaShouFei::TQiTaShouFei()
    : djlsh(0), Tuandui_id(0), KindId(0), WareId(0), UnitCount(0), UnitPrice(0.0), UnitCost(0.0), TaxRate(5.0),
      Tax(0.0), xfMoney(0.0), djYuan(g_LoginUser.strName), BChongZhang(false)
{
}

void TQiTaShouFei::LoadFromDataSet(TDataSet *ds)
{
    LoadColumns(kConsumptionColumns, *this, ds);
}

void TQiTaShouFei::SetSqlParams(TqvSqlParams &p) const
{
    BindColumns(kConsumptionColumns, *this, p);
}

// Returns the Id of the new row and throws if the item was not saved. Amount, tax and times are
// stored as the caller set them; nothing here works xfMoney out from price and count. The flag
// must say where the stay is now, since it picks the table that is locked and totalled. For goods,
// the names in this object may be changed by the call.
int TQiTaShouFei::Insert(bool inHouse)
{
    // What the entry dialog refuses is refused here too, before anything is written.
    if (!std::isfinite(xfMoney) || !std::isfinite(UnitPrice) || !std::isfinite(UnitCost) || !std::isfinite(TaxRate))
        throw Exception(QStringLiteral("消费金额无效，请重新输入。"));
    if (xfMingCheng.trimmed().isEmpty())
        throw Exception(QStringLiteral("请输入消费名称."));
    // Only an exact zero is refused here; negative amounts pass. NaN differs from 0 and would pass
    // too, so the finite test above has to catch it.
    if (xfMoney == 0.0)
        throw Exception(QStringLiteral("消费金额不能为零."));
    const QString sql = GetQiTaShouFeiInsertSql();
    int newId = 0;
    try {
        QvTransaction([&] {
            // Thrown inside the transaction, so a refusal after the insert takes the new item back
            // as well. The two wordings follow the table searched: a room for guests in house, the
            // stay's number for those checked out.
            auto refuse = [this, inHouse] {
                if (inHouse)
                    throw Exception(
                        QStringLiteral("%1 房间已经不在入住房间中，不能再登记消费。").arg(RoomNum.trimmed()));
                throw Exception(QStringLiteral("流水号 %1  的旅客结帐记录不存在。").arg(djlsh));
            };
            // The stay row is taken first: a stay that left (or was undone) meanwhile is not found and nothing
            // is written; a second desk adding to the same stay waits here, so its roll-up counts this item.
            TqvSqlParams stay;
            stay.Add(QStringLiteral("djlsh"), djlsh, ftInteger);
            // Setting qtFei to itself changes no value but takes the write lock until the
            // transaction ends, and the affected count doubles as the test that the stay exists.
            if (dmConnect->ADOConnection->ForCurrentThread()->Execute(
                    QStringLiteral(" update %1 set qtFei = qtFei where djlsh = :djlsh ").arg(StayTable(inHouse)),
                    stay.Params()) != 1)
                refuse();
            // Must come before the parameters are bound, because it may replace the names that go
            // into the row. It also fixes the lock order, stay first and goods second; other code
            // taking both should keep to it, or two desks could block each other.
            TakeGoodsItem();
            TqvSqlParams params;
            SetSqlParams(params);
            // The new row is known by the key the insert returns, never by the largest key of the table.
            newId = g_SqlFunc->QueryInt(sql + QStringLiteral(" returning Id "), params);
            // Runs after the insert because the sum is read from the table and has to find the new
            // row there.
            if (UpdateStayTotal(inHouse) != 1)
                refuse();
        });
    } catch (const EFieldTooLong &) {
        throw; // a text too long for its column, said at the box the operator typed it into
    } catch (const std::exception &e) {
        // Catches errors of other libraries too and turns them into the Exception type callers
        // expect, keeping the message only. The too-long text is caught earlier so that its type
        // survives.
        throw Exception(hotelstay::MessageOf(e));
    }
    return newId;
}

// Called by Insert within its transaction; outside one, the lock would not last until the item is
// written.
void TQiTaShouFei::TakeGoodsItem()
{
    if (WareId == 0)
        return; // not an item of the goods store
    // The goods item's row is taken: a desk deleting it meanwhile waits (and then finds it in use), or has
    // deleted it already and the item is refused. Its names as they are now go into the record.
    TqvSqlParams p;
    p.Add(QStringLiteral("WareId"), WareId, ftInteger);
    // The same self-assignment as for the stay: it locks the goods row and shows by its count
    // whether the row is still there. The message has to use the name held in the record, as there
    // is no row left to read one from.
    if (dmConnect->ADOConnection->ForCurrentThread()->Execute(
            QStringLiteral(" update xfDetailSet set WareId = WareId where WareId = :WareId "), p.Params()) != 1)
        throw Exception(QStringLiteral("商品 '%1' 已经被删除，请重新选择商品。").arg(xfMingCheng.trimmed()));
    // Read after the lock, so the names cannot change between here and the insert. Price, cost and
    // tax rate are not read again: they stay as AssignWare or the caller set them.
    ReadFirstRow(
        *hotelstay::NewQuery(),
        QStringLiteral(
            " select kindId, WareKind, WareCode, WareName, UnitName from xfDetailSet where WareId = :WareId "),
        [this](TDataSet *row) {
            KindId = row->FieldByName(QStringLiteral("kindId"))->AsInteger();
            WareKind = row->FieldByName(QStringLiteral("WareKind"))->AsString().trimmed();
            WareCode = row->FieldByName(QStringLiteral("WareCode"))->AsString().trimmed();
            xfMingCheng = row->FieldByName(QStringLiteral("WareName"))->AsString().trimmed();
            UnitName = row->FieldByName(QStringLiteral("UnitName"))->AsString().trimmed();
        },
        p);
}

// Adds the items up afresh instead of adding the new amount to the old total, so an earlier wrong
// total is corrected too: with items of 30 and 20 stored and 15 just inserted, qtFei becomes 65
// whatever it held. Returns the number of stay rows changed; 0 means the stay is not in the chosen
// table, which Insert treats as a refusal.
int TQiTaShouFei::UpdateStayTotal(bool inHouse)
{
    // One statement on both back ends; a stay without items gets 0, not NULL.
    TqvSqlParams p;
    p.Add(QStringLiteral("djlsh"), djlsh, ftInteger);
    const QString sql = QStringLiteral(" Update %1 set "
                                       "   qtFei = (select coalesce(Sum(qt.xfMoney), 0) from QiTaShouFei qt "
                                       "             where qt.djlsh = :djlsh) "
                                       " where djlsh = :djlsh ")
                            .arg(StayTable(inHouse));
    return dmConnect->ADOConnection->ForCurrentThread()->Execute(sql, p.Params());
}

// Has to come before Insert, which finds the stay by djlsh. The values are copies, so a later
// change to the stay reaches stored items only through UpdateStayOwner or RenameTeam.
void TQiTaShouFei::AssignStay(const TRoomOption &stay)
{
    djlsh = stay.djlsh;
    RoomNum = stay.RoomNum;
    Tuandui_id = stay.Tuandui_id;
    JDDX = stay.JDDX;
    LvKeName = stay.GuestInfo.LvKeName;
}

// Works from the team passed in and uses nothing of this record. It changes the items of all stays
// under that team number, so the team needs its real id: 0 is what items of individual guests
// carry.
void TQiTaShouFei::RenameTeam(const TTuanDuiInfo &team)
{
    TqvSqlParams p;
    p.Add(QStringLiteral("JDDX"), team.JDDX, ftString);
    p.Add(QStringLiteral("Tuandui_id"), team.Tuandui_id, ftInteger);
    g_SqlFunc->ExecSql(QStringLiteral(" Update QiTaShouFei Set "
                                      "  JDDX = :JDDX "
                                      " where Tuandui_id = :Tuandui_id "),
                       p);
}

// Leaves count, amount and tax alone, so the caller works those out after choosing the ware.
// Insert reads the names again from the store, but the price, cost and tax rate copied here are
// the ones saved.
void TQiTaShouFei::AssignWare(const TxfDetail &ware)
{
    KindId = ware.kindId;
    WareKind = ware.WareKind;
    WareId = ware.WareId;
    WareCode = ware.WareCode;
    xfMingCheng = ware.WareName;
    UnitName = ware.UnitName;
    UnitPrice = ware.UnitPrice;
    UnitCost = ware.UnitCost;
    TaxRate = ware.TaxRate;
}

// Rewrites the owner columns on every item of one stay, found by djlsh, from this record's fields;
// fill them first, for instance with AssignStay, or blanks and zeros are written. Amounts are
// untouched, so qtFei needs no rebuild.
void TQiTaShouFei::UpdateStayOwner()
{
    TqvSqlParams p;
    p.Add(QStringLiteral("Tuandui_id"), Tuandui_id, ftInteger);
    p.Add(QStringLiteral("JDDX"), JDDX, ftString);
    p.Add(QStringLiteral("LvKeName"), LvKeName, ftString);
    p.Add(QStringLiteral("RoomNum"), RoomNum, ftString);
    p.Add(QStringLiteral("djlsh"), djlsh, ftInteger);
    g_SqlFunc->ExecSql(QStringLiteral(" Update QiTaShouFei Set   "
                                      "  Tuandui_id  = :Tuandui_id  "
                                      ", JDDX        = :JDDX "
                                      ", LvKeName    = :LvKeName "
                                      ", RoomNum     = :RoomNum "
                                      " where djlsh  = :djlsh "),
                       p);
}

// Insert appends a "returning Id" clause to this text, so the statement has to end where such a
// clause may follow.
QString GetQiTaShouFeiInsertSql()
{
    return dmConnect->BuildInsertSql(QLatin1String(stayschema::kConsumption));
}

// Adds up the stored items rather than reading the stay's qtFei, so it works the same for stays in
// house and checked out.
double SumStayConsumption(int djlsh)
{
    TqvSqlParams p;
    p.Add(QStringLiteral("djlsh"), djlsh, ftInteger);
    return g_SqlFunc->QueryFloat(QStringLiteral(" select Sum(xfMoney) as qtFei from QiTaShouFei "
                                                " where djlsh = :djlsh "),
                                 p);
}

// Goes by the time of registration, not the consumption date, so an item entered late counts in
// the period in which it was entered. Both ends are included: for 08:00 to 20:00, an item
// registered at exactly 20:00 counts.
double SumStayConsumptionBetween(int djlsh, const QDateTime &from, const QDateTime &to)
{
    TqvSqlParams p;
    p.Add(QStringLiteral("djlsh"), djlsh, ftInteger);
    p.Add(QStringLiteral("fromTime"), from, ftDateTime);
    p.Add(QStringLiteral("toTime"), to, ftDateTime);
    return g_SqlFunc->QueryFloat(QStringLiteral(" select Sum(xfMoney) as qtFei from QiTaShouFei "
                                                " where djlsh = :djlsh "
                                                "   and RegTime between :fromTime and :toTime "),
                                 p);
}

void UpgradeQiTaShouFeiTable()
{
    const QString table = QStringLiteral("QiTaShouFei");
    // Only an existing table is extended; a missing one is left for other code to create.
    if (!dmConnect->TableExists(table))
        return;
    // The columns are added only where missing, so the upgrade can run again at each start. The
    // two ids allow null, so rows from before the upgrade need no value.
    dmConnect->AddFieldIfMissing(table, QStringLiteral("KindId"), QStringLiteral(" int null "));
    dmConnect->AddFieldIfMissing(table, QStringLiteral("WareKind"), HotelTextColumn());
    dmConnect->AddFieldIfMissing(table, QStringLiteral("WareId"), QStringLiteral(" int null "));
    dmConnect->AddFieldIfMissing(table, QStringLiteral("WareCode"), HotelTextColumn());
}

void SetQiTaShouFeiCaptions(TDataSet *ds)
{
    if (!ds)
        return;
    // Returns null for a column the data set lacks, and the callers below test for that before
    // setting a format. Queries that select only some of the columns can therefore use this
    // routine as well.
    auto label = [ds](const char *name, const char *caption) -> TField * {
        TField *f = ds->FindField(QLatin1String(name));
        if (f)
            f->SetDisplayLabel(QString::fromUtf8(caption));
        return f;
    };
    label("djlsh", "流水号");
    label("RoomNum", "房间号");
    label("Tuandui_id", "团队编号");
    label("JDDX", "接待对象");
    label("LvKeName", "旅客姓名");
    label("KindId", "商品类别Id");
    label("WareKind", "商品类别");
    label("WareId", "商品Id");
    label("WareCode", "商品编码");
    label("xfMingCheng", "消费名称(商品名称)");
    if (TField *f = label("UnitName", "计量单位"))
        f->SetDisplayWidth(4);
    if (TField *f = label("UnitPrice", "单价"))
        f->OnGetText = &TdmConnect::CurrencyGetText;
    label("UnitCost", "单位成本");
    if (TField *f = label("TaxRate", "营业税率")) {
        f->SetDisplayFormat(QStringLiteral("##0%"));
        f->SetEditFormat(QStringLiteral("##0"));
    }
    if (TField *f = label("UnitCount", "数量"))
        f->OnGetText = &TdmConnect::IntegerGetText;
    label("strMemo", "备注");
    label("xfDate", "消费日期");
    label("RegTime", "登记时间");
    if (TField *f = label("xfMoney", "消费金额"))
        f->OnGetText = &TdmConnect::CurrencyGetText;
    label("djYuan", "登记员");
    label("RemoteIp", "IP地址");
    if (TField *f = ds->FindField(QStringLiteral("Id")))
        f->SetVisible(false);
}
