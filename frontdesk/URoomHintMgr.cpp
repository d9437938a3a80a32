/*
 * Writes the printable information sheet of a stay or a team into a text document and exports it
 * as RTF. Create picks the builder for a kind; its BuildHint sets the document and Kind, loads or
 * recalculates the figures, and then appends the sections from top to bottom. The sections share
 * m_format, so font, size and weight carry over from one line to the next. Columns are lined up
 * with spaces counted in GBK bytes, which needs a monospaced font. File name and report title are
 * derived separately from the kind and the stay.
 */
#include "frontdesk/URoomHintMgr.h"

#include "core/UdmConnect.h"
#include "core/Uqvcommonfunc.h"
#include "core/Uqvsqlfunc.h"
#include "frontdesk/UGuestHintRows.h"
#include "hotel/UAgreeReward.h"
#include "hotel/UFuKuanJiLu.h"
#include "hotel/UHotelEnums.h"
#include "hotel/UHuanFangJiLu.h"
#include "hotel/UQiTaShouFei.h"
#include "hotel/UStayDbHelpers.h"
#include "hotel/UTeamTotals.h"
#include "hotel/UYaJinOption.h"
#include "platform/db/UADODataSet.h"
#include "platform/db/UDbFormat.h"
#include "reports/UqvReportExport.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace {
// Black is for headings, column captions and totals, navy for data, red for reversing consumption
// entries.
const QColor kBlack(0, 0, 0);
const QColor kNavy(0, 0, 128);
const QColor kRed(255, 0, 0);
// The first picture is used in the detail lists and their totals, the second in the summary
// sections.
const QString kDetailMoney = QStringLiteral("￥###,###,###,##0.00");
const QString kSumMoney = QStringLiteral("￥##,###,###,##0.00");

QString Num(qint64 v)
{
    return QString::number(v);
}
QString Blank(const QString &s)
{
    // A blank instead of empty text marks a missing value in a column.
    return s.isEmpty() ? QStringLiteral(" ") : s;
}
QString DateText(const QDateTime &v)
{
    // For dates where only the day matters; HintDateTimeText also shows the time.
    return hotelstay::IsZeroDate(v) ? QStringLiteral(" ") : v.toString(QStringLiteral("yyyy-MM-dd"));
}
QString RentName(int style)
{
    // Every style other than 1 counts as 0, which keeps the index inside the two entries used
    // here.
    return g_RentStyleDesc[style == 1 ? 1 : 0];
}
QString RentUnit(int style)
{
    return g_RoomRentMeasure[style == 1 ? 1 : 0];
}

// Runs a read of its own and calls `row` for each row; the query is closed again.
template <class F> void ForEachRow(const QString &sql, const TqvSqlParams *params, F row)
{
    auto q = hotelstay::NewQuery();
    q->SQL.SetText(sql);
    // params may be null for a statement without parameters.
    if (params)
        AssignSqlParams(&q->Parameters, *params);
    q->Open();
    // The loop moves the cursor itself, so the callback should only read the current record.
    for (q->First(); !q->Eof(); q->Next())
        row(q.get());
    q->Close();
}
} // namespace

int GbkWidth(const QString &text)
{
    // A Chinese character takes two GBK bytes and an ASCII one takes one, the same ratio as their
    // widths in a monospaced Chinese font: "房A" gives 3.
    return static_cast<int>(UnicodeToGbk(text).size());
}

QString GbkFormat(const QString &format, const QStringList &values)
{
    // A small printf for text values that pads by GBK width instead of by character count.
    // Example: "%-6s|%4s" with "房价" and "12" gives "房价  |  12", because "房价" already fills 4 of
    // the 6 columns.
    QString out;
    int next = 0;
    for (int i = 0; i < format.size(); ++i) {
        const QChar c = format.at(i);
        // Ordinary characters are copied, and so is a lone "%" at the very end of the format.
        if (c != QLatin1Char('%') || i + 1 >= format.size()) {
            out += c;
            continue;
        }
        // "%%" stands for one percent sign and uses up no value.
        if (format.at(i + 1) == QLatin1Char('%')) {
            out += QLatin1Char('%');
            ++i;
            continue;
        }
        int j = i + 1;
        bool left = false;
        // A minus sign puts the padding after the value, as in printf; without it the value is
        // right-aligned.
        if (format.at(j) == QLatin1Char('-')) {
            left = true;
            ++j;
        }
        // Collects the digits of the width, so "22" becomes 2 and then 22. Without digits the
        // width is 0 and nothing is padded.
        int width = 0;
        while (j < format.size() && format.at(j).isDigit())
            width = width * 10 + format.at(j++).digitValue();
        // The size letters of "%hs" and "%lu" have no effect, since the values are already text.
        while (j < format.size() && (format.at(j) == QLatin1Char('h') || format.at(j) == QLatin1Char('l')))
            ++j;
        // The format ended inside a placeholder; the unfinished part is dropped.
        if (j >= format.size())
            break;
        // the conversion letter (s, u, d) itself
        const QString value = next < values.size() ? values.at(next) : QString();
        // When there are fewer values than placeholders, the rest are filled with spaces up to
        // their width.
        ++next;
        // A value wider than its column is not cut; pad is then negative and the columns after it
        // move to the right.
        const int pad = width - GbkWidth(value);
        if (pad > 0 && !left)
            out += QString(pad, QLatin1Char(' '));
        out += value;
        if (pad > 0 && left)
            out += QString(pad, QLatin1Char(' '));
        // Leaves i on the conversion letter, and the loop's own increment steps past it.
        i = j;
    }
    return out;
}

