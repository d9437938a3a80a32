/*
 * Builds the call-record print-outs: plain lists, lists grouped by one field, and statistics
 * blocks. Each report's constructor applies the paper, copies the work table named in the options
 * into memory, and then adds the shared frame and its own bands, so the database is read once, at
 * construction. Calls go through CallRows, which carries the charge both as display text for the
 * column and as a number for the totals; statistics rows go through ReadSumRows. The paper is
 * keyed by ReportTitle, which therefore has to be set first. The Preview functions build a report
 * and show it, and InstallCallReportLinks hands them to the windows that call them through
 * pointers.
 */
#include "reports/UpHuaDanLieBiao.h"

#include "core/ULoginUser.h"
#include "core/UdmConnect.h"
#include "core/Uqvappbase.h"
#include "core/Uqvapprunopt.h"
#include "platform/db/UADODataSet.h"
#include "platform/db/UDbFormat.h"
#include "platform/db/UField.h"
#include "rating/UDHCXOption.h"
#include "rating/UHdReportLinks.h"
#include "rating/UHdTongJi.h"
#include "rating/UHuaDanStore.h"
#include "rating/UShownMoney.h"
#include "reports/UCallReportParts.h"
#include "reports/URoomReportParts.h"
#include "reports/UpYingYeTing.h"
#include "reports/UpfrmPreview.h"
#include "reports/Uqvreportmgr.h"

#include <QRegularExpression>
#include <algorithm>

