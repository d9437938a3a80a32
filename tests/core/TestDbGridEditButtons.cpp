// The buttons of a settings grid kept in step with its data set: the window kit's part driven through a
// data set's states and rows (closed, the first, a middle and the last row, a new row, a row edited, one row,
// none; a second data set; buttons, the form or the data set going first), and the department list browsing,
// with a new row, with a row edited and empty, driven through the window's object names on SQLite and
// PostgreSQL with pictures browsing and editing under $VEXO_GRAB_DIR.
#include "tests/core/CoreTestWindows.h"
#include "tests/core/TestDbCoreFixture.h"
#include "tests/support/EnabledStates.h"
#include "tests/support/WindowControls.h"

#include "core/UDepartment.h"
#include "core/forms/UFormKit.h"
#include "core/forms/UfrmSelectDept.h"
#include "platform/db/UADOConnection.h"
#include "platform/db/UADODataSet.h"
#include "ui/UDBGridEh.h"
#include "ui/html/UqvBalloonHintMgr.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <functional>

namespace {

// A form with every kind of button the part knows, over a table of styles; all enabled as a layout has them.
class DbGridEditButtonsKit : public ::testing::Test {
protected:
    void SetUp() override
    {
        conn = std::make_unique<TADOConnection>(db.ConnectionString());
        conn->Open();
        conn->Execute(QStringLiteral("create table Style (Id integer primary key autoincrement, Name varchar(20))"));
        for (const char *name : {"现金", "信用卡", "挂帐", "免单"})
            conn->Execute(QStringLiteral("insert into Style (Name) values ('%1')").arg(QString::fromUtf8(name)));
        rows = Query();
        form = std::make_unique<QWidget>();
        for (const char *name : {"btnAdd", "btnDelete", "btnUp", "btnDown", "btnApply", "btnCancel", "DBGridDetail"})
            (new QPushButton(form.get()))->setObjectName(QLatin1String(name));
        refresh = new QAction(form.get());
        refresh->setObjectName(QStringLiteral("tbnRefresh"));
        print = new QToolButton(form.get());
        print->setObjectName(QStringLiteral("tbnPrint"));
    }
    std::unique_ptr<TADOQuery> Query()
    {
        auto q = std::make_unique<TADOQuery>(conn.get());
        q->SQL.SetText(QStringLiteral("select * from Style order by Id"));
        return q;
    }
    QPushButton *Button(const char *name) const { return form->findChild<QPushButton *>(QLatin1String(name)); }
    TqvGridEditButtons *Keep(TDataSet *dataSet)
    {
        return KeepGridButtons(form.get(), dataSet,
                               {.Add = Button("btnAdd"),
                                .Delete = Button("btnDelete"),
                                .Up = Button("btnUp"),
                                .Down = Button("btnDown"),
                                .Apply = Button("btnApply"),
                                .Cancel = Button("btnCancel"),
                                .BrowseOnly = {refresh},
                                .EditOnly = {print},
                                .NotWhileInserting = {Button("DBGridDetail")}});
    }
    std::string States() const
    {
        return EnabledStates(form.get(), {"btnAdd", "btnDelete", "btnUp", "btnDown", "btnApply", "btnCancel",
                                          "tbnRefresh", "tbnPrint", "DBGridDetail"});
    }
    void Exec(const char *sql) { conn->Execute(QString::fromUtf8(sql)); }

