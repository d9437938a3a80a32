// The preview window: page status and navigation, zoom limits, closing refused while laying out, printing
// page ranges, saving with failures reported (a whole PDF whose text layer cannot be mended kept and said to
// be so), the preview keeping its report after its opener is gone, the self-defined page and the page set-up
// storing the paper, and ShowReportPreview returning on close.
#include "core/Uqvprompt.h"
#include "platform/Exception.h"
#include "reports/Ufrmselfdefinepage.h"
#include "reports/UpfrmPreview.h"
#include "reports/UqvReportExport.h"
#include "reports/Uqvpagesetup.h"
#include "reports/Uqvreportmgr.h"
#include "tests/reports/ReportTestSupport.h"
#include "tests/support/ModalSteps.h"
#include "tests/support/WindowControls.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/Uqvmdichildmgr.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace rpttest;

namespace {

// Fixture for the window tests. Googletest builds a new object for each test, so `prompts` and
// `window` start fresh. A test opens its window with Open, waits with WaitLaidOut where it needs
// the final page count, then works the controls by object name and reads what the operator would
// have been told from `prompts`.
class GuiPreview : public ::testing::Test {
protected:
    void SetUp() override
    {
        // g_ReportMgr outlives a single test, so papers it still holds from an earlier one are
        // dropped here; otherwise a paper loaded under the same name could bring back another
        // test's sizes.
        folders = std::make_unique<vexotest::TempFolders>();
        g_ReportMgr.ForgetMemoryPapers();
    }
    void TearDown() override
    {
        // `window` is a QPointer, which turns null if the widget was deleted on the way, and
        // deleting null does nothing. A test that closed its window or never opened one therefore
        // ends here without a double delete. The window goes before the folders, so it never
        // outlives them.
        delete window.data();
        folders.reset();
    }
    // The report must be set before RunPreview. The call returns without waiting for the layout to
    // finish, which the closing test relies on; other tests call WaitLaidOut before trusting page
    // counts or button states. Call it once per test, as `window` holds a single preview and
    // TearDown deletes just that one.
    Tpfrmpreview *Open(std::shared_ptr<TqvReport> report)
    {
        window = new Tpfrmpreview();
        window->resize(1000, 760);
        window->SetReport(std::move(report));
        window->show();
        window->RunPreview();
        return window;
    }
    // Finds by object name and type together, so the result is null if the name is there on a
    // control of another class. Renaming a control in the preview means renaming it here too.
    template <class T> T *Child(const char *name) { return window->findChild<T *>(QString::fromLatin1(name)); }
    QString Status() { return Child<QLabel>("StatusPanel0")->text(); }
    // Layout goes on in the event loop, so the wait has to run that loop: QTest::qWait does, a
    // plain sleep would not. The limit is 2000 rounds of 5 ms, about 10 seconds. ASSERT_FALSE
    // needs a function returning void, and on a timeout it leaves this helper, not the calling
    // test.
    void WaitLaidOut()
    {
        for (int i = 0; i < 2000 && window->Generating(); ++i)
            QTest::qWait(5);
        ASSERT_FALSE(window->Generating());
    }

    std::unique_ptr<vexotest::TempFolders> folders;
    // Collects errors, questions and notices in lists instead of showing boxes, which would block
    // an unattended run. The lists grow through a test, so a check on their size counts everything
    // since the start or the last clear(). As a member it still stands while TearDown deletes the
    // window.
    rpttest::PromptScope prompts;
    QPointer<Tpfrmpreview> window;
};

// Turns sole ownership into the shared ownership that SetReport takes; the caller's pointer is
// empty afterwards.
std::shared_ptr<TqvReport> Shared(std::unique_ptr<TqvReport> r)
{
    return std::shared_ptr<TqvReport>(std::move(r));
}

// Answers the next save dialog ("另存为") as the operator does: picks the file type at `type` in its list,
// types the file's full name and presses Enter.
void AnswerSaveDialog(QObject *scope, int type, const QString &file)
{
    // The step is armed before the click that opens the dialog, because that click does not return
    // until the dialog is closed. The lambda captures by value since this function has long
    // returned when it runs.
    uitest::OnNextModal(scope, [=](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("另存为"));
        auto *types = dialog->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
        auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        ASSERT_TRUE(types && edit);
        types->setCurrentIndex(type);
        // QComboBox sends activated() only when a user picks an entry, not on setCurrentIndex, so
        // the signal is sent by hand to have the dialog react as it would to a real choice.
        emit types->activated(type);
        edit->setText(file);
        QTest::keyClick(edit, Qt::Key_Return);
        // If Enter did not close the dialog, rejecting it ends its modal loop, so the test fails
        // on its later checks and does not hang.
        if (dialog->isVisible())
            dialog->reject();
    });
}

