/*
 * Builds three print-outs: a text summary, a two-part call receipt and a list of phone users. For
 * each, a row function first copies the caller's data into a TqvRptTable, and the constructor then
 * lays bands over that table, with fields bound by column name. The data sets are therefore read
 * while the report is built, not while it is shown. The show functions hand the finished report to
 * the preview, and InstallYingYeTingReportLinks publishes them through HdReportLinks, which has to
 * happen before a window calls them there.
 */
#include "reports/UpYingYeTing.h"

#include "core/ULoginUser.h"
#include "core/UdmConnect.h"
#include "core/Uqvappbase.h"
#include "core/Uqvapprunopt.h"
#include "platform/db/UADODataSet.h"
#include "platform/db/UDbFormat.h"
#include "platform/db/UField.h"
#include "rating/UDHCXOption.h"
#include "rating/UHdReportLinks.h"
#include "rating/UShownMoney.h"
#include "reports/URoomReportParts.h"
#include "reports/UpGuoNeiLvKeXinXi.h"
#include "reports/UpfrmPreview.h"

#include <algorithm>

namespace {

using roomrpt::kNavy;
using roomrpt::Text;

// Falls back to this computer's clock when there is no dmConnect, so a print time is available
// without the data module.
QDateTime ServerTime()
{
    return dmConnect ? dmConnect->GetServerTime() : QDateTime::currentDateTime();
}

// The organisation line over the title row, its page number placed by the caller (null: none).
TqvRptBand &AddOrgAndTitleRow(TqvReport &r, const QString &title, double width,
                              const std::function<void(TqvRptBand &row, TqvRptItem &pageNo)> &placePageNo)
{
    // The title row is the first child of the band that AddOrgAndTitle returns, so that band must
    // have a child. The reference handed back points into the report, which lets the caller hang
    // further bands below the row.
    TqvRptBand &row = roomrpt::AddOrgAndTitle(r, title, width).children.front();
    auto pageNo = std::find_if(row.items.begin(), row.items.end(),
                               [](const TqvRptItem &i) { return i.kind == TqvItemKind::PageNumber; });
    // A row without a page number is left as it is. Otherwise the callback rearranges the item in
    // place, and a null callback removes it.
    if (pageNo != row.items.end()) {
        if (placePageNo)
            placePageNo(row, *pageNo);
        else
            row.items.erase(pageNo);
    }
    return row;
}

// A value that does not convert to a date and time is printed as its own text instead of being
// dropped; a null value gives an empty text.
QString DateTimeText(const QVariant &v)
{
    const QDateTime t = v.toDateTime();
    return t.isValid() ? t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : v.toString();
}

// The call's charge as the lists show it (ShownCallMoney), so that the receipts add up to the hall's total.
QString ReceiptMoney(const QVariant &v)
{
    // A null charge counts as 0, because QVariant converts it to 0.0.
    return dbfmt::FormatFloat(QStringLiteral("￥##########0.00"), ShownCallMoney(v.toDouble()));
}

// Sets both the columns of the receipt's table and the order of the values in its row. A receipt
// cell can show just what is listed here, so a new cell needs its column added.
const char *const kRecordColumns[] = {"LSH",       "CZY",           "PhoneNum", "UserName",    "callNum",
                                      "callPlace", "startDateTime", "Duration", "coefficient", "callMoney"};

} // namespace

// --- rows ------------------------------------------------------------------------------------------------------

std::shared_ptr<TqvRptTable> YingYeTingTongJiRows(const TDHCXOption &option)
{
    auto t = std::make_shared<TqvRptTable>();
    t->columns = {QStringLiteral("CxTiaoJian")};
    QString text = option.CxTiaoJian;
    // The pair is replaced before the single carriage return. The other way round, "a\r\nb" would
    // become "a\n\nb" and print an extra empty line.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // split keeps empty parts, so blank lines survive as rows, and an empty summary still yields
    // one empty row.
    for (const QString &line : text.split(QLatin1Char('\n')))
        t->rows.push_back({line});
    return t;
}

