// The hotel data module: its data sets, the field display handlers its caption setters attach, the board
// colours it holds, and the reset of the registration serials.
#include "tests/hotel/HotelDbFixture.h"

#include "hotel/UFangTaiColor.h"
#include "hotel/UHotelEnums.h"
#include "hotel/UHotelFieldTexts.h"
#include "hotel/UHotelSerials.h"
#include "hotel/UJzStyle.h"
#include "hotel/UYaJinOption.h"
#include "ui/Uqvcolor.h"

#include "core/UTmpTableMgr.h"
#include "platform/db/UADODataSet.h"

#include <QFile>

// Checks display handlers, colours, serials and style lists against real rows. The tests write
// rows with SQL and read them through the handlers, or write through the objects and count what
// reached the tables. Open hands the caller a query over the module's connection; handlers are
// attached to its fields after opening, and once more whenever the query has been closed and
// opened again. Data sets of the module itself are shared, so they are left closed.
class DbHotelModule : public HotelDbTest {
protected:
    // A query of its own over a statement, opened.
    std::unique_ptr<TADOQuery> Open(const QString &sql)
    {
        auto q = std::make_unique<TADOQuery>(dmConnect->ADOConnection.get());
        q->SQL.SetText(sql);
        q->Open();
        return q;
    }
};

TEST_P(DbHotelModule, NoDataSetIsOpenAfterConstructionAndTheStatementsAreSet)
{
    for (TDataSet *ds : std::initializer_list<TDataSet *>{dmtolq->query.get(), dmtolq->tbzhusudengji.get(),
                                                          dmtolq->tbtuanduihuiyidengji.get()})
        EXPECT_FALSE(ds->Active()) << ds->Name.toStdString();
    EXPECT_EQ(dmtolq->tbzhusudengji->SQL.Text(), QStringLiteral("select * from RuZhuDengJi"));
    EXPECT_EQ(dmtolq->dszhusudengji->DataSet(), dmtolq->tbzhusudengji.get());
    // Every data set opens on the tables the scripts made, and so does a consumption list of a window's own.
    TADOQuery consumption(dmConnect->ADOConnection.get());
    consumption.Name = QStringLiteral("consumption");
    consumption.SQL.SetText(QStringLiteral("select * from QiTaShouFei"));
    for (TDataSet *ds : std::initializer_list<TDataSet *>{dmtolq->tbzhusudengji.get(), dmtolq->tblvkejiezhangjilu.get(),
                                                          &consumption}) {
        // Opening proves that the statement fits the tables; closing at once leaves the module's
        // data sets as they were found.
        EXPECT_NO_THROW(ds->Open()) << ds->Name.toStdString();
        ds->Close();
    }
}