namespace {

using roomrpt::kCream;
using roomrpt::kMaroon;
using roomrpt::kMoneyMask;
using roomrpt::kNavy;

using roomrpt::MoneyText;

// A column name of the work table as the options give it: an identifier, else the fallback.
QString ColumnName(const QString &name, const QString &fallback)
{
    // The result is put into the SQL text as a table or column name, where a parameter cannot
    // stand, so only a single plain identifier passes. "callPlace" is kept, while "callPlace desc"
    // or a name with a dot gives the fallback.
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    const QString n = name.trimmed();
    return identifier.match(n).hasMatch() ? n : fallback;
}

QString TableName(const TDHCXOption &o)
{
    // With an empty fallback, a missing name and one that is not an identifier end in the same
    // exception, before any query is opened.
    const QString t = ColumnName(o.strTableName, QString());
    if (t.isEmpty())
        throw Exception(QStringLiteral("没有指定报表的数据表。"));
    return t;
}

bool ShowTrunk()
{
    // Without an application object the trunk column is left out.
    return g_App && g_App->HasRunOpt(roCallBilling);
}

using roomrpt::Text;

TqvRptItem &FieldItem(TqvRptBand &band, const QString &column, double left, double width, double height = 5,
                      Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter)
{
    // Returns the item inside the band so that the caller can change single properties, such as
    // the colour or word wrap, after these defaults.
    TqvRptItem &f = band.Add(TqvItemKind::Field, QRectF(left, 0.5, width, height), column);
    f.name = column;
    f.fontPt = 9;
    f.color = kNavy;
    f.align = align;
    f.format = [](const QVariant &v) { return v.toString(); };
    return f;
}

// The call-record print-outs' frame: title at the left edge, the page number in the last 31 mm, the
// condition from 22 mm, the footer's operator from `operatorLeft`.
void AddFrame(TqvReport &r, const QString &title, const QString &condition, double width, const char *titleFont,
              double operatorLeft)
{
    TCallReportFrame f;
    f.title = title;
    f.condition = condition;
    f.width = width;
    f.titleFont = QString::fromUtf8(titleFont);
    // Flush with the right edge: for a width of 196 the number runs from 165 to 196.
    f.pageNumber = QRectF(width - 31, 2, 31, 6);
    f.conditionBandName = QStringLiteral("ChildBand2");
    f.conditionCaption = QStringLiteral("查询条件：");
    f.conditionCaptionLeft = 1.3;
    f.conditionCaptionWidth = 20;
    f.conditionLeft = 22;
    f.timeName = QStringLiteral("QRSysData3");
    f.time = QRectF(0.5, 1.5, 90, 5.5);
    f.timeCaption = QStringLiteral("制表时间:");
    f.operatorCaption = QStringLiteral("制表:");
    f.operatorLeft = operatorLeft;
    f.operatorCaptionWidth = 12.5;
    f.operatorWidth = 40;
    AddCallReportFrame(r, f);
}

// The rows of the call-record work table as printed: the display texts of the columns, the charge as
// printed, to the fen ("callMoneyValue", what the totals add) and, when grouped, the trimmed group value
// ("grp", empty for null). `total`: the printed charges added.
std::shared_ptr<TqvRptTable> CallRows(const TDHCXOption &o, const QString &groupField, double &total)
{
    // `distinct` merges rows that are equal in every column, so such duplicates are printed and
    // charged once.
    const QString order = ColumnName(o.strOrderBy, QStringLiteral("startDateTime"));
    QString sql = QStringLiteral(" select distinct * from %1 ").arg(TableName(o));
    // The group field comes first, so strOrderBy sorts the calls within a group. groupField enters
    // the SQL unchecked here; the grouped report passes a name from its own fixed list, and the
    // plain list passes an empty one.
    sql += groupField.isEmpty() ? QStringLiteral(" order By %1").arg(order)
                                : QStringLiteral(" order By %1, %2").arg(groupField, order);
    auto q = std::make_unique<TADOQuery>(dmConnect->ADOConnection.get());
    q->SQL.SetText(sql);
    q->Open();
    SetupHuaDanColumns(q.get());
    auto t = std::make_shared<TqvRptTable>();
    // Each row is filled in exactly this order, followed by callMoneyValue and grp. Keep grp last:
    // the sort below and the grouping in TPHuaDanMasterDetail read it with back().
    static const char *columns[] = {"PhoneNum",      "Account",  "Trk",         "callNum",  "callPlace",
                                    "startDateTime", "Duration", "coefficient", "callMoney"};
    for (const char *c : columns)
        t->columns << QLatin1String(c);
    t->columns << QStringLiteral("callMoneyValue") << QStringLiteral("grp");
    total = 0;
    for (q->First(); !q->Eof(); q->Next()) {
        std::vector<QVariant> row;
        for (const char *c : columns) {
            // A column the work table lacks prints as empty text and does not stop the report.
            TField *f = q->FindField(QLatin1String(c));
            row.push_back(f ? f->DisplayText().trimmed() : QString());
        }
        // Reduced to the printed amount before adding. If two calls of 0.124 each print as 0.12,
        // the total is 0.24, whereas adding the stored values would give 0.248.
        const double money = ShownCallMoney(q->FieldByName(QStringLiteral("callMoney"))->AsFloat());
        total += money;
        row.push_back(money);
        QString group;
        // A missing or null group field leaves `group` empty, the same key that a blank value has
        // after trimming.
        if (!groupField.isEmpty())
            if (TField *g = q->FindField(groupField); g && !g->IsNull())
                group = g->AsString().trimmed();
        row.push_back(group);
        t->rows.push_back(std::move(row));
    }
    q->Close();
    // Doubles cannot hold most fen amounts exactly (0.1 + 0.2 gives slightly more than 0.3), so
    // the sum is brought back to a printable amount.
    total = ShownMoney(total);
    if (!groupField.isEmpty()) // null and empty values form one group; the databases order nulls differently
        std::stable_sort(t->rows.begin(), t->rows.end(),
                         [](const std::vector<QVariant> &a, const std::vector<QVariant> &b) {
                             return a.back().toString() < b.back().toString();
                         });
    return t;
}

// Positions in mm. The head and the value have their own left edges but share one width.
struct TCallColumn {
    const char *head;
    const char *field;
    double headLeft, left, width;
};

// The column heads and the detail band of the call lists.
void AddCallColumns(TqvReport &r, bool byAccount, bool grouped, double width)
{
    const TCallColumn cols[] = {
        {byAccount ? "主叫帐号" : "主叫号码", byAccount ? "Account" : "PhoneNum", 0.8, 0.5, 18.0},
        {"中继号", "Trk", 20.6, 20.9, 9.8},
        {"被叫号码", "callNum", 33.9, 34.1, 37.6},
        {"被叫地点", "callPlace", 73.0, 73.3, grouped ? 25.1 : 23.8},
        {"起始日期时间", "startDateTime", 99.5, 99.7, 36.0},
        {"通话时长", "Duration", 137.6, 137.8, 20.6},
        {"收费系数", "coefficient", 160.1, 160.6, 13.5},
    };
    // Call this right after the bands that precede the rows, and before any summary or group
    // footer: the plain list relies on the detail band being the last one. A grouped list needs
    // GroupHeaderBand1 to exist already.
    const bool trunk = ShowTrunk();
    TqvRptBand heads;
    heads.kind = TqvBandKind::ColumnHeader;
    heads.name = QStringLiteral("ChildBand1");
    heads.height = 6.5;
    heads.frameSides = true;
    heads.ruleBottom = true;
    TqvRptBand &detail = r.AddBand(TqvBandKind::Detail, 6, QStringLiteral("DetailBand1"));
    detail.frameSides = true;
    detail.ruleBottom = true;
    for (const TCallColumn &c : cols) {
        // The other columns have fixed positions, so leaving this one out leaves its space blank
        // between the caller and the called number.
        if (!trunk && QLatin1String(c.field) == QLatin1String("Trk"))
            continue;
        Text(heads, c.headLeft, 0.5, c.width, 5.5, QString::fromUtf8(c.head), 10).name =
            QStringLiteral("head_") + QLatin1String(c.field);
        TqvRptItem &f = FieldItem(detail, QLatin1String(c.field), c.left, c.width);
        // Only the place may run over several lines; the other columns stay on one.
        f.wordWrap = QLatin1String(c.field) == QLatin1String("callPlace");
    }
    if (grouped)
        Text(heads, width - 20, 0.5, 20, 5.5, QStringLiteral("话费（元）"), 10, Qt::AlignRight | Qt::AlignVCenter);
    else
        Text(heads, 176.5, 0.5, 19, 5.5, QStringLiteral("话费（元）"), 10);
    // Shows the display text of the charge; the totals use callMoneyValue instead.
    FieldItem(detail, QStringLiteral("callMoney"), grouped ? 175.7 : 176.7, grouped ? 20.9 : 18.0, 5,
              Qt::AlignRight | Qt::AlignVCenter);
    // The column heads sit with the rows: in a grouped list under each group heading, else on every page.
    if (grouped) {
        heads.kind = TqvBandKind::Child;
        // FindBand's result is used without a check, so a grouped report has to add its group
        // header band before calling this function.
        r.FindBand(QStringLiteral("GroupHeaderBand1"))->children.push_back(std::move(heads));
    } else {
        // Puts the heads directly before the detail band, which was added last: with three bands
        // they go to index 2 and the detail moves to 3. Inserting can move the bands in memory, so
        // it comes after the last use of `detail`.
        r.bands.insert(r.bands.begin() + (r.bands.size() - 1), std::move(heads));
    }
}

void ApplyPaper(TqvReport &r, double left, double right)
{
    // The values set here are the defaults handed to LoadPaper together with the title. ApplyPaper
    // takes no argument and works from what the shared g_ReportMgr holds, so the two calls have to
    // stay together and in this order.
    TqvReportSize paper;
    InitReportPaper(paper);
    paper.width = 210;
    paper.length = 297;
    paper.leftmargin = left;
    paper.topmargin = 6;
    paper.rightmargin = right;
    paper.bottommargin = 12;
    g_ReportMgr.LoadPaper(r.ReportTitle, paper);
    r.page = g_ReportMgr.ApplyPaper();
}

template <class Report> void Show(QWidget *owner, TDHCXOption &option)
{
    // Passes only owner and option, so a report with a byAccount parameter gets its default of
    // false; the account forms need a subclass or their own call.
    ShowReportPreview(std::make_shared<Report>(owner, option));
}

} // namespace

