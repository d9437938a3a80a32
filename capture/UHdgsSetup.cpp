#include "capture/UHdgsSetup.h"

#include "capture/ULineCutter.h"
#include "capture/format/UHdLineParser.h"
#include "capture/format/UhdgsOfPos.h"
#include "capture/format/UhdgsOfSep.h"

#include <vector>

TqvHdgsClickHint HdgsClickHint(int extractStyle, const QString &line, int caretPos, const QString &separator)
{
    TqvHdgsClickHint hint;
    if (line.isEmpty()) {
        hint.Text = QStringLiteral("该行没有字符！");
        return hint;
    }
    if (caretPos < 0 || caretPos >= line.size()) {
        hint.Text = QStringLiteral("请在某字符前按下鼠标左键！");
        return hint;
    }
    const int column = caretPos + 1;
    if (extractStyle == hesByPosition) {
        hint.Text = QStringLiteral("字符位于第 %1 列。").arg(column);
        return hint;
    }
    if (separator.isEmpty()) {
        hint.Kind = TqvHdgsClickHint::chNoSeparator;
        return hint;
    }
    if (!line.contains(separator)) {
        hint.Text = QStringLiteral("该行没有指定的分隔符字符串。");
        return hint;
    }
    int k = 0;
    qsizetype from = 0;
    while (true) {
        const qsizetype found = line.indexOf(separator, from);
        if (found < 0)
            break; // after the last occurrence: no hint
        ++k;
        const int first = int(found) + 1; // 1-based columns of the occurrence
        const int last = first + int(separator.size()) - 1;
        if (last >= column) {
            hint.Text = column < first ? QStringLiteral("字符位于第 %1 个分隔符字符串之前。").arg(k)
                                       : QStringLiteral("光标位于第 %1 个分隔符字符串上。").arg(k);
            return hint;
        }
        from = found + separator.size();
    }
    return hint;
}

QList<TqvPosColumns> PosColumnsInUse(const ThdgsOfPos &f)
{
    QList<TqvPosColumns> out;
    const auto add = [&out](const char *member, const QString &caption, int from, int to) {
        if (from != 0 || to != 0)
            out.append({QLatin1String(member), caption, from, to});
    };
    add("zjFrom", QStringLiteral("主叫号码"), f.zjFrom, f.zjTo);
    add("trkFrom", QStringLiteral("中继号"), f.trkFrom, f.trkTo);
    add("bjFrom", QStringLiteral("被叫号码"), f.bjFrom, f.bjTo);
    add("infoIdFrom", QStringLiteral("信息标识"), f.infoIdFrom, f.infoIdTo);
    if (f.BContainHDQSSJ) {
        add("qsNianFrom", QStringLiteral("起始时间的年"), f.qsNianFrom, f.qsNianTo);
        add("qsYueFrom", QStringLiteral("起始时间的月"), f.qsYueFrom, f.qsYueTo);
        add("qsRiFrom", QStringLiteral("起始时间的日"), f.qsRiFrom, f.qsRiTo);
        add("qsShiFrom", QStringLiteral("起始时间的时"), f.qsShiFrom, f.qsShiTo);
        add("qsFenFrom", QStringLiteral("起始时间的分"), f.qsFenFrom, f.qsFenTo);
        add("qsMiaoFrom", QStringLiteral("起始时间的秒"), f.qsMiaoFrom, f.qsMiaoTo);
        add("qsAmPmFrom", QStringLiteral("起始时间的上午/下午"), f.qsAmPmFrom, f.qsAmPmTo);
    }
    if (f.BContainHDZZSJ) {
        add("zzNianFrom", QStringLiteral("终止时间的年"), f.zzNianFrom, f.zzNianTo);
        add("zzYueFrom", QStringLiteral("终止时间的月"), f.zzYueFrom, f.zzYueTo);
        add("zzRiFrom", QStringLiteral("终止时间的日"), f.zzRiFrom, f.zzRiTo);
        add("zzShiFrom", QStringLiteral("终止时间的时"), f.zzShiFrom, f.zzShiTo);
        add("zzFenFrom", QStringLiteral("终止时间的分"), f.zzFenFrom, f.zzFenTo);
        add("zzMiaoFrom", QStringLiteral("终止时间的秒"), f.zzMiaoFrom, f.zzMiaoTo);
        add("zzAmPmFrom", QStringLiteral("终止时间的上午/下午"), f.zzAmPmFrom, f.zzAmPmTo);
    }
    if (!(f.BContainHDQSSJ && f.BContainHDZZSJ)) {
        add("thShiFrom", QStringLiteral("通话时长的时"), f.thShiFrom, f.thShiTo);
        add("thFenFrom", QStringLiteral("通话时长的分"), f.thFenFrom, f.thFenTo);
        add("thMiaoFrom", QStringLiteral("通话时长的秒"), f.thMiaoFrom, f.thMiaoTo);
    }
    if (f.BContainZH) {
        add("zhFrom", QStringLiteral("帐号"), f.ZhOption.zhFrom, f.ZhOption.zhTo);
        add("zhInfoIdFrom", QStringLiteral("帐号标识"), f.ZhOption.zhInfoIdFrom, f.ZhOption.zhInfoIdTo);
    }
    return out;
}