QString HintDateTimeText(const QDateTime &value)
{
    if (hotelstay::IsZeroDate(value))
        return QStringLiteral(" ");
    // A time of exactly midnight is taken as a plain date, so 00:00:00 is not printed.
    if (value.time() == QTime(0, 0))
        return value.toString(QStringLiteral("yyyy-MM-dd"));
    return value.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString HintMoneyText(const QString &picture, double value, bool emptyForZero)
{
    // The list totals pass true, so a list that sums to zero shows an empty total instead of a
    // zero amount.
    if (emptyForZero && value == 0.0)
        return QString();
    return dbfmt::FormatFloat(picture, value);
}

// ---- the base -----------------------------------------------------------------------------------------------

TRoomHintMgr::TRoomHintMgr(const TRoomOption &stay) : Stay(stay) {}
TRoomHintMgr::~TRoomHintMgr() = default;

std::unique_ptr<TRoomHintMgr> TRoomHintMgr::Create(int kind, const TRoomOption &stay)
{
    // These numbers are the same ones BuildHint stores in Kind and the file name functions expect.
    // Any other kind returns null, which the caller has to check.
    switch (kind) {
    case 0:
        return std::make_unique<TZzRoomHintMgr>(stay);
    case 1:
        return std::make_unique<TJzRoomHintMgr>(stay);
    case 2:
        return std::make_unique<TZzTeamHintMgr>(stay);
    case 3:
        return std::make_unique<TJzTeamHintMgr>(stay);
    default:
        return nullptr;
    }
}

void TRoomHintMgr::AppendLine(const QString &text, const QColor &color)
{
    // Only the colour is set for each line; font, size and weight stay as the last heading, rule
    // or section left them.
    m_format.setForeground(color);
    QTextCursor cursor(m_document);
    cursor.movePosition(QTextCursor::End);
    // Groups the insertions into one edit, so the document is laid out and undone as a unit.
    cursor.beginEditBlock();
    // The first line goes into the block an empty document already has; a new block here would
    // leave a blank line at the top.
    if (!m_document->isEmpty())
        cursor.insertBlock();
    // Line breaks inside one line's text become lines of their own.
    const QStringList lines = QString(text).remove(QLatin1Char('\r')).split(QLatin1Char('\n'));
    // The first piece goes into the current block, each later one opens a new block. Formats with
    // "\r\n" and memos of several lines rely on this.
    for (int i = 0; i < lines.size(); ++i) {
        if (i > 0)
            cursor.insertBlock();
        cursor.insertText(lines.at(i), m_format);
    }
    cursor.endEditBlock();
}

void TRoomHintMgr::AppendHeading(const QString &text)
{
    // This is the only place that sets the font families, so each sheet has to begin with a
    // heading for its columns to line up.
    m_format.setFontFamilies({QStringLiteral("Noto Sans Mono CJK SC"), QStringLiteral("宋体")});
    m_format.setFontPointSize(10);
    // The bold weight stays on after the heading. A section that wants normal weight has to set it
    // back itself.
    m_format.setFontWeight(QFont::Bold);
    AppendLine(text, kBlack);
    AppendRule(QLatin1Char('-'));
}

void TRoomHintMgr::AppendRule(QChar character)
{
    m_format.setFontPointSize(10);
    // 100 characters, a little more than the widest list: the room changes take 12+10+24+10+24+16
    // = 96 columns. The rule takes the colour of the line before it.
    AppendLine(QString(100, character), m_format.foreground().color());
}

void TRoomHintMgr::AppendBlankLines(int count)
{
    // The small size remains in m_format until the next heading or rule sets 10 again.
    m_format.setFontPointSize(9);
    // Spaces rather than empty text give the line a text fragment, so the RTF export writes its
    // font size as well.
    for (int i = 0; i < count; ++i)
        AppendLine(QString(75, QLatin1Char(' ')), m_format.foreground().color());
}

void TRoomHintMgr::AppendConsumptionList()
{
    // The data rows below repeat these widths with "lu" for the serial, so a changed width has to
    // be changed in both formats.
    const QString f = QStringLiteral("%-12hs%-22hs%10hs%10hs%16hs%22hs");
    m_format.setFontWeight(QFont::Normal);
    AppendLine(GbkFormat(f, {QStringLiteral("流水号"), QStringLiteral("收费名称"), QStringLiteral("计量单位"),
                             QStringLiteral("数量"), QStringLiteral("金额"), QStringLiteral("登记时间")}),
               kBlack);
    // Kind 0 lists the stay's own items even when the room belongs to a team. The other kinds list
    // the whole team's items once a team number is set, so BuildHint must set Kind first.
    const bool team = Stay.Tuandui_id > 0 && Kind != 0;
    TqvSqlParams p;
    QString sql;
    double total = 0;
    if (team) {
        // Team may not have been loaded at this point; the number is filled in from the stay.
        Team.Tuandui_id = Stay.Tuandui_id;
        p.Add(QStringLiteral("id"), Stay.Tuandui_id, ftInteger);
        sql = QStringLiteral("select * from QiTaShouFei Where Tuandui_id = :id  order by RegTime ");
        // The total comes from a sum function and not from adding up the rows printed below, here
        // and in the single-stay branch.
        total = SumTeamOtherCharges(Stay.Tuandui_id);
    } else {
        p.Add(QStringLiteral("id"), Stay.djlsh, ftInteger);
        sql = QStringLiteral("select * from QiTaShouFei Where djlsh = :id  order by RegTime ");
        total = SumStayConsumption(Stay.djlsh);
    }
    // The lambda runs once per record while ForEachRow is still working, so capturing local
    // variables by reference is fine.
    ForEachRow(sql, &p, [&](TDataSet *ds) {
        TQiTaShouFei item;
        item.LoadFromDataSet(ds);
        // A unit count of zero prints as blank, and a reversing entry turns the whole line red.
        AppendLine(GbkFormat(QStringLiteral("%-12lu%-22hs%10hs%10hs%16hs%22hs"),
                             {Num(item.djlsh), item.xfMingCheng, Blank(item.UnitName),
                              item.UnitCount == 0 ? QStringLiteral(" ") : Num(item.UnitCount),
                              HintMoneyText(kDetailMoney, item.xfMoney), HintDateTimeText(item.RegTime)}),
                   item.BChongZhang ? kRed : kNavy);
    });
    AppendRule(QLatin1Char('-'));
    AppendLine(GbkFormat(f, {QStringLiteral("合计:"), QString(), QString(), QString(),
                             HintMoneyText(kDetailMoney, total, true), QString()}),
               kBlack);
}

void TRoomHintMgr::AppendRoomChangeList()
{
    const QString f = QStringLiteral("%-12hs%-10hs%-24hs%-10hs%-24hs%-16hs");
    AppendLine(GbkFormat(f, {QStringLiteral("流水号"), QStringLiteral("原房间"), QStringLiteral("登记时间"),
                             QStringLiteral("新房间"), QStringLiteral("换房时间"), QStringLiteral("换房费")}),
               kBlack);
    // The same choice as in the consumption list: kind 0 stays with the single room.
    const bool team = Stay.Tuandui_id > 0 && Kind != 0;
    TqvSqlParams p;
    // One parameter name serves both statements; it holds the team number or the stay's serial,
    // which this table keeps in RegNumber.
    p.Add(QStringLiteral("id"), team ? Stay.Tuandui_id : Stay.djlsh, ftInteger);
    const double total = g_SqlFunc->QueryFloat(
        team ? QStringLiteral(" select Sum(HuanFangFei) as SumMoney from HuanFangJiLu  where Tuandui_id = :id ")
             : QStringLiteral(" select Sum(HuanFangFei) as SumMoney from HuanFangJiLu  where RegNumber = :id "),
        p);
    // For a team the rows are ordered by serial, which keeps the moves of one stay together; for a
    // single stay they follow the time of the move.
    ForEachRow(team ? QStringLiteral(" select * from HuanFangJiLu Where Tuandui_id = :id  order by RegNumber ")
                    : QStringLiteral(" select * from HuanFangJiLu Where RegNumber = :id  order by NewRegTime "),
               &p, [&](TDataSet *ds) {
                   THuanFangJiLu r;
                   r.LoadFromDataSet(ds);
                   AppendLine(GbkFormat(QStringLiteral("%-12lu%-10hs%-24hs%-10hs%-24hs%-16hs"),
                                        {Num(r.RegNumber), r.OldRoom, HintDateTimeText(r.OldRegTime), r.NewRoom,
                                         HintDateTimeText(r.NewRegTime), HintMoneyText(kDetailMoney, r.HuanFangFei)}),
                              kNavy);
               });
    // The caption format f is used again for the total, which puts the sum under the fee column,
    // the sixth.
    AppendRule(QLatin1Char('-'));
    AppendLine(GbkFormat(f, {QStringLiteral("合计:"), QString(), QString(), QString(), QString(),
                             HintMoneyText(kDetailMoney, total, true)}),
               kBlack);
}

void TRoomHintMgr::AppendDepositList()
{
    const QString f = QStringLiteral("%-22hs%-20hs%-30hs%-20hs");
    AppendLine(GbkFormat(f, {QStringLiteral("登记时间"), QStringLiteral("押金金额"), QStringLiteral("押金方式"),
                             QStringLiteral("登记员")}),
               kBlack);
    TqvSqlParams p;
    // Unlike the two lists above, Kind is not asked: any team number selects the team's deposits,
    // even on the sheet of a single room. This fits the heading that the in-house sheet chooses.
    p.Add(QStringLiteral("id"), Stay.Tuandui_id != 0 ? Stay.Tuandui_id : Stay.djlsh, ftInteger);
    ForEachRow(Stay.Tuandui_id != 0
                   ? QStringLiteral(" select * from YaJinJiLu Where Tuandui_id = :id  order by RegTime ")
                   : QStringLiteral("select * from YaJinJiLu Where djlsh = :id  order by RegTime "),
               &p, [&](TDataSet *ds) {
                   TYaJinOption d;
                   d.LoadFromDataSet(ds);
                   AppendLine(GbkFormat(f, {HintDateTimeText(d.RegTime), HintMoneyText(kDetailMoney, d.YaJin),
                                            Blank(d.PayStyle), d.djYuan}),
                              kNavy);
               });
    // The total is worked out by the deposit class from the stay assigned to it, not from the rows
    // above.
    TYaJinOption deposit;
    deposit.AssignStay(Stay);
    const double total = deposit.GetDepositSum();
    AppendRule(QLatin1Char('-'));
    AppendLine(
        GbkFormat(f, {QStringLiteral("押金合计:"), HintMoneyText(kDetailMoney, total, true), QString(), QString()}),
        kBlack);
}

void TRoomHintMgr::AppendRebateList()
{
    AppendLine(
        GbkFormat(QStringLiteral("%-26hs%-22hs%-21hs%-20hs"), {QStringLiteral("登记时间"), QStringLiteral("返点数"),
                                                               QStringLiteral("返点金额"), QStringLiteral("登记员")}),
        kBlack);
    // List and total both use these two keys, so they have to be set before the query runs.
    Team.Tuandui_id = Stay.Tuandui_id;
    Team.AgreementCode = Stay.AgreementCode;
    TqvSqlParams p;
    p.Add(QStringLiteral("id"), Team.Tuandui_id, ftInteger).Add(QStringLiteral("code"), Team.AgreementCode, ftString);
    // Only entries that pass both conditions, AuditState of at least 2 and RewardStyle 0, are
    // listed.
    ForEachRow(QStringLiteral("select * from AgreeReward where Tuandui_id = :id and AgreementCode = :code and "
                              "AuditState >= 2 and RewardStyle = 0 order by djTime"),
               &p, [&](TDataSet *ds) {
                   TAgreeReward r;
                   r.LoadFromDataSet(ds);
                   AppendLine(GbkFormat(QStringLiteral("%-26s%-22lu%-21s%-20s"),
                                        {HintDateTimeText(r.djTime), Num(r.ReturnPoints),
                                         HintMoneyText(kDetailMoney, r.AgreeReward), r.djYuan}),
                              kNavy);
               });
    AppendRule(QLatin1Char('-'));
    // Summed by a separate function with the same team number and agreement code as the list.
    const double total = SumTeamRewardDeduction(Team.Tuandui_id, Team.AgreementCode);
    AppendLine(GbkFormat(QStringLiteral("%-26s%-22hs%-21s%-20s"),
                         {QStringLiteral("返点合计:"), QString(), HintMoneyText(kDetailMoney, total, true), QString()}),
               kBlack);
}

double TRoomHintMgr::PaymentTotal() const
{
    // Shared by the summary line and the total under the payment list, so the two are worked out
    // in the same way.
    TFuKuanJiLu payment;
    payment.AssignStay(Stay);
    return payment.GetPaymentSum();
}

void TRoomHintMgr::AppendPaymentList()
{
    const QString f = QStringLiteral("%-24s%-20s%-30s%-20s");
    AppendLine(GbkFormat(f, {QStringLiteral("付款时间"), QStringLiteral("付款金额"), QStringLiteral("付款方式"),
                             QStringLiteral("登记员")}),
               kBlack);
    TqvSqlParams p;
    // Chooses between team and stay by the team number alone, as the deposit list does. In this
    // table the team column is named TuanduiId, without the underscore.
    p.Add(QStringLiteral("id"), Stay.Tuandui_id != 0 ? Stay.Tuandui_id : Stay.djlsh, ftInteger);
    ForEachRow(Stay.Tuandui_id != 0
                   ? QStringLiteral(" select * from FuKuanJiLu Where TuanduiId = :id  order by DengJiTime ")
                   : QStringLiteral(" select * from FuKuanJiLu Where djlsh = :id  order by DengJiTime "),
               &p, [&](TDataSet *ds) {
                   TFuKuanJiLu r;
                   r.LoadFromDataSet(ds);
                   // Shows the day of payment only, while the rows are ordered by their
                   // registration time.
                   AppendLine(GbkFormat(f, {DateText(r.FuKuanTime), HintMoneyText(kDetailMoney, r.FuKuanMoney),
                                            Blank(r.FuKuanStyle), r.CaoZuoYuan}),
                              kNavy);
               });
    const double total = PaymentTotal();
    AppendRule(QLatin1Char('-'));
    AppendLine(
        GbkFormat(f, {QStringLiteral("付款合计:"), HintMoneyText(kDetailMoney, total, true), QString(), QString()}),
        kBlack);
}

// ---- kind 0: an in-house stay ---------------------------------------------------------------------------------

void TZzRoomHintMgr::BuildHint(QTextDocument *document)
{
    // AppendLine writes through this pointer, so it has to be set before the first section.
    m_document = document;
    // Set before any list is added, because the consumption and room change lists test it.
    Kind = 0;
    Title = QStringLiteral(" 在住房间信息(%1)").arg(Stay.djlsh);
    // Brings the charges up to the server's time, so the client's clock plays no part. It must run
    // before the figures below are formatted; the query time printed further down is read from
    // jzTime.
    Stay.CalcCharges(false, dmConnect->GetServerTime());
    const TGuestInfo &g = Stay.GuestInfo;
    AppendHeading(QStringLiteral("旅客信息"));
    m_format.setFontWeight(QFont::Normal);
    AppendLine(GbkFormat(QStringLiteral("流 水 号:%-24lu房 间 号:%-20s"), {Num(Stay.djlsh), Stay.RoomNum}), kNavy);
    AppendLine(GbkFormat(QStringLiteral("旅客姓名:%-24s出租方式:%-20s"), {g.LvKeName, RentName(Stay.RentStyle)}),
               kNavy);
    AppendLine(GbkFormat(QStringLiteral("旅客级别:%-24s接待对象:%-20s"), {g.LevelOfGuest, Stay.JDDX}), kNavy);
    AppendLine(
        GbkFormat(QStringLiteral("登记时间:%-24s结帐单位:%-20s"), {HintDateTimeText(Stay.djTime), Stay.jzDanWei}),
        kNavy);
    AppendLine(GbkFormat(QStringLiteral("预计离店:%-24s结帐方式:%-20s"), {DateText(Stay.LeaveDate), Stay.jzStyle}),
               kNavy);
    AppendLine(GbkFormat(QStringLiteral("查询时间:%-24s"), {HintDateTimeText(Stay.jzTime)}), kNavy);
    AppendLine(GbkFormat(QStringLiteral("房价/ 天:%-24s天数或钟点:%s%s"),
                         {dbfmt::FormatFloat(QStringLiteral("￥###,###,##0.00"), Stay.FangJia),
                          dbfmt::FormatFloat(QStringLiteral("########0.00"), Stay.zsDays), RentUnit(Stay.RentStyle)}),
               kNavy);
    AppendBlankLines(2);
    AppendHeading(QStringLiteral("消费信息"));
    m_format.setFontWeight(QFont::Normal);
    // A team room shows the fixed shared text for its deposit and for what is left of it.
    const bool team = Stay.Tuandui_id > 0;
    // The line break inside the format makes two lines out of one call, with both amounts
    // right-aligned in 20 columns.
    AppendLine(GbkFormat(QStringLiteral("住 宿 费:%20s\r\n电 话 费:%20s"),
                         {HintMoneyText(kSumMoney, Stay.zsFei), HintMoneyText(kSumMoney, Stay.dhFei)}),
               kNavy);
    AppendLine(GbkFormat(QStringLiteral("换 房 费:%20s\r\n其它消费:%20s"),
                         {HintMoneyText(kSumMoney, Stay.hfFei), HintMoneyText(kSumMoney, Stay.qtFei)}),
               kNavy);
    AppendLine(GbkFormat(QStringLiteral("消费合计:%20s"), {HintMoneyText(kSumMoney, Stay.jzMoney)}), kNavy);
    AppendLine(GbkFormat(QStringLiteral("押    金:%20s"),
                         {team ? TeamSharedMoneyText() : HintMoneyText(kSumMoney, Stay.YaJin)}),
               kNavy);
    AppendLine(GbkFormat(QStringLiteral("剩余押金:%20s"),
                         {team ? TeamSharedMoneyText() : HintMoneyText(kSumMoney, Stay.LeftYaJin)}),
               kNavy);
    AppendBlankLines(2);
    AppendHeading(QStringLiteral("旅客其它消费明细记录"));
    AppendConsumptionList();
    AppendBlankLines(2);
    AppendHeading(QStringLiteral("旅客换房记录"));
    AppendRoomChangeList();
    AppendBlankLines(2);
    // The deposit list switches to the whole team on the same test, so the heading names the
    // team's reception object.
    AppendHeading(Stay.Tuandui_id != 0 ? Stay.JDDX + QStringLiteral("的押金记录") : QStringLiteral("旅客押金记录"));
    AppendDepositList();
    AppendBlankLines(2);
    AppendHeading(QStringLiteral("旅客备注"));
    m_format.setFontWeight(QFont::Normal);
    // The memo may hold line breaks; AppendLine turns them into separate lines.
    AppendLine(g.strMemo, kNavy);
}

// ---- kind 1: a checked-out individual stay (the settled figures as stored) -------------------------------------

void TJzRoomHintMgr::BuildHint(QTextDocument *document)
{
    // There is no call to CalcCharges here, so the amounts are the ones the stay was handed over
    // with.
    m_document = document;
    Kind = 1;
    Title = QStringLiteral(" 散客结帐信息(%1)").arg(Stay.djlsh);
    const TGuestInfo &g = Stay.GuestInfo;
    AppendHeading(QStringLiteral("旅客信息"));
    m_format.setFontWeight(QFont::Normal);
    // "%-s" has no width, so the last value of the line gets no padding.
    AppendLine(GbkFormat(QStringLiteral("流 水 号:%-24lu房 间 号:%-s"), {Num(Stay.djlsh), Stay.RoomNum}), kNavy);
    AppendLine(GbkFormat(QStringLiteral("出租方式:%-24s旅客姓名:%-s"), {RentName(Stay.RentStyle), g.LvKeName}), kNavy);
    AppendLine(GbkFormat(QStringLiteral("登记时间:%-24s结帐单位:%-s"), {HintDateTimeText(Stay.djTime), Stay.jzDanWei}),
               kNavy);
    AppendLine(GbkFormat(QStringLiteral("结帐时间:%-24s结帐方式:%-s"), {HintDateTimeText(Stay.jzTime), Stay.jzStyle}),
               kNavy);
    AppendLine(GbkFormat(QStringLiteral("房价/ 天:%-24s天数或钟点:%s%s"),
                         {dbfmt::FormatFloat(QStringLiteral("￥###,###,##0.00"), Stay.FangJia),
                          dbfmt::FormatFloat(QStringLiteral("########0.00"), Stay.zsDays), RentUnit(Stay.RentStyle)}),
               kNavy);
    AppendBlankLines(2);
    // The query time is asked from the server for this line alone; jzTime holds the time of
    // settlement.
    AppendLine(GbkFormat(QStringLiteral("查询时间:%s"), {HintDateTimeText(dmConnect->GetServerTime())}), kNavy);
    AppendBlankLines(2);
    AppendHeading(QStringLiteral("消费信息"));
    m_format.setFontWeight(QFont::Normal);
    // Labels are right-aligned too, which puts the colons under each other: "住宿费:" is 7 wide and
    // gets 5 spaces, "结帐后付款:" is 11 wide and gets 1.
    const QString f = QStringLiteral("%12s%20s");
    // PaymentTotal is evaluated while this table is filled, once for the summary; the payment list
    // further down asks for it again.
    const std::pair<const char16_t *, double> lines[] = {
        {u"住宿费:", Stay.zsFei},    {u"电话费:", Stay.dhFei},        {u"换房费:", Stay.hfFei},
        {u"其它消费:", Stay.qtFei},  {u"结帐金额:", Stay.jzMoney},    {u"押金:", Stay.YaJin},
        {u"应补金额:", Stay.YingBu}, {u"结帐后付款:", PaymentTotal()}};
    for (const auto &[label, value] : lines)
        AppendLine(GbkFormat(f, {QString::fromUtf16(label), HintMoneyText(kSumMoney, value)}), kNavy);
    AppendBlankLines(2);
    AppendHeading(QStringLiteral("旅客其它消费明细及补帐记录"));
    AppendConsumptionList();
    AppendBlankLines(2);
    AppendHeading(QStringLiteral("旅客换房记录"));
    AppendRoomChangeList();
    AppendBlankLines(2);
    AppendHeading(QStringLiteral("旅客押金记录"));
    AppendDepositList();
    AppendBlankLines(2);
    AppendHeading(QStringLiteral("旅客结帐后付款记录"));
    AppendPaymentList();
    AppendBlankLines(2);
    AppendHeading(QStringLiteral("旅客备注"));
    m_format.setFontWeight(QFont::Normal);
    AppendLine(g.strMemo, kNavy);
}

// ---- kinds 2 and 3: the team of a stay ---------------------------------------------------------------------------

void TRoomHintMgr::LoadTeamAndRecompute(const QString &tableName, QDateTime &now)
{
    // The table name decides whether the running or the settled record of the team is read.
    // Without a record the exception ends BuildHint, with the first heading already in the
    // document.
    if (!Team.LoadByTeamId(Stay.Tuandui_id, tableName))
        throw Exception(QStringLiteral("接待对象：%1 已经不存在。").arg(Stay.JDDX));
    // Handed back to the caller, so the query time in the head is the very moment the totals were
    // calculated for.
    now = dmConnect->GetServerTime();
    RecomputeTeam(Team, now, false, false);
}

void TRoomHintMgr::AppendTeamHead(const QDateTime &now, int checkedOutWidth)
{
    m_format.setFontWeight(QFont::Normal);
    // Needs the team to be loaded first. The rooms arranged are the sum of the two counts: 3 in
    // house and 2 departed print as 5.
    const int inHouse = CountTeamInHouseRooms(Team.Tuandui_id);
    const int out = CountTeamCheckedOutRooms(Team.Tuandui_id);
    AppendLine(GbkFormat(QStringLiteral("接待对象:%hs"), {Team.JDDX}), kNavy);
    AppendLine(
        GbkFormat(QStringLiteral("团队编号:%-24lu登记时间:%hs"), {Num(Team.Tuandui_id), HintDateTimeText(Team.djTime)}),
        kNavy);
    AppendLine(GbkFormat(QStringLiteral("结帐单位:%-24hs会员-协议:%hs"), {Team.jzDanWei, Team.AgreementCode}), kNavy);
    AppendLine(GbkFormat(QStringLiteral("结帐方式:%-24hs结帐负责:%hs"), {Team.jzStyle, Team.jzFuZeRen}), kNavy);
    AppendLine(GbkFormat(QStringLiteral("查询时间:%hs"), {HintDateTimeText(now)}), kNavy);
    // The width of the departed column is put into the format as text, because the two team sheets
    // use different values.
    AppendLine(GbkFormat(QStringLiteral("安排房间:%-19lu已离店:%-") + QString::number(checkedOutWidth) +
                             QStringLiteral("lu在住房间:%lu"),
                         {Num(inHouse + out), Num(out), Num(inHouse)}),
               kNavy);
}

void TZzTeamHintMgr::BuildHint(QTextDocument *document)
{
    m_document = document;
    Kind = 2;
    Title = QStringLiteral(" 在住团队信息");
    AppendHeading(QStringLiteral("接待对象信息"));
    QDateTime now;
    // Fills Team and now. The head and every amount below read them, so this cannot move further
    // down.
    LoadTeamAndRecompute(QStringLiteral("TuanDuiHuiYiDengJi"), now);
    AppendTeamHead(now, 19);
    AppendBlankLines(2);
    AppendHeading(QStringLiteral("团队消费信息"));
    m_format.setFontWeight(QFont::Normal);
    AppendLine(GbkFormat(QStringLiteral("  住宿费合计:%20s\r\n  电话费合计:%20s"),
                         {HintMoneyText(kSumMoney, Team.zsFei), HintMoneyText(kSumMoney, Team.dhFei)}),
               kNavy);
    AppendLine(GbkFormat(QStringLiteral("  换房费合计:%20s\r\n其它消费合计:%20s"),
                         {HintMoneyText(kSumMoney, Team.hfFei), HintMoneyText(kSumMoney, Team.qtFei)}),
               kNavy);
    AppendLine(GbkFormat(QStringLiteral("    消费合计:%20s\r\n    押金合计:%20s"),
                         {HintMoneyText(kSumMoney, Team.jzMoney), HintMoneyText(kSumMoney, Team.YaJin)}),
               kNavy);
    // The rebate amount appears only when there is one; the same test further down decides whether
    // its list is added.
    if (Team.AgreeReward > 0)
        AppendLine(GbkFormat(QStringLiteral("已审返点金额:%20s"), {HintMoneyText(kSumMoney, Team.AgreeReward)}), kNavy);
    AppendBlankLines(2);
    AppendHeading(QStringLiteral("团队其它消费明细记录"));
    AppendConsumptionList();
    AppendBlankLines(2);
    AppendHeading(QStringLiteral("团队旅客换房记录明细"));
    AppendRoomChangeList();
    AppendBlankLines(2);
    AppendHeading(QStringLiteral("团队押金记录"));
    AppendDepositList();
    AppendBlankLines(2);
    // The blank lines are inside the condition too, so a team without a rebate gets no gap.
    if (Team.AgreeReward > 0) {
        AppendHeading(QStringLiteral("会员已审核返点记录"));
        AppendRebateList();
        AppendBlankLines(2);
    }
    AppendHeading(QStringLiteral("团队备注"));
    m_format.setFontWeight(QFont::Normal);
    AppendLine(Team.strMemo, kNavy);
}

void TJzTeamHintMgr::BuildHint(QTextDocument *document)
{
    m_document = document;
    Kind = 3;
    Title = QStringLiteral(" 团队结帐信息");
    AppendHeading(QStringLiteral("接待对象信息"));
    QDateTime now;
    // Reads the settled record of the team where kind 2 reads the registration; the totals are
    // recalculated in both cases.
    LoadTeamAndRecompute(QStringLiteral("TuanDuiHuiYiJieZhangJiLu"), now);
    AppendTeamHead(now, 18);
    AppendBlankLines(2);
    AppendHeading(QStringLiteral("团队消费信息"));
    m_format.setFontWeight(QFont::Normal);
    // Like the single settlement sheet, but with 16 columns for the longer labels: "结帐后付款合计:" is
    // 15 wide and gets one space.
    const QString f = QStringLiteral("%16s%20s");
    auto line = [&](const char16_t *label, double v) {
        AppendLine(GbkFormat(f, {QString::fromUtf16(label), HintMoneyText(kSumMoney, v)}), kNavy);
    };
    line(u"住宿费合计:", Team.zsFei);
    line(u"电话费合计:", Team.dhFei);
    line(u"换房费合计:", Team.hfFei);
    line(u"其它消费合计:", Team.qtFei);
    line(u"结帐金额合计:", Team.jzMoney);
    line(u"押金合计:", Team.YaJin);
    if (Team.AgreeReward > 0)
        line(u"已审返点金额:", Team.AgreeReward);
    line(u"应补金额合计:", Team.YingBu);
    // This figure comes from the payment records found through Stay, while the lines above it come
    // from Team.
    line(u"结帐后付款合计:", PaymentTotal());
    AppendBlankLines(2);
    AppendHeading(QStringLiteral("团队其它消费明细及补帐记录"));
    AppendConsumptionList();
    AppendBlankLines(2);
    AppendHeading(QStringLiteral("团队旅客换房记录明细"));
    AppendRoomChangeList();
    AppendBlankLines(2);
    AppendHeading(QStringLiteral("团队押金记录"));
    AppendDepositList();
    AppendBlankLines(2);
    if (Team.AgreeReward > 0) {
        AppendHeading(QStringLiteral("会员已审核返点记录"));
        AppendRebateList();
        AppendBlankLines(2);
    }
    AppendHeading(QStringLiteral("团队结帐后付款记录"));
    AppendPaymentList();
    AppendBlankLines(2);
    AppendHeading(QStringLiteral("团队备注"));
    m_format.setFontWeight(QFont::Normal);
    AppendLine(Team.strMemo, kNavy);
}

// ---- saving and printing ------------------------------------------------------------------------------------------

QString CleanFileName(const QString &name)
{
    // When cleaning yields "report" although the name was not "report", a caption that fits this
    // window is used instead.
    const QString cleaned = CleanExportFileName(name);
    return cleaned == QLatin1String("report") && name.trimmed() != QLatin1String("report") ? QStringLiteral("房间信息")
                                                                                           : cleaned;
}

namespace {
QByteArray RtfText(const QString &s)
{
    QByteArray out;
    for (QChar c : s) {
        const ushort u = c.unicode();
        if (u == '\\' || u == '{' || u == '}') {
            out += '\\';
            out += char(u);
        } else if (u < 0x80)
            out += char(u);
        else
            out += "\\u" + QByteArray::number(static_cast<short>(u)) + '?';
    }
    return out;
}
} // namespace

QByteArray DocumentToRtf(const QTextDocument &document)
{
    // The colours are collected while the body is written, because the colour table has to stand
    // before the body in the file.
    QList<QColor> colors;
    QByteArray body;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        // A fragment is a run of text with one format, so each becomes its own group and its
        // settings end with the brace.
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            if (!f.isValid())
                continue;
            const QTextCharFormat fmt = f.charFormat();
            const QColor color = fmt.foreground().color();
            // A linear search is enough for the few colours a sheet uses.
            int index = colors.indexOf(color);
            if (index < 0) {
                colors.append(color);
                index = colors.size() - 1;
            }
            // RTF counts font sizes in half points: 10 becomes 20. A fragment without a size gets
            // 18, which is 9 points.
            const int halfPoints = fmt.fontPointSize() > 0 ? int(fmt.fontPointSize() * 2) : 18;
            // The index is raised by one because entry 0 of the table is the automatic colour, the
            // lone semicolon in the header below.
            body += "{\\cf" + QByteArray::number(index + 1) + "\\fs" + QByteArray::number(halfPoints) +
                    (fmt.fontWeight() >= QFont::Bold ? "\\b " : " ") + RtfText(f.text()) + "}";
        }
        // Each block ends as one paragraph, so an empty block still gives an empty line.
        body += "\\par\n";
    }
    QByteArray out =
        "{\\rtf1\\ansi\\ansicpg936\\uc1\\deff0{\\fonttbl{\\f0\\fmodern\\fcharset134 SimSun;}}\n{\\colortbl ;";
    for (const QColor &c : colors)
        out += "\\red" + QByteArray::number(c.red()) + "\\green" + QByteArray::number(c.green()) + "\\blue" +
               QByteArray::number(c.blue()) + ";";
    out += "}\n\\f0 " + body + "}\n";
    return out;
}

