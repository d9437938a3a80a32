// Phone users and the settings tables on the database: loading and saving phone users, the checks
// before a row of the phone-user, tariff and coefficient tables (as the windows open them) is stored, and the column
// set-ups.
#include "tests/rating/TestRatingDbFixture.h"

#include "platform/UqvClock.h"
#include "platform/db/UADODataSet.h"
#include "rating/UFenZu.h"
#include "rating/URatingDataSets.h"
#include "tests/core/LongTextCases.h"

using namespace ratingtest;

// Runs phone users and the settings tables against a real database, once for each parameter of the
// suite. Most tests start from AddFull8001, which stores one phone with distinctive values, then
// change it through TPhoneUser or through a table object and read the result back with a separate
// load or query. The table tests drive the checks that run on Post: a refused row raises an
// exception with an operator text and stays pending until it is corrected or cancelled. The last
// tests cover the call-record columns and account codes.
class DbPhoneUsers : public RatingDbTest {
protected:
    void AddFull8001()
    {
        TPhoneUser u = User("8001", "801", QStringLiteral("客房部"), "HT-01", false, 1);
        InsertUser(u);
        TqvSqlParams p;
        // Only the time counts; 1899-12-30 is the zero day that stands for "no date".
        p.Add("wake", QDateTime(QDate(1899, 12, 30), QTime(7, 5)), ftDateTime);
        p.Add("hall", true, ftBoolean).Add("shihua", false, ftBoolean);
        // The row was inserted by InsertUser just before; this fills in further columns with
        // values that differ from the defaults of an unregistered phone.
        g_SqlFunc->ExecSql("update JiXiangPeiZhi set PortNum = 18, CallRight = 3, strKTState = 'ok', WakeTime = :wake, "
                           "bYingYeTing = :hall, yytPrintStyle = 2, BShiHua = :shihua where PhoneNum = '8001'",
                           p);
    }
};

TEST_P(DbPhoneUsers, LoadingAPhoneWithoutRowResetsEveryField)
{
    AddFull8001();
    TPhoneUser u;
    u.SetCmdFormat(TPhoneCmdFormat());
    u.LoadByPhoneNum("8001");
    EXPECT_EQ(u.UserName, "801");
    EXPECT_EQ(u.PortNum, 18);
    EXPECT_EQ(u.CallRight, 3);
    EXPECT_TRUE(u.HasWakeTime());
    EXPECT_EQ(u.WakeTime.time(), QTime(7, 5));
    EXPECT_FALSE(u.BeAddFee);
    EXPECT_TRUE(u.bYingYeTing);
    EXPECT_FALSE(u.Rule.BShiHua);

    // The same object is loaded again on purpose: any field the load failed to reset would still
    // show the value of 8001.
    u.LoadByPhoneNum("9999");
    EXPECT_EQ(u.PhoneNum, "9999");
    EXPECT_EQ(u.UserName, QStringLiteral("没有登记"));
    EXPECT_EQ(u.Dept, QStringLiteral("没有登记"));
    EXPECT_EQ(u.jfStyle, 2);
    // Nothing of the phone loaded before.
    EXPECT_EQ(u.PortNum, 0);
    EXPECT_EQ(u.CallRight, 0);
    EXPECT_TRUE(u.strKTState.isEmpty());
    EXPECT_FALSE(u.HasWakeTime());
    // BeAddFee and BShiHua were false for 8001 and default to true, so these two checks catch a
    // missing reset as well as a wrong default.
    EXPECT_TRUE(u.BeAddFee);
    EXPECT_FALSE(u.bYingYeTing);
    EXPECT_EQ(u.yytPrintStyle, 0);
    EXPECT_TRUE(u.Rule.BShiHua);
    EXPECT_TRUE(u.AgreeNum.isEmpty());

    // A line without a phone gets a made-up number from the three arguments, "<3-1-7>", and the
    // last of them is kept in lnum.
    u.LoadByLine(3, 1, 7);
    EXPECT_EQ(u.PhoneNum, "<3-1-7>");
    EXPECT_EQ(u.UserName, QStringLiteral("没有登记"));
    EXPECT_EQ(u.lnum, 7);
}

