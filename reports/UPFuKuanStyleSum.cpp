#include "reports/UPFuKuanStyleSum.h"

#include "core/ULoginUser.h"
#include "core/UTmpTableMgr.h"
#include "core/UdmConnect.h"
#include "core/Uqvappbase.h"
#include "core/Uqvsqlfunc.h"
#include "hotel/UFuKuanJiLu.h"
#include "platform/Uqvdatetimefunc.h"
#include "platform/db/UADODataSet.h"
#include "reports/UPStyleReportLayout.h"
#include "reports/UpfrmPreview.h"
#include "reports/Uqvreportmgr.h"
#include "ui/Ufrmprogress.h"
#include "ui/html/UfrmSelectDate.h"

#include <QObject>

TPFuKuanStyleSum::TPFuKuanStyleSum(QWidget *, const QDate &date) : m_tables(std::make_unique<TTmpTableMgr>())
{
    ReportTitle = QStringLiteral("付款方式统计表");
    ApplyPaperMethod();
    TitleText = QStringLiteral("结帐后付款方式统计表（") + QvDateText(date) + QStringLiteral("）");
    OperatorText = g_LoginUser.IsLoggedIn() ? g_LoginUser.GetOperatorIdOrName() : QString();

    WorkTableName = m_tables->CreateTempTable(QStringLiteral("FuKuanStyleMingXi"));
    {
        TfrmProgress progress(nullptr, 1, 1, false);
        progress.Step(QStringLiteral("正在提取结帐后付款支付方式..."), 1);
        BuildFuKuanStyleTable(WorkTableName);
    }

    const QDateTime day(date, QTime(0, 0));
    QDateTime dayStart, dayEnd, monthFirst, nextMonthFirst;
    DayBounds(day, dayStart, dayEnd);
    MonthBounds(day, monthFirst, nextMonthFirst);
    const int count = g_SqlFunc->QueryInt(QStringLiteral(" select count(id) as ItemCount  from  ") + WorkTableName);
    std::vector<std::pair<int, QString>> styles;
    {
        auto q = std::make_unique<TADOQuery>(dmConnect->ADOConnection.get());
        q->SQL.SetText(QStringLiteral(" select * from ") + WorkTableName + QStringLiteral(" order by FuKuanStyle "));
        q->Open();
        for (q->First(); !q->Eof(); q->Next())
            styles.emplace_back(q->FieldByName(QStringLiteral("Id"))->AsInteger(),
                                q->FieldByName(QStringLiteral("FuKuanStyle"))->AsString());
        q->Close();
    }
    auto rows = std::make_shared<TqvRptTable>();
    rows->columns = {QStringLiteral("style"), QStringLiteral("dr"), QStringLiteral("dy"), QStringLiteral("all")};
    {
        TfrmProgress progress(nullptr, 0, count, false);
        for (const auto &[id, style] : styles) {
            progress.Step(QStringLiteral("正在统计付款方式：%1 ").arg(style), 1);
            const double dr = SumPaymentsByStyleInPeriod(style, dayStart, dayEnd);
            const double dy = SumPaymentsByStyleInPeriod(style, monthFirst, nextMonthFirst);
            const double all = SumPaymentsByStyle(style);
            TqvSqlParams p;
            p.Add(QStringLiteral("drFuKuan"), dr, ftCurrency).Add(QStringLiteral("dyFuKuan"), dy, ftCurrency);
            p.Add(QStringLiteral("FuKuan"), all, ftCurrency).Add(QStringLiteral("Id"), id, ftInteger);
            g_SqlFunc->ExecSql(QStringLiteral(" update ") + WorkTableName +
                                   QStringLiteral(" set drFuKuan = :drFuKuan, dyFuKuan = :dyFuKuan, FuKuan = :FuKuan "
                                                  " where Id = :Id "),
                               p);
        }
    }
    auto q = std::make_unique<TADOQuery>(dmConnect->ADOConnection.get());
    q->SQL.SetText(QStringLiteral(" select * from ") + WorkTableName + QStringLiteral(" order by id "));
    q->Open();
    for (q->First(); !q->Eof(); q->Next())
        rows->rows.push_back({q->FieldByName(QStringLiteral("FuKuanStyle"))->AsString().trimmed(),
                              q->FieldByName(QStringLiteral("drFuKuan"))->AsCurrency(),
                              q->FieldByName(QStringLiteral("dyFuKuan"))->AsCurrency(),
                              q->FieldByName(QStringLiteral("FuKuan"))->AsCurrency()});
    q->Close();
    table = rows;

    TStyleSumLayout layout;
    layout.titleText = TitleText;
    layout.operatorText = OperatorText;
    layout.captions[0] = QStringLiteral("支付方式");
    layout.captions[1] = QStringLiteral("当日付款");
    layout.captions[2] = QStringLiteral("当月付款");
    layout.captions[3] = QStringLiteral("付款累计");
    BuildStyleSumBands(*this, layout);
    OnPreview = [](TqvReport &r) { r.ApplyPaperMethod(); };
    m_trace = std::make_unique<QObject>();
    CreateTraceInfo(m_trace.get());
}

TPFuKuanStyleSum::~TPFuKuanStyleSum() = default;

void TPFuKuanStyleSum::ApplyPaperMethod()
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

void PreviewFuKuanStyleSum(QWidget *owner)
{
    QDate date = dmConnect->GetServerTime().date();
    if (!SelectDate(owner, QStringLiteral("付款方式统计表"), date))
        return;
    ShowReportPreview(std::make_shared<TPFuKuanStyleSum>(owner, date));
}