// --- lists -------------------------------------------------------------------------------------------------

TpHuaDanLieBiao::TpHuaDanLieBiao(QWidget *, const TDHCXOption &o, bool byAccount)
{
    // Setting the title first matters, since ApplyPaperMethod looks the paper up by it. Account
    // and phone lists thus keep separate papers.
    ReportTitle = byAccount ? QStringLiteral("帐号话单列表") : QStringLiteral("话单列表");
    ApplyPaperMethod();
    table = CallRows(o, QString(), m_total);
    // A fixed width that fits between the default margins (210 - 6 - 6 = 198). It is not taken
    // from the page, so another paper does not widen the columns.
    const double width = 196;
    AddFrame(*this, ReportTitle, o.CxTiaoJian, width, "黑体", 144.7);
    AddCallColumns(*this, byAccount, false, width);
    TqvRptBand &summary = AddBand(TqvBandKind::Summary, 7, QStringLiteral("SummaryBand1"));
    summary.background = kCream;
    summary.frameSides = true;
    summary.ruleBottom = true;
    // Ends at 172.2 + 22.5 = 194.7 mm, the right edge of the charge column above it (176.7 + 18).
    // It adds the numeric column because callMoney holds text.
    TqvRptItem &sum = summary.Add(TqvItemKind::Sum, QRectF(172.2, 1, 22.5, 5), QStringLiteral("callMoneyValue"));
    sum.name = QStringLiteral("QRExprTotal");
    sum.align = Qt::AlignRight | Qt::AlignVCenter;
    sum.color = kMaroon;
    sum.fontPt = 10;
    sum.format = MoneyText;
    // Only the paper is applied again; the bands keep the positions given here.
    OnPreview = [](TqvReport &r) { r.ApplyPaperMethod(); };
}

