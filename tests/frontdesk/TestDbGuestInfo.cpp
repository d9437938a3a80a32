// The guest information window and grids, and the room information texts and panel, over a seeded
// in-house guest, a team member and a checked-out guest, on SQLite and PostgreSQL.
#include "core/UqvSubsystemLinks.h"
#include "frontdesk/UGuestHintRows.h"
#include "frontdesk/URoomHintMgr.h"
#include "frontdesk/forms/UFrontDeskLinks.h"
#include "frontdesk/forms/UfrmGuestHint.h"
#include "frontdesk/forms/UfrmRoomHint.h"
#include "hotel/forms/UHotelWindowLinks.h"
#include "tests/frontdesk/LinksScope.h"
#include "tests/frontdesk/WindowGrab.h"
#include "tests/hotel/StayDbFixture.h"
#include "tests/support/WindowControls.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMouseEvent>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {
QString Cell(QTableWidget *grid, int row, int col)
{
    const QTableWidgetItem *item = grid->item(row, col);
    return item ? item->text() : QString();
}

// Saves a grab of the window when VEXO_GRAB_DIR names a folder (for looking at the windows).
} // namespace

class GuestInfo : public StayDbTest {
protected:
    void TearDown() override
    {
        delete FloatingGuestHint();
        delete RoomHintPanel();
        StayDbTest::TearDown();
    }

    // An in-house guest of 301 with one consumption, and a team member in 302.
    void SeedInHouse()
    {
        SetPolicy();
        InsertRoom(QStringLiteral("301"), QStringLiteral("豪华间"), 268);
        InsertRoom(QStringLiteral("302"));
        StayRow s;
        s.djlsh = 1;
        s.room = QStringLiteral("301");
        s.guest = QStringLiteral("张三丰");
        s.fangJia = 268;
        InsertStay(s);
        InsertConsumption(1, 35.5, At("2024-03-01 20:00:00"));
        Exec("update RuZhuDengJi set qtFei = 35.5, strMemo = '需要安静的房间，晚到，请保留房间至凌晨两点' where djlsh "
             "= 1");
        InsertTeam(5, QStringLiteral("华东会议团"));
        StayRow t;
        t.djlsh = 2;
        t.room = QStringLiteral("302");
        t.teamId = 5;
        t.jddx = QStringLiteral("华东会议团");
        t.guest = QStringLiteral("李四");
        InsertStay(t);
        InsertDeposit(0, 1000, 5);
    }

    // A checked-out guest (serial 7) whose stored other charges (80) differ from the sum of its
    // consumption rows (100): the stored, settled figure is the one to show.
    void SeedCheckedOut()
    {
        InsertRoom(QStringLiteral("303"));
        StayRow s;
        s.djlsh = 7;
        s.room = QStringLiteral("303");
        s.guest = QStringLiteral("王小明");
        InsertStay(s, QStringLiteral("LvKeJieZhangJiLu"));
        TqvSqlParams p;
        p.Add("t", At("2024-03-03 11:00:00"), ftDateTime);
        Exec("update LvKeJieZhangJiLu set jzTime = :t, jzYuan = '收银员甲', zsDays = 2, zsFei = 360, dhFei = 12.5, "
             "hfFei = 0, qtFei = 80, jzMoney = 452.5, YaJin = 400, YingBu = 52.5, GuestState = 1 where djlsh = 7",
             p);
        InsertConsumption(7, 60, At("2024-03-02 09:00:00"));
        InsertConsumption(7, 40, At("2024-03-02 19:00:00"));
        Exec("update QiTaShouFei set xfMingCheng = '洗衣' where xfMoney = 40");
    }
};

