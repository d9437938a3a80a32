// The call-accounting set-up and query windows driven offscreen by their object names, on SQLite and
// PostgreSQL: a tariff table, a charge coefficient and a phone user entered in the windows and a call
// rated with them; the refusals of bad input at the windows; calls found by the query window by room,
// period and number and handed to the print-outs with the window's conditions.
#include "tests/rating/GuiTestHelpers.h"
#include "tests/rating/TestRatingDbFixture.h"
#include "tests/support/WindowControls.h"

#include "core/UDataSetHelpers.h"
#include "core/UqvSubsystemLinks.h"
#include "platform/db/UADODataSet.h"
#include "platform/db/UDbFormat.h"
#include "platform/db/UField.h"
#include "rating/UHdReportLinks.h"
#include "rating/UHuaDan.h"
#include "rating/forms/UfrmChaXunHuaDan.h"
#include "rating/forms/UfrmJiXiangPeiZhi.h"
#include "rating/forms/UfrmPhoneService.h"
#include "rating/forms/UfrmSheZhiFeiLv.h"
#include "rating/forms/UfrmYingYeTingDianHua.h"
#include "rating/forms/UfrmYouHuiSheZhi.h"
#include "rating/forms/Ufrmmianfeijuxiang.h"
#include "tests/frontdesk/ContextMenuProbe.h"
#include "tests/frontdesk/WindowGrab.h"
#include "ui/UDBGridEh.h"
#include "ui/html/UqvBalloonHintMgr.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

using namespace ratingtest;

namespace {

void Set(TDataSet *ds, const char *field, const QVariant &value)
{
    ds->FieldByName(QLatin1String(field))->SetValue(value);
}

QStringList Told(RecordingPrompt &p)
{
    QStringList list;
    for (const auto &m : p.told)
        list << m.text;
    return list;
}

// Pictures for a look: saved as <$VEXO_GRAB_DIR>/callq-<name>.png when that folder is named.
void SaveGrab(QWidget *w, const QString &name)
{
    const QString dir = qEnvironmentVariable("VEXO_GRAB_DIR");
    if (!dir.isEmpty())
        w->grab().save(QDir(dir).filePath(QStringLiteral("callq-%1.png").arg(name)));
}

// Shown at a working size and made the active window, so that typed keys reach it.
void ShowToType(QWidget &w)
{
    w.resize(1100, 500);
    w.show();
    QApplication::setActiveWindow(&w);
}

void Grab(QWidget *w, const QString &name)
{
    w->resize(w->sizeHint().expandedTo(QSize(1000, 620)));
    w->show();
    QCoreApplication::processEvents();
    SaveGrab(w, name);
}

} // namespace

class CallSetup : public RatingDbTest {
protected:
    void SetUp() override
    {
        RatingDbTest::SetUp();
        if (IsSkipped() || HasFailure())
            return;
        SubsystemLinks().ReloadJfSettings = [this] { ++reloads; };
    }
    void TearDown() override
    {
        SubsystemLinks().ReloadJfSettings = nullptr;
        HdReportLinks() = THdReportLinks();
        RatingDbTest::TearDown();
    }
    // The tariff window's data set of its active page.
    int reloads = 0;
    QString Png(const char *name) const { return QLatin1String(name) + (Pg() ? QStringLiteral("-pg") : QString()); }
};

TEST_P(CallSetup, ATariffACoefficientAndAPhoneUserEnteredInTheWindowsRateACall)
{
    // Tariff code and a domestic area in the tariff window.
    {
        TfrmSheZhiFeiLv w(nullptr, false);
        auto *pages = Child<QTabWidget>(&w, "PageControl1");
        pages->setCurrentIndex(5); // tariff codes
        Click(&w, "tbnNew");
        TDataSet *codes = vexotest::GridRows(w, "DBGridFeiLvDaiMa");
        ASSERT_EQ(codes->State(), dsInsert);
        Set(codes, "strDaiMa", "GN1");
        Set(codes, "sdSeconds", 180);
        Set(codes, "sdJCMS", 180);
        Set(codes, "sdFeiLv", 0.6);
        Set(codes, "JCMS", 60);
        Set(codes, "FeiLv", 0.3);
        Click(&w, "tbnApply");
        EXPECT_EQ(codes->State(), dsBrowse);

        pages->setCurrentIndex(1); // domestic
        Click(&w, "tbnNew");
        TDataSet *areas = vexotest::GridRows(w, "DBGridGjGnBd");
        Set(areas, "AreaCode", "020");
        Set(areas, "AreaName", "广东省广州市");
        // The code is picked, never typed.
        w.PickCode = [](QString &code) {
            code = QStringLiteral("GN1");
            return true;
        };
        vexotest::Find<TDBGridEh>(w, "DBGridGjGnBd")->SetSelectedField(areas->FieldByName("strDaiMa"));
        QTest::keyClick(vexotest::Find<TDBGridEh>(w, "DBGridGjGnBd"), Qt::Key_X);
        EXPECT_EQ(areas->FieldByName("strDaiMa")->AsString(), "GN1");
        Click(&w, "tbnApply");
        EXPECT_EQ(areas->State(), dsBrowse);
        EXPECT_EQ(g_SqlFunc->QueryInt("select count(*) from GnFeiLv where AreaCode = '020' and strDaiMa = 'GN1'"), 1);
        EXPECT_EQ(vexotest::Find<TDBGridEh>(w, "DBGridGjGnBd")
                      ->Model()
                      ->data(vexotest::Find<TDBGridEh>(w, "DBGridGjGnBd")->Model()->index(0, 0))
                      .toString(),
                  "020");
        Grab(&w, Png("tariffs"));
        EXPECT_TRUE(w.close());
        EXPECT_EQ(reloads, 1);
    }
    // A time band of 50% from midnight to 07:00 for every domestic number.
    {
        TfrmYouHuiSheZhi w;
        Child<QTabWidget>(&w, "PageControl1")->setCurrentIndex(2);
        Click(&w, "btnAdd");
        TDataSet *band = vexotest::GridRows(w, "DBGridSjd");
        Set(band, "AreaCode", "0");
        QTime next(0, 0, 0);
        w.PickTime = [&](const QString &, QTime &time) {
            time = next;
            return true;
        };
        vexotest::Find<TDBGridEh>(w, "DBGridSjd")->SetSelectedField(band->FieldByName("QSSJ"));
        QTest::keyClick(vexotest::Find<TDBGridEh>(w, "DBGridSjd"), Qt::Key_1); // a key opens the picker
        next = QTime(7, 0, 0);
        vexotest::Find<TDBGridEh>(w, "DBGridSjd")->SetSelectedField(band->FieldByName("ZZSJ"));
        w.CoefficientTimePicker();
        EXPECT_EQ(band->FieldByName("QSSJ")->AsString(), "00:00:00");
        EXPECT_EQ(band->FieldByName("ZZSJ")->AsString(), "07:00:00");
        Set(band, "XiShu", 0.5);
        Grab(&w, Png("coefficients"));
        Click(&w, "btnSaveClose");
        EXPECT_EQ(w.result(), QDialog::Accepted);
        EXPECT_EQ(reloads, 2);
    }
    // The phone user.
    {
        TfrmJiXiangPeiZhi w(nullptr, false);
        Click(&w, "sbtnNew");
        TDataSet *users = vexotest::GridRows(w, "DBGridJxUsers");
        ASSERT_EQ(users->State(), dsInsert);
        EXPECT_TRUE(Child<QPushButton>(&w, "sbtnNew")->isEnabled()); // it stores the row being typed first
        Set(users, "PhoneNum", "8101");
        Set(users, "UserName", "801");
        Set(users, "Dept", "客房部");
        Set(users, "BeAddFee", false);
        Click(&w, "sbtnApply");
        EXPECT_EQ(users->State(), dsBrowse);
        EXPECT_EQ(Child<QLabel>(&w, "StatusPanel1")->text(), "1");
        Grab(&w, Png("phoneusers"));
        EXPECT_TRUE(w.close());
        EXPECT_EQ(reloads, 3);
    }
    // A call at 06:00 of 65 seconds pays the first period (0.60) at 50%.
    TPBXHuaDan rater;
    rater.Rate(Hd("8101", "02088889999", "2024-03-04 06:00:00", 65));
    const TRatedHd call = rater.RatedCall();
    EXPECT_EQ(call.m_hdKind, 1);
    EXPECT_NEAR(call.m_huafei, 0.3, 1e-9);
    EXPECT_EQ(call.m_strFxs, "50%");
    EXPECT_EQ(call.User.UserName, "801");
}