std::shared_ptr<TqvRptTable> YYTLiuShuiHuaDanRows(TDataSet *records)
{
    auto t = std::make_shared<TqvRptTable>();
    for (const char *c : kRecordColumns)
        t->columns << QLatin1String(c);
    // The columns are already in place here, so even a table without a row can be searched by
    // column name.
    if (!records || !records->Active() || records->IsEmpty())
        return t;
    std::vector<QVariant> row;
    for (const char *c : kRecordColumns) {
        // A column that the data set lacks is treated like a null one: an empty value is pushed,
        // which keeps the later values under their own columns. The cursor is not moved.
        TField *f = records->FindField(QLatin1String(c));
        row.push_back(f && !f->IsNull() ? f->Value() : QVariant());
    }
    t->rows.push_back(std::move(row));
    return t;
}

std::shared_ptr<TqvRptTable> YongHuLieBiaoRows(TDataSet *users)
{
    auto t = RptDisplayRows(users);
    // The column is emptied, not removed, so the list keeps its layout. Without g_App the option
    // counts as off.
    if (!g_App || !g_App->HasRunOpt(roCallBilling)) {
        const int port = t->ColumnIndex(QStringLiteral("PortNum"));
        for (auto &row : t->rows)
            if (port >= 0)
                row[port] = QString();
    }
    return t;
}

// --- the statistics sheet -------------------------------------------------------------------------------------

TpYingYeTingTongJi::TpYingYeTingTongJi(QWidget *, const TDHCXOption &option)
{
    ReportTitle = QStringLiteral("营业厅话费统计");
    ApplyPaperMethod();
    table = YingYeTingTongJiRows(option);
    // The null callback drops the page number from this sheet.
    AddOrgAndTitleRow(*this, ReportTitle, 188.6, nullptr);
    // The memo: a line of the summary a row, long lines wrapped.
    TqvRptBand &detail = AddBand(TqvBandKind::Detail, 5.5, QStringLiteral("DetailBand1"));
    TqvRptItem &memo = detail.Add(TqvItemKind::Field, QRectF(0, 0.5, 188.6, 5), QStringLiteral("CxTiaoJian"));
    memo.name = QStringLiteral("QRMemo1");
    memo.fontPt = 11;
    memo.color = kNavy;
    memo.wordWrap = true;
    // Top alignment keeps the first line of a wrapped text at the top of its row.
    memo.align = Qt::AlignLeft | Qt::AlignTop;
    TqvRptBand &footer = AddBand(TqvBandKind::PageFooter, 7, QStringLiteral("PageFooterBand1"));
    footer.ruleTop = true;
    Text(footer, 1.1, 1, 17, 5, QStringLiteral("制表时间:"), 11);
    TqvRptItem &time = footer.Add(TqvItemKind::PrintTime, QRectF(18.8, 1, 65, 5));
    time.name = QStringLiteral("QRSysData1");
    time.fontPt = 11;
    Text(footer, 88.4, 1, 12, 5, QStringLiteral("制表:"), 11);
    Text(footer, 101.1, 1, 60, 5, roomrpt::OperatorName(), 11).name = QStringLiteral("qrlCZY");
    PrintTimeSource = &ServerTime;
    OnPreview = [](TqvReport &r) { r.ApplyPaperMethod(); };
}

void TpYingYeTingTongJi::ApplyPaperMethod()
{
    roomrpt::ApplyPaper(*this, 210, 120, 10, 10, 10, 12);
}

// --- the receipt with its stub --------------------------------------------------------------------------------

