/*
 * Prints reception objects with their stays beneath them, either for the guests in house or for
 * those checked out. A constructor fills a master work table, then a detail work table that
 * depends on it, and Build reads both into one flat table where a stay's row repeats the values of
 * its reception object. Bands pick their values from that table by column name, with the prefix m_
 * for the reception object and d_ for the stay, and a running group number holds the rows of one
 * object together. The show functions at the end prepare the data or the condition, create the
 * report and open the preview.
 */
#include "reports/UpJDDXMasterDetail.h"

#include "core/ULoginUser.h"
#include "core/UdmConnect.h"
#include "core/Uqvappbase.h"
#include "hotel/UMasterDetailStat.h"
#include "hotel/URoomOption.h"
#include "hotel/UStayDbHelpers.h"
#include "hotel/UStayFields.h"
#include "platform/Uqvdatetimefunc.h"
#include "platform/db/UADODataSet.h"
#include "platform/db/UDbFormat.h"
#include "platform/db/UField.h"
#include "reports/URoomReportParts.h"
#include "reports/UpfrmPreview.h"
#include "reports/Uqvreportmgr.h"
#include "ui/html/UfrmSelectDate.h"

// Does not own the report. ShowJDDX points it at the newest one and the destructor resets it.
TPJDDXMasterDetail *pJDDXMasterDetail = nullptr;

namespace {

using roomrpt::kCream;
using roomrpt::kMaroon;
using roomrpt::kNavy;

// The stay columns: head, width (mm), the detail's column (the time column and the last one vary).
struct TStayCol {
    // Empty for columns 10 and 12, whose heads differ by form and come from TJDDXForm.
    const char *head;
    double width;
    // Full name in the row table, prefix included; empty for column 12, where AddStayRows puts it
    // together from lastColumn.
    const char *column;
    // Decides the alignment of head and value and the value's size, 9 pt against 8; it does not
    // format the amount.
    bool money;
};

} // namespace

// --- shared helpers -----------------------------------------------------------------------------------------

namespace mdrpt {

// The item takes the column's name as its own, which a caller can replace through the returned
// reference. The value prints as stored, since AppendRecord has already turned it into display
// text.
TqvRptItem &Field(TqvRptBand &band, const QString &column, double left, double top, double width, double height,
                  double pt, Qt::Alignment align)
{
    TqvRptItem &f = band.Add(TqvItemKind::Field, QRectF(left, top, width, height), column);
    f.name = column;
    f.fontPt = pt;
    f.color = kNavy;
    f.align = align;
    f.format = [](const QVariant &v) { return v.toString(); };
    return f;
}

// Gives the names in field order, in the form that RecordColumns and AppendRecord take.
QStringList Columns(TDataSet *dataSet)
{
    QStringList names;
    for (int i = 0; i < dataSet->FieldCount(); ++i)
        names << dataSet->Fields()[i]->FieldName();
    return names;
}

// Has to list the names in the order in which AppendRecord pushes the values: first the texts,
// then the numbers. A column can be in both lists; with the prefix m_, Tuandui_id becomes
// m_Tuandui_id for printing and m_v_Tuandui_id for comparing.
QStringList RecordColumns(const QString &prefix, const QStringList &columns, const QStringList &money)
{
    QStringList names;
    for (const QString &c : columns)
        names << prefix + c;
    for (const QString &c : money)
        names << prefix + QStringLiteral("v_") + c;
    return names;
}

// Pushes one value for each listed name, even when the field is missing, null or blank, because
// the row is read by position and a skipped value would shift those after it. blank keeps the data
// set untouched, for a reception object whose detail query has no current record.
void AppendRecord(TDataSet *dataSet, const QStringList &columns, const QStringList &money, bool blank,
                  std::vector<QVariant> &row)
{
    for (const QString &c : columns) {
        TField *f = blank ? nullptr : dataSet->FindField(c);
        QString text;
        if (f && !f->IsNull()) {
            // A field with its own OnGetText keeps that text, even if it is a date. Other dates go
            // through QvDateTimeText, and a zero date prints as nothing.
            if (!f->OnGetText && (f->DataType() == ftDateTime || f->DataType() == ftDate))
                text = hotelstay::IsZeroDate(f->AsDateTime()) ? QString() : QvDateTimeText(f->AsDateTime());
            else
                text = f->DisplayText().trimmed();
        }
        row.push_back(text);
    }
    for (const QString &c : money) {
        TField *f = blank ? nullptr : dataSet->FindField(c);
        // Missing and null become 0, so a null team number is treated like team 0 by the bands
        // that test it.
        row.push_back(f && !f->IsNull() ? f->AsFloat() : 0.0);
    }
}

// Besides adding the band this sets the report's PrintTimeSource, so a caller using it gets the
// server's time without setting a source.
void AddPageFooter(TqvReport &report, double width, const QString &operatorName)
{
    TqvRptBand &footer = report.AddBand(TqvBandKind::PageFooter, 8, QStringLiteral("PageFooterBand1"));
    footer.ruleTop = true;
    TqvRptItem &time = footer.Add(TqvItemKind::PrintTime, QRectF(0.5, 1.5, 90, 5.5));
    time.name = QStringLiteral("QRSysData2");
    time.prefix = QStringLiteral("制表时间:");
    time.fontPt = 10;
    Text(footer, width - 80, 1.5, 12, 5.5, QStringLiteral("制表:"), 10);
    TqvRptItem &op = Text(footer, width - 68, 1.5, 68, 5.5, operatorName, 10);
    op.name = QStringLiteral("qrCZY");
    report.PrintTimeSource = [] { return dmConnect->GetServerTime(); };
}

} // namespace mdrpt

