/*
 * Checks which charge names and texts are refused, and with what wording. The two checkers that
 * refuse by throwing are run through one helper that turns the exception into its message, so an
 * empty string stands for a pass. The base name list answers with true or false instead and is
 * asked directly.
 */
#include "core/UForbidSymbol.h"
#include "core/UReservedMgr.h"
#include "platform/Exception.h"
#include "tests/support/VexoTestSupport.h"

namespace {
// A check that returns must return false; a refusal has to arrive as an Exception, whose message
// is handed back.
QString Refusal(const std::function<bool()> &check)
{
    try {
        EXPECT_FALSE(check());
    } catch (const Exception &e) {
        return e.Message();
    }
    return QString();
}
} // namespace

TEST(ReservedNames, ReservedChargeNamesAreRefusedExactly)
{
    struct Case {
        QString name;
        bool refused;
    };
    const Case cases[] = {
        {"押金", true},   {"住宿费", true}, {"电话费", true}, {"换房费", true}, {"其它消费", true}, {"登记消费", true},
        {"押金 ", false}, {"押金2", false}, {"", false},      {"   ", false},   {"早餐", false},
    };
    for (const Case &c : cases) {
        TXfReservedMgr mgr; // built for one check, as the callers do
        const QString message = Refusal([&] { return mgr.CheckName(c.name); });
        EXPECT_EQ(!message.isEmpty(), c.refused) << c.name.toStdString();
    }
    TXfReservedMgr mgr;
    // The whole sentence is compared, including the two spaces after the quoted name.
    EXPECT_EQ(Refusal([&] { return mgr.CheckName("押金"); }),
              "\"押金\"  由系统保留使用，如果确有与此相关的消费或商品，请在名称上稍加区分。");
}

TEST(ReservedNames, BaseListIgnoresCaseBlankNamesAndRepeats)
{
    TReservedMgr mgr;
    mgr.Add("Minibar");
    mgr.Add("MINIBAR");
    mgr.Add("  ");
    mgr.Add("");
    EXPECT_TRUE(mgr.CheckName("minibar"));
    EXPECT_FALSE(mgr.CheckName(" minibar"));
    EXPECT_FALSE(mgr.CheckName("  "));
    // Blanks around a name count on both sides: " Bar " matches " bar " but not "bar".
    mgr.Add(" Bar ");
    EXPECT_TRUE(mgr.CheckName(" bar ")); // stored untrimmed
    EXPECT_FALSE(mgr.CheckName("bar"));
}

TEST(ForbiddenSymbols, FirstRegisteredSymbolFoundIsNamed)
{
    struct Case {
        QString text;
        QString symbol; // empty: passes
    };
    // The symbol named need not be the first in the text: "a;b,c" reports the comma although the
    // semicolon stands earlier. Full-width punctuation passes.
    const Case cases[] = {
        {"", ""},     {"洗衣费", ""}, {"a;b,c", ","}, {"it's", "'"}, {"10:30", ":"},   {"a+b", "+"},   {"a-b", "-"},
        {"2*3", "*"}, {"1/2", "/"},   {"3.5", "."},   {"x;y", ";"},  {"全角，；", ""}, {"a.b'c", "'"},
    };
    for (const Case &c : cases) {
        TKfForbidSymbol check;
        const QString message = Refusal([&] { return check.CheckText(c.text); });
        const QString expected =
            c.symbol.isEmpty()
                ? QString()
                : QStringLiteral("为避免系统歧义，禁止在消费名称或补帐说明中使用  %1  符号。").arg(c.symbol);
        EXPECT_EQ(message, expected) << c.text.toStdString();
    }
}
