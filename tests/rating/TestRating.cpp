// The rating object on in-memory tables: a table of calls with the category, place, coefficient and cost
// each must get; phone and account users; the working area reset between calls; rows and records that
// cannot be rated.
#include "rating/UHdRejects.h"
#include "tests/rating/RatingCases.h"

#include <gtest/gtest.h>

using namespace ratingtest;

namespace {

// Each entry of kCases becomes one test. The rater is built from FixtureTables in memory, so these
// cases need no database.
class RatingCases : public ::testing::TestWithParam<RateCase> {};

} // namespace

// Every case builds its own rater, so a case cannot pass or fail because of the call rated before
// it; carry-over between calls has its own test further down.
TEST_P(RatingCases, GivesCategoryPlaceCoefficientAndCost)
{
    const RateCase &c = GetParam();
    TPBXHuaDan rater(FixtureTables());
    TqvFetchedHd r = Hd(c.caller, c.called, c.start, c.seconds, c.callType, c.billed, QString::fromUtf8(c.memo));
    ASSERT_NO_THROW(rater.Rate(r));
    EXPECT_TRUE(rater.IsRated());
    EXPECT_EQ(rater.m_hdKind, c.kind);
    EXPECT_EQ(rater.AreaName, QString::fromUtf8(c.place));
    // A null storedCalled in the case means that the called number is expected back unchanged; a
    // case fills it only where rating must store another number.
    EXPECT_EQ(rater.m_bj, QString::fromUtf8(c.storedCalled ? c.storedCalled : c.called));
    EXPECT_DOUBLE_EQ(rater.m_fxs, c.fxs);
    EXPECT_EQ(rater.m_strFxs, QString::fromUtf8(c.strFxs));
    EXPECT_NEAR(rater.m_huafei, c.cost, 1e-9);
    // The store step gets this result and not the working area, so category and cost are checked
    // again on it.
    const TRatedHd call = rater.RatedCall();
    EXPECT_EQ(call.m_hdKind, c.kind);
    EXPECT_NEAR(call.m_huafei, c.cost, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Rating, RatingCases, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<RateCase> &info) {
                             // Names come from the position in kCases, so inserting an entry
                             // renumbers all the cases after it; append new ones at the end to
                             // keep a test filter pointing at the same case.
                             return "case" + std::to_string(info.index);
                         });

TEST(Rating, IpCallKeepsBothLegs)
{
    TPBXHuaDan rater(FixtureTables());
    rater.Rate(Hd("8001", "1795101062345678", "2024-03-04 10:00:00", 60));
    EXPECT_NEAR(rater.m_huafei2, 0.1, 1e-12);
    EXPECT_NEAR(rater.m_huafei, 0.4, 1e-12);
    // The second leg's tariff row is the one left in the working area.
    EXPECT_EQ(rater.strDaiMa, QStringLiteral("IP2"));
}

// One rater takes three calls in turn, so each expectation also shows that the account user is
// worked out anew: empty without an account, 张三 for 1234, and a fixed text for 9999, which has no
// user.
TEST(Rating, RegisteredPhoneUserAndAccountUsers)
{
    TPBXHuaDan rater(FixtureTables());
    rater.Rate(Hd("8001", "01062345678", "2024-03-04 10:00:00", 60));
    EXPECT_EQ(rater.m_pUser->UserName, QStringLiteral("801"));
    EXPECT_EQ(rater.m_pUser->Dept, QStringLiteral("客房部"));
    EXPECT_EQ(rater.m_pUser->AgreeNum, QStringLiteral("HT-01"));
    EXPECT_TRUE(rater.m_zhUser.isEmpty());

    rater.Rate(AccountHd("8001", "01062345678", "2024-03-04 10:00:00", 60, "1234"));
    EXPECT_EQ(rater.m_zhUser, QStringLiteral("张三"));
    rater.Rate(AccountHd("8001", "01062345678", "2024-03-04 10:00:00", 60, "9999"));
    EXPECT_EQ(rater.m_zhUser, QStringLiteral("帐号用户未设置"));
}

