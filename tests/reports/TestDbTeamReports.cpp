// The team record reports over a team checked in, settled and partly checked out through the hotel model:
// the check-out statement prints the team's stored totals, its room counts and, when asked for, one block
// per checked-out room (none when the answer is No); a fully checked-out team has no in-house count; the
// module's checked-out data sets stay as the caller left them (the statement reads its own); a long memo wraps within
// the paper, also after a paper change; the registration record prints the desk's current team with one line per room.
#include "hotel/UTeamTotals.h"
#include "hotel/Udmtolq.h"
#include "platform/db/UADODataSet.h"
#include "platform/db/UDbFormat.h"
#include "reports/UpGuoNeiLvKeXinXi.h"
#include "reports/UpfrmPreview.h"
#include "reports/UpfrmTuanDuiDengJiJiLu.h"
#include "reports/UpfrmTuanDuiJieZhangJiLu.h"
#include "reports/UqvReportExport.h"
#include "reports/Uqvreportmgr.h"
#include "tests/reports/ReportStayDbTest.h"
#include "tests/reports/ReportTestSupport.h"
#include "tests/support/ModalSteps.h"

#include <QApplication>
#include <QRegularExpression>
#include <QTextDocument>
#include <QTimer>

namespace {

using rpttest::NoSpace;

using rpttest::BlankMoney;

// SeedTeam takes a team through the hotel model itself, from check-in to check-out, so the reports
// read rows as the program writes them. The tests then compare the print with the totals the model
// returned or with amounts known from the seed.
class TeamReports : public ReportStayDbTest {
protected:
    void SetUp() override
    {
        ReportStayDbTest::SetUp();
        // The base SetUp can skip or fail without ending this function, and SetPolicy should not
        // run after that.
        if (IsSkipped() || HasFailure())
            return;
        SetPolicy();
    }

    // Team 7 "华东旅游团" with rooms 201, 202 and 203 checked in on 2024-05-01 14:00, consumption of 201,
    // a call of 202 and a team deposit of 1000, settled at 2024-05-02 11:00; `out` rooms checked out.
    TTuanDuiInfo SeedTeam(const QStringList &out, const QString &memo = QStringLiteral("需要会议室一间"))
    {
        // The order matters: the team's row comes first, then the rooms and charges that refer to
        // it, then the settlement that adds them up, and the check-out last.
        InsertTeam(7, QStringLiteral("华东旅游团"));
        TqvSqlParams p;
        p.Add("m", memo, ftString).Add("d", At("2024-05-01 13:00:00"), ftDateTime);
        p.Add("l", At("2024-05-03 12:00:00"), ftDateTime);
        Exec("update TuanDuiHuiYiDengJi set strMemo = :m, djTime = :d, LeaveDate = :l, lxDanWei = '杭州旅行社', "
             "lxRen = '陈导游', lxPhone = '0571-87654321', FromWhere = '杭州', ToWhere = '黄山', RenShu = 6, "
             "AgreementCode = 'VIP01', SalesMan = '小王', jzFuZeRen = '陈导游', JieDaiRen = '前台甲' where "
             "Tuandui_id = 7",
             p);
        // All three rooms are checked in at the same time, so the team has three rooms however
        // many of them are checked out later.
        for (const char *room : {"201", "202", "203"}) {
            InsertRoom(QString::fromLatin1(room));
            TRoomOption stay = NewStay(QString::fromLatin1(room), At("2024-05-01 14:00:00"), 7);
            stay.JDDX = QStringLiteral("华东旅游团");
            CheckIn(stay);
            // The consumption is booked on the serial number of the stay, so it can only be
            // inserted after the check-in.
            if (QByteArray(room) == "201")
                InsertConsumption(stay.djlsh, 88, At("2024-05-01 19:00:00"), 7);
        }
        InsertCall("gnhd", "202", At("2024-05-01 20:30:00"), 6.5);
        // Serial number 0 together with team 7 makes this a deposit of the team and not of one
        // room.
        InsertDeposit(0, 1000, 7);
        TTuanDuiInfo team;
        // The team is loaded after the charges and the deposit have been stored.
        EXPECT_TRUE(team.LoadByTeamId(7, "TuanDuiHuiYiDengJi"));
        // The totals are worked out as of 11:00 on the day after arrival. From the seed they have
        // to contain 88 of consumption, 6.5 for the call and 1000 of deposit.
        QvTransaction([&] { RecomputeTeam(team, At("2024-05-02 11:00:00"), true, false); });
        TqvStrItems<TRoomOption> rooms;
        for (const QString &room : out) {
            TRoomOption s;
            // The stay is read from the table of guests in house, so this has to happen before the
            // check-out. Afterwards the tests find the room in LvKeJieZhangJiLu.
            EXPECT_TRUE(s.LoadByRoomNum(room, "RuZhuDengJi"));
            s.jzYuan = QStringLiteral("收银员");
            s.jzStyle = QStringLiteral("现金");
            rooms.Add(room, s);
        }
        // The team has a payment style of its own next to that of its rooms, and the statement
        // prints it in the team's part.
        team.jzStyle = QStringLiteral("现金");
        team.CheckOutRooms(rooms);
        // The returned object carries the settled totals, which lets a test compare the printed
        // amounts without reading them back.
        return team;
    }

