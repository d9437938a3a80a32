// The refusals of the call-accounting settings grids, driven with real clicks and keys on SQLite and
// PostgreSQL: each stands at the cell it names (the balloon's tail in that cell of the row being typed, that
// cell current), in the column's caption as the grid shows it and in the one form "\"<caption>\" ….", whether
// the row was stored by the window's "应用", its "增加", its closing or the clerk leaving the row, and a letter
// typed into a number cell alike; nothing is told in a box. The account window refuses a code used already,
// and deletes the row the clerk stands on after its question.
#include "tests/rating/GuiTestHelpers.h"
#include "tests/rating/TestRatingDbFixture.h"
#include "tests/support/WindowControls.h"

#include "core/UqvSubsystemLinks.h"
#include "platform/db/UField.h"
#include "rating/UFenZu.h"
#include "rating/URatingDataSets.h"
#include "rating/forms/UfrmJiXiangPeiZhi.h"
#include "rating/forms/UfrmSheZhiFeiLv.h"
#include "rating/forms/UfrmYouHuiSheZhi.h"
#include "rating/forms/Ufrmzhanghao.h"
#include "ui/UDBGridEh.h"
#include "ui/html/UqvBalloonHintMgr.h"

#include <QDir>
#include <QLabel>
#include <QPainter>
#include <QTabWidget>
#include <QTest>
#include <functional>
#include <memory>

using namespace ratingtest;

namespace {

// The key that ends typing into a cell of the grid: the editor's text stored.
void EnterCell(TDBGridEh *grid)
{
    vexotest::PressKey(grid, Qt::Key_Return);
    Pump();
}

void SetCell(TDataSet *ds, const char *field, const QVariant &value)
{
    ds->FieldByName(QLatin1String(field))->SetValue(value);
}

// Pictures for a look: <$VEXO_GRAB_DIR>/refused-<name>.png with the balloon drawn where it stands.
void GrabWithBalloon(QWidget *w, const QString &name)
{
    const QString dir = qEnvironmentVariable("VEXO_GRAB_DIR");
    if (dir.isEmpty())
        return;
    QPixmap shot = w->grab();
    const TqvBalloonHint &balloon = g_BalloonHintMgr->Balloon();
    if (balloon.isVisible()) {
        QPainter p(&shot);
        p.drawPixmap(w->mapFromGlobal(balloon.geometry().topLeft()), const_cast<TqvBalloonHint &>(balloon).grab());
    }
    shot.save(QDir(dir).filePath(QStringLiteral("refused-%1.png").arg(name)));
}

} // namespace

class GridRefusals : public RatingDbTest {
protected:
    void SetUp() override
    {
        RatingDbTest::SetUp();
        if (IsSkipped() || HasFailure())
            return;
        SubsystemLinks().ReloadJfSettings = [] {};
        InsertUser(User("8001", "801", QStringLiteral("客房部"), "", true, 0));
        g_SqlFunc->ExecSql("insert into FeiLvDaiMa (strDaiMa, sdSeconds, sdJCMS, sdFeiLv, JCMS, FeiLv) "
                           "values ('GN1', 180, 180, 0.6, 60, 0.3)");
        g_SqlFunc->ExecSql("insert into tel_zhanghao (Account, AccountUser) values ('5566', '张经理')");
    }
    void TearDown() override
    {
        g_BalloonHintMgr->Balloon().HideHint();
        SubsystemLinks().ReloadJfSettings = nullptr;
        RatingDbTest::TearDown();
    }
    QString Png(const char *name) const { return QLatin1String(name) + (Pg() ? QStringLiteral("-pg") : QString()); }
};