TEST_P(GuestInfo, InHouseGuestShowsChargesUpToNowWithoutSavingThem)
{
    SeedInHouse();
    TRoomOption stay;
    stay.RoomNum = QStringLiteral("301");
    const QDateTime now = dmConnect->GetServerTime();
    ShowGuestHint(nullptr, stay, QPoint(20, 20), false, now);
    TfrmGuestHint *w = FloatingGuestHint();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->Title(), QStringLiteral("旅客信息 No: 1 "));
    QTableWidget *g = vexotest::Find<QTableWidget>(w, "StringGrid1");
    ASSERT_EQ(g->rowCount(), 23);
    EXPECT_EQ(Cell(g, 0, 1), QStringLiteral("1"));
    EXPECT_EQ(Cell(g, 1, 1), QStringLiteral("301"));
    EXPECT_EQ(Cell(g, 3, 1), QStringLiteral("张三丰"));
    EXPECT_EQ(Cell(g, 11, 0), QStringLiteral("查询时间"));
    EXPECT_EQ(Cell(g, 13, 1), QStringLiteral("￥268.00"));
    EXPECT_EQ(Cell(g, 18, 1), QStringLiteral("￥35.50"));
    EXPECT_EQ(Cell(g, 20, 1), QStringLiteral("￥0.00"));

    // The charges shown are those of the stay computed at the window's query time.
    TRoomOption expected;
    ASSERT_TRUE(expected.LoadByRoomNum(QStringLiteral("301"), QStringLiteral("RuZhuDengJi")));
    expected.CalcCharges(false, QDateTime::fromString(Cell(g, 11, 1), QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    EXPECT_GT(expected.zsFei, 0);
    EXPECT_EQ(Cell(g, 15, 1), GuestHintMoney(expected.zsFei));
    EXPECT_EQ(Cell(g, 19, 1), GuestHintMoney(expected.jzMoney));
    EXPECT_DOUBLE_EQ(Float("select zsFei from RuZhuDengJi where djlsh = 1"), 0.0); // nothing written

    // The long remark makes its row taller than the default; the photo row is the picture's height.
    EXPECT_GT(g->rowHeight(21), 18);
    EXPECT_EQ(g->rowHeight(22), 210);
    GrabWindow(w, "guestinfo-inhouse");

    // A team member: the deposit belongs to the team.
    TRoomOption member;
    member.RoomNum = QStringLiteral("302");
    ShowGuestHint(nullptr, member, QPoint(20, 20), true, now);
    EXPECT_EQ(FloatingGuestHint(), w); // the one window, refilled
    EXPECT_FALSE(w->AutoHide());       // the flag only counts when the window is created
    EXPECT_EQ(Cell(g, 2, 1), QStringLiteral("华东会议团"));
    EXPECT_EQ(Cell(g, 20, 1), QStringLiteral("团队统一计算"));

    // A room without an in-house guest is refused with a clear message.
    TRoomOption empty;
    empty.RoomNum = QStringLiteral("999");
    EXPECT_THROW(ShowGuestHint(nullptr, empty, QPoint(), false, now), Exception);
}

TEST_P(GuestInfo, CheckedOutGuestShowsTheStoredSettledFiguresAndRewritesNothing)
{
    SeedCheckedOut();
    TRoomOption own;
    TfrmGuestHint w(nullptr, false, &own);
    w.SetHintKind(1);
    TRoomOption stay;
    stay.djlsh = 7;
    w.ShowGuest(stay);
    QTableWidget *g = vexotest::Find<QTableWidget>(w, "StringGrid1");
    ASSERT_EQ(g->rowCount(), 23);
    EXPECT_EQ(Cell(g, 3, 1), QStringLiteral("王小明"));
    EXPECT_EQ(Cell(g, 8, 1), QStringLiteral("收银员甲"));
    EXPECT_EQ(Cell(g, 10, 1), QStringLiteral("2024-03-03 11:00:00"));
    EXPECT_EQ(Cell(g, 13, 1), QStringLiteral("2 天"));
    EXPECT_EQ(Cell(g, 14, 1), QStringLiteral("￥360.00"));
    EXPECT_EQ(Cell(g, 15, 1), QStringLiteral("￥12.50"));
    EXPECT_EQ(Cell(g, 17, 1), QStringLiteral("￥80.00")); // stored, not the 100 of the rows
    EXPECT_EQ(Cell(g, 18, 1), QStringLiteral("￥452.50"));
    EXPECT_EQ(Cell(g, 19, 1), QStringLiteral("￥400.00"));
    EXPECT_EQ(Cell(g, 20, 1), QStringLiteral("￥52.50"));
    EXPECT_EQ(Cell(g, 20, 0), QStringLiteral("应补金额"));
    EXPECT_EQ(g->rowHeight(22), 126);
    GrabWindow(&w, "guestinfo-checkedout");
    // The check-out record is as it was.
    EXPECT_DOUBLE_EQ(Float("select qtFei from LvKeJieZhangJiLu where djlsh = 7"), 80.0);
    EXPECT_DOUBLE_EQ(Float("select jzMoney from LvKeJieZhangJiLu where djlsh = 7"), 452.5);
    EXPECT_DOUBLE_EQ(Float("select YingBu from LvKeJieZhangJiLu where djlsh = 7"), 52.5);

    // Its consumption: one row per item in time order, then the total in teal.
    w.SetHintKind(2);
    ASSERT_EQ(g->rowCount(), 3);
    EXPECT_EQ(Cell(g, 0, 0), QStringLiteral("餐饮"));
    EXPECT_EQ(Cell(g, 0, 1), QStringLiteral("￥60.00"));
    EXPECT_EQ(Cell(g, 1, 0), QStringLiteral("洗衣"));
    EXPECT_EQ(Cell(g, 2, 0), QStringLiteral("合计:"));
    EXPECT_EQ(Cell(g, 2, 1), QStringLiteral("￥100.00"));
    EXPECT_EQ(g->item(2, 0)->background().color(), QColor(0, 128, 128));
    GrabWindow(&w, "guestinfo-consumption");

    // Without consumption: one row of two empty cells, not a total row.
    Exec("delete from QiTaShouFei");
    w.SetHintKind(2);
    ASSERT_EQ(g->rowCount(), 1);
    EXPECT_EQ(Cell(g, 0, 0), QString());
    EXPECT_NE(g->item(0, 0)->background().color(), QColor(0, 128, 128));

    // A serial without a check-out record is refused.
    TRoomOption missing;
    missing.djlsh = 99;
    w.SetHintKind(1);
    EXPECT_THROW(w.ShowGuest(missing), Exception);
}

TEST_P(GuestInfo, RoomTextsListChargesAndShowOperatorTextLiterally)
{
    SeedInHouse();
    Exec("update RuZhuDengJi set LvKeName = '<b>赵</b>&amp;<i>' where djlsh = 1");
    TRoomOption stay;
    ASSERT_TRUE(stay.LoadByRoomNum(QStringLiteral("301"), QStringLiteral("RuZhuDengJi")));
    QTextDocument doc;
    TZzRoomHintMgr builder(stay);
    builder.BuildHint(&doc);
    EXPECT_EQ(builder.Title, QStringLiteral(" 在住房间信息(1)"));
    const QString text = doc.toPlainText();
    // Typed markup stays text: written as it was typed, never interpreted.
    EXPECT_TRUE(text.contains(QStringLiteral("旅客姓名:<b>赵</b>&amp;<i>"))) << text.toStdString();
    EXPECT_FALSE(doc.toHtml().contains(QStringLiteral("<b>赵")));
    EXPECT_TRUE(text.contains(QStringLiteral("流 水 号:1") + QString(23, ' ') + QStringLiteral("房 间 号:301")));
    EXPECT_TRUE(text.contains(QStringLiteral("旅客其它消费明细记录")));
    EXPECT_TRUE(text.contains(QStringLiteral("￥35.50")));
    EXPECT_TRUE(text.contains(QStringLiteral("旅客押金记录")));
    EXPECT_DOUBLE_EQ(Float("select zsFei from RuZhuDengJi where djlsh = 1"), 0.0);

    // A team member's room text: its own consumption, the team's deposits, the deposit kept by the team.
    TRoomOption member;
    ASSERT_TRUE(member.LoadByRoomNum(QStringLiteral("302"), QStringLiteral("RuZhuDengJi")));
    QTextDocument memberDoc;
    TZzRoomHintMgr(member).BuildHint(&memberDoc);
    const QString memberText = memberDoc.toPlainText();
    EXPECT_TRUE(memberText.contains(QStringLiteral("华东会议团的押金记录")));
    EXPECT_TRUE(memberText.contains(QStringLiteral("押    金:") + QString(8, ' ') + QStringLiteral("团队统一计算")));
    EXPECT_TRUE(memberText.contains(QStringLiteral("￥1,000.00")));
    // Without consumption: header, rule and an empty total.
    EXPECT_TRUE(memberText.contains(QStringLiteral("合计:")));

    // The in-house team text.
    QTextDocument teamDoc;
    TZzTeamHintMgr team(member);
    team.BuildHint(&teamDoc);
    EXPECT_EQ(team.Title, QStringLiteral(" 在住团队信息"));
    EXPECT_TRUE(teamDoc.toPlainText().contains(QStringLiteral("接待对象:华东会议团")));
    EXPECT_FALSE(teamDoc.toPlainText().contains(QStringLiteral("会员已审核返点记录")));
}

TEST_P(GuestInfo, RoomPanelShowsSavesAndOpensTheCheckedOutText)
{
    SeedCheckedOut();
    TRoomOption stay;
    stay.LoadByDjlsh(7, QStringLiteral("LvKeJieZhangJiLu"));
    ShowCheckedOutHint(stay, false, QPoint(10, 10)); // filled for a host, left hidden
    TfrmRoomHint *panel = RoomHintPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_FALSE(vexotest::Find<QToolButton>(panel, "sbtnClose")->isVisible());
    EXPECT_EQ(panel->Kind(), 1);
    EXPECT_EQ(panel->Title(), QStringLiteral(" 散客结帐信息(7)"));
    const QString text = vexotest::Find<QTextEdit>(panel, "RichEditHint")->toPlainText();
    EXPECT_TRUE(text.contains(QStringLiteral("结帐时间:2024-03-03 11:00:00")));
    EXPECT_TRUE(
        text.contains(QString(3, ' ') + QStringLiteral("其它消费:") + QString(13, ' ') + QStringLiteral("￥80.00")));
    EXPECT_TRUE(text.contains(QStringLiteral("旅客结帐后付款记录")));

    ShowCheckedOutHint(stay, true, QPoint(10, 10));
    EXPECT_TRUE(panel->isVisible());
    EXPECT_TRUE(panel->ScrollResetPending());
    GrabWindow(panel, "roomhint-checkedout");

    // An individual stay has no team text: nothing changes.
    ShowTeamHint(stay, true, QPoint(0, 0));
    EXPECT_EQ(panel->Kind(), 1);

    // Saving: the proposed name, the file written as RTF and opened.
    QTemporaryDir dir;
    QString proposed, opened;
    panel->ExecuteSaveDialog = [&](const QString &name, const QString &) {
        proposed = name;
        return dir.filePath(QStringLiteral("info"));
    };
    panel->OpenFile = [&](const QString &file) { opened = file; };
    vexotest::Click(panel, "sbtnSave");
    EXPECT_EQ(proposed, QStringLiteral("旅客结帐信息(7)"));
    EXPECT_EQ(opened, dir.filePath(QStringLiteral("info.rtf")));
    QFile saved(opened);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray rtf = saved.readAll();
    EXPECT_TRUE(rtf.startsWith("{\\rtf1"));
    EXPECT_TRUE(rtf.contains("\\cf"));
    // A cancelled dialog writes nothing.
    opened.clear();
    panel->ExecuteSaveDialog = [](const QString &, const QString &) { return QString(); };
    vexotest::Click(panel, "sbtnSave");
    EXPECT_TRUE(opened.isEmpty());
}

TEST_P(GuestInfo, DockedPanelIsOneOfItsOwnAndGoesWithItsHandle)
{
    SeedCheckedOut();
    InsertTeam(8, QStringLiteral("华北会议团"), QStringLiteral("TuanDuiHuiYiJieZhangJiLu"));
    InsertRoom(QStringLiteral("305"));
    StayRow m;
    m.djlsh = 9;
    m.room = QStringLiteral("305");
    m.teamId = 8;
    m.jddx = QStringLiteral("华北会议团");
    m.guest = QStringLiteral("赵六");
    InsertStay(m, QStringLiteral("LvKeJieZhangJiLu"));
    TRoomOption stay, member;
    stay.LoadByDjlsh(7, QStringLiteral("LvKeJieZhangJiLu"));
    member.LoadByDjlsh(9, QStringLiteral("LvKeJieZhangJiLu"));
    auto hintWindows = [] {
        QList<QWidget *> found;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->inherits("TfrmRoomHint"))
                found << w;
        return found;
    };

    const THotelWindowLinks saved = HotelWindowLinks();
    TLinksScope keep; // the links installed here go again at the end
    TqvSubsystemLinks links;
    InstallFrontDeskLinks(links);
    ASSERT_TRUE(HotelWindowLinks().CreateCheckedOutHintPanel);
    std::unique_ptr<TDockedRoomHint> docked = HotelWindowLinks().CreateCheckedOutHintPanel(stay);
    HotelWindowLinks() = saved;
    ASSERT_NE(docked, nullptr);
    QPointer<QWidget> panel = docked->Panel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->objectName(), QStringLiteral("PanelHint"));
    EXPECT_EQ(RoomHintPanel(), nullptr); // the floating panel is not touched
    ASSERT_EQ(hintWindows().size(), 1);
    QPointer<QWidget> window = hintWindows().first();
    EXPECT_FALSE(window->isVisible());

    // Docked into a host: the text of the stay, without a close button.
    auto host = std::make_unique<QWidget>();
    auto *layout = new QVBoxLayout(host.get());
    layout->addWidget(panel);
    panel->show();
    host->resize(700, 300);
    host->show();
    auto *text = panel->findChild<QTextEdit *>(QStringLiteral("RichEditHint"));
    auto *title = panel->findChild<QLabel *>(QStringLiteral("LabelTitle"));
    EXPECT_TRUE(text->toPlainText().contains(QStringLiteral("结帐时间:2024-03-03 11:00:00")));
    EXPECT_EQ(title->text(), QStringLiteral(" 散客结帐信息(7)"));
    EXPECT_FALSE(panel->findChild<QWidget *>(QStringLiteral("sbtnClose"))->isVisible());
    EXPECT_TRUE(panel->findChild<QWidget *>(QStringLiteral("sbtnSave"))->isVisible());
    GrabWindow(host.get(), "roomhint-docked");

    // Another record: the team's text in the same panel, which stays docked and shown.
    docked->ShowCheckedOut(member);
    EXPECT_EQ(title->text(), QStringLiteral(" 团队结帐信息"));
    EXPECT_TRUE(text->toPlainText().contains(QStringLiteral("华北会议团")));
    EXPECT_EQ(panel->parentWidget(), host.get());
    EXPECT_TRUE(panel->isVisible());
    EXPECT_FALSE(window->isVisible());
    // The floating panel goes its own way.
    ShowCheckedOutHint(stay, true, QPoint(10, 10));
    ASSERT_NE(RoomHintPanel(), nullptr);
    EXPECT_EQ(RoomHintPanel()->Title(), QStringLiteral(" 散客结帐信息(7)"));
    EXPECT_EQ(title->text(), QStringLiteral(" 团队结帐信息"));

    // Freeing the handle frees the docked panel and its window; the host stays.
    docked.reset();
    EXPECT_TRUE(panel.isNull());
    EXPECT_TRUE(window.isNull());
    EXPECT_EQ(layout->count(), 0);

    // A host that goes first takes the panel with it; the handle then frees only its window.
    docked = CreateDockedCheckedOutHint(stay);
    panel = docked->Panel();
    layout->addWidget(panel);
    host.reset();
    EXPECT_TRUE(panel.isNull());
    EXPECT_EQ(docked->Panel(), nullptr);
    docked.reset();
    EXPECT_EQ(hintWindows().size(), 1); // the floating one
}