using namespace mdrpt;

// --- the report ---------------------------------------------------------------------------------------------

TPJDDXMasterDetail::TPJDDXMasterDetail(QWidget *, const QDateTime &queryTime)
{
    // Form 0 is the in-house report and 1 the checked-out one. Build reads it to choose columns
    // and captions, so it has to be set first.
    Form = 0;
    ConditionText = QStringLiteral("所有在住旅客,查询时间:") + QvDateTimeText(queryTime);
    ReportTitle = QStringLiteral("在住旅客接待对象明细");
    PageTitle = dmConnect->GetClientName() + QStringLiteral(" 在住旅客‘接待对象明细表’");
    ApplyPaperMethod();
    GetJDDXMasterTableName(TmpTables, MasterTable);
    // The order matters: the master table is filled before FillJDDXDetail, which is given both
    // names, and both are filled before Build reads them.
    BuildInHouseJDDXMaster(MasterTable);
    GetCheckedOutTmpTableName(TmpTables, DetailTable);
    // The in-house list is not narrowed, so the option goes on without a condition.
    Option.Condition.clear();
    FillJDDXDetail(0, Option, MasterTable, DetailTable);
    Build();
}

// The option is stored in the member first, and the body works from that: its text is printed as
// the condition, and both fill steps receive it.
TPJDDXMasterDetail::TPJDDXMasterDetail(QWidget *, const TSQLOption &option) : Option(option)
{
    Form = 1;
    ConditionText = Option.ConditionText;
    ReportTitle = QStringLiteral("已结帐旅客接待对象明细");
    PageTitle = dmConnect->GetClientName() + QStringLiteral(" 已结帐旅客 ‘接待对象明细表’");
    ApplyPaperMethod();
    GetJDDXMasterTableName(TmpTables, MasterTable);
    BuildCheckedOutJDDXMaster(Option, MasterTable);
    GetCheckedOutTmpTableName(TmpTables, DetailTable);
    FillJDDXDetail(1, Option, MasterTable, DetailTable);
    Build();
}

TPJDDXMasterDetail::~TPJDDXMasterDetail()
{
    // A newer report may have taken the pointer over already; the test keeps this one from
    // clearing it.
    if (pJDDXMasterDetail == this)
        pJDDXMasterDetail = nullptr;
}

// Build reads the print width from this paper, so the constructors apply it before they call
// Build.
void TPJDDXMasterDetail::ApplyPaperMethod()
{
    roomrpt::ApplyPaper(*this, 297, 210, 6, 6, 6, 12);
}

// --- the layout ---------------------------------------------------------------------------------------------