// One window of each kind, a row typed into it and stored one way or another: where the refusal stands and
// what it says. The tariff window's closing check and the time-band window's closing store their rows too.
TEST_P(GridRefusals, EachRefusalStandsAtTheCellItNamesInTheCaptionOfItsColumn)
{
    enum TKind { PhoneUsers, Tariffs, Accounts, Bands };
    struct TCase {
        const char *what;
        TKind window;
        std::function<void(QWidget &w, TDBGridEh *grid)> type; // real clicks and keys
        const char *field;                                     // the cell the refusal names
        const char *told;
    };
    const auto areaPage = [](QWidget &w) { Child<QTabWidget>(&w, "PageControl1")->setCurrentIndex(0); };
    const TCase cases[] = {
        {"a phone number in use, 应用", PhoneUsers,
         [](QWidget &w, TDBGridEh *grid) {
             MouseClick(&w, "sbtnNew");
             TypeKeys(grid, "8001\t802");
             SetCell(grid->DataSet(), "Dept", QStringLiteral("客房部")); // picked, never typed
             MouseClick(&w, "sbtnApply");
         },
         "PhoneNum", "\"电话号码\" 8001 已经存在。"},
        {"no department, 应用", PhoneUsers,
         [](QWidget &w, TDBGridEh *grid) {
             MouseClick(&w, "sbtnNew");
             TypeKeys(grid, "8002\t802");
             MouseClick(&w, "sbtnApply");
         },
         "Dept", "\"部门名称\" 不能为空。"},
        {"no user name, 增加用户", PhoneUsers,
         [](QWidget &w, TDBGridEh *grid) {
             MouseClick(&w, "sbtnNew");
             TypeKeys(grid, "8003");
             MouseClick(&w, "sbtnNew");
         },
         "UserName", "\"用户名称\" 不能为空。"},
        {"letters for a port number", PhoneUsers,
         [](QWidget &, TDBGridEh *grid) {
             ClickCell(grid, 0, "PortNum");
             TypeKeys(grid, "abc");
             EnterCell(grid);
         },
         "PortNum", "\"端口号或线路编号\" 须为整数，\"abc\" 不是整数。"},
        {"a tariff code in use, 应用", Tariffs,
         [](QWidget &w, TDBGridEh *grid) {
             MouseClick(&w, "tbnNew");
             TypeKeys(grid, "GN1\t60\t60\t0.5\t60\t0.2");
             MouseClick(&w, "tbnApply");
         },
         "strDaiMa", "\"费率代码\" GN1 已经存在。"},
        {"a unit after the first of 0, 增加", Tariffs,
         [](QWidget &w, TDBGridEh *grid) {
             MouseClick(&w, "tbnNew");
             TypeKeys(grid, "GN2\t60\t60\t0.5\t0\t0.2");
             MouseClick(&w, "tbnNew");
         },
         "JCMS", "\"首段后 秒数/次\" 不能为 0。"},
        {"letters for the first part's seconds", Tariffs,
         [](QWidget &, TDBGridEh *grid) {
             ClickCell(grid, 0, "sdSeconds");
             TypeKeys(grid, "abc");
             EnterCell(grid);
         },
         "sdSeconds", "\"首段 时长（秒）\" 须为整数，\"abc\" 不是整数。"},
        {"a negative price, closing", Tariffs,
         [](QWidget &w, TDBGridEh *grid) {
             MouseClick(&w, "tbnNew");
             TypeKeys(grid, "GN3\t60\t60\t-0.5\t60\t0.2");
             EnterCell(grid);
             w.close();
         },
         "sdFeiLv", "\"首段 费率（元/次）\" 不能为负数。"},
        {"an area code with a letter, 应用", Tariffs,
         [&](QWidget &w, TDBGridEh *grid) {
             areaPage(w);
             MouseClick(&w, "tbnNew");
             TypeKeys(vexotest::Find<TDBGridEh>(w, "DBGridGjGnBd"), "00a1");
             MouseClick(&w, "tbnApply");
         },
         "AreaCode", "\"区号\" 00a1 只能由数字组成。"},
        {"an account code in use, 应用", Accounts,
         [](QWidget &w, TDBGridEh *grid) {
             MouseClick(&w, "btnAdd");
             TypeKeys(grid, "5566\t王");
             MouseClick(&w, "btnApply");
         },
         "Account", "\"帐号\" 5566 已经存在。"},
        {"an account code in use, the row left", Accounts,
         [](QWidget &w, TDBGridEh *grid) {
             MouseClick(&w, "btnAdd");
             TypeKeys(grid, " 5566 \t王");
             EnterCell(grid);
             QTest::keyClick(grid, Qt::Key_Up);
         },
         "Account", "\"帐号\" 5566 已经存在。"},
        {"a holder without a code, 增加", Accounts,
         [](QWidget &w, TDBGridEh *grid) {
             MouseClick(&w, "btnAdd");
             TypeKeys(grid, "\t王");
             MouseClick(&w, "btnAdd");
         },
         "Account", "\"帐号\" 不能为空。"},
        {"a band ending before it starts, 保存", Bands,
         [](QWidget &w, TDBGridEh *grid) {
             MouseClick(&w, "btnAdd");
             TypeKeys(grid, "0");
             SetCell(grid->DataSet(), "QSSJ", "22:00:00"); // times are picked, never typed
             SetCell(grid->DataSet(), "ZZSJ", "06:00:00");
             SetCell(grid->DataSet(), "XiShu", 0.5);
             MouseClick(&w, "btnSaveClose");
         },
         "ZZSJ", "\"终止时间\" 06:00:00 早于起始时间 22:00:00，跨越午夜的时段请分成两行设置。"},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<QWidget> w;
        const char *gridName = "";
        switch (c.window) {
        case PhoneUsers:
            w = std::make_unique<TfrmJiXiangPeiZhi>(nullptr, false);
            gridName = "DBGridJxUsers";
            break;
        case Tariffs:
            w = std::make_unique<TfrmSheZhiFeiLv>(nullptr, false);
            Child<QTabWidget>(w.get(), "PageControl1")->setCurrentIndex(5); // the tariff codes
            gridName = "DBGridFeiLvDaiMa";
            break;
        case Accounts:
            w = std::make_unique<Tfrmzhanghao>();
            gridName = "DBGrid1";
            break;
        case Bands:
            w = std::make_unique<TfrmYouHuiSheZhi>();
            Child<QTabWidget>(w.get(), "PageControl1")->setCurrentIndex(2); // the time bands
            gridName = "DBGridSjd";
            break;
        }
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->resize(1000, 460);
        w->show();
        QApplication::setActiveWindow(w.get());
        Pump();
        g_BalloonHintMgr->Balloon().HideHint();
        Prompt().told.clear();
        Prompt().errors.clear();
        c.type(*w, vexotest::Find<TDBGridEh>(*w, gridName));
        // The grid of the refused row (the area page's grid moves between pages).
        TDBGridEh *grid =
            vexotest::Find<TDBGridEh>(*w, c.field == QLatin1String("AreaCode") ? "DBGridGjGnBd" : gridName);
        EXPECT_TRUE(vexotest::BalloonAtCell(grid, c.field, QString::fromUtf8(c.told)));
        EXPECT_TRUE(grid->hasFocus() || grid->isAncestorOf(QApplication::focusWidget()));
        EXPECT_TRUE(w->isVisible()) << "the window closed on a refused row";
        EXPECT_TRUE(Prompt().told.empty() && Prompt().errors.empty()) << "told in a box";
        if (c.window == PhoneUsers && QLatin1String(c.field) == QLatin1String("Dept"))
            GrabWithBalloon(w.get(), Png("phoneuser-dept"));
        if (c.window == Tariffs && QLatin1String(c.field) == QLatin1String("sdSeconds"))
            GrabWithBalloon(w.get(), Png("tariff-letters"));
        if (TDataSet *ds = grid->DataSet(); ds && (ds->State() == dsEdit || ds->State() == dsInsert))
            ds->Cancel();
        g_BalloonHintMgr->Balloon().HideHint();
        w->close();
    }
    EXPECT_EQ(g_SqlFunc->CountRows("JiXiangPeiZhi"), 1);
    EXPECT_EQ(g_SqlFunc->CountRows("FeiLvDaiMa"), 1);
    EXPECT_EQ(g_SqlFunc->CountRows("tel_zhanghao"), 1);
}

