// The data-aware grid over SQLite (Gui…) and PostgreSQL (Pg…) data sets, driven offscreen.
#include "tests/ui/TestDbGridSupport.h"

#include "ui/UDBGridEh.h"
#include "ui/Uqvdbgridehmgr.h"
#include "ui/html/UqvBalloonHintMgr.h"

#include <QDialog>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <functional>
#include <set>

namespace {

// A point inside a cell away from its text (cells are left-aligned text or right-aligned numbers).
QPoint QuietPoint(const QRect &cell)
{
    return QPoint(cell.center().x(), cell.top() + 2);
}

QColor PixelAt(QWidget *w, const QPoint &p)
{
    return uitest::Render(w).pixelColor(p);
}

void ClickTitle(TDBGridEh &grid, int column, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QHeaderView *h = grid.horizontalHeader();
    const QPoint pos(h->sectionViewportPosition(column) + h->sectionSize(column) / 2, h->height() * 3 / 4);
    QTest::mouseClick(h->viewport(), Qt::LeftButton, mods, pos);
}

void ClickRow(TDBGridEh &grid, int row, int column = 1, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    const QRect r = grid.visualRect(grid.Model()->index(row, column));
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, mods, r.center());
}

// Double-clicks a cell and types; the editor that took the text (null when none opened).
QLineEdit *DoubleClickAndType(TDBGridEh &grid, int row, int column, const QString &text)
{
    uitest::Pump();
    const QRect cell = grid.visualRect(grid.Model()->index(row, column));
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    QTest::mouseDClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    uitest::Pump();
    auto *line = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    if (!line)
        return nullptr;
    TypeText(line, text);
    return line;
}

} // namespace

class GuiDbGrid : public ::testing::Test, public DbUiFixture {
protected:
    void SetUp() override
    {
        Open(false);
        CreateStays();
        q = std::make_unique<TADOQuery>(conn.get());
        q->SQL.SetText(QStringLiteral("select djlsh, RoomNum, LvKeName, RentStyle, jzStyle, YaJin, FangJia, BuMenId "
                                      "from Stay order by djlsh"));
        src = std::make_unique<TDataSource>(q.get());
        grid = std::make_unique<TDBGridEh>();
        grid->setFont(ProgramFont());
        grid->SetDataSource(src.get());
        q->Open();
        grid->resize(760, 300);
        grid->show();
        uitest::Pump();
    }

    void TearDown() override
    {
        grid.reset();
        src.reset();
        q.reset();
        Close();
    }

    int Id() { return q->FieldByName(QStringLiteral("djlsh"))->AsInteger(); }

    std::unique_ptr<TADOQuery> q;
    std::unique_ptr<TDataSource> src;
    std::unique_ptr<TDBGridEh> grid;
};

TEST_F(GuiDbGrid, DefaultColumnsAreTheVisibleFieldsWithLabelsAndTwoLevelTitles)
{
    ASSERT_EQ(grid->Columns().Count(), 8);
    EXPECT_EQ(grid->Columns()[2]->Title.Caption(), QStringLiteral("LvKeName"));
    const int oneLevel = grid->horizontalHeader()->height();
    q->FieldByName(QStringLiteral("LvKeName"))->SetDisplayLabel(QStringLiteral("旅客|姓名"));
    q->FieldByName(QStringLiteral("RoomNum"))->SetDisplayLabel(QStringLiteral("旅客|房间号"));
    q->FieldByName(QStringLiteral("BuMenId"))->SetVisible(false);
    uitest::Pump();
    EXPECT_EQ(grid->Columns().Count(), 7) << "hidden fields have no default column";
    EXPECT_EQ(grid->Columns()[2]->Title.Caption(), QStringLiteral("旅客|姓名"));
    EXPECT_GT(grid->horizontalHeader()->height(), oneLevel * 3 / 2) << "a band over the titles";
    // The text of a cell is the field's display text; a column picture formats it.
    grid->Columns()[5]->DisplayFormat = QStringLiteral("￥#,##0.00");
    EXPECT_EQ(grid->Model()->data(grid->Model()->index(0, 2)).toString(), QStringLiteral("张三"));
    EXPECT_EQ(grid->Model()->rowCount(), 8);
    // A data set opened after the grid was bound reads in random access.
    EXPECT_TRUE(q->RandomAccessActive());
    uitest::Snapshot(grid.get(), QStringLiteral("dbgrid_default"));
}

TEST_F(GuiDbGrid, CellsShowTheFieldsTextHandlersAndColumnsTakeTheFieldsWidths)
{
    // Like the stay grids: the rent style's name by a get-text handler, money blank for 0.
    TField *rent = q->FieldByName(QStringLiteral("RentStyle"));
    rent->OnGetText = [](TField *f, QString &text, bool) {
        text = f->AsInteger() == 1 ? QStringLiteral("钟点房") : QStringLiteral("全日租");
    };
    TField *room = q->FieldByName(QStringLiteral("RoomNum"));
    const int narrow = grid->FieldColumns(QStringLiteral("RoomNum"))->Width();
    room->SetDisplayWidth(30);
    uitest::Pump();
    EXPECT_GT(grid->FieldColumns(QStringLiteral("RoomNum"))->Width(), narrow) << "a wider field, a wider column";
    QStringList texts;
    grid->FieldColumns(QStringLiteral("RentStyle"))->OnGetCellParams = [&](TColumnEh *, bool, TColCellParamsEh &p) {
        if (p.Row >= 0 && p.Row < 3 && !texts.contains(QString::number(p.Row) + p.Text))
            texts << QString::number(p.Row) + p.Text;
    };
    grid->viewport()->update();
    uitest::Render(grid.get());
    EXPECT_TRUE(texts.contains(QStringLiteral("0全日租"))) << texts.join(',').toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("1钟点房"))) << texts.join(',').toStdString();
}

