// The buttons of the call-accounting set-up grids follow their rows: the phone users, the tariff tables (the
// buttons follow the page shown, all off on the long-distance rules page) and the phone accounts, browsing,
// with a new row, with a row edited and with no rows. Driven through the windows' object names, on SQLite and
// PostgreSQL; pictures of each window browsing and editing under $VEXO_GRAB_DIR.
#include "tests/rating/GuiTestHelpers.h"
#include "tests/rating/TestRatingDbFixture.h"
#include "tests/support/EnabledStates.h"
#include "tests/support/WindowControls.h"

#include "core/UqvSubsystemLinks.h"
#include "rating/forms/UfrmJiXiangPeiZhi.h"
#include "rating/forms/UfrmSheZhiFeiLv.h"
#include "rating/forms/Ufrmzhanghao.h"
#include "ui/UDBGridEh.h"

#include <QDir>
#include <QTabWidget>
#include <functional>

using namespace ratingtest;

namespace {

// One step of a window's table: what is done to it, then its buttons as they should stand.
struct TRatingGridStep {
    const char *what;
    std::function<void(QWidget &w, TDataSet *rows)> act;
    std::string expected;
};

class RatingGridButtons : public RatingDbTest {
protected:
    void SetUp() override
    {
        RatingDbTest::SetUp();
        if (IsSkipped() || HasFailure())
            return;
        SubsystemLinks().ReloadJfSettings = [] {};
    }
    void TearDown() override
    {
        SubsystemLinks().ReloadJfSettings = nullptr;
        RatingDbTest::TearDown();
    }
    // Runs the steps in turn on the window and the rows `rows` gives (after each step's own act); a step whose
    // name ends in "!" is grabbed as grid-<picture>-<its last word>.
    static void RunSteps(QWidget &w, const std::function<TDataSet *()> &rows, std::initializer_list<const char *> names,
                         const std::vector<TRatingGridStep> &steps, const char *picture)
    {
        for (const TRatingGridStep &step : steps) {
            if (step.act)
                step.act(w, rows());
            EXPECT_EQ(EnabledStates(&w, names), step.expected) << picture << ": " << step.what;
            const QString what = QString::fromLatin1(step.what);
            const QString dir = qEnvironmentVariable("VEXO_GRAB_DIR");
            if (what.endsWith(QLatin1Char('!')) && !dir.isEmpty()) {
                w.resize(w.sizeHint().expandedTo(QSize(1000, 620)));
                w.show();
                Pump();
                w.grab().save(QDir(dir).filePath(
                    QStringLiteral("grid-%1-%2.png")
                        .arg(QLatin1String(picture), what.chopped(1).section(QLatin1Char(' '), -1))));
            }
        }
    }
    static TDataSet *GridRows(QWidget &w, const char *grid)
    {
        auto *g = w.findChild<TDBGridEh *>(QLatin1String(grid));
        return g ? g->DataSet() : nullptr;
    }
};

TEST_P(RatingGridButtons, PhoneUsersAndAccounts)
{
    TPhoneUser user;
    user.PhoneNum = QStringLiteral("8101");
    user.UserName = QStringLiteral("801");
    user.Dept = QStringLiteral("客房部");
    InsertUser(user);
    user.PhoneNum = QStringLiteral("8102");
    user.UserName = QStringLiteral("802");
    InsertUser(user);
    {
        TfrmJiXiangPeiZhi w(nullptr, false);
        // "分机服务" follows the exchange's commands, not the rows; "增加用户" stays: it stores the row being typed.
        const std::string browse = "sbtnNew sbtnDelete -sbtnApply -sbtnCancel";
        const std::string editing = "sbtnNew -sbtnDelete sbtnApply sbtnCancel";
        RunSteps(
            w, [&w] { return GridRows(w, "DBGridJxUsers"); }, {"sbtnNew", "sbtnDelete", "sbtnApply", "sbtnCancel"},
            {
                {"browse!", {}, browse},
                {"new row", [](QWidget &w, TDataSet *) { Click(&w, "sbtnNew"); }, editing},
                {"new row cancelled", [](QWidget &w, TDataSet *) { Click(&w, "sbtnCancel"); }, browse},
                {"row edited edit!", [](QWidget &, TDataSet *r) { r->Edit(); }, editing},
                {"edit cancelled", [](QWidget &w, TDataSet *) { Click(&w, "sbtnCancel"); }, browse},
                {"empty list",
                 [this](QWidget &, TDataSet *r) {
                     Exec("delete from JiXiangPeiZhi", {});
                     r->Close();
                     r->Open();
                 },
                 browse},
            },
            "phoneusers");
    }
    Exec("insert into tel_zhanghao (Account, AccountUser) values ('A1', '甲'), ('A2', '乙')", {});
    {
        Tfrmzhanghao w;
        // "增加" stays: it stores the row being typed first.
        const std::string browse = "btnAdd btnDelete -btnApply -btnCancel";
        const std::string editing = "btnAdd -btnDelete btnApply btnCancel";
        RunSteps(
            w, [&w] { return GridRows(w, "DBGrid1"); }, {"btnAdd", "btnDelete", "btnApply", "btnCancel"},
            {
                {"browse!", {}, browse},
                {"new row", [](QWidget &w, TDataSet *) { Click(&w, "btnAdd"); }, editing},
                {"new row cancelled", [](QWidget &w, TDataSet *) { Click(&w, "btnCancel"); }, browse},
                {"row edited edit!", [](QWidget &, TDataSet *r) { r->Edit(); }, editing},
                {"edit cancelled", [](QWidget &w, TDataSet *) { Click(&w, "btnCancel"); }, browse},
                {"empty list",
                 [this](QWidget &, TDataSet *r) {
                     Exec("delete from tel_zhanghao", {});
                     r->Close();
                     r->Open();
                 },
                 browse},
            },
            "accounts");
    }
}

// The rows the grid of the tariff window's page shows (international, domestic, IP, local, default, codes);
// none on the rules page.
TDataSet *ShownTariffRows(QWidget &w, int page)
{
    static const char *const grids[] = {"DBGridGjGnBd", "DBGridGjGnBd", "DBGridIP",
                                        "DBGridGjGnBd", "DBGridMoRen",  "DBGridFeiLvDaiMa"};
    return page >= 0 && page < 6 ? vexotest::GridRows(w, grids[page]) : nullptr;
}

TEST_P(RatingGridButtons, TariffTablesFollowThePageShown)
{
    TfrmSheZhiFeiLv w(nullptr, false);
    auto *pages = Child<QTabWidget>(&w, "PageControl1");
    // "增加" stays while a row is edited: it stores the pending row before it begins the next.
    const std::string browse = "tbnNew tbnDelete -tbnApply -tbnCancel tbnRefresh";
    const std::string editing = "tbnNew -tbnDelete tbnApply tbnCancel tbnRefresh";
    const std::string rules = "-tbnNew -tbnDelete -tbnApply -tbnCancel -tbnRefresh";
    RunSteps(
        w, [&w, pages] { return ShownTariffRows(w, pages->currentIndex()); },
        {"tbnNew", "tbnDelete", "tbnApply", "tbnCancel", "tbnRefresh"},
        {
            {"international browse!", {}, browse},
            {"new area", [](QWidget &w, TDataSet *) { Click(&w, "tbnNew"); }, editing},
            {"new area cancelled", [](QWidget &w, TDataSet *) { Click(&w, "tbnCancel"); }, browse},
            {"tariff codes", [pages](QWidget &, TDataSet *) { pages->setCurrentIndex(5); }, browse},
            {"new code edit!", [](QWidget &w, TDataSet *) { Click(&w, "tbnNew"); }, editing},
            {"code cancelled", [](QWidget &w, TDataSet *) { Click(&w, "tbnCancel"); }, browse},
            {"long-distance rules", [pages](QWidget &, TDataSet *) { pages->setCurrentIndex(6); }, rules},
            {"domestic", [pages](QWidget &, TDataSet *) { pages->setCurrentIndex(1); }, browse},
            {"new domestic area", [](QWidget &w, TDataSet *) { Click(&w, "tbnNew"); }, editing},
            {"domestic area cancelled", [](QWidget &w, TDataSet *) { Click(&w, "tbnCancel"); }, browse},
            {"defaults", [pages](QWidget &, TDataSet *) { pages->setCurrentIndex(4); }, browse},
        },
        "tariffs");
}

VEXO_RATING_DB_SUITE(RatingGridButtons);

} // namespace