TEST_P(CallSetup, TheTariffWindowRefusesBadRowsAtTheFieldAndClosesOnlyWhenEveryCodeExists)
{
    TfrmSheZhiFeiLv w(nullptr, false);
    ShowToType(w);
    auto *pages = Child<QTabWidget>(&w, "PageControl1");
    pages->setCurrentIndex(5);
    // Each refused at its cell, named by its column's caption.
    struct Case {
        const char *field;
        QVariant value;
        const char *message;
    } cases[] = {
        {"sdJCMS", 0, "\"首段 秒数/次\" 不能为 0。"},
        {"JCMS", 0, "\"首段后 秒数/次\" 不能为 0。"},
        {"FeiLv", -0.1, "\"首段后 费率（元/次）\" 不能为负数。"},
        {"hdFJ", -1, "\"附加费/话单\" 不能为负数。"},
    };
    for (const Case &c : cases) {
        Prompt().told.clear();
        Click(&w, "tbnNew");
        TDataSet *codes = vexotest::GridRows(w, "DBGridFeiLvDaiMa");
        Set(codes, "strDaiMa", "T1");
        Set(codes, "sdJCMS", 60);
        Set(codes, "JCMS", 60);
        Set(codes, c.field, c.value);
        Click(&w, "tbnApply");
        EXPECT_EQ(codes->State(), dsInsert) << c.field; // stays for correction
        EXPECT_TRUE(vexotest::BalloonAtCell(vexotest::Find<TDBGridEh>(w, "DBGridFeiLvDaiMa"), c.field,
                                            QString::fromUtf8(c.message)));
        EXPECT_TRUE(Told(Prompt()).isEmpty()) << c.field;
        Click(&w, "tbnCancel");
    }
    EXPECT_EQ(g_SqlFunc->CountRows("FeiLvDaiMa"), 0);

    // A prefix with non-digits.
    pages->setCurrentIndex(0);
    Prompt().told.clear();
    Click(&w, "tbnNew");
    Set(vexotest::GridRows(w, "DBGridGjGnBd"), "AreaCode", "00a1");
    Click(&w, "tbnApply");
    EXPECT_TRUE(vexotest::BalloonAtCell(vexotest::Find<TDBGridEh>(w, "DBGridGjGnBd"), "AreaCode",
                                        QStringLiteral("\"区号\" 00a1 只能由数字组成。")));
    EXPECT_TRUE(Told(Prompt()).isEmpty());
    Click(&w, "tbnCancel");

    // An IP row whose second code is missing keeps the window open on the IP page at that row.
    g_SqlFunc->ExecSql("insert into FeiLvDaiMa (strDaiMa, sdJCMS, JCMS) values ('IP1', 60, 60)");
    g_SqlFunc->ExecSql(
        "insert into IpFeiLv (AreaCode, AreaName, strDaiMa, strDaiMa2) values ('17951', 'IP', 'IP1', 'NOPE')");
    pages->setCurrentIndex(0);
    Prompt().told.clear();
    EXPECT_FALSE(w.close());
    EXPECT_EQ(pages->currentIndex(), 2);
    EXPECT_EQ(Told(Prompt()), QStringList{"费率代码: NOPE 在费率代码表中没有被设置，请重新设置。"});
    EXPECT_EQ(vexotest::Find<TDBGridEh>(w, "DBGridIP")->SelectedField()->FieldName().toLower(), "strdaima2");
    EXPECT_EQ(reloads, 0);

    // The default page makes exactly three rows; without codes the window stays open on them.
    g_SqlFunc->ExecSql("update IpFeiLv set strDaiMa2 = 'IP1'");
    for (int i = 0; i < 5; ++i)
        g_SqlFunc->ExecSql(QStringLiteral("insert into MrFeiLv (AreaCode, strDaiMa) values ('%1', 'IP1')").arg(i));
    pages->setCurrentIndex(4);
    EXPECT_EQ(vexotest::GridRows(w, "DBGridMoRen")->RecordCount(), 3);
    QStringList names;
    g_SqlFunc->QueryStrings("select AreaCode from MrFeiLv order by id", "AreaCode", names);
    EXPECT_EQ(names, QStringList({"国际默认", "国内默认", "普通市话"}));
    Grab(&w, Png("tariffs-default"));
    pages->setCurrentIndex(6);
    Pump(); // the page as the clerk sees it
    ASSERT_NE(vexotest::Find<TfrmGjGnIdList>(w, "frmGjGnIdList"), nullptr);
    // A blank prefix row is dropped; a prefix with non-digits is refused.
    Click(vexotest::Find<TfrmGjGnIdList>(w, "frmGjGnIdList"), "btnGjNew");
    EXPECT_TRUE(vexotest::Find<TfrmGjGnIdList>(w, "frmGjGnIdList")->PostPending());
    EXPECT_EQ(g_SqlFunc->CountRows("GjIdList"), 0);
    Click(vexotest::Find<TfrmGjGnIdList>(w, "frmGjGnIdList"), "btnGjNew");
    Set(vexotest::GridRows(w, "DBGridGj"), "strId", "00x");
    Prompt().told.clear();
    EXPECT_FALSE(vexotest::Find<TfrmGjGnIdList>(w, "frmGjGnIdList")->PostPending());
    EXPECT_TRUE(vexotest::BalloonAtCell(vexotest::Find<TDBGridEh>(w, "DBGridGj"), "strId",
                                        QStringLiteral("\"拨号前缀为\" 00x 只能由数字组成。")));
    EXPECT_TRUE(Told(Prompt()).isEmpty());
    Set(vexotest::GridRows(w, "DBGridGj"), "strId", "00");
    EXPECT_TRUE(vexotest::Find<TfrmGjGnIdList>(w, "frmGjGnIdList")->PostPending());
    EXPECT_EQ(g_SqlFunc->CountRows("GjIdList"), 1);
    Grab(&w, Png("tariffs-rules"));
    // Deleting with nothing selected asks about the row stood on; "否" keeps it.
    pages->setCurrentIndex(5);
    Prompt().told.clear();
    Prompt().answers = {false};
    Click(&w, "tbnDelete");
    EXPECT_EQ(Prompt().questions.back(), "真的要删除选定的记录吗？");
    EXPECT_TRUE(Told(Prompt()).isEmpty());
    EXPECT_EQ(g_SqlFunc->CountRows("FeiLvDaiMa"), 1);
    EXPECT_TRUE(w.close());
    EXPECT_EQ(reloads, 1);
}

