/*
 * Turns call-charge statistics into three printable reports. Each constructor fetches its rows
 * from the rating code, copies them into a TqvRptTable and then adds the bands that print them.
 * The list and the grouped list share NewRows, AppendRow, ColumnHeads and AddDetail, so one set of
 * column positions serves both, while the monthly sheet brings its own columns and reuses AddFrame
 * and AddMoneySums. The show functions at the end build a report and pass it to the preview, and
 * InstallChargeReportLinks makes them reachable from the call-accounting windows.
 */
#include "reports/UPHuaFeiList.h"

#include "core/UdmConnect.h"
#include "rating/UDHCXOption.h"
#include "rating/UHdReportLinks.h"
#include "reports/UCallReportParts.h"
#include "reports/URoomReportParts.h"
#include "reports/UpfrmPreview.h"

namespace {

using roomrpt::BlankMoneyText;
using roomrpt::kCream;
using roomrpt::kMaroon;
using roomrpt::kNavy;
using roomrpt::MoneyText;
using roomrpt::Text;

// Equals the 210 sheet width less two margins of 6, as given to ApplyPaper below, so a change of
// paper or margins has to be followed here.
constexpr double kListWidth = 198;

// The charge columns of the lists: head, column, head left, field left and width.
struct TMoneyColumn {
    // The head is Chinese text and must be read with fromUtf8; the field is plain ASCII and
    // doubles as table column name and as part of the item names.
    const char *head;
    const char *field;
    double headLeft, left, width;
};
// The order must match the array in MoneyOf, because both are walked with the same index. Fields
// are drawn 1 mm narrower than the width given here: the last one starts at 173.3 and ends at
// 173.3 + 22.8 = 196.1, inside the 198 mm list.
constexpr TMoneyColumn kMoneyColumns[] = {
    {"国际长途", "gjMoney", 56.1, 51.1, 25.4},   {"国内长途", "gnMoney", 82.8, 78.3, 24.9},
    {"本地网", "bdMoney", 110.9, 105.3, 20.1},   {"IP电话", "ipMoney", 133.9, 127.0, 22.5},
    {"普通市话", "ptMoney", 155.0, 151.1, 20.4}, {"话费合计", "sumMoney", 179.1, 173.3, 23.8},
};
// Seven rules part the eight printed columns, each standing a little under 1 mm left of the field
// it precedes, such as 77.6 before the field at 78.3. Moving a column means moving its rule too.
constexpr double kVRules[] = {19.6, 50.3, 77.6, 104.4, 126.3, 150.4, 172.5};

// The total line's text: a value above zero in the totals' mask, else nothing.
QString TotalText(double value)
{
    return value > 0 ? MoneyText(value) : QString();
}

// Gives the charge that belongs to kMoneyColumns[i]. The index is not checked, so it must stay
// within 0 to 5, as the loops here do.
double MoneyOf(const THdTongJi &r, int i)
{
    const double values[] = {r.gjMoney, r.gnMoney, r.bdMoney, r.ipMoney, r.ptMoney, r.sumMoney};
    return values[i];
}

// The rows as printed: key and name (phone and user, or account and account user), the six charges as
// numbers, and the group value.
std::shared_ptr<TqvRptTable> NewRows()
{
    // Cells are stored by position, so this order (Key, Name, six charges, grp) is the one
    // AppendRow has to push, nine cells to a row.
    auto t = std::make_shared<TqvRptTable>();
    t->columns << QStringLiteral("Key") << QStringLiteral("Name");
    for (const TMoneyColumn &c : kMoneyColumns)
        t->columns << QLatin1String(c.field);
    t->columns << QStringLiteral("grp");
    return t;
}

// Fills one row in the column order of NewRows. byAccount switches key and name together, so an
// account is never paired with a phone's user. The plain list passes an empty group, since it has
// no group bands, but the cell must still be there to keep the row at full length.
void AppendRow(TqvRptTable &t, const THdTongJi &r, bool byAccount, const QString &group)
{
    std::vector<QVariant> row{byAccount ? r.Account.trimmed() : r.PhoneNum.trimmed(),
                              byAccount ? r.AccountUser.trimmed() : r.UserName.trimmed()};
    for (int i = 0; i < 6; ++i)
        row.push_back(MoneyOf(r, i));
    row.push_back(group);
    t.rows.push_back(std::move(row));
}

// The charge print-outs' frame: title at 1.3 mm, the page number from 160.6 mm, the condition after its
// caption from `conditionLeft`, the footer's operator from `operatorLeft`.
void AddFrame(TqvReport &r, const QString &title, const QString &condition, double width, double conditionLeft,
              const QString &timeCaption, double operatorLeft)
{
    TCallReportFrame f;
    f.title = title;
    f.condition = condition;
    f.width = width;
    f.titleRowName = QStringLiteral("ChildBand1");
    f.titleLeft = 1.3;
    // The box runs from 160.6 to the right edge, which leaves 37.4 mm on the 198 mm list and 28.4
    // mm on the 189 mm monthly sheet.
    f.pageNumber = QRectF(160.6, 2, width - 160.6, 6);
    f.pageNumberPt = 11;
    f.conditionBandName = QStringLiteral("TitleBand1");
    f.conditionCaption = QStringLiteral("查询条件:");
    // The caption ends exactly where the condition begins: with a conditionLeft of 19.6 it covers
    // 2.1 to 19.6.
    f.conditionCaptionLeft = conditionLeft - 17.5;
    f.conditionCaptionWidth = 17.5;
    f.conditionLeft = conditionLeft;
    f.timeName = QStringLiteral("qrlPrintTime");
    f.time = QRectF(1.1, 1.5, 100, 5.5);
    f.timeCaption = timeCaption;
    f.operatorCaption = QStringLiteral("制 表:");
    f.operatorLeft = operatorLeft;
    f.operatorCaptionWidth = 14.6;
    // The operator's name gets what remains after its caption, for the list 198 - 129.1 - 14.6 =
    // 54.3 mm.
    f.operatorWidth = width - operatorLeft - 14.6;
    AddCallReportFrame(r, f);
}

// Returns the band by value instead of adding it, because the two lists place it differently: the
// plain list inserts it as a column header, the grouped list turns it into a child of the group
// heading.
TqvRptBand ColumnHeads(bool byAccount)
{
    TqvRptBand heads;
    heads.kind = TqvBandKind::ColumnHeader;
    heads.name = QStringLiteral("ColumnHeaderBand1");
    heads.height = 6.5;
    heads.frameSides = true;
    heads.ruleTop = true;
    heads.ruleBottom = true;
    for (double x : kVRules)
        heads.Add(TqvItemKind::VLine, QRectF(x, 0, 0, 0));
    Text(heads, 1.6, 0.5, 18, 5.5, byAccount ? QStringLiteral("帐号") : QStringLiteral("电话号码"), 10);
    Text(heads, 20.4, 0.5, 29, 5.5, byAccount ? QStringLiteral("帐号用户") : QStringLiteral("用户名称"), 10);
    for (const TMoneyColumn &c : kMoneyColumns)
        Text(heads, c.headLeft, 0.5, 20, 5.5, QString::fromUtf8(c.head), 10);
    return heads;
}

// The money sums of a group footer or summary under their columns, maroon, with a blank spacer band after.
template <class Columns> void AddMoneySums(TqvRptBand &band, const Columns &columns, double pt, double spacerHeight)
{
    // The columns come in as a template argument so that either column array can be passed with
    // its size intact. Each sum uses the same left edge and width as the detail field above it,
    // which keeps the right-aligned figures in line.
    for (const TMoneyColumn &c : columns) {
        TqvRptItem &sum = band.Add(TqvItemKind::Sum, QRectF(c.left, 1, c.width - 1, 5), QLatin1String(c.field));
        sum.name = QStringLiteral("QRExprSum_") + QLatin1String(c.field);
        sum.align = Qt::AlignRight | Qt::AlignVCenter;
        sum.color = kMaroon;
        sum.fontPt = pt;
        sum.format = MoneyText;
    }
    // A height of 0 means no spacer, as the monthly sheet asks for.
    if (spacerHeight > 0) {
        TqvRptBand spacer;
        spacer.kind = TqvBandKind::Child;
        spacer.height = spacerHeight;
        band.children.push_back(std::move(spacer));
    }
}

void AddDetail(TqvReport &r)
{
    TqvRptBand &detail = r.AddBand(TqvBandKind::Detail, 6, QStringLiteral("DetailBand1"));
    detail.frameSides = true;
    detail.ruleBottom = true;
    for (double x : kVRules)
        detail.Add(TqvItemKind::VLine, QRectF(x, 0, 0, 0));
    // Returns the new item so that the caller can set its format. The reference is meant for
    // immediate use, since adding further items may move the earlier ones.
    auto field = [&](const QString &column, double left, double width, Qt::Alignment align) -> TqvRptItem & {
        TqvRptItem &f = detail.Add(TqvItemKind::Field, QRectF(left, 0.5, width, 5), column);
        f.name = column;
        f.fontPt = 10;
        f.color = kNavy;
        f.align = align;
        return f;
    };
    field(QStringLiteral("Key"), 1.6, 16.9, Qt::AlignLeft | Qt::AlignVCenter).format = [](const QVariant &v) {
        return v.toString();
    };
    field(QStringLiteral("Name"), 20.4, 28.6, Qt::AlignLeft | Qt::AlignVCenter).format = [](const QVariant &v) {
        return v.toString();
    };
    // Row charges go through BlankMoneyText, whereas the sums and the monthly sheet's rows use
    // MoneyText.
    for (const TMoneyColumn &c : kMoneyColumns)
        field(QLatin1String(c.field), c.left, c.width - 1, Qt::AlignRight | Qt::AlignVCenter).format = BlankMoneyText;
}

} // namespace

