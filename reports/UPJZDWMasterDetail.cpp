/*
 * Prints stays grouped by paying organisation, each row with an identity line and seven amounts,
 * each group with its sums. Build drives the work in a fixed order: it reads the group keys,
 * obtains a work table name, has a callback build that table, reads it back key by key and then
 * adds the bands. The two TPJZDWMasterDetail constructors serve guests in house (Form 0) and
 * checked-out guests (Form 1) and differ in SQL, texts and captions. They must set Form, texts,
 * paper and, for Form 1, Option before calling Build, which reads them.
 */
#include "reports/UPJZDWMasterDetail.h"

#include "core/UdmConnect.h"
#include "core/Uqvappbase.h"
#include "hotel/UMasterDetailStat.h"
#include "hotel/UStayDbHelpers.h"
#include "hotel/UStaySchema.h"
#include "platform/db/UADODataSet.h"
#include "platform/db/UField.h"
#include "reports/URoomReportParts.h"
#include "reports/UpJDDXMasterDetail.h"
#include "reports/UpfrmPreview.h"
#include "reports/Uqvreportmgr.h"

using namespace mdrpt;

// Refers to the report last opened by PreviewJZDWMasterDetail without owning it. The report's
// destructor resets it, so it does not outlive the object.
TPJZDWMasterDetail *pJZDWMasterDetail = nullptr;