// The notice of a PDF file kept whole whose text may not search, up to its reason.
QString TextMayNotSearch(const QString &file)
{
    // The text stops at the opening bracket because the reason that follows can vary; compare with
    // startsWith, not for equality. The path is put in with native separators, as the notice shows
    // it.
    return QStringLiteral("文件 %1 已保存，但其中的文字可能无法搜索或复制。\r\n\r\nPDF 的文字层无法修正（")
        .arg(QDir::toNativeSeparators(file));
}

} // namespace

TEST_F(GuiPreview, ControlsCarryTheirNamesAndCaptions)
{
    Open(Shared(ListReport(NumberedRows(10, 10))));
    // These must be QToolButtons, since Child looks for the type too; the second list accepts a
    // widget of whatever class. No wait for the layout is needed, as names and captions do not
    // depend on it.
    for (const char *name : {"First", "Previous", "Next", "Last", "tbnPageSetUp", "tbnDefine", "tbnPrint", "tbnSaveAs",
                             "tbnClose", "sbtnPrevious", "sbtnNext"})
        EXPECT_NE(Child<QToolButton>(name), nullptr) << name;
    for (const char *name : {"QRPreview", "CGaugeProgress", "StatusBar1", "ToolBarZoom", "ToolBarButtons",
                             "PanelPageSel", "PanelTopInPageSel", "CSpinEditZoom", "CSpinEditPage", "lblTotalCnt"})
        EXPECT_NE(window->findChild<QWidget *>(QString::fromLatin1(name)), nullptr) << name;
    EXPECT_EQ(Child<QToolButton>("tbnSaveAs")->text(), QStringLiteral("另存为"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("测试清单"));
}

TEST_F(GuiPreview, AOnePageReportHasNavigationDisabled)
{
    Open(Shared(ListReport(NumberedRows(10, 10))));
    WaitLaidOut();
    EXPECT_EQ(Status(), QStringLiteral("第 1 页，共 1 页"));
    EXPECT_EQ(Child<QSpinBox>("CSpinEditPage")->maximum(), 1);
    // With a single page the first is also the last, so both directions are closed at once.
    for (const char *name : {"First", "Previous", "Next", "Last", "sbtnPrevious", "sbtnNext"})
        EXPECT_FALSE(Child<QToolButton>(name)->isEnabled()) << name;
    EXPECT_TRUE(Child<QToolButton>("tbnPrint")->isEnabled());
    EXPECT_FALSE(Child<QProgressBar>("CGaugeProgress")->isVisible());
}

TEST_F(GuiPreview, PagesTurnByButtonsEditorAndKeys)
{
    Open(Shared(ListReport(NumberedRows(300, 60))));
    WaitLaidOut();
    const int pages = window->Report()->PageCount();
    // Page 3 is used below as a target that is neither the first nor the last page, and `pages -
    // 1` must differ from page 1; a shorter report would let wrong moves pass.
    ASSERT_GE(pages, 5);
    EXPECT_EQ(Status(), QStringLiteral("第 1 页，共 %1 页").arg(pages));
    EXPECT_EQ(Child<QLabel>("lblTotalCnt")->text(), QStringLiteral(" %1").arg(pages));
    EXPECT_FALSE(Child<QToolButton>("Previous")->isEnabled());
    EXPECT_TRUE(Child<QToolButton>("Next")->isEnabled());
    QTest::mouseClick(Child<QToolButton>("Next"), Qt::LeftButton);
    EXPECT_EQ(window->CurrentPage(), 2);
    QTest::mouseClick(Child<QToolButton>("Last"), Qt::LeftButton);
    EXPECT_EQ(window->CurrentPage(), pages);
    EXPECT_FALSE(Child<QToolButton>("Next")->isEnabled());
    EXPECT_EQ(Child<QSpinBox>("CSpinEditPage")->value(), pages);
    QTest::mouseClick(Child<QToolButton>("sbtnPrevious"), Qt::LeftButton);
    EXPECT_EQ(window->CurrentPage(), pages - 1);
    QTest::mouseClick(Child<QToolButton>("First"), Qt::LeftButton);
    EXPECT_EQ(window->CurrentPage(), 1);

    // Go to a page: typing alone does nothing; Enter applies; values beyond the last page stop there.
    QSpinBox *page = Child<QSpinBox>("CSpinEditPage");
    page->setFocus();
    // The field shows 1 at this point. Selecting it makes the typed 3 replace that; without the
    // selection the text would become 13 or 31 and Enter would ask for another page.
    page->selectAll();
    vexotest::TypeKeys(page, QStringLiteral("3"));
    EXPECT_EQ(window->CurrentPage(), 1);
    vexotest::PressKey(page, Qt::Key_Return);
    EXPECT_EQ(window->CurrentPage(), 3);
    window->GoToPage(999);
    EXPECT_EQ(window->CurrentPage(), pages);

    // Keys.
    window->activateWindow();
    // The focus leaves the page editor first, because a spin box takes PageUp and PageDown for
    // itself to step its value. Ctrl+Home starts from the last page, where GoToPage(999) stopped,
    // so reaching page 1 is a real move.
    Child<QWidget>("QRPreview")->setFocus();
    vexotest::PressKey(Child<QWidget>("QRPreview"), Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(window->CurrentPage(), 1);
    vexotest::PressKey(Child<QWidget>("QRPreview"), Qt::Key_PageDown);
    EXPECT_EQ(window->CurrentPage(), 2);
    vexotest::PressKey(Child<QWidget>("QRPreview"), Qt::Key_PageUp);
    EXPECT_EQ(window->CurrentPage(), 1);
    rpttest::SaveGrab(window, QStringLiteral("rpt-preview"));
}

TEST_F(GuiPreview, ZoomStaysBetween5And200AndAppliesOnEnter)
{
    Open(Shared(ListReport(NumberedRows(10, 10))));
    WaitLaidOut();
    QSpinBox *zoom = Child<QSpinBox>("CSpinEditZoom");
    struct Case {
        const char *typed;
        int zoom;
    };
    // One value above the range, one below and one inside: 300 is held at 200, 3 is raised to 5,
    // and 75 stays. Both the window's zoom and the editor are checked, so the editor must show the
    // corrected number and not what was typed. 75 comes last because the next check relies on it.
    for (const Case c : {Case{"300", 200}, Case{"3", 5}, Case{"75", 75}}) {
        zoom->setFocus();
        zoom->selectAll();
        vexotest::TypeKeys(zoom, QString::fromLatin1(c.typed));
        vexotest::PressKey(zoom, Qt::Key_Return);
        EXPECT_EQ(window->Zoom(), c.zoom) << c.typed;
        EXPECT_EQ(zoom->value(), c.zoom);
    }
    zoom->selectAll();
    // 150 lies inside the range, so a zoom still at 75 can only mean that the typing was not
    // applied, not that a limit cut it.
    vexotest::TypeKeys(zoom, QStringLiteral("150"));
    EXPECT_EQ(window->Zoom(), 75); // not applied without Enter
    window->FitWidth();
    // The fitted zoom depends on window and screen measures, so no exact figure is expected, just
    // that it keeps to the limits.
    EXPECT_GT(window->Zoom(), 5);
    window->FitPage();
    EXPECT_LE(window->Zoom(), 200);
}

TEST_F(GuiPreview, ClosingWhileLayingOutIsRefusedAndAllowedAfterwards)
{
    // 20000 rows keep the layout busy after Open has returned. The ASSERT on Generating() guards
    // this: were the layout already finished, the refusal below would not be tested at all.
    Open(Shared(ListReport(NumberedRows(20000, 100))));
    ASSERT_TRUE(window->Generating());
    // QWidget::close() returns false when the window refuses the close event. The same call
    // succeeds at the end, once the layout is done, so the refusal is tied to the layout alone.
    EXPECT_FALSE(window->close());
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(Child<QToolButton>("tbnPrint")->isEnabled());
    WaitLaidOut();
    EXPECT_TRUE(Child<QToolButton>("tbnPrint")->isEnabled());
    EXPECT_TRUE(window->close());
}

TEST_F(GuiPreview, PrintingARangeOrTheCurrentPagePrintsOnlyThosePages)
{
    RPT_REQUIRE_TOOL("pdfinfo");
    QTemporaryDir dir;
    Open(Shared(ListReport(NumberedRows(300, 60))));
    WaitLaidOut();
    const int pages = window->Report()->PageCount();
    struct Case {
        int from, to, want;
    };
    // Both ends of a range are included: 2 to 3 gives two pages, 4 to 4 gives one, and 1 to
    // `pages` gives them all.
    for (const Case c : {Case{2, 3, 2}, Case{1, pages, pages}, Case{4, 4, 1}}) {
        const QString file = dir.filePath(QStringLiteral("p%1-%2.pdf").arg(c.from).arg(c.to));
        // Takes the place of the print dialog: it points the printer at a PDF file, fills in the
        // range and returns true for OK. Capturing `c` and `file` by reference holds because the
        // click below runs the hook within the same round of the loop.
        window->RunPrintDialog = [&](QPrinter &printer, int &from, int &to) {
            EXPECT_EQ(printer.docName(), QStringLiteral("测试清单"));
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(file);
            from = c.from;
            to = c.to;
            return true;
        };
        vexotest::Click(window, "tbnPrint");
        EXPECT_TRUE(prompts.prompt->errors.isEmpty());
        EXPECT_EQ(PdfPages(file), c.want);
        // The first page of the file made from pages 2 to 3 must still read page 2, so printed
        // pages keep their number in the report and are not counted anew from 1.
        if (c.from == 2)
            EXPECT_TRUE(Squeeze(PdfText(file, 1)).contains(QStringLiteral("页码:2")));
    }
}

TEST_F(GuiPreview, PrintAndExportFailuresAreReportedWithTheirReason)
{
    QTemporaryDir dir;
    // An ordinary file used below as if it were a folder. A path such as plain/x.pdf cannot be
    // created by whichever user runs the test, whereas a write-protected folder would not stop an
    // administrator.
    QFile plain(dir.filePath(QStringLiteral("plain")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    Open(Shared(ListReport(NumberedRows(30, 10))));
    WaitLaidOut();
    // A printer that cannot start.
    window->RunPrintDialog = [&](QPrinter &printer, int &, int &) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(plain.fileName() + QStringLiteral("/x.pdf"));
        return true;
    };
    vexotest::Click(window, "tbnPrint");
    ASSERT_EQ(prompts.prompt->errors.size(), 1);
    EXPECT_TRUE(prompts.prompt->errors[0].startsWith(QStringLiteral("BeginPrint() error.")));
    EXPECT_TRUE(prompts.prompt->errors[0].contains(QStringLiteral("x.pdf")));
    // A folder that cannot be written.
    EXPECT_FALSE(window->SaveAs(TqvExportFormat::Html, plain.fileName() + QStringLiteral("/r.html")));
    // The list still holds the printing error, so the second entry belongs to this save.
    ASSERT_EQ(prompts.prompt->errors.size(), 2);
    EXPECT_TRUE(prompts.prompt->errors[1].contains(QStringLiteral("r.html")));
    // Saving to a good place works.
    EXPECT_TRUE(window->SaveAs(TqvExportFormat::Text, dir.filePath(QStringLiteral("ok.txt"))));
    EXPECT_TRUE(window->ProposedFileName().endsWith(QStringLiteral("测试清单") +
                                                    QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))));
}

// The format of a save: the typed suffix first, then the chosen file type's pattern, whatever its spacing.
TEST(ExportFormatForSave, TypedSuffixThenTheChosenTypesPattern)
{
    // `typed` goes in and `file` is what must come back. "x.PDF" beats the Word type and keeps its
    // capitals. In "bill.2024" the ending is no known suffix, so .pdf is added after it and does
    // not replace it. An empty filter falls back to text and .txt. The .doc type maps to Rtf and
    // .xlsx to Xls.
    const struct {
        const char *filter, *typed, *file;
        TqvExportFormat format;
    } cases[] = {
        {"Pdf   文件(*.pdf)", "x.pdf", "x.pdf", TqvExportFormat::Pdf},
        {"Pdf 文件(*.pdf)", "x", "x.pdf", TqvExportFormat::Pdf}, // the type as a dialog may space it
        {"Word 文件(*.doc)", "x.PDF", "x.PDF", TqvExportFormat::Pdf},
        {"Pdf   文件(*.pdf)", "bill.2024", "bill.2024.pdf", TqvExportFormat::Pdf},
        {"文本文件(*.txt)", "x.html", "x.html", TqvExportFormat::Html},
        {"Excel 文件(*.xlsx)", "x", "x.xlsx", TqvExportFormat::Xls},
        {"Word 文件(*.doc)", "x", "x.doc", TqvExportFormat::Rtf},
        {"Html  文件(*.html)", "x.htm", "x.htm", TqvExportFormat::Html},
        {"", "x", "x.txt", TqvExportFormat::Text},
    };
    for (const auto &c : cases) {
        // ExportFormatForSave changes this string in place, adding the suffix where needed, so
        // each case needs its own copy.
        QString file = QString::fromUtf8(c.typed);
        EXPECT_EQ(ExportFormatForSave(QString::fromUtf8(c.filter), file), c.format) << c.filter << " " << c.typed;
        EXPECT_EQ(file, QString::fromUtf8(c.file)) << c.filter << " " << c.typed;
    }
}

// The save dialog as the operator uses it: the PDF type picked in its list and "x.pdf" typed gives x.pdf as
// a PDF with the report's text; without a printer, printing offers a PDF file and writes one.
TEST_F(GuiPreview, SaveAsAndPrintingWithoutAPrinterWritePdfFilesNamedInTheDialog)
{
    RPT_REQUIRE_TOOL("pdftotext");
    QObject scope;
    QTemporaryDir dir;
    Open(Shared(ListReport(NumberedRows(12, 4))));
    WaitLaidOut();
    auto answer = [&](int type, const QString &name) { AnswerSaveDialog(&scope, type, dir.filePath(name)); };
    // Entry 4 of the type list, counted from 0, is the PDF type. The later check for x.pdf.txt
    // catches a save that ignored the choice and added the text suffix.
    answer(4, QStringLiteral("x.pdf"));
    vexotest::Click(window, "tbnSaveAs");
    EXPECT_TRUE(prompts.prompt->errors.isEmpty()) << prompts.prompt->errors.join('\n').toStdString();
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("x.pdf.txt"))));
    ASSERT_TRUE(QFile::exists(dir.filePath(QStringLiteral("x.pdf"))));
    EXPECT_EQ(PdfPages(dir.filePath(QStringLiteral("x.pdf"))), window->Report()->PageCount());
    const QString text = Squeeze(PdfText(dir.filePath(QStringLiteral("x.pdf"))));
    EXPECT_TRUE(text.contains(QStringLiteral("项目00012号"))) << text.toStdString();

    // With a printer present the click would not offer a PDF file, so the second half cannot be
    // tried. The skip stands after the save checks, which have run by then.
    if (HasCurrentPrinter())
        GTEST_SKIP() << "a printer is installed here";
    // "printed" is typed without a suffix and the file must come out as printed.pdf. The answer is
    // armed before the click, as the question and then the save dialog both come up inside it.
    answer(0, QStringLiteral("printed"));
    vexotest::Click(window, "tbnPrint");
    ASSERT_EQ(prompts.prompt->questions.size(), 1);
    EXPECT_TRUE(prompts.prompt->questions[0].contains(QStringLiteral("PDF")))
        << prompts.prompt->questions[0].toStdString();
    EXPECT_TRUE(prompts.prompt->errors.isEmpty()) << prompts.prompt->errors.join('\n').toStdString();
    ASSERT_TRUE(QFile::exists(dir.filePath(QStringLiteral("printed.pdf"))));
    EXPECT_TRUE(Squeeze(PdfText(dir.filePath(QStringLiteral("printed.pdf")))).contains(QStringLiteral("项目00001号")));
}