TpYYTLiuShuiHuaDan::TpYYTLiuShuiHuaDan(QWidget *, TDataSet *records)
{
    ReportTitle = QStringLiteral("营业厅流水话单");
    ApplyPaperMethod();
    table = YYTLiuShuiHuaDanRows(records);
    TqvRptBand &band = AddBand(TqvBandKind::Detail, 66.4, QStringLiteral("DetailBand1"));
    band.Add(TqvItemKind::VLine, QRectF(92.6, 2.1, 0, 57.4));
    // One caption with its value. An empty format means the plain text, trimmed.
    struct Cell {
        const char *caption;
        const char *column;
        std::function<QString(const QVariant &)> format;
    };
    const std::vector<std::pair<Cell, Cell>> rows = {
        {{"流 水 号:", "LSH", {}}, {"操 作 员:", "CZY", {}}},
        {{"主叫号码:", "PhoneNum", {}}, {"用户名称:", "UserName", {}}},
        {{"被叫号码:", "callNum", {}}, {"被叫地点:", "callPlace", {}}},
        {{"起始时间:", "startDateTime", &DateTimeText}, {"通话时长:", "Duration", {}}},
        {{"收费系数:", "coefficient", {}}, {"话    费:", "callMoney", &ReceiptMoney}},
    };
    // Draws one complete copy of the record, shifted right by left. Both copies bind to the same
    // columns of the same row, so receipt and stub cannot differ in their values.
    const auto half = [&](double left, double heading, const QString &title) {
        Text(band, heading, 2, 60, 6, title, 10);
        const auto cell = [&](const Cell &c, double captionLeft, double valueLeft, double width, double top) {
            // The caption fills the gap up to its value: from 1.1 to 16.1 it is 15 mm wide.
            Text(band, captionLeft, top, valueLeft - captionLeft, 5, QString::fromUtf8(c.caption), 9);
            TqvRptItem &v = band.Add(TqvItemKind::Field, QRectF(valueLeft, top, width, 5), QLatin1String(c.column));
            v.name = QLatin1String(c.column);
            v.color = kNavy;
            // The function is copied into the item, which matters because rows and its cells are
            // gone once the constructor returns.
            v.format = c.format ? c.format : [](const QVariant &value) { return value.toString().trimmed(); };
        };
        // Five lines at a step of 8 mm start at 10, 18, 26, 34 and 42, which leaves top at 50 for
        // the print time.
        double top = 10;
        for (const auto &[a, b] : rows) {
            cell(a, left + 1.1, left + 16.1, 38, top);
            cell(b, left + 55.0, left + 70.1, 23, top);
            top += 8;
        }
        Text(band, left + 1.1, top, 15, 5, QStringLiteral("打印时间:"), 9);
        TqvRptItem &time = band.Add(TqvItemKind::PrintTime, QRectF(left + 16.1, top, 60, 5));
        time.name = QStringLiteral("QRSysData1");
        time.color = kNavy;
    };
    half(0, 22.0, QStringLiteral("营业厅话费收据"));
    half(98.4, 125.7, QStringLiteral("营业厅话费存根"));
    PrintTimeSource = &ServerTime;
    OnPreview = [](TqvReport &r) { r.ApplyPaperMethod(); };
}

void TpYYTLiuShuiHuaDan::ApplyPaperMethod()
{
    roomrpt::ApplyPaper(*this, 210, 92, 6, 6, 6, 12);
}

// --- the phone-user list --------------------------------------------------------------------------------------

