// Hint texts of rooms and reception objects (operator-typed values escaped, money with a leading digit)
// and the searchable stay columns of the query windows.
#include "hotel/UHotelHints.h"
#include "hotel/UStayQueryFields.h"
#include "tests/hotel/StayDbFixture.h"

// Builds hint texts from rows that hold markup and fills the column lists for stays in house and
// checked out. Rows are stored through the fixture and read back by a query, and the hint builders
// take that open query at its current row and write into a string the caller passes in.
class HotelHints : public StayDbTest {};

TEST_P(HotelHints, HostileNamesAreEscaped)
{
    InsertRoom("101");
    StayRow s;
    s.guest = QStringLiteral("<img src=x onerror=alert(1)>");
    s.jddx = QStringLiteral("A&B \"团\"");
    InsertStay(s);
    // Markup goes into a third field here, and 0.5 must come out as 0.50 with its zero before the
    // point.
    Exec("update RuZhuDengJi set YaJin = 0.5, jzStyle = '<b>现金</b>'");
    TADOQuery q(dmConnect->ADOConnection.get());
    q.SQL.SetText("select * from RuZhuDengJi");
    QString html = QStringLiteral("unchanged");
    TRoomOption stay;
    // On a closed query the builder returns false and leaves the caller's string as it was.
    EXPECT_FALSE(BuildSanKeRoomHintHtml(&q, stay, html)); // closed
    EXPECT_EQ(html, QStringLiteral("unchanged"));
    q.Open();
    ASSERT_TRUE(BuildSanKeRoomHintHtml(&q, stay, html));
    EXPECT_FALSE(html.contains(QStringLiteral("<img")));
    EXPECT_TRUE(html.contains(QStringLiteral("&lt;img src=x onerror=alert(1)&gt;")));
    EXPECT_TRUE(html.contains(QStringLiteral("A&amp;B &quot;团&quot;")));
    EXPECT_TRUE(html.contains(QStringLiteral("&lt;b&gt;现金&lt;/b&gt;")));
    EXPECT_TRUE(html.contains(QStringLiteral("￥0.50")));
    // The same row goes through the team builder, which replaces the text of the previous hint.
    ASSERT_TRUE(BuildTeamRoomHintHtml(&q, stay, html));
    EXPECT_FALSE(html.contains(QStringLiteral("<img")));
    q.Close();

    InsertTeam(7, "<script>x</script>");
    TADOQuery t(dmConnect->ADOConnection.get());
    t.SQL.SetText("select t.*, 0 as LeftYaJin from TuanDuiHuiYiDengJi t");
    t.Open();
    ASSERT_TRUE(BuildJddxHintHtml(&t, html));
    EXPECT_TRUE(html.contains(QStringLiteral("&lt;script&gt;x&lt;/script&gt;")));
    EXPECT_FALSE(html.contains(QStringLiteral("审核返点金额")));
}

TEST_P(HotelHints, SearchableStayColumns)
{
    TqvStrItems<TQvCXField> inHouse, checkedOut;
    FillStayQueryFields(inHouse, 0);
    FillStayQueryFields(checkedOut, 1);
    // Names are lowered on this side, so the lookups below use lower case and do not depend on how
    // the fields are spelled.
    auto names = [](const TqvStrItems<TQvCXField> &list) {
        QStringList n;
        for (int i = 0; i < list.Count(); ++i)
            n << list.GetItem(i)->FieldName.toLower();
        return n;
    };
    EXPECT_GE(inHouse.Count(), 14);
    // The checked-out list is the in-house list's length plus two; jztime is missing in house, and
    // jzyuan is there once checked out.
    EXPECT_EQ(checkedOut.Count(), inHouse.Count() + 2);
    for (const char *n : {"djlsh", "roomnum", "jddx", "lvkename", "djtime", "agreementcode"})
        EXPECT_TRUE(names(inHouse).contains(QLatin1String(n))) << n;
    EXPECT_FALSE(names(inHouse).contains("jztime"));
    EXPECT_TRUE(names(checkedOut).contains("jzyuan"));
    // The item is searched by name because its position is not fixed; the loop above has already
    // made sure that djlsh is in the list.
    for (int i = 0; i < inHouse.Count(); ++i)
        if (inHouse.GetItem(i)->FieldName.compare("djlsh", Qt::CaseInsensitive) == 0)
            EXPECT_EQ(inHouse.GetItem(i)->DisplayName, QStringLiteral("流水号"));
}

VEXO_HOTEL_DB_SUITE(HotelHints);