// A PDF file saved through "另存为" or printed to a file, by what befell it between its pages and its text
// layer: left alone it is written without a word and its text searches; whole but with a text layer that
// cannot be mended, it is kept and the operator told, in the same words on both ways, that its text may not
// search; cut short, the failure is reported and nothing is left of it.
TEST_F(GuiPreview, APdfWhoseTextLayerCannotBeMendedIsKeptAndSaidToBeSo)
{
    RPT_REQUIRE_TOOL("pdftotext");
    QObject scope;
    QTemporaryDir dir;
    Open(Shared(ListReport(NumberedRows(12, 4))));
    WaitLaidOut();
    // Both ways of writing a PDF, each with the three outcomes. The name doubles as the file name,
    // so no case overwrites the file of another and the folder can be compared as a whole after
    // each one.
    const struct {
        const char *name;
        bool print; // printed to the file, else saved through the save dialog
        PdfSpoil spoil;
    } cases[] = {
        {"另存为", false, PdfSpoil::None},           {"另存为不可修正", false, PdfSpoil::Astray},
        {"另存为不完整", false, PdfSpoil::CutShort}, {"打印", true, PdfSpoil::None},
        {"打印不可修正", true, PdfSpoil::Astray},    {"打印不完整", true, PdfSpoil::CutShort},
    };
    QStringList written;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The recorder adds to its lists, so they are emptied to make the counts below belong to
        // this case alone.
        prompts.prompt->told.clear();
        prompts.prompt->errors.clear();
        const QString file = dir.filePath(QString::fromUtf8(c.name) + QStringLiteral(".pdf"));
        // Must be in place before the click that writes the file, and it ends with this round of
        // the loop, so the next case starts with its own setting.
        PdfSpoilScope spoilt(c.spoil);
        if (c.print) {
            window->RunPrintDialog = [&](QPrinter &printer, int &, int &) {
                printer.setOutputFormat(QPrinter::PdfFormat);
                printer.setOutputFileName(file);
                return true;
            };
            vexotest::Click(window, "tbnPrint");
        } else {
            AnswerSaveDialog(&scope, 4, file);
            vexotest::Click(window, "tbnSaveAs");
        }
        const QStringList &told = prompts.prompt->told, &errors = prompts.prompt->errors;
        switch (c.spoil) {
        case PdfSpoil::None:
            EXPECT_EQ(told, QStringList());
            EXPECT_EQ(errors, QStringList());
            EXPECT_TRUE(StartsAsPdf(file));
            EXPECT_TRUE(EveryPrintedTextIsFound(*window->Report(), file));
            break;
        case PdfSpoil::Astray:
            EXPECT_EQ(errors, QStringList());
            ASSERT_EQ(told.size(), 1) << told.join('\n').toStdString();
            EXPECT_TRUE(told[0].startsWith(TextMayNotSearch(file))) << told[0].toStdString();
            EXPECT_TRUE(StartsAsPdf(file));
            EXPECT_EQ(PdfPages(file), window->Report()->PageCount());
            // Looks for the digits of the last row and no more, since the text layer is not mended
            // here; with PdfSpoil::None every printed text has to be found.
            EXPECT_TRUE(Squeeze(PdfText(file)).contains(QStringLiteral("00012"))) << PdfText(file).toStdString();
            break;
        case PdfSpoil::CutShort:
            EXPECT_EQ(told, QStringList());
            ASSERT_EQ(errors.size(), 1);
            EXPECT_TRUE(errors[0].contains(QDir::toNativeSeparators(file) + QStringLiteral("：PDF 文件不完整")))
                << errors[0].toStdString();
            // The reason is the same both ways, but the opening differs: a failed print starts
            // with the BeginPrint() line, a failed save with the save message alone.
            EXPECT_TRUE(errors[0].startsWith(c.print ? QStringLiteral("BeginPrint() error.\r\n无法打印到文件 ")
                                                     : QStringLiteral("无法保存文件 ")))
                << errors[0].toStdString();
            EXPECT_FALSE(QFile::exists(file));
            break;
        }
        if (c.spoil != PdfSpoil::CutShort)
            written << QFileInfo(file).fileName();
        // Only whole files are there, nothing half-written beside them.
        QStringList there = QDir(dir.path()).entryList(QDir::Files), wanted = written;
        there.sort();
        wanted.sort();
        EXPECT_EQ(there, wanted);
    }
}

