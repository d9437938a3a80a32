// The address a window message carries in its parameter.
#include "core/Uqvmessages.h"

#include <QString>
#include <QVariant>
#include <gtest/gtest.h>

namespace {

TEST(WindowMessages, AnAddressTravelsAsAPointerOrAsANumberAndAnythingElseIsNone)
{
    // Serves only for its address; the value is not read.
    int stay = 0;
    struct Case {
        const char *what;
        QVariant param;
        const int *expected;
    };
    // The text "101" could be converted to a number, yet must give no address: the type held in
    // the variant decides, not whether it converts. Zero and a null pointer both come out as null.
    const Case cases[] = {
        {"a pointer", QVariant::fromValue<void *>(&stay), &stay},
        {"a number", QVariant::fromValue(reinterpret_cast<quintptr>(&stay)), &stay},
        {"a null pointer", QVariant::fromValue<void *>(nullptr), nullptr},
        {"zero", QVariant::fromValue(quintptr(0)), nullptr},
        {"nothing", QVariant(), nullptr},
        {"a text", QVariant(QStringLiteral("101")), nullptr},
    };
    for (const Case &c : cases)
        EXPECT_EQ(MessageAddress<const int>(c.param), c.expected) << c.what;
}

} // namespace
