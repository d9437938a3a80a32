#pragma once
// Texts too long for their columns, written through the record operations: a table of cases, each naming
// the table and column a long text goes into and the write that tries to store it. Every write must be
// refused in the data layer's words, and afterwards the table must hold no row with the text and as many
// rows as before (nothing stored, nothing half stored).
//
//     const TLongTextCase cases[] = {
//         {"a consumption item's name", "QiTaShouFei", "xfMingCheng",
//          [&](const QString &text) { item.xfMingCheng = text; item.Insert(true); }},
//     };
//     ExpectLongTextsRefused(cases);
#include "core/Uqvsqlfunc.h"
#include "platform/Exception.h"
#include "platform/db/UDbCommon.h"

#include <QString>
#include <functional>
#include <gtest/gtest.h>
#include <span>

struct TLongTextCase {
    const char *what;   // the operation and the text, for the failure message
    const char *table;  // where the text would be stored
    const char *column; // the column that holds fewer characters than the text has
    std::function<void(const QString &text)> write;
};

// 300 characters as a clerk might paste a long name: a company's name again and again.
inline QString ThreeHundredCharacters()
{
    const QString part = QStringLiteral("北京东方国际旅行社有限公司上海分公司会议接待处"); // 23
    QString text;
    while (text.size() < 300)
        text += part;
    return text.left(300);
}

inline void ExpectLongTextsRefused(std::span<const TLongTextCase> cases, const QString &text = ThreeHundredCharacters())
{
    for (const TLongTextCase &c : cases) {
        SCOPED_TRACE(c.what);
        const QString table = QString::fromLatin1(c.table);
        TqvSqlParams p;
        p.Add(QStringLiteral("text"), text, ftString);
        const QString holding =
            QStringLiteral("select count(*) from %1 where %2 = :text").arg(table, QString::fromLatin1(c.column));
        const int rows = g_SqlFunc->CountRows(table);
        QString refusal;
        try {
            c.write(text);
        } catch (const Exception &e) {
            refusal = e.Message();
        }
        EXPECT_TRUE(refusal.contains(QStringLiteral(" 最多只能有 ")) &&
                    refusal.contains(QStringLiteral("这里有 %1 个").arg(TextCharacters(text))))
            << "refused with: " << refusal.toStdString();
        EXPECT_EQ(g_SqlFunc->QueryInt(holding, p.Params()), 0) << "the text was stored";
        EXPECT_EQ(g_SqlFunc->CountRows(table), rows) << "rows of " << c.table << " were stored";
    }
}