void TpHuaDanLieBiao::ApplyPaperMethod()
{
    ApplyPaper(*this, 6, 6);
}

// --- grouped lists -----------------------------------------------------------------------------------------

TPHuaDanMasterDetail::TPHuaDanMasterDetail(QWidget *, const TDHCXOption &o, bool byAccount)
{
    // Only these columns can be grouped by. The match ignores case and outer spaces, and the
    // spelling in this list is what goes into the SQL: " dept " becomes Dept.
    static const QStringList groupable = {QStringLiteral("PhoneNum"),   QStringLiteral("UserName"),
                                          QStringLiteral("Dept"),       QStringLiteral("AgreeNum"),
                                          QStringLiteral("Trk"),        QStringLiteral("Account"),
                                          QStringLiteral("AccountUser")};
    QString group;
    for (const QString &g : groupable)
        if (g.compare(o.strMasterField.trimmed(), Qt::CaseInsensitive) == 0)
            group = g;
    // Thrown before the paper is applied or the table is read, so an unknown field costs no query.
    if (group.isEmpty())
        throw Exception(QStringLiteral("没有指定分组字段。"));
    ReportTitle = byAccount ? QStringLiteral("帐号话单明细表") : QStringLiteral("话单明细表");
    ApplyPaperMethod();
    double total = 0;
    auto rows = CallRows(o, group, total);
    // Comparing with the last group is enough because CallRows returns equal keys side by side.
    // Keys A, A, B with charges 1, 2 and 5 give the groups A = 3 and B = 5; an empty key forms its
    // own group.
    for (const auto &row : rows->rows) {
        const QString key = row.back().toString();
        if (m_groups.empty() || m_groups.back().first != key)
            m_groups.emplace_back(key, 0.0);
        m_groups.back().second += row[rows->columns.indexOf(QStringLiteral("callMoneyValue"))].toDouble();
    }
    // Removes the rounding error of the additions, as CallRows does for its total.
    for (auto &group : m_groups)
        group.second = ShownMoney(group.second);
    table = rows;
    const double width = 196;
    // The printed title is made from the group caption, while ReportTitle stays fixed as the
    // paper's key, so grouping by another field does not change the paper.
    AddFrame(*this, o.strMasterCaption + QStringLiteral("'话单明细表'"), o.CxTiaoJian, width, "黑体", 144.7);

    TqvRptBand &heading = AddBand(TqvBandKind::GroupHeader, 8, QStringLiteral("GroupHeaderBand1"));
    // The same trimmed key that m_groups is built from, so the printed groups and Groups() divide
    // the rows alike.
    heading.groupColumn = QStringLiteral("grp");
    heading.background = kCream;
    heading.ruleTop = true;
    heading.frameSides = true;
    heading.ruleBottom = true;
    const QString caption = o.strMasterCaption + QLatin1Char(':');
    // Widths are estimated from the number of characters, not measured. A two-character caption
    // plus the colon gives 3: the caption takes 3.2 * 3 + 2 = 11.6 mm and the value starts at 1 +
    // 12.6 + 1 = 14.6 mm.
    TqvRptItem &cap = Text(heading, 1, 1, 3.2 * caption.size() + 2, 6, caption, 12);
    cap.fontFamily = QStringLiteral("黑体");
    cap.name = QStringLiteral("qrlMasterCaption");
    TqvRptItem &value =
        heading.Add(TqvItemKind::Field, QRectF(1 + 4.2 * caption.size() + 1, 1, 120, 6), QStringLiteral("grp"));
    value.name = QStringLiteral("QRDBTextMaster");
    value.fontFamily = QStringLiteral("黑体");
    value.fontPt = 12;
    value.color = kNavy;
    value.format = [](const QVariant &v) { return v.toString(); };
    // Has to stand between the group header and the group footer: it hangs the column heads under
    // the former and adds the detail band that comes before the latter.
    AddCallColumns(*this, byAccount, true, width);

    TqvRptBand &footer = AddBand(TqvBandKind::GroupFooter, 7, QStringLiteral("GroupFooterBand1"));
    footer.groupColumn = QStringLiteral("grp");
    footer.background = kCream;
    footer.frameSides = true;
    footer.ruleBottom = true;
    TqvRptItem &sum = footer.Add(TqvItemKind::Sum, QRectF(158.8, 1, 38.4 - 1.2, 5), QStringLiteral("callMoneyValue"));
    sum.name = QStringLiteral("QRExprGroupSum");
    sum.align = Qt::AlignRight | Qt::AlignVCenter;
    sum.color = kMaroon;
    sum.fontPt = 10;
    sum.format = MoneyText;
    // An unframed gap of 9.3 mm separates one group from the next heading.
    TqvRptBand spacer;
    spacer.kind = TqvBandKind::Child;
    spacer.height = 9.3;
    spacer.ruleTop = true;
    footer.children.push_back(std::move(spacer));
    OnPreview = [](TqvReport &r) { r.ApplyPaperMethod(); };
}