// 删除 on every page of the tariff window takes the rows marked with Ctrl+click, else the row clicked on, as
// 设置电话帐号 does; the other rows stay.
TEST_P(CallSetup, TheTariffGridsDeleteTheMarkedRowsElseTheRowClickedOn)
{
    for (const char *code : {"GN1", "GN2", "GN3", "GN4"})
        g_SqlFunc->ExecSql(QStringLiteral("insert into FeiLvDaiMa (strDaiMa, sdJCMS, JCMS) values ('%1', 60, 60)")
                               .arg(QLatin1String(code)));
    for (const char *area : {"010", "020", "021", "022"}) {
        InsertArea("GnFeiLv", Area(QLatin1String(area), QStringLiteral("某地"), "GN1"));
        InsertArea("IpFeiLv", Area(QStringLiteral("179") + QLatin1String(area), QStringLiteral("IP"), "GN1"));
    }
    struct Case {
        int page;
        const char *grid;
        const char *table;
        const char *key;
    };
    for (const Case c : {Case{1, "DBGridGjGnBd", "GnFeiLv", "AreaCode"}, Case{2, "DBGridIP", "IpFeiLv", "AreaCode"},
                         Case{5, "DBGridFeiLvDaiMa", "FeiLvDaiMa", "strDaiMa"}}) {
        SCOPED_TRACE(c.table);
        TfrmSheZhiFeiLv w(nullptr, false);
        ShowToType(w);
        Child<QTabWidget>(&w, "PageControl1")->setCurrentIndex(c.page);
        auto *grid = vexotest::Find<TDBGridEh>(w, c.grid);
        const auto left = [&c] {
            QStringList keys;
            g_SqlFunc->QueryStrings(
                QStringLiteral("select %1 as k from %2 order by %1").arg(QLatin1String(c.key), QLatin1String(c.table)),
                "k", keys);
            return keys;
        };
        const QStringList all = left();
        ASSERT_EQ(all.size(), 4);
        // A plain click on the second row, then 删除 and "是": that row goes.
        ClickCell(grid, 1, c.key);
        Prompt().answers = {true};
        MouseClick(&w, "tbnDelete");
        EXPECT_EQ(Prompt().questions.back(), "真的要删除选定的记录吗？");
        EXPECT_EQ(left(), QStringList({all[0], all[2], all[3]}));
        // Ctrl+click on the first and the last row: both go, the one between stays.
        for (int row : {0, 2}) {
            const QModelIndex cell = grid->Model()->index(row, grid->FieldColumns(QLatin1String(c.key))->Index());
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::ControlModifier, grid->visualRect(cell).center());
            Pump();
        }
        ASSERT_EQ(grid->SelectedRows().Count(), 2);
        Prompt().answers = {true};
        MouseClick(&w, "tbnDelete");
        EXPECT_EQ(left(), QStringList{all[2]});
        EXPECT_TRUE(Told(Prompt()).isEmpty());
        EXPECT_EQ(Child<QLabel>(&w, "StatusCount")->text(), "1");
    }
}

// The tariff codes typed with real keys: while GN1's 其它附加 is being edited, "增加" stores GN1 and starts the
// new row, the new row is the one marked, and what is typed next is the new row's (not GN1's, nor that of
// the trunk-account code zhtm below it). A pending row that is refused stays, and no row is begun.
TEST_P(CallSetup, WhatIsTypedAfterAddingATariffCodeGoesIntoTheNewRow)
{
    g_SqlFunc->ExecSql("insert into FeiLvDaiMa (strDaiMa, sdSeconds, sdJCMS, sdFeiLv, JCMS, FeiLv, qtFJ) "
                       "values ('GN1', 180, 180, 0.6, 60, 0.3, 5)");
    g_SqlFunc->ExecSql("insert into FeiLvDaiMa (strDaiMa, sdSeconds, sdJCMS, sdFeiLv, JCMS, FeiLv, qtFJ) "
                       "values ('zhtm', 0, 60, 0, 60, 0.1, 0)");
    const auto codes = [] {
        QStringList rows;
        TADOQuery q(dmConnect->ADOConnection.get());
        q.SQL.SetText("select * from FeiLvDaiMa order by strDaiMa");
        q.Open();
        for (; !q.Eof(); q.Next()) {
            QStringList row{q.FieldByName("strDaiMa")->AsString().trimmed()};
            for (const char *f : {"sdSeconds", "sdJCMS", "sdFeiLv", "JCMS", "FeiLv", "qtFJ"})
                row << QString::number(q.FieldByName(f)->AsFloat());
            rows << row.join('|');
        }
        return rows;
    };
    const QStringList before = codes();
    TfrmSheZhiFeiLv w(nullptr, false);
    w.resize(1200, 600);
    w.show();
    QApplication::setActiveWindow(&w);
    Child<QTabWidget>(&w, "PageControl1")->setCurrentIndex(5); // tariff codes
    TDBGridEh *grid = vexotest::Find<TDBGridEh>(w, "DBGridFeiLvDaiMa");
    TDataSet *ds = vexotest::GridRows(w, "DBGridFeiLvDaiMa");
    grid->setFocus();
    ClickCell(grid, 0, "qtFJ"); // GN1
    TypeKeys(grid, "8");
    ASSERT_EQ(ds->State(), dsEdit);
    MouseClick(&w, "tbnNew");
    ASSERT_EQ(ds->State(), dsInsert) << "增加 began no row";
    EXPECT_EQ(grid->SelectedRows().Count(), 0);
    EXPECT_EQ(grid->currentIndex().row(), ds->CurrentRow()); // the row marked is the new one
    TypeKeys(grid, "571\t120\t60\t0.5\t60\t0.3");
    MouseClick(&w, "tbnApply");
    EXPECT_EQ(ds->State(), dsBrowse);
    EXPECT_EQ(codes().join(' '),
              QStringList({"571|120|60|0.5|60|0.3|0", before[0].section('|', 0, 5) + "|8", before[1]}).join(' '));

    // A pending row that is refused stays for correction, its refusal in a balloon at the grid; no row is begun.
    ClickCell(grid, 0, "sdJCMS"); // GN1
    TypeKeys(grid, "0");
    Prompt().told.clear();
    g_BalloonHintMgr->Balloon().Description.clear();
    MouseClick(&w, "tbnNew");
    EXPECT_EQ(ds->State(), dsEdit);
    EXPECT_TRUE(vexotest::BalloonAtCell(grid, "sdJCMS", QStringLiteral("\"首段 秒数/次\" 不能为 0。")));
    EXPECT_TRUE(Told(Prompt()).isEmpty());
    EXPECT_EQ(ds->RecordCount(), 3);
    MouseClick(&w, "tbnCancel");
    Grab(&w, Png("tariffs-codes"));
    EXPECT_TRUE(w.close());
}

// The tariff codes show their rates and percentages as stored (a surcharge of 1.65 % is not "2%"), and a cell
// opened with F2 and left with Enter keeps what it held; a percentage typed with decimals is stored so.
TEST_P(CallSetup, TheTariffCodesShowAndKeepRatesAndPercentagesAsStored)
{
    g_SqlFunc->ExecSql("insert into FeiLvDaiMa (strDaiMa, sdSeconds, sdJCMS, sdFeiLv, JCMS, FeiLv, hdFJ, fwFJ, qtFJ) "
                       "values ('GN1', 60, 60, 0.335, 60, 0.2, 0, 10, 1.65)");
    const auto stored = [](const char *column) {
        return g_SqlFunc->QueryFloat(QStringLiteral("select %1 from FeiLvDaiMa").arg(QLatin1String(column)));
    };
    TfrmSheZhiFeiLv w(nullptr, false);
    ShowToType(w);
    Child<QTabWidget>(&w, "PageControl1")->setCurrentIndex(5); // tariff codes
    auto *grid = vexotest::Find<TDBGridEh>(w, "DBGridFeiLvDaiMa");
    const auto shown = [grid](const char *field) {
        return grid->Model()
            ->index(0, grid->FieldColumns(QLatin1String(field))->Index())
            .data(Qt::DisplayRole)
            .toString()
            .trimmed();
    };
    EXPECT_EQ(shown("sdFeiLv"), QStringLiteral("￥0.335"));
    EXPECT_EQ(shown("FeiLv"), QStringLiteral("￥0.20"));
    EXPECT_EQ(shown("fwFJ"), QStringLiteral("10%"));
    EXPECT_EQ(shown("qtFJ"), QStringLiteral("1.65%"));
    Grab(&w, Png("tariffs-rates-as-stored"));
    // Each cell opened with F2 shows what is stored, and Enter and 应用 store it unchanged.
    for (const auto &[field, text] : {std::pair{"qtFJ", "1.65"}, std::pair{"sdFeiLv", "0.335"}}) {
        ClickCell(grid, 0, field);
        QTest::keyClick(grid, Qt::Key_F2);
        auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        ASSERT_NE(editor, nullptr) << field;
        EXPECT_EQ(editor->text(), QLatin1String(text)) << field;
        QTest::keyClick(editor, Qt::Key_Return);
        MouseClick(&w, "tbnApply");
    }
    EXPECT_DOUBLE_EQ(stored("qtFJ"), 1.65);
    EXPECT_DOUBLE_EQ(stored("sdFeiLv"), 0.335);
    // A percentage typed with decimals.
    ClickCell(grid, 0, "fwFJ");
    TypeKeys(grid, "2.5");
    vexotest::PressKey(grid, Qt::Key_Return);
    MouseClick(&w, "tbnApply");
    EXPECT_DOUBLE_EQ(stored("fwFJ"), 2.5);
    EXPECT_EQ(shown("fwFJ"), QStringLiteral("2.5%"));
}