// The notice as the operator sees it: a warning in the program's own box, captioned as its other notices.
TEST_F(GuiPreview, TheNoticeOfAPdfWhoseTextMayNotSearchIsAWarning)
{
    QObject scope;
    QTemporaryDir dir;
    Open(Shared(ListReport(NumberedRows(12, 4))));
    WaitLaidOut();
    // Passing null takes the recorder out and hands it back, so the program shows its real message
    // boxes until it is put in again.
    std::unique_ptr<TqvPrompt> recording = SetQvPrompt(nullptr); // the program's boxes for this case
    // A shared_ptr built with a deleter calls it even for a null pointer, so this works as a scope
    // guard: the recorder goes back when the test ends, also when an ASSERT leaves early. It is
    // declared after `recording`, so it is destroyed first, while `recording` still exists.
    const std::shared_ptr<void> back(nullptr, [&recording](void *) { SetQvPrompt(std::move(recording)); });
    PdfSpoilScope spoilt(PdfSpoil::Astray);
    const QString file = dir.filePath(QStringLiteral("旅客结帐单2024-05-02.pdf"));
    QString caption, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    AnswerSaveDialog(&scope, 4, file);
    // The second step armed for one click: the save dialog comes first, then the notice. Caption,
    // text and icon are copied out here because the box is closed by the time the click returns.
    // Pressing OK is what lets it return.
    vexotest::OnNextModalOf<QMessageBox>(
        [&](QMessageBox *box) {
            caption = box->windowTitle();
            text = box->text();
            icon = box->icon();
            rpttest::SaveGrab(box, QStringLiteral("rpt-preview-pdf-notice"));
            QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
        },
        &scope);
    vexotest::Click(window, "tbnSaveAs");
    EXPECT_EQ(caption, QStringLiteral("提示"));
    EXPECT_EQ(icon, QMessageBox::Warning);
    EXPECT_TRUE(text.startsWith(TextMayNotSearch(file))) << text.toStdString();
    EXPECT_TRUE(StartsAsPdf(file));
}