TEST(Rating, UnregisteredCallerGetsTheUnregisteredUser)
{
    TPBXHuaDan rater(FixtureTables());
    rater.Rate(Hd("7777", "02155556666", "2024-03-04 10:00:00", 120));
    // This reference is used only up to the next Rate; after that the test reads through m_pUser
    // again, because rating may point it at another user.
    const TPhoneUser &u = *rater.m_pUser;
    EXPECT_EQ(u.PhoneNum, QStringLiteral("7777"));
    EXPECT_EQ(u.UserName, QStringLiteral("用户未登记"));
    EXPECT_EQ(u.Dept, QStringLiteral("部门未登记"));
    EXPECT_TRUE(u.AgreeNum.isEmpty());
    EXPECT_TRUE(u.BeAddFee);
    EXPECT_EQ(u.jfStyle, 0);
    EXPECT_TRUE(u.Rule.BLeftBuZhuToZero);
    EXPECT_NEAR(rater.m_huafei, 2.8, 1e-9); // surcharges: BeAddFee is on

    // An unregistered caller of an account call has no name and department.
    rater.Rate(AccountHd("7777", "02155556666", "2024-03-04 10:00:00", 120, "1234"));
    EXPECT_TRUE(rater.m_pUser->UserName.isEmpty());
    EXPECT_TRUE(rater.m_pUser->Dept.isEmpty());
}

// The caller number is left empty here, so the user can be found only by the three numbers jxhao,
// kahao and lnum together. All three must match: 3, 1, 7 finds user 801, while 3, 1, 8 finds
// nobody.
TEST(Rating, BillingBoxLinesFindTheirUser)
{
    TRatingTables t = FixtureTables();
    t.Users[0].jxhao = 3;
    t.Users[0].kahao = 1;
    t.Users[0].lnum = 7;
    TPEXAHuaDan rater(t);
    TqvFetchedHd r = Hd("", "01062345678", "2024-03-04 10:00:00", 60);
    r.m_jxhao = 3;
    r.m_kahao = 1;
    r.m_lnum = 7;
    rater.Rate(r);
    EXPECT_EQ(rater.m_pUser->UserName, QStringLiteral("801"));
    r.m_lnum = 8;
    rater.Rate(r);
    // With no caller number to show, the unregistered user's number is put together from the three
    // parts, giving "3-1-8".
    EXPECT_EQ(rater.m_pUser->PhoneNum, QStringLiteral("3-1-8"));
    EXPECT_EQ(rater.m_pUser->UserName, QStringLiteral("用户未登记"));
    EXPECT_EQ(rater.m_pUser->lnum, 8);
    EXPECT_EQ(rater.RatedCall().Kind, TRaterKind::Pexa);
}

// A filled list replaces the built-in prefix and does not add to it. With "0086" listed, 0012345
// is no longer international although it starts with 00, and with "09" listed as well it is not
// domestic either.
TEST(Rating, PrefixListsDecideInternationalAndDomestic)
{
    TRatingTables t = FixtureTables();
    // The lambda holds the tables by reference and builds a new rater on each call, so the list
    // changes made between the expectations take effect.
    auto kindOf = [&](const QString &number) {
        TPBXHuaDan rater(t);
        rater.Rate(Hd("8001", number, "2024-03-04 10:00:00", 60));
        return rater.m_hdKind;
    };
    EXPECT_EQ(kindOf("0012345"), 0); // built-in "00"
    t.GjIdList = {"001"};
    EXPECT_EQ(kindOf("0012345"), 0);
    t.GjIdList = {"0086"};
    EXPECT_EQ(kindOf("0012345"), 1); // domestic by the built-in "0"
    t.GnIdList = {"09"};
    EXPECT_EQ(kindOf("0012345"), 4); // neither: an ordinary call
}