TEST_F(GuiDbGrid, TitleClickMarksTheColumnAndSortsTheDataSet)
{
    grid->SetOptionsEh(grid->OptionsEh() | dghAutoSortMarking);
    grid->SortDataSet = true;
    QStringList clicked;
    grid->OnTitleClick = [&](TColumnEh *c) { clicked << c->FieldName(); };
    ClickTitle(*grid, 6); // FangJia
    ASSERT_EQ(clicked, QStringList{QStringLiteral("FangJia")});
    EXPECT_EQ(grid->Columns()[6]->Title.SortMarker(), smUpEh);
    EXPECT_EQ(GetSortFieldName(grid.get(), QStringLiteral("djlsh")), QStringLiteral("FangJia"));
    EXPECT_EQ(q->Sort(), QStringLiteral("FangJia"));
    EXPECT_DOUBLE_EQ(q->FieldByName(QStringLiteral("FangJia"))->AsFloat(), 168.0);
    ClickTitle(*grid, 6);
    EXPECT_EQ(grid->Columns()[6]->Title.SortMarker(), smDownEh);
    EXPECT_EQ(q->Sort(), QStringLiteral("FangJia DESC"));
    EXPECT_DOUBLE_EQ(q->FieldByName(QStringLiteral("FangJia"))->AsFloat(), 168.0 + 140);
    // Marking another column clears the first one.
    ClickTitle(*grid, 2);
    EXPECT_EQ(grid->Columns()[6]->Title.SortMarker(), smNoneEh);
    EXPECT_EQ(grid->Columns()[6]->Title.SortIndex(), 0);
    EXPECT_EQ(grid->Columns()[2]->Title.SortIndex(), 1);
    EXPECT_EQ(GetSortFieldName(grid.get(), QStringLiteral("djlsh")), QStringLiteral("LvKeName"));
    uitest::Snapshot(grid.get(), QStringLiteral("dbgrid_sorted"));
}

TEST_F(GuiDbGrid, WindowStyleTitleClickReQueriesByTheMarkedField)
{
    // The windows' own way: the handler marks the column and runs its query ordered by the marked field.
    grid->OnTitleClick = [&](TColumnEh *c) {
        c->Title.SetSortMarker(smUpEh);
        q->Close();
        q->SQL.SetText(QStringLiteral("select djlsh, RoomNum, LvKeName from Stay order by ") +
                       GetSortFieldName(grid.get(), QStringLiteral("djlsh")));
        q->Open();
    };
    EXPECT_EQ(GetSortFieldName(grid.get(), QStringLiteral("djlsh")), QStringLiteral("djlsh"));
    ClickTitle(*grid, 1); // RoomNum
    uitest::Pump();
    EXPECT_EQ(q->FieldByName(QStringLiteral("RoomNum"))->AsString(), QStringLiteral("301"));
    ASSERT_EQ(grid->Columns().Count(), 3);
    EXPECT_EQ(grid->Columns()[1]->Title.SortMarker(), smUpEh) << "the marker stays on the re-built column";
}

TEST_F(GuiDbGrid, FooterSumsAndCountsEqualTheDatabasesAndFollowChanges)
{
    grid->SetFooterRowCount(2);
    grid->SumList().SetActive(true);
    grid->FieldColumns(QStringLiteral("LvKeName"))->Footer().ValueType = fvtCount;
    grid->FieldColumns(QStringLiteral("YaJin"))->Footer().ValueType = fvtSum;
    grid->FieldColumns(QStringLiteral("FangJia"))->Footer().ValueType = fvtSum;
    grid->FieldColumns(QStringLiteral("FangJia"))->Footers(1).ValueType = fvtAvg;
    grid->FieldColumns(QStringLiteral("djlsh"))->Footer().ValueType = fvtStaticText;
    grid->FieldColumns(QStringLiteral("djlsh"))->Footer().Value = QStringLiteral("合计");
    grid->FieldColumns(QStringLiteral("RoomNum"))->Footers(1).ValueType = fvtFieldValue;
    grid->InvalidateFooters();
    const int yajin = grid->FieldColumns(QStringLiteral("YaJin"))->Index();
    const int fangjia = grid->FieldColumns(QStringLiteral("FangJia"))->Index();
    EXPECT_DOUBLE_EQ(grid->FooterValue(yajin).toDouble(),
                     Scalar(QStringLiteral("select sum(YaJin) from Stay")).toDouble());
    EXPECT_EQ(grid->FooterText(2), QStringLiteral("8"));
    EXPECT_EQ(grid->FooterText(fangjia), QStringLiteral("1,904.00"));
    EXPECT_EQ(grid->FooterText(fangjia, 1), QStringLiteral("238.00"));
    EXPECT_EQ(grid->FooterText(0), QStringLiteral("合计"));
    EXPECT_EQ(grid->FooterText(1, 1), q->FieldByName(QStringLiteral("RoomNum"))->DisplayText());
    grid->FieldColumns(QStringLiteral("YaJin"))->Footer().DisplayFormat = QStringLiteral("￥##########0.00");
    EXPECT_EQ(grid->FooterText(yajin), QStringLiteral("￥3604.00"));

    // A posted change and a delete are summed again.
    q->Edit();
    q->FieldByName(QStringLiteral("YaJin"))->SetAsFloat(1000.5);
    q->Post();
    EXPECT_EQ(grid->FooterText(yajin), QStringLiteral("￥4504.00"));
    q->Last();
    q->Delete();
    EXPECT_EQ(grid->FooterText(2), QStringLiteral("7"));
    EXPECT_DOUBLE_EQ(grid->FooterValue(yajin).toDouble(),
                     Scalar(QStringLiteral("select sum(YaJin) from Stay")).toDouble());
    grid->SetFooterColor(clMoneyGreen);
    grid->SetFooterFont(TqvFont(ProgramFont(), clMaroon));
    uitest::Pump();
    // The footer stands under the rows in its colour.
    const QRect last = grid->CellRect(1 + fangjia, grid->TitleRowCount());
    const int footerY = grid->viewport()->geometry().bottom() - 3;
    const QColor footerPixel = PixelAt(grid.get(), QPoint(last.left() + 3, footerY));
    EXPECT_EQ(footerPixel, ColorToQColor(clMoneyGreen));
    uitest::Snapshot(grid.get(), QStringLiteral("dbgrid_footer"));
}