    QString Pdf(TqvReport &report, const QString &name)
    {
        const QString file = dir.filePath(name + QStringLiteral(".pdf"));
        ExportReportToPdf(report, file);
        // The suffix keeps the images of the two backends apart.
        rpttest::PdfToPng(file, QStringLiteral("rpt-") + name +
                                    (GetParam() == CoreBackend::Sqlite ? QString() : QStringLiteral("-pg")));
        return file;
    }
    QTemporaryDir dir;
};

} // namespace

TEST_P(TeamReports, TheCheckOutStatementPrintsTheTeamTotalsAndItsCheckedOutRooms)
{
    RPT_REQUIRE_TOOL("pdftotext");
    const TTuanDuiInfo team = SeedTeam({QStringLiteral("201"), QStringLiteral("202")});
    // The room charge depends on the price policy, so it is only required to be above zero. The
    // other amounts come straight from the seed and are checked exactly.
    ASSERT_GT(team.zsFei, 0);
    ASSERT_DOUBLE_EQ(team.qtFei, 88);
    ASSERT_DOUBLE_EQ(team.dhFei, 6.5);
    ASSERT_DOUBLE_EQ(team.YaJin, 1000);
    ASSERT_DOUBLE_EQ(team.jzMoney, team.zsFei + team.dhFei + team.hfFei + team.qtFei);

    const int id = 7;
    // The answer has to be ready before the next line, because the constructor itself asks whether
    // the rooms are to be shown.
    Prompt().answers = {true};
    TpfrmTuanDuiJieZhangJiLu statement(nullptr, &id);
    ASSERT_EQ(Prompt().questions.size(), 1u);
    EXPECT_EQ(Prompt().questions[0], QStringLiteral("是否在团队结帐记录中显示结帐房间明细？"));
    EXPECT_TRUE(statement.ShowRooms);
    EXPECT_EQ(statement.ReportTitle, QStringLiteral("团队结帐记录"));
    // Three rooms in all, 201 and 202 checked out, 203 still in house. The counts are kept as
    // text, so that a zero can be empty.
    EXPECT_EQ(statement.RoomCnt, QStringLiteral("3"));
    EXPECT_EQ(statement.JzCnt, QStringLiteral("2"));
    EXPECT_EQ(statement.ZzCnt, QStringLiteral("1"));
    const QMarginsF m = statement.page.margins(QPageLayout::Millimeter);
    EXPECT_NEAR(m.left(), 10, 0.01);
    EXPECT_NEAR(m.bottom(), 15, 0.01);

    // The expected texts join a caption with its value and often with the next caption, so a value
    // printed in the wrong place does not match.
    const QString flat = NoSpace(rpttest::PdfText(Pdf(statement, QStringLiteral("team-statement"))));
    for (const QString &text :
         {QStringLiteral("团队结帐记录团队编号：7"),
          QStringLiteral("接待对象华东旅游团登记时间2024-05-0113:00:00"),
          QStringLiteral("预计离店2024-05-0312:00:00"),
          QStringLiteral("房间数3已结帐数2未结帐数1"),
          QStringLiteral("联系单位杭州旅行社联系人陈导游电话号码0571-87654321"),
          QStringLiteral("何处来杭州何处去黄山人数6"),
          QStringLiteral("会员-协议VIP"),
          QStringLiteral("结帐单位团队"),
          QStringLiteral("销售员小王结帐方式现金"),
          QStringLiteral("团队负责人或结帐人陈导游"),
          QStringLiteral("总台接待人前台甲"),
          QStringLiteral("借贷"),
          QStringLiteral("住宿费合计") + BlankMoney(team.zsFei) + QStringLiteral("押金合计") + BlankMoney(team.YaJin),
          QStringLiteral("电话费合计") + BlankMoney(team.dhFei),
          QStringLiteral("其它收费合计") + BlankMoney(team.qtFei),
          QStringLiteral("结帐金额合计") + BlankMoney(team.jzMoney),
          QStringLiteral("应补金额合计") + BlankMoney(team.YingBu),
          QStringLiteral("团队备注需要会议室一间"),
          QStringLiteral("制表:系统管理员"),
          QStringLiteral("团队结帐人签名:")})
        EXPECT_TRUE(flat.contains(NoSpace(text))) << text.toStdString() << "\n" << flat.toStdString();
    // No rebate: its caption prints empty.
    EXPECT_FALSE(flat.contains(QStringLiteral("已审核返点金额")));
    // One block per checked-out room, in serial order, money under the room mask (a zero as ￥0.00).
    EXPECT_EQ(statement.DetailCount(), 2);
    // Each room block has this caption once, so counting it gives the number of blocks on paper,
    // which must agree with DetailCount.
    EXPECT_EQ(flat.count(QStringLiteral("流水号:")), 2);
    EXPECT_LT(flat.indexOf(QStringLiteral("房间号:201")), flat.indexOf(QStringLiteral("房间号:202")));
    EXPECT_FALSE(flat.contains(QStringLiteral("房间号:203")));
    // Room 201 is read back from the table of checked-out stays to get its own room charge, which
    // the team's total does not show.
    TRoomOption r201;
    r201.LoadByRoomNum(QStringLiteral("201"), "LvKeJieZhangJiLu");
    // The 88 was booked on room 201, so it must appear in a room block as well as in the team's
    // total.
    EXPECT_TRUE(flat.contains(NoSpace(QStringLiteral("其它收费:￥88.00"))));
    EXPECT_TRUE(flat.contains(NoSpace(QStringLiteral("换房费:￥0.00"))));
    EXPECT_TRUE(flat.contains(
        NoSpace(QStringLiteral("住宿费:") + dbfmt::FormatFloat(QStringLiteral("￥##########0.00"), r201.zsFei))));
    EXPECT_TRUE(flat.contains(QStringLiteral("结帐操作员:收银员")));
    EXPECT_TRUE(flat.contains(NoSpace(QStringLiteral("房价:￥180.00"))));
}

