/*
 * Puts the rating module on top of a working database core. Start-up brings up core, edition,
 * module, schema and status callback in that order, and tear-down removes the rating parts before
 * the core goes. The insert helpers turn the tests' in-memory tariff rows into bound SQL through
 * the global g_SqlFunc; the other helpers read back what rating left behind, as stored call rows
 * or collected status events. The macro at the end runs a parameterised suite on each backend.
 */
#pragma once
// The fixture of the call-accounting database tests: the core's start-up (dmConnect on a fresh SQLite
// program folder, "Db/…", or on scratch PostgreSQL databases, "Pg/…"), the call-billing edition, the
// call-accounting data module and the schema from the table scripts; helpers that write the test tariff
// tables into the database.
#include "rating/UHdRejects.h"
#include "rating/UHuaDanStore.h"
#include "rating/Udmodule.h"
#include "tests/core/TestDbCoreFixture.h"
#include "tests/rating/RatingTestData.h"

class RatingDbTest : public CoreDbTest {
protected:
    void SetUp() override
    {
        CoreDbTest::SetUp();
        // A return inside the core's SetUp ends only that call, so a skip or failure there has to
        // be checked here. GoogleTest still runs TearDown afterwards, which must therefore cope
        // with a null module.
        if (IsSkipped() || HasFailure())
            return;
        app->SetEditionFlag(roCallBilling);
        // Must exist before the upgrade below, which can build the call-accounting tables only
        // once their step is registered.
        module = std::make_unique<Tdmodule>(); // registers the call-accounting step
        UpgradeFreshDatabase(QStringLiteral("calls"));
        SetRatingStatusCallback([this](TqvRatingEvent event, const QString &text) { events.push_back({event, text}); });
    }
    void TearDown() override
    {
        // The callback captures this fixture, so it is cleared first; a late event would otherwise
        // write into a destroyed vector.
        SetRatingStatusCallback(nullptr);
        SetYueTongJiJobSink(nullptr);
        module.reset();
        UnregisterUpgradeStep(TqvUpgradeStep::CallAccounting);
        CoreDbTest::TearDown();
    }

    void Exec(const QString &sql, const TqvSqlParams &p) { g_SqlFunc->ExecSql(sql, p); }

    // A table name cannot be a bound parameter, so it goes into the text while the values are
    // bound. This lets the five area tables share one statement.
    void InsertArea(const QString &table, const TArea &a)
    {
        TqvSqlParams p;
        p.Add("AreaCode", a.AreaCode)
            .Add("AreaName", a.AreaName)
            .Add("strDaiMa", a.strDaiMa)
            .Add("strDaiMa2", a.strDaiMa2);
        p.Add("Delay", a.Delay, ftInteger);
        Exec(QStringLiteral("insert into %1 (AreaCode, AreaName, strDaiMa, strDaiMa2, Delay) "
                            "values (:AreaCode, :AreaName, :strDaiMa, :strDaiMa2, :Delay)")
                 .arg(table),
             p);
    }

    void InsertUser(const TPhoneUser &u)
    {
        TqvSqlParams p;
        p.Add("PhoneNum", u.PhoneNum).Add("UserName", u.UserName).Add("Dept", u.Dept).Add("AgreeNum", u.AgreeNum);
        p.Add("BeAddFee", u.BeAddFee, ftBoolean).Add("jfStyle", u.jfStyle, ftInteger);
        p.Add("bYingYeTing", u.bYingYeTing, ftBoolean).Add("yytPrintStyle", u.yytPrintStyle, ftInteger);
        p.Add("BAutoYueTongJi", u.Rule.BAutoYueTongJi, ftBoolean).Add("Ri", u.Rule.Ri, ftInteger);
        p.Add("jxhao", u.jxhao, ftInteger).Add("kahao", u.kahao, ftInteger).Add("lnum", u.lnum, ftInteger);
        Exec("insert into JiXiangPeiZhi (PhoneNum, UserName, Dept, AgreeNum, BeAddFee, jfStyle, bYingYeTing, "
             "yytPrintStyle, BAutoYueTongJi, Ri, jxhao, kahao, lnum) values (:PhoneNum, :UserName, :Dept, :AgreeNum, "
             ":BeAddFee, :jfStyle, :bYingYeTing, :yytPrintStyle, :BAutoYueTongJi, :Ri, :jxhao, :kahao, :lnum)",
             p);
    }

    // The caller puts the parameters of its extra columns into p first, and non-empty extra
    // strings start with a comma. For RiQiYouHui the column list becomes AreaCode, QSSJ, ZZSJ,
    // XiShu, Yue, Ri, with :Yue and :Ri closing the values.
    template <class Row>
    void InsertBand(const QString &table, const Row &r, const QString &extraColumns, const QString &extraValues,
                    TqvSqlParams &p)
    {
        p.Add("AreaCode", r.AreaCode).Add("QSSJ", r.QSSJ).Add("ZZSJ", r.ZZSJ).Add("XiShu", r.XiShu, ftFloat);
        Exec(QStringLiteral("insert into %1 (AreaCode, QSSJ, ZZSJ, XiShu%2) values (:AreaCode, :QSSJ, :ZZSJ, :XiShu%3)")
                 .arg(table, extraColumns, extraValues),
             p);
    }

