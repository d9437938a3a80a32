// The room change: a stay moved mid-stay carries its old room's charges as a room-change fee and keeps its
// serial; the refusals of the new room (occupied, locked, reserved and declined, missing); another desk
// letting the target room or checking the stay out while the window is open.
#include "tests/frontdesk/BoardDbFixture.h"
#include "tests/support/WindowControls.h"

#include "frontdesk/forms/Ufrmhuanfang.h"
#include "hotel/UHuanFangJiLu.h"
#include "hotel/UStayDbHelpers.h"
#include "platform/db/UADODataSet.h"
#include "ui/html/UqvBalloonHintMgr.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class RoomChange : public BoardDbTest {
protected:
    void TearDown() override
    {
        form.reset();
        BoardDbTest::TearDown();
    }
    // The window over the in-house stay of the room, as the registration desk opens it (its change time the
    // server's of the moment it opened, which nobody typed).
    Tfrmhuanfang *OpenNow(const QString &room)
    {
        TADOQuery *stays = hotelModule->tbzhusudengji.get();
        stays->Close();
        stays->SQL.SetText(QStringLiteral("select * from RuZhuDengJi order by RoomNum"));
        stays->Open();
        EXPECT_TRUE(stays->Locate(QStringLiteral("RoomNum"), room));
        form = std::make_unique<Tfrmhuanfang>(nullptr);
        form->ConfirmLogin = [] { return true; };
        return form.get();
    }
    // The same with the change time set as a clerk would type it.
    Tfrmhuanfang *Open(const QString &room)
    {
        OpenNow(room);
        vexotest::Find<QDateTimeEdit>(form, "DateTimeHuanFang")->setDateTime(At("2024-03-03 10:30:00"));
        return form.get();
    }
    QString BalloonText() { return g_BalloonHintMgr->Balloon().Description; }
    void Choose(const QString &room) { vexotest::Find<QComboBox>(form, "ComboBoxNewRoom")->setEditText(room); }
    int StayCount(const QString &where)
    {
        return Int(QStringLiteral("select count(*) from RuZhuDengJi where ") + where);
    }

    std::unique_ptr<Tfrmhuanfang> form;
};

TEST_P(RoomChange, MidStayChangeCarriesTheOldRoomsCharges)
{
    SeedHotel();
    Tfrmhuanfang *f = Open(QStringLiteral("102"));
    EXPECT_EQ(f->windowTitle(), QStringLiteral("更换房间"));
    EXPECT_EQ(vexotest::Find<QLabel>(f, "StaticTextOldRoom")->text(), QStringLiteral("102"));
    EXPECT_EQ(vexotest::Find<QLabel>(f, "StaticTextName")->text(), QStringLiteral("王建国"));
    EXPECT_EQ(vexotest::Find<QLabel>(f, "StaticTextHFTime")->text(), QStringLiteral("2024-03-03 10:30:00"));
    EXPECT_TRUE(vexotest::Find<QLabel>(f, "StaticTextDays")->text().endsWith(QStringLiteral("天")));
    // Choosing the room fills its price.
    Choose(QStringLiteral("204"));
    EXPECT_EQ(vexotest::Find<QLineEdit>(f, "EditNewRoomPrice")->text(), QStringLiteral("280.00"));
    vexotest::Find<QLineEdit>(f, "EditNewRoomPrice")->setText(QStringLiteral("260"));
    if (const QByteArray dir = qgetenv("VEXO_FRONTDESK_SNAPSHOT_DIR"); !dir.isEmpty()) {
        f->show();
        QApplication::processEvents();
        f->grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/room_change.png"));
    }
    const double oldFee = f->OldStay().zsFei + f->OldStay().dhFei;
    EXPECT_GT(oldFee, 0);
    vexotest::Click(f, "sbtnOk");
    EXPECT_EQ(f->result(), QDialog::Accepted);
    ASSERT_FALSE(prompts->prompt->told.empty());
    // Room 102 has no extension: nothing is said of locking its phones.
    EXPECT_EQ(prompts->prompt->told.back().text, QStringLiteral("换房完毕。   "));

    // The stay keeps its serial, moves with the new price and the change time; the fee is carried.
    EXPECT_EQ(StayCount("djlsh = 1 and RoomNum = '204'"), 1);
    EXPECT_EQ(StayCount("RoomNum = '102'"), 0);
    TRoomOption moved;
    moved.LoadByDjlsh(1, QStringLiteral("RuZhuDengJi"));
    EXPECT_EQ(moved.djTime, At("2024-03-03 10:30:00"));
    EXPECT_DOUBLE_EQ(moved.FangJia, 260.0);
    EXPECT_DOUBLE_EQ(moved.stdFangJia, 280.0);
    EXPECT_EQ(moved.kfDengJi, QStringLiteral("豪华间"));
    EXPECT_EQ(moved.hfCiShu, 1);
    EXPECT_NEAR(moved.hfFei, oldFee, 0.005);
    EXPECT_EQ(moved.GuestInfo.LvKeName, QStringLiteral("王建国"));
    // The rooms: the new one let to the stay, the old one in the state after check-out without a stay.
    EXPECT_EQ(StateOf("204"), 1);
    EXPECT_EQ(Int("select djlsh from FangJianSheZhi where RoomNum = '204'"), 1);
    EXPECT_EQ(StateOf("102"), GetFangTaiAfterJieZhang());
    EXPECT_EQ(Int("select coalesce(djlsh, 0) from FangJianSheZhi where RoomNum = '102'"), 0);
    // One room-change row with the old room's figures.
    EXPECT_EQ(Int("select count(*) from HuanFangJiLu where RegNumber = 1"), 1);
    EXPECT_EQ(Int("select count(*) from HuanFangJiLu where RegNumber = 1 and OldRoom = '102' and NewRoom = '204'"), 1);
    EXPECT_NEAR(Float("select HuanFangFei from HuanFangJiLu where RegNumber = 1"), oldFee, 0.005);
    EXPECT_NEAR(Float("select OldFangJia from HuanFangJiLu where RegNumber = 1"), 180.0, 0.005);

    // A second change counts the first.
    form.reset();
    Tfrmhuanfang *g = Open(QStringLiteral("204"));
    vexotest::Find<QDateTimeEdit>(g, "DateTimeHuanFang")->setDateTime(At("2024-03-04 09:00:00"));
    EXPECT_EQ(vexotest::Find<QLabel>(g, "StaticTextHFCiShu")->text(), QStringLiteral("1"));
    Choose(QStringLiteral("108"));
    vexotest::Click(g, "sbtnOk");
    TRoomOption twice;
    twice.LoadByDjlsh(1, QStringLiteral("RuZhuDengJi"));
    EXPECT_EQ(twice.RoomNum, QStringLiteral("108"));
    EXPECT_EQ(twice.hfCiShu, 2);
    EXPECT_NEAR(twice.hfFei, Float("select sum(HuanFangFei) from HuanFangJiLu where RegNumber = 1"), 0.005);
}