TEST(Rating, WorkingAreaIsResetForEveryRecord)
{
    // A rating object without default rows: a number that matches no area carries nothing of the call
    // before it.
    TRatingTables t = FixtureTables();
    // With the default rows gone, a number that matches no area has nothing to fall back on, and
    // any area or tariff seen afterwards could only be left over from the earlier call.
    t.DefAreas.clear();
    TPBXHuaDan rater(t);
    // The first call must really fill the area and a coefficient other than 1; the two ASSERT
    // lines make sure there is something that could leak.
    rater.Rate(Hd("8001", "02088889999", "2024-03-04 22:30:00", 60));
    ASSERT_EQ(rater.AreaName, QStringLiteral("广东省广州市"));
    ASSERT_DOUBLE_EQ(rater.m_fxs, 0.5);

    rater.Rate(Hd("8001", "0999123456", "2024-03-04 10:00:00", 60));
    EXPECT_EQ(rater.m_hdKind, 1);
    EXPECT_TRUE(rater.AreaCode.isEmpty());
    EXPECT_TRUE(rater.AreaName.isEmpty());
    EXPECT_TRUE(rater.strDaiMa.isEmpty());
    EXPECT_EQ(rater.Delay, 0);
    // The domestic built-in defaults, not the tariff of the call before.
    EXPECT_EQ(rater.JCMS, 6);
    EXPECT_DOUBLE_EQ(rater.FeiLv, 0.07);
    EXPECT_DOUBLE_EQ(rater.m_fxs, 1.0);
    // 60 seconds in units of 6 make 10 units, and 10 * 0.07 * 1.0 = 0.7.
    EXPECT_NEAR(rater.m_huafei, 0.7, 1e-9);

    // A call that is not billed after a billed one: no area, tariff, times or cost of the earlier call.
    rater.Rate(Hd("8001", "01062345678", "2024-03-04 10:00:00", 600));
    TqvFetchedHd internal = Hd("8001", "8002", "2024-03-05 11:00:00", 5, 2, false, "");
    rater.Rate(internal);
    EXPECT_EQ(rater.m_hdKind, 5);
    EXPECT_TRUE(rater.AreaCode.isEmpty());
    EXPECT_TRUE(rater.strDaiMa.isEmpty());
    EXPECT_EQ(rater.m_sdCount, 0);
    EXPECT_EQ(rater.m_count, 0);
    EXPECT_DOUBLE_EQ(rater.m_huafei2, 0.0);
    // The start and duration still come from the new record: a call that is not billed loses its
    // cost fields, not its own data.
    EXPECT_EQ(rater.m_qssj, internal.m_qssj);
    EXPECT_EQ(rater.m_thsc, 5);
}

TEST(Rating, ZeroUnitTariffRowIsRefusedWhenLoadedAndItsCallsAreNotRated)
{
    TPBXHuaDan rater(FixtureTables());
    // The bad row does not stop the rater from being built; it costs one warning, which names the
    // tariff code and the row (第 9 行, row 9).
    ASSERT_EQ(rater.LoadWarnings().size(), 1);
    EXPECT_TRUE(rater.LoadWarnings().first().contains("ZERO"));
    EXPECT_TRUE(rater.LoadWarnings().first().contains(QStringLiteral("第 9 行")));

    // A good call goes first, so that the refused one has an area and a cost to clear away.
    rater.Rate(Hd("8001", "01062345678", "2024-03-04 10:00:00", 60));
    try {
        rater.Rate(Hd("8001", "03101234567", "2024-03-04 10:00:00", 60));
        FAIL() << "a call over a refused tariff code was rated";
    } catch (const Exception &e) {
        // The start of the message names the step that failed (working out the charge), and the
        // tariff code follows in the text.
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("计算话费时："))) << e.Message().toStdString();
        EXPECT_TRUE(e.Message().contains("ZERO"));
    }
    // Nothing half-filled is left.
    EXPECT_FALSE(rater.IsRated());
    EXPECT_TRUE(rater.AreaName.isEmpty());
    EXPECT_DOUBLE_EQ(rater.m_huafei, 0.0);
}