// --- the charge list ---------------------------------------------------------------------------------------

TPHuaFeiList::TPHuaFeiList(QWidget *, const TDHCXOption &o, bool byAccount)
{
    ReportTitle = QStringLiteral("话费列表");
    // The call is virtual, but inside a constructor it resolves to this class's version. OnPreview
    // below makes the same call on the finished report.
    ApplyPaperMethod();
    // This result lives only as long as the constructor: its rows are copied into the table and
    // its totals into m_totals as text.
    const THuaFeiListRows list = HuaFeiListRows(o, byAccount);
    auto rows = NewRows();
    for (const THdTongJi &r : list.Rows)
        AppendRow(*rows, r, byAccount, QString());
    table = rows;
    AddFrame(*this, ReportTitle, o.CxTiaoJian, kListWidth, 19.6, QStringLiteral("制表时间:"), 129.1);
    // The heads go in front of the last band that AddFrame left, so this must run before AddDetail
    // and the summary add theirs.
    bands.insert(bands.end() - 1, ColumnHeads(byAccount));
    AddDetail(*this);
    TqvRptBand &summary = AddBand(TqvBandKind::Summary, 7, QStringLiteral("SummaryBand1"));
    summary.background = kCream;
    summary.frameSides = true;
    summary.ruleTop = true;
    summary.ruleBottom = true;
    // The totals are printed as fixed texts taken from list.Total, not as Sum items, so that
    // TotalText can leave out values of zero or less. The same strings stay in m_totals, which
    // makes TotalTexts() return exactly what is on the paper.
    for (int i = 0; i < 6; ++i) {
        const TMoneyColumn &c = kMoneyColumns[i];
        m_totals << TotalText(MoneyOf(list.Total, i));
        TqvRptItem &t =
            Text(summary, c.left, 1, c.width - 1, 5, m_totals.back(), 10, Qt::AlignRight | Qt::AlignVCenter);
        t.name = QStringLiteral("qrlTotal_") + QLatin1String(c.field);
        t.color = kMaroon;
    }
    TqvRptBand spacer;
    spacer.kind = TqvBandKind::Child;
    spacer.height = 5.6;
    summary.children.push_back(std::move(spacer));
    OnPreview = [](TqvReport &r) { r.ApplyPaperMethod(); };
}