namespace {

using roomrpt::kCream;
using roomrpt::kLightGrey;
using roomrpt::kMaroon;
using roomrpt::kNavy;

// One identity line: JDDX, then caption/value pairs at fixed places.
TqvRptBand IdentityLine(const char *name, const std::vector<std::pair<const char *, const char *>> &pairs, double width)
{
    TqvRptBand line;
    line.kind = TqvBandKind::Child;
    line.name = QString::fromLatin1(name);
    line.height = 6.5;
    line.background = kLightGrey;
    line.frameSides = true;
    Field(line, QStringLiteral("JDDX"), 2, 1, 70, 5, 10);
    // Five fixed places; pairs beyond the fifth would be dropped by the loop condition.
    const double places[] = {75, 135, 200, 230, 258};
    for (size_t i = 0; i < pairs.size() && i < std::size(places); ++i) {
        const QString caption = QString::fromUtf8(pairs[i].first);
        // Caption widths are reckoned at 3.6 mm a character. 流水号: has four, so at place 75 it
        // takes 14.4 mm, and its value starts at 89.4 and is 135 - 75 - 14.4 - 1 = 44.6 mm wide,
        // stopping 1 mm short of the next place.
        const double cw = 3.6 * caption.size();
        Text(line, places[i], 1, cw, 5, caption, 10);
        // The fifth pair has no neighbour and runs to the band's right edge instead.
        const double next = i + 1 < std::size(places) ? places[i + 1] : width;
        Field(line, QString::fromLatin1(pairs[i].second), places[i] + cw, 1, next - places[i] - cw - 1, 5, 10);
    }
    return line;
}

// The keys of the master statement: their values (for the detail's parameter) and trimmed texts (null as "").
std::vector<QVariant> ReadUnitKeys(const QString &keySql, const TSQLOption *option, QStringList &keys)
{
    auto master = hotelstay::NewQuery();
    master->SQL.SetText(keySql);
    // Null for the in-house form, whose key statement has no parameters. Otherwise the values must
    // be bound before the query is opened.
    if (option)
        option->BindTo(&master->Parameters);
    master->Open();
    std::vector<QVariant> values;
    for (master->First(); !master->Eof(); master->Next()) {
        TField *key = master->Fields()[0];
        // Value and text are added in step, so one index fits both lists. The list `keys` is
        // appended to, not cleared, and must be empty on entry for that to hold. The untrimmed
        // value is kept because the detail query has to match what the database holds.
        values.push_back(key->Value());
        keys << (key->IsNull() ? QString() : key->AsString().trimmed());
    }
    master->Close();
    return values;
}

// Each key's rows of the work table, one blank row for a key without any; each row carries the group
// number, key and size. `groups` receives each key with its number of rows.
TqvRptTablePtr ReadUnitRows(const QString &detailSql, const char *param, const QStringList &keys,
                            const std::vector<QVariant> &keyValues, std::vector<std::pair<QString, int>> &groups)
{
    // One query object serves each key in turn; just its parameter changes between runs.
    auto detail = hotelstay::NewQuery();
    detail->SQL.SetText(detailSql);
    const QStringList texts = {
        QStringLiteral("djlsh"),   QStringLiteral("RoomNum"), QStringLiteral("JDDX"),      QStringLiteral("Tuandui_id"),
        QStringLiteral("djTime"),  QStringLiteral("RoomCnt"), QStringLiteral("jzCnt"),     QStringLiteral("wjzCnt"),
        QStringLiteral("zsFei"),   QStringLiteral("dhFei"),   QStringLiteral("hfFei"),     QStringLiteral("qtFei"),
        QStringLiteral("jzMoney"), QStringLiteral("YaJin"),   QStringLiteral("LeftYaJin"), QStringLiteral("YingBu")};
    // These columns are also stored as numbers under a v_ name. The group sums add up v_zsFei and
    // its like, and the identity lines test v_Tuandui_id, so a column used that way must be listed
    // here as well as in the texts.
    const QStringList numbers = {QStringLiteral("Tuandui_id"), QStringLiteral("zsFei"),     QStringLiteral("dhFei"),
                                 QStringLiteral("hfFei"),      QStringLiteral("qtFei"),     QStringLiteral("jzMoney"),
                                 QStringLiteral("YaJin"),      QStringLiteral("LeftYaJin"), QStringLiteral("YingBu")};
    auto rows = std::make_shared<TqvRptTable>();
    rows->columns = QStringList{QStringLiteral("grp"), QStringLiteral("grpKey"), QStringLiteral("grpCnt")} +
                    RecordColumns(QString(), texts, numbers);
    // The group is identified by its number g and not by its text, because different keys may
    // print alike: a null key and an empty one both become "", yet as 0 and 1 they remain two
    // groups.
    for (size_t g = 0; g < keyValues.size(); ++g) {
        // Closed first so that the next Open runs the statement with the new key.
        detail->Close();
        detail->Parameters.ParamByName(QString::fromLatin1(param))->Value = keyValues[g];
        detail->Open();
        SetJDDXMasterCaptions(detail.get());
        // Stored in each row of the group, so the footer can print it as an ordinary field. The
        // blank row of an empty group carries 0, which keeps it from being counted as a record.
        const int count = detail->RecordCount();
        groups.emplace_back(keys[static_cast<int>(g)], count);
        // The three leading cells follow the order grp, grpKey, grpCnt of the column list;
        // AppendRecord adds the rest.
        auto add = [&](bool blank) {
            std::vector<QVariant> row = {static_cast<int>(g), keys[static_cast<int>(g)], count};
            AppendRecord(detail.get(), texts, numbers, blank, row);
            rows->rows.push_back(std::move(row));
        };
        if (count == 0)
            add(true); // the detail rows print also when empty
        for (detail->First(); !detail->Eof(); detail->Next())
            add(false);
    }
    detail->Close();
    return rows;
}

// Page header with the condition on every page.
void AddUnitPageHeader(TqvReport &r, double width, const QString &pageTitle, const QString &condition)
{
    TqvRptBand &header = r.AddBand(TqvBandKind::PageHeader, 9, QStringLiteral("PageHeaderBand1"));
    header.ruleBottom = true;
    // The title stops 45 mm before the right edge and the page number takes the last 40, leaving a
    // gap of 5 between them.
    TqvRptItem &title = Text(header, 0, 1, width - 45, 7, pageTitle, 12);
    title.fontFamily = QStringLiteral("黑体");
    title.name = QStringLiteral("QRLabelTitle");
    TqvRptItem &pageNo = header.Add(TqvItemKind::PageNumber, QRectF(width - 40, 2, 40, 6));
    pageNo.prefix = QStringLiteral("页码:");
    pageNo.fontPt = 10;
    pageNo.align = Qt::AlignRight | Qt::AlignVCenter;
    // A child of the page header, which is how it comes to be repeated with it.
    TqvRptBand cond;
    cond.kind = TqvBandKind::Child;
    cond.name = QStringLiteral("ChildBand1");
    cond.height = 7;
    cond.background = kCream;
    cond.ruleBottom = true;
    Text(cond, 1, 1, 22, 5, QStringLiteral("查询条件："), 10);
    TqvRptItem &condText = Text(cond, 23, 1, width - 23, 5, condition, 10);
    condText.name = QStringLiteral("qrlCxTiaoJian");
    condText.color = kNavy;
    condText.wordWrap = true;
    header.children.push_back(std::move(cond));
}

// The group's head: the kind's caption and the key.
void AddUnitGroupHead(TqvReport &r, double width, const TPJzUnitMasterDetail::TKind &kind)
{
    // The band breaks on grp, the group's number, while the text it shows comes from grpKey.
    TqvRptBand &head = r.AddBand(TqvBandKind::GroupHeader, 9, QStringLiteral("GroupHeaderBand1"));
    head.groupColumn = QStringLiteral("grp");
    TqvRptItem &cap = Text(head, 1, 2, 24, 6, QString::fromUtf8(kind.headCaption), 12);
    cap.fontFamily = QStringLiteral("黑体");
    TqvRptItem &key = Field(head, QStringLiteral("grpKey"), 25, 2, width - 26, 6, 12);
    key.fontFamily = QStringLiteral("黑体");
    key.name = QStringLiteral("QRDBTextKey");
}

// The identity lines of a row, in the kind's order: a stay's (no team) and a team's.
void AddIdentityLines(TqvRptBand &row, double width, bool teamLineFirst)
{
    // The flag chooses two things at once: which line is attached first, and whether the number or
    // the registration time leads within a line.
    TqvRptBand stayLine =
        teamLineFirst
            ? IdentityLine("ChildBand3", {{"流水号:", "djlsh"}, {"登记时间:", "djTime"}, {"房间号:", "RoomNum"}}, width)
            : IdentityLine("ChildBand3", {{"登记时间:", "djTime"}, {"流水号:", "djlsh"}, {"房间号:", "RoomNum"}},
                           width);
    // Both lines hang on each row, and their opposite tests let exactly one print. A v_Tuandui_id
    // of 0 gives the stay line, 12 gives the team line; a null value converts to 0 and so counts
    // as a stay. If one test changes, the other must follow.
    stayLine.beforePrint = [](TqvBandPrint &p) {
        p.print = p.table->Value(p.row, QStringLiteral("v_Tuandui_id")).toInt() <= 0;
    };
    TqvRptBand teamLine = teamLineFirst ? IdentityLine("ChildBand4",
                                                       {{"团队编号:", "Tuandui_id"},
                                                        {"登记时间:", "djTime"},
                                                        {"房间数:", "RoomCnt"},
                                                        {"已结帐:", "jzCnt"},
                                                        {"在住:", "wjzCnt"}},
                                                       width)
                                        : IdentityLine("ChildBand4",
                                                       {{"登记时间:", "djTime"},
                                                        {"团队编号:", "Tuandui_id"},
                                                        {"房间数:", "RoomCnt"},
                                                        {"已结帐:", "jzCnt"},
                                                        {"在住:", "wjzCnt"}},
                                                       width);
    teamLine.beforePrint = [](TqvBandPrint &p) {
        p.print = p.table->Value(p.row, QStringLiteral("v_Tuandui_id")).toInt() > 0;
    };
    if (teamLineFirst) {
        row.children.push_back(std::move(teamLine));
        row.children.push_back(std::move(stayLine));
    } else {
        row.children.push_back(std::move(stayLine));
        row.children.push_back(std::move(teamLine));
    }
}

// The seven money columns of a row: captions, columns, equal widths from 6 mm on.
struct TUnitMoney {
    // Captions and columns belong together by index, and UnitMoney fills both in the same order.
    QString captions[7];
    QString columns[7];
    double colWidth;
    double Left(int i) const { return 6 + i * colWidth; }
};

// The form changes two of the seven: jzMoney keeps its column but is headed 消费合计 in house and 结帐金额
// after check-out, and the last place shows LeftYaJin or YingBu. The columns start at 6 and end 2
// mm before the right edge; a width of 285 gives 277 / 7, about 39.6 mm each.
TUnitMoney UnitMoney(bool inHouse, double width)
{
    return {{QStringLiteral("住宿费"), QStringLiteral("电话费"), QStringLiteral("换房费"), QStringLiteral("其它消费"),
             inHouse ? QStringLiteral("消费合计") : QStringLiteral("结帐金额"), QStringLiteral("押金"),
             inHouse ? QStringLiteral("剩余押金") : QStringLiteral("应补金额")},
            {QStringLiteral("zsFei"), QStringLiteral("dhFei"), QStringLiteral("hfFei"), QStringLiteral("qtFei"),
             QStringLiteral("jzMoney"), QStringLiteral("YaJin"),
             inHouse ? QStringLiteral("LeftYaJin") : QStringLiteral("YingBu")},
            (width - 8) / 7};
}

// The money captions over the values of a row.
void AddMoneyLines(TqvRptBand &row, const TUnitMoney &m)
{
    TqvRptBand captionRow;
    captionRow.kind = TqvBandKind::Child;
    captionRow.name = QStringLiteral("ChildBandCaptions");
    captionRow.height = 5.5;
    captionRow.background = kLightGrey;
    captionRow.frameSides = true;
    TqvRptBand valueRow;
    valueRow.kind = TqvBandKind::Child;
    valueRow.name = QStringLiteral("ChildBandValues");
    valueRow.height = 6;
    valueRow.background = kLightGrey;
    valueRow.frameSides = true;
    valueRow.ruleBottom = true;
    // Caption and value share left edge and width, so both align right at the same point, 2 mm
    // before the next column.
    for (int i = 0; i < 7; ++i) {
        TqvRptItem &c =
            Text(captionRow, m.Left(i), 0.5, m.colWidth - 2, 4.5, m.captions[i], 9, Qt::AlignRight | Qt::AlignVCenter);
        c.name = QStringLiteral("qrlCaption%1").arg(i + 1);
        Field(valueRow, m.columns[i], m.Left(i), 0.5, m.colWidth - 2, 5, 10, Qt::AlignRight | Qt::AlignVCenter);
    }
    // Children print in the order they are added, so the captions have to go in first.
    row.children.push_back(std::move(captionRow));
    row.children.push_back(std::move(valueRow));
}

// One row: a gap, the identity line that applies, the money captions and the values.
void AddUnitRow(TqvReport &r, double width, bool teamLineFirst, const TUnitMoney &money)
{
    // The detail band itself is just a 1.5 mm gap with the top rule; the content sits in its
    // children. The last child, the value line, draws the bottom rule that closes the box.
    TqvRptBand &row = r.AddBand(TqvBandKind::Detail, 1.5, QStringLiteral("QRSubDetail1"));
    row.background = kLightGrey;
    row.frameSides = true;
    row.ruleTop = true;
    AddIdentityLines(row, width, teamLineFirst);
    AddMoneyLines(row, money);
}

// The group's sums and its count.
void AddUnitGroupFooter(TqvReport &r, const TUnitMoney &m)
{
    TqvRptBand &foot = r.AddBand(TqvBandKind::GroupFooter, 8, QStringLiteral("GroupFooterBand1"));
    foot.groupColumn = QStringLiteral("grp");
    foot.ruleBottom = true;
    TqvRptItem &countCaption = Text(foot, 1, 1.5, 16, 5, QStringLiteral("记录数:"), 10);
    countCaption.color = kMaroon;
    TqvRptItem &count = Field(foot, QStringLiteral("grpCnt"), 17, 1.5, 15, 5, 10);
    count.name = QStringLiteral("QRExprCount");
    count.color = kMaroon;
    for (int i = 0; i < 7; ++i) {
        // The box starts 6 mm further left than the values and is 4 mm wider than the column. Its
        // right edge is Left(i) - 6 + colWidth + 4 = Left(i) + colWidth - 2, the same as the
        // values', so sums line up while having room for longer figures.
        TqvRptItem &sum = foot.Add(TqvItemKind::Sum, QRectF(m.Left(i) - 6, 1.5, m.colWidth + 4, 5),
                                   QStringLiteral("v_") + m.columns[i]);
        sum.name = QStringLiteral("QRExprSum%1").arg(i + 1);
        sum.align = Qt::AlignRight | Qt::AlignVCenter;
        sum.color = kMaroon;
        sum.fontPt = 10;
        sum.format = MoneyText;
    }
    TqvRptBand spacer;
    spacer.kind = TqvBandKind::Child;
    spacer.height = 4;
    foot.children.push_back(std::move(spacer));
}

} // namespace

