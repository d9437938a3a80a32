// The reception-object dialog and the move of an in-house room into a team, on SQLite and PostgreSQL: a new
// team stored with whole days and refused for a blank or in-house name; a modified team keeps its time of
// day unless its day changed and carries its data to its stays; the move dialog never offers the room's
// own team, warns without a choice, refuses a room with a deposit and moves the stay into the chosen team.
#include "tests/frontdesk/BoardDbFixture.h"
#include "tests/support/WindowControls.h"

#include "frontdesk/forms/UfrmAddJddx.h"
#include "frontdesk/forms/UfrmTurnToTuanDui.h"
#include "platform/db/UADODataSet.h"
#include "tests/frontdesk/WindowGrab.h"
#include "ui/html/UqvBalloonHintMgr.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

class ReceptionDb : public BoardDbTest {
protected:
    void SetUp() override
    {
        BoardDbTest::SetUp();
        if (HasFailure() || IsSkipped())
            return;
        Exec("insert into JzStyle (JzStyle) values ('现金')");
        Exec("insert into JzStyle (JzStyle) values ('挂帐')");
    }
    void TearDown() override
    {
        if (g_BalloonHintMgr)
            g_BalloonHintMgr->Balloon().hide();
        BoardDbTest::TearDown();
    }
    // The first value of the column (trimmed).
    QString Text(const QString &sql, const char *column)
    {
        QStringList values;
        g_SqlFunc->QueryStrings(sql, QString::fromLatin1(column), values);
        return values.value(0).trimmed();
    }
    static TTuanDuiInfo Team(int id)
    {
        TTuanDuiInfo t;
        t.LoadByTeamId(id, QStringLiteral("TuanDuiHuiYiDengJi"));
        return t;
    }
    static void Fill(TfrmAddJddx &d, const QString &name, const QString &style, const QString &payer)
    {
        vexotest::Find<QComboBox>(d, "ComboBoxJDDX")->setEditText(name);
        vexotest::Find<QComboBox>(d, "ComboBoxJzStyle")
            ->setCurrentIndex(vexotest::Find<QComboBox>(d, "ComboBoxJzStyle")->findText(style));
        vexotest::Find<QComboBox>(d, "ComboBoxJzDanWei")->setEditText(payer);
    }
};

TEST_P(ReceptionDb, NewObjectIsStoredWithWholeDays)
{
    SeedHotel();
    TfrmAddJddx d(nullptr, 0);
    EXPECT_EQ(d.windowTitle(), QStringLiteral("新增接待对象"));
    GrabWindow(&d, "reception-new", TGrabFirst::Show);

    // Each missing input: its balloon, nothing stored.
    const struct {
        const char *name, *style, *payer, *balloon;
    } refused[] = {{"   ", "现金", "公司", "请输入接待对象."},
                   {"春季订货会", "", "公司", "请选择结帐方式。 "},
                   {"春季订货会", "现金", "  ", "请输入结帐单位（由谁付款）."}};
    for (const auto &r : refused) {
        Fill(d, QString::fromUtf8(r.name), QString::fromUtf8(r.style), QString::fromUtf8(r.payer));
        vexotest::Click(d, "btnOk");
        EXPECT_EQ(g_BalloonHintMgr->Balloon().Description, QString::fromUtf8(r.balloon));
        EXPECT_NE(d.result(), QDialog::Accepted);
    }
    // An in-house team of that name.
    Fill(d, QStringLiteral("华东旅游团"), QStringLiteral("现金"), QStringLiteral("公司"));
    vexotest::Click(d, "btnOk");
    EXPECT_TRUE(Prompt().told.back().text.startsWith(QStringLiteral("接待对象 华东旅游团 已经存在")));
    EXPECT_EQ(Int("select count(*) from TuanDuiHuiYiDengJi"), 1);

    Fill(d, QStringLiteral(" 春季订货会 "), QStringLiteral("挂帐"), QStringLiteral("海天公司"));
    d.findChild<QDateEdit *>(QStringLiteral("djDtPicker"))->setDate(QDate(2024, 3, 5));
    d.findChild<QDateEdit *>(QStringLiteral("leaveDtPicker"))->setDate(QDate(2024, 3, 8));
    vexotest::Click(d, "btnOk");
    EXPECT_EQ(d.result(), QDialog::Accepted);
    ASSERT_GT(d.TuanDuiInfo.Tuandui_id, 0);
    TTuanDuiInfo stored;
    ASSERT_TRUE(stored.LoadByTeamId(d.TuanDuiInfo.Tuandui_id, QStringLiteral("TuanDuiHuiYiDengJi")));
    EXPECT_EQ(stored.JDDX, QStringLiteral("春季订货会"));
    EXPECT_EQ(stored.jzStyle, QStringLiteral("挂帐"));
    EXPECT_EQ(stored.jzDanWei, QStringLiteral("海天公司"));
    EXPECT_EQ(stored.djTime, QDateTime(QDate(2024, 3, 5), QTime(0, 0)));
    EXPECT_EQ(stored.LeaveDate, QDateTime(QDate(2024, 3, 8), QTime(0, 0)));
    EXPECT_FALSE(hotelModule->tbtuanduihuiyidengji->Active()); // left as it was
}