// Call charges kept as floating-point numbers: 1000 calls of 0.60 and one of 194.00 sum to 794.00 in the
// money format, not to the float's 794.000000000011; whole numbers still sum as whole numbers.
TEST_F(GuiDbGrid, FloatSumsAndAveragesShowInTheMoneyFormat)
{
    Exec(QStringLiteral("create table calls (id int primary key, secs int, callMoney float)"));
    Exec(QStringLiteral(
        "insert into calls with recursive c(x) as (select 1 union all select x + 1 from c where x < 1000) "
        "select x, 61, 0.6 from c"));
    Exec(QStringLiteral("insert into calls values (1001, 600, 194.0)"));
    TADOQuery calls(conn.get());
    calls.SQL.SetText(QStringLiteral("select id, secs, callMoney from calls order by id"));
    TDataSource source(&calls);
    TDBGridEh g;
    g.SetDataSource(&source);
    calls.Open();
    SetupListGridStyle(&g);
    const struct {
        const char *field;
        TFooterValueType type;
        const char *text;
    } cases[] = {{"callMoney", fvtSum, "794.00"},
                 {"callMoney", fvtAvg, "0.79"},
                 {"secs", fvtSum, "61600"},
                 {"id", fvtCount, "1001"}};
    for (const auto &c : cases) {
        g.FieldColumns(QLatin1String(c.field))->Footer().ValueType = c.type;
        g.InvalidateFooters();
        EXPECT_EQ(g.FooterText(g.FieldColumns(QLatin1String(c.field))->Index()), QLatin1String(c.text)) << c.field;
    }
    g.SetDataSource(nullptr);
}

TEST_F(GuiDbGrid, CellHooksColourAndDrawCellsWithTheRowsFieldsAtHand)
{
    // Like the stay grids: no settlement style → bold; hourly rent → info colour; a column's own text.
    grid->OnGetCellParams = [&](TDBGridEh *, TColumnEh *col, TqvFont &font, TColor &background, TGridDrawState state) {
        if (q->FieldByName(QStringLiteral("jzStyle"))->AsString().isEmpty())
            font.Font.setBold(true);
        if (col->FieldName() == QStringLiteral("RentStyle") && !(state & gdSelected))
            background = q->FieldByName(QStringLiteral("RentStyle"))->AsInteger() == 1 ? clInfoBk : clSkyBlue;
    };
    grid->FieldColumns(QStringLiteral("YaJin"))->OnGetCellParams = [&](TColumnEh *, bool, TColCellParamsEh &p) {
        if (q->FieldByName(QStringLiteral("RentStyle"))->AsInteger() == 1)
            p.Text = QStringLiteral("团队统一计算");
    };
    QList<int> drawnRows;
    grid->OnDrawColumnCell = [&](TDBGridEh *g, const QRect &rect, int, TColumnEh *col, TGridDrawState) {
        if (col->FieldName() != QStringLiteral("BuMenId"))
            return;
        drawnRows << q->FieldByName(QStringLiteral("djlsh"))->AsInteger();
        g->Canvas()->Brush.Color = clRed;
        g->Canvas()->FillRect(QRect(rect.left(), rect.top(), 6, rect.height()));
    };
    uitest::Pump();
    const int rent = grid->FieldColumns(QStringLiteral("RentStyle"))->Index() + grid->IndicatorOffset();
    const QRect hourly = grid->CellRect(rent, grid->TitleRowCount() + 1); // djlsh 2: RentStyle 1
    const QRect daily = grid->CellRect(rent, grid->TitleRowCount() + 2);
    EXPECT_EQ(PixelAt(grid.get(), QuietPoint(hourly)), ColorToQColor(clInfoBk));
    EXPECT_EQ(PixelAt(grid.get(), QuietPoint(daily)), ColorToQColor(clSkyBlue));
    const int dept = grid->FieldColumns(QStringLiteral("BuMenId"))->Index() + grid->IndicatorOffset();
    const QRect deptCell = grid->CellRect(dept, grid->TitleRowCount() + 3);
    EXPECT_EQ(PixelAt(grid.get(), QPoint(deptCell.left() + 2, deptCell.center().y())), ColorToQColor(clRed));
    EXPECT_TRUE(drawnRows.contains(4)) << "the handler reads the drawn row's fields";
    uitest::Snapshot(grid.get(), QStringLiteral("dbgrid_cellhooks"));
}

TEST_F(GuiDbGrid, MultiSelectGivesBookmarksOfTheChosenRows)
{
    grid->SetOptions(grid->Options() | dgMultiSelect | dgRowSelect);
    ClickRow(*grid, 1, 1, Qt::ControlModifier);
    ClickRow(*grid, 4, 1, Qt::ControlModifier);
    ClickRow(*grid, 6, 1, Qt::ControlModifier);
    ClickRow(*grid, 4, 1, Qt::ControlModifier); // off again
    ASSERT_EQ(grid->SelectedRows().Count(), 2);
    QList<int> ids;
    for (int i = 0; i < grid->SelectedRows().Count(); ++i) {
        q->GotoBookmark(grid->SelectedRows().Items(i));
        ids << Id();
    }
    EXPECT_EQ(ids, (QList<int>{2, 7}));
    EXPECT_TRUE(grid->SelectedRows().CurrentRowSelected());
    uitest::Snapshot(grid.get(), QStringLiteral("dbgrid_multiselect"));

    // Shift+click selects a range; a plain click clears.
    ClickRow(*grid, 2);
    ClickRow(*grid, 5, 1, Qt::ShiftModifier);
    EXPECT_EQ(grid->SelectedRows().Count(), 4);
    ClickRow(*grid, 0);
    EXPECT_EQ(grid->SelectedRows().Count(), 0);

    // Copying a value into the selected rows; deleting them. (The row of the plain click before stays chosen.)
    ClickRow(*grid, 3, 1, Qt::ControlModifier);
    ClickRow(*grid, 5, 1, Qt::ControlModifier);
    q->SetRecNo(1);
    q->Edit();
    q->FieldByName(QStringLiteral("jzStyle"))->SetAsString(QStringLiteral("挂帐"));
    CopyFieldToSelectedRows(grid.get(), q->FieldByName(QStringLiteral("jzStyle")));
    EXPECT_EQ(grid->SelectedField(), q->FieldByName(QStringLiteral("jzStyle")));
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from Stay where jzStyle = '挂帐'")).toInt(), 3);
    EXPECT_EQ(q->State(), dsBrowse);
    grid->SelectedRows().SelectAll();
    EXPECT_EQ(grid->SelectedRows().Count(), 8);
    grid->SelectedRows().Clear();
    ClickRow(*grid, 3, 1, Qt::ControlModifier);
    ClickRow(*grid, 5, 1, Qt::ControlModifier);
    grid->SelectedRows().Delete();
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from Stay")).toInt(), 6);
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from Stay where djlsh in (4, 6)")).toInt(), 0);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
}