TEST_F(GuiPreview, ThePreviewKeepsItsReportWhenItsOpenerIsGone)
{
    std::shared_ptr<TqvReport> report;
    {
        // The opener builds the report from a copy of its own rows, then re-runs its query and goes away.
        auto openerRows = NumberedRows(100, 20);
        // The report gets its own copy of the rows. Clearing the opener's table afterwards must
        // not reach it; with a shared table the layout would find no rows and the page count would
        // not exceed 1.
        report = Shared(ListReport(std::make_shared<const TqvRptTable>(*openerRows)));
        openerRows->rows.clear();
        openerRows.reset();
    }
    Open(report);
    // Drops the test's own hold before the layout has been waited for, so the window's share is
    // what keeps the report alive for the rest of the layout, the page change and the painting.
    report.reset();
    WaitLaidOut();
    EXPECT_GT(window->Report()->PageCount(), 1);
    window->GoToPage(2);
    const QImage image = window->grab().toImage();
    EXPECT_FALSE(image.isNull());
}

TEST_F(GuiPreview, ShowReportPreviewReturnsWhenItsWindowIsClosedAndAsAnMdiChild)
{
    QMainWindow main;
    auto *area = new QMdiArea(&main);
    main.setCentralWidget(area);
    main.resize(1100, 800);
    main.show();
    SetMdiMainWindow(area, &main);
    bool wasChild = false;
    // ShowReportPreview does not return until its window is closed, so the closing has to be set
    // going beforehand and run from inside its event loop.
    vexotest::PollingStep closing([&] {
        for (QMdiSubWindow *sub : area->subWindowList())
            if (auto *p = qobject_cast<Tpfrmpreview *>(sub->widget()); p && !wasChild) {
                // Set before the waiting below, because qWait runs the event loop and the poll can
                // come round again meanwhile. The flag keeps a second pass from closing the same
                // window.
                wasChild = true;
                // Closing is refused while pages are laid out, so Close is clicked after the
                // layout ends or the wait of at least a second runs out.
                for (int i = 0; i < 200 && p->Generating(); ++i)
                    QTest::qWait(5);
                rpttest::SaveGrab(&main, QStringLiteral("rpt-preview-mdi"));
                vexotest::Click(p, "tbnClose");
            }
    });
    ShowReportPreview(Shared(ListReport(NumberedRows(50, 10))));
    closing.Stop();
    // `main` and `area` are locals, so the program must forget them before they are destroyed. The
    // call with a null report comes after this and must throw, not open an empty window.
    SetMdiMainWindow(nullptr, nullptr);
    EXPECT_TRUE(wasChild);
    EXPECT_THROW(ShowReportPreview(nullptr), Exception);
}