// The window opens at t0 (its change time, which nobody types). The exchange's clock runs ahead: the guest's
// call, made and stored as the window opens, is stamped two seconds after t0; the clerk confirms once that stamp
// has passed. A time nobody typed is "now": the stay moves when the change is written, and the old room's bill
// holds the call.
TEST_P(RoomChange, ACallStampedAfterTheWindowOpenedIsOnTheOldRoomsBill)
{
    SeedHotel();
    Tfrmhuanfang *f = OpenNow(QStringLiteral("102"));
    const QDateTime opened = vexotest::Find<QDateTimeEdit>(f, "DateTimeHuanFang")->dateTime();
    const QDateTime stamp = opened.addSecs(2);
    TqvSqlParams p;
    p.Add("t", stamp, ftDateTime).Add("a", false, ftBoolean);
    Exec("insert into gjhd (PhoneNum, UserName, BAccount, startDateTime, callMoney) values ('8102', '102', :a, :t, 6)",
         p);
    while (dmConnect->GetServerTime() <= stamp)
        QTest::qWait(50);
    Choose(QStringLiteral("204"));
    vexotest::Click(f, "sbtnOk");
    ASSERT_EQ(f->result(), QDialog::Accepted) << prompts->prompt->told.back().text.toStdString();
    EXPECT_DOUBLE_EQ(Float("select DianHuaFei from HuanFangJiLu where RegNumber = 1"), 6) << "the call is on no bill";
    EXPECT_EQ(Int("select count(*) from ZhangDanHuaDan where djlsh = 1"), 1);
    TRoomOption moved;
    moved.LoadByDjlsh(1, QStringLiteral("RuZhuDengJi"));
    EXPECT_GT(moved.djTime, stamp) << "moved at the time the window opened";
    const auto q = hotelstay::NewQuery();
    q->SQL.SetText(QStringLiteral("select XieRuTime from HuanFangJiLu where RegNumber = 1"));
    q->Open();
    EXPECT_EQ(moved.djTime, hotelstay::ReadDateTime(q->Fields()[0])) << "not moved as the change was written";
}