void TPHuaDanMasterDetail::ApplyPaperMethod()
{
    ApplyPaper(*this, 6, 6);
}

// --- statistics list ---------------------------------------------------------------------------------------

namespace {

// The statistics rows in the options' order: the texts (counts blank for zero) and the charges as money
// texts (blank for zero).
TqvRptTablePtr ReadSumRows(const TDHCXOption &o)
{
    // Unlike the call lists, this reads rows that are already summed and does not merge
    // duplicates; without a usable strOrderBy they are sorted by phone number.
    const QString order = ColumnName(o.strOrderBy, QStringLiteral("PhoneNum"));
    auto q = std::make_unique<TADOQuery>(dmConnect->ADOConnection.get());
    q->SQL.SetText(QStringLiteral(" select * from %1 Order By %2").arg(TableName(o), order));
    q->Open();
    static const char *texts[] = {"PhoneNum", "UserName", "Dept", "Account", "AccountUser",
                                  "gjCS",     "gnCS",     "bdCS", "ipCS",    "ptCS"};
    static const char *money[] = {"gjMoney", "gnMoney", "bdMoney", "ipMoney", "ptMoney", "sumMoney"};
    auto rows = std::make_shared<TqvRptTable>();
    for (const char *c : texts)
        rows->columns << QLatin1String(c);
    for (const char *c : money)
        rows->columns << QLatin1String(c);
    for (q->First(); !q->Eof(); q->Next()) {
        std::vector<QVariant> row;
        for (const char *c : texts) {
            TField *f = q->FindField(QLatin1String(c));
            QString v = f && !f->IsNull() ? f->AsString().trimmed() : QString();
            // The test on the ending limits this to the count columns, so a department or user
            // called "0" still prints.
            if (QByteArray(c).endsWith("CS") && v == QLatin1String("0"))
                v.clear(); // counts blank for zero
            row.push_back(v);
        }
        for (const char *c : money) {
            TField *f = q->FindField(QLatin1String(c));
            // A missing column counts as zero and prints blank. The comparison uses the stored
            // amount, so a tiny charge other than zero still prints as a money text.
            const double m = f ? f->AsFloat() : 0.0;
            row.push_back(m == 0 ? QString() : MoneyText(m));
        }
        rows->rows.push_back(std::move(row));
    }
    q->Close();
    return rows;
}

// The block's heading: the phone (or account) with its user and, per phone, the department.
void AddSumHeading(TqvRptBand &block, bool byAccount)
{
    struct Pair {
        const char *caption;
        const char *field;
        double left;
    };
    const Pair heading[] = {{byAccount ? "帐号:" : "电话号码:", byAccount ? "Account" : "PhoneNum", 1},
                            {byAccount ? "帐号用户:" : "用户名称:", byAccount ? "AccountUser" : "UserName", 64},
                            {byAccount ? "" : "部门:", byAccount ? "" : "Dept", 128}};
    for (const Pair &p : heading) {
        // The account form has no department; its third entry is empty and is skipped here.
        if (!*p.field)
            continue;
        const QString caption = QString::fromUtf8(p.caption);
        TqvRptItem &c = Text(block, p.left, 1, 4.3 * caption.size(), 6, caption, 12);
        c.fontFamily = QStringLiteral("黑体");
        // Caption and value together span 62 mm. "电话号码:" has 5 characters, so the value starts at
        // 1 + 21.5 = 22.5 and ends at 63, just before the next pair at 64; the third pair ends at
        // 128 + 62 = 190, the block's width.
        TqvRptItem &v =
            block.Add(TqvItemKind::Field, QRectF(p.left + 4.3 * caption.size(), 1, 62 - 4.3 * caption.size(), 6),
                      QLatin1String(p.field));
        v.fontFamily = QStringLiteral("黑体");
        v.fontPt = 12;
        v.color = kNavy;
        v.format = [](const QVariant &x) { return x.toString(); };
    }
}

// One ruled line per category: its count and its charge.
void AddSumLines(TqvRptBand &block, double width)
{
    // The four arrays are read with one index, so a category has to be added or moved at the same
    // place in all of them, and the loop limit changed with their length.
    const char *countCaptions[] = {"国际次数", "国内次数", "本地次数", "IP 次数", "市话次数"};
    const char *countFields[] = {"gjCS", "gnCS", "bdCS", "ipCS", "ptCS"};
    const char *moneyCaptions[] = {"国际话费", "国内话费", "本地话费", "IP 话 费", "市 话 费"};
    const char *moneyFields[] = {"gjMoney", "gnMoney", "bdMoney", "ipMoney", "ptMoney"};
    for (int i = 0; i < 5; ++i) {
        TqvRptBand line;
        line.kind = TqvBandKind::Child;
        line.height = 6;
        line.frameSides = true;
        line.ruleBottom = true;
        for (double x : {39.7, 81.5, 120.4})
            line.Add(TqvItemKind::VLine, QRectF(x, 0, 0, 0));
        Text(line, 11.9, 0.5, 27, 5, QString::fromUtf8(countCaptions[i]), 10);
        FieldItem(line, QLatin1String(countFields[i]), 52.4, 28);
        Text(line, 95.2, 0.5, 25, 5, QString::fromUtf8(moneyCaptions[i]), 10);
        // Ends 1 mm inside the frame at any width: 121.5 + width - 122.5 = width - 1.
        FieldItem(line, QLatin1String(moneyFields[i]), 121.5, width - 122.5, 5, Qt::AlignRight | Qt::AlignVCenter);
        block.children.push_back(std::move(line));
    }
}

// The total line and a gap after the block.
void AddSumTotal(TqvRptBand &block, double width)
{
    TqvRptBand total;
    total.kind = TqvBandKind::Child;
    total.height = 7;
    total.background = kCream;
    total.frameSides = true;
    total.ruleBottom = true;
    Text(total, 51.1, 1, 25, 5, QStringLiteral("话费合计:"), 10);
    // sumMoney is read from the work table and is not added up from the five lines above; it has
    // the same position as their charges, so the amounts align.
    TqvRptItem &sum =
        FieldItem(total, QStringLiteral("sumMoney"), 121.5, width - 122.5, 5, Qt::AlignRight | Qt::AlignVCenter);
    sum.color = kMaroon;
    block.children.push_back(std::move(total));
    TqvRptBand spacer;
    spacer.kind = TqvBandKind::Child;
    spacer.height = 10.6;
    block.children.push_back(std::move(spacer));
}

} // namespace

