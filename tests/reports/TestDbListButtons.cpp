// The buttons that open the guest lists and the team record reports: the registration desk's 散客报表, 旅客列表
// (by the guest-kind tab) and 团队报表, the team check-out query's 团队记录 (which settles the team first) and
// the check-out window's team statement each open the preview of their report.
#include "cashier/forms/UfrmJieZhang.h"
#include "cashier/forms/UfrmTeamJzQuery.h"
#include "frontdesk/forms/UFrontDeskOpeners.h"
#include "frontdesk/forms/UfrmLvKeXinXi.h"
#include "hotel/Udmtolq.h"
#include "hotel/forms/UHotelWindowLinks.h"
#include "platform/db/UADODataSet.h"
#include "reports/UpfrmPreview.h"
#include "reports/UqvReport.h"
#include "reports/Uqvreportmgr.h"
#include "tests/frontdesk/BoardDbFixture.h"
#include "tests/support/ModalSteps.h"
#include "tests/support/WindowControls.h"
#include "ui/UDBGridEh.h"
#include "ui/html/UqvBalloonHintMgr.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

namespace {

// Closes the next preview that shows up, once laid out, as a step of the test (tests/support/ModalSteps.h),
// and keeps its report's title and page count.
struct TSeenPreview {
    QStringList titles;
    int detailCount = -1;
};
void CloseNextPreview(TSeenPreview *seen, QObject *scope)
{
    vexotest::OnNextWindowWhere(
        [](QWidget *w) {
            auto *p = qobject_cast<Tpfrmpreview *>(w);
            return p && p->Report();
        },
        [seen](QWidget *w) {
            auto *p = qobject_cast<Tpfrmpreview *>(w);
            p->FinishLayout();
            seen->titles << p->Report()->ReportTitle;
            seen->detailCount = p->Report()->DetailCount();
            p->close();
        },
        scope);
}

class ListButtons : public BoardDbTest {
protected:
    void SetUp() override
    {
        BoardDbTest::SetUp();
        if (IsSkipped() || HasFailure())
            return;
        g_ReportMgr.ForgetMemoryPapers();
        savedOpeners = FrontDeskOpeners();
        savedLinks = HotelWindowLinks();
        FrontDeskOpeners() = TFrontDeskOpeners();
        HotelWindowLinks() = THotelWindowLinks();
    }
    void TearDown() override
    {
        delete frmLvKeXinXi();
        delete FrmTeamJzQuery();
        if (g_BalloonHintMgr)
            g_BalloonHintMgr->Balloon().hide();
        FrontDeskOpeners() = savedOpeners;
        HotelWindowLinks() = savedLinks;
        BoardDbTest::TearDown();
    }
    static void ShowPage(TfrmLvKeXinXi *desk, const char *page)
    {
        auto *pc = desk->findChild<QTabWidget *>(QStringLiteral("PageControl"));
        pc->setCurrentWidget(desk->findChild<QWidget *>(QString::fromLatin1(page)));
        QCoreApplication::processEvents();
    }
    // Triggers a desk button and returns what its preview showed.
    static TSeenPreview Press(TfrmLvKeXinXi *desk, const char *action)
    {
        TSeenPreview seen;
        QObject scope;
        CloseNextPreview(&seen, &scope);
        vexotest::Find<QAction>(desk, action)->trigger();
        QCoreApplication::processEvents();
        return seen;
    }

    TFrontDeskOpeners savedOpeners;
    THotelWindowLinks savedLinks;
};

} // namespace