QString RoomHintFileName(int kind, const TRoomOption &stay, const QString &title)
{
    QString name;
    // Kind 1 gets this name only for a stay outside a team. For a team stay, or an unknown kind,
    // the name stays empty and goes to CleanFileName like that.
    if (kind == 1 && stay.Tuandui_id == 0)
        name = QStringLiteral("旅客结帐信息(%1)").arg(stay.djlsh);
    else if (kind == 3)
        name = stay.JDDX + QStringLiteral("的结帐信息");
    else if (kind == 0)
        name = title.trimmed();
    else if (kind == 2)
        name = stay.JDDX + QStringLiteral("的住宿信息");
    return CleanFileName(name);
}

QString RoomHintReportTitle(int kind, const TRoomOption &stay, const QString &title)
{
    // Makes the same distinctions as RoomHintFileName but returns the text uncleaned, since it is
    // printed and not used as a path.
    if (kind == 1 && stay.Tuandui_id == 0)
        return QStringLiteral("散客结帐信息(%1)").arg(stay.djlsh);
    if (kind == 3)
        return QStringLiteral("%1 的结帐信息").arg(stay.JDDX);
    if (kind == 0)
        return title.trimmed();
    if (kind == 2)
        return QStringLiteral("%1 的住宿信息").arg(stay.JDDX);
    // A settled stay that belongs to a team, or an unknown kind, has no title.
    return QString();
}
