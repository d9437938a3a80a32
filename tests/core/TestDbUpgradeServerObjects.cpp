// The server part of the upgrade: triggers listed in TriggerMap.ini and the stored functions, each made
// from its script when missing; the embedded database has neither.
#include "tests/core/TestDbCoreFixture.h"

#include "core/USchemaFunctions.h"
#include "core/UqvScriptRunner.h"

#include <QTextStream>

// Prepares a resource folder with a trigger map, one trigger script and one function script, runs
// the upgrade on it, and checks which server objects exist afterwards and that they work. SetUp
// writes the files before Upgrade() reads them. On SQLite the test ends after confirming that
// neither object was made.
class DbUpgradeServerObjects : public CoreDbTest {
protected:
    void SetUp() override
    {
        CoreDbTest::SetUp();
        if (!dm)
            return;
        resources = std::make_unique<ResourceCopy>();
        QFile map(resources->Path() + "TriggerMap.ini");
        ASSERT_TRUE(map.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // One usable entry stands among three that must not stop the upgrade: a table without a
        // trigger name, a trigger without a table, and a trigger for which no script is written
        // here. The temporary stream flushes when the statement ends, before the file is closed.
        QTextStream(&map) << "[TriggerMap]\r\ntrg_BuMen_Trim = BuMenSheZhi\r\n = Users\r\nNoTable=\r\n"
                             "trg_missing_script=UserGroup\r\n";
        map.close();
        // %1 takes the script folder and %2 the file name.
        const QString postgres = resources->Path() + "%1/postgres/%2";
        WriteScriptFile(postgres.arg("TriggerScript", "Trigger_BuMenSheZhi.sql"),
                        "CREATE OR REPLACE FUNCTION trg_bumen_trim_fn() RETURNS trigger AS $$\n"
                        "BEGIN\n  NEW.BuMenName := trim(NEW.BuMenName);\n  RETURN NEW;\nEND;\n$$ LANGUAGE plpgsql\ngo\n"
                        "CREATE TRIGGER trg_BuMen_Trim BEFORE INSERT ON BuMenSheZhi FOR EACH ROW "
                        "EXECUTE FUNCTION trg_bumen_trim_fn()\ngo\n");
        // Unlike the trigger script this one has no go line. coalesce gives 0 rather than NULL for
        // an empty table.
        WriteScriptFile(
            postgres.arg("StoredProcScript", "qvGetMaxTeamId.sql"),
            "CREATE OR REPLACE FUNCTION qvGetMaxTeamId(OUT nMaxTeamId integer) AS $$\n"
            "BEGIN\n  SELECT coalesce(max(Id), 0) INTO nMaxTeamId FROM BuMenSheZhi;\nEND;\n$$ LANGUAGE plpgsql\n");
        Upgrade();
    }
    std::unique_ptr<ResourceCopy> resources;
};

TEST_P(DbUpgradeServerObjects, MissingTriggersAndFunctionsAreMadeFromTheirScripts)
{
    if (!Pg()) {
        EXPECT_FALSE(TriggerExists(DatabaseName(), "trg_BuMen_Trim"));
        EXPECT_FALSE(ProcedureExists(DatabaseName(), "qvGetMaxTeamId"));
        return;
    }
    // PostgreSQL folds unquoted names to lower case, so the lookups must find the objects in
    // whatever case they are asked for.
    EXPECT_TRUE(TriggerExists(DatabaseName(), "TRG_BUMEN_TRIM"));
    EXPECT_FALSE(TriggerExists(DatabaseName(), "trg_missing_script"));
    EXPECT_TRUE(ProcedureExists(DatabaseName(), "qvgetmaxteamid"));
    EXPECT_TRUE(ProcedureExists(DatabaseName(), "qvGetMaxRoomDjlsh"));    // the hotel's, from its script
    EXPECT_FALSE(ProcedureExists(DatabaseName(), "qvGetMaxWareInDjNum")); // the goods module adds its script
    EXPECT_FALSE(CreateProcedureFromScript(DatabaseName(), "qvGetMaxWareInDjNum"));

    g_SqlFunc->ExecSql("insert into BuMenSheZhi (BuMenName) values ('  前台  ')");
    // The insert carried blanks on both sides; finding the bare name shows that the trigger really
    // fired.
    EXPECT_EQ(g_SqlFunc->QueryInt(QStringLiteral("select count(*) from BuMenSheZhi where BuMenName = '前台'")), 1);
    // With the trigger off ' x ' keeps its blanks, which the count below confirms. It is switched
    // on again straight after the insert.
    g_SqlFunc->EnableTrigger("BuMenSheZhi", "", false);
    g_SqlFunc->ExecSql("insert into BuMenSheZhi (BuMenName) values (' x ')");
    g_SqlFunc->EnableTrigger("BuMenSheZhi", "", true);
    EXPECT_EQ(g_SqlFunc->QueryInt("select count(*) from BuMenSheZhi where BuMenName = ' x '"), 1);

    // The stored function through the stored-procedure component, as the hotel and goods modules call them.
    TADOStoredProc &proc = *dm->AdoStoredProc;
    proc.SetProcedureName("qvGetMaxTeamId");
    proc.Parameters.Clear();
    proc.Parameters.CreateParameter("@return_value", ftInteger, pdReturnValue);
    // The function's OUT parameter nMaxTeamId is addressed with a leading @, and its result is
    // read back under that same name.
    proc.Parameters.CreateParameter("@nMaxTeamId", ftInteger, pdOutput);
    proc.ExecProc();
    // Two rows were inserted above, with Ids 1 and 2, so the highest is 2.
    EXPECT_EQ(proc.Parameters.ParamByName("@nMaxTeamId")->AsInteger(), 2);

    // A second upgrade finds everything in place.
    Upgrade();
    // tgisinternal marks triggers PostgreSQL makes itself, for constraints for example. Leaving
    // them out, exactly one remains, so the second upgrade added no duplicate and the unusable map
    // entries produced nothing.
    EXPECT_EQ(g_SqlFunc->QueryInt("select count(*) from pg_trigger where not tgisinternal"), 1);
}

VEXO_CORE_DB_SUITE(DbUpgradeServerObjects);