TEST_P(TeamReports, AnsweringNoPrintsTheTeamWithoutRoomsAndAFullyCheckedOutTeamHasNoInHouseCount)
{
    RPT_REQUIRE_TOOL("pdftotext");
    SeedTeam({QStringLiteral("201"), QStringLiteral("202"), QStringLiteral("203")});
    // A fully checked-out team has its row in the table of settled teams. The rebate is set there
    // directly, after the check-out has written the row.
    Exec("update TuanDuiHuiYiJieZhangJiLu set AgreeReward = 50 where Tuandui_id = 7");
    const int id = 7;
    // With this answer the statement has to leave out the room blocks, although three rooms could
    // be listed.
    Prompt().answers = {false};
    TpfrmTuanDuiJieZhangJiLu statement(nullptr, &id);
    EXPECT_FALSE(statement.ShowRooms);
    EXPECT_EQ(statement.RoomCnt, QStringLiteral("3"));
    EXPECT_EQ(statement.JzCnt, QStringLiteral("3"));
    // Three rooms less three checked out leaves zero, which is kept as an empty text.
    EXPECT_EQ(statement.ZzCnt, QString());
    const QString flat = NoSpace(rpttest::PdfText(Pdf(statement, QStringLiteral("team-statement-norooms"))));
    // The caption of the in-house count is followed at once by the next caption, so no number was
    // printed between them.
    EXPECT_TRUE(flat.contains(NoSpace(QStringLiteral("房间数3已结帐数3未结帐数联系单位"))));
    EXPECT_TRUE(flat.contains(NoSpace(QStringLiteral("结帐金额合计"))));
    EXPECT_TRUE(flat.contains(NoSpace(QStringLiteral("团队备注需要会议室一间"))));
    EXPECT_FALSE(flat.contains(QStringLiteral("流水号:")));
    // With a rebate of 50 both caption and amount print. The test before has none and expects the
    // caption to be missing.
    EXPECT_TRUE(flat.contains(NoSpace(QStringLiteral("已审核返点金额￥50.00")))) << flat.toStdString();
    EXPECT_EQ(statement.PageCount(), 1);
}