void TPHuaFeiList::ApplyPaperMethod()
{
    roomrpt::ApplyPaper(*this, 210, 297, 6, 6, 6, 12);
}

// --- the grouped charge list -------------------------------------------------------------------------------

TPHuaFeiMasterDetail::TPHuaFeiMasterDetail(QWidget *, const TDHCXOption &o, bool byAccount)
{
    ReportTitle = QStringLiteral("话费明细表");
    ApplyPaperMethod();
    // Kept in a member because Groups() exposes it after printing; the table gets its own
    // flattened copy.
    m_groups = HuaFeiMasterDetailRows(o, byAccount);
    auto rows = NewRows();
    // Rows are appended group by group, each carrying its group's key in grp. The rows of a group
    // therefore lie next to each other, as the group bands on that column need.
    for (const THuaFeiGroup &g : m_groups)
        for (const THdTongJi &r : g.Rows)
            AppendRow(*rows, r, byAccount, g.Key);
    table = rows;
    // The quotes are part of the printed title: a caption of 部门 gives 部门'话费明细表'.
    AddFrame(*this, o.strMasterCaption + QStringLiteral("'话费明细表'"), o.CxTiaoJian, kListWidth, 19.6,
             QStringLiteral("制表时间:"), 129.1);

    TqvRptBand &heading = AddBand(TqvBandKind::GroupHeader, 8, QStringLiteral("GroupHeaderBand1"));
    heading.groupColumn = QStringLiteral("grp");
    heading.background = kCream;
    heading.ruleTop = true;
    heading.frameSides = true;
    heading.ruleBottom = true;
    const QString caption = o.strMasterCaption + QStringLiteral("：");
    // The width is estimated at 4.3 mm a character plus 1. For 部门： that is 3 * 4.3 + 1 = 13.9 mm
    // from 1, ending at 14.9, which is where the value field below starts (2 + 12.9). Change both
    // expressions together, also when the font size changes.
    TqvRptItem &cap = Text(heading, 1, 1, 4.3 * caption.size() + 1, 6, caption, 12);
    cap.fontFamily = QStringLiteral("黑体");
    cap.name = QStringLiteral("qrlMasterCaption");
    TqvRptItem &value =
        heading.Add(TqvItemKind::Field, QRectF(2 + 4.3 * caption.size(), 1, 120, 6), QStringLiteral("grp"));
    value.name = QStringLiteral("QRDBTextMaster");
    value.fontFamily = QStringLiteral("黑体");
    value.fontPt = 12;
    value.color = kNavy;
    value.format = [](const QVariant &v) { return v.toString(); };
    // As a child of the group heading the column heads are repeated for each group. Their top rule
    // is dropped because the heading already draws one along its bottom.
    TqvRptBand heads = ColumnHeads(byAccount);
    heads.kind = TqvBandKind::Child;
    heads.ruleTop = false;
    heading.children.push_back(std::move(heads));
    AddDetail(*this);

    TqvRptBand &footer = AddBand(TqvBandKind::GroupFooter, 7, QStringLiteral("GroupFooterBand1"));
    footer.groupColumn = QStringLiteral("grp");
    footer.background = kCream;
    footer.frameSides = true;
    footer.ruleBottom = true;
    AddMoneySums(footer, kMoneyColumns, 10, 10.6);
    OnPreview = [](TqvReport &r) { r.ApplyPaperMethod(); };
}