    // Writes the tables into the database, in the order they are read back.
    void InsertTables(const TRatingTables &t)
    {
        for (const TFeiLvDaiMa &d : t.DaiMa) {
            TqvSqlParams p;
            p.Add("strDaiMa", d.strDaiMa).Add("sdSeconds", d.sdSeconds, ftInteger).Add("sdJCMS", d.sdJCMS, ftInteger);
            p.Add("sdFeiLv", d.sdFeiLv, ftCurrency).Add("JCMS", d.JCMS, ftInteger).Add("FeiLv", d.FeiLv, ftCurrency);
            // hdFJ is an amount of money and is bound as currency like the prices; fwFJ and qtFJ
            // are percentages of the charge, hence plain floats.
            p.Add("hdFJ", d.hdFJ, ftCurrency).Add("fwFJ", d.fwFJ, ftFloat).Add("qtFJ", d.qtFJ, ftFloat);
            Exec("insert into FeiLvDaiMa (strDaiMa, sdSeconds, sdJCMS, sdFeiLv, JCMS, FeiLv, hdFJ, fwFJ, qtFJ) values "
                 "(:strDaiMa, :sdSeconds, :sdJCMS, :sdFeiLv, :JCMS, :FeiLv, :hdFJ, :fwFJ, :qtFJ)",
                 p);
        }
        for (const TArea &a : t.GjAreas)
            InsertArea("GjFeiLv", a);
        for (const TArea &a : t.GnAreas)
            InsertArea("GnFeiLv", a);
        for (const TArea &a : t.TsAreas)
            InsertArea("TeShuFeiLv", a);
        for (const TArea &a : t.IpAreas)
            InsertArea("IpFeiLv", a);
        // Default areas are chosen by position (row 0, 1 or 2), not by code, so their order
        // carries meaning.
        for (const TArea &a : t.DefAreas)
            InsertArea("MrFeiLv", a);
        for (const TSjdYouHui &r : t.Sjd) {
            TqvSqlParams p;
            InsertBand("SjdYouHui", r, "", "", p);
        }
        for (const TRiQiYouHui &r : t.RiQi) {
            TqvSqlParams p;
            p.Add("Yue", r.Yue, ftInteger).Add("Ri", r.Ri, ftInteger);
            InsertBand("RiQiYouHui", r, ", Yue, Ri", ", :Yue, :Ri", p);
        }
        for (const TXinQiYouHui &r : t.XinQi) {
            TqvSqlParams p;
            p.Add("Week", r.Week, ftInteger);
            InsertBand("XinQiYouHui", r, ", Week", ", :Week", p);
        }
        for (const TPhoneUser &u : t.Users)
            InsertUser(u);
        for (const TPhoneAccount &a : t.Accounts) {
            TqvSqlParams p;
            a.Bind(p);
            Exec("insert into tel_zhanghao (Account, AccountUser) values (:Account, :AccountUser)", p);
        }
    }

    // The rows of a call table in id order: "PhoneNum|UserName|Dept|AgreeNum|callNum|callPlace|Duration|coefficient".
    QStringList CallRows(const QString &table)
    {
        QStringList rows;
        // In SQL a NULL operand makes the whole concatenation NULL, so one NULL column loses the
        // entire row text. The database itself turns Duration and coefficient into text, so their
        // spelling can depend on backend and column type.
        g_SqlFunc->QueryStrings(
            QStringLiteral(
                "select PhoneNum || '|' || UserName || '|' || Dept || '|' || AgreeNum || '|' || callNum || '|' "
                "|| callPlace || '|' || Duration || '|' || coefficient as r from %1 order by id")
                .arg(table),
            "r", rows);
        return rows;
    }

    int EventCount(TqvRatingEvent kind) const
    {
        int n = 0;
        for (const auto &e : events)
            n += e.first == kind ? 1 : 0;
        return n;
    }

    std::unique_ptr<Tdmodule> module;
    std::vector<std::pair<TqvRatingEvent, QString>> events;
};

// The last line has no semicolon; the user of the macro adds it. The Db and Pg prefixes let a test
// filter select one backend.
#define VEXO_RATING_DB_SUITE(Suite)                                                                                    \
    INSTANTIATE_TEST_SUITE_P(Db, Suite, ::testing::Values(CoreBackend::Sqlite), CoreBackendName);                      \
    INSTANTIATE_TEST_SUITE_P(Pg, Suite, ::testing::Values(CoreBackend::Postgres), CoreBackendName)