// Clicking into a drop-down and opening its list: the focus moves to the list's pop-up while it opens, and
// the cream painting of the focused field must not pull the combo's style away under the opening pop-up.
TEST_P(ReceptionDb, DropDownsOpenAfterTheFocusPainting)
{
    SeedHotel();
    TfrmAddJddx d(nullptr, 0);
    d.show();
    d.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
    for (QComboBox *combo :
         {vexotest::Find<QComboBox>(d, "ComboBoxJzStyle"), vexotest::Find<QComboBox>(d, "ComboBoxJDDX"),
          vexotest::Find<QComboBox>(d, "ComboBoxJzDanWei")}) {
        SCOPED_TRACE(combo->objectName().toStdString());
        QTest::mouseClick(combo, Qt::LeftButton); // the focus, then the pop-up
        QTRY_VERIFY(combo->view()->isVisible() || combo->count() == 0);
        combo->hidePopup();
        combo->setFocus();
        combo->showPopup();
        if (combo->count() > 0) {
            EXPECT_TRUE(combo->view()->isVisible());
        }
        combo->hidePopup();
        QCoreApplication::processEvents();
    }
}

// The two dates take a year typed over their selected year once the mouse put the focus there.
TEST_P(ReceptionDb, TypedYearsReachTheDates)
{
    SeedHotel();
    TfrmAddJddx d(nullptr, 0);
    d.show();
    d.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
    for (const char *name : {"djDtPicker", "leaveDtPicker"}) {
        SCOPED_TRACE(name);
        auto *date = d.findChild<QDateEdit *>(QLatin1String(name));
        ASSERT_NE(date, nullptr);
        const QDate before = date->date();
        QTest::mouseClick(date, Qt::LeftButton, Qt::NoModifier, QPoint(8, date->height() / 2));
        vexotest::AwaitFocus(date); // the click gave it the focus
        date->setSelectedSection(QDateTimeEdit::YearSection);
        vexotest::TypeKeys(date, QStringLiteral("2031"));
        EXPECT_EQ(date->date(), QDate(2031, before.month(), before.day())) << date->text().toStdString();
    }
}