TPJzUnitMasterDetail::~TPJzUnitMasterDetail() = default;

// Landscape, with width and height swapped against the charge lists, to hold seven money columns
// side by side.
void TPJzUnitMasterDetail::ApplyPaperMethod()
{
    roomrpt::ApplyPaper(*this, 297, 210, 6, 6, 6, 12);
}

void TPJzUnitMasterDetail::Build(const TKind &kind, const QString &keySql, const QString &detailSql,
                                 void (*build)(int, const TSQLOption &, const QStringList &, const QString &))
{
    const bool inHouse = Form == 0;
    const std::vector<QVariant> keyValues = ReadUnitKeys(keySql, inHouse ? nullptr : &Option, Keys);
    // The steps depend on each other: the callback needs the keys just read and the table name
    // obtained here, and the rows can be read only once it has built the table.
    GetJzDanWeiOrStyleTableName(TmpTables, TableName);
    build(Form, Option, Keys, TableName);
    // The placeholder is filled this late because the name is not known when the constructors
    // write the SQL. The copy is needed since replace() changes the string it is called on.
    table = ReadUnitRows(QString(detailSql).replace(QStringLiteral("%table%"), TableName), kind.param, Keys, keyValues,
                         m_groups);

    // Taken from the paper set-up, so ApplyPaperMethod must have run before Build, as both
    // constructors see to.
    const double width = roomrpt::PrintWidth(*this);
    const TUnitMoney money = UnitMoney(inHouse, width);
    AddUnitPageHeader(*this, width, PageTitle, ConditionText);
    AddUnitGroupHead(*this, width, kind);
    AddUnitRow(*this, width, kind.teamLineFirst, money);
    AddUnitGroupFooter(*this, money);
    AddPageFooter(*this, width, roomrpt::OperatorName());
    OnPreview = [](TqvReport &r) { r.ApplyPaperMethod(); };
}