// What an operator types for a phone and its groups is refused when longer than its column holds, and nothing
// of it is stored.
TEST_P(DbPhoneUsers, ATextLongerThanItsColumnIsRefusedAndNothingStored)
{
    AddFull8001();
    // Loads 8001, changes a single field and saves, so a refusal can only come from that field.
    // The change is a plain function pointer and cannot capture, which is why the text is handed
    // in as an argument.
    const auto save = [](void (*change)(TPhoneUser &, const QString &), const QString &text) {
        TPhoneUser u;
        u.SetCmdFormat(TPhoneCmdFormat());
        u.LoadByPhoneNum("8001");
        change(u, text);
        u.SaveToDb();
    };
    // Each case names the table and column whose width sets the limit, and the action that tries
    // to store a text there.
    const TLongTextCase cases[] = {
        {"a phone user's name", "JiXiangPeiZhi", "UserName",
         [&](const QString &text) { save([](TPhoneUser &u, const QString &t) { u.UserName = t; }, text); }},
        {"a phone user's agreement number", "JiXiangPeiZhi", "AgreeNum",
         [&](const QString &text) { save([](TPhoneUser &u, const QString &t) { u.AgreeNum = t; }, text); }},
        {"a new phone group", "groupname", "groupname", [](const QString &text) { (void)AddFenZu(text); }},
    };
    ExpectLongTextsRefused(cases);
    // Reads the row through a new object, because the ones used for saving held the refused text
    // in memory.
    TPhoneUser back;
    back.SetCmdFormat(TPhoneCmdFormat());
    back.LoadByPhoneNum("8001");
    EXPECT_EQ(back.UserName, "801");
    EXPECT_EQ(back.AgreeNum, "HT-01");
}

TEST_P(DbPhoneUsers, SavingAPhoneWhoseRowIsGoneIsReported)
{
    AddFull8001();
    TPhoneUser u;
    u.SetCmdFormat(TPhoneCmdFormat());
    u.LoadByPhoneNum("8001");
    u.UserName = "801A";
    u.Rule.Ri = 25;
    u.SaveToDb();
    TPhoneUser back;
    back.SetCmdFormat(TPhoneCmdFormat());
    back.LoadByPhoneNum("8001");
    EXPECT_EQ(back.UserName, "801A");
    EXPECT_EQ(back.Rule.Ri, 25);
    // Saving the changed name and rule leaves the port as it was loaded.
    EXPECT_EQ(back.PortNum, 18);

    // The object still holds a loaded phone while its row is gone. SaveToDb must report that
    // instead of quietly updating nothing, and must not insert the row again, hence the count of
    // 0.
    g_SqlFunc->ExecSql("delete from JiXiangPeiZhi");
    EXPECT_THROW(u.SaveToDb(), EPhoneUserMissing);
    EXPECT_EQ(Count("JiXiangPeiZhi"), 0);
}