TEST_P(DbHotelModule, StayDisplayHandlersShowRentStylesDaysAndGuestKinds)
{
    InsertRoom("101");
    InsertRoom("102");
    StayRow a;
    InsertStay(a);
    StayRow b;
    b.djlsh = 2;
    b.room = "102";
    InsertStay(b);
    // The rent style decides the unit of zsDays: 1.5 with style 0 reads as days, 3 with style 1 as
    // hours. Guest kind 7 has no name and must show as blank.
    Exec("update RuZhuDengJi set RentStyle = 0, zsDays = 1.5, GuestKind = 1 where djlsh = 1");
    Exec("update RuZhuDengJi set RentStyle = 1, zsDays = 3, GuestKind = 7 where djlsh = 2");
    auto q = Open("select * from RuZhuDengJi order by djlsh");
    AttachGetText(q->FieldByName("RentStyle"), hoteltext::RentStyleGetText);
    AttachGetText(q->FieldByName("zsDays"), hoteltext::StayDaysGetText);
    AttachGetText(q->FieldByName("GuestKind"), hoteltext::GuestKindGetText);
    SetHourRentCaptions(q.get());
    EXPECT_EQ(q->FieldByName("sdPrice")->DisplayLabel(), QStringLiteral("钟点房价设置|首段价格"));
    AttachSetText(q->FieldByName("GuestKind"), hoteltext::GuestKindSetText);
    EXPECT_EQ(q->FieldByName("RentStyle")->DisplayText(), QStringLiteral("全日租"));
    EXPECT_EQ(q->FieldByName("zsDays")->DisplayText(), QStringLiteral("1.5天"));
    // Text is what an editor would start with, DisplayText what is shown; the handler fills only
    // the latter, so the unit never gets into an editor.
    EXPECT_TRUE(q->FieldByName("zsDays")->Text().isEmpty());
    EXPECT_EQ(q->FieldByName("GuestKind")->DisplayText(), QStringLiteral("华侨"));
    q->Next();
    EXPECT_EQ(q->FieldByName("RentStyle")->DisplayText(), QStringLiteral("钟点房"));
    EXPECT_EQ(q->FieldByName("zsDays")->DisplayText(), QStringLiteral("3小时"));
    EXPECT_TRUE(q->FieldByName("GuestKind")->DisplayText().isEmpty());

    struct Typed {
        const char *text;
        int kind;
    };
    // The query stands on the second row, whose kind is 7, so the 0 expected for an unknown name
    // is a value the handler wrote and not one left over. Cancel brings the 7 back before the next
    // name is tried.
    for (const Typed &t : {Typed{"华侨", 1}, Typed{"外国旅客", 2}, Typed{"国内旅客", 0}, Typed{"火星人", 0}}) {
        q->Edit();
        q->FieldByName("GuestKind")->SetText(QString::fromUtf8(t.text));
        EXPECT_EQ(q->FieldByName("GuestKind")->AsInteger(), t.kind) << t.text;
        q->Cancel();
    }
    Exec("update RuZhuDengJi set zsDays = 0");
    // The update went past the query, so it is reopened to see the zeros, and the handler is
    // attached again.
    q->Close();
    q->Open();
    AttachGetText(q->FieldByName("zsDays"), hoteltext::StayDaysGetText);
    EXPECT_TRUE(q->FieldByName("zsDays")->DisplayText().isEmpty());
    q->Close();
    // Without a row the text must be blank; a missing value taken as 0 would show the name of the
    // full-day style instead.
    q->SQL.SetText("select * from RuZhuDengJi where djlsh < 0");
    q->Open();
    AttachGetText(q->FieldByName("RentStyle"), hoteltext::RentStyleGetText);
    EXPECT_TRUE(q->FieldByName("RentStyle")->DisplayText().isEmpty());
}

TEST_P(DbHotelModule, RoomStatesShowByNameAndCannotBeTyped)
{
    InsertRoom("101", "标准间", 180, 3);
    auto q = Open("select * from FangJianSheZhi");
    AttachGetText(q->FieldByName("RoomState"), hoteltext::RoomStateGetText);
    AttachSetText(q->FieldByName("RoomState"), hoteltext::RoomStateSetText);
    EXPECT_EQ(q->FieldByName("RoomState")->DisplayText(), QStringLiteral("维修"));
    EXPECT_TRUE(q->FieldByName("RoomState")->Text().isEmpty());
    q->Edit();
    // The typed 1 would be a valid number for the field, but the handler drops it, so the post
    // leaves the stored 3 as it was.
    q->FieldByName("RoomState")->SetText(QStringLiteral("1"));
    q->Post();
    EXPECT_EQ(Int("select RoomState from FangJianSheZhi"), 3);
}

TEST_P(DbHotelModule, LockMarksRewardStatesAndSilentFlags)
{
    Exec("insert into YuDingRoom (ydNumber, RoomNum, BookStyle) values (1, '101', 0)");
    Exec("insert into YuDingRoom (ydNumber, RoomNum, BookStyle) values (1, '102', 1)");
    Exec("insert into YuDingRoom (ydNumber, RoomNum, BookStyle) values (1, '103', 2)");
    // Ordering by Id keeps the order of the inserts, so the marks line up with styles 0, 1 and 2.
    auto rooms = Open("select * from YuDingRoom order by Id");
    AttachGetText(rooms->FieldByName("BookStyle"), hoteltext::LockMarkGetText);
    QStringList marks;
    for (rooms->First(); !rooms->Eof(); rooms->Next())
        marks << rooms->FieldByName("BookStyle")->DisplayText();
    EXPECT_EQ(marks, QStringList({"", "×", "√"}));

    Exec("insert into RewardJiLu (djlsh, Rewarder, RewardState) values (1, '王五', 2)");
    Exec("insert into RewardJiLu (djlsh, Rewarder, RewardState) values (2, '王五', 7)");
    auto claims = Open("select * from RewardJiLu order by Id");
    TField *state = claims->FieldByName("RewardState");
    AttachGetText(state, hoteltext::RewardStateGetText);
    EXPECT_EQ(state->DisplayText(), QStringLiteral("审核已通过"));
    // Unlike the stay days, this handler gives the editor the raw number.
    EXPECT_EQ(state->Text(), QStringLiteral("2"));
    // The field holds a number but shows words, so it is aligned to the left.
    EXPECT_EQ(state->Alignment(), taLeftJustify);
    claims->Next();
    // The field pointer follows the cursor: after Next it reads the second claim, whose state 7
    // has no name.
    EXPECT_EQ(state->DisplayText(), QStringLiteral("未知状态"));

    Exec("insert into JzStyle (JzStyle, BZeroYingBu) values ('挂帐', true)");
    auto styles = Open("select * from JzStyle");
    SetJzStyleCaptions(styles.get());
    EXPECT_EQ(styles->FieldByName("BZeroYingBu")->DisplayLabel(), QStringLiteral("结帐时须结清帐款"));
    // The row holds true, yet the field shows no text for it.
    EXPECT_TRUE(styles->FieldByName("BZeroYingBu")->DisplayText().isEmpty());
}