// The selected rows go together, in one transaction of the record operation; each window works on rows of
// its own, so closing one leaves another window's rows as they were.
TEST_P(CallSetup, SelectedTariffRowsAndPhoneUsersAreDeletedTogetherAndEachWindowKeepsItsOwnRows)
{
    for (const TArea &a : {Area("010", QStringLiteral("北京"), "GN1"), Area("020", QStringLiteral("广州"), "GN1"),
                           Area("021", QStringLiteral("上海"), "GN1")})
        InsertArea("GnFeiLv", a);
    g_SqlFunc->ExecSql("insert into FeiLvDaiMa (strDaiMa, sdJCMS, JCMS) values ('GN1', 60, 60)");
    {
        TfrmSheZhiFeiLv w(nullptr, false);
        Child<QTabWidget>(&w, "PageControl1")->setCurrentIndex(1); // domestic
        TDataSet *areas = vexotest::GridRows(w, "DBGridGjGnBd");
        areas->First();
        vexotest::Find<TDBGridEh>(w, "DBGridGjGnBd")->SelectedRows().SetCurrentRowSelected(true);
        areas->Last();
        vexotest::Find<TDBGridEh>(w, "DBGridGjGnBd")->SelectedRows().SetCurrentRowSelected(true);
        Prompt().answers = {false};
        EXPECT_FALSE(w.DeleteSelectedTariffRows());
        EXPECT_EQ(g_SqlFunc->CountRows("GnFeiLv"), 3);
        EXPECT_TRUE(w.DeleteSelectedTariffRows());
        EXPECT_EQ(Prompt().questions.back(), "真的要删除选定的记录吗？");
        QStringList left;
        g_SqlFunc->QueryStrings("select AreaCode from GnFeiLv", "AreaCode", left);
        EXPECT_EQ(left, QStringList{"020"});
        EXPECT_EQ(areas->RecordCount(), 1);
        EXPECT_EQ(Child<QLabel>(&w, "StatusCount")->text(), "1");
        EXPECT_EQ(vexotest::Find<TDBGridEh>(w, "DBGridGjGnBd")->SelectedRows().Count(), 0);
        EXPECT_TRUE(w.close());
    }
    for (const char *phone : {"8001", "8002", "8003"})
        InsertUser(User(phone, QString::fromLatin1(phone).right(3), QStringLiteral("客房部"), ""));
    auto *users = new TfrmJiXiangPeiZhi(nullptr, false);
    TfrmYingYeTingDianHua hall(nullptr, false);
    vexotest::GridRows(users, "DBGridJxUsers")->First();
    vexotest::Find<TDBGridEh>(users, "DBGridJxUsers")->SelectedRows().SetCurrentRowSelected(true);
    vexotest::GridRows(users, "DBGridJxUsers")->Last();
    vexotest::Find<TDBGridEh>(users, "DBGridJxUsers")->SelectedRows().SetCurrentRowSelected(true);
    vexotest::Click(users, "sbtnDelete");
    QStringList left;
    g_SqlFunc->QueryStrings("select PhoneNum from JiXiangPeiZhi", "PhoneNum", left);
    EXPECT_EQ(left, QStringList{"8002"});
    EXPECT_EQ(vexotest::GridRows(users, "DBGridJxUsers")->RecordCount(), 1);
    EXPECT_EQ(Child<QLabel>(users, "StatusPanel1")->text(), "1");
    // The hall window's rows are its own: they stay until it reads them again, and closing the phone-user
    // window does not close them.
    EXPECT_EQ(vexotest::GridRows(hall, "DBGridPhoneUser")->RecordCount(), 3);
    EXPECT_TRUE(users->close()); // deletes itself
    EXPECT_TRUE(vexotest::GridRows(hall, "DBGridPhoneUser")->Active());
    EXPECT_EQ(vexotest::Find<TDBGridEh>(hall, "DBGridPhoneUser")->Model()->rowCount(), 3);
}

TEST_P(CallSetup, CoefficientsRefuseBandsEndingBeforeTheyStartAndTake29February)
{
    TfrmYouHuiSheZhi w;
    ShowToType(w);
    auto *pages = Child<QTabWidget>(&w, "PageControl1");
    // Time band: the end before the start is refused and the dialog stays open on the row.
    pages->setCurrentIndex(2);
    Click(&w, "btnAdd");
    TDataSet *band = vexotest::GridRows(w, "DBGridSjd");
    Set(band, "AreaCode", "0");
    Set(band, "QSSJ", "22:00:00");
    Set(band, "ZZSJ", "06:00:00");
    Set(band, "XiShu", 0.5);
    Click(&w, "btnSaveClose");
    EXPECT_TRUE(w.isVisible() || w.result() != QDialog::Accepted);
    EXPECT_TRUE(Prompt().told.empty());
    EXPECT_TRUE(vexotest::BalloonAtCell(
        vexotest::Find<TDBGridEh>(w, "DBGridSjd"), "ZZSJ",
        QStringLiteral("\"终止时间\" 06:00:00 早于起始时间 22:00:00，跨越午夜的时段请分成两行设置。")));
    EXPECT_EQ(band->State(), dsInsert);
    Set(band, "ZZSJ", "23:59:59");
    // Date rows: 29 February is a date (of the leap years), 30 February is not.
    pages->setCurrentIndex(1);
    Click(&w, "btnAdd"); // posts the corrected band first
    TDataSet *date = vexotest::GridRows(w, "DBGridRiQi");
    Set(date, "AreaCode", "0");
    Set(date, "Yue", 2);
    Set(date, "Ri", 30);
    Set(date, "QSSJ", "00:00:00");
    Set(date, "ZZSJ", "23:59:59");
    Set(date, "XiShu", 0.8);
    Prompt().told.clear();
    Click(&w, "btnSaveClose");
    EXPECT_TRUE(Prompt().told.empty());
    EXPECT_TRUE(g_BalloonHintMgr->Balloon().Description.startsWith("2月30日可能是无效日期。"));
    EXPECT_EQ(vexotest::Find<TDBGridEh>(w, "DBGridRiQi")->SelectedField()->FieldName().toLower(), "ri");
    // Closing from another page shows the page of the refused row.
    pages->setCurrentIndex(0);
    Click(&w, "btnSaveClose");
    EXPECT_EQ(pages->currentIndex(), 1);
    Set(date, "Ri", 29);
    Click(&w, "btnSaveClose");
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_EQ(g_SqlFunc->QueryInt("select count(*) from RiQiYouHui where Yue = 2 and Ri = 29"), 1);
    EXPECT_EQ(g_SqlFunc->QueryInt("select count(*) from SjdYouHui where ZZSJ = '23:59:59'"), 1);
}