TPHuaDanSumList::TPHuaDanSumList(QWidget *, const TDHCXOption &o, bool byAccount)
{
    ReportTitle = byAccount ? QStringLiteral("帐号话单统计列表") : QStringLiteral("话单统计列表");
    ApplyPaperMethod();
    table = ReadSumRows(o);
    // Equal to the space between the default margins, 210 - 10 - 10; the column positions in the
    // helpers are laid out for it.
    const double width = 190;
    AddFrame(*this, ReportTitle, o.CxTiaoJian, width, "宋体", 136.5);

    // One block per statistics row.
    TqvRptBand &block = AddBand(TqvBandKind::Detail, 8, QStringLiteral("QRBandHeading"));
    block.background = kCream;
    block.ruleTop = true;
    block.frameSides = true;
    block.ruleBottom = true;
    // The children print in the order they are added, so heading, lines and total must be called
    // in this sequence. With the 10.6 mm gap a block takes 8 + 5 * 6 + 7 + 10.6 = 55.6 mm.
    AddSumHeading(block, byAccount);
    AddSumLines(block, width);
    AddSumTotal(block, width);
    OnPreview = [](TqvReport &r) { r.ApplyPaperMethod(); };
}

void TPHuaDanSumList::ApplyPaperMethod()
{
    ApplyPaper(*this, 10, 10);
}

