/*
 * Stores, renames, checks and deletes warehouses, and supplies vendor records and name lists. Two
 * column tables tie database columns to record members; both serve loading, and the warehouse one
 * also saving and binding. Insert, Update and DeleteWareHouse write inside QvTransaction and
 * refuse by throwing EqvRefused, which skips the remaining steps. The warehouse name is also kept
 * in the stock rows and bills, so a rename goes on to those tables.
 */
#include "warehouse/UWareHouse.h"

#include "core/ULoginUser.h"
#include "core/URecordColumns.h"
#include "core/UdmConnect.h"
#include "core/Uqvsqlfunc.h"
#include "warehouse/UWareDb.h"
#include "warehouse/UWareHouseSchema.h"
#include "warehouse/UWareSerials.h"

#include "platform/db/UDataSet.h"

namespace {

namespace col = wareschema::col;

using H = TWareHouse;
using HC = TRecordColumn<TWareHouse>;
// An entry pairs a column with an accessor returning a reference, so one table serves reading and
// writing. The insert and update statements spell out their columns by hand: a column added here
// must be added there too if it is to be stored.
const HC kHouseColumns[] = {
    HC::Int(col::HouseId, [](H &r) -> int & { return r.HouseId; }),
    HC::Text(col::HouseName, [](H &r) -> QString & { return r.HouseName; }),
    HC::Text(col::HousePlace, [](H &r) -> QString & { return r.HousePlace; }),
    HC::Date(col::CreateTime, [](H &r) -> QDateTime & { return r.CreateTime; }),
    HC::Text(col::CreateBy, [](H &r) -> QString & { return r.CreateBy; }),
    HC::Text(
        col::strMemo, [](H &r) -> QString & { return r.strMemo; }, cfSaveAsIs | cfBindAsIs),
};

using V = TVender;
using VC = TRecordColumn<TVender>;
const VC kVenderColumns[] = {
    VC::Int(col::VenderId, [](V &r) -> int & { return r.VenderId; }),
    VC::Text(col::VenderName, [](V &r) -> QString & { return r.VenderName; }),
    VC::Text(col::Area, [](V &r) -> QString & { return r.Area; }),
    VC::Text(col::Address, [](V &r) -> QString & { return r.Address; }),
    VC::Text(col::PostCode, [](V &r) -> QString & { return r.PostCode; }),
    VC::Text(col::PhoneNum, [](V &r) -> QString & { return r.PhoneNum; }),
    VC::Text(col::FaxNum, [](V &r) -> QString & { return r.FaxNum; }),
    VC::Text(col::JuridicalPerson, [](V &r) -> QString & { return r.JuridicalPerson; }),
    VC::Text(col::WebAddress, [](V &r) -> QString & { return r.WebAddress; }),
    VC::Text(col::Email, [](V &r) -> QString & { return r.Email; }),
    VC::Text(col::ContactPerson, [](V &r) -> QString & { return r.ContactPerson; }),
    VC::Text(col::ContactPhone, [](V &r) -> QString & { return r.ContactPhone; }),
    VC::Text(col::ContactMobile, [](V &r) -> QString & { return r.ContactMobile; }),
    VC::Text(col::ContactEmail, [](V &r) -> QString & { return r.ContactEmail; }),
    VC::Text(col::TaxCode, [](V &r) -> QString & { return r.TaxCode; }),
    VC::Text(col::BankName, [](V &r) -> QString & { return r.BankName; }),
    VC::Text(col::AccountName, [](V &r) -> QString & { return r.AccountName; }),
    VC::Text(col::BankAccount, [](V &r) -> QString & { return r.BankAccount; }),
    VC::Text(col::StrMemo, [](V &r) -> QString & { return r.StrMemo; }),
};

waredb::TWareParams HouseParam(int houseId)
{
    return waredb::TWareParams(QStringLiteral("HouseId"), houseId, ftInteger);
}

// What a warehouse row refuses before it is stored, whatever the window checked ("仓库名称不能为空. "; the
// dialog's own balloon says "请输入仓库名称。 ").
void RefuseEmptyHouseName(const QString &name)
{
    if (name.trimmed().isEmpty())
        throw EqvRefused({QStringLiteral("EditHouseName"), QStringLiteral("仓库名称不能为空. ")});
}

} // namespace

void TWareHouse::LoadFromDataSet(TDataSet *dataSet)
{
    LoadColumns(kHouseColumns, *this, dataSet);
}

