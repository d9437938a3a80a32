/*
 * Checks the UTF-16 string class: trimming, assigning, comparing and formatting. Results are
 * mostly compared as QString, while lengths count characters without the terminator.
 */
#include "ui/Uqvstr.h"

#include <gtest/gtest.h>
#include <string>

TEST(WStr, TrimRightKeepsTheLetter)
{
    // Each row gives a text and what is left after trimming its left end, its right end and both;
    // blanks between letters stay.
    struct Case {
        const char16_t *text;
        const char16_t *left, *right, *both;
    } cases[] = {
        {u"a  \r\n", u"a  \r\n", u"a", u"a"}, {u"a", u"a", u"a", u"a"}, {u" \t a b \n", u"a b \n", u" \t a b", u"a b"},
        {u" \r\n\t ", u"", u"", u""},         {u"", u"", u"", u""},
    };
    for (const Case &c : cases) {
        const TqvWStr s(c.text);
        EXPECT_EQ(s.TrimLeft().ToQString(), QString::fromUtf16(c.left));
        EXPECT_EQ(s.TrimRight().ToQString(), QString::fromUtf16(c.right));
        EXPECT_EQ(s.Trim().ToQString(), QString::fromUtf16(c.both));
    }
}

TEST(WStr, AssignFormatAndCompare)
{
    TqvWStr s;
    EXPECT_EQ(s.Length(), 0u);
    EXPECT_EQ(s.c_str()[0], u'\0');
    EXPECT_FALSE(s.HasBlock());
    s.Assign(u"房间");
    EXPECT_EQ(s.Length(), 2u);
    // Two characters and the terminator, at two bytes each. With no text assigned the size is 0,
    // not 2.
    EXPECT_EQ(s.ByteSize(), 6u);
    s.Assign(static_cast<const char16_t *>(nullptr));
    EXPECT_EQ(s.Length(), 0u);
    EXPECT_EQ(s.ByteSize(), 0u);
    s.Format(L"error %d: %ls", 5, L"Access denied");
    EXPECT_EQ(s.ToQString(), QStringLiteral("error 5: Access denied"));
    s.AppendFormat(L" (%d)", 2);
    EXPECT_EQ(s.ToQString(), QStringLiteral("error 5: Access denied (2)"));
    EXPECT_TRUE(s.SameText(u"ERROR 5: access DENIED (2)"));
    EXPECT_FALSE(s.SameText(u"error"));
    const TqvWStr counted(u"abcdef", 3);
    EXPECT_EQ(counted.ToQString(), QStringLiteral("abc"));
    TqvWStr copy(counted);
    EXPECT_EQ(copy.ToQString(), QStringLiteral("abc"));
    copy = s;
    EXPECT_EQ(copy.ToQString(), s.ToQString());
    // The source lies inside the string's own buffer, so the text must be copied before that
    // buffer is overwritten or released. Skipping 6 characters drops "error ".
    copy.Assign(copy.c_str() + 6);
    EXPECT_EQ(copy.ToQString(), QStringLiteral("5: Access denied (2)"));
}

TEST(WStr, FormatGrowsToLongTextsAndGivesUpOnUnconvertibleOnes)
{
    const std::wstring longText(300000, L'x');
    TqvWStr s;
    s.Format(L"[%ls]", longText.c_str());
    EXPECT_EQ(s.Length(), longText.size() + 2);
    // A narrow text the format cannot convert fails at once, whatever the buffer: the old content goes.
    s.Format(L"%s", "\xff\xfe");
    // Where the locale does convert the two bytes, they give at most two characters, so the bound
    // holds either way.
    EXPECT_LE(s.Length(), 2u);
}