// --- by paying organisation ---------------------------------------------------------------------------------

namespace {

// A single static description shared by both forms, so the pointer stays valid for the program's
// life. Its parameter name must equal the :jzDanWei in the detail statements, and the false puts
// the stay line before the team line.
const TPJzUnitMasterDetail::TKind *DanWeiKind()
{
    static const TPJzUnitMasterDetail::TKind kind{"jzDanWei", "jzDanWei", "结帐单位:", false};
    return &kind;
}

} // namespace

TPJZDWMasterDetail::TPJZDWMasterDetail(QWidget *, const QDateTime &queryTime)
{
    ReportTitle = QStringLiteral("结帐单位明细");
    ConditionText = QStringLiteral("所有在住旅客,查询时间:") + QvDateTimeText(queryTime);
    Form = 0;
    PageTitle = dmConnect->GetClientName() + QStringLiteral(" 在住旅客‘结帐单位明细表’");
    ApplyPaperMethod();
    // Option is left untouched here because this key statement takes no condition. Ordering the
    // detail by Tuandui_id keeps the rows of a team together within their group.
    Build(*DanWeiKind(),
          QStringLiteral(" select distinct jzDanWei from %1 ").arg(QLatin1String(stayschema::kInHouse)) +
              QStringLiteral(" order by jzDanWei "),
          QStringLiteral(" select *  from %table% ") + QStringLiteral(" where jzDanWei=:jzDanWei order by Tuandui_id "),
          &BuildJzDanWeiMaster);
}