// 增加 in the coefficient window: what is typed next goes into the new row's area code; a row being typed is
// stored first, and one that is refused stays with its refusal in a balloon at the grid, no row begun.
TEST_P(CallSetup, AddingACoefficientStoresTheRowBeingTypedAndTypingGoesIntoTheNewRow)
{
    TfrmYouHuiSheZhi w;
    w.resize(900, 500);
    w.show();
    QApplication::setActiveWindow(&w);
    Child<QTabWidget>(&w, "PageControl1")->setCurrentIndex(2); // time bands
    TDataSet *band = vexotest::GridRows(w, "DBGridSjd");
    MouseClick(&w, "btnAdd");
    ASSERT_EQ(band->State(), dsInsert);
    TypeKeys(vexotest::Find<TDBGridEh>(w, "DBGridSjd"), "0");
    Set(band, "QSSJ", "08:00:00"); // times are picked, never typed
    Set(band, "ZZSJ", "12:00:00");
    Set(band, "XiShu", 0.5);
    MouseClick(&w, "btnAdd");
    ASSERT_EQ(band->State(), dsInsert) << "增加 began no row";
    EXPECT_EQ(g_SqlFunc->QueryInt("select count(*) from SjdYouHui where AreaCode = '0' and QSSJ = '08:00:00'"), 1);
    TypeKeys(vexotest::Find<TDBGridEh>(w, "DBGridSjd"), "571");
    g_BalloonHintMgr->Balloon().Description.clear();
    Prompt().told.clear();
    MouseClick(&w, "btnAdd"); // no times: refused, the row stays
    EXPECT_EQ(band->State(), dsInsert);
    EXPECT_EQ(band->FieldByName("AreaCode")->AsString().trimmed(), "571");
    EXPECT_TRUE(vexotest::BalloonAtCell(vexotest::Find<TDBGridEh>(w, "DBGridSjd"), "QSSJ",
                                        QStringLiteral("\"起始时间\" 不能为空。")));
    EXPECT_TRUE(Told(Prompt()).isEmpty());
    EXPECT_EQ(g_SqlFunc->CountRows("SjdYouHui"), 1);
    SaveGrab(&w, Png("coefficients-refused"));
    band->Cancel();
}

TEST_P(CallSetup, PhoneUsersRefuseAUsedExtensionIgnoringCaseAndControlCharacters)
{
    TPhoneUser u = User("A801", "801", QStringLiteral("客房部"), "", true, 0);
    InsertUser(u);
    TfrmJiXiangPeiZhi w(nullptr, false);
    ShowToType(w);
    TDataSet *users = vexotest::GridRows(w, "DBGridJxUsers");
    // Each refused at the cell it names.
    struct Case {
        const char *phone;
        const char *name;
        const char *field;
        const char *message;
    } cases[] = {
        {"a801", "802", "PhoneNum", "\"电话号码\" a801 已经存在。"},
        {"8802", "80\t2", "UserName", "\"用户名称\" 不能含有控制字符。"},
        {"88\n03", "803", "PhoneNum", "\"电话号码\" 不能含有控制字符。"},
    };
    for (const Case &c : cases) {
        Prompt().told.clear();
        Click(&w, "sbtnNew");
        Set(users, "PhoneNum", QString::fromUtf8(c.phone));
        Set(users, "UserName", QString::fromUtf8(c.name));
        Set(users, "Dept", "客房部");
        Click(&w, "sbtnApply");
        EXPECT_EQ(users->State(), dsInsert) << c.phone;
        EXPECT_TRUE(vexotest::BalloonAtCell(vexotest::Find<TDBGridEh>(w, "DBGridJxUsers"), c.field,
                                            QString::fromUtf8(c.message)))
            << c.phone;
        EXPECT_TRUE(Told(Prompt()).isEmpty()) << c.phone;
        Click(&w, "sbtnCancel");
    }
    EXPECT_EQ(g_SqlFunc->CountRows("JiXiangPeiZhi"), 1);
    // The wake-up hour: 0..23 only.
    EXPECT_THROW(WakeTimeOf(24, 0), Exception);
    EXPECT_THROW(WakeTimeOf(7, 60), Exception);
    EXPECT_NEAR(dbfmt::DateTimeToDouble(WakeTimeOf(6, 30)), 6.0 / 24 + 30.0 / 1440, 1e-9);

    // Monthly management from here checks its right first: nobody logged in, nothing opens.
    int opened = 0;
    SubsystemLinks().MenuCommands.insert("NYueTongJiManage", [&](QWidget *) { ++opened; });
    Click(&w, "sbtnYueTongJiManage");
    EXPECT_EQ(opened, 0);
    ASSERT_TRUE(g_LoginUser.Login(QStringLiteral("系统管理员"), QStringLiteral("abc")));
    Click(&w, "sbtnYueTongJiManage");
    EXPECT_EQ(opened, 1);
    SubsystemLinks().MenuCommands.remove("NYueTongJiManage");

    // The batch menu: the department, then the window's commands as their buttons stand.
    auto *menu = Child<QMenu>(&w, "PopupMenu1");
    ASSERT_NE(menu, nullptr);
    emit menu->aboutToShow();
    QStringList items;
    for (QAction *a : menu->actions())
        items << a->text();
    QStringList expected{"批量设置↓", users->FieldByName("Dept")->DisplayLabel(), "功能菜单↓"};
    for (const char *b : {"sbtnRefresh", "sbtnPrintPreview", "sbtnYueTongJiManage", "sbtnNew", "sbtnDelete",
                          "sbtnCancel", "sbtnApply", "sbtnPhoneService", "sbtnSelectAll", "sbtnClose"})
        expected << Child<QPushButton>(&w, b)->text();
    EXPECT_EQ(items, expected);
    EXPECT_FALSE(menu->actions().at(3 + 6)->isEnabled()); // "sbtnApply": nothing being edited
}

// A new phone user includes the surcharges (话费含附加) and may dial on (the hidden bContinueDial), as a new
// phone user and the table's defaults have it: shown so from the start, and stored so whether the row is
// applied as it is or its department is picked (which stores the row), for the first row and the next ones,
// on both back ends.
TEST_P(CallSetup, ANewPhoneUserIncludesTheSurchargesFromTheStart)
{
    TfrmJiXiangPeiZhi w(nullptr, false);
    w.PickDept = [](QString &dept) {
        dept = QStringLiteral("客房部");
        return true;
    };
    TDataSet *users = vexotest::GridRows(w, "DBGridJxUsers");
    int i = 0;
    for (const char *phone : {"8101", "8102", "8103", "8104"}) {
        SCOPED_TRACE(phone);
        Click(&w, "sbtnNew");
        ASSERT_EQ(users->State(), dsInsert);
        EXPECT_EQ(users->FieldByName("BeAddFee")->DisplayText(), "√");
        Set(users, "PhoneNum", phone);
        Set(users, "UserName", "801");
        if (i++ % 2 == 1) {
            Set(users, "Dept", "前台");
            Click(&w, "sbtnApply");
        } else {
            auto *grid = vexotest::Find<TDBGridEh>(w, "DBGridJxUsers");
            grid->SetSelectedField(users->FieldByName("Dept"));
            QTest::keyClick(grid, Qt::Key_X); // a key in the column picks the department, never types it
        }
        EXPECT_EQ(users->State(), dsBrowse);
    }
    QStringList fees;
    g_SqlFunc->QueryStrings(Sql("select PhoneNum || ':' || coalesce(BeAddFee, -1) || ':' || "
                                "coalesce(bContinueDial, -1) as r from JiXiangPeiZhi order by PhoneNum",
                                "select PhoneNum || ':' || coalesce(BeAddFee::int, -1) || ':' || "
                                "coalesce(bContinueDial::int, -1) as r from JiXiangPeiZhi order by PhoneNum"),
                            "r", fees);
    EXPECT_EQ(fees, QStringList({"8101:1:1", "8102:1:1", "8103:1:1", "8104:1:1"}));
}