namespace {

// What the in-house and the checked-out form print differently.
struct TJDDXForm {
    bool inHouse;
    // Both names are without a prefix. timeColumn gets d_, while lastColumn gets d_ in the stay
    // rows and m_ in the totals, so lastColumn has to be among the texts read from master and
    // detail alike.
    QString timeColumn, lastColumn;      // the stay's time column and last money column
    QString amountCaption, amountFooter; // the amount column's head and footer caption
    QString lastCaption, lastFooter;     // the last column's head and footer caption
};

// The values are matched to the members of TJDDXForm by position, so a change of order there has
// to be repeated in both branches.
TJDDXForm FormOf(bool inHouse)
{
    if (inHouse)
        return {true,
                QStringLiteral("LeaveDate"),
                QStringLiteral("LeftYaJin"),
                QStringLiteral("消费合计"),
                QStringLiteral("消费合计"),
                QStringLiteral("剩余押金"),
                QStringLiteral("剩余押金合计")};
    return {false,
            QStringLiteral("jzTime"),
            QStringLiteral("YingBu"),
            QStringLiteral("结帐金额"),
            QStringLiteral("结帐金额合计"),
            QStringLiteral("应补金额"),
            QStringLiteral("应补金额合计")};
}

// The stay columns in print order with their left edges (mm).
struct TStayColumns {
    // Both vectors have the same length, and an index means the same column in each.
    std::vector<TStayCol> cols;
    std::vector<double> lefts;
};

TStayColumns StayColumns(const TJDDXForm &form)
{
    TStayColumns c;
    // Other functions address these columns by index: 10 and 12 take their heads from the form, 12
    // takes its column name from it, and 6 to 12 carry the footer captions and totals. Inserting
    // or moving a column means adjusting those places.
    c.cols = {{"流水号", 16, "d_djlsh", false},
              {"房间号", 16, "d_RoomNum", false},
              {"登记时间", 32, "d_djTime", false},
              {form.inHouse ? "预计离店" : "结帐时间", 32, "timeText", false},
              {"房价/天", 20, "d_FangJia", true},
              {"天数.钟点", 18, "d_zsDays", false},
              {"住宿费", 20, "d_zsFei", true},
              {"电话费", 18, "d_dhFei", true},
              {"换房费", 18, "d_hfFei", true},
              {"其它消费", 20, "d_qtFei", true},
              {"", 24, "d_jzMoney", true},
              {"押金", 22, "d_YaJin", true},
              {"", 24, "", true}};
    // The left edges are a running sum of the widths from 1 mm on: 1, 17, 33, 65 and so on to 257
    // for the last column, which ends at 281. The widths are fixed, so a narrower page does not
    // shrink them.
    double x = 1;
    for (const TStayCol &col : c.cols) {
        c.lefts.push_back(x);
        x += col.width;
    }
    return c;
}

// The rows: per reception object (master work table, by team number) its stays (detail work table, by
// serial number), one blank stay when it has none. Each row carries the group number and size, the printed
// time, the master's texts ("m_") and the stay's ("d_"). `groups` receives the team numbers in order.
TqvRptTablePtr ReadJDDXRows(const TJDDXForm &form, const QString &masterTable, const QString &detailTable,
                            std::vector<int> &groups)
{
    auto master = hotelstay::NewQuery();
    master->SQL.SetText(form.inHouse ? QStringLiteral(" select * from %1 order by Tuandui_id ").arg(masterTable)
                                     : QStringLiteral(" select * from %1 Order by Tuandui_id ").arg(masterTable));
    master->Open();
    SetJDDXMasterCaptions(master.get());
    auto detail = hotelstay::NewQuery();
    // One statement serves all teams; the loop below closes it, sets the team number and opens it
    // again.
    detail->SQL.SetText(QStringLiteral(" select *  from %1 ").arg(detailTable) +
                        QStringLiteral(" where Tuandui_id = :Tuandui_id order by djlsh "));

    const QStringList masterText = {
        QStringLiteral("JDDX"),          QStringLiteral("Tuandui_id"), QStringLiteral("djTime"),
        QStringLiteral("AgreementCode"), QStringLiteral("RoomCnt"),    QStringLiteral("jzCnt"),
        QStringLiteral("wjzCnt"),        QStringLiteral("jzDanWei"),   QStringLiteral("jzStyle"),
        QStringLiteral("AgreeReward"),   QStringLiteral("zsFei"),      QStringLiteral("dhFei"),
        QStringLiteral("hfFei"),         QStringLiteral("qtFei"),      QStringLiteral("jzMoney"),
        QStringLiteral("YaJin"),         QStringLiteral("LeftYaJin"),  QStringLiteral("YingBu")};
    // These two are read as numbers in addition to their texts, because the beforePrint handlers
    // compare them with 0.
    const QStringList masterNumbers = {QStringLiteral("Tuandui_id"), QStringLiteral("AgreeReward")};
    const QStringList detailText = {QStringLiteral("djlsh"), QStringLiteral("RoomNum"), QStringLiteral("djTime"),
                                    form.timeColumn,         QStringLiteral("FangJia"), QStringLiteral("zsDays"),
                                    QStringLiteral("zsFei"), QStringLiteral("dhFei"),   QStringLiteral("hfFei"),
                                    QStringLiteral("qtFei"), QStringLiteral("jzMoney"), QStringLiteral("YaJin"),
                                    form.lastColumn};
    const QStringList detailNumbers = {QStringLiteral("GuestState")};

    auto rows = std::make_shared<TqvRptTable>();
    // The three leading names match what the add lambda pushes first: group, count and time text.
    // The time text is therefore at index 2.
    rows->columns = QStringList{QStringLiteral("grp"), QStringLiteral("grpCnt"), QStringLiteral("timeText")} +
                    RecordColumns(QStringLiteral("m_"), masterText, masterNumbers) +
                    RecordColumns(QStringLiteral("d_"), detailText, detailNumbers);
    int group = 0;
    // The group number counts master records and is not the team number, so neighbouring records
    // stay separate groups whatever their teams are.
    for (master->First(); !master->Eof(); master->Next(), ++group) {
        const int team = master->FieldByName(QStringLiteral("Tuandui_id"))->AsInteger();
        groups.push_back(team);
        detail->Close();
        detail->Parameters.ParamByName(QStringLiteral("Tuandui_id"))->Value = team;
        detail->Open();
        // Repeated after each opening of the detail, before the texts of its records are read.
        SetStayFieldCaptions(detail.get());
        const int count = detail->RecordCount();
        // Works on the records on which both queries currently stand, so it has to be called while
        // they are positioned.
        auto add = [&](bool blank) {
            std::vector<QVariant> row = {group, count};
            // The time column: a team's stay still in house in the checked-out form, or already gone in
            // the in-house form, says so instead of its time.
            QString time;
            if (!blank) {
                // Read for real stays only, as a blank one has no record behind it. In the
                // checked-out form state 0 prints 在住 and in the in-house form state 1 prints 已离店;
                // in the other cases time stays empty and is filled in below.
                const int state = detail->FieldByName(QStringLiteral("GuestState"))->AsInteger();
                if (!form.inHouse && state == 0)
                    time = QStringLiteral("在住");
                else if (form.inHouse && state == 1)
                    time = QStringLiteral("已离店");
            }
            // Pushed even when empty, to hold index 2 until the stay's own time is in the row.
            row.push_back(time);
            AppendRecord(master.get(), masterText, masterNumbers, false, row);
            AppendRecord(detail.get(), detailText, detailNumbers, blank, row);
            if (time.isEmpty() && !blank)
                row[2] = row[rows->columns.indexOf(QStringLiteral("d_") + form.timeColumn)];
            rows->rows.push_back(std::move(row));
        };
        // The blank row also carries the reception object's values; without it an object with no
        // stays would have no row at all, and its header and totals would be missing. Its grpCnt
        // stays 0, so the footer does not count it.
        if (count == 0)
            add(true); // the stay rows print also when empty
        for (detail->First(); !detail->Eof(); detail->Next())
            add(false);
    }
    detail->Close();
    master->Close();
    return rows;
}

// Page header (title, page number) and the condition (first page).
void AddTitleAndCondition(TqvReport &r, double width, const QString &pageTitle, const QString &condition)
{
    TqvRptBand &header = r.AddBand(TqvBandKind::PageHeader, 9, QStringLiteral("PageHeaderBand1"));
    header.ruleBottom = true;
    // The title stops 45 mm before the right edge and the page number starts at 40 mm, which keeps
    // them 5 mm apart.
    TqvRptItem &title = Text(header, 0, 1, width - 45, 7, pageTitle, 12);
    title.fontFamily = QStringLiteral("黑体");
    title.name = QStringLiteral("QRLabelTitle");
    TqvRptItem &pageNo = header.Add(TqvItemKind::PageNumber, QRectF(width - 40, 2, 40, 6));
    pageNo.prefix = QStringLiteral("页码:");
    pageNo.fontPt = 10;
    pageNo.align = Qt::AlignRight | Qt::AlignVCenter;
    TqvRptBand &cond = r.AddBand(TqvBandKind::Title, 7, QStringLiteral("TitleBand1"));
    Text(cond, 1, 1, 22, 5, QStringLiteral("查询条件："), 10);
    TqvRptItem &condText = Text(cond, 23, 1, width - 23, 5, condition, 10);
    condText.name = QStringLiteral("qrlCxTiaoJian");
    condText.color = kNavy;
    condText.wordWrap = true;
}

// Top and height suit the 8 mm reception row, where the values from Field sit at the same height
// beside the captions.
TqvRptItem &Caption(TqvRptBand &b, double left, double w, const char *text)
{
    TqvRptItem &c = Text(b, left, 1, w, 6, QString::fromUtf8(text), 12);
    c.fontFamily = QStringLiteral("黑体");
    return c;
}

// The reception object's row: individual guests show no team number, time or member code.
TqvRptBand &AddReceptionRow(TqvReport &r, double width)
{
    TqvRptBand &head = r.AddBand(TqvBandKind::GroupHeader, 8, QStringLiteral("QRBandMaster"));
    head.groupColumn = QStringLiteral("grp");
    head.background = kCream;
    head.ruleTop = true;
    head.frameSides = true;
    Caption(head, 1, 22, "接待对象:");
    mdrpt::Field(head, QStringLiteral("m_JDDX"), 23, 1, 80, 6, 11);
    Caption(head, 106, 22, "团队编号:");
    mdrpt::Field(head, QStringLiteral("m_Tuandui_id"), 128, 1, 22, 6, 11);
    Caption(head, 152, 22, "登记时间:");
    mdrpt::Field(head, QStringLiteral("m_djTime"), 174, 1, 46, 6, 11);
    Caption(head, 222, 25, "会员-协议:");
    mdrpt::Field(head, QStringLiteral("m_AgreementCode"), 247, 1, width - 248, 6, 11);
    // hidden goes by the order in which the items were added: 0 and 1 are the caption and value of
    // the reception object, and the rest belong to a team. With team number 0 everything from 2 on
    // is hidden, so an item meant for individual guests too must come before the team's.
    head.beforePrint = [](TqvBandPrint &p) {
        if (p.table->Value(p.row, QStringLiteral("m_v_Tuandui_id")).toInt() != 0)
            return;
        for (size_t i = 2; i < p.hidden.size(); ++i)
            p.hidden[i] = true;
    };
    return head;
}

// The team's figures (teams only; the rebate only when there is one).
TqvRptBand TeamFigures(double width)
{
    TqvRptBand figures;
    figures.kind = TqvBandKind::Child;
    figures.name = QStringLiteral("ChildBandTeam");
    figures.height = 7;
    figures.background = kCream;
    figures.frameSides = true;
    struct TPair {
        const char *caption;
        const char *column;
        // A valueWidth of 0 lets the value run to 1 mm before the right edge: on a width of 285
        // the last one gets 285 - 219 - 29 - 1 = 36 mm.
        double left, captionWidth, valueWidth;
    };
    const TPair pairs[] = {{"房间数:", "m_RoomCnt", 1, 15, 14},     {"已结帐:", "m_jzCnt", 31, 15, 14},
                           {"在住:", "m_wjzCnt", 61, 11, 14},       {"结帐单位:", "m_jzDanWei", 87, 18, 60},
                           {"结帐方式:", "m_jzStyle", 166, 18, 34}, {"已审核返点金额:", "m_AgreeReward", 219, 29, 0}};
    // Each pair adds two items, caption and then value, so pair n has the indexes 2n and 2n + 1.
    // The index in beforePrint depends on this order.
    for (const TPair &pr : pairs) {
        TqvRptItem &c = Text(figures, pr.left, 1, pr.captionWidth, 5, QString::fromUtf8(pr.caption), 10);
        c.name = QString::fromUtf8(pr.caption);
        const double vw = pr.valueWidth > 0 ? pr.valueWidth : width - pr.left - pr.captionWidth - 1;
        mdrpt::Field(figures, QString::fromLatin1(pr.column), pr.left + pr.captionWidth, 1, vw, 5, 10);
    }
    figures.beforePrint = [](TqvBandPrint &p) {
        // Without a team the whole band is dropped, not just its items, so it leaves no empty
        // strip on the page.
        if (p.table->Value(p.row, QStringLiteral("m_v_Tuandui_id")).toInt() == 0) {
            p.print = false;
            return;
        }
        if (p.table->Value(p.row, QStringLiteral("m_v_AgreeReward")).toDouble() == 0)
            p.hidden[10] = true; // "已审核返点金额:"
    };
    return figures;
}

// The column heads of the stays.
TqvRptBand StayHeads(const TJDDXForm &form, const TStayColumns &c)
{
    TqvRptBand heads;
    heads.kind = TqvBandKind::Child;
    heads.name = QStringLiteral("ChildBandHeads");
    heads.height = 7;
    heads.ruleTop = true;
    heads.ruleBottom = true;
    heads.frameSides = true;
    for (size_t i = 0; i < c.cols.size(); ++i) {
        QString text = QString::fromUtf8(c.cols[i].head);
        // Columns 10 and 12 have empty heads in the column list and take their captions from the
        // form.
        if (i == 10)
            text = form.amountCaption;
        if (i == 12)
            text = form.lastCaption;
        // Head and value both leave the last millimetre of a column free, so that right-aligned
        // amounts do not touch the next column.
        Text(heads, c.lefts[i], 1, c.cols[i].width - 1, 5, text, 9,
             (c.cols[i].money ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter)
            .bold = true;
    }
    return heads;
}

// The stay rows.
void AddStayRows(TqvReport &r, const TJDDXForm &form, const TStayColumns &c)
{
    TqvRptBand &stays = r.AddBand(TqvBandKind::Detail, 5.5, QStringLiteral("QRSubDetail1"));
    stays.ruleBottom = true;
    stays.frameSides = true;
    for (size_t i = 0; i < c.cols.size(); ++i) {
        // Only the last column's name is put together here; the others carry theirs in full, such
        // as timeText, which has no prefix because it is worked out per row.
        const QString column = i == 12 ? QStringLiteral("d_") + form.lastColumn : QString::fromLatin1(c.cols[i].column);
        mdrpt::Field(stays, column, c.lefts[i], 0.5, c.cols[i].width - 1, 4.5, c.cols[i].money ? 9 : 8,
                     (c.cols[i].money ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    }
}

// The reception object's totals under the money columns.
TqvRptBand ReceptionTotals(const TJDDXForm &form, const TStayColumns &c)
{
    TqvRptBand totals;
    totals.kind = TqvBandKind::Child;
    totals.name = QStringLiteral("ChildBandTotals");
    totals.height = 6;
    totals.frameSides = true;
    totals.ruleBottom = true;
    // These follow columns 6 to 12 one by one. The last name is empty because it depends on the
    // form and is built in the loop.
    const char *totalColumns[] = {"m_zsFei", "m_dhFei", "m_hfFei", "m_qtFei", "m_jzMoney", "m_YaJin", ""};
    for (int i = 0; i < 7; ++i) {
        const QString column = i == 6 ? QStringLiteral("m_") + form.lastColumn : QString::fromLatin1(totalColumns[i]);
        // The box starts 4 mm further left and is 4 mm wider than the stay's value, so a larger
        // total has room while the right edges still meet: for the column at 135 with width 20 it
        // runs from 131 to 154, and the value from 135 to 154.
        TqvRptItem &t = mdrpt::Field(totals, column, c.lefts[6 + i] - 4, 0.5, c.cols[6 + i].width + 3, 5, 9,
                                     Qt::AlignRight | Qt::AlignVCenter);
        t.color = kMaroon;
    }
    return totals;
}

// The group's count and captions, then the reception object's totals, then a gap.
void AddReceptionFooter(TqvReport &r, const TJDDXForm &form, const TStayColumns &c)
{
    TqvRptBand &foot = r.AddBand(TqvBandKind::GroupFooter, 7, QStringLiteral("GroupFooterBand1"));
    foot.groupColumn = QStringLiteral("grp");
    foot.frameSides = true;
    TqvRptItem &countCaption = Text(foot, 1, 1, 18, 5, QStringLiteral("记录数："), 9);
    countCaption.color = kMaroon;
    // The count is the number stored in the rows, not one worked out by the band; all rows of a
    // group hold the same value.
    TqvRptItem &count = mdrpt::Field(foot, QStringLiteral("grpCnt"), 19, 1, 20, 5, 9);
    count.name = QStringLiteral("QRExprCount");
    count.color = kMaroon;
    const char *footCaptions[] = {"住宿费合计", "电话费合计", "换房费合计", "其它消费合计", "", "押金合计", ""};
    for (int i = 0; i < 7; ++i) {
        QString text = QString::fromUtf8(footCaptions[i]);
        // The two empty captions, under the amount and the last column, are filled from the form.
        if (i == 4)
            text = form.amountFooter;
        if (i == 6)
            text = form.lastFooter;
        Text(foot, c.lefts[6 + i], 1, c.cols[6 + i].width - 1, 5, text, 9, Qt::AlignRight | Qt::AlignVCenter);
    }
    // Children print in the order they are added, so the totals come directly under their captions
    // and the spacer closes the group.
    foot.children.push_back(ReceptionTotals(form, c));
    TqvRptBand spacer;
    spacer.kind = TqvBandKind::Child;
    spacer.height = 5;
    spacer.ruleTop = true;
    foot.children.push_back(std::move(spacer));
}

} // namespace

// Runs once, at the end of each constructor. It clears nothing, so a second call would append to
// the bands and to m_groups again.
void TPJDDXMasterDetail::Build()
{
    const TJDDXForm form = FormOf(Form == 0);
    table = ReadJDDXRows(form, MasterTable, DetailTable, m_groups);
    const double width = roomrpt::PrintWidth(*this);
    const TStayColumns columns = StayColumns(form);
    AddTitleAndCondition(*this, width, PageTitle, ConditionText);
    // The team figures and the column heads hang on this band as children, so they follow the
    // reception object's row. The reference is finished with before AddStayRows adds the next
    // band.
    TqvRptBand &reception = AddReceptionRow(*this, width);
    reception.children.push_back(TeamFigures(width));
    reception.children.push_back(StayHeads(form, columns));
    AddStayRows(*this, form, columns);
    AddReceptionFooter(*this, form, columns);
    AddPageFooter(*this, width, roomrpt::OperatorName());
    // The preview applies the paper again but leaves the bands at the width measured above.
    OnPreview = [](TqvReport &r) { r.ApplyPaperMethod(); };
}

// --- show functions -----------------------------------------------------------------------------------------

namespace {

// The type of the argument selects the constructor: a QDateTime gives the in-house report, a
// TSQLOption the checked-out one.
template <class... Args> void ShowJDDX(QWidget *owner, Args &&...args)
{
    auto report = std::make_shared<TPJDDXMasterDetail>(owner, std::forward<Args>(args)...);
    // Taken before the move, since report is empty afterwards.
    pJDDXMasterDetail = report.get();
    ShowReportPreview(std::move(report));
}

} // namespace

void PreviewInHouseJDDX(QWidget *owner)
{
    const QDateTime now = dmConnect->GetServerTime();
    // The stays are recomputed before the report reads them, and for the same moment that is
    // printed as the query time, so the figures and the condition line agree.
    RecomputeInHouseStays(now);
    ShowJDDX(owner, now);
}

void PreviewTodayCheckedOutJDDX(QWidget *owner)
{
    QDate day;
    // Leaving the date dialog without a choice ends here, before any work table is filled.
    if (!SelectDate(owner, QStringLiteral("当日结帐对象"), day))
        return;
    TSQLOption option;
    DayBounds(QDateTime(day, QTime(0, 0)), option.FromTime, option.ToTime);
    // The text relies on the alias jz and the parameters :time1 and :time2, so the statement that
    // takes it up has to provide them; the limits of the day travel in FromTime and ToTime.
    option.Condition = QStringLiteral(" jz.jzTime between :time1 and :time2 ");
    option.ConditionText = QStringLiteral("结帐日期为") + QvDateText(day);
    ShowJDDX(owner, option);
}

// The caller's option is used as it stands; its ConditionText is what the report prints as the
// condition, so it should describe the same selection as Condition.
void PreviewJDDXMasterDetail(QWidget *owner, const TSQLOption &option)
{
    ShowJDDX(owner, option);
}