// --- show functions ----------------------------------------------------------------------------------------

void PreviewHuaDanLieBiao(QWidget *owner, TDHCXOption &option)
{
    Show<TpHuaDanLieBiao>(owner, option);
}

void PreviewAccHuaDanList(QWidget *owner, TDHCXOption &option)
{
    Show<TpAccHuaDanList>(owner, option);
}

void PreviewHuaDanMasterDetail(QWidget *owner, TDHCXOption &option)
{
    Show<TPHuaDanMasterDetail>(owner, option);
}

void PreviewAccountHdMasterDetail(QWidget *owner, TDHCXOption &option)
{
    Show<TPAccountHdMasterDetail>(owner, option);
}

void PreviewHuaDanSumList(QWidget *owner, TDHCXOption &option)
{
    Show<TPHuaDanSumList>(owner, option);
}

void PreviewHuaDanSumListByAccount(QWidget *owner, TDHCXOption &option)
{
    // Does not use Show, which cannot pass the byAccount argument, and there is no account
    // subclass of this report.
    ShowReportPreview(std::make_shared<TPHuaDanSumList>(owner, option, true));
}

void InstallCallReportLinks()
{
    // Taken by reference, so the assignments reach the links the windows use. It has to run before
    // a window calls one of them; running it again sets the same pointers.
    THdReportLinks &l = HdReportLinks();
    l.PreviewHuaDanLieBiao = &PreviewHuaDanLieBiao;
    l.PreviewAccHuaDanList = &PreviewAccHuaDanList;
    l.PreviewHuaDanMasterDetail = &PreviewHuaDanMasterDetail;
    l.PreviewAccountHdMasterDetail = &PreviewAccountHdMasterDetail;
    l.PreviewHuaDanSumList = &PreviewHuaDanSumList;
    l.PreviewHuaDanSumListByAccount = &PreviewHuaDanSumListByAccount;
    InstallYingYeTingReportLinks(); // the business hall's and the phone-user list
}