TEST_P(ListButtons, TheDeskPrintsItsGuestListsAndTheTeamRecord)
{
    SeedHotel();
    Exec("update RuZhuDengJi set GuestKind = 1 where djlsh = 3"); // 202: an overseas Chinese
    Exec("update RuZhuDengJi set GuestKind = 2 where djlsh = 4"); // 203: a foreigner
    TfrmLvKeXinXi *desk = ShowFrmLvKeXinXi(nullptr);
    ASSERT_NE(desk, nullptr);
    desk->resize(1280, 720);
    QCoreApplication::processEvents();

    // The individual page: the list of its stays, after which the stays are read again.
    TSeenPreview individual = Press(desk, "tbnSanKeReport");
    EXPECT_EQ(individual.titles, QStringList{QStringLiteral("在住散客")});
    EXPECT_EQ(individual.detailCount, 2);
    EXPECT_TRUE(hotelModule->tbzhusudengji->Active());
    EXPECT_TRUE(Prompt().errors.empty()) << Prompt().errors.front().toStdString();

    // The classification page: the list by the guest-kind tab.
    ShowPage(desk, "TabSheetLvKeFenLei");
    auto *tabs = desk->findChild<QTabBar *>(QStringLiteral("TabControlLvKeFenLei"));
    ASSERT_NE(tabs, nullptr);
    const struct {
        int tab;
        const char *title;
        int cards;
    } cases[] = {
        {0, "所有在住旅客", 4}, {1, "在住国内旅客", 2}, {2, "华侨（港澳台同胞）信息", 1}, {3, "国外旅客信息", 1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.tab);
        tabs->setCurrentIndex(c.tab);
        QCoreApplication::processEvents();
        TSeenPreview seen = Press(desk, "tbnFenLeiLvKeLieBiao");
        EXPECT_EQ(seen.titles, QStringList{QString::fromUtf8(c.title)});
        EXPECT_EQ(seen.detailCount, c.cards);
    }

    // The team page: the registration record of the current team with its in-house rooms.
    ShowPage(desk, "TabSheetTuanDui");
    ASSERT_TRUE(hotelModule->tbtuanduihuiyidengji->Active());
    TSeenPreview team = Press(desk, "tbnTuanDuiReport");
    EXPECT_EQ(team.titles, QStringList{QStringLiteral("团队登记记录")});
    EXPECT_EQ(team.detailCount, 2);
    EXPECT_TRUE(Prompt().errors.empty()) << Prompt().errors.front().toStdString();
}

TEST_P(ListButtons, TheTeamQuerySettlesTheTeamAndPrintsItsStatement)
{
    InsertTeam(8, QStringLiteral("金秋会议"), QStringLiteral("TuanDuiHuiYiJieZhangJiLu"));
    InsertRoom(QStringLiteral("301"));
    StayRow s;
    s.djlsh = 31, s.room = QStringLiteral("301"), s.teamId = 8, s.jddx = QStringLiteral("金秋会议");
    InsertStay(s, QStringLiteral("LvKeJieZhangJiLu"));
    TqvSqlParams p;
    p.Add("t", At("2024-03-02 11:00:00"), ftDateTime);
    Exec("update LvKeJieZhangJiLu set jzTime = :t, zsFei = 180, jzMoney = 180 where djlsh = 31", p);
    Exec("update TuanDuiHuiYiJieZhangJiLu set djTime = :t, jzMoney = 0 where Tuandui_id = 8", p);

    TfrmTeamJzQuery *w = ShowFrmTeamJzQuery(nullptr);
    ASSERT_NE(w, nullptr);
    vexotest::Find<QComboBox>(w, "ComboBoxJDDX")->setEditText(QStringLiteral("金秋"));
    vexotest::Find<QDateEdit>(w, "DateFrom")->setDate(QDate(2024, 3, 1));
    vexotest::Find<QDateEdit>(w, "DateTo")->setDate(QDate(2024, 3, 3));
    vexotest::Click(w, "BitBtnQuery");
    ASSERT_TRUE(vexotest::GridRows(w, "DBGridEhRooms")->Active());

    TSeenPreview seen;
    QObject scope;
    CloseNextPreview(&seen, &scope);
    w->findChild<QToolButton *>(QStringLiteral("ToolButtonTuanDuiJiLu"))->click();
    QCoreApplication::processEvents();
    EXPECT_TRUE(Prompt().errors.empty()) << Prompt().errors.front().toStdString();
    EXPECT_EQ(seen.titles, QStringList{QStringLiteral("团队结帐记录")});
    EXPECT_EQ(seen.detailCount, 1); // the room block (the question was answered Yes)
    // The team was settled before printing: its checked-out row holds the room's charges.
    EXPECT_DOUBLE_EQ(Float("select jzMoney from TuanDuiHuiYiJieZhangJiLu where Tuandui_id = 8"), 180.0);
    EXPECT_FALSE(hotelModule->tbtuanduijiezhangjilu->Active());
}

TEST_P(ListButtons, TheCheckOutWindowsTeamStatementIsThePreviewOfTheStatement)
{
    InsertTeam(8, QStringLiteral("金秋会议"), QStringLiteral("TuanDuiHuiYiJieZhangJiLu"));
    TfrmJieZhang *f = ShowFrmJieZhang(nullptr);
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(bool(f->ShowTeamBill));
    TSeenPreview seen;
    QObject scope;
    CloseNextPreview(&seen, &scope);
    f->ShowTeamBill(8, f);
    EXPECT_EQ(seen.titles, QStringList{QStringLiteral("团队结帐记录")});
    delete f;
}

VEXO_HOTEL_DB_SUITE(ListButtons);
