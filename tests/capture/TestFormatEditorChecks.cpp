// What the record-format editor decides without its widgets: the answer to a click into a record line, and
// the checks of a format's columns and separator before it may be saved.
#include "capture/UHdgsSetup.h"
#include "capture/format/UhdgsOfPos.h"
#include "capture/format/UhdgsOfSep.h"
#include "tests/capture/format/FormatTestSupport.h"

#include <gtest/gtest.h>

namespace {

// One click and the hint it must give. The three texts are UTF-8 bytes that the loop turns into
// QString, and caret counts the characters left of the click, so 0 is in front of the first one.
struct ClickCase {
    int style;
    const char *line;
    int caret;
    const char *separator;
    const char *hint;
};

} // namespace

TEST(FormatEditorChecks, ClickHintsNameTheColumnOrTheSeparator)
{
    // The character right of the caret decides. In "ab||cd||e" the separators fill offsets 2-3 and
    // 6-7: caret 3 still has the second bar of the first separator to its right and counts as on
    // it, while caret 4 has "c" to its right and counts as before the second. Behind the last
    // separator the text is empty, but the kind is still chText.
    const ClickCase cases[] = {
        // Position style: the character right of the caret.
        {hesByPosition, "T20050920083428 000324", 0, "", "字符位于第 1 列。"},
        {hesByPosition, "T20050920083428 000324", 15, "", "字符位于第 16 列。"},
        {hesByPosition, "T20050920083428 000324", 22, "", "请在某字符前按下鼠标左键！"}, // right of the text
        {hesByPosition, "", 0, "", "该行没有字符！"},
        // Separator style: before, on, after the separators.
        {hesBySeparator, "a|b|c", 0, "|", "字符位于第 1 个分隔符字符串之前。"},
        {hesBySeparator, "a|b|c", 1, "|", "光标位于第 1 个分隔符字符串上。"},
        {hesBySeparator, "a|b|c", 2, "|", "字符位于第 2 个分隔符字符串之前。"},
        {hesBySeparator, "a|b|c", 4, "|", ""}, // after the last one
        {hesBySeparator, "ab||cd||e", 3, "||", "光标位于第 1 个分隔符字符串上。"},
        {hesBySeparator, "ab||cd||e", 4, "||", "字符位于第 2 个分隔符字符串之前。"},
        {hesBySeparator, "ab||cd||e", 7, "||", "光标位于第 2 个分隔符字符串上。"},
        {hesBySeparator, "abc", 1, ",", "该行没有指定的分隔符字符串。"},
    };
    for (const ClickCase &c : cases) {
        const TqvHdgsClickHint hint =
            HdgsClickHint(c.style, QString::fromUtf8(c.line), c.caret, QString::fromUtf8(c.separator));
        EXPECT_EQ(hint.Kind, TqvHdgsClickHint::chText) << c.line << " " << c.caret;
        EXPECT_EQ(hint.Text, QString::fromUtf8(c.hint)) << c.line << " " << c.caret;
    }
    // An empty separator is answered by a kind of its own. It stands outside the table because the
    // loop expects chText for each row.
    EXPECT_EQ(HdgsClickHint(hesBySeparator, QStringLiteral("a,b"), 0, QString()).Kind, TqvHdgsClickHint::chNoSeparator);
}

