/*
 * Installs the font substitutes, then checks that Chinese Windows font names resolve to CJK
 * families and that an unknown name has no substitutes.
 */
#include "ui/Uqvfonts.h"

#include <QFont>
#include <QFontInfo>
#include <gtest/gtest.h>

TEST(GuiFonts, WindowsFontNamesMapOntoInstalledFonts)
{
    InstallFontSubstitutes();
    for (const char16_t *name : {u"宋体", u"黑体", u"微软雅黑"}) {
        // QFontInfo reports the font really matched, so a CJK font must be installed.
        const QFontInfo info(QFont(QString::fromUtf16(name), 10));
        EXPECT_TRUE(info.family().contains(QStringLiteral("CJK"))) << info.family().toStdString();
    }
    for (const char16_t *name : {u"Tahoma", u"MS Sans Serif", u"Arial Unicode Ms", u"Courier"})
        EXPECT_FALSE(FontSubstitutesOf(QString::fromUtf16(name)).isEmpty());
    EXPECT_TRUE(
        QFont::substitutes(QStringLiteral("宋体")).contains(QStringLiteral("Noto Serif CJK SC"), Qt::CaseInsensitive));
    EXPECT_TRUE(FontSubstitutesOf(QStringLiteral("NoSuchFont")).isEmpty());
}