// What a whole-row multi-select grid draws as selected is what ShownSelectedRows gives a command: the row
// of a plain click, which stays chosen when Ctrl+clicks add rows; not the current row once it is clicked
// off again.
TEST_F(GuiDbGrid, ShownSelectedRowsAreTheRowsDrawnAsSelected)
{
    grid->SetOptions(grid->Options() | dgMultiSelect | dgRowSelect | dgAlwaysShowSelection);
    // The rows drawn as selected (by their first column), read from a fresh painting.
    const auto drawnSelected = [this] {
        std::set<int> rows;
        grid->OnDrawColumnCell = [&rows, this](TDBGridEh *, const QRect &, int, TColumnEh *column,
                                               TGridDrawState state) {
            if ((state & gdSelected) && column == grid->Columns()[0])
                rows.insert(column->Field()->AsInteger());
        };
        uitest::Render(grid.get());
        grid->OnDrawColumnCell = nullptr;
        return rows;
    };
    const auto shown = [this] {
        std::set<int> ids;
        TBookmarkListEh &rows = grid->ShownSelectedRows();
        for (int i = 0; i < rows.Count(); ++i) {
            q->GotoBookmark(rows.Items(i));
            ids.insert(Id());
        }
        return ids;
    };
    ClickRow(*grid, 2);
    EXPECT_EQ(grid->SelectedRows().Count(), 0) << "a plain click selects nothing by itself";
    EXPECT_EQ(drawnSelected(), (std::set<int>{3}));
    EXPECT_EQ(shown(), (std::set<int>{3}));
    EXPECT_EQ(drawnSelected(), (std::set<int>{3}));

    ClickRow(*grid, 0);
    ClickRow(*grid, 4, 1, Qt::ControlModifier);
    ClickRow(*grid, 6, 1, Qt::ControlModifier);
    EXPECT_EQ(drawnSelected(), (std::set<int>{1, 5, 7}));
    ClickRow(*grid, 6, 1, Qt::ControlModifier); // off again: current, but no longer drawn as selected
    EXPECT_EQ(drawnSelected(), (std::set<int>{1, 5}));
    EXPECT_EQ(shown(), (std::set<int>{1, 5}));
}

// A tick-box column: drawn as a check box; one click, a double click (once) or Space inverts it and puts the
// row into edit, also in a column that takes no typing; Ctrl+click only chooses the row; a read-only grid
// or a source that does not edit by itself leaves it alone.
TEST_F(GuiDbGrid, ATickBoxColumnTogglesOnOneClick)
{
    TColumnEh *tick = grid->FieldColumns(QStringLiteral("RentStyle"));
    ASSERT_NE(tick, nullptr);
    tick->Checkboxes = true;
    tick->ReadOnly = true;
    const auto cell = [&](int row) { return grid->visualRect(grid->Model()->index(row, tick->Index())).center(); };
    const auto value = [&](int row) {
        q->SetRecNo(row + 1);
        return q->FieldByName(QStringLiteral("RentStyle"))->AsBoolean();
    };
    const bool before = value(2);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell(2));
    EXPECT_EQ(q->State(), dsEdit);
    EXPECT_EQ(q->CurrentRow(), 2);
    EXPECT_EQ(q->FieldByName(QStringLiteral("RentStyle"))->AsBoolean(), !before);
    uitest::Snapshot(grid.get(), QStringLiteral("dbgrid_tick"));
    q->Cancel();

    // A double click as delivered: press, release, double-click press, release.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell(2));
    QMouseEvent second(QEvent::MouseButtonDblClick, cell(2), grid->viewport()->mapToGlobal(cell(2)), Qt::LeftButton,
                       Qt::LeftButton, Qt::NoModifier);
    int doubleClicks = 0;
    grid->OnDblClick = [&doubleClicks](QObject *) { ++doubleClicks; };
    QApplication::sendEvent(grid->viewport(), &second);
    QTest::mouseRelease(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell(2));
    EXPECT_EQ(q->FieldByName(QStringLiteral("RentStyle"))->AsBoolean(), !before);
    EXPECT_EQ(doubleClicks, 0);
    grid->setFocus();
    QTest::keyClick(grid.get(), Qt::Key_Space);
    EXPECT_EQ(q->FieldByName(QStringLiteral("RentStyle"))->AsBoolean(), before);
    q->Cancel();

    const bool other = value(4);
    grid->SetOptions(grid->Options() | dgMultiSelect);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::ControlModifier, cell(4));
    EXPECT_EQ(q->State(), dsBrowse);
    EXPECT_EQ(grid->SelectedRows().Count(), 1);
    src->AutoEdit = false;
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell(4));
    src->AutoEdit = true;
    grid->SetReadOnly(true);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell(4));
    EXPECT_EQ(q->State(), dsBrowse);
    EXPECT_EQ(value(4), other);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
}