TEST(Rating, ImpossibleRecordsAreRefusedNeverCrash)
{
    TPBXHuaDan rater(FixtureTables());
    TqvFetchedHd negative = Hd("8001", "01062345678", "2024-03-04 10:00:00", 60);
    // The field is set directly on an otherwise valid record, so the negative duration is the only
    // reason left for refusing it.
    negative.m_thsc = -5;
    EXPECT_THROW(rater.Rate(negative), Exception);
    EXPECT_FALSE(rater.IsRated());

    TqvFetchedHd noStart = Hd("8001", "01062345678", "2024-03-04 10:00:00", 60);
    noStart.m_qssj = QDateTime();
    EXPECT_THROW(rater.Rate(noStart), Exception);

    // Numbers with other characters and huge durations rate without failing.
    for (const QString &number : {QStringLiteral("0A10-62#*"), QStringLiteral(""), QString(200, QLatin1Char('9')),
                                  QStringLiteral("中文号码")}) {
        TqvFetchedHd odd = Hd("8001", number, "2024-03-04 10:00:00", 60);
        EXPECT_NO_THROW(rater.Rate(odd)) << number.toStdString();
        EXPECT_TRUE(rater.IsRated());
    }
    TqvFetchedHd longCall = Hd("8001", "01062345678", "2024-03-04 10:00:00", 0);
    // About 4.6e18 seconds. The check that the cost is above zero would catch an overflow that
    // turned it negative.
    longCall.SetDuration(std::numeric_limits<qint64>::max() / 2);
    EXPECT_NO_THROW(rater.Rate(longCall));
    EXPECT_GT(rater.m_huafei, 0.0);
}

TEST(Rating, ConstructorChangesNoProcessWideState)
{
    // QLocale() returns the process-wide default locale, so a constructor that called
    // QLocale::setDefault would show up in the comparison.
    const QLocale before = QLocale();
    TPBXHuaDan a(FixtureTables());
    TPEXAHuaDan b(FixtureTables());
    EXPECT_EQ(QLocale(), before);
    EXPECT_FALSE(a.IsRated());
    EXPECT_FALSE(b.IsRated());
}

TEST(Rating, CategoryTables)
{
    // The position in the array is the category number, the same value that m_hdKind holds, so the
    // order matters.
    const char *tables[] = {"gjhd", "gnhd", "teshuhuadan", "IPhd", "pthd", "nxhd", "Cominghd", "Wakehd"};
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ(HuaDanTableOfKind(k), QLatin1String(tables[k]));
    // Numbers outside 0 to 7, negative ones included, fall back to the ordinary calls' table.
    EXPECT_EQ(HuaDanTableOfKind(8), QStringLiteral("pthd"));
    EXPECT_EQ(HuaDanTableOfKind(-1), QStringLiteral("pthd"));
}

TEST(Rating, TimeTexts)
{
    // The result is a fraction of a day: 12 hours give 0.5, and hours alone, "06", give 6 / 24 =
    // 0.25. A part that is no number counts as zero, so "x:30:y" is 30 of the day's 1440 minutes.
    EXPECT_DOUBLE_EQ(qvjf::TextToDuration("12:00:00"), 0.5);
    EXPECT_DOUBLE_EQ(qvjf::TextToDuration("06"), 0.25);
    EXPECT_DOUBLE_EQ(qvjf::TextToDuration("x:30:y"), 30.0 / 1440.0);
    EXPECT_EQ(qvjf::TextToSeconds("23:59:59"), 86399);
    EXPECT_EQ(qvjf::TextToSeconds(""), 0);
}