void TPHuaFeiMasterDetail::ApplyPaperMethod()
{
    roomrpt::ApplyPaper(*this, 210, 297, 6, 6, 6, 12);
}

// --- the monthly sheet -------------------------------------------------------------------------------------

namespace {
// The order must match MonthValues, which supplies the cells under these columns.
constexpr TMoneyColumn kMonthColumns[] = {
    {"本月话费", "sumMoney", 59.0, 50.8, 28.6},        {"月租金", "YueZuJin", 85.5, 81.0, 18.3},
    {"月补助", "YueBuZhu", 105.3, 100.3, 19.3},        {"上月剩余补助", "LastLeftBuZhu", 123.0, 121.2, 22.8},
    {"本月剩余补助", "LeftBuZhu", 146.3, 145.5, 20.6}, {"本月应缴", "YingJiaoHuaFei", 171.4, 167.7, 22.2},
};
constexpr double kMonthVRules[] = {22.2, 49.6, 80.2, 99.6, 120.6, 144.8, 166.8};

// Lists the amounts in the order of kMonthColumns. A column added to one of the two must be added
// to the other, or the amounts shift under the wrong heads.
std::vector<QVariant> MonthValues(const TYueJieSuan &r)
{
    return {r.sumMoney, r.YueZuJin, r.YueBuZhu, r.LastLeftBuZhu, r.LeftBuZhu, r.YingJiaoHuaFei};
}
} // namespace