TEST_P(DbHotelModule, RoomStatisticsCountsShowBlankForZero)
{
    TTmpTableMgr tables;
    // The name is chosen by CreateTempTable, so it is joined into the statements instead of being
    // written out.
    const QString work = tables.CreateTempTable("RoomStateTongJi");
    Exec("insert into " + work + " (kfDengJi, RoomCnt, ZaiZhuCnt) values ('标准间', 3, 0)");
    TADOQuery q(dmConnect->ADOConnection.get());
    q.AfterOpen = [](TDataSet *ds) { SetRoomStatisticsTexts(ds); };
    q.SQL.SetText("select * from " + work + " order by kfDengJi");
    q.Open();
    EXPECT_EQ(q.FieldByName("RoomCnt")->DisplayText(), QStringLiteral("3"));
    EXPECT_TRUE(q.FieldByName("ZaiZhuCnt")->DisplayText().isEmpty());
    // This count is not part of the insert at all and must show as blank just like the stored
    // zero.
    EXPECT_TRUE(q.FieldByName("TodayYdArrivedCnt")->DisplayText().isEmpty());
    q.Close();
}

TEST_P(DbHotelModule, ATeamRowThatCannotBePostedStopsTheClose)
{
    TADOQuery &teams = *dmtolq->tbtuanduihuiyidengji;
    teams.Open();
    teams.Append();
    teams.FieldByName("JDDX")->SetAsString("会议A"); // no team number: the key refuses it
    // Close first tries to post the pending row. The refusal reaches the caller and the data set
    // stays open with the row still pending, so only Cancel makes the second Close work.
    EXPECT_ANY_THROW(teams.Close());
    EXPECT_TRUE(teams.Active());
    teams.Cancel();
    teams.Close();
}

TEST_P(DbHotelModule, BoardColoursKeepTheirDefaultsUntilSavedAndReadBackByState)
{
    TFangTaiColor &colours = dmtolq->FangTaiColor();
    EXPECT_EQ(colours.GetStateColor(3), clYellow); // repair
    EXPECT_EQ(colours.GetStateColor(5), clGreen);  // waiting for cleaning
    EXPECT_EQ(colours.GetStateColor(0), static_cast<TColor>(0xF0CAA6));
    EXPECT_EQ(colours.GetStateFontColor(5), clInfoBk);
    EXPECT_EQ(colours.GetStateFont(1).FaceName(), QStringLiteral("宋体"));
    EXPECT_EQ(colours.GetStateFont(1).lfHeight, -12);
    EXPECT_EQ(colours.GetStateFont(1).lfCharSet, 134);
    // States just outside the range, 6 and -1, are refused with an exception instead of getting
    // some default colour.
    EXPECT_THROW(colours.GetStateColor(6), Exception);
    EXPECT_THROW(colours.GetStateFontColor(-1), Exception);
    // Reading the defaults must not write a row; that is left to Save.
    EXPECT_EQ(Count("FangTaiColor"), 0);

    colours.RepairColor = clRed;
    colours.WaitCleanFontColor = clNavy;
    TLogFontW bold;
    FontToLogFont(QFont(QStringLiteral("黑体"), 12, QFont::Bold), bold);
    colours.SanKeFont = bold;
    colours.Save();
    // The second Save has to update the row of the first one, so the table still holds exactly
    // one.
    colours.Save();
    EXPECT_EQ(Count("FangTaiColor"), 1);

    // A new object reads the saved row while it is constructed, so these checks see the table and
    // not the values held in colours.
    TFangTaiColor reread;
    EXPECT_EQ(reread.GetStateColor(3), clRed);
    EXPECT_EQ(reread.GetStateFontColor(5), clNavy);
    EXPECT_EQ(reread.SanKeFont.FaceName(), QStringLiteral("黑体"));
    // 700 is the LOGFONT weight for bold, which the bold QFont above was converted to.
    EXPECT_EQ(reread.SanKeFont.lfWeight, 700);
    EXPECT_FALSE(reread.ClockGlyph.isNull());

    // A row whose font colours are null keeps the default font colours.
    Exec("update FangTaiColor set EmptyFontColor = null, SanKeFontColor = 255");
    TFangTaiColor partial;
    EXPECT_EQ(partial.SanKeFontColor, clNavy);
    EXPECT_EQ(partial.RepairColor, clRed);
}