TEST_P(DbPhoneUsers, BusinessHallFlagsRulesAndLookups)
{
    AddFull8001();
    // 8002 shares user 801 with 8001, while 8003 belongs to another user; the counts below rest on
    // this split.
    InsertUser(User("8002", "801", QStringLiteral("客房部"), ""));
    InsertUser(User("8003", "803", QStringLiteral("前台"), ""));
    TPhoneUser u;
    u.SetCmdFormat(TPhoneCmdFormat());
    u.LoadByPhoneNum("8002");
    u.bYingYeTing = true;
    u.yytPrintStyle = 1;
    u.SaveBusinessHallFlags();
    EXPECT_EQ(g_SqlFunc->QueryInt("select yytPrintStyle from JiXiangPeiZhi where PhoneNum = '8002'"), 1);

    u.Rule.YueZuJin = 12.5;
    u.Rule.BAutoYueTongJi = true;
    SaveYueTongJiRule(u, 1); // every phone of user 801
    EXPECT_EQ(g_SqlFunc->QueryInt("select count(*) from JiXiangPeiZhi where YueZuJin = 12.5"), 2);
    u.Rule.YueZuJin = 3;
    // Scope 2 reaches every phone whatever its user, so all three rows change, against two rows
    // for scope 1.
    SaveYueTongJiRule(u, 2);
    EXPECT_EQ(g_SqlFunc->QueryInt("select count(*) from JiXiangPeiZhi where YueZuJin = 3"), 3);

    QStringList phones;
    // Blanks around the user name are ignored in the lookup.
    FillPhoneNumsOfUser(" 801 ", phones);
    EXPECT_EQ(phones, QStringList({"8001", "8002"}));
    QStringList depts;
    FillDistinctPhoneUserValues("dept", depts);
    // Three phones but two departments, since 8001 and 8002 share one.
    EXPECT_EQ(depts.size(), 2);
    EXPECT_TRUE(depts.contains(QStringLiteral("前台")) && depts.contains(QStringLiteral("客房部")));
    // The first argument is a column name, not a value, and a text that is no such column raises
    // an exception.
    EXPECT_THROW(FillDistinctPhoneUserValues("1; drop table JiXiangPeiZhi", depts), Exception);
}

TEST_P(DbPhoneUsers, PhoneUserTableChecksAndTexts)
{
    AddFull8001();
    // Declared before the table that receives it, so it is destroyed after the table.
    TPhoneUser format;
    const auto users = NewPhoneUserTable(format); // as the phone-user window opens it
    TADOTable *t = users.get();
    t->Open();
    EXPECT_EQ(t->FieldByName("PhoneNum")->DisplayLabel(), QStringLiteral("电话号码"));
    EXPECT_EQ(t->FieldByName("CallRight")->DisplayLabel(), QStringLiteral("分机服务|分机等级"));
    // The billing-method texts show and store all three values.
    TField *style = t->FieldByName("jfStyle");
    // The stored value is 1. The texts map 延时计费 to 0, 延时+反极 to 1 and 反极计费 to 2.
    EXPECT_EQ(style->DisplayText(), QStringLiteral("延时+反极"));
    t->Edit();
    style->SetText(QStringLiteral("反极计费"));
    EXPECT_EQ(style->AsInteger(), 2);
    style->SetText(QStringLiteral("延时+反极"));
    EXPECT_EQ(style->AsInteger(), 1);
    // A text outside the list falls back to 0 rather than raising an error, so the display then
    // reads 延时计费.
    style->SetText(QStringLiteral("?"));
    EXPECT_EQ(style->AsInteger(), 0);
    EXPECT_EQ(style->DisplayText(), QStringLiteral("延时计费"));
    TField *line = t->FieldByName("LineType");
    line->SetText(QStringLiteral("虚拟网电话"));
    EXPECT_EQ(line->AsInteger(), 1);
    // Shown as hours and minutes only; the zero-day date and the seconds are left out.
    EXPECT_EQ(t->FieldByName("WakeTime")->DisplayText(), QStringLiteral("07:05"));
    t->Post();

    // A new phone: a number, unique, a user and a department; defaults set.
    t->Append();
    // The blanks are deliberate: the duplicate check must still find 8001, and the message quotes
    // the number without them.
    t->FieldByName("PhoneNum")->SetAsString(" 8001 ");
    t->FieldByName("UserName")->SetAsString("x");
    t->FieldByName("Dept")->SetAsString("y");
    try {
        t->Post();
        FAIL() << "a duplicate phone was stored";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("\"电话号码\" 8001 已经存在。"));
    }
    // The refused Post leaves the new row open for editing, so the test corrects fields in place
    // instead of appending again.
    t->FieldByName("PhoneNum")->SetAsString("8009");
    // A department of blanks counts as empty.
    t->FieldByName("Dept")->SetAsString(" ");
    EXPECT_THROW(t->Post(), Exception);
    t->FieldByName("Dept")->SetAsString(QStringLiteral("客房部"));
    // Set to true only to show that it does not survive: the new row is stored with 0, as the
    // query below confirms.
    t->FieldByName("BShiHua")->SetAsBoolean(true);
    t->Post();
    // Ri was never filled in here, so 21 is the default given to a new phone.
    EXPECT_EQ(g_SqlFunc->QueryInt("select Ri from JiXiangPeiZhi where PhoneNum = '8009'"), 21);
    // The second text casts the boolean column to int, because QueryInt needs a number on both
    // kinds of database.
    EXPECT_EQ(g_SqlFunc->QueryInt(Sql("select BShiHua from JiXiangPeiZhi where PhoneNum = '8009'",
                                      "select BShiHua::int from JiXiangPeiZhi where PhoneNum = '8009'")),
              0);

    // Closing with a pending change stores it.
    t->Locate("PhoneNum", "8009");
    t->Edit();
    t->FieldByName("UserName")->SetAsString("809");
    t->Close();
    QStringList names;
    // Queried separately, since the table is closed and no Post was called: the name can only have
    // been stored by Close.
    g_SqlFunc->QueryStrings("select UserName from JiXiangPeiZhi where PhoneNum = '8009'", "UserName", names);
    EXPECT_EQ(names, QStringList({"809"}));
}