TEST_P(RoomChange, RefusedRoomsChangeNothing)
{
    SeedHotel();
    struct Case {
        const char *room;
        const char *balloonPart; // empty: no balloon expected
        bool answer;             // the answer to a question
    } cases[] = {
        {"103", "请重新安排房间", true},   // let to a team
        {"104", "请重新安排房间", true},   // under repair
        {"107", "锁定预定", true},         // locked by a reservation
        {"888", "888 房间不存在。", true}, // no such room
        {"201", "", false},                // reserved without lock: asked, declined
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.room);
        g_BalloonHintMgr->Balloon().Description.clear();
        Tfrmhuanfang *f = Open(QStringLiteral("102"));
        prompts->prompt->answers.clear();
        // Asked when the room is chosen and again at confirmation.
        prompts->prompt->answers = {c.answer, c.answer};
        const size_t asked = prompts->prompt->questions.size();
        Choose(QString::fromLatin1(c.room));
        vexotest::Find<QLineEdit>(f, "EditNewRoomPrice")->setText(QStringLiteral("100"));
        vexotest::Click(f, "sbtnOk");
        EXPECT_NE(f->result(), QDialog::Accepted);
        if (*c.balloonPart)
            EXPECT_TRUE(BalloonText().contains(QString::fromUtf8(c.balloonPart))) << BalloonText().toStdString();
        else
            EXPECT_GT(prompts->prompt->questions.size(), asked);
        EXPECT_EQ(StayCount("djlsh = 1 and RoomNum = '102'"), 1);
        EXPECT_EQ(Int("select count(*) from HuanFangJiLu"), 0);
        form.reset();
    }
    // An empty room number and an empty or invalid price are balloons at their fields.
    Tfrmhuanfang *f = Open(QStringLiteral("102"));
    vexotest::Click(f, "sbtnOk");
    EXPECT_EQ(BalloonText(), QStringLiteral("请选择新房间号."));
    Choose(QStringLiteral("101"));
    vexotest::Find<QLineEdit>(f, "EditNewRoomPrice")->clear();
    vexotest::Click(f, "sbtnOk");
    EXPECT_EQ(BalloonText(), QStringLiteral("请输入新房价."));
    vexotest::Find<QLineEdit>(f, "EditNewRoomPrice")->setText(QStringLiteral("-5"));
    vexotest::Click(f, "sbtnOk");
    EXPECT_TRUE(BalloonText().contains(QStringLiteral("新房价")));
    // Enter in an entry moves on and never confirms.
    f->show();
    f->activateWindow();
    vexotest::Find<QLineEdit>(f, "EditNewRoomPrice")->setFocus();
    QApplication::processEvents();
    vexotest::PressKey(vexotest::Find<QLineEdit>(f, "EditNewRoomPrice"), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_FALSE(vexotest::Find<QLineEdit>(f, "EditNewRoomPrice")->hasFocus());
    EXPECT_NE(f->result(), QDialog::Accepted);
    EXPECT_EQ(StayCount("djlsh = 1 and RoomNum = '102'"), 1);
    // A change time before the registration is refused by the model as well.
    TRoomOption stay;
    stay.LoadByDjlsh(1, QStringLiteral("RuZhuDengJi"));
    EXPECT_THROW(ChangeStayRoom(stay, QStringLiteral("101"), 100, At("2024-02-01 10:00:00"), QStringLiteral("x"), 5),
                 Exception);
    EXPECT_EQ(StateOf("101"), 0);
}

TEST_P(RoomChange, AnotherDeskMeanwhile)
{
    SeedHotel();
    // Another desk lets the chosen room while the window is open: refused, nothing written.
    Tfrmhuanfang *f = Open(QStringLiteral("102"));
    Choose(QStringLiteral("101"));
    ASSERT_EQ(vexotest::Find<QLineEdit>(f, "EditNewRoomPrice")->text(), QStringLiteral("180.00"));
    StayRow other;
    other.djlsh = 20, other.room = "101", other.guest = QStringLiteral("陈静");
    InsertStay(other);
    vexotest::Click(f, "sbtnOk");
    EXPECT_NE(f->result(), QDialog::Accepted);
    EXPECT_TRUE(BalloonText().contains(QStringLiteral("101 房间为"))) << BalloonText().toStdString();
    EXPECT_EQ(StayCount("djlsh = 1 and RoomNum = '102'"), 1);
    EXPECT_EQ(StayCount("djlsh = 20 and RoomNum = '101'"), 1);

    // The model's own claim refuses too when the room was let after the window's checks.
    TRoomOption stay;
    stay.LoadByDjlsh(1, QStringLiteral("RuZhuDengJi"));
    try {
        ChangeStayRoom(stay, QStringLiteral("101"), 100, At("2024-03-03 10:00:00"), QStringLiteral("x"), 5);
        ADD_FAILURE() << "a let room was taken";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("已经被出租"))) << e.Message().toStdString();
    }
    EXPECT_EQ(StayCount("djlsh = 1 and RoomNum = '102'"), 1);
    EXPECT_EQ(Int("select count(*) from HuanFangJiLu"), 0);
    EXPECT_EQ(StateOf("102"), 1);

    // The stay checked out by another desk while the window was open: told, nothing written.
    form.reset();
    f = Open(QStringLiteral("102"));
    Choose(QStringLiteral("108"));
    Exec("delete from RuZhuDengJi where djlsh = 1");
    prompts->prompt->told.clear();
    vexotest::Click(f, "sbtnOk");
    EXPECT_NE(f->result(), QDialog::Accepted);
    ASSERT_FALSE(prompts->prompt->told.empty());
    EXPECT_TRUE(prompts->prompt->told.back().text.contains(QStringLiteral("已经结帐")));
    EXPECT_EQ(StateOf("108"), 0);
    // And the model refuses it on its own.
    EXPECT_THROW(ChangeStayRoom(stay, QStringLiteral("108"), 100, At("2024-03-03 10:00:00"), QStringLiteral("x"), 5),
                 Exception);
    EXPECT_EQ(StateOf("108"), 0);
}

} // namespace

VEXO_HOTEL_DB_SUITE(RoomChange);
