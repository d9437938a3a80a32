/*
 * Maps font names common in Windows programs to lists of substitute families, through one table
 * that both functions walk. InstallFontSubstitutes hands each pair to Qt, while FontSubstitutesOf
 * answers from the table alone and so works whether or not the substitutes were installed.
 */
#include "ui/Uqvfonts.h"

#include <QFont>

namespace {
struct Mapping {
    const char16_t *name;
    QStringList families;
};

const QStringList kSerifCjk{QStringLiteral("Noto Serif CJK SC"), QStringLiteral("Noto Sans CJK SC"),
                            QStringLiteral("DejaVu Serif")};
const QStringList kSansCjk{QStringLiteral("Noto Sans CJK SC"), QStringLiteral("DejaVu Sans")};
const QStringList kSansLatin{QStringLiteral("DejaVu Sans"), QStringLiteral("Noto Sans CJK SC")};
const QStringList kSerifLatin{QStringLiteral("DejaVu Serif"), QStringLiteral("Noto Serif CJK SC")};
const QStringList kMono{QStringLiteral("DejaVu Sans Mono"), QStringLiteral("Noto Sans Mono CJK SC")};

// Each entry copies its family list while the globals of this source file are constructed, which
// happens in order of declaration, so the lists must stay above the table.
const Mapping kMappings[] = {
    {u"宋体", kSerifCjk},
    {u"新宋体", kSerifCjk},
    {u"SimSun", kSerifCjk},
    {u"NSimSun", kSerifCjk},
    {u"仿宋", kSerifCjk},
    {u"楷体", kSerifCjk},
    {u"黑体", kSansCjk},
    {u"SimHei", kSansCjk},
    {u"微软雅黑", kSansCjk},
    {u"Microsoft YaHei", kSansCjk},
    {u"Arial Unicode Ms", kSansCjk},
    {u"Arial Unicode MS", kSansCjk},
    {u"Tahoma", kSansLatin},
    {u"Arial", kSansLatin},
    {u"Verdana", kSansLatin},
    {u"MS Sans Serif", kSansLatin},
    {u"Microsoft Sans Serif", kSansLatin},
    {u"Segoe UI", kSansLatin},
    {u"MS Shell Dlg", kSansLatin},
    {u"MS Shell Dlg 2", kSansLatin},
    {u"System", kSansLatin},
    {u"MS Serif", kSerifLatin},
    {u"Times New Roman", kSerifLatin},
    {u"Courier", kMono},
    {u"Courier New", kMono},
    {u"Fixedsys", kMono},
};
} // namespace

QStringList FontSubstitutesOf(const QString &family)
{
    // The first match wins and case is ignored, so both Arial Unicode spellings end at the first
    // one.
    for (const Mapping &m : kMappings)
        if (family.compare(QString::fromUtf16(m.name), Qt::CaseInsensitive) == 0)
            return m.families;
    return {};
}

void InstallFontSubstitutes()
{
    for (const Mapping &m : kMappings)
        QFont::insertSubstitutions(QString::fromUtf16(m.name), m.families);
}