TEST(FormatEditorChecks, PositionColumnsMustNotOverlapOrRunPastTheLine)
{
    // Declared first so that it is destroyed last, after the formats created below.
    formattest::Folders folders;
    auto f = formattest::NewPosFormat();
    // The Shenou USO layout: T + start yyyymmddhhmmss, duration hhmmss, caller, called.
    f->BContainHDQSSJ = true;
    f->BContainHDZZSJ = false;
    // Columns count from 1 and both ends belong to the range, so 24 to 39 is a caller field of 16
    // characters.
    f->zjFrom = 24, f->zjTo = 39;
    f->bjFrom = 48, f->bjTo = 71;
    f->qsNianFrom = 2, f->qsNianTo = 5, f->qsYueFrom = 6, f->qsYueTo = 7, f->qsRiFrom = 8, f->qsRiTo = 9;
    f->qsShiFrom = 10, f->qsShiTo = 11, f->qsFenFrom = 12, f->qsFenTo = 13, f->qsMiaoFrom = 14, f->qsMiaoTo = 15;
    f->thShiFrom = 17, f->thShiTo = 18, f->thFenFrom = 19, f->thFenTo = 20, f->thMiaoFrom = 21, f->thMiaoTo = 22;
    // Starts in the column right after the called number, which ends at 71. Adjacent ranges share
    // no column and must pass.
    f->infoIdFrom = 72, f->infoIdTo = 73;
    QString member;
    EXPECT_EQ(CheckPosColumns(*f, 84, &member), QString());
    EXPECT_EQ(CheckPosColumns(*f, 0, &member), QString()); // no line known: the record limit

    // One change that spoils the good layout, the line length to check against, and the two
    // answers expected: the member reported and a part of the message. The member is the start
    // column of the refused range, which need not be the field that was changed: stretching the
    // start second to 17 is reported at thShiFrom, because the duration begins at 17.
    struct Bad {
        std::function<void(ThdgsOfPos &)> change;
        int lineLength;
        const char *member;
        const char *says;
    };
    const Bad bad[] = {
        {[](ThdgsOfPos &p) { p.trkFrom = 30, p.trkTo = 33; }, 84, "trkFrom", "重叠"},      // inside the caller
        {[](ThdgsOfPos &p) { p.qsMiaoTo = 17; }, 84, "thShiFrom", "重叠"},                 // into the duration
        {[](ThdgsOfPos &p) { p.bjTo = 90; }, 84, "bjFrom", "超出了话单行的长度（84 列）"}, // past the line
        {[](ThdgsOfPos &p) { p.infoIdTo = 950; }, 0, "infoIdFrom", "超出了话单行的长度（900 列）"},
        {[](ThdgsOfPos &p) { p.zjFrom = 39, p.zjTo = 24; }, 84, "zjFrom", "不能大于终止列"},
        {[](ThdgsOfPos &p) { p.trkFrom = 80, p.trkTo = 0; }, 84, "trkFrom", "须同时填写"},
        {[](ThdgsOfPos &p) { p.zjFrom = 0, p.zjTo = 0; }, 84, "zjFrom", "主叫号码"},
        {[](ThdgsOfPos &p) { p.bjFrom = 0, p.bjTo = 0; }, 84, "bjFrom", "被叫号码"},
    };
    for (const Bad &b : bad) {
        // Each round starts from a new format holding the same good layout, so a case fails
        // through its own change and not through one left over from the round before. A column
        // changed in the layout above has to be changed here too.
        auto copy = formattest::NewPosFormat();
        copy->BContainHDQSSJ = f->BContainHDQSSJ;
        copy->BContainHDZZSJ = f->BContainHDZZSJ;
        copy->zjFrom = f->zjFrom, copy->zjTo = f->zjTo, copy->bjFrom = f->bjFrom, copy->bjTo = f->bjTo;
        copy->qsNianFrom = 2, copy->qsNianTo = 5, copy->qsYueFrom = 6, copy->qsYueTo = 7, copy->qsRiFrom = 8,
        copy->qsRiTo = 9;
        copy->qsShiFrom = 10, copy->qsShiTo = 11, copy->qsFenFrom = 12, copy->qsFenTo = 13, copy->qsMiaoFrom = 14,
        copy->qsMiaoTo = 15;
        copy->thShiFrom = 17, copy->thShiTo = 18, copy->thFenFrom = 19, copy->thFenTo = 20, copy->thMiaoFrom = 21,
        copy->thMiaoTo = 22;
        copy->infoIdFrom = 72, copy->infoIdTo = 73;
        b.change(*copy);
        // Emptied so that a name left by the previous round cannot pass for this round's answer.
        member.clear();
        const QString why = CheckPosColumns(*copy, b.lineLength, &member);
        EXPECT_TRUE(why.contains(QString::fromUtf8(b.says))) << b.member << ": " << why.toStdString();
        EXPECT_EQ(member, QLatin1String(b.member)) << why.toStdString();
    }

    // Start and end that share their date columns read one date of the line; their times may not overlap.
    auto both = formattest::NewPosFormat();
    // Both parts are switched on, with the year at 1 to 4 for each. This shared range is accepted,
    // and the hours at 6 to 7 and 9 to 10 keep clear of each other.
    both->BContainHDQSSJ = both->BContainHDZZSJ = true;
    both->zjFrom = 30, both->zjTo = 33, both->bjFrom = 35, both->bjTo = 50;
    both->qsNianFrom = both->zzNianFrom = 1, both->qsNianTo = both->zzNianTo = 4;
    both->qsShiFrom = 6, both->qsShiTo = 7, both->zzShiFrom = 9, both->zzShiTo = 10;
    EXPECT_EQ(CheckPosColumns(*both, 60), QString());
    // The end hour now covers 7 to 10 and meets the start hour, 6 to 7, in column 7. Unlike the
    // shared year, this is refused.
    both->zzShiFrom = 7;
    EXPECT_TRUE(CheckPosColumns(*both, 60).contains(QStringLiteral("重叠")));
    // Columns of a part the format does not use are not checked.
    both->BContainZH = false;
    // Columns 1 to 100 would collide with the other fields and run past the 60 columns of the
    // line, so an empty answer below shows that the switched-off part was skipped.
    both->ZhOption.zhFrom = 1, both->ZhOption.zhTo = 100;
    // Takes back the overlap made above, which would otherwise still be reported.
    both->zzShiFrom = 9;
    EXPECT_EQ(CheckPosColumns(*both, 60), QString());
}