// 部门名称 is picked from the department list, never typed: a key in its cell opens the picker however the clerk
// came there (Tab out of the name being typed, a click, on the first phone user of an empty table), the
// letters typed never reach the cell, and F2 opens no editor in it.
TEST_P(CallSetup, APhoneUsersDepartmentIsPickedWhicheverWayItsCellIsReached)
{
    TfrmJiXiangPeiZhi w(nullptr, false);
    ShowToType(w);
    int picks = 0;
    bool confirm = true;
    w.PickDept = [&](QString &dept) {
        ++picks;
        dept = QStringLiteral("客房部");
        return confirm;
    };
    TDataSet *users = vexotest::GridRows(w, "DBGridJxUsers");
    auto *grid = vexotest::Find<TDBGridEh>(w, "DBGridJxUsers");
    const auto stored = [] {
        QStringList rows;
        g_SqlFunc->QueryStrings("select PhoneNum || '/' || UserName || '/' || coalesce(Dept, '-') as r "
                                "from JiXiangPeiZhi order by PhoneNum",
                                "r", rows);
        return rows;
    };
    // The first phone user: Tab out of the name being typed, then a letter.
    MouseClick(&w, "sbtnNew");
    TypeKeys(grid, "8101\t801\t");
    EXPECT_EQ(grid->SelectedField()->FieldName().toLower(), "dept");
    TypeKeys(grid, "q");
    EXPECT_EQ(picks, 1);
    EXPECT_EQ(users->State(), dsBrowse);
    EXPECT_EQ(stored(), QStringList{"8101/801/客房部"});
    // The next one: a click into the cell, letters, the picker cancelled: nothing typed reaches the cell.
    MouseClick(&w, "sbtnNew");
    TypeKeys(grid, "8102\t802");
    ClickCell(grid, users->CurrentRow(), "Dept");
    confirm = false;
    TypeKeys(grid, "wx");
    EXPECT_EQ(picks, 3);
    EXPECT_EQ(users->FieldByName("Dept")->AsString(), "");
    QTest::keyClick(grid, Qt::Key_F2);
    EXPECT_EQ(qobject_cast<QLineEdit *>(QApplication::focusWidget()), nullptr) << "an editor opened in 部门名称";
    // Picked at last: the row is stored with it.
    confirm = true;
    TypeKeys(grid, "k");
    EXPECT_EQ(users->State(), dsBrowse);
    EXPECT_EQ(stored(), QStringList({"8101/801/客房部", "8102/802/客房部"}));
    SaveGrab(&w, Png("phoneuser-dept-picked"));
}

// 话费含附加 turns over on one click into its tick box and is stored by 应用; a double click turns it over once.
TEST_P(CallSetup, TheSurchargeTickBoxTurnsOverOnOneClick)
{
    InsertUser(User("8001", "001", QStringLiteral("客房部"), "", true, 0));
    InsertUser(User("8002", "002", QStringLiteral("客房部"), "", false, 0));
    TfrmJiXiangPeiZhi w(nullptr, false);
    ShowToType(w);
    TDataSet *users = vexotest::GridRows(w, "DBGridJxUsers");
    const auto stored = [this] {
        QStringList fees;
        g_SqlFunc->QueryStrings(
            Sql("select PhoneNum || ':' || BeAddFee as r from JiXiangPeiZhi order by PhoneNum",
                "select PhoneNum || ':' || BeAddFee::int as r from JiXiangPeiZhi order by PhoneNum"),
            "r", fees);
        return fees.join(' ');
    };
    int services = 0;
    w.EditServices = [&services](TPhoneUser &) { return ++services, false; };
    auto *grid = vexotest::Find<TDBGridEh>(w, "DBGridJxUsers");
    ClickCell(grid, 1, "BeAddFee");
    EXPECT_EQ(users->State(), dsEdit);
    EXPECT_TRUE(users->FieldByName("BeAddFee")->AsBoolean());
    MouseClick(&w, "sbtnApply");
    EXPECT_EQ(users->State(), dsBrowse);
    EXPECT_EQ(stored(), "8001:1 8002:1");

    // A double click as delivered (press, release, double-click press, release): once, and no services.
    QWidget *cells = grid->viewport();
    const QPoint at = grid->visualRect(grid->Model()->index(0, grid->FieldColumns("BeAddFee")->Index())).center();
    QTest::mouseClick(cells, Qt::LeftButton, Qt::NoModifier, at);
    QMouseEvent second(QEvent::MouseButtonDblClick, at, cells->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                       Qt::NoModifier);
    QApplication::sendEvent(cells, &second);
    QTest::mouseRelease(cells, Qt::LeftButton, Qt::NoModifier, at);
    Pump();
    MouseClick(&w, "sbtnApply");
    EXPECT_EQ(stored(), "8001:0 8002:1");
    EXPECT_EQ(services, 0);
    Grab(&w, Png("phoneusers-ticks"));
}

// Straight after 增加用户 the digits typed open the editor in the cell marked (the frozen 电话号码, over it and
// visible), Tab takes them and goes on to 用户名称, and 应用 stores the row.
TEST_P(CallSetup, ANewPhoneUserIsTypedIntoTheMarkedCellAndTabGoesOnToTheName)
{
    TfrmJiXiangPeiZhi w(nullptr, false);
    ShowToType(w);
    TDataSet *users = vexotest::GridRows(w, "DBGridJxUsers");
    MouseClick(&w, "sbtnNew");
    ASSERT_EQ(users->State(), dsInsert);
    auto *grid = vexotest::Find<TDBGridEh>(w, "DBGridJxUsers");
    const int phoneColumn = grid->FieldColumns("PhoneNum")->Index();
    EXPECT_EQ(grid->currentIndex().column(), phoneColumn);
    TypeKeys(grid, "8101");
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr) << "no cell editor took the digits";
    EXPECT_EQ(editor->text(), "8101");
    // The editor shows where the marked cell shows: what is drawn at its middle is the editor itself.
    const QPoint middle = editor->mapTo(&w, editor->rect().center());
    EXPECT_EQ(w.childAt(middle), editor) << "the editor is covered by "
                                         << (w.childAt(middle)
                                                 ? qPrintable(w.childAt(middle)->metaObject()->className())
                                                 : "nothing");
    QTableView *frozen = grid->FrozenView();
    ASSERT_NE(frozen, nullptr);
    const QRect marked(frozen->viewport()->mapTo(&w, frozen->visualRect(grid->currentIndex()).topLeft()),
                       frozen->visualRect(grid->currentIndex()).size());
    EXPECT_TRUE(marked.contains(middle)) << "the editor is not in the cell the grid marks";
    SaveGrab(&w, Png("phoneuser-typing"));

    TypeKeys(grid, "\t");
    EXPECT_EQ(users->FieldByName("PhoneNum")->AsString(), "8101");
    EXPECT_EQ(grid->currentIndex().column(), grid->FieldColumns("UserName")->Index()) << "Tab did not go on";
    TypeKeys(grid, "801");
    users->FieldByName("Dept")->SetAsString(QStringLiteral("客房部")); // picked, never typed (its own test)
    MouseClick(&w, "sbtnApply");
    EXPECT_EQ(users->State(), dsBrowse);
    QStringList rows;
    g_SqlFunc->QueryStrings("select PhoneNum || '/' || UserName as r from JiXiangPeiZhi", "r", rows);
    EXPECT_EQ(rows, QStringList{"8101/801"});
}