TpYongHuLieBiao::TpYongHuLieBiao(TDataSet *users)
{
    ReportTitle = QStringLiteral("电话用户列表");
    ApplyPaperMethod();
    table = YongHuLieBiaoRows(users);
    constexpr double kWidth = 190;
    // The number gives up its built-in prefix for a caption of its own: that one covers 151.1 to
    // 162.1, and the number starts at 162.2.
    TqvRptBand &title = AddOrgAndTitleRow(*this, ReportTitle, kWidth, [](TqvRptBand &row, TqvRptItem &pageNo) {
        pageNo.prefix.clear();
        pageNo.rect = QRectF(162.2, 1.5, 20, 6);
        pageNo.fontPt = 11;
        pageNo.align = Qt::AlignLeft | Qt::AlignVCenter;
        Text(row, 151.1, 1.5, 11, 6, QStringLiteral("页码:"), 11);
    });
    // headLeft places the head's text, left and width place the value; right marks the money
    // columns, which are right-aligned.
    struct Column {
        const char *head;
        double headLeft;
        const char *column;
        double left, width;
        bool right;
    };
    static const Column columns[] = {
        {"电话号码", 3.7, "PhoneNum", 1.1, 20.9, false},   {"用户名称", 32.8, "UserName", 24.9, 28.3, false},
        {"部门名称", 66.1, "Dept", 56.6, 32.5, false},     {"端口号", 95.5, "PortNum", 91.3, 21.2, false},
        {"月租金", 122.0, "YueZuJin", 114.8, 24.1, true},  {"月补助", 144.5, "YueBuZhu", 140.5, 20.9, true},
        {"计费方式", 164.8, "JfStyle", 163.0, 25.4, false}};
    // Lines between neighbouring columns, shared by heads and detail. The first, 23.5, lies
    // between the end of PhoneNum at 1.1 + 20.9 = 22.0 and the start of UserName at 24.9. Changing
    // a column's place or width means checking these too.
    static const double rules[] = {23.5, 55.0, 90.2, 113.7, 139.7, 162.2};
    TqvRptBand heads;
    heads.kind = TqvBandKind::Child;
    heads.name = QStringLiteral("ChildBandHeads");
    heads.height = 7;
    heads.frameSides = true;
    heads.ruleTop = true;
    heads.ruleBottom = true;
    for (const Column &c : columns)
        Text(heads, c.headLeft, 1, 22, 5, QString::fromUtf8(c.head), 10).bold = true;
    for (double x : rules)
        heads.Add(TqvItemKind::VLine, QRectF(x, 0, 0, 0));
    // The heads belong to the title row, so they are printed on every page.
    title.children.push_back(std::move(heads));
    TqvRptBand &detail = AddBand(TqvBandKind::Detail, 6, QStringLiteral("DetailBand1"));
    detail.frameSides = true;
    detail.ruleBottom = true;
    for (const Column &c : columns) {
        TqvRptItem &f = detail.Add(TqvItemKind::Field, QRectF(c.left, 0.5, c.width, 5), QLatin1String(c.column));
        f.name = QLatin1String(c.column);
        f.fontPt = 10;
        f.color = kNavy;
        if (c.right)
            f.align = Qt::AlignRight | Qt::AlignVCenter;
    }
    for (double x : rules)
        detail.Add(TqvItemKind::VLine, QRectF(x, 0, 0, 0));
    OnPreview = [](TqvReport &r) { r.ApplyPaperMethod(); };
}

void TpYongHuLieBiao::ApplyPaperMethod()
{
    roomrpt::ApplyPaper(*this, 210, 297, 6, 6, 6, 12);
}

// --- show functions ---------------------------------------------------------------------------------------------

void PreviewYingYeTingTongJi(QWidget *owner, TDHCXOption &option)
{
    ShowReportPreview(std::make_shared<TpYingYeTingTongJi>(owner, option));
}

void PreviewYYTLiuShuiHuaDan(QWidget *owner, TDataSet *records)
{
    // The constructor copies the current record before the preview opens, so the caller's cursor
    // must already stand on the wanted one.
    ShowReportPreview(std::make_shared<TpYYTLiuShuiHuaDan>(owner, records));
}

void PreviewYongHuLieBiao(QWidget *, TDataSet *users)
{
    ShowReportPreview(std::make_shared<TpYongHuLieBiao>(users));
}

void InstallYingYeTingReportLinks()
{
    // Taken by reference, since assignments to a copy would leave the shared links unset. Calling
    // the function again just stores the same pointers.
    THdReportLinks &l = HdReportLinks();
    l.PreviewYingYeTingTongJi = &PreviewYingYeTingTongJi;
    l.PreviewYYTLiuShuiHuaDan = &PreviewYYTLiuShuiHuaDan;
    l.PreviewYongHuLieBiao = &PreviewYongHuLieBiao;
}
