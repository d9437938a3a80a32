#pragma once
// The fixture of the goods database tests: the core's start-up (dmConnect on a fresh SQLite program folder,
// "Db/…", or on scratch PostgreSQL databases, "Pg/…"), the goods data module dmWareHouse, the schema from
// the table scripts with the goods upgrade, and a logged-in operator; helpers that set up a small
// catalogue, warehouses and stock-in bills through the goods operations.
#include "tests/core/TestDbCoreFixture.h"
#include "warehouse/UWareHouse.h"
#include "warehouse/UWareHouseInBill.h"
#include "warehouse/UWareHouseOutBill.h"
#include "warehouse/UWareHouseUpgrade.h"
#include "warehouse/Udmwarehouse.h"
#include "warehouse/UxfDetail.h"

#include "platform/db/UADODataSet.h"

#include <QDateTime>

class WareDbTest : public CoreDbTest {
protected:
    void SetUp() override
    {
        CoreDbTest::SetUp();
        if (IsSkipped() || HasFailure())
            return;
        goodsModule = std::make_unique<TdmWareHouse>();
        RegisterWareHouseUpgrade();
        UpgradeFreshDatabase(QStringLiteral("goods"));
        ASSERT_TRUE(g_LoginUser.Login(QStringLiteral("系统管理员"), QStringLiteral("abc")));
    }
    void TearDown() override
    {
        goodsModule.reset();
        UnregisterUpgradeStep(TqvUpgradeStep::WareHouse);
        CoreDbTest::TearDown();
    }