TEST_P(ReceptionDb, ModifiedObjectKeepsItsTimeOfDayAndReachesItsStays)
{
    SeedHotel();
    Exec("update TuanDuiHuiYiDengJi set djTime = '2024-03-01 14:30:00', AgreementCode = 'VIP1', SalesMan = '李经理'");
    Exec("update RuZhuDengJi set AgreementCode = 'VIP1', SalesMan = '李经理' where Tuandui_id = 7");
    TADOQuery *teams = hotelModule->tbtuanduihuiyidengji.get();
    teams->SQL.SetText(QStringLiteral(" select * from tuanduihuiyidengji Order By Tuandui_id "));
    teams->Open();
    {
        TfrmAddJddx d(nullptr, 1);
        EXPECT_EQ(d.windowTitle(), QStringLiteral("修改接待对象"));
        EXPECT_FALSE(vexotest::Find<QPushButton>(d, "btnYuDing")->isEnabled());
        EXPECT_EQ(vexotest::Find<QComboBox>(d, "ComboBoxJDDX")->currentText(), QStringLiteral("华东旅游团"));
        EXPECT_EQ(vexotest::Find<QComboBox>(d, "ComboBoxJzStyle")->currentText(), QStringLiteral("现金"));
        EXPECT_EQ(d.findChild<QDateEdit *>(QStringLiteral("djDtPicker"))->date(), QDate(2024, 3, 1));
        GrabWindow(&d, "reception-modify", TGrabFirst::Show);
        // Unticking the member box removes the member link from the team and its stays.
        d.findChild<QCheckBox *>(QStringLiteral("CheckBoxAgreeMember"))->click();
        vexotest::Find<QComboBox>(d, "ComboBoxJDDX")->setEditText(QStringLiteral("华东旅游团(二)"));
        vexotest::Find<QComboBox>(d, "ComboBoxJzDanWei")->setEditText(QStringLiteral("华东旅行社"));
        vexotest::Click(d, "btnOk");
        EXPECT_EQ(d.result(), QDialog::Accepted);
    }
    EXPECT_EQ(Team(7).djTime, At("2024-03-01 14:30:00"));
    EXPECT_EQ(Team(7).JDDX, QStringLiteral("华东旅游团(二)"));
    EXPECT_EQ(Int("select count(*) from RuZhuDengJi where JDDX = '华东旅游团(二)' and jzDanWei = '华东旅行社' and "
                  "coalesce(AgreementCode, '') = '' and coalesce(SalesMan, '') = ''"),
              2);
    EXPECT_EQ(Team(7).AgreementCode, QString());

    // Another day: the new day at midnight.
    teams->Close();
    teams->Open();
    {
        TfrmAddJddx d(nullptr, 1);
        d.findChild<QDateEdit *>(QStringLiteral("djDtPicker"))->setDate(QDate(2024, 3, 2));
        vexotest::Click(d, "btnOk");
    }
    EXPECT_EQ(Team(7).djTime, At("2024-03-02 00:00:00"));
    teams->Close();
}