TEST_P(DbHotelModule, ResettingTheRegistrationSerialsEmptiesTheRegistrationTablesOnly)
{
    InsertRoom("101");
    StayRow s;
    s.djlsh = 40;
    // The table name sends the stay to the settled stays instead of the current ones, so the reset
    // is tested on both kinds of rows together with the settled team and the consumption.
    InsertStay(s, "LvKeJieZhangJiLu");
    InsertTeam(3, "会议A", "TuanDuiHuiYiJieZhangJiLu");
    Exec("insert into QiTaShouFei (djlsh, xfMingCheng, xfMoney) values (40, '洗衣', 10)");
    Exec("insert into YuDingInfo (ydNumber, JDDX) values (4, '预订甲')");
    Exec("insert into JzStyle (JzStyle) values ('现金')");
    // Draws one serial so that the counter has moved; the 1 expected after the reset then means
    // that it started over. Serials are drawn inside a transaction here and below.
    QvTransaction([&] { NextHotelSerial(THotelSerial::Djlsh); });

    ResetRegistrationSerials();
    for (const char *table : {"RuZhuDengJi", "LvKeJieZhangJiLu", "QiTaShouFei", "TuanDuiHuiYiJieZhangJiLu", "YaJinJiLu",
                              "LvKePhoto", "HuanFangJiLu", "FuKuanJiLu", "AgreeReward", "RewardJiLu"})
        EXPECT_EQ(Count(table), 0) << table;
    // Rooms, bookings and settlement styles are not registrations and keep their row.
    EXPECT_EQ(Count("FangJianSheZhi"), 1);
    EXPECT_EQ(Count("YuDingInfo"), 1);
    EXPECT_EQ(Count("JzStyle"), 1);
    int djlsh = 0, team = 0;
    QvTransaction([&] {
        djlsh = NextHotelSerial(THotelSerial::Djlsh);
        team = NextHotelSerial(THotelSerial::TeamId);
    });
    EXPECT_EQ(djlsh, 1);
    EXPECT_EQ(team, 1);
}

TEST_P(DbHotelModule, AResetThatFailsLeavesEveryTableAsItWas)
{
    StayRow s;
    s.djlsh = 40;
    InsertStay(s, "LvKeJieZhangJiLu");
    Exec("insert into QiTaShouFei (djlsh, xfMingCheng, xfMoney) values (40, '洗衣', 10)");
    // The script of the last table is missing: the reset fails after ten tables were re-created.
    ResourceCopy copy;
    // Each database has its own script folder, and the script has to be removed from the one in
    // use.
    const QString dialect = Pg() ? "postgres" : "sqlite";
    ASSERT_TRUE(QFile::remove(copy.Path() + "ScriptData/" + dialect + "/RewardJiLu.sql"));
    try {
        ResetRegistrationSerials();
        FAIL() << "the reset went through";
    } catch (const Exception &e) {
        // Only the ending is compared, because the text before it depends on the error that
        // stopped the reset.
        EXPECT_TRUE(e.Message().endsWith(QStringLiteral("\r\n\r\n请稍后重试..."))) << e.Message().toStdString();
    }
    // The rows are back although their tables had already been made anew, so the reset is undone
    // as a whole, and the table whose script is missing still exists too.
    EXPECT_EQ(Count("LvKeJieZhangJiLu"), 1);
    EXPECT_EQ(Count("QiTaShouFei"), 1);
    EXPECT_TRUE(dmConnect->TableExists("RewardJiLu"));
}