// The account rows' own check, whoever stores the row (no window here): an empty code, a code another row
// has (trimmed, ignoring case), the same row stored again unchanged, a code changed onto another's.
TEST_P(GridRefusals, AnAccountCodeIsRefusedWhenEmptyOrUsedByAnotherRow)
{
    g_SqlFunc->ExecSql("insert into tel_zhanghao (Account, AccountUser) values ('A7', '李会计')");
    auto t = NewPhoneAccountTable();
    t->Open();
    struct TCase {
        const char *what;
        const char *locate; // the row edited; empty: a new row
        const char *code;
        const char *refused; // the refusal; empty: stored
    } cases[] = {
        {"a new empty code", "", "  ", "\"帐号\" 不能为空。"},
        {"a new code in use", "", "5566", "\"帐号\" 5566 已经存在。"},
        {"in use, other case and blanks", "", " a7 ", "\"帐号\" a7 已经存在。"},
        {"a row stored unchanged", "A7", "A7", ""},
        {"a row renamed onto another's", "A7", "5566", "\"帐号\" 5566 已经存在。"},
        {"a new code", "", "6677", ""},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.what);
        if (*c.locate) {
            ASSERT_TRUE(t->Locate(QStringLiteral("Account"), QString::fromUtf8(c.locate), 0));
            t->Edit();
        } else {
            t->Append();
        }
        SetCell(t.get(), "Account", QString::fromUtf8(c.code));
        try {
            t->Post();
            EXPECT_STREQ(c.refused, "") << "stored";
        } catch (const EqvRefused &e) {
            EXPECT_EQ(e.Message(), QString::fromUtf8(c.refused));
            EXPECT_EQ(e.Refusal().Control.toLower(), QStringLiteral("account")); // as the back end names it
            t->Cancel();
        }
    }
    QStringList codes;
    g_SqlFunc->QueryStrings("select Account from tel_zhanghao order by Account", "Account", codes);
    EXPECT_EQ(codes, QStringList({"5566", "6677", "A7"}));
}