TEST_F(GuiPreview, SelfDefinedPageStoresTypedPaperAndDefaultsWithoutStoring)
{
    TqvReportSize defaults;
    InitReportPaper(defaults);
    defaults.length = 120;
    // Makes this paper the current one in g_ReportMgr, which is where the form takes its values
    // from, as its constructor is given none. With nothing stored under the name yet, the defaults
    // show: width 210 from InitReportPaper and the length of 120 set above.
    g_ReportMgr.LoadPaper(QStringLiteral("自定义测试"), defaults);
    TfrmSelfDefinePage page;
    auto edit = [&](const char *name) { return page.findChild<QLineEdit *>(QString::fromLatin1(name)); };
    EXPECT_EQ(edit("EditPageWidth")->text(), QStringLiteral("210"));
    EXPECT_EQ(edit("EditPageLength")->text(), QStringLiteral("120"));
    rpttest::SaveGrab(&page, QStringLiteral("rpt-selfdefine"));

    // Typed values round-trip; a width of 25 is stored as 30; empty margins are 0.
    edit("EditPageWidth")->setText(QStringLiteral("25"));
    edit("EditPageLength")->setText(QStringLiteral("140.5"));
    edit("EditLeftMargin")->setText(QStringLiteral("7.25"));
    edit("EditRightMargin")->clear();
    edit("EditTopMargin")->setText(QStringLiteral("3"));
    edit("EditBottomMargin")->setText(QStringLiteral("4"));
    QTest::mouseClick(page.findChild<QPushButton *>(QStringLiteral("btnOk")), Qt::LeftButton);
    EXPECT_EQ(page.result(), QDialog::Accepted);
    // Loads by name again to show that the values were stored. The defaults passed in are still
    // 210 by 120, so 30 and 140.5 can only come from the store. Exact comparison works because
    // 140.5 and 7.25 have exact binary forms.
    g_ReportMgr.LoadPaper(QStringLiteral("自定义测试"), defaults);
    EXPECT_EQ(g_ReportMgr.paper.width, 30);
    EXPECT_EQ(g_ReportMgr.paper.length, 140.5);
    EXPECT_EQ(g_ReportMgr.paper.leftmargin, 7.25);
    EXPECT_EQ(g_ReportMgr.paper.rightmargin, 0);
    EXPECT_EQ(g_ReportMgr.paper.orientation, 1);
    TfrmSelfDefinePage again;
    EXPECT_EQ(again.findChild<QLineEdit *>(QStringLiteral("EditPageWidth"))->text(), QStringLiteral("30"));
    EXPECT_EQ(again.findChild<QLineEdit *>(QStringLiteral("EditRightMargin"))->text(), QString());
    EXPECT_EQ(again.findChild<QLineEdit *>(QStringLiteral("EditLeftMargin"))->text(), QStringLiteral("7.25"));

    // "取默认值" then "取消" stores nothing.
    QTest::mouseClick(again.findChild<QPushButton *>(QStringLiteral("btnGetDefault")), Qt::LeftButton);
    EXPECT_EQ(again.findChild<QLineEdit *>(QStringLiteral("EditPageWidth"))->text(), QStringLiteral("210"));
    QTest::mouseClick(again.findChild<QPushButton *>(QStringLiteral("btnCancel")), Qt::LeftButton);
    g_ReportMgr.LoadPaper(QStringLiteral("自定义测试"), defaults);
    EXPECT_EQ(g_ReportMgr.paper.width, 30);

    // Not a number: reported, nothing stored, the form stays open.
    TfrmSelfDefinePage bad;
    bad.findChild<QLineEdit *>(QStringLiteral("EditPageWidth"))->setText(QStringLiteral("abc"));
    QTest::mouseClick(bad.findChild<QPushButton *>(QStringLiteral("btnOk")), Qt::LeftButton);
    EXPECT_NE(bad.result(), QDialog::Accepted);
    // A count of one also shows that the earlier forms, with their raised width and empty margin,
    // raised no error.
    ASSERT_EQ(prompts.prompt->errors.size(), 1);
    EXPECT_TRUE(prompts.prompt->errors[0].contains(QStringLiteral("纸宽")));
}