TEST_P(TeamReports, TheStatementLeavesTheModulesCheckedOutDataSetsAsTheyWere)
{
    SeedTeam({QStringLiteral("201"), QStringLiteral("202")});
    // These two data sets belong to the hotel module and are shared with its windows. The
    // statement must not reopen, filter or move them.
    TADOQuery *teams = hotelModule->tbtuanduijiezhangjilu.get();
    TADOQuery *stays = hotelModule->tblvkejiezhangjilu.get();
    // What a window sees of a module data set: open or not, statement, filter, position and current row.
    const auto state = [](TADOQuery *q) {
        QString s = QStringLiteral("open=%1 sql=[%2] filtered=%3 filter=[%4]")
                        .arg(q->Active())
                        .arg(q->SQL.Text())
                        .arg(q->Filtered())
                        .arg(q->Filter());
        // Position and row are only asked for when the data set is open. An open but empty one
        // gives an empty row text.
        if (q->Active())
            s += QStringLiteral(" at=%1/%2 row=%3")
                     .arg(q->RecNo())
                     .arg(q->RecordCount())
                     .arg(q->IsEmpty() ? QString() : q->Fields()[0]->AsString());
        return s.toStdString();
    };
    // Each case has a step that brings the two data sets into a certain state before the statement
    // is made.
    struct Case {
        const char *name;
        std::function<void()> arrange;
    };
    const Case cases[] = {
        {"both closed",
         [&] {
             teams->Close();
             stays->Close();
         }},
        {"both open on another window's rows",
         [&] {
             teams->Close();
             // This data set ends up open without a row, so a statement that took its team from
             // here would find nothing.
             teams->SQL.SetText(QStringLiteral("select * from TuanDuiHuiYiJieZhangJiLu where Tuandui_id = :t"));
             teams->Parameters.ParamByName(QStringLiteral("t"))->SetAsInteger(8); // no such team
             teams->Open();
             stays->Close();
             // Sorted backwards, with 202 filtered out and standing on the last row. Of the two
             // rooms checked out only 201 is visible, so a statement reading these rows would show
             // one block and not two.
             stays->SQL.SetText(QStringLiteral("select * from LvKeJieZhangJiLu order by RoomNum desc"));
             stays->SetFilter(QStringLiteral("RoomNum <> '202'"));
             stays->SetFiltered(true);
             stays->Open();
             stays->Last();
         }},
    };
    const int id = 7;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        // The snapshot is taken after the arranging step and before the statement exists, so any
        // difference later comes from the statement.
        const std::string teamsBefore = state(teams), staysBefore = state(stays);
        {
            Prompt().answers = {true};
            TpfrmTuanDuiJieZhangJiLu statement(nullptr, &id);
            // Laying out runs through all the detail rows, which is when a shared data set would
            // be moved.
            statement.LayoutAll();
            // Its own rows, whatever the module's data sets hold.
            EXPECT_EQ(statement.DetailCount(), 2);
            EXPECT_EQ(state(teams), teamsBefore);
            EXPECT_EQ(state(stays), staysBefore);
        }
        // Checked once more after the statement has been destroyed, because its clean-up must not
        // touch the module either.
        EXPECT_EQ(state(teams), teamsBefore);
        EXPECT_EQ(state(stays), staysBefore);

        // Through the preview: while it shows and after it was closed.
        bool seen = false;
        // The step has to be registered before the preview is opened below. It checks the data
        // sets while the window shows, then closes it.
        vexotest::OnNextWindowWhere([](QWidget *w) { return qobject_cast<Tpfrmpreview *>(w) != nullptr; },
                                    [&](QWidget *w) {
                                        auto *p = qobject_cast<Tpfrmpreview *>(w);
                                        seen =
                                            p->Report() && p->Report()->ReportTitle == QStringLiteral("团队结帐记录");
                                        // Finishes the pages still to be generated, so the detail
                                        // count and the states are checked after all rows have
                                        // been read.
                                        p->FinishLayout();
                                        EXPECT_EQ(p->Report()->DetailCount(), 2);
                                        EXPECT_EQ(state(teams), teamsBefore);
                                        EXPECT_EQ(state(stays), staysBefore);
                                        p->close();
                                    });
        // A second statement is made, so its question about the rooms needs an answer again.
        Prompt().answers = {true};
        PreviewTuanDuiJieZhangJiLu(nullptr, &id);
        // Without this a preview that never opened would pass, since the checks inside the step
        // would simply not have run.
        EXPECT_TRUE(seen);
        EXPECT_EQ(state(teams), teamsBefore);
        EXPECT_EQ(state(stays), staysBefore);
    }
}