TpHuaFeiYueTongJiBiao::TpHuaFeiYueTongJiBiao(QWidget *, const TDHCXOption &o)
{
    ReportTitle = QStringLiteral("月统计表");
    ApplyPaperMethod();
    const TYueTongJiBiaoRows sheet = YueTongJiBiaoRows(o);
    // Only Total() uses this copy; the printed totals are summed from the table's rows by the
    // summary band.
    m_total = sheet.Total;
    auto rows = std::make_shared<TqvRptTable>();
    rows->columns << QStringLiteral("PhoneNum") << QStringLiteral("UserName");
    for (const TMoneyColumn &c : kMonthColumns)
        rows->columns << QLatin1String(c.field);
    for (const TYueJieSuan &r : sheet.Rows) {
        std::vector<QVariant> row{r.PhoneNum.trimmed(), r.UserName.trimmed()};
        for (const QVariant &v : MonthValues(r))
            row.push_back(v);
        rows->rows.push_back(std::move(row));
    }
    table = rows;
    const double width = 189;
    AddFrame(*this, QStringLiteral("话费月统计表"), o.CxTiaoJian, width, 18.0, QStringLiteral("制表日期: "), 141.0);

    // Heads and detail are set up side by side so that one loop can draw the rules at the same
    // positions in both.
    TqvRptBand heads;
    heads.kind = TqvBandKind::ColumnHeader;
    heads.name = QStringLiteral("ColumnHeaderBand1");
    heads.height = 6.5;
    heads.frameSides = true;
    heads.ruleTop = true;
    heads.ruleBottom = true;
    TqvRptBand &detail = AddBand(TqvBandKind::Detail, 6, QStringLiteral("DetailBand1"));
    detail.frameSides = true;
    detail.ruleBottom = true;
    for (double x : kMonthVRules) {
        heads.Add(TqvItemKind::VLine, QRectF(x, 0, 0, 0));
        detail.Add(TqvItemKind::VLine, QRectF(x, 0, 0, 0));
    }
    Text(heads, 3.2, 0.5, 19, 5.5, QStringLiteral("电话号码"), 9);
    Text(heads, 29.4, 0.5, 20, 5.5, QStringLiteral("用户名称"), 9);
    auto field = [&](const QString &column, double left, double w, Qt::Alignment align) -> TqvRptItem & {
        TqvRptItem &f = detail.Add(TqvItemKind::Field, QRectF(left, 0.5, w, 5), column);
        f.name = column;
        f.fontPt = 10;
        f.color = kNavy;
        f.align = align;
        return f;
    };
    const auto text = [](const QVariant &v) { return v.toString(); };
    field(QStringLiteral("PhoneNum"), 0.5, 21.4, Qt::AlignLeft | Qt::AlignVCenter).format = text;
    field(QStringLiteral("UserName"), 23.0, 25.9, Qt::AlignLeft | Qt::AlignVCenter).format = text;
    // Held in a local until the last detail field is added, because growing the band list could
    // invalidate the detail reference that the field lambda still uses.
    TqvRptBand summary;
    summary.kind = TqvBandKind::Summary;
    summary.name = QStringLiteral("SummaryBand1");
    summary.height = 7;
    summary.background = kCream;
    summary.frameSides = true;
    summary.ruleBottom = true;
    for (const TMoneyColumn &c : kMonthColumns) {
        // Head captions start 2 mm left of headLeft, so the first one stands at 57.0, and they
        // take the column's full width.
        Text(heads, c.headLeft - 2, 0.5, c.width, 5.5, QString::fromUtf8(c.head), 9);
        field(QLatin1String(c.field), c.left, c.width - 1, Qt::AlignRight | Qt::AlignVCenter).format = MoneyText;
    }
    AddMoneySums(summary, kMonthColumns, 9, 0);
    bands.push_back(std::move(summary));
    // Detail and summary are now the last two bands, so inserting two places before the end puts
    // the heads ahead of the detail. Doing this before the summary is appended would put them one
    // band too early.
    bands.insert(bands.end() - 2, std::move(heads));
    OnPreview = [](TqvReport &r) { r.ApplyPaperMethod(); };
}