void TWareHouse::SaveToDataSet(TDataSet *dataSet) const
{
    SaveColumns(kHouseColumns, *this, dataSet);
}

void TWareHouse::Insert()
{
    HouseName = HouseName.trimmed();
    RefuseEmptyHouseName(HouseName);
    RaiseIfRefused(CheckWareHouseName(HouseName, 0));
    // The work goes on in a copy, so if the transaction fails this object keeps its old number,
    // time and user; only the name has been trimmed by then.
    TWareHouse stored = *this;
    QvTransaction([&] {
        // The number is drawn first: it takes the counter row, so a second desk adding a warehouse waits
        // here and then sees this one's name.
        stored.HouseId = NextHouseId();
        // The check before the transaction refuses a plain duplicate without drawing a number. It
        // has to be repeated here because another desk may have stored the name in between; now
        // the counter row is held, so other inserts wait.
        RaiseIfRefused(CheckWareHouseName(stored.HouseName, 0));
        stored.CreateTime = WareServerTime();
        stored.CreateBy = g_LoginUser.strName;
        TqvSqlParams p;
        BindColumns(kHouseColumns, stored, p);
        g_SqlFunc->ExecSql(QStringLiteral(" insert into WareHouseSet (HouseId, HouseName, HousePlace, CreateTime, "
                                          " CreateBy, strMemo) values (:HouseId, :HouseName, :HousePlace, "
                                          " :CreateTime, :CreateBy, :strMemo) "),
                           p);
    });
    *this = stored;
}

void TWareHouse::Update(const TWareHouse &before)
{
    HouseName = HouseName.trimmed();
    // Both names are compared trimmed, so a change of outer blanks is no rename, while "Main" to
    // "main" is one.
    const bool renamed = HouseName != before.HouseName.trimmed();
    RefuseEmptyHouseName(HouseName);
    QvTransaction([&] {
        if (renamed)
            RaiseIfRefused(CheckWareHouseName(HouseName, HouseId));
        TqvSqlParams p;
        BindColumns(kHouseColumns, *this, p);
        // A count of 0 means the warehouse was deleted after the window read it. Throwing here
        // also keeps the rename from going on to the stock rows. CreateTime and CreateBy aren't in
        // the set list and stay as first stored.
        if (waredb::ExecRows(
                QStringLiteral(" update WareHouseSet set HouseName = :HouseName, HousePlace = :HousePlace, "
                               " strMemo = :strMemo where HouseId = :HouseId "),
                p) != 1)
            throw EqvRefused(
                {QString(), QStringLiteral("仓库 '%1' 已经不存在，请刷新仓库列表。").arg(before.HouseName)});
        if (renamed)
            UpdateHouseNameInRecords();
    });
}

// Copies the name into the tables that hold it beside HouseId. It opens no transaction itself, so
// the caller needs one open, as Update has: the row locks taken below last only until the
// transaction ends.
void TWareHouse::UpdateHouseNameInRecords() const
{
    waredb::TWareParams p = HouseParam(HouseId);
    p.Add(QStringLiteral("HouseName"), HouseName.trimmed(), ftString);
    // The warehouse's rows are taken first in the order of their keys — the batches as a stock-out and the
    // batch setting take them, then the bills, then the stock-out rows — so a desk working on some of them
    // meanwhile waits for this rename, or this rename for it, never each for the other. (On SQLite the write
    // transaction orders the desks anyway.)
    if (waredb::OnServer()) {
        // Table and key to lock by; the order of the pairs matters as much as that of the keys. If
        // two desks want batches 5 and 9, both ask for 5 first, so the second waits there instead
        // of holding 9.
        static const char *const rows[][2] = {
            {"WareHouseIn", "djNum"}, {"WareHouseInBill", "InCode"}, {"WareHouseOut", "Id"}};
        // The callback is empty because the reading itself takes the locks.
        for (const auto &row : rows)
            waredb::ForEachRow(QStringLiteral(" select %2 from %1 where HouseId = :HouseId order by %2 for update ")
                                   .arg(QLatin1String(row[0]), QLatin1String(row[1])),
                               p, [](TDataSet *) {});
    }
    for (const char *table : {"WareHouseIn", "WareHouseInBill", "WareHouseOut"})
        g_SqlFunc->ExecSql(
            QStringLiteral(" update %1 set HouseName = :HouseName where HouseId = :HouseId ").arg(QLatin1String(table)),
            p);
}

