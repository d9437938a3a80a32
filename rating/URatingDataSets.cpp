/*
 * Builds the table objects through which the tariff, coefficient, phone user and account tables
 * are edited. Each public function gets a table from NewTable, already named and sorted, and then
 * attaches its handlers: BeforePost checks a row before it is stored, and AfterOpen prepares the
 * columns. The tables are returned unopened and owned by the caller, so the handlers are in place
 * before the first open. All of them share the connection of dmConnect, which must exist before
 * any of these functions is called.
 */
#include "rating/URatingDataSets.h"

#include "core/UDataModule.h"
#include "core/UdmConnect.h"
#include "platform/db/UADODataSet.h"
#include "platform/db/UField.h"
#include "rating/UFenZu.h"
#include "rating/UPhoneUser.h"
#include "rating/URatingSchema.h"

namespace {

std::unique_ptr<TADOTable> NewTable(const char *name, const QString &table, const QString &order)
{
    auto t = qvdatamodule::Make<TADOTable>(dmConnect->ADOConnection.get(), name);
    t->SetTableName(table);
    t->SetIndexFieldNames(order);
    return t;
}

} // namespace

std::unique_ptr<TADOTable> NewTariffTable(TTariffTable table)
{
    // Indexed by the enum value, so the order must follow TTariffTable, with one entry per value:
    // value 3 gives "tbipfeilv".
    static const char *const names[] = {"tbgjfeilv", "tbgnfeilv", "tbteshufeilv",
                                        "tbipfeilv", "tbmrfeilv", "tbfeilvdaima"};
    const QString order = table == TTariffTable::Codes     ? QStringLiteral("strDaiMa")
                          : table == TTariffTable::Default ? QStringLiteral("Id")
                                                           : QStringLiteral("AreaCode");
    auto t = NewTable(names[static_cast<int>(table)], TariffTableName(table), order);
    if (table == TTariffTable::Codes) {
        t->BeforePost = [](TDataSet *ds) { CheckFeiLvDaiMaBeforePost(ds); };
        t->AfterOpen = [](TDataSet *ds) { SetupFeiLvDaiMaColumns(ds); };
    } else {
        // Copied into the handler, because the check runs long after this function has returned.
        const int tag = static_cast<int>(table); // the area table whose rows the check counts
        t->BeforePost = [tag](TDataSet *ds) { CheckAreaBeforePost(ds, tag); };
        t->AfterOpen = [](TDataSet *ds) { SetupAreaColumns(ds); };
    }
    return t;
}

std::unique_ptr<TADOTable> NewCoefficientTable(TCoefficientTable table)
{
    std::unique_ptr<TADOTable> t;
    // Shared rather than unique because the AfterOpen handler below keeps it, and a std::function
    // needs a copyable callable. The row object then lives as long as that handler.
    std::shared_ptr<const TSjdYouHui> row;
    // Each case must set both t and row, since the code after the switch uses them without a test.
    switch (table) {
    case TCoefficientTable::Weekday:
        t = NewTable("tbxinqiyouhui", QStringLiteral("XinQiYouHui"), QStringLiteral("AreaCode"));
        t->BeforePost = [](TDataSet *ds) { CheckXinQiYouHuiBeforePost(ds); };
        row = std::make_shared<TXinQiYouHui>();
        break;
    case TCoefficientTable::Date:
        t = NewTable("tbriqiyouhui", QStringLiteral("RiQiYouHui"), QStringLiteral("AreaCode"));
        t->BeforePost = [](TDataSet *ds) { CheckRiQiYouHuiBeforePost(ds); };
        row = std::make_shared<TRiQiYouHui>();
        break;
    case TCoefficientTable::TimeBand:
        t = NewTable("tbsjdyouhui", QStringLiteral("SjdYouHui"), QStringLiteral("AreaCode"));
        t->BeforePost = [](TDataSet *ds) { CheckSjdYouHuiBeforePost(ds); };
        row = std::make_shared<TSjdYouHui>();
        break;
    }
    t->AfterOpen = [row](TDataSet *ds) { qvdatamodule::WithControlsDisabled(ds, [&] { row->SetupColumns(ds); }); };
    return t;
}

std::unique_ptr<TADOTable> NewPhoneUserTable(const TPhoneUser &formatOf)
{
    auto t = NewTable("tbjixiangpeizhi", QLatin1String(ratingschema::kPhoneUsers), QStringLiteral("PhoneNum"));
    t->BeforePost = [](TDataSet *ds) { CheckJiXiangPeiZhiBeforePost(ds); };
    // The user is captured by reference and read again at each open, so it must outlive the table;
    // a temporary must not be passed.
    t->AfterOpen = [&formatOf](TDataSet *ds) { SetupJiXiangPeiZhiColumns(ds, formatOf); };
    // A new row shows and keeps what a new phone user has, whichever way it is stored (the columns the
    // grid shows and continued dialling; the rule's and the hall's are set by the check when it is stored).
    t->OnNewRecord = [](TDataSet *ds) {
        // The defaults come from the class itself: BeAddFee true, jfStyle 0, PortNum 0,
        // bContinueDial true. A column the table lacks is skipped.
        const TPhoneUser fresh;
        if (TField *f = ds->FindField(QStringLiteral("BeAddFee")))
            f->SetAsBoolean(fresh.BeAddFee);
        if (TField *f = ds->FindField(QStringLiteral("jfStyle")))
            f->SetAsInteger(fresh.jfStyle);
        if (TField *f = ds->FindField(QStringLiteral("PortNum")))
            f->SetAsInteger(fresh.PortNum);
        if (TField *f = ds->FindField(QStringLiteral("bContinueDial"))) // hidden: as the table's default
            f->SetAsBoolean(fresh.bContinueDial);
    };
    // Closing never drops a changed row silently: a refused row raises its check's text.
    t->BeforeClose = [](TDataSet *ds) {
        // Only a row being edited or inserted is posted, which runs the BeforePost check above; in
        // browse state there is nothing to store.
        if (ds->State() == dsEdit || ds->State() == dsInsert)
            ds->Post();
    };
    return t;
}

std::unique_ptr<TADOTable> NewPhoneAccountTable()
{
    auto t = NewTable("tbtelzhanghao", QLatin1String(ratingschema::kAccounts), QStringLiteral("Account"));
    t->BeforePost = [](TDataSet *ds) { CheckPhoneAccountBeforePost(ds); };
    t->AfterOpen = [](TDataSet *ds) {
        // The labels are not ASCII, so they go through fromUtf8, while Latin-1 is enough for the
        // column names.
        for (const auto &[name, label] : {std::pair{"Account", "帐号"}, std::pair{"AccountUser", "帐号用户"}})
            if (TField *f = ds->FindField(QLatin1String(name)))
                f->SetDisplayLabel(QString::fromUtf8(label));
    };
    return t;
}
