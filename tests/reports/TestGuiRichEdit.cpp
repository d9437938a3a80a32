// The rich-text report: a long text flows over pages each with its header and footer, the text is as wide
// as the paper between its margins (also after a paper change), and a top-level window is hidden during
// the preview and shown again, an MDI child's window stays.
#include "reports/UPRichEdit.h"
#include "reports/UpfrmPreview.h"
#include "reports/UqvReportExport.h"
#include "reports/Uqvreportmgr.h"
#include "tests/reports/ReportTestSupport.h"
#include "tests/ui/UiTestSupport.h"

#include <QApplication>
#include <QDialog>
#include <QRegularExpression>
#include <QTest>
#include <QTextDocument>
#include <QTextEdit>
#include <functional>

using namespace rpttest;

namespace {

class GuiRichEdit : public ::testing::Test {
protected:
    void SetUp() override
    {
        folders = std::make_unique<vexotest::TempFolders>();
        g_ReportMgr.ForgetMemoryPapers();
        QString html;
        for (int i = 1; i <= 150; ++i)
            html +=
                QStringLiteral("<p><b>房间 %1</b> 住宿信息：<span style=\"color:red\">押金</span> 500 元</p>").arg(i);
        edit.setHtml(html);
    }
    std::unique_ptr<vexotest::TempFolders> folders;
    rpttest::PromptScope prompts;
    QTextEdit edit;
};

// Closes the next preview window that shows up, once it has laid out its pages, as a step of the test
// (tests/support/ModalSteps.h); `meanwhile` (when given) looks around while it shows.
void CloseNextPreview(bool *seen, std::function<void()> meanwhile = {})
{
    vexotest::OnNextWindowWhere([](QWidget *w) { return qobject_cast<Tpfrmpreview *>(w) != nullptr; },
                                [seen, meanwhile](QWidget *w) {
                                    *seen = true;
                                    if (meanwhile)
                                        meanwhile();
                                    qobject_cast<Tpfrmpreview *>(w)->FinishLayout();
                                    w->close();
                                });
}

} // namespace

TEST_F(GuiRichEdit, ALongTextFlowsOverPagesWithHeaderAndFooter)
{
    RPT_REQUIRE_TOOL("pdftotext");
    TPRichEdit report(nullptr, QStringLiteral("301 的住宿信息"), &edit);
    EXPECT_EQ(report.ReportTitle, QStringLiteral("旅客信息"));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("rich.pdf"));
    ExportReportToPdf(report, file);
    PdfToPng(file, QStringLiteral("rpt-rich"));
    ASSERT_GE(report.PageCount(), 3);
    for (int p = 1; p <= report.PageCount(); ++p) {
        const QString text = Squeeze(PdfText(file, p));
        EXPECT_TRUE(text.contains(QStringLiteral("301 的住宿信息"))) << p;
        EXPECT_TRUE(text.contains(QStringLiteral("页码:%1").arg(p)));
        EXPECT_TRUE(text.contains(QStringLiteral("制表时间:")));
    }
    const QString all = PdfText(file);
    EXPECT_TRUE(all.contains(QStringLiteral("房间 1 ")));
    EXPECT_TRUE(all.contains(QStringLiteral("房间 150 ")));
    // No line is printed twice or lost at a page break.
    std::vector<int> seen(151, 0);
    for (auto it = QRegularExpression(QStringLiteral("房间 (\\d+) ")).globalMatch(all); it.hasNext();)
        ++seen[std::min(150, it.next().captured(1).toInt())];
    for (int i = 1; i <= 150; ++i)
        EXPECT_EQ(seen[i], 1) << i;
}

TEST_F(GuiRichEdit, TheTextIsAsWideAsThePaperBetweenItsMargins)
{
    TPRichEdit report(nullptr, QStringLiteral("信息"), &edit);
    report.LayoutAll();
    const TqvRptBand *band = report.FindBand(QStringLiteral("QRRichText1"));
    ASSERT_NE(band, nullptr);
    EXPECT_NEAR(band->richText->textWidth(), 1900, 1); // 210 - 10 - 10 mm in tenths
    g_ReportMgr.paper.width = 150;
    g_ReportMgr.paper.leftmargin = 20;
    g_ReportMgr.paper.rightmargin = 5;
    g_ReportMgr.SavePaper(QMargins());
    report.OnPreview(report);
    report.ResetLayout();
    report.LayoutAll();
    EXPECT_NEAR(band->richText->textWidth(), 1250, 1);
}

TEST_F(GuiRichEdit, ATopLevelWindowIsHiddenDuringThePreviewAndShownAgain)
{
    QWidget holder;
    auto *inner = new QTextEdit(&holder);
    inner->setPlainText(QStringLiteral("房间信息"));
    holder.show();
    bool seen = false, hiddenMeanwhile = false;
    CloseNextPreview(&seen, [&] { hiddenMeanwhile = !holder.isVisible(); });
    PrintRichEdit(&holder, inner, QStringLiteral("301 的结帐信息"));
    EXPECT_TRUE(seen);
    EXPECT_TRUE(hiddenMeanwhile);
    EXPECT_TRUE(holder.isVisible());
    EXPECT_FALSE(RichEditReportShowing());
}

// A modal window whose text is printed steps aside for the preview and keeps its modal run: back and modal
// when the preview closes, confirmed later by the operator, and the window under it takes clicks afterwards.
TEST_F(GuiRichEdit, AModalWindowKeepsItsRunWhileItsTextIsPreviewed)
{
    QObject scope;
    uitest::CountingWindow main(QStringLiteral("主窗口"));
    QDialog holder(&main);
    auto *inner = new QTextEdit(&holder);
    inner->setPlainText(QStringLiteral("房间信息"));
    bool seen = false, hiddenMeanwhile = false, back = false;
    uitest::OnNextModal(&scope, [&](QWidget *) {
        CloseNextPreview(&seen, [&] { hiddenMeanwhile = !holder.isVisible(); });
        PrintRichEdit(&holder, inner, QStringLiteral("301 的住宿信息"));
        uitest::OnNextModal(&scope, [&](QWidget *modal) {
            back = modal == &holder;
            holder.accept();
        });
    });
    EXPECT_EQ(holder.exec(), QDialog::Accepted) << "the window's run ended with the preview";
    EXPECT_TRUE(seen);
    EXPECT_TRUE(hiddenMeanwhile);
    EXPECT_TRUE(back);
    EXPECT_FALSE(RichEditReportShowing());
    uitest::ClickAsUser(main.button);
    EXPECT_EQ(main.clicks, 1);
}
