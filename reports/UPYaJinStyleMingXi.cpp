#include "reports/UPYaJinStyleMingXi.h"

#include "core/ULoginUser.h"
#include "core/UTmpTableMgr.h"
#include "core/UdmConnect.h"
#include "core/Uqvappbase.h"
#include "hotel/UYaJinOption.h"
#include "platform/Uqvdatetimefunc.h"
#include "platform/db/UADODataSet.h"
#include "reports/UPStyleReportLayout.h"
#include "reports/UpfrmPreview.h"
#include "reports/Uqvreportmgr.h"
#include "ui/Ufrmprogress.h"
#include "ui/html/UfrmSelectDate.h"

#include <QObject>

TPYaJinStyleMingXi::TPYaJinStyleMingXi(QWidget *, const QDateTime &from, const QDateTime &to)
    : m_tables(std::make_unique<TTmpTableMgr>())
{
    ReportTitle = QStringLiteral("押金方式明细表");
    ApplyPaperMethod();
    ConditionText = QStringLiteral("查询条件: 登记时间从 ") + StyleReportTimeText(from) + QStringLiteral(" 至 ") +
                    StyleReportTimeText(to) + QStringLiteral(" 的押金记录");
    OperatorText = g_LoginUser.IsLoggedIn() ? g_LoginUser.GetOperatorIdOrName() : QString();

    WorkTableName = m_tables->CreateTempTable(QStringLiteral("YaJinMingXi"));
    {
        TfrmProgress progress(nullptr, 1, 1, false);
        progress.Step(QStringLiteral("正在提取押金支付方式..."), 1);
        BuildYaJinStyleTableForPeriod(WorkTableName, from, to);
    }

    auto rows = std::make_shared<TqvRptTable>();
    rows->columns = {QStringLiteral("styleId"), QStringLiteral("styleName"),  QStringLiteral("isLine"),
                     QStringLiteral("djlsh"),   QStringLiteral("Tuandui_id"), QStringLiteral("JDDX"),
                     QStringLiteral("djYuan"),  QStringLiteral("RegTime"),    QStringLiteral("YaJin")};
    std::vector<std::pair<int, QString>> styles;
    auto master = std::make_unique<TADOQuery>(dmConnect->ADOConnection.get());
    master->SQL.SetText(QStringLiteral(" select * from ") + WorkTableName + QStringLiteral(" order by Id "));
    master->Open();
    for (master->First(); !master->Eof(); master->Next())
        styles.emplace_back(master->FieldByName(QStringLiteral("Id"))->AsInteger(),
                            master->FieldByName(QStringLiteral("PayStyle"))->AsString());
    master->Close();

    auto detail = std::make_unique<TADOQuery>(dmConnect->ADOConnection.get());
    detail->SQL.SetText(QStringLiteral(" select * from YaJinJiLu where PayStyle = :PayStyle "
                                       " and RegTime Between :fromTime and :toTime "
                                       " Order By Tuandui_id "));
    for (const auto &[id, style] : styles) {
        Styles << style.trimmed();
        detail->Parameters.ParamByName(QStringLiteral("PayStyle"))->SetAsString(style);
        detail->Parameters.ParamByName(QStringLiteral("fromTime"))->SetAsDateTime(from);
        detail->Parameters.ParamByName(QStringLiteral("toTime"))->SetAsDateTime(to);
        detail->Open();
        bool any = false;
        for (detail->First(); !detail->Eof(); detail->Next()) {
            TField *t = detail->FieldByName(QStringLiteral("RegTime"));
            rows->rows.push_back({id, style.trimmed(), true, detail->FieldByName(QStringLiteral("djlsh"))->AsInteger(),
                                  detail->FieldByName(QStringLiteral("Tuandui_id"))->AsInteger(),
                                  detail->FieldByName(QStringLiteral("JDDX"))->AsString().trimmed(),
                                  detail->FieldByName(QStringLiteral("djYuan"))->AsString().trimmed(),
                                  t->IsNull() ? QVariant() : QVariant(t->AsDateTime()),
                                  detail->FieldByName(QStringLiteral("YaJin"))->AsCurrency()});
            any = true;
        }
        detail->Close();
        if (!any)
            rows->rows.push_back({id, style.trimmed(), false, QVariant(), 0, QVariant(), QVariant(), QVariant(), 0.0});
    }
    table = rows;

    TStyleMingXiLayout layout;
    layout.titleText = QStringLiteral("押金方式明细表");
    layout.conditionText = ConditionText;
    layout.operatorText = OperatorText;
    layout.styleLabel = QStringLiteral("押金方式：");
    const char *captions[] = {"流水号", "团队编号", "接待对象", "登记员", "登记时间", "押金金额"};
    const char *columns[] = {"djlsh", "Tuandui_id", "JDDX", "djYuan", "RegTime", "YaJin"};
    for (int c = 0; c < 6; ++c) {
        layout.captions[c] = QString::fromUtf8(captions[c]);
        layout.columns[c] = QString::fromLatin1(columns[c]);
    }
    layout.sumName = QStringLiteral("QRExprSumYaJin");
    BuildStyleMingXiBands(*this, layout);
    PrintTimeSource = [] { return dmConnect->GetServerTime(); };
    OnPreview = [](TqvReport &r) { r.ApplyPaperMethod(); };
    m_trace = std::make_unique<QObject>();
    CreateTraceInfo(m_trace.get());
}

TPYaJinStyleMingXi::~TPYaJinStyleMingXi() = default;

void TPYaJinStyleMingXi::ApplyPaperMethod()
{
    TqvReportSize paper;
    InitReportPaper(paper);
    paper.width = 210;
    paper.length = 297;
    paper.leftmargin = 10;
    paper.topmargin = 10;
    paper.rightmargin = 10;
    paper.bottommargin = 12;
    paper.papersize = 256;
    paper.orientation = 1;
    g_ReportMgr.LoadPaper(ReportTitle, paper);
    page = g_ReportMgr.ApplyPaper();
}

void PreviewYaJinStyleMingXi(QWidget *owner)
{
    QDate date = dmConnect->GetServerTime().date();
    if (!SelectDate(owner, QStringLiteral("当日押金方式明细表"), date))
        return;
    QDateTime from, to;
    DayBounds(QDateTime(date, QTime(0, 0)), from, to);
    ShowReportPreview(std::make_shared<TPYaJinStyleMingXi>(owner, from, to));
}