TEST(FormatEditorChecks, SeparatorFormatNeedsItsSeparatorCallerAndCalled)
{
    formattest::Folders folders;
    ThdgsOfSep s;
    formattest::SetAvaya(s);
    QString member;
    EXPECT_EQ(CheckSepFormat(s, &member), QString());
    s.FieldSeparator.clear();
    EXPECT_EQ(CheckSepFormat(s, &member), QStringLiteral("分隔字符串不能为空。"));
    EXPECT_EQ(member, QStringLiteral("FieldSeparator"));
    // The separator is put back first, so that the next refusal can come from the index alone.
    // Index 0 stands for a field that is not set.
    s.FieldSeparator = QStringLiteral(",");
    s.bjIndex = 0;
    EXPECT_FALSE(CheckSepFormat(s, &member).isEmpty());
    EXPECT_EQ(member, QStringLiteral("bjIndex"));
}

TEST(FormatEditorChecks, ParseOnlyRunCutsLikeTheExtractorAndKeepsTheLastLine)
{
    formattest::Folders folders;
    ThdgsOfSep s;
    formattest::SetAvaya(s);
    s.HdFieldExtractStyle = hesBySeparator;
    // Three kinds of line: a heading that yields no record, a record with two bytes outside
    // printable ASCII in its last field, and a record that ends with the buffer.
    const QByteArray bytes = "DATETIME,DURATION,RING,CALLER\r\n"
                             "2017/07/01 08:13:24,00:00:20,7,214,O,215,215,,1,1005724,0,E214,BOBOLI,E215,W\xc5\x81O\r\n"
                             "2017/07/01 08:30:22,00:01:01,0,217,O,600988600,0600988600,,0,1005727,0,E217,G,T9005,L";
    const QList<TqvParsedHdLine> lines = ParseHdBytes(s, bytes, 10);
    // Stops the test here on a wrong count, because the checks below index all three lines.
    ASSERT_EQ(lines.size(), 3);
    EXPECT_FALSE(lines[0].IsRecord);
    ASSERT_TRUE(lines[1].IsRecord);
    EXPECT_EQ(lines[1].Record.m_zj, QStringLiteral("214"));
    EXPECT_EQ(lines[1].Record.m_bj, QStringLiteral("215"));
    // E215 is the fourteenth field when the empty eighth is counted: two commas in a row still
    // make a field, and skipping it would shift the trunk by one.
    EXPECT_EQ(lines[1].Record.m_trkNum, QStringLiteral("E215"));
    EXPECT_EQ(lines[1].Record.m_qssj, QDateTime(QDate(2017, 7, 1), QTime(8, 13, 24)));
    EXPECT_EQ(lines[1].Record.m_thsc, 20);
    EXPECT_TRUE(lines[1].Line.endsWith(QStringLiteral("WO"))); // printable bytes only, as on the line
    ASSERT_TRUE(lines[2].IsRecord);                            // no line end after the last record
    EXPECT_EQ(lines[2].Record.m_trkNum, QStringLiteral("T9005"));
    // The duration is kept in seconds: 00:01:01 gives 60 + 1.
    EXPECT_EQ(lines[2].Record.m_thsc, 61);
}

TEST(FormatEditorChecks, FixedPositionObjectOverASavedSeparatorFormatStartsEmpty)
{
    formattest::Folders folders;
    ThdgsOfSep s;
    formattest::SetAvaya(s);
    s.HdFieldExtractStyle = hesBySeparator;
    s.MachineName = QStringLiteral("Avaya");
    // The separator format has to be stored before the fixed-position object is constructed, or
    // that object would not meet a format of the other style.
    ASSERT_TRUE(s.SaveToRegistry()) << s.LastErrorText().toStdString();
    ThdgsOfPos pos; // the editor switching the style: no columns, no read error
    EXPECT_EQ(pos.zjFrom, 0);
    EXPECT_EQ(pos.HdFieldExtractStyle, int(hesByPosition));
}
