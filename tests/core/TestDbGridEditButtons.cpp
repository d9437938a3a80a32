// The buttons of a settings grid kept in step with its data set: the department list browsing, with a
// new row, with a row edited and empty. Driven through the window's object names, on SQLite and PostgreSQL;
// pictures browsing and editing under $VEXO_GRAB_DIR.
#include "tests/core/CoreTestWindows.h"
#include "tests/core/TestDbCoreFixture.h"
#include "tests/support/EnabledStates.h"

#include "core/UDepartment.h"
#include "core/forms/UfrmSelectDept.h"
#include "platform/db/UADODataSet.h"
#include "ui/UDBGridEh.h"

#include <QAbstractButton>
#include <functional>

namespace {

class GridEditButtons : public CoreDbTest {
protected:
    void SetUp() override
    {
        CoreDbTest::SetUp();
        if (!dm)
            return;
        Upgrade();
    }
    static void Click(QWidget &w, const char *name)
    {
        auto *b = w.findChild<QAbstractButton *>(QString::fromLatin1(name));
        ASSERT_NE(b, nullptr) << name;
        b->click();
    }
};

TEST_P(GridEditButtons, DepartmentsFollowTheirRows)
{
    for (const char *name : {"客房部", "餐饮部"}) {
        TqvSqlParams p;
        p.Add("n", QString::fromUtf8(name));
        g_SqlFunc->ExecSql(QStringLiteral("insert into BuMenSheZhi (BuMenName) values (:n)"), p);
    }
    TBuMenOpt dept;
    TfrmSelectDept pick(nullptr, &dept);
    TDataSet *rows = pick.findChild<TDBGridEh *>(QStringLiteral("DBGridEhDept"))->DataSet();
    const auto names = {"BtnNew", "BtnDelete", "BtnApply", "BtnCancel", "BtnSelect", "BtnClose"};
    const QString browse = "BtnNew BtnDelete -BtnApply -BtnCancel BtnSelect BtnClose";
    const QString editing = "-BtnNew -BtnDelete BtnApply BtnCancel BtnSelect BtnClose";
    struct TStep {
        const char *what;
        std::function<void()> act;
        QString expected;
    };
    const std::vector<TStep> steps = {
        {"browse!", {}, browse},
        {"new row", [&] { Click(pick, "BtnNew"); }, editing},
        {"new row cancelled", [&] { Click(pick, "BtnCancel"); }, browse},
        {"row edited edit!", [&] { rows->Edit(); }, editing},
        {"edit cancelled", [&] { Click(pick, "BtnCancel"); }, browse},
        {"empty list",
         [&] {
             g_SqlFunc->ExecSql(QStringLiteral("delete from BuMenSheZhi"));
             RefreshDataSet(rows);
         },
         browse},
    };
    for (const TStep &step : steps) {
        if (step.act)
            step.act();
        EXPECT_EQ(EnabledStates(&pick, names), step.expected) << step.what;
        const QByteArray what(step.what);
        if (what.endsWith('!'))
            coretest::Grab(pick, ("grid-selectdept-" + what.chopped(1).split(' ').last()).constData());
    }
}

INSTANTIATE_TEST_SUITE_P(Db, GridEditButtons, ::testing::Values(CoreBackend::Sqlite), CoreBackendName);
INSTANTIATE_TEST_SUITE_P(Pg, GridEditButtons, ::testing::Values(CoreBackend::Postgres), CoreBackendName);

} // namespace