TEST_P(GuestInfo, FloatingWindowHidesWhenTheMouseMovesMoreThanTenPixelsAway)
{
    SeedInHouse();
    TRoomOption stay;
    stay.RoomNum = QStringLiteral("301");
    ShowGuestHint(nullptr, stay, QPoint(100, 100), true, dmConnect->GetServerTime());
    TfrmGuestHint *w = FloatingGuestHint();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->AutoHide());
    ASSERT_TRUE(w->isVisible());
    QWidget other;
    other.resize(50, 50);
    const QRect frame = w->frameGeometry();
    auto moveTo = [&](QPoint global) {
        QMouseEvent move(QEvent::MouseMove, QPointF(1, 1), QPointF(global), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&other, &move);
    };
    moveTo(frame.topRight() + QPoint(10, 0)); // within 10 pixels: stays
    EXPECT_TRUE(w->isVisible());
    moveTo(frame.bottomLeft() + QPoint(-10, 10));
    EXPECT_TRUE(w->isVisible());
    moveTo(frame.topRight() + QPoint(11, 0)); // one pixel farther: hidden
    EXPECT_FALSE(w->isVisible());
    // The next display shows it again.
    ShowGuestHint(nullptr, stay, QPoint(100, 100), false, dmConnect->GetServerTime());
    EXPECT_TRUE(w->isVisible());
}

VEXO_HOTEL_DB_SUITE(GuestInfo);