TEST_P(ReceptionDb, RoomMovesIntoAnotherTeam)
{
    SeedHotel();
    InsertTeam(8, QStringLiteral("春季订货会"));
    TRoomOption teamRoom;
    teamRoom.LoadByDjlsh(2, QStringLiteral("RuZhuDengJi")); // 103 of team 7
    {
        TfrmTurnToTuanDui d(nullptr, teamRoom);
        ASSERT_EQ(vexotest::Find<QTreeWidget>(d, "ListViewJDDX")->topLevelItemCount(), 1); // never its own team
        EXPECT_EQ(vexotest::Find<QTreeWidget>(d, "ListViewJDDX")->topLevelItem(0)->text(0),
                  QStringLiteral("春季订货会"));
    }

    TRoomOption stay;
    stay.LoadByDjlsh(1, QStringLiteral("RuZhuDengJi")); // 102, individual
    stay.jzTime = At("2024-03-02 10:00:00");
    TfrmTurnToTuanDui d(nullptr, stay);
    EXPECT_EQ(d.windowTitle(), QStringLiteral("房间转入团队"));
    ASSERT_EQ(vexotest::Find<QTreeWidget>(d, "ListViewJDDX")->topLevelItemCount(), 2);
    GrabWindow(&d, "turn-into-team", TGrabFirst::Show);
    vexotest::Find<QAction>(d, "tbnOk")->trigger();
    EXPECT_EQ(Prompt().told.back().text, QStringLiteral("请选择房间要转入的接待对象。"));

    // With a deposit left the move is refused; nothing changes.
    QTreeWidgetItem *team7 =
        vexotest::Find<QTreeWidget>(d, "ListViewJDDX")->findItems(QStringLiteral("7"), Qt::MatchExactly, 1).value(0);
    ASSERT_NE(team7, nullptr);
    vexotest::Find<QTreeWidget>(d, "ListViewJDDX")->setCurrentItem(team7);
    Exec("insert into YaJinJiLu (djlsh, Tuandui_id, YaJin, PayStyle) values (1, 0, 200, '现金')");
    vexotest::Find<QAction>(d, "tbnOk")->trigger();
    EXPECT_TRUE(Prompt().told.back().text.startsWith(QStringLiteral("102 的旅客尚有押金未处理")));
    EXPECT_EQ(Int("select Tuandui_id from RuZhuDengJi where djlsh = 1"), 0);
    Exec("delete from YaJinJiLu");
    d.RoomOption.LoadByDjlsh(1, QStringLiteral("RuZhuDengJi"));

    // Answer no: nothing; answer yes: moved, told, accepted.
    Prompt().answers = {false};
    vexotest::Find<QAction>(d, "tbnOk")->trigger();
    EXPECT_EQ(Int("select Tuandui_id from RuZhuDengJi where djlsh = 1"), 0);
    vexotest::Find<QAction>(d, "tbnOk")->trigger();
    EXPECT_EQ(Prompt().questions.back(), QStringLiteral("要将 '102'  房间转为团队：'华东旅游团' 下的房间吗?"));
    EXPECT_EQ(Int("select Tuandui_id from RuZhuDengJi where djlsh = 1"), 7);
    EXPECT_EQ(Text("select JDDX from RuZhuDengJi where djlsh = 1", "JDDX"), QStringLiteral("华东旅游团"));
    EXPECT_EQ(Prompt().told.back().text, QStringLiteral(" 转换完毕。 "));
    EXPECT_EQ(d.result(), QDialog::Accepted);
}

TEST_P(ReceptionDb, TeamGoneMeanwhileIsReported)
{
    SeedHotel();
    TRoomOption stay;
    stay.LoadByDjlsh(1, QStringLiteral("RuZhuDengJi"));
    TfrmTurnToTuanDui d(nullptr, stay);
    ASSERT_EQ(vexotest::Find<QTreeWidget>(d, "ListViewJDDX")->topLevelItemCount(), 1);
    vexotest::Find<QTreeWidget>(d, "ListViewJDDX")
        ->setCurrentItem(vexotest::Find<QTreeWidget>(d, "ListViewJDDX")->topLevelItem(0));
    Exec("delete from TuanDuiHuiYiDengJi where Tuandui_id = 7");
    vexotest::Find<QAction>(d, "tbnOk")->trigger();
    ASSERT_FALSE(Prompt().errors.empty());
    EXPECT_EQ(Prompt().errors.back(), QStringLiteral("没有读取到团队编号为 7 的在住团队信息 "));
    EXPECT_EQ(Int("select Tuandui_id from RuZhuDengJi where djlsh = 1"), 0);
    EXPECT_NE(d.result(), QDialog::Accepted);

    // A reception object opened for the room starts its names with the guest's.
    TfrmAddJddx add(nullptr, 0, &stay);
    ASSERT_GT(vexotest::Find<QComboBox>(add, "ComboBoxJDDX")->count(), 0);
    EXPECT_EQ(vexotest::Find<QComboBox>(add, "ComboBoxJDDX")->itemText(0), QStringLiteral("王建国"));
}

VEXO_HOTEL_DB_SUITE(ReceptionDb);