    void Exec(const QString &sql) { g_SqlFunc->ExecSql(sql); }
    int Int(const QString &sql) { return g_SqlFunc->QueryInt(sql); }
    double Float(const QString &sql) { return g_SqlFunc->QueryFloat(sql); }
    QString Text(const QString &sql)
    {
        QStringList out;
        g_SqlFunc->QueryStrings(sql, QStringLiteral("t"), out);
        return out.value(0);
    }
    // A consumption row of a stay that took the item.
    void InsertConsumption(const goods::TxfDetail &ware)
    {
        TqvSqlParams p;
        p.Add("KindId", ware.kindId, ftInteger).Add("WareKind", ware.WareKind, ftString);
        p.Add("WareId", ware.WareId, ftInteger).Add("xfMingCheng", ware.WareName, ftString);
        p.Add("UnitName", ware.UnitName, ftString);
        g_SqlFunc->ExecSql(
            "insert into QiTaShouFei (djlsh, RoomNum, KindId, WareKind, WareId, xfMingCheng, UnitName, "
            "UnitCount, UnitPrice, xfMoney) values (1, '101', :KindId, :WareKind, :WareId, :xfMingCheng, "
            ":UnitName, 1, 3, 3)",
            p);
    }
    // The message of the work's failure; empty when it succeeds.
    static QString Refusal(const std::function<void()> &work)
    {
        try {
            work();
        } catch (const Exception &e) {
            return e.Message();
        }
        return QString();
    }
    static QDateTime At(const char *text)
    {
        return QDateTime::fromString(QString::fromLatin1(text), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }

    TxfKind AddKind(const QString &name)
    {
        TxfKind k;
        k.WareKind = name;
        k.Insert();
        return k;
    }
    // A goods item of the category, posted through the catalogue's grid data set as the set-up window does.
    goods::TxfDetail AddWare(const TxfKind &kind, const QString &name, const QString &unit, double price, double cost,
                             double taxRate = 5, bool stocked = true)
    {
        TADOQuery *kinds = goodsModule->adoxfKindSet.get();
        goodsModule->OpenKinds(false); // the set-up window shows the categories as they are now
        EXPECT_TRUE(kinds->Locate(QStringLiteral("kindId"), kind.kindId));
        goodsModule->OpenKindWares();
        TADOQuery *items = goodsModule->adoxfDetailSet.get();
        items->Append();
        items->FieldByName(QStringLiteral("WareName"))->SetAsString(name);
        items->FieldByName(QStringLiteral("UnitName"))->SetAsString(unit);
        items->FieldByName(QStringLiteral("UnitPrice"))->SetAsCurrency(price);
        items->FieldByName(QStringLiteral("UnitCost"))->SetAsFloat(cost);
        items->FieldByName(QStringLiteral("TaxRate"))->SetAsFloat(taxRate);
        items->FieldByName(QStringLiteral("BeWareHouse"))->SetAsBoolean(stocked);
        items->Post();
        goods::TxfDetail d;
        d.LoadFromDataSet(items);
        return d;
    }
    TWareHouse AddHouse(const QString &name, const QString &place = QString())
    {
        TWareHouse h;
        h.HouseName = name;
        h.HousePlace = place;
        h.Insert();
        return h;
    }
    // A stock-in row of the item.
    static TWareHouseInItem InRow(const goods::TxfDetail &ware, int count, double cost, int taxKind = 0,
                                  double taxRate = 5)
    {
        TWareHouseInItem r;
        r.kindId = ware.kindId;
        r.WareKind = ware.WareKind;
        r.WareId = ware.WareId;
        r.WareCode = ware.WareCode;
        r.WareName = ware.WareName;
        r.UnitName = ware.UnitName;
        r.InCount = count;
        r.CurCount = count;
        r.UnitCost = cost;
        r.UnitPrice = ware.UnitPrice;
        r.TaxKind = taxKind;
        r.TaxRate = taxRate;
        r.Vender = QStringLiteral("红星商贸");
        return r;
    }
    // A stock-in bill head into the warehouse with its people filled.
    static TWareHouseInBill InHead(const TWareHouse &house)
    {
        TWareHouseInBill bill;
        bill.HouseId = house.HouseId;
        bill.HouseName = house.HouseName;
        bill.ExecuteBy = QStringLiteral("李四");
        bill.PermitBy = QStringLiteral("王五");
        return bill;
    }
    // Saves a stock-in bill of the rows into the warehouse; returns the head as stored.
    TWareHouseInBill SaveInBill(const TWareHouse &house, std::initializer_list<TWareHouseInItem> rows,
                                const QDateTime &time = QDateTime())
    {
        TWareHouseInBill bill = InHead(house);
        bill.djTime = time;
        TqvItems<TWareHouseInItem> items;
        for (const TWareHouseInItem &r : rows)
            items.Add(r);
        SaveWareHouseInBill(bill, items);
        return bill;
    }
    // The batch numbers of the item, oldest first.
    QList<TWareHouseInItem> Batches(int wareId)
    {
        QList<TWareHouseInItem> out;
        TADOQuery q(dmConnect->ADOConnection.get());
        q.SQL.SetText(QStringLiteral("select * from WareHouseIn where WareId = %1 order by djNum").arg(wareId));
        q.Open();
        for (; !q.Eof(); q.Next()) {
            TWareHouseInItem r;
            r.LoadFromDataSet(&q);
            out << r;
        }
        return out;
    }
    // A stock-out bill head with its people filled.
    static TWareHouseOutBill OutHead(const QString &customer = QStringLiteral("305房"))
    {
        TWareHouseOutBill bill;
        bill.Customer = customer;
        bill.ExecuteBy = QStringLiteral("李四");
        bill.PermitBy = QStringLiteral("王五");
        return bill;
    }
    static TWareHouseOutItem OutRow(const TWareHouseInItem &batch, int count, double price)
    {
        TWareHouseOutItem r;
        r.AssignBatch(batch);
        r.OutCount = count;
        r.UnitPrice = price;
        return r;
    }

    std::unique_ptr<TdmWareHouse> goodsModule;
};

#define VEXO_WARE_DB_SUITE(Suite)                                                                                      \
    INSTANTIATE_TEST_SUITE_P(Db, Suite, ::testing::Values(CoreBackend::Sqlite), CoreBackendName);                      \
    INSTANTIATE_TEST_SUITE_P(Pg, Suite, ::testing::Values(CoreBackend::Postgres), CoreBackendName)