TEST_P(DbPhoneUsers, TariffTableChecks)
{
    InsertTables(FixtureTables());
    const auto codeTable = NewTariffTable(TTariffTable::Codes);
    TADOTable *codes = codeTable.get();
    codes->Open();
    EXPECT_EQ(codes->FieldByName("sdFeiLv")->DisplayLabel(), QStringLiteral("首段|费率（元/次）"));
    EXPECT_FALSE(codes->FieldByName("Id")->Visible());
    // Appends a row, lets fill set the fields and expects Post to fail with exactly this text.
    // Cancel then drops the pending row, without which the next case would start from a
    // half-filled one.
    auto refused = [&](const std::function<void()> &fill, const QString &text) {
        codes->Append();
        fill();
        try {
            codes->Post();
            ADD_FAILURE() << "stored: " << text.toStdString();
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(), text);
        }
        codes->Cancel();
    };
    refused([&] { codes->FieldByName("strDaiMa")->SetAsString("  "); }, QStringLiteral("\"费率代码\" 不能为空。"));
    // The trailing blank checks that codes are compared trimmed; GN comes from the fixture tables.
    refused([&] { codes->FieldByName("strDaiMa")->SetAsString("GN "); }, QStringLiteral("\"费率代码\" GN 已经存在。"));
    refused(
        [&] {
            codes->FieldByName("strDaiMa")->SetAsString("NEW");
            codes->FieldByName("sdJCMS")->SetAsInteger(0);
        },
        QStringLiteral("\"首段 秒数/每次\" 不能为 0。"));
    // The first-segment seconds are valid here, so that the check gets past them and reaches the
    // seconds for the time after it.
    refused(
        [&] {
            codes->FieldByName("strDaiMa")->SetAsString("NEW");
            codes->FieldByName("sdJCMS")->SetAsInteger(60);
            codes->FieldByName("JCMS")->SetAsInteger(0);
        },
        QStringLiteral("\"首段后 秒数/次\" 不能为 0。"));
    // Renaming onto a code that exists cancels the edit with a warning; saving unchanged passes.
    ASSERT_TRUE(codes->Locate("strDaiMa", "GJ"));
    codes->Edit();
    codes->FieldByName("strDaiMa")->SetAsString("GN");
    // Unlike the duplicate on a new row, this Post does not throw: the edit is dropped, the table
    // returns to browsing and the operator is told through the prompt.
    codes->Post();
    EXPECT_EQ(codes->State(), dsBrowse);
    EXPECT_EQ(Prompt().told.back().text, QStringLiteral("\"费率代码\" GN 已经存在。"));
    EXPECT_EQ(g_SqlFunc->QueryInt("select count(*) from FeiLvDaiMa where strDaiMa = 'GJ'"), 1);
    // The cursor is still on GJ. Its own unchanged code must not count as a duplicate, or no
    // existing tariff could be edited.
    codes->Edit();
    codes->FieldByName("FeiLv")->SetAsCurrency(0.9);
    codes->Post();
    EXPECT_NEAR(g_SqlFunc->QueryFloat("select FeiLv from FeiLvDaiMa where strDaiMa = 'GJ'"), 0.9, 1e-9);

    // The area check counts in the table's own rows.
    const auto defaultTable = NewTariffTable(TTariffTable::Default);
    TADOTable *defaults = defaultTable.get();
    defaults->Open();
    EXPECT_EQ(defaults->FieldByName("AreaCode")->DisplayLabel(), QStringLiteral("区号"));
    defaults->Append();
    // This row is already in the default table from the fixture, so a second one is refused.
    defaults->FieldByName("AreaCode")->SetAsString(QStringLiteral("国内默认"));
    try {
        defaults->Post();
        FAIL() << "duplicate default row stored";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("\"区号\" 国内默认 已经存在。"));
    }
    defaults->FieldByName("AreaCode")->SetAsString("010"); // exists in GnFeiLv only
    defaults->Post();
    defaults->Append();
    try {
        // No field was set. For this table the message for an empty area code also names the
        // table.
        defaults->Post();
        FAIL() << "empty area code stored";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("\"区号\" 不能为空,表名:mrFeiLv。"));
    }
    defaults->Cancel();
}