    vexotest::SqliteTempDatabase db;
    std::unique_ptr<TADOConnection> conn;
    std::unique_ptr<TADOQuery> rows;
    std::unique_ptr<QWidget> form;
    QAction *refresh = nullptr;
    QToolButton *print = nullptr;
};

TEST_F(DbGridEditButtonsKit, ButtonsFollowTheStateAndThePlaceOfTheCurrentRow)
{
    const std::string first = "btnAdd btnDelete -btnUp btnDown -btnApply -btnCancel tbnRefresh -tbnPrint DBGridDetail";
    const std::string middle = "btnAdd btnDelete btnUp btnDown -btnApply -btnCancel tbnRefresh -tbnPrint DBGridDetail";
    const std::string last = "btnAdd btnDelete btnUp -btnDown -btnApply -btnCancel tbnRefresh -tbnPrint DBGridDetail";
    const std::string alone = "btnAdd btnDelete -btnUp -btnDown -btnApply -btnCancel tbnRefresh -tbnPrint DBGridDetail";
    // Add stays while a row is typed: it stores that row before it begins the next.
    const std::string editing =
        "btnAdd -btnDelete -btnUp -btnDown btnApply btnCancel -tbnRefresh tbnPrint DBGridDetail";
    const std::string inserting =
        "btnAdd -btnDelete -btnUp -btnDown btnApply btnCancel -tbnRefresh tbnPrint -DBGridDetail";
    TDataSet *q = rows.get();
    struct TStep {
        const char *what;
        std::function<void()> act;
        std::string expected;
    };
    const std::vector<TStep> steps = {
        // Closed: nothing to apply or cancel; the rest as the layout has it.
        {"closed", [&] { Keep(q); },
         "btnAdd btnDelete btnUp btnDown -btnApply -btnCancel tbnRefresh -tbnPrint DBGridDetail"},
        {"opened on the first row", [&] { q->Open(); }, first},
        {"a middle row", [&] { q->Next(); }, middle},
        {"the last row", [&] { q->Last(); }, last},
        {"back to the first", [&] { q->First(); }, first},
        {"a new row", [&] { q->Append(); }, inserting},
        {"typed into", [&] { q->FieldByName("Name")->SetAsString("会员卡"); }, inserting},
        {"posted: the new last row", [&] { q->Post(); }, last},
        {"a row edited",
         [&] {
             q->Prior();
             q->Edit();
         },
         editing},
        {"its edit cancelled", [&] { q->Cancel(); }, middle},
        {"a new row cancelled",
         [&] {
             q->Append();
             q->Cancel();
         },
         last},
        {"a row deleted",
         [&] {
             q->First();
             q->Delete();
         },
         first},
        {"one row left",
         [&] {
             Exec("delete from Style where Id > 2");
             q->Close();
             q->Open();
         },
         alone},
        {"none left", [&] { q->Delete(); }, alone},
        {"a new row in the empty list", [&] { q->Append(); }, inserting},
        {"closed while typed", [&] { q->Close(); },
         "btnAdd -btnDelete -btnUp -btnDown -btnApply -btnCancel -tbnRefresh -tbnPrint -DBGridDetail"},
        {"open again, empty", [&] { q->Open(); }, alone},
    };
    for (const TStep &step : steps) {
        step.act();
        EXPECT_EQ(States(), step.expected) << step.what;
    }
}

TEST_F(DbGridEditButtonsKit, ButtonsFollowTheDataSetTheyAreGivenAndOutliveWhatGoesFirst)
{
    auto other = Query();
    rows->Open();
    other->Open();
    other->Last();
    other->Edit();
    TqvGridEditButtons *buttons = Keep(rows.get());
    EXPECT_EQ(States(), "btnAdd btnDelete -btnUp btnDown -btnApply -btnCancel tbnRefresh -tbnPrint DBGridDetail");

    // Another data set, being edited: at once; the first one's moves no longer count.
    buttons->SetDataSet(other.get());
    EXPECT_EQ(buttons->DataSet(), other.get());
    EXPECT_EQ(States(), "btnAdd -btnDelete -btnUp -btnDown btnApply btnCancel -tbnRefresh tbnPrint DBGridDetail");
    rows->Last();
    EXPECT_FALSE(Button("btnDelete")->isEnabled());
    other->Cancel();
    EXPECT_EQ(States(), "btnAdd btnDelete btnUp -btnDown -btnApply -btnCancel tbnRefresh -tbnPrint DBGridDetail");

    // A button that goes is passed over; the data set going first leaves the part without one.
    delete Button("btnUp");
    other->First();
    EXPECT_TRUE(Button("btnDown")->isEnabled());
    other.reset();
    EXPECT_EQ(buttons->DataSet(), nullptr);
    EXPECT_FALSE(Button("btnApply")->isEnabled());

    // The form going first lets go of the data set, which goes on without it.
    buttons->SetDataSet(rows.get());
    form.reset();
    rows->First();
    rows->Edit();
    rows->Cancel();
    SUCCEED();
}

// A row refused by a field stands at that field's cell of the grid showing the row, whichever way the row was
// stored: a button of the window (the kit's guard), "增加" (AppendGridRow), the clerk leaving the row with an
// arrow key (the grid's own post), a window's closing check (RunTelling with the window). The balloon's tail
// lies in the cell, that cell is current and focused, and nothing is told in a box. A second grid showing the
// same field over a data set that is not being typed is passed over; a refused row on a hidden page brings
// its page forward.
TEST_F(DbGridEditButtonsKit, ARefusalNamingAFieldStandsAtItsCellWhicheverWayTheRowIsStored)
{
    PromptScope prompts;
    auto other = Query();
    QWidget window;
    auto *pages = new QTabWidget(&window);
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(pages);
    struct TShown {
        TDBGridEh *grid;
        std::unique_ptr<TDataSource> source;
    } shown[2];
    const QString titles[] = {QStringLiteral("付款方式|名称"), QStringLiteral("名称")};
    TDataSet *sets[] = {other.get(), rows.get()}; // the refused rows are on the second page
    for (int i = 0; i < 2; ++i) {
        auto *page = new QWidget(pages);
        auto *v = new QVBoxLayout(page);
        shown[i].grid = new TDBGridEh(page);
        shown[i].grid->setObjectName(QStringLiteral("DBGrid%1").arg(i + 1));
        v->addWidget(shown[i].grid);
        pages->addTab(page, QStringLiteral("页%1").arg(i + 1));
        shown[i].source = std::make_unique<TDataSource>(sets[i]);
        shown[i].grid->SetDataSource(shown[i].source.get());
        shown[i].grid->Columns().Add(QStringLiteral("Id"), QStringLiteral("序号"), 50);
        shown[i].grid->Columns().Add(QStringLiteral("Name"), titles[i], 160);
    }
    TDBGridEh *grid = shown[1].grid;
    auto *apply = new QPushButton(QStringLiteral("应用"), &window);
    apply->setObjectName(QStringLiteral("btnApply"));
    layout->addWidget(apply);
    BindButtons(&window, {{"btnApply", "", "", [this](QWidget *) { rows->Post(); }}});
    rows->BeforePost = [](TDataSet *ds) {
        TField *name = ds->FieldByName(QStringLiteral("Name"));
        if (name->AsString().trimmed().isEmpty())
            throw EqvRefused(FieldEmptyRefusal(name));
    };
    other->Open();
    rows->Open();
    window.resize(520, 360);
    window.show();
    QApplication::setActiveWindow(&window);
    vexotest::PumpEvents();

    struct TWay {
        const char *what;
        std::function<void()> store;
    };
    const TWay ways[] = {
        {"应用", [&] { vexotest::MouseClick(window, "btnApply"); }},
        {"增加",
         [&] {
             pages->setCurrentIndex(1); // the button of the grid's page
             EXPECT_FALSE(AppendGridRow(grid));
         }},
        {"leaving the row",
         [&] {
             pages->setCurrentIndex(1);
             grid->setFocus();
             QTest::keyClick(grid, Qt::Key_Up);
             vexotest::PumpEvents();
         }},
        {"closing", [&] { EXPECT_FALSE(RunTelling(&window, [&] { rows->Post(); })); }},
    };
    for (const TWay &way : ways) {
        SCOPED_TRACE(way.what);
        pages->setCurrentIndex(0);
        rows->Last();
        rows->Edit();
        rows->FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("  "));
        TqvBalloonHint &balloon = g_BalloonHintMgr->Balloon();
        balloon.HideHint();
        balloon.Description.clear();
        way.store();
        vexotest::PumpEvents();
        EXPECT_EQ(rows->State(), dsEdit) << "the refused row stays for correction";
        EXPECT_EQ(pages->currentIndex(), 1) << "the page of the refused row is not in front";
        EXPECT_TRUE(balloon.isVisible());
        EXPECT_EQ(balloon.Description, QStringLiteral("\"名称\" 不能为空。"));
        const QModelIndex cell = grid->currentIndex();
        EXPECT_EQ(cell.row(), rows->RecNo() - 1);
        EXPECT_EQ(cell.column(), grid->FieldColumns(QStringLiteral("Name"))->Index());
        EXPECT_TRUE(grid->visualRect(cell).contains(grid->viewport()->mapFromGlobal(balloon.TipPoint())))
            << "the balloon stands off the refused cell";
        EXPECT_TRUE(grid->hasFocus());
        EXPECT_TRUE(prompts.prompt->told.empty() && prompts.prompt->errors.empty()) << "told in a box";
        rows->Cancel();
    }
    rows->BeforePost = nullptr;
    for (TShown &s : shown)
        s.grid->SetDataSource(nullptr);
}

