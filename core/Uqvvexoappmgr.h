#pragma once
// The concrete application object TqvVEXOAppMgr (g_AppMgr) and the database upgrade.
//
// The program builds one TqvVEXOAppMgr at start (the composition root owns it); it gives the
// application base its id, its start-up lock and its folders, and brings an account set's database up
// to date whenever one is opened (UpgradeDatabase):
//   1. the tables of every script present that are missing (TdmConnect::CreateMissingTables), and the
//      built-in administrator when it is missing;
//   2. the module upgrades in this fixed order: the hotel's, the goods store's, call accounting's —
//      each module registers its step once it exists (RegisterUpgradeStep); missing steps are skipped;
//   3. on the server: the triggers listed in TriggerMap.ini that are missing, and the stored functions
//      qvGetMaxRoomDjlsh, qvGetMaxTeamId, qvGetTuanduiZzCount, qvGetTuanduiJzCount,
//      qvGetMaxYuDingNumber, qvGetMaxWareInDjNum from their scripts when missing (the module that owns
//      the tables adds the script StoredProcScript/postgres/<name>.sql).
// Steps already done stay done when a later one fails; the failure reaches the caller.
#include "core/Uqvappbase.h"

#include <QStringList>
#include <functional>

class TqvVEXOAppMgr : public TqvApp {
public:
    TqvVEXOAppMgr();
    ~TqvVEXOAppMgr() override;

    void InitAppId() override;
    void CreateStartupMutex() override;
    void InitFolders() override;
    // The name of the start-up lock: the program's and the program folder's (starts on one folder wait for
    // each other).
    static QString StartupLockName();

    // Asks to run as administrator when that is needed (never on Linux); true when it asked.
    bool CheckRunAsAdmin();
    // Raises "TdmConnect instance does not exist." without the connection module.
    void UpgradeDatabase(const QString &databaseName, bool createMissingTables);
};

extern TqvVEXOAppMgr *g_AppMgr;

// The module upgrades, in the order they run.
enum class TqvUpgradeStep { Hotel = 0, WareHouse = 1, CallAccounting = 2 };
// Registers (or replaces) a module's upgrade; an empty function removes it.
void RegisterUpgradeStep(TqvUpgradeStep step, std::function<void()> upgrade);
void UnregisterUpgradeStep(TqvUpgradeStep step);
// The upgrade itself (what UpgradeDatabase runs), also used by RebuildDatabase without table creation.
void UpgradeDatabaseSchema(const QString &databaseName, bool createMissingTables);
// The stored functions the upgrade creates on the server, in order.
QStringList UpgradeStoredProcedures();
// TriggerMap.ini in the resource folder.
QString TriggerMapFileName();
// Drops every table and view and runs every table script (one transaction), then on the server the
// upgrade without table creation. Returns true.
bool RebuildDatabase(const QString &database);
