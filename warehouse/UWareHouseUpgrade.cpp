/*
 * Renames the quantity columns of older goods tables and ties that work into start-up.
 * InstallWareHouseModule appends a callback that makes the data module and then registers the
 * upgrade step; the tables are touched only when the registered step runs.
 */
#include "warehouse/UWareHouseUpgrade.h"

#include "core/UdmConnect.h"
#include "core/UqvSubsystemLinks.h"
#include "core/Uqvprompt.h"
#include "core/Uqvvexoappmgr.h"
#include "warehouse/UWareDb.h"
#include "warehouse/UWareHouseSchema.h"
#include "warehouse/Udmwarehouse.h"

void UpgradeWareHouseTables()
{
    namespace col = wareschema::col;
    const struct {
        const char *table;
        const char *newColumn;
    } renames[] = {
        {wareschema::kIn, col::InCount}, {wareschema::kOut, col::OutCount}, {wareschema::kState, col::InCount}};
    for (const auto &r : renames) {
        const QString table = QLatin1String(r.table);
        try {
            // The look-up of the table stands inside the try with the rename, so a failure of
            // either is shown for this table and the loop goes on to the next.
            if (dmConnect->TableExists(table))
                dmConnect->RenameField(table, QLatin1String(col::UnitCount), QStringLiteral(" int "),
                                       QLatin1String(r.newColumn));
        } catch (const std::exception &e) {
            QvShowError(waredb::MessageOf(e));
        }
    }
}

void RegisterWareHouseUpgrade()
{
    RegisterUpgradeStep(TqvUpgradeStep::WareHouse, [] { UpgradeWareHouseTables(); });
}

void InstallWareHouseModule(TqvSubsystemLinks &links)
{
    AppendDataModules(links, [](std::vector<std::unique_ptr<QObject>> &modules) {
        modules.push_back(std::make_unique<TdmWareHouse>()); // dmWareHouse
        RegisterWareHouseUpgrade();
    });
}