TEST_P(DbHotelModule, SettlementAndDepositStylesAreListedInTheirOrderAndChecked)
{
    TqvStrItems<TJzStyle> list;
    Exec("drop table JzStyle");
    FillJzStyles(list); // the table is made when missing
    EXPECT_EQ(list.Count(), 0);
    EXPECT_TRUE(dmConnect->TableExists("JzStyle"));

    auto q = Open("select * from JzStyle order by Id");
    // The check runs before each post. When it throws, the row stays in edit or insert state, and
    // the steps below correct that same row.
    q->BeforePost = [](TDataSet *ds) { ValidateJzStyle(ds); };
    for (const char *name : {"现金", "挂帐", "信用卡"}) {
        q->Append();
        q->FieldByName("JzStyle")->SetAsString(QString::fromUtf8(name));
        q->Post();
    }
    // The flag was never set here, so the true comes from the defaults of a new row.
    EXPECT_TRUE(q->FieldByName("BZeroYingBu")->AsBoolean()); // a new style must be settled
    q->Append();
    // Spaces around the name are dropped before it is compared, so this counts as a duplicate, and
    // the message quotes the name without them.
    q->FieldByName("JzStyle")->SetAsString(QStringLiteral(" 挂帐 "));
    try {
        q->Post();
        FAIL();
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("\"结帐方式\" 挂帐 已经存在。"));
    }
    // Still the refused row: a name made of blanks is empty once trimmed and is refused as well.
    q->FieldByName("JzStyle")->SetAsString(QStringLiteral("  "));
    EXPECT_THROW(q->Post(), Exception);
    q->Cancel();
    ASSERT_TRUE(q->Locate("JzStyle", QStringLiteral("挂帐")));
    q->Edit();
    // The name stays the same, so the search for duplicates must not find the row being edited.
    q->FieldByName("BZeroYingBu")->SetAsBoolean(false); // the flag alone
    q->Post();
    q->Edit();
    // Taking the name of another row is refused, while a name that is free can then be posted from
    // the same edit.
    q->FieldByName("JzStyle")->SetAsString(QStringLiteral("现金"));
    EXPECT_THROW(q->Post(), Exception);
    q->FieldByName("JzStyle")->SetAsString(QStringLiteral("月结"));
    q->Post();
    q->Close();
    // Filling the list again replaces its content. The renamed style keeps its Id and so its place
    // at index 1, together with the flag that was cleared.
    FillJzStyles(list);
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list.GetList().Strings(0), QStringLiteral("现金"));
    EXPECT_EQ(list.GetItem(1)->JzStyle, QStringLiteral("月结"));
    EXPECT_FALSE(list.GetItem(1)->BZeroYingBu);
    EXPECT_EQ(list.GetList().Strings(2), QStringLiteral("信用卡"));

    TqvStrItems<TYaJinStyle> deposits;
    Exec("drop table YaJinStyle");
    // Like the settlement styles, the dropped table is made again by loading, and the list comes
    // back empty.
    LoadYaJinStyles(deposits);
    EXPECT_EQ(deposits.Count(), 0);
    auto ys = Open("select * from YaJinStyle order by Id");
    TYaJinStyle style;
    style.SetYaJinStyleCaptions(ys.get());
    // The handler holds a reference to style, so style has to live as long as ys may still post.
    ys->BeforePost = [&style](TDataSet *ds) { style.Validate(ds); };
    ys->Append();
    ys->FieldByName("PayStyle")->SetAsString("退押金");
    // Mode 2 is refused with a message of its own; the row stays pending, so setting the mode to 1
    // and posting again is enough.
    ys->FieldByName("YaJinOpMode")->SetAsInteger(2);
    try {
        ys->Post();
        FAIL();
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("\"押金累计模式(相加或相减)\" 无效，请重新选择。"));
    }
    ys->FieldByName("YaJinOpMode")->SetAsInteger(1);
    ys->Post();
    EXPECT_EQ(ys->FieldByName("YaJinOpMode")->DisplayText(), QStringLiteral("相减项(负数)"));
    ys->Append();
    ys->FieldByName("PayStyle")->SetAsString(" ");
    EXPECT_THROW(ys->Post(), Exception);
    // Drops the row with the blank name, which Close would otherwise try to post; one style is
    // then left to load.
    ys->Cancel();
    ys->Close();
    LoadYaJinStyles(deposits);
    ASSERT_EQ(deposits.Count(), 1);
    EXPECT_EQ(deposits.GetItem(0)->YaJinOpMode, 1);
}

VEXO_HOTEL_DB_SUITE(DbHotelModule);