// The data layer's refusals name a field as the operator reads it: by the title of the grid column that shows
// it (bands and title as one text), else by its own display label (a two-level label as one text too), else by
// its field name (a column titled by the field's label, a hidden column, or no grid at all give no title of
// their own).
TEST_F(GuiDbGrid, AFieldLeftEmptyIsNamedByTheTitleOfItsColumnOrItsLabel)
{
    Exec(QStringLiteral("create table Acct (id integer primary key autoincrement, Account varchar(20) not null, "
                        "Holder varchar(20), Rate int)"));
    // The text of the failure of the work; empty when it went through.
    const auto refusal = [](const std::function<void()> &work) {
        try {
            work();
        } catch (const Exception &e) {
            return e.Message();
        }
        return QString();
    };
    struct Case {
        const char *what;
        const char *title; // the column's title; empty: the grid's default (the field's label)
        const char *label; // the field's own display label; empty: none
        bool shown;        // the column is visible
        const char *expected;
    };
    const Case cases[] = {
        {"titled column", "帐号", "", true, "\"帐号\" 不能为空。"},
        {"band over title", "电话|帐号", "", true, "\"电话 帐号\" 不能为空。"},
        {"column title first", "帐号", "电话帐号", true, "\"帐号\" 不能为空。"},
        {"label of an untitled column", "", "电话帐号", true, "\"电话帐号\" 不能为空。"},
        {"two-level label", "", "分机服务|帐号", true, "\"分机服务 帐号\" 不能为空。"},
        {"untitled column", "", "", true, "\"Account\" 不能为空。"},
        {"hidden column", "帐号", "", false, "\"Account\" 不能为空。"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TADOQuery rows(conn.get());
        rows.SQL.SetText(QStringLiteral("select * from Acct order by id"));
        TDataSource source(&rows);
        TDBGridEh shown;
        shown.SetDataSource(&source);
        shown.Columns().Add(QStringLiteral("Account"), QString::fromUtf8(c.title), 80)->SetVisible(c.shown);
        shown.Columns().Add(QStringLiteral("Holder"), QStringLiteral("帐号用户"), 80);
        shown.Columns().Add(QStringLiteral("Rate"), QStringLiteral("费率"), 60);
        rows.Open();
        if (*c.label)
            rows.FieldByName(QStringLiteral("Account"))->SetDisplayLabel(QString::fromUtf8(c.label));
        rows.Append();
        rows.FieldByName(QStringLiteral("Holder"))->SetAsString(QStringLiteral("张三"));
        EXPECT_EQ(refusal([&] { rows.Post(); }), QString::fromUtf8(c.expected));
        // A value the field cannot take is named alike.
        EXPECT_EQ(refusal([&] { rows.FieldByName(QStringLiteral("Rate"))->SetAsString(QStringLiteral("x1")); }),
                  QStringLiteral("\"费率\" 须为整数，\"x1\" 不是整数。"));
        rows.Cancel();
        shown.SetDataSource(nullptr);
    }
    // A grid over another data set gives the field no title.
    TADOQuery alone(conn.get());
    alone.SQL.SetText(QStringLiteral("select * from Acct order by id"));
    alone.Open();
    alone.Append();
    EXPECT_EQ(refusal([&] { alone.Post(); }), QStringLiteral("\"Account\" 不能为空。"));
    try { // the refusal names the field, so that a window can point at its cell
        alone.Post();
        ADD_FAILURE() << "a row without its account was stored";
    } catch (const EFieldRequired &e) {
        EXPECT_EQ(e.FieldName, QStringLiteral("Account"));
    }
    alone.Cancel();
}

// What the grid's own editing cannot store is told where it went wrong: the program's balloon at the cell of
// the field it names in the row concerned, that cell made current and the grid focused, in the field's
// caption as its column shows it; nothing reaches the data-error handler (the "Prompt" box). A letter typed
// into a number cell under a two-level title, and a row that its check refuses by a field when the clerk
// leaves it with the arrow key (the grid stays on the refused row).
TEST_F(GuiDbGrid, WhatTheGridCannotStoreIsToldAtTheCellOfTheFieldItNames)
{
    grid->Columns().Add(QStringLiteral("djlsh"), QStringLiteral("序号"), 50);
    grid->Columns().Add(QStringLiteral("LvKeName"), QStringLiteral("旅客|姓名"), 110);
    grid->Columns().Add(QStringLiteral("RentStyle"), QStringLiteral("首段|时长（秒）"), 110);
    grid->Columns().Add(QStringLiteral("FangJia"), QStringLiteral("房价"), 90);
    q->BeforePost = [](TDataSet *ds) {
        if (ds->FieldByName(QStringLiteral("LvKeName"))->AsString().trimmed().isEmpty())
            throw EFieldError(QStringLiteral("\"旅客 姓名\" 不能为空。"), QStringLiteral("LvKeName"));
    };
    struct Case {
        const char *what;
        int row;           // the row typed into
        const char *field; // the cell typed into
        const char *typed; // what is typed there (an editor opened by a double click)
        bool leave;        // then the row is left with the Down key
        const char *named; // the field whose cell the balloon stands at
        const char *told;
    } cases[] = {
        {"letters into a number cell", 1, "RentStyle", "abc", false, "RentStyle",
         "\"首段 时长（秒）\" 须为整数，\"abc\" 不是整数。"},
        {"a row refused as it is left", 2, "LvKeName", "", true, "LvKeName", "\"旅客 姓名\" 不能为空。"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        errors.clear();
        g_BalloonHintMgr->Balloon().HideHint();
        g_BalloonHintMgr->Balloon().Description.clear();
        grid->setFocus();
        const int column = grid->FieldColumns(QLatin1String(c.field))->Index();
        QLineEdit *line = DoubleClickAndType(*grid, c.row, column, QString());
        ASSERT_NE(line, nullptr) << "no editor opened";
        line->selectAll();
        if (*c.typed)
            TypeText(line, QString::fromUtf8(c.typed));
        else
            vexotest::PressKey(line, Qt::Key_Delete);
        vexotest::PressKey(line, Qt::Key_Return);
        uitest::Pump();
        if (c.leave) {
            QTest::keyClick(grid.get(), Qt::Key_Down);
            uitest::Pump();
        }
        EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
        TqvBalloonHint &balloon = g_BalloonHintMgr->Balloon();
        EXPECT_TRUE(balloon.isVisible());
        EXPECT_EQ(balloon.Description, QString::fromUtf8(c.told));
        const QModelIndex cell = grid->currentIndex();
        EXPECT_EQ(cell.row(), c.row) << "the grid left the row concerned";
        EXPECT_EQ(cell.column(), grid->FieldColumns(QLatin1String(c.named))->Index());
        EXPECT_TRUE(grid->visualRect(cell).contains(grid->viewport()->mapFromGlobal(balloon.TipPoint())))
            << "the balloon stands off the cell it names";
        EXPECT_TRUE(grid->hasFocus());
        q->Cancel();
    }
}

TEST_F(GuiDbGrid, FrozenColumnsStayWhileTheRestScrollsSideways)
{
    grid->resize(360, 260);
    grid->SetFrozenCols(2);
    uitest::Pump();
    ASSERT_TRUE(grid->FrozenView()->isVisible());
    const int ind = grid->IndicatorOffset();
    const QRect before = grid->CellRect(ind + 1, grid->TitleRowCount());
    grid->horizontalScrollBar()->setValue(grid->horizontalScrollBar()->maximum());
    uitest::Pump();
    ASSERT_GT(grid->horizontalScrollBar()->maximum(), 0);
    EXPECT_EQ(grid->CellRect(ind + 1, grid->TitleRowCount()), before) << "frozen columns do not move";
    EXPECT_TRUE(grid->CellRect(ind + 2, grid->TitleRowCount()).isEmpty() ||
                grid->CellRect(ind + 2, grid->TitleRowCount()).left() < before.right())
        << "the third column scrolled under them";
    // A click in the frozen part moves the data set.
    QTableView *frozen = grid->FrozenView();
    const QRect r = frozen->visualRect(grid->Model()->index(3, 0));
    QTest::mouseClick(frozen->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
    EXPECT_EQ(Id(), 4);
    uitest::Snapshot(grid.get(), QStringLiteral("dbgrid_frozen"));
}

TEST_F(GuiDbGrid, FrozenColumnsComeAndGoWithoutMovingTheRows)
{
    // Without frozen columns the frozen part keeps no rows; switching them on and off while scrolled
    // down keeps the grid where it was, and a reopened data set brings its rows to both parts.
    auto frozenRows = [this] {
        const QAbstractItemModel *m = grid->FrozenView()->model();
        return m ? m->rowCount() : 0;
    };
    grid->resize(360, 130);
    uitest::Pump();
    EXPECT_FALSE(grid->FrozenView()->isVisible());
    EXPECT_EQ(frozenRows(), 0);
    QScrollBar *bar = grid->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 2);
    bar->setValue(2);
    uitest::Pump();
    grid->SetFrozenCols(2);
    uitest::Pump();
    ASSERT_TRUE(grid->FrozenView()->isVisible());
    EXPECT_EQ(frozenRows(), 8);
    EXPECT_EQ(bar->value(), 2);
    EXPECT_EQ(grid->FrozenView()->verticalScrollBar()->value(), 2);
    EXPECT_EQ(grid->FrozenView()->rowAt(0), grid->rowAt(0)) << "both parts show the same rows";
    q->Close();
    q->Open();
    uitest::Pump();
    EXPECT_TRUE(grid->FrozenView()->isVisible());
    EXPECT_EQ(frozenRows(), 8);
    bar->setValue(3);
    uitest::Pump();
    grid->SetFrozenCols(0);
    uitest::Pump();
    EXPECT_FALSE(grid->FrozenView()->isVisible());
    EXPECT_EQ(frozenRows(), 0);
    EXPECT_EQ(bar->value(), 3) << "the rows stay where they were";
    grid->SetFrozenCols(1);
    uitest::Pump();
    EXPECT_TRUE(grid->FrozenView()->isVisible());
    EXPECT_EQ(grid->FrozenView()->verticalScrollBar()->value(), 3);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
}

TEST_F(GuiDbGrid, TypingInACellEditsTheRecordAndLeavingTheRowPosts)
{
    grid->setFocus();
    ClickRow(*grid, 2, 2);
    ASSERT_EQ(Id(), 3);
    TypeText(grid.get(), QStringLiteral("X"));
    EXPECT_EQ(q->State(), dsEdit) << "typing puts the data set into edit state";
    QWidget *editor = QApplication::focusWidget();
    ASSERT_NE(editor, grid.get());
    TypeText(editor, QStringLiteral("iao"));
    vexotest::PressKey(editor, Qt::Key_Return);
    uitest::Pump(); // the editor commits through the event queue
    EXPECT_EQ(q->FieldByName(QStringLiteral("LvKeName"))->AsString(), QStringLiteral("Xiao"));
    EXPECT_EQ(q->State(), dsEdit);
    QTest::keyClick(grid.get(), Qt::Key_Down);
    EXPECT_EQ(q->State(), dsBrowse);
    EXPECT_EQ(Scalar(QStringLiteral("select LvKeName from Stay where djlsh = 3")).toString(), QStringLiteral("Xiao"));
    // Esc cancels a pending edit; a read-only grid refuses.
    TypeText(grid.get(), QStringLiteral("Y"));
    vexotest::PressKey(grid.get(), Qt::Key_Escape); // in the cell's editor
    uitest::Pump();
    QTest::keyClick(grid.get(), Qt::Key_Escape);
    EXPECT_EQ(q->State(), dsBrowse);
    EXPECT_EQ(Scalar(QStringLiteral("select LvKeName from Stay where djlsh = 4")).toString(), QStringLiteral("赵六"));
    grid->SetReadOnly(true);
    TypeText(grid.get(), QStringLiteral("Z"));
    EXPECT_EQ(q->State(), dsBrowse);
}

// A window's "新增" appends a record and hands the focus to the grid: the current cell is the new row's first
// column that can be typed into, whichever column was current before (here the last one edited). The first
// key typed opens that cell's editor with its text, Tab stores the cell and edits the next one to the right,
// and the window's "应用" (a post while an editor is still open) stores what the open editor holds.
TEST_F(GuiDbGrid, ANewRowIsTypedFromItsFirstEditableColumnAndTabStoresAndMovesRight)
{
    grid->FieldColumns(QStringLiteral("djlsh"))->ReadOnly = true; // the window numbers its records itself
    const int price = grid->FieldColumns(QStringLiteral("FangJia"))->Index();
    const int name = grid->FieldColumns(QStringLiteral("LvKeName"))->Index();
    grid->setFocus();
    QLineEdit *line = DoubleClickAndType(*grid, 2, price, QStringLiteral("200"));
    ASSERT_NE(line, nullptr) << "the double click opened no editor";
    vexotest::PressKey(line, Qt::Key_Return);
    q->Post();
    ASSERT_EQ(grid->SelectedIndex(), price);

    for (const bool insert : {false, true}) {
        SCOPED_TRACE(insert ? "Insert" : "Append");
        if (insert)
            q->Insert();
        else
            q->Append();
        grid->setFocus();
        uitest::Pump();
        EXPECT_EQ(grid->currentIndex().row(), q->CurrentRow());
        EXPECT_EQ(grid->SelectedField(), q->FieldByName(QStringLiteral("RoomNum")));
        EXPECT_FALSE(q->Modified()) << "the new record took the text of the editor left open by the last post";
        TypeText(grid.get(), QStringLiteral("8"));
        QWidget *editor = QApplication::focusWidget();
        ASSERT_NE(editor, grid.get()) << "typing opened no editor";
        TypeText(editor, QStringLiteral("102"));
        vexotest::PressKey(editor, Qt::Key_Tab);
        EXPECT_EQ(q->FieldByName(QStringLiteral("RoomNum"))->AsString(), QStringLiteral("8102"));
        EXPECT_EQ(grid->SelectedIndex(), name);
        editor = QApplication::focusWidget();
        ASSERT_NE(editor, grid.get()) << "Tab opened no editor in the next cell";
        TypeText(editor, QStringLiteral("New"));
        EXPECT_EQ(q->State(), dsInsert);
        const int id = insert ? 11 : 10;
        q->FieldByName(QStringLiteral("djlsh"))->SetAsInteger(id);
        q->Post();
        EXPECT_EQ(
            Scalar(QStringLiteral("select RoomNum || '|' || LvKeName from Stay where djlsh = %1").arg(id)).toString(),
            QStringLiteral("8102|New"));
        // The first column is the current one now: the next record starts from the row's number again.
        grid->SetSelectedIndex(price);
    }
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
}

// A click on a cell of the new row (or a double click on any cell) and what is typed next goes into that
// cell and is stored: by Enter, by leaving the row, or by the window's post with the editor still open.
TEST_F(GuiDbGrid, TypingAfterAClickOrADoubleClickReachesThatCell)
{
    const int name = grid->FieldColumns(QStringLiteral("LvKeName"))->Index();
    const int room = grid->FieldColumns(QStringLiteral("RoomNum"))->Index();
    grid->setFocus();
    q->Append();
    grid->setFocus();
    uitest::Pump();
    ClickRow(*grid, q->CurrentRow(), name);
    EXPECT_EQ(grid->SelectedIndex(), name);
    TypeText(grid.get(), QStringLiteral("C"));
    ASSERT_NE(QApplication::focusWidget(), grid.get()) << "typing opened no editor";
    TypeText(QApplication::focusWidget(), QStringLiteral("lick"));
    q->FieldByName(QStringLiteral("djlsh"))->SetAsInteger(9);
    q->Post();
    EXPECT_EQ(Scalar(QStringLiteral("select LvKeName from Stay where djlsh = 9")).toString(), QStringLiteral("Click"));

    // Chinese comes from an input method: its committed text starts editing the clicked cell as a key does.
    q->Append();
    grid->setFocus();
    uitest::Pump();
    ClickRow(*grid, q->CurrentRow(), name);
    QInputMethodEvent composed(QString(), {});
    composed.setCommitString(QStringLiteral("信用卡"));
    QApplication::sendEvent(grid.get(), &composed);
    ASSERT_NE(QApplication::focusWidget(), grid.get()) << "the input method's text opened no editor";
    q->FieldByName(QStringLiteral("djlsh"))->SetAsInteger(11);
    q->Post();
    EXPECT_EQ(Scalar(QStringLiteral("select LvKeName from Stay where djlsh = 11")).toString(),
              QStringLiteral("信用卡"));

    // An existing row: what is typed after the double click is what the cell holds; Enter, then leaving the
    // row stores it.
    q->First();
    uitest::Pump();
    QLineEdit *line = DoubleClickAndType(*grid, 1, name, QStringLiteral("Double"));
    ASSERT_NE(line, nullptr) << "the double click opened no editor";
    vexotest::PressKey(line, Qt::Key_Return);
    uitest::Pump();
    QTest::keyClick(grid.get(), Qt::Key_Down);
    uitest::Pump();
    EXPECT_EQ(q->State(), dsBrowse);
    EXPECT_EQ(Scalar(QStringLiteral("select LvKeName from Stay where djlsh = 2")).toString(), QStringLiteral("Double"));

    // A new row, a double click on a cell other than the current one: the window's "应用" posts with the
    // text still in the editor.
    q->Append();
    grid->setFocus();
    uitest::Pump();
    ASSERT_NE(DoubleClickAndType(*grid, q->CurrentRow(), room, QStringLiteral("Twice")), nullptr);
    EXPECT_EQ(q->State(), dsInsert);
    q->FieldByName(QStringLiteral("djlsh"))->SetAsInteger(10);
    q->Post();
    EXPECT_EQ(Scalar(QStringLiteral("select RoomNum from Stay where djlsh = 10")).toString(), QStringLiteral("Twice"));
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
}

// In a dialog (the set-up windows), Enter in a cell's editor stores the typed text in the record at once
// and stays in the grid: it does not reach the dialog's default button ("新增" here, which would append a
// record before the text was stored).
TEST_F(GuiDbGrid, EnterInACellEditorOfADialogStoresTheTextAndPressesNoButton)
{
    QDialog dialog;
    auto *layout = new QVBoxLayout(&dialog);
    auto *add = new QPushButton(QStringLiteral("新增"), &dialog);
    int appended = 0;
    QObject::connect(add, &QPushButton::clicked, [&] {
        ++appended;
        q->Append();
    });
    layout->addWidget(add);
    grid->setParent(&dialog);
    grid->SetOptions(grid->Options() | dgEditing);
    layout->addWidget(grid.get());
    dialog.resize(760, 300);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    ASSERT_TRUE(add->isDefault()) << "a dialog's first button is its default one";

    const int name = grid->FieldColumns(QStringLiteral("LvKeName"))->Index();
    QLineEdit *line = DoubleClickAndType(*grid, 3, name, QStringLiteral("Enter"));
    ASSERT_NE(line, nullptr) << "the double click opened no editor";
    vexotest::PressKey(line, Qt::Key_Return);
    EXPECT_EQ(appended, 0) << "Enter pressed the dialog's button";
    EXPECT_EQ(q->State(), dsEdit);
    EXPECT_EQ(q->FieldByName(QStringLiteral("djlsh"))->AsInteger(), 4);
    EXPECT_EQ(q->FieldByName(QStringLiteral("LvKeName"))->AsString(), QStringLiteral("Enter"));
    EXPECT_TRUE(grid->hasFocus());
    q->Post();
    EXPECT_EQ(Scalar(QStringLiteral("select LvKeName from Stay where djlsh = 4")).toString(), QStringLiteral("Enter"));
    grid->setParent(nullptr);
}

TEST_F(GuiDbGrid, GridFunctionsFindFieldsCellsAndTheCurrentRow)
{
    q->SetRecNo(3);
    uitest::Pump();
    EXPECT_EQ(FindGridField(grid.get(), QStringLiteral("lvkename")), q->FieldByName(QStringLiteral("LvKeName")));
    EXPECT_EQ(FindGridField(grid.get(), QStringLiteral("nosuch")), nullptr);
    QRect cell;
    ASSERT_TRUE(GetFieldCellRect(grid.get(), QStringLiteral("LVKENAME"), &cell));
    EXPECT_TRUE(GetFieldCellRect(grid.get(), QStringLiteral("RoomNum"), nullptr));
    EXPECT_FALSE(GetFieldCellRect(grid.get(), QStringLiteral("nosuch"), &cell));
    ASSERT_TRUE(GetFieldCellRect(grid.get(), QStringLiteral("LvKeName"), &cell));
    // The cell of the current row, right of the indicator, matching the view's own cell.
    const QRect view = grid->visualRect(grid->Model()->index(2, 2)).translated(grid->viewport()->geometry().topLeft());
    EXPECT_EQ(cell, view);
    EXPECT_TRUE(IsPointInCurrentRow(grid.get(), 0, cell.top()));
    EXPECT_TRUE(IsPointInCurrentRow(grid.get(), 9999, cell.top() + cell.height()));
    EXPECT_FALSE(IsPointInCurrentRow(grid.get(), cell.left(), cell.top() - 1));
    EXPECT_EQ(GetFieldCellScreenPoint(grid.get(), q->FieldByName(QStringLiteral("LvKeName"))),
              grid->mapToGlobal(QPoint(cell.left(), cell.top() + cell.height())));
    // With two columns of the field the rectangle is the last one's.
    grid->Columns().Add(QStringLiteral("djlsh"));
    grid->Columns().Add(QStringLiteral("LvKeName"), QStringLiteral("姓名"));
    grid->Columns().Add(QStringLiteral("LvKeName"), QStringLiteral("姓名2"));
    uitest::Pump();
    ASSERT_TRUE(GetFieldCellRect(grid.get(), QStringLiteral("LvKeName"), &cell));
    EXPECT_EQ(cell, grid->CellRect(2 + grid->IndicatorOffset(), grid->Row()));
    const TGridCoord at = grid->MouseCoord(cell.center().x(), cell.center().y());
    EXPECT_EQ(at.X, 3);
    EXPECT_EQ(at.Y, grid->Row());
}

TEST_F(GuiDbGrid, ScrollingToTheEndOfABigResultReadsABoundedNumberOfRows)
{
    const int n = 300000;
    CreateBig(n);
    TADOQuery big(conn.get());
    big.SQL.SetText(QStringLiteral("select * from big order by id"));
    TDataSource bigSrc(&big);
    TDBGridEh g;
    g.setFont(ProgramFont());
    g.SetDataSource(&bigSrc);
    g.SetFooterRowCount(1);
    g.SumList().SetActive(true);
    big.Open();
    g.FieldColumns(QStringLiteral("amount"))->Footer().ValueType = fvtSum;
    g.FieldColumns(QStringLiteral("id"))->Footer().ValueType = fvtCount;
    g.resize(600, 400);
    g.show();
    uitest::Pump();
    EXPECT_EQ(g.Model()->rowCount(), n);
    EXPECT_EQ(g.FooterText(0), QString::number(n));
    EXPECT_DOUBLE_EQ(g.FooterValue(2).toDouble(), Scalar(QStringLiteral("select sum(amount) from big")).toDouble());

    g.setFocus();
    QTest::keyClick(&g, Qt::Key_End, Qt::ControlModifier);
    uitest::Pump();
    EXPECT_EQ(big.FieldByName(QStringLiteral("id"))->AsInteger(), n);
    EXPECT_EQ(g.Model()->CurrentRow(), n - 1);
    EXPECT_EQ(g.verticalScrollBar()->value(), g.verticalScrollBar()->maximum());
    // The last row stands above the footer.
    const QRect lastRow = g.visualRect(g.Model()->index(n - 1, 0));
    EXPECT_LE(lastRow.bottom(), g.viewport()->height() - g.FooterHeight());

    // Dragging the thumb to the middle reads nothing until it is let go.
    const quint64 before = big.RowsRead();
    g.verticalScrollBar()->setSliderDown(true);
    g.verticalScrollBar()->setValue(n / 2);
    uitest::Render(&g);
    EXPECT_EQ(big.RowsRead(), before);
    g.verticalScrollBar()->setSliderDown(false);
    uitest::Render(&g);
    EXPECT_GT(big.RowsRead(), before);
    EXPECT_LT(big.RowsRead(), 5000u) << "only the pages shown and the window around the current row";
    QTest::keyClick(&g, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(big.FieldByName(QStringLiteral("id"))->AsInteger(), 1);
    uitest::Snapshot(&g, QStringLiteral("dbgrid_big"));
}

// ---- PostgreSQL: money in numeric columns, the database sorting -----------------------------------------------

class PgDbGrid : public ::testing::Test, public DbUiFixture {
protected:
    void SetUp() override
    {
        VEXO_REQUIRE_PG(pg);
        (void)pg;
        Open(true);
        CreateStays();
    }
    void TearDown() override { Close(); }
};

TEST_F(PgDbGrid, FootersAndTitleSortWorkOnPostgres)
{
    TADOQuery q(conn.get());
    q.SQL.SetText(QStringLiteral("select djlsh, LvKeName, YaJin from Stay where djlsh > :low"));
    q.Parameters.ParamByName(QStringLiteral("low"))->Value = 2;
    TDataSource src(&q);
    TDBGridEh grid;
    grid.SetDataSource(&src);
    grid.SetFooterRowCount(1);
    grid.SumList().SetActive(true);
    grid.SetOptionsEh(grid.OptionsEh() | dghAutoSortMarking);
    grid.SortDataSet = true;
    q.Open();
    grid.FieldColumns(QStringLiteral("yajin"))->Footer().ValueType = fvtSum;
    grid.resize(500, 260);
    grid.show();
    uitest::Pump();
    EXPECT_EQ(grid.FooterText(2), QStringLiteral("3,303.00"));
    ClickTitle(grid, 2);
    ClickTitle(grid, 2);
    EXPECT_EQ(grid.Columns()[2]->Title.SortMarker(), smDownEh);
    EXPECT_DOUBLE_EQ(q.FieldByName(QStringLiteral("yajin"))->AsCurrency(), 800.5);
    EXPECT_EQ(grid.FooterText(2), QStringLiteral("3,303.00")) << "the order changes no sum";
}