void TVender::LoadFromDataSet(TDataSet *dataSet)
{
    LoadColumns(kVenderColumns, *this, dataSet);
}

int NextHouseId()
{
    return NextWareSerial(TWareSerial::HouseId);
}

int NextVenderId()
{
    return NextWareSerial(TWareSerial::VenderId);
}

TqvRefusal CheckWareHouseName(const QString &name, int houseId)
{
    // The caller passes 0 for a new warehouse, or the number of the edited one so that it doesn't
    // clash with its own name. An empty refusal as the result means no objection.
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return {QStringLiteral("EditHouseName"), QStringLiteral("请输入仓库名称。 ")};
    if (WareHouseNameExists(trimmed, houseId))
        return {QStringLiteral("EditHouseName"), QStringLiteral("仓库名称： '%1'  已经存在。  ").arg(trimmed)};
    return {};
}

bool WareHouseNameExists(const QString &name, int exceptHouseId)
{
    waredb::TWareParams p = HouseParam(exceptHouseId);
    p.Add(QStringLiteral("HouseName"), name.trimmed(), ftString);
    return g_SqlFunc->QueryInt(QStringLiteral(" select count(*) from WareHouseSet "
                                              " where HouseName = :HouseName and HouseId <> :HouseId "),
                               p) > 0;
}

bool WareHouseInUse(int HouseId)
{
    // The case expression turns the two exists tests into the 1 or 0 that QueryInt reads; one row
    // in either table is enough.
    return g_SqlFunc->QueryInt(
               QStringLiteral(" select case when exists (select 1 from WareHouseIn where HouseId = :HouseId) "
                              "   or exists (select 1 from WareHouseOut where HouseId = :HouseId) "
                              " then 1 else 0 end "),
               HouseParam(HouseId)) != 0;
}

void DeleteWareHouse(int HouseId)
{
    QvTransaction([&] {
        // The warehouse's row is taken first: a stock-in bill being saved into it waits, or this waits for it.
        const waredb::TWareParams p = HouseParam(HouseId);
        // Writing the number back unchanged holds the row and, by the count, tells whether the
        // warehouse still exists. With 0 it is already gone, and the call ends without an error.
        if (waredb::ExecRows(QStringLiteral(" update WareHouseSet set HouseId = HouseId where HouseId = :HouseId "),
                             p) == 0)
            return;
        // Asked only once the row is held: a bill saved between this question and the delete would
        // leave rows without their warehouse.
        if (WareHouseInUse(HouseId)) {
            QStringList names;
            g_SqlFunc->QueryStrings(QStringLiteral(" select HouseName from WareHouseSet where HouseId = :HouseId "),
                                    QStringLiteral("HouseName"), names, p);
            throw EqvRefused(
                {QString(), QStringLiteral("‘%1’已经在商品管理业务中使用，不允许删除！").arg(names.value(0))});
        }
        g_SqlFunc->ExecSql(QStringLiteral(" delete from WareHouseSet where HouseId = :HouseId "), p);
    });
}

void CheckVenderBeforePost(TDataSet *venders)
{
    TVender r;
    r.LoadFromDataSet(venders);
    if (r.VenderName.isEmpty())
        throw EqvRefused(FieldEmptyRefusal(venders->FieldByName(QLatin1String(wareschema::col::VenderName))));
    // Only a new record gets a number, and only after its name has passed, so a refused vendor
    // draws none. The number goes into the record about to be posted, so this must run before the
    // post, while the state is still dsInsert.
    if (venders->State() == dsInsert)
        venders->FieldByName(QLatin1String(wareschema::col::VenderId))->SetAsInteger(NextVenderId());
}

std::vector<TWareHouse> ListWareHouses()
{
    std::vector<TWareHouse> out;
    waredb::ForEachRow(QStringLiteral(" select * from WareHouseSet order by HouseId "), nullptr, [&](TDataSet *ds) {
        TWareHouse h;
        h.LoadFromDataSet(ds);
        out.push_back(h);
    });
    return out;
}

QStringList ListVenderNames()
{
    // Vendors sharing a name appear once, so an entry doesn't identify a single vendor.
    QStringList names;
    g_SqlFunc->QueryStrings(QStringLiteral(" select distinct VenderName from Vender order by VenderName "),
                            QStringLiteral("VenderName"), names);
    return names;
}