// 删除 in the account window without a Ctrl+click deletes the row the clerk stands on once the question is
// answered yes; no leaves it (and leaves it unmarked); a Ctrl+click choice is deleted as it stands.
TEST_P(GridRefusals, TheAccountWindowDeletesTheCurrentRowAfterItsQuestion)
{
    for (const char *code : {"6601", "6602", "6603"})
        g_SqlFunc->ExecSql(QStringLiteral("insert into tel_zhanghao (Account) values ('%1')").arg(code));
    const auto codes = [] {
        QStringList list;
        g_SqlFunc->QueryStrings("select Account from tel_zhanghao order by Account", "Account", list);
        return list.join(' ');
    };
    Tfrmzhanghao w;
    w.resize(420, 460);
    w.show();
    QApplication::setActiveWindow(&w);
    auto *grid = vexotest::Find<TDBGridEh>(w, "DBGrid1");
    ClickCell(grid, 2, "AccountUser"); // 6602
    Prompt().answers = {false};
    MouseClick(&w, "btnDelete");
    ASSERT_EQ(Prompt().questions.size(), 1u);
    EXPECT_EQ(Prompt().questions.back(), QStringLiteral("确认删除选择的账号吗?"));
    EXPECT_EQ(codes(), "5566 6601 6602 6603");
    EXPECT_EQ(grid->SelectedRows().Count(), 0) << "no left the row marked";
    MouseClick(&w, "btnDelete"); // yes
    EXPECT_EQ(codes(), "5566 6601 6603");
    EXPECT_EQ(vexotest::Find<QLabel>(w, "StatusPanel1")->text(), "3");
    // Ctrl+clicked rows go as they are chosen, not the row stood on.
    ClickCell(grid, 1, "AccountUser"); // 6601
    for (int row : {0, 2}) {           // 5566, 6603
        const QModelIndex cell = grid->Model()->index(row, grid->FieldColumns("AccountUser")->Index());
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::ControlModifier, grid->visualRect(cell).center());
    }
    MouseClick(&w, "btnDelete");
    EXPECT_EQ(codes(), "6601");
    EXPECT_TRUE(Prompt().told.empty() && Prompt().errors.empty());
    MouseClick(&w, "btnClose");
}

VEXO_RATING_DB_SUITE(GridRefusals);
