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
    const double places[] = {75, 135, 200, 230, 258};
    for (size_t i = 0; i < pairs.size() && i < std::size(places); ++i) {
        const QString caption = QString::fromUtf8(pairs[i].first);
        const double cw = 3.6 * caption.size();
        Text(line, places[i], 1, cw, 5, caption, 10);
        const double next = i + 1 < std::size(places) ? places[i + 1] : width;
        Field(line, QString::fromLatin1(pairs[i].second), places[i] + cw, 1, next - places[i] - cw - 1, 5, 10);
    }
    return line;
}

} // namespace

TPJzUnitMasterDetail::~TPJzUnitMasterDetail() = default;

void TPJzUnitMasterDetail::ApplyPaperMethod()
{
    roomrpt::ApplyPaper(*this, 297, 210, 6, 6, 6, 12);
}

void TPJzUnitMasterDetail::Build(const TKind &kind, const QString &keySql, const QString &detailSql,
                                 void (*build)(int, const TSQLOption &, const QStringList &, const QString &))
{
    const bool inHouse = Form == 0;
    const QString lastColumn = inHouse ? QStringLiteral("LeftYaJin") : QStringLiteral("YingBu");

    // The keys: their trimmed texts for the builder, their values for the detail's parameter.
    auto master = hotelstay::NewQuery();
    master->SQL.SetText(keySql);
    if (!inHouse)
        Option.BindTo(&master->Parameters);
    master->Open();
    std::vector<QVariant> keyValues;
    for (master->First(); !master->Eof(); master->Next()) {
        TField *key = master->Fields()[0];
        keyValues.push_back(key->Value());
        Keys << (key->IsNull() ? QString() : key->AsString().trimmed());
    }
    master->Close();

    GetJzDanWeiOrStyleTableName(TmpTables, TableName);
    build(Form, Option, Keys, TableName);

    auto detail = hotelstay::NewQuery();
    detail->SQL.SetText(QString(detailSql).replace(QStringLiteral("%table%"), TableName));
    const QStringList texts = {
        QStringLiteral("djlsh"),   QStringLiteral("RoomNum"), QStringLiteral("JDDX"),      QStringLiteral("Tuandui_id"),
        QStringLiteral("djTime"),  QStringLiteral("RoomCnt"), QStringLiteral("jzCnt"),     QStringLiteral("wjzCnt"),
        QStringLiteral("zsFei"),   QStringLiteral("dhFei"),   QStringLiteral("hfFei"),     QStringLiteral("qtFei"),
        QStringLiteral("jzMoney"), QStringLiteral("YaJin"),   QStringLiteral("LeftYaJin"), QStringLiteral("YingBu")};
    const QStringList numbers = {QStringLiteral("Tuandui_id"), QStringLiteral("zsFei"),     QStringLiteral("dhFei"),
                                 QStringLiteral("hfFei"),      QStringLiteral("qtFei"),     QStringLiteral("jzMoney"),
                                 QStringLiteral("YaJin"),      QStringLiteral("LeftYaJin"), QStringLiteral("YingBu")};
    auto rows = std::make_shared<TqvRptTable>();
    rows->columns = QStringList{QStringLiteral("grp"), QStringLiteral("grpKey"), QStringLiteral("grpCnt")} +
                    RecordColumns(QString(), texts, numbers);
    for (size_t g = 0; g < keyValues.size(); ++g) {
        detail->Close();
        detail->Parameters.ParamByName(QString::fromLatin1(kind.param))->Value = keyValues[g];
        detail->Open();
        SetJDDXMasterCaptions(detail.get());
        const int count = detail->RecordCount();
        m_groups.emplace_back(Keys[static_cast<int>(g)], count);
        auto add = [&](bool blank) {
            std::vector<QVariant> row = {static_cast<int>(g), Keys[static_cast<int>(g)], count};
            AppendRecord(detail.get(), texts, numbers, blank, row);
            rows->rows.push_back(std::move(row));
        };
        if (count == 0)
            add(true); // the detail rows print also when empty
        for (detail->First(); !detail->Eof(); detail->Next())
            add(false);
    }
    detail->Close();
    table = rows;

    const double width = roomrpt::PrintWidth(*this);

    // Page header with the condition on every page.
    TqvRptBand &header = AddBand(TqvBandKind::PageHeader, 9, QStringLiteral("PageHeaderBand1"));
    header.ruleBottom = true;
    TqvRptItem &title = Text(header, 0, 1, width - 45, 7, PageTitle, 12);
    title.fontFamily = QStringLiteral("黑体");
    title.name = QStringLiteral("QRLabelTitle");
    TqvRptItem &pageNo = header.Add(TqvItemKind::PageNumber, QRectF(width - 40, 2, 40, 6));
    pageNo.prefix = QStringLiteral("页码:");
    pageNo.fontPt = 10;
    pageNo.align = Qt::AlignRight | Qt::AlignVCenter;
    TqvRptBand cond;
    cond.kind = TqvBandKind::Child;
    cond.name = QStringLiteral("ChildBand1");
    cond.height = 7;
    cond.background = kCream;
    cond.ruleBottom = true;
    Text(cond, 1, 1, 22, 5, QStringLiteral("查询条件："), 10);
    TqvRptItem &condText = Text(cond, 23, 1, width - 23, 5, ConditionText, 10);
    condText.name = QStringLiteral("qrlCxTiaoJian");
    condText.color = kNavy;
    condText.wordWrap = true;
    header.children.push_back(std::move(cond));

    // The group's head.
    TqvRptBand &head = AddBand(TqvBandKind::GroupHeader, 9, QStringLiteral("GroupHeaderBand1"));
    head.groupColumn = QStringLiteral("grp");
    TqvRptItem &cap = Text(head, 1, 2, 24, 6, QString::fromUtf8(kind.headCaption), 12);
    cap.fontFamily = QStringLiteral("黑体");
    TqvRptItem &key = Field(head, QStringLiteral("grpKey"), 25, 2, width - 26, 6, 12);
    key.fontFamily = QStringLiteral("黑体");
    key.name = QStringLiteral("QRDBTextKey");

    // One row: a gap, the identity line that applies, the money captions and the values.
    TqvRptBand &row = AddBand(TqvBandKind::Detail, 1.5, QStringLiteral("QRSubDetail1"));
    row.background = kLightGrey;
    row.frameSides = true;
    row.ruleTop = true;
    TqvRptBand stayLine =
        kind.teamLineFirst
            ? IdentityLine("ChildBand3", {{"流水号:", "djlsh"}, {"登记时间:", "djTime"}, {"房间号:", "RoomNum"}}, width)
            : IdentityLine("ChildBand3", {{"登记时间:", "djTime"}, {"流水号:", "djlsh"}, {"房间号:", "RoomNum"}},
                           width);
    stayLine.beforePrint = [](TqvBandPrint &p) {
        p.print = p.table->Value(p.row, QStringLiteral("v_Tuandui_id")).toInt() <= 0;
    };
    TqvRptBand teamLine = kind.teamLineFirst ? IdentityLine("ChildBand4",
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
    if (kind.teamLineFirst) {
        row.children.push_back(std::move(teamLine));
        row.children.push_back(std::move(stayLine));
    } else {
        row.children.push_back(std::move(stayLine));
        row.children.push_back(std::move(teamLine));
    }
    const QString captions[] = {QStringLiteral("住宿费"),
                                QStringLiteral("电话费"),
                                QStringLiteral("换房费"),
                                QStringLiteral("其它消费"),
                                inHouse ? QStringLiteral("消费合计") : QStringLiteral("结帐金额"),
                                QStringLiteral("押金"),
                                inHouse ? QStringLiteral("剩余押金") : QStringLiteral("应补金额")};
    const QString columns[] = {QStringLiteral("zsFei"),
                               QStringLiteral("dhFei"),
                               QStringLiteral("hfFei"),
                               QStringLiteral("qtFei"),
                               QStringLiteral("jzMoney"),
                               QStringLiteral("YaJin"),
                               lastColumn};
    const double colWidth = (width - 8) / 7;
    auto colLeft = [&](int i) { return 6 + i * colWidth; };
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
    for (int i = 0; i < 7; ++i) {
        TqvRptItem &c =
            Text(captionRow, colLeft(i), 0.5, colWidth - 2, 4.5, captions[i], 9, Qt::AlignRight | Qt::AlignVCenter);
        c.name = QStringLiteral("qrlCaption%1").arg(i + 1);
        Field(valueRow, columns[i], colLeft(i), 0.5, colWidth - 2, 5, 10, Qt::AlignRight | Qt::AlignVCenter);
    }
    row.children.push_back(std::move(captionRow));
    row.children.push_back(std::move(valueRow));

    // The group's sums and its count.
    TqvRptBand &foot = AddBand(TqvBandKind::GroupFooter, 8, QStringLiteral("GroupFooterBand1"));
    foot.groupColumn = QStringLiteral("grp");
    foot.ruleBottom = true;
    TqvRptItem &countCaption = Text(foot, 1, 1.5, 16, 5, QStringLiteral("记录数:"), 10);
    countCaption.color = kMaroon;
    TqvRptItem &count = Field(foot, QStringLiteral("grpCnt"), 17, 1.5, 15, 5, 10);
    count.name = QStringLiteral("QRExprCount");
    count.color = kMaroon;
    for (int i = 0; i < 7; ++i) {
        TqvRptItem &sum =
            foot.Add(TqvItemKind::Sum, QRectF(colLeft(i) - 6, 1.5, colWidth + 4, 5), QStringLiteral("v_") + columns[i]);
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

    AddPageFooter(*this, width, roomrpt::OperatorName());
    OnPreview = [](TqvReport &r) { r.ApplyPaperMethod(); };
}

// --- by paying organisation ---------------------------------------------------------------------------------

namespace {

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
    Build(*DanWeiKind(),
          QStringLiteral(" select distinct jzDanWei from %1 ").arg(QLatin1String(stayschema::kInHouse)) +
              QStringLiteral(" order by jzDanWei "),
          QStringLiteral(" select *  from %table% ") + QStringLiteral(" where jzDanWei=:jzDanWei order by Tuandui_id "),
          &BuildJzDanWeiMaster);
}

TPJZDWMasterDetail::TPJZDWMasterDetail(QWidget *, const TSQLOption &option)
{
    Option = option;
    ConditionText = Option.ConditionText;
    ReportTitle = QStringLiteral("已结帐旅客 '结帐单位明细表' ");
    ApplyPaperMethod();
    Form = 1;
    PageTitle = dmConnect->GetClientName() + QStringLiteral(" 已结帐旅客 '结帐单位明细表' ");
    Build(*DanWeiKind(),
          QStringLiteral(" select distinct jzDanWei from %1 jz ").arg(QLatin1String(stayschema::kCheckedOut)) +
              QStringLiteral(" where ") + Option.Condition + QStringLiteral(" order by jzDanWei "),
          QStringLiteral(" select * from %table% ") +
              QStringLiteral(" where jzDanWei = :jzDanWei  order by Tuandui_id "),
          &BuildJzDanWeiMaster);
}

TPJZDWMasterDetail::~TPJZDWMasterDetail()
{
    if (pJZDWMasterDetail == this)
        pJZDWMasterDetail = nullptr;
}

void PreviewJZDWMasterDetail(QWidget *owner, const TSQLOption &option)
{
    auto report = std::make_shared<TPJZDWMasterDetail>(owner, option);
    pJZDWMasterDetail = report.get();
    ShowReportPreview(std::move(report));
}