TEST_P(TeamReports, ALongMemoWrapsWithinThePaperAlsoAfterAPaperChange)
{
    QString memo;
    // Forty sentences in one line without breaks, far more than the paper's width holds.
    for (int i = 1; i <= 40; ++i)
        memo += QStringLiteral("第%1项安排：早餐七点，会议室九点开放。").arg(i);
    SeedTeam({QStringLiteral("201")}, memo);
    const int id = 7;
    TpfrmTuanDuiJieZhangJiLu statement(nullptr, &id);
    // The memo sits in a child band, so the search goes one level below the report's bands. It is
    // looked up anew each time, as the layout is made twice in this test.
    auto memoBand = [&]() -> const TqvRptBand * {
        for (const TqvRptBand &b : statement.bands)
            for (const TqvRptBand &c : b.children)
                if (c.name == QStringLiteral("ChildBandMemo"))
                    return &c;
        return nullptr;
    };
    statement.LayoutAll();
    // Stops here when the band is missing, since the lines below follow the pointer.
    ASSERT_NE(memoBand(), nullptr);
    // 190 mm between the margins, less the memo's indent, in layout units of 0.1 mm.
    EXPECT_NEAR(memoBand()->richText->textWidth(), (190 - 5) * 10, 1);
    // In units of 0.1 mm this is more than 30 mm of height, which a single line would not reach.
    EXPECT_GT(memoBand()->richText->size().height(), 300); // many lines

    // The paper is narrowed to 150 mm. With 10 mm of margin on either side 130 mm remain, and 125
    // mm for the memo after its indent.
    g_ReportMgr.paper.width = 150;
    g_ReportMgr.SavePaper(QMargins());
    // The preview hook is called by hand to pass on the new paper. The pages already laid out
    // still have the old width, so they are dropped and made again.
    statement.OnPreview(statement);
    statement.ResetLayout();
    statement.LayoutAll();
    EXPECT_NEAR(statement.PageSizeMm().width(), 150, 0.01);
    EXPECT_NEAR(memoBand()->richText->textWidth(), (130 - 5) * 10, 1);
    // The items of the bands must have shrunk with the paper too. Their right edges are in
    // millimetres, with a small allowance for rounding.
    for (const TqvRptBand &b : statement.bands)
        for (const TqvRptItem &it : b.items)
            EXPECT_LE(it.rect.right(), 130 + 0.01) << b.name.toStdString();
}