void TpHuaFeiYueTongJiBiao::ApplyPaperMethod()
{
    roomrpt::ApplyPaper(*this, 210, 297, 6, 6, 6, 12);
}

// --- show functions ----------------------------------------------------------------------------------------

namespace {
// Forwards just the arguments it is given, so without the account flag the constructor's default
// of false applies. The option is read during construction and not kept by the report.
template <class Report, class... Args> void Show(QWidget *owner, TDHCXOption &option, Args... args)
{
    ShowReportPreview(std::make_shared<Report>(owner, option, args...));
}
} // namespace

void PreviewHuaFeiList(QWidget *owner, TDHCXOption &option)
{
    Show<TPHuaFeiList>(owner, option);
}

void PreviewHuaFeiListByAccount(QWidget *owner, TDHCXOption &option)
{
    Show<TPHuaFeiList>(owner, option, true);
}

void PreviewHuaFeiMasterDetail(QWidget *owner, TDHCXOption &option)
{
    Show<TPHuaFeiMasterDetail>(owner, option);
}

void PreviewHuaFeiMasterDetailByAccount(QWidget *owner, TDHCXOption &option)
{
    Show<TPHuaFeiMasterDetail>(owner, option, true);
}

void PreviewHuaFeiYueTongJiBiao(QWidget *owner, TDHCXOption &option)
{
    Show<TpHuaFeiYueTongJiBiao>(owner, option);
}

void InstallChargeReportLinks()
{
    // The links are changed through a reference to the shared structure, so they lead to these
    // functions from this call on.
    THdReportLinks &l = HdReportLinks();
    l.PreviewHuaFeiList = &PreviewHuaFeiList;
    l.PreviewHuaFeiListByAccount = &PreviewHuaFeiListByAccount;
    l.PreviewHuaFeiMasterDetail = &PreviewHuaFeiMasterDetail;
    l.PreviewHuaFeiMasterDetailByAccount = &PreviewHuaFeiMasterDetailByAccount;
    l.PreviewHuaFeiYueTongJiBiao = &PreviewHuaFeiYueTongJiBiao;
}