TPJZDWMasterDetail::TPJZDWMasterDetail(QWidget *, const TSQLOption &option)
{
    // Copied first, because the condition text, the key statement and Build read the member and
    // not the argument.
    Option = option;
    ConditionText = Option.ConditionText;
    ReportTitle = QStringLiteral("已结帐旅客 '结帐单位明细表' ");
    ApplyPaperMethod();
    Form = 1;
    PageTitle = dmConnect->GetClientName() + QStringLiteral(" 已结帐旅客 '结帐单位明细表' ");
    // The condition is placed straight after "where", so it must not be empty, and it may refer to
    // the table by the alias jz. Its parameters receive their values when ReadUnitKeys binds
    // Option.
    Build(*DanWeiKind(),
          QStringLiteral(" select distinct jzDanWei from %1 jz ").arg(QLatin1String(stayschema::kCheckedOut)) +
              QStringLiteral(" where ") + Option.Condition + QStringLiteral(" order by jzDanWei "),
          QStringLiteral(" select * from %table% ") +
              QStringLiteral(" where jzDanWei = :jzDanWei  order by Tuandui_id "),
          &BuildJzDanWeiMaster);
}

TPJZDWMasterDetail::~TPJZDWMasterDetail()
{
    // Checked because a later preview may already have put its own report here; clearing without
    // the test would lose that one.
    if (pJZDWMasterDetail == this)
        pJZDWMasterDetail = nullptr;
}

void PreviewJZDWMasterDetail(QWidget *owner, const TSQLOption &option)
{
    auto report = std::make_shared<TPJZDWMasterDetail>(owner, option);
    // Must come before the move, after which the local pointer is empty and get() would return
    // null.
    pJZDWMasterDetail = report.get();
    ShowReportPreview(std::move(report));
}