TEST_P(DbPhoneUsers, CoefficientChecks)
{
    const auto dateTable = NewCoefficientTable(TCoefficientTable::Date);
    TADOTable *dates = dateTable.get();
    dates->Open();
    EXPECT_EQ(dates->FieldByName("Yue")->DisplayLabel(), QStringLiteral("月"));
    // Every field except the date is valid, covering the whole day with factor 0.8, so a refusal
    // comes from month and day alone.
    auto fill = [&](int month, int day) {
        dates->Append();
        dates->FieldByName("AreaCode")->SetAsString("0");
        dates->FieldByName("Yue")->SetAsInteger(month);
        dates->FieldByName("Ri")->SetAsInteger(day);
        dates->FieldByName("QSSJ")->SetAsString("00:00:00");
        dates->FieldByName("ZZSJ")->SetAsString("23:59:59");
        dates->FieldByName("XiShu")->SetAsFloat(0.8);
    };
    {
        // A date row applies every year: 29 February is a date (of the leap years) whatever the year now;
        // 30 February is none.
        vexotest::FixedClock clock(At("2023-06-01 10:00:00"));
        fill(2, 30);
        try {
            dates->Post();
            FAIL() << "30 February stored";
        } catch (const Exception &e) {
            // Only the beginning is compared, since more text follows the line break.
            EXPECT_TRUE(e.Message().startsWith(QStringLiteral("2月30日可能是无效日期。\r\n")));
        }
        dates->Cancel();
        // 2023 has no 29 February, so this Post passes only if the check does not use the current
        // year.
        fill(2, 29);
        dates->Post();
    }
    {
        vexotest::FixedClock clock(At("2024-06-01 10:00:00"));
        // The same date in a leap year; the equal row stored in the block above does not stand in
        // its way.
        fill(2, 29);
        dates->Post();
    }
    fill(3, 1);
    // Clears one field of an otherwise valid row, so that the missing end time is the only reason
    // for refusal.
    dates->FieldByName("ZZSJ")->Clear();
    try {
        dates->Post();
        FAIL() << "no end time";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("\"终止时间\" 不能为空。"));
    }
    dates->Cancel();

    const auto weekTable = NewCoefficientTable(TCoefficientTable::Weekday);
    TADOTable *weeks = weekTable.get();
    weeks->Open();
    // Weekdays outside 0 to 6 are pulled to the nearest end instead of being refused: 9 is stored
    // as 6 and -1 as 0, read back in the order of insertion.
    for (int week : {9, -1}) {
        weeks->Append();
        weeks->FieldByName("AreaCode")->SetAsString("0");
        weeks->FieldByName("Week")->SetAsInteger(week);
        weeks->FieldByName("QSSJ")->SetAsString("00:00:00");
        weeks->FieldByName("ZZSJ")->SetAsString("23:59:59");
        weeks->FieldByName("XiShu")->SetAsFloat(0.7);
        weeks->Post();
    }
    QStringList stored;
    g_SqlFunc->QueryStrings("select Week from XinQiYouHui order by id", "Week", stored);
    EXPECT_EQ(stored, QStringList({"6", "0"}));

    const auto bandTable = NewCoefficientTable(TCoefficientTable::TimeBand);
    TADOTable *bands = bandTable.get();
    bands->Open();
    // With nothing filled in, the area code is the first check to fail, so its message is the one
    // seen.
    bands->Append();
    try {
        bands->Post();
        FAIL() << "empty band stored";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("\"区号\" 不能为空。"));
    }
    bands->Cancel();
}

