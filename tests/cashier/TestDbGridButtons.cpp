// The buttons of the cashier's settings grids follow their rows: browsing, a new row, a row edited, the
// first, a middle and the last row, one row, an empty list. Driven through the windows' object names, on
// SQLite and PostgreSQL; pictures of each window browsing and editing under $VEXO_GRAB_DIR.
#include "tests/cashier/AgreementFixture.h"
#include "tests/support/EnabledStates.h"

#include "cashier/forms/UfrmAgreementCustomer.h"
#include "cashier/forms/UfrmJzStyleSet.h"
#include "cashier/forms/UfrmSalesMan.h"
#include "cashier/forms/UfrmYaJinStyle.h"
#include "core/UdmConnect.h"
#include "ui/UDBGridEh.h"
#include "ui/Udmimagelist.h"

#include <QAbstractButton>
#include <functional>

namespace {

// One step of a window's table: what is done to it, then its buttons as they should stand.
struct TGridStep {
    const char *what;
    std::function<void(QWidget &w, TDataSet *rows)> act;
    std::string expected;
};

class CashierGridButtons : public AgreementTest {
protected:
    // The rows of the window's grid of that name.
    static TDataSet *Rows(QWidget &w, const char *grid)
    {
        auto *g = w.findChild<TDBGridEh *>(QString::fromLatin1(grid));
        return g ? g->DataSet() : nullptr;
    }
    static void Click(QWidget &w, const char *name)
    {
        auto *b = w.findChild<QAbstractButton *>(QString::fromLatin1(name));
        ASSERT_NE(b, nullptr) << name;
        b->click();
    }
    // Runs the steps in turn on the window; a step whose name ends in "!" is grabbed as <picture>-<its last word>.
    void RunSteps(QWidget &w, const char *grid, std::initializer_list<const char *> names,
                  const std::vector<TGridStep> &steps, const QString &picture, QSize size = QSize())
    {
        TDataSet *rows = Rows(w, grid);
        ASSERT_NE(rows, nullptr) << grid;
        for (const TGridStep &step : steps) {
            if (step.act)
                step.act(w, rows);
            EXPECT_EQ(EnabledStates(&w, names), step.expected) << picture.toStdString() << ": " << step.what;
            const QString what = QString::fromLatin1(step.what);
            if (what.endsWith(QLatin1Char('!')))
                Grab(w, picture + QLatin1Char('-') + what.chopped(1).section(QLatin1Char(' '), -1), size);
        }
    }
    void SeedStyles()
    {
        Exec("delete from JzStyle");
        for (const char *name : {"现金", "信用卡", "挂帐"}) {
            TqvSqlParams p;
            p.Add("n", QString::fromUtf8(name), ftString).Add("z", true, ftBoolean);
            Exec("insert into JzStyle (JzStyle, BZeroYingBu) values (:n, :z)", p);
        }
        Exec("delete from YaJinStyle");
        for (const char *name : {"现金", "支票", "退还押金"}) {
            TqvSqlParams p;
            p.Add("n", QString::fromUtf8(name), ftString);
            Exec("insert into YaJinStyle (PayStyle, YaJinOpMode) values (:n, 0)", p);
        }
    }
};

// The style windows: a move only while browsing, and not past either end of the list.
TEST_P(CashierGridButtons, StylesMoveOnlyWhileBrowsingAndNotPastTheirEnds)
{
    SeedStyles();
    std::unique_ptr<TdmImageList> images; // the flag cells draw the shared menu images
    if (!dmImageList)
        images = std::make_unique<TdmImageList>();
    const std::string browse = "btnAdd btnDelete btnMoveRecordPrior btnMoveRecordNext -btnApply -btnCancel";
    const std::string first = "btnAdd btnDelete -btnMoveRecordPrior btnMoveRecordNext -btnApply -btnCancel";
    const std::string last = "btnAdd btnDelete btnMoveRecordPrior -btnMoveRecordNext -btnApply -btnCancel";
    const std::string alone = "btnAdd btnDelete -btnMoveRecordPrior -btnMoveRecordNext -btnApply -btnCancel";
    // "新增" stays while a row is typed: it stores that row before it begins the next.
    const std::string editing = "btnAdd -btnDelete -btnMoveRecordPrior -btnMoveRecordNext btnApply btnCancel";
    const std::vector<TGridStep> steps = {
        {"first row browse!", {}, first},
        {"middle row", [](QWidget &, TDataSet *r) { r->Next(); }, browse},
        {"last row", [](QWidget &, TDataSet *r) { r->Last(); }, last},
        {"new row", [](QWidget &w, TDataSet *) { Click(w, "btnAdd"); }, editing},
        {"new row cancelled", [](QWidget &w, TDataSet *) { Click(w, "btnCancel"); }, last},
        {"row edited edit!",
         [](QWidget &, TDataSet *r) {
             r->First();
             r->Edit();
         },
         editing},
        {"edit cancelled", [](QWidget &w, TDataSet *) { Click(w, "btnCancel"); }, first},
        {"one row",
         [this](QWidget &, TDataSet *r) {
             Exec("delete from JzStyle where JzStyle <> '现金'");
             Exec("delete from YaJinStyle where PayStyle <> '现金'");
             RefreshDataSet(r);
         },
         alone},
        {"empty list",
         [this](QWidget &, TDataSet *r) {
             Exec("delete from JzStyle");
             Exec("delete from YaJinStyle");
             RefreshDataSet(r);
         },
         alone},
        {"new row in an empty list", [](QWidget &w, TDataSet *) { Click(w, "btnAdd"); }, editing},
        {"cancelled again", [](QWidget &w, TDataSet *r) { r->Cancel(); }, alone},
    };
    const auto names = {"btnAdd", "btnDelete", "btnMoveRecordPrior", "btnMoveRecordNext", "btnApply", "btnCancel"};
    {
        TfrmJzStyleSet form(nullptr);
        RunSteps(form, "DBGridEh1", names, steps, QStringLiteral("grid-jzstyle"));
    }
    SeedStyles();
    {
        TfrmYaJinStyle form(nullptr);
        RunSteps(form, "DBGridEh1", names, steps, QStringLiteral("grid-yajinstyle"));
    }
}

// The member customers: the price grid is off while a new customer is typed; the salesmen: only "应用"
// follows the row.
TEST_P(CashierGridButtons, CustomersAndSalesmenKeepTheirOtherCommandsWhileBrowsing)
{
    AddCustomer(QStringLiteral("HZ001"), QStringLiteral("杭州华东科技"));
    AddCustomer(QStringLiteral("NB002"), QStringLiteral("宁波港务集团"));
    AddPrice(QStringLiteral("HZ001"), QStringLiteral("标准间"), 298);
    AddSalesMan(QStringLiteral("李销售"));
    AddSalesMan(QStringLiteral("王销售"), QStringLiteral("市场部"));
    {
        const std::string browse = "tbnAdd tbnDelete -tbnApply -tbnCancel tbnRefresh tbnAgreePointsInfo BitBtnAdd "
                                   "BitBtnDelete DBGridAgreePrice";
        const std::string editing = "tbnAdd -tbnDelete tbnApply tbnCancel -tbnRefresh -tbnAgreePointsInfo -BitBtnAdd "
                                    "-BitBtnDelete DBGridAgreePrice";
        const std::string inserting = "tbnAdd -tbnDelete tbnApply tbnCancel -tbnRefresh -tbnAgreePointsInfo -BitBtnAdd "
                                      "-BitBtnDelete -DBGridAgreePrice";
        TfrmAgreementCustomer form(nullptr, false);
        RunSteps(form, "DBGridEhAgreeMember",
                 {"tbnAdd", "tbnDelete", "tbnApply", "tbnCancel", "tbnRefresh", "tbnAgreePointsInfo", "BitBtnAdd",
                  "BitBtnDelete", "DBGridAgreePrice"},
                 {
                     {"browse!", {}, browse},
                     {"new row", [](QWidget &w, TDataSet *) { Click(w, "tbnAdd"); }, inserting},
                     {"new row cancelled", [](QWidget &w, TDataSet *) { Click(w, "tbnCancel"); }, browse},
                     {"row edited edit!", [](QWidget &, TDataSet *r) { r->Edit(); }, editing},
                     {"edit cancelled", [](QWidget &w, TDataSet *) { Click(w, "tbnCancel"); }, browse},
                     {"empty list",
                      [this](QWidget &, TDataSet *r) {
                          Exec("delete from AgreementCustomer");
                          RefreshDataSet(r);
                      },
                      browse},
                 },
                 QStringLiteral("grid-agreementcustomer"), QSize(1150, 620));
    }
    {
        const std::string browse = "tbnNew tbnDelete -tbnApply tbnRefresh tbnClose";
        const std::string editing = "tbnNew tbnDelete tbnApply tbnRefresh tbnClose";
        TfrmSalesMan form(nullptr);
        RunSteps(form, "DBGrid1", {"tbnNew", "tbnDelete", "tbnApply", "tbnRefresh", "tbnClose"},
                 {
                     {"browse!", {}, browse},
                     {"new row", [](QWidget &w, TDataSet *) { Click(w, "tbnNew"); }, editing},
                     {"new row cancelled", [](QWidget &, TDataSet *r) { r->Cancel(); }, browse},
                     {"row edited edit!", [](QWidget &, TDataSet *r) { r->Edit(); }, editing},
                     {"edit cancelled", [](QWidget &, TDataSet *r) { r->Cancel(); }, browse},
                     {"empty list",
                      [this](QWidget &w, TDataSet *) {
                          Exec("delete from SalesMember");
                          Click(w, "tbnRefresh");
                      },
                      browse},
                 },
                 QStringLiteral("grid-salesman"), QSize(520, 380));
    }
}

VEXO_HOTEL_DB_SUITE(CashierGridButtons);

} // namespace