TEST_F(GuiPreview, PageSetUpOpensOnTheReportsPaperAndStoresWholeMillimetres)
{
    TqvReportSize bill;
    InitReportPaper(bill);
    bill.length = 120;
    g_ReportMgr.LoadPaper(QStringLiteral("票据"), bill);
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    TqvPageSetup setup;
    // Stands in for the set-up dialog. It first checks what the printer was given, including the
    // paper's name, then changes the page layout as an operator would; returning true means OK.
    setup.RunDialog = [&](QWidget *, QPrinter &p) {
        const QSizeF size = p.pageLayout().pageSize().size(QPageSize::Millimeter);
        EXPECT_NEAR(size.width(), 210, 0.1);
        EXPECT_NEAR(size.height(), 120, 0.1);
        EXPECT_EQ(p.pageLayout().pageSize().name(), QStringLiteral("票据"));
        // The operator picks a letter-wide paper and margins with fractions.
        p.setPageLayout(QPageLayout(QPageSize(QSizeF(215.9, 279.4), QPageSize::Millimeter), QPageLayout::Landscape,
                                    QMarginsF(12.7, 5.5, 8.99, 20.01), QPageLayout::Millimeter));
        return true;
    };
    ASSERT_TRUE(setup.Execute(nullptr, printer));
    g_ReportMgr.LoadPaper(QStringLiteral("票据"), bill);
    // Fractions are cut off, not rounded: 215.9 becomes 215, 12.7 becomes 12 and 8.99 becomes 8.
    // QMarginsF takes left, top, right, bottom, so 5.5 is the top margin. Landscape is stored as
    // orientation 2 while width and length stay as for the upright sheet.
    EXPECT_EQ(g_ReportMgr.paper.width, 215);
    EXPECT_EQ(g_ReportMgr.paper.length, 279);
    EXPECT_EQ(g_ReportMgr.paper.leftmargin, 12);
    EXPECT_EQ(g_ReportMgr.paper.topmargin, 5);
    EXPECT_EQ(g_ReportMgr.paper.rightmargin, 8);
    EXPECT_EQ(g_ReportMgr.paper.bottommargin, 20);
    EXPECT_EQ(g_ReportMgr.paper.orientation, 2);

    // Cancelled: nothing changes.
    setup.RunDialog = [](QWidget *, QPrinter &p) {
        p.setPageLayout(QPageLayout(QPageSize(QPageSize::A5), QPageLayout::Portrait, QMarginsF()));
        return false;
    };
    EXPECT_FALSE(setup.Execute(nullptr, printer));
    g_ReportMgr.LoadPaper(QStringLiteral("票据"), bill);
    EXPECT_EQ(g_ReportMgr.paper.width, 215);

    // The real dialog opens on the paper (looked at, then cancelled).
    QPrinter pdf;
    pdf.setOutputFormat(QPrinter::PdfFormat);
    TqvPageSetup real;
    // `real` has no RunDialog set, so Execute opens the actual dialog and blocks; the step that
    // closes it must therefore be armed first. Closing counts as cancelling, hence the expected
    // false.
    vexotest::OnNextModal([](QWidget *w) {
        rpttest::SaveGrab(w, QStringLiteral("rpt-pagesetup"));
        w->close();
    });
    EXPECT_FALSE(real.Execute(nullptr, pdf));
}