// 增加用户 while a phone user is being typed stores that user first and begins the next, whose number is what is
// typed next; a user that is refused stays, its refusal in a balloon at the grid, and no user is begun.
TEST_P(CallSetup, AddingAPhoneUserStoresTheOneBeingTypedAndTypingGoesIntoTheNewRow)
{
    TfrmJiXiangPeiZhi w(nullptr, false);
    ShowToType(w);
    TDataSet *users = vexotest::GridRows(w, "DBGridJxUsers");
    const auto stored = [] {
        QStringList rows;
        g_SqlFunc->QueryStrings("select PhoneNum || '/' || UserName as r from JiXiangPeiZhi order by PhoneNum", "r",
                                rows);
        return rows;
    };
    MouseClick(&w, "sbtnNew");
    ASSERT_EQ(users->State(), dsInsert);
    TypeKeys(vexotest::Find<TDBGridEh>(w, "DBGridJxUsers"), "8101\t801");
    users->FieldByName("Dept")->SetAsString(QStringLiteral("客房部")); // picked, never typed
    MouseClick(&w, "sbtnNew");
    ASSERT_EQ(users->State(), dsInsert) << "增加用户 began no row";
    EXPECT_EQ(stored(), QStringList{"8101/801"});
    TypeKeys(vexotest::Find<TDBGridEh>(w, "DBGridJxUsers"), "8102");
    g_BalloonHintMgr->Balloon().Description.clear();
    Prompt().told.clear();
    MouseClick(&w, "sbtnNew"); // no name: refused, the row stays
    EXPECT_EQ(users->State(), dsInsert);
    EXPECT_EQ(users->FieldByName("PhoneNum")->AsString(), "8102");
    EXPECT_TRUE(vexotest::BalloonAtCell(vexotest::Find<TDBGridEh>(w, "DBGridJxUsers"), "UserName",
                                        QStringLiteral("\"用户名称\" 不能为空。")));
    EXPECT_TRUE(Told(Prompt()).isEmpty());
    EXPECT_EQ(stored(), QStringList{"8101/801"});
    SaveGrab(&w, Png("phoneuser-refused"));
    MouseClick(&w, "sbtnCancel");
    EXPECT_EQ(users->State(), dsBrowse);
}

TEST_P(CallSetup, ExtensionServicesSetTheSelectedRowsInOneGo)
{
    for (const char *phone : {"8001", "8002", "8003"})
        InsertUser(User(phone, QString::fromLatin1(phone).right(3), QStringLiteral("客房部"), "", true, 0));
    TfrmJiXiangPeiZhi w(nullptr, false);
    TPhoneCmdFormat format;
    format.CmdAvailable = 1u << hcWakeCall;
    w.SetCmdFormat(format, {}, "PBX");
    EXPECT_TRUE(Child<QPushButton>(&w, "sbtnPhoneService")->isEnabled());
    EXPECT_FALSE(vexotest::Find<TDBGridEh>(w, "DBGridJxUsers")->FieldColumns("CallRight")->Visible());
    EXPECT_TRUE(vexotest::Find<TDBGridEh>(w, "DBGridJxUsers")->FieldColumns("WakeTime")->Visible());
    {
        TPhoneUser shown = User("8001", "001", QStringLiteral("客房部"), "");
        shown.WakeTime = WakeTimeOf(6, 30);
        TfrmPhoneService dialog(&w, shown, format, {{1, QStringLiteral("国内长途")}});
        EXPECT_FALSE(Child<QComboBox>(&dialog, "ComboBoxCallRight")->isEnabled());
        EXPECT_TRUE(Child<QGroupBox>(&dialog, "GroupBoxWake")->isEnabled());
        EXPECT_EQ(Child<QSpinBox>(&dialog, "SpinEditHour")->maximum(), 23);
        EXPECT_EQ(Child<QSpinBox>(&dialog, "SpinEditMinute")->value(), 30);
        dialog.show();
        QCoreApplication::processEvents();
        SaveGrab(&dialog, Png("phoneservice"));
    }
    vexotest::Find<TDBGridEh>(w, "DBGridJxUsers")->SelectedRows().SelectAll();
    w.EditServices = [](TPhoneUser &user) {
        user.WakeTime = WakeTimeOf(6, 30);
        return true;
    };
    vexotest::Click(w, "sbtnPhoneService");
    QStringList names;
    g_SqlFunc->QueryStrings("select UserName from JiXiangPeiZhi where WakeTime is not null order by PhoneNum",
                            "UserName", names);
    EXPECT_EQ(names, QStringList({"001", "002", "003"}));
    EXPECT_EQ(Told(Prompt()).last(), "分机服务设置完毕。");

    // A row refused on the way: no row is changed, the rows are read again, the refusal is told.
    g_SqlFunc->ExecSql("update JiXiangPeiZhi set WakeTime = null");
    g_SqlFunc->ExecSql(QStringLiteral("update JiXiangPeiZhi set UserName = '00\t2' where PhoneNum = '8002'"));
    RefreshDataSet(vexotest::GridRows(w, "DBGridJxUsers"));
    vexotest::Find<TDBGridEh>(w, "DBGridJxUsers")->SelectedRows().SelectAll();
    Prompt().told.clear();
    vexotest::Click(w, "sbtnPhoneService");
    ASSERT_EQ(Told(Prompt()), QStringList{"\"用户名称\" 不能含有控制字符。"});
    EXPECT_EQ(Prompt().told[0].icon, TqvMsgIcon::Warning);
    EXPECT_EQ(g_SqlFunc->QueryInt("select count(*) from JiXiangPeiZhi where WakeTime is not null"), 0);
    EXPECT_EQ(vexotest::GridRows(w, "DBGridJxUsers")->State(), dsBrowse);
    EXPECT_EQ(vexotest::GridRows(w, "DBGridJxUsers")->RecordCount(), 3);
}

TEST_P(CallSetup, TheFreeDirectionWindowPostsANewRowOnClosingAndRefusesWithoutTheRight)
{
    // Without the right: the refusal of the rights check, no window.
    ShowFreeJuXiangDialog(nullptr, QPoint(10, 10));
    EXPECT_EQ(g_SqlFunc->CountRows("MianFeiJuXiang"), 0);
    {
        Tfrmmianfeijuxiang w;
        w.show();
        SaveGrab(&w, Png("freedirections"));
        Click(&w, "btnDelete"); // empty: asks nothing
        EXPECT_TRUE(Prompt().questions.empty());
        Click(&w, "btnNew");
        ASSERT_EQ(vexotest::GridRows(w, "DBGrid1")->State(), dsInsert)
            << Told(Prompt()).join("|").toStdString() << Prompt().errors.size();
        Set(vexotest::GridRows(w, "DBGrid1"), "JuXiang", "168");
        Click(&w, "btnNew"); // the first row is posted, a second one begun and left empty
        Click(&w, "btnClose");
    }
    QStringList list;
    g_SqlFunc->QueryStrings("select JuXiang from MianFeiJuXiang", "JuXiang", list);
    EXPECT_EQ(list, QStringList{"168"});
    {
        TfrmXianBoJuHao w;
        Click(&w, "btnNew");
        Set(vexotest::GridRows(w, "DBGrid1"), "SpecialJuHao", "9");
        Grab(&w, Png("xianbo"));
        Click(&w, "btnClose"); // the new row is posted, not dropped
    }
    EXPECT_EQ(g_SqlFunc->CountRows("TeShuHaoMa"), 1);
    {
        TfrmBoHaoCanShu w;
        Click(&w, "btnNew");
        Set(vexotest::GridRows(w, "DBGrid1"), "strDialPrefix", "17");
        Set(vexotest::GridRows(w, "DBGrid1"), "maxDialLength", 12);
        Set(vexotest::GridRows(w, "DBGrid1"), "DelayTime", 5);
        Click(&w, "btnNew");
        EXPECT_EQ(Child<QLabel>(&w, "StatusBar1")->text(), "记录数：1");
        Grab(&w, Png("bohao"));
        Click(&w, "btnClose");
    }
    EXPECT_EQ(g_SqlFunc->CountRows("BoHaoCanShu"), 1);
}