TEST_P(DbPhoneUsers, CallTableColumnsAndQueryFields)
{
    g_SqlFunc->ExecSql("insert into pthd (PhoneNum, UserName, Account, AgreeNum, Dept, Trk, callNum, callPlace, "
                       "Duration, coefficient, callMoney) values ('8001', '801', '', '', '', '', '1', 'x', '00:00:01', "
                       "'100%', 1234.5)");
    TADOQuery q(dm->ADOConnection.get());
    q.SQL.SetText("select * from pthd");
    q.Open();
    SetupHuaDanColumns(&q);
    // The amount gets a currency sign, a thousands separator and two decimals: 1234.5 shows as
    // ￥1,234.50.
    EXPECT_EQ(q.FieldByName("callMoney")->DisplayText(), QStringLiteral("￥1,234.50"));
    EXPECT_EQ(q.FieldByName("BAccount")->DisplayLabel(), QStringLiteral("帐号话单"));
    EXPECT_EQ(q.FieldByName("Trk")->DisplayLabel(), QStringLiteral("中继"));
    q.Close();
    // The set-up expects the call table's full set of columns; a query that returns only two of
    // them makes it throw.
    q.SQL.SetText("select PhoneNum, UserName from pthd");
    q.Open();
    EXPECT_THROW(SetupHuaDanColumns(&q), Exception);
    q.Close();

    TqvStrItems<TQvCXField> fields;
    AddHuaDanQueryFields(fields);
    EXPECT_EQ(fields.Count(), 9);
    TqvStrItems<TQvCXField> users;
    AddHuaDanUserFields(users);
    ASSERT_EQ(users.Count(), 4);
    // The order counts too: the caller's number is the first of the four user fields.
    EXPECT_EQ(users.GetItem(0)->DisplayLabel, QStringLiteral("主叫号码"));
}

VEXO_RATING_DB_SUITE(DbPhoneUsers);

// An account code saved into a row, read back by the rating tables' loader and bound as parameters:
// texts trimmed each way.
TEST_P(DbPhoneUsers, AccountCodesSaveLoadAndBindFromTheirColumns)
{
    TADOQuery q(dmConnect->ADOConnection.get());
    q.SQL.SetText("select * from tel_zhanghao");
    q.Open();
    q.Append();
    TPhoneAccount saved;
    saved.Account = " 4321 ";
    saved.AccountUser = QStringLiteral(" 李四 ");
    // Must run between Append and Post, because it only writes the fields of the open row.
    saved.SaveToDataSet(&q);
    q.Post();
    q.Close();

    const TRatingTables t = LoadRatingTables();
    ASSERT_EQ(t.Accounts.size(), 1u);
    // The blanks around both texts are gone after the round trip, though the object was filled
    // with them.
    EXPECT_EQ(t.Accounts[0].Account, "4321");
    EXPECT_EQ(t.Accounts[0].AccountUser, QStringLiteral("李四"));

    TqvSqlParams p;
    // The object itself still carries the blanks, so the row is found only because Bind trims the
    // values just as saving did.
    saved.Bind(p);
    EXPECT_EQ(g_SqlFunc->QueryInt("select count(*) from tel_zhanghao where Account = :Account and AccountUser = "
                                  ":AccountUser",
                                  p),
              1);
}