TEST_P(TeamReports, TheRegistrationRecordPrintsTheDesksCurrentTeamAndItsRooms)
{
    RPT_REQUIRE_TOOL("pdftotext");
    // One room is checked out, so the record has to count three rooms but list the two still in
    // house.
    SeedTeam({QStringLiteral("203")});
    // The desk's team page: the team row, and its rooms as the detail of that row.
    TADOQuery *teams = hotelModule->tbtuanduihuiyidengji.get();
    teams->Close();
    teams->SQL.SetText(QStringLiteral("select * from TuanDuiHuiYiDengJi order by Tuandui_id"));
    teams->Open();
    TADOQuery *stays = hotelModule->tbzhusudengji.get();
    stays->Close();
    stays->SQL.SetText(QStringLiteral("select * from RuZhuDengJi where Tuandui_id = :Tuandui_id order by RoomNum"));
    // The detail rows are bound to team 7 by hand, the same team that the row above stands on.
    stays->Parameters.ParamByName(QStringLiteral("Tuandui_id"))->SetAsInteger(7);
    stays->Open();
    // Moves off the first row to 202. If making the record moved the data set, the comparison
    // below would notice it.
    stays->Last();
    const QString current = stays->FieldByName(QStringLiteral("RoomNum"))->AsString();

    // The record gets the team's row and the room rows handed over by the caller, unlike the
    // statement, which finds its team by number.
    TpfrmTuanDuiDengJiJiLu record(nullptr, TuanDuiDengJiTeamRow(teams), RptDisplayRows(stays));
    EXPECT_EQ(stays->FieldByName(QStringLiteral("RoomNum"))->AsString(), current); // the desk's row stays
    EXPECT_EQ(record.ReportTitle, QStringLiteral("团队登记记录"));
    EXPECT_EQ(record.TeamId, 7);
    // Three rooms, one checked out and two in house, although the detail rows hold only the last
    // two.
    EXPECT_EQ(record.RoomCnt, QStringLiteral("3"));
    EXPECT_EQ(record.JzCnt, QStringLiteral("1"));
    EXPECT_EQ(record.ZzCnt, QStringLiteral("2"));
    const QMarginsF m = record.page.margins(QPageLayout::Millimeter);
    EXPECT_NEAR(m.left(), 6, 0.01);
    EXPECT_NEAR(m.top(), 10, 0.01);

    const QString flat = NoSpace(rpttest::PdfText(Pdf(record, QStringLiteral("team-registration"))));
    for (const char *text :
         {"团队登记记录团队编号：7", "接待对象华东旅游团", "房间数3已结帐数1未结帐数2", "联系单位杭州旅行社",
          "会员-协议VIP", "总台接待前台甲", "团队押金￥1,000.00", "团队负责人或结帐人陈导游", "团队备注需要会议室一间",
          "房间号出租方式标准房价房价/天人数登记时间登记员", "201全日租￥180.00￥180.00",
          "2024-05-0114:00:00系统管理员", "团队负责人或结帐人签名:", "制表:系统管理员", "制表时间:"})
        EXPECT_TRUE(flat.contains(NoSpace(QString::fromUtf8(text)))) << text << "\n" << flat.toStdString();
    // Only 201 and 202 have a line. Room 203 left the table of guests in house when it was checked
    // out.
    EXPECT_EQ(record.DetailCount(), 2);
    EXPECT_FALSE(flat.contains(QStringLiteral("203全日租")));
}

// Runs the team tests on the database backends too.
VEXO_HOTEL_DB_SUITE(TeamReports);