class GridEditButtons : public CoreSchemaDbTest {
protected:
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
    const std::string browse = "BtnNew BtnDelete -BtnApply -BtnCancel BtnSelect BtnClose";
    const std::string editing = "BtnNew -BtnDelete BtnApply BtnCancel BtnSelect BtnClose";
    struct TStep {
        const char *what;
        std::function<void()> act;
        std::string expected;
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

// "新增" while a department is being typed stores it first and begins the next, which takes what is typed next;
// a department that is refused stays, its refusal in a balloon at the grid, and none is begun.
TEST_P(GridEditButtons, AddingADepartmentStoresTheOneBeingTypedAndTypingGoesIntoTheNewRow)
{
    TBuMenOpt dept;
    TfrmSelectDept pick(nullptr, &dept);
    pick.show();
    QApplication::setActiveWindow(&pick);
    TDataSet *rows = vexotest::GridRows(pick, "DBGridEhDept");
    const auto stored = [] {
        QStringList names;
        g_SqlFunc->QueryStrings(QStringLiteral("select BuMenName from BuMenSheZhi order by Id"),
                                QStringLiteral("BuMenName"), names);
        return names;
    };
    vexotest::MouseClick(pick, "BtnNew");
    ASSERT_EQ(rows->State(), dsInsert);
    vexotest::TypeKeys(vexotest::Find<TDBGridEh>(pick, "DBGridEhDept"), QStringLiteral("Front"));
    vexotest::MouseClick(pick, "BtnNew");
    ASSERT_EQ(rows->State(), dsInsert) << "新增 began no row";
    EXPECT_EQ(stored(), QStringList{"Front"});
    vexotest::TypeKeys(vexotest::Find<TDBGridEh>(pick, "DBGridEhDept"), QStringLiteral("Front"));
    g_BalloonHintMgr->Balloon().Description.clear();
    vexotest::MouseClick(pick, "BtnNew"); // taken: refused, the row stays
    EXPECT_EQ(rows->State(), dsInsert);
    EXPECT_TRUE(vexotest::BalloonAtCell(vexotest::Find<TDBGridEh>(pick, "DBGridEhDept"), "BuMenName",
                                        QStringLiteral("\"部门名称\" Front 已经存在。")));
    EXPECT_EQ(stored(), QStringList{"Front"});
    coretest::Grab(pick, "grid-selectdept-refused");
    vexotest::MouseClick(pick, "BtnCancel");
    EXPECT_EQ(rows->State(), dsBrowse);
}

INSTANTIATE_TEST_SUITE_P(Db, GridEditButtons, ::testing::Values(CoreBackend::Sqlite), CoreBackendName);
INSTANTIATE_TEST_SUITE_P(Pg, GridEditButtons, ::testing::Values(CoreBackend::Postgres), CoreBackendName);

} // namespace