TEST_P(CallSetup, TheQueryWindowFindsCallsByRoomPeriodAndNumber)
{
    auto call = [&](const char *table, const char *phone, const char *user, const char *trk, const char *number,
                    const char *start, double money) {
        TqvSqlParams p;
        p.Add("PhoneNum", phone).Add("UserName", user).Add("Trk", trk).Add("callNum", number);
        p.Add("start", At(QString::fromLatin1(start)), ftDateTime).Add("money", money, ftFloat);
        Exec(QStringLiteral("insert into %1 (PhoneNum, UserName, Dept, AgreeNum, Account, BAccount, Trk, callNum, "
                            "callPlace, startDateTime, Duration, coefficient, callMoney) values (:PhoneNum, :UserName, "
                            "'客房部', '', '', %2, :Trk, :callNum, '广州', :start, '00:01:05', '100%', :money)")
                 .arg(QLatin1String(table), Pg() ? "false" : "0"),
             p);
    };
    InsertUser(User("8001", "801", QStringLiteral("客房部"), "", true, 0));
    InsertUser(User("8002", "802", QStringLiteral("客房部"), "", true, 0));
    call("gnhd", "8001", "801", "01", "02088889999", "2024-03-04 10:00:00", 1.2);
    call("pthd", "8001", "801", "", "88886666", "2024-03-04 23:59:59", 0.2);
    call("pthd", "8001", "801", "02", "88%6_66", "2024-03-05 00:00:00", 0.4);
    call("gnhd", "8002", "802", "01", "01062345678", "2024-03-04 12:00:00", 2.5);

    TfrmChaXunHuaDan w(nullptr, false);
    auto *field = Child<QComboBox>(&w, "ComboBoxField");
    auto *cmp = Child<QComboBox>(&w, "ComboBoxCompare");
    auto *value = Child<QComboBox>(&w, "ComboBoxValue");
    Child<QDateEdit>(&w, "DatePickerFrom")->setDate(QDate(2024, 3, 4));
    Child<QDateEdit>(&w, "DatePickerTo")->setDate(QDate(2024, 3, 4));
    auto rows = [&] {
        return vexotest::GridRows(w, "DBGridEh1")->Active() ? vexotest::GridRows(w, "DBGridEh1")->RecordCount() : -1;
    };

    // By room (user name) over one day: both ends of the day are in, the next day is out.
    field->setCurrentIndex(field->findText("用户名称"));
    EXPECT_EQ(value->itemText(0), "全部用户");
    cmp->setCurrentIndex(cmp->findText("等于"));
    value->setCurrentText("801");
    ASSERT_TRUE(w.Query());
    EXPECT_EQ(rows(), 2);
    EXPECT_TRUE(w.Option().CxTiaoJian.contains("起止时间：从2024-03-04 00:00:00  至  2024-03-04 23:59:59"));
    // Any change of a condition closes the result; printing then asks for a query.
    value->setCurrentText("802");
    EXPECT_FALSE(w.ResultOpen());
    Click(&w, "tbnHuaDanLieBiao");
    EXPECT_EQ(Told(Prompt()).last(), "请先查询记录.");

    // "全部用户" with "不等于" means nothing to search for.
    value->setCurrentIndex(0);
    cmp->setCurrentIndex(cmp->findText("不等于"));
    Prompt().errors.clear();
    EXPECT_FALSE(w.Query());
    EXPECT_EQ(Prompt().errors, std::vector<QString>{"\"用户名称 不等于 全部用户\"的含义是不需要查询！"});

    // By number, the wildcards typed are searched literally; a two-day period.
    Child<QDateEdit>(&w, "DatePickerTo")->setDate(QDate(2024, 3, 5));
    field->setCurrentIndex(field->findText("被叫号码"));
    cmp->setCurrentIndex(cmp->findText("包含"));
    value->setCurrentText("%6_");
    ASSERT_TRUE(w.Query());
    EXPECT_EQ(rows(), 1) << w.Option().strWhere.toStdString() << " | "
                         << QStringList(w.Option().Params.keys()).join(",").toStdString() << " | "
                         << w.Option().Params.value("CxValue").toString().toStdString() << " | "
                         << w.Option().time2.toString().toStdString();
    EXPECT_EQ(vexotest::GridRows(w, "DBGridEh1")->FieldByName("callNum")->AsString(), "88%6_66");
    // A quote is a character like any other.
    value->setCurrentText("8' or '1'='1");
    ASSERT_TRUE(w.Query());
    EXPECT_EQ(rows(), 0);
    // An empty value is refused at the value box.
    value->setCurrentText(" ");
    EXPECT_FALSE(w.Query());
    EXPECT_EQ(g_BalloonHintMgr->Balloon().Description, "请选择比较值.");

    // By phone over both days, the four tables ticked at start that hold calls; printed grouped by trunk.
    field->setCurrentIndex(field->findText("主叫号码"));
    cmp->setCurrentIndex(cmp->findText("等于"));
    value->setCurrentText("8001");
    ASSERT_TRUE(w.Query());
    EXPECT_EQ(rows(), 3);
    EXPECT_DOUBLE_EQ(vexotest::Find<TDBGridEh>(w, "DBGridEh1")
                         ->FooterValue(vexotest::Find<TDBGridEh>(w, "DBGridEh1")->FieldColumns("callMoney")->Index())
                         .toDouble(),
                     1.8);
    Grab(&w, Png("query"));
    QString printed;
    HdReportLinks().PreviewHuaDanMasterDetail = [&](QWidget *, TDHCXOption &o) {
        printed =
            o.strMasterField + "|" + o.strMasterCaption + "|" + QString::number(g_SqlFunc->CountRows(o.strTableName));
    };
    Click(&w, "tbnTrkMingXi");
    EXPECT_EQ(printed, "Trk|中继号|3");
    // Unticking a category closes the result too.
    Child<QListWidget>(&w, "CheckListBoxHd")->item(4)->setCheckState(Qt::Unchecked);
    EXPECT_FALSE(w.ResultOpen());
    ASSERT_TRUE(w.Query());
    EXPECT_EQ(rows(), 1);
}

// The call query's grid offers its tool buttons at the click; the tariff window's batch menu ends with its
// commands: copies of the buttons shown, in the state they have when the menu opens.
TEST_P(CallSetup, TheQueryGridAndTheTariffBatchMenuOfferTheButtonsAsTheyStand)
{
    const auto names = [](const QMenu *menu, qsizetype from = 0) {
        QStringList items;
        for (const QAction *a : menu->actions().mid(from))
            if (a->isVisible())
                items << (a->isSeparator() ? QStringLiteral("-")
                                           : a->objectName() + (a->isEnabled() ? QString() : QStringLiteral("(off)")));
        return items;
    };
    {
        TfrmChaXunHuaDan w(nullptr, false);
        w.resize(1200, 760);
        w.show();
        Child<QPushButton>(&w, "tbnDeptMingXi")->setEnabled(false);
        auto *grid = Child<TDBGridEh>(&w, "DBGridEh1");
        const QPoint at(40, 30);
        QStringList shown;
        ASSERT_TRUE(WithContextMenu(grid, at, [&](QMenu *menu) {
            EXPECT_EQ(menu->objectName(), "PopupMenu1");
            EXPECT_EQ(menu->pos(), grid->viewport()->mapToGlobal(at));
            shown = names(menu);
            GrabWindow(menu, "popup-call-query");
        }));
        // The summaries wait for a query.
        EXPECT_EQ(shown, (QStringList{"tbnChaXun", "tbnAccHuaDan(off)", "tbnAccMingXi(off)", "tbnAccUserMingXi(off)",
                                      "tbnHuaDanLieBiao", "tbnZhuJiaoMingXi", "tbnUserMingXi", "tbnDeptMingXi(off)",
                                      "tbnAgreeMingXi", "tbnTrkMingXi", "tbnHelp", "tbnQuit"}));
        w.close();
    }
    TfrmSheZhiFeiLv w(nullptr, false);
    w.resize(1200, 760);
    w.show();
    auto *menu = Child<QMenu>(&w, "PopupMenu1");
    ASSERT_NE(menu, nullptr);
    emit menu->aboutToShow();
    qsizetype commands = -1;
    for (qsizetype i = 0; i < menu->actions().size(); ++i)
        if (menu->actions()[i]->text() == QStringLiteral("功能菜单↓"))
            commands = i + 1;
    ASSERT_GT(commands, 0);
    EXPECT_EQ(names(menu, commands), (QStringList{"tbnRefresh", "tbnNew", "tbnApply(off)", "tbnCancel(off)",
                                                  "tbnDelete", "tbnAllSelect", "tbnQuit"}));
    menu->popup(w.mapToGlobal(QPoint(20, 20)));
    GrabWindow(menu, "popup-tariff-batch");
    menu->close();
}

VEXO_RATING_DB_SUITE(CallSetup);