namespace {

// The date parts that the start and the end may share: "qsNianFrom" and "zzNianFrom" name one part.
bool SharedDatePart(const TqvPosColumns &a, const TqvPosColumns &b)
{
    static const QStringList parts = {QStringLiteral("NianFrom"), QStringLiteral("YueFrom"), QStringLiteral("RiFrom"),
                                      QStringLiteral("AmPmFrom")};
    if (a.From != b.From || a.To != b.To)
        return false;
    const QString pa = a.Member.mid(2), pb = b.Member.mid(2);
    return pa == pb && parts.contains(pa) && a.Member.left(2) != b.Member.left(2);
}

QString Range(const TqvPosColumns &c)
{
    return QStringLiteral("%1（第 %2 - %3 列）").arg(c.Caption).arg(c.From).arg(c.To);
}

} // namespace

QString CheckPosColumns(const ThdgsOfPos &f, int lineLength, QString *member)
{
    const auto fail = [member](const QString &name, const QString &text) {
        if (member)
            *member = name;
        return text;
    };
    if (f.zjFrom <= 0 || f.zjTo <= 0)
        return fail(QStringLiteral("zjFrom"), QStringLiteral("请指定主叫号码所在的列。"));
    if (f.bjFrom <= 0 || f.bjTo <= 0)
        return fail(QStringLiteral("bjFrom"), QStringLiteral("请指定被叫号码所在的列。"));
    const QList<TqvPosColumns> cols = PosColumnsInUse(f);
    for (const TqvPosColumns &c : cols) {
        if (c.From <= 0 || c.To <= 0)
            return fail(c.Member,
                        QStringLiteral("%1的起始列和终止列须同时填写（都为 0 表示话单中没有此项）。").arg(c.Caption));
        if (c.From > c.To)
            return fail(c.Member,
                        QStringLiteral("%1的起始列（%2）不能大于终止列（%3）。").arg(c.Caption).arg(c.From).arg(c.To));
    }
    const int limit = lineLength > 0 ? qMin(lineLength, kMaxRecordLineLength) : kMaxRecordLineLength;
    for (const TqvPosColumns &c : cols)
        if (c.To > limit)
            return fail(c.Member, QStringLiteral("%1超出了话单行的长度（%2 列）。").arg(Range(c)).arg(limit));
    for (int i = 0; i < cols.size(); ++i)
        for (int j = i + 1; j < cols.size(); ++j) {
            const TqvPosColumns &a = cols[i], &b = cols[j];
            if (a.From <= b.To && b.From <= a.To && !SharedDatePart(a, b))
                return fail(b.Member, QStringLiteral("%1与%2重叠。").arg(Range(b), Range(a)));
        }
    return QString();
}

QString CheckSepFormat(const ThdgsOfSep &f, QString *member)
{
    const auto fail = [member](const QString &name, const QString &text) {
        if (member)
            *member = name;
        return text;
    };
    if (f.FieldSeparator.isEmpty())
        return fail(QStringLiteral("FieldSeparator"), QStringLiteral("分隔字符串不能为空。"));
    if (f.zjIndex <= 0)
        return fail(QStringLiteral("zjIndex"), QStringLiteral("请指定主叫号码的分隔符索引。"));
    if (f.bjIndex <= 0)
        return fail(QStringLiteral("bjIndex"), QStringLiteral("请指定被叫号码的分隔符索引。"));
    return QString();
}

QList<TqvParsedHdLine> ParseHdBytes(const ThdgsBase &format, const QByteArray &bytes, int separator)
{
    TqvLineCutter cutter(separator);
    std::vector<TqvHdLine> lines;
    cutter.Add(bytes.constData(), bytes.size(), -1, lines);
    if (!cutter.Pending().isEmpty())
        lines.push_back({QString::fromLatin1(cutter.Pending()), -1});
    QList<TqvParsedHdLine> out;
    out.reserve(qsizetype(lines.size()));
    for (const TqvHdLine &l : lines) {
        TqvParsedHdLine p;
        p.Line = l.Text;
        p.IsRecord = ParseHdRecord(&format, l.Text, p.Record);
        out.append(p);
    }
    return out;
}
