#include "reports/UpfrmPreview.h"

#include "core/UqvGuarded.h"
#include "core/Uqvappbase.h"
#include "core/Uqvprompt.h"
#include "platform/Exception.h"
#include "platform/UqvPdfText.h"
#include "platform/UqvPrinterList.h"
#include "reports/Ufrmselfdefinepage.h"
#include "reports/UqvReport.h"
#include "reports/UqvReportExport.h"
#include "reports/Uqvpagesetup.h"
#include "reports/Uqvreportmgr.h"
#include "reports/ui_UpfrmPreview.h"
#include "ui/Uqvmdichildmgr.h"

#include <QCloseEvent>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QScrollBar>
#include <QShortcut>
#include <QStandardPaths>
#include <QTimer>
#include <cmath>
#include <memory>

// The page on screen, drawn at the zoom.
class TqvPageView : public QWidget {
public:
    explicit TqvPageView(QWidget *parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }
    std::shared_ptr<TqvReport> report;
    int page = 0; // 0-based
    double zoom = 1.0;

    double PixelsPerMm() const { return logicalDpiX() / 25.4 * zoom; }
    void Resize()
    {
        if (!report)
            return;
        const QSizeF mm = report->PageSizeMm();
        resize(static_cast<int>(mm.width() * PixelsPerMm()) + 2 * kBorder,
               static_cast<int>(mm.height() * PixelsPerMm()) + 2 * kBorder);
        update();
    }
    static constexpr int kBorder = 8;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), palette().color(QPalette::Dark));
        if (!report || page < 0 || page >= report->PageCount())
            return;
        const QSizeF mm = report->PageSizeMm();
        const QRectF paper(kBorder, kBorder, mm.width() * PixelsPerMm(), mm.height() * PixelsPerMm());
        p.fillRect(paper.translated(3, 3), Qt::black);
        p.fillRect(paper, Qt::white);
        p.translate(paper.topLeft());
        p.setClipRect(QRectF(QPointF(0, 0), paper.size()));
        report->DrawPage(page, p, PixelsPerMm());
    }
};

namespace {

// A PDF file written whole whose text layer could not be mended (saved, or printed to a file): it is kept, and
// the operator told that its text may not search or copy, and why.
void TellTextMayNotSearch(const QString &fileName, const QString &why)
{
    QvTell(QStringLiteral("文件 %1 已保存，但其中的文字可能无法搜索或复制。\r\n\r\n%2")
               .arg(QDir::toNativeSeparators(fileName), why),
           TqvMsgIcon::Warning);
}

} // namespace

Tpfrmpreview::Tpfrmpreview(QWidget *parent) : QWidget(parent), ui(std::make_unique<Ui::Tpfrmpreview>())
{
    ui->setupUi(this);
    CreateTraceInfo(this);
    m_view = new TqvPageView(ui->QRPreview);
    ui->QRPreview->setWidget(m_view);
    ui->QRPreview->setBackgroundRole(QPalette::Dark);
    SetUpStatusBar();
    ui->CGaugeProgress->setVisible(false);
    ui->CSpinEditPage->setMinimum(0);
    ui->CSpinEditPage->setMaximum(1);
    ui->lblTotalCnt->setText(QStringLiteral(" "));

    m_layoutTimer = new QTimer(this);
    m_layoutTimer->setInterval(0);
    connect(m_layoutTimer, &QTimer::timeout, this, &Tpfrmpreview::LayoutSome);
    BindCommands();
    BindKeys();
    SetUpPagePopup();

    ui->PanelPageSel->raise();
    ui->PanelPageSel->installEventFilter(this);
    ui->PanelTopInPageSel->installEventFilter(this);
    SetBusy(false);
    UpdatePageStatus();
}

// The panels of the status bar: the page, the printer's caption and name, the paper's caption and size.
void Tpfrmpreview::SetUpStatusBar()
{
    const int widths[] = {250, 75, 250, 65, 50};
    for (int i = 0; i < 5; ++i) {
        m_panels[i] = new QLabel(ui->StatusBar1);
        m_panels[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        m_panels[i]->setMinimumWidth(widths[i]);
        ui->StatusBar1->addWidget(m_panels[i]);
    }
    m_panels[1]->setText(QStringLiteral("当前打印机："));
    m_panels[3]->setText(QStringLiteral("纸张尺寸："));
    // The printer's name comes from the session's printer look-up, asked again now for the next time: the
    // window never waits for the print server, which may take seconds to answer.
    qvprinters::StartLookup();
    m_printerTimer = new QTimer(this);
    m_printerTimer->setInterval(50);
    connect(m_printerTimer, &QTimer::timeout, this, &Tpfrmpreview::ShowPrinterName);
    ShowPrinterName();
    m_printerTimer->start();
}

void Tpfrmpreview::ShowPrinterName()
{
    const int answer = qvprinters::Generation();
    if (answer != m_printerAnswer) {
        m_printerAnswer = answer;
        if (const std::optional<qvprinters::TqvPrinterNames> known = qvprinters::Known())
            m_panels[2]->setText(known->Names.isEmpty()              ? QStringLiteral("（没有打印机）")
                                 : g_ReportMgr.printerName.isEmpty() ? known->Default
                                                                     : g_ReportMgr.printerName);
    }
    if (!qvprinters::LookupRunning())
        m_printerTimer->stop();
}

void Tpfrmpreview::GoToLastPage()
{
    if (m_report)
        GoToPage(m_report->PageCount());
}

// The buttons of the layout, each with its command (run through the guard), and the page and zoom editors.
void Tpfrmpreview::BindCommands()
{
    const std::pair<QToolButton *, std::function<void()>> commands[] = {
        {ui->First, [this] { GoToPage(1); }},
        {ui->Previous, [this] { GoToPage(m_page - 1); }},
        {ui->sbtnPrevious, [this] { GoToPage(m_page - 1); }},
        {ui->Next, [this] { GoToPage(m_page + 1); }},
        {ui->sbtnNext, [this] { GoToPage(m_page + 1); }},
        {ui->Last, [this] { GoToLastPage(); }},
        {ui->tbnFitWidth, [this] { FitWidth(); }},
        {ui->tbnFitPage, [this] { FitPage(); }},
        {ui->tbnPageSetUp, [this] { tbnPageSetUpClick(); }},
        {ui->tbnDefine, [this] { tbnDefineClick(); }},
        {ui->tbnPrint, [this] { tbnPrintClick(); }},
        {ui->tbnSaveAs, [this] { tbnSaveAsClick(); }},
        {ui->tbnClose, [this] { tbnCloseClick(); }}};
    for (const auto &[button, command] : commands)
        connect(button, &QToolButton::clicked, this, [command] { RunGuarded(command); });
    connect(ui->CSpinEditPage, &QSpinBox::valueChanged, this, [this](int v) { GoToPage(v); });
    connect(ui->CSpinEditZoom, &QSpinBox::valueChanged, this, [this](int v) { SetZoom(v); });
}

// The keys of the window (while the focus is in it), each with its command (run through the guard).
void Tpfrmpreview::BindKeys()
{
    const std::pair<QKeySequence, std::function<void()>> keys[] = {
        {QKeySequence(Qt::Key_PageDown), [this] { GoToPage(m_page + 1); }},
        {QKeySequence(Qt::Key_PageUp), [this] { GoToPage(m_page - 1); }},
        {QKeySequence(Qt::CTRL | Qt::Key_Home), [this] { GoToPage(1); }},
        {QKeySequence(Qt::CTRL | Qt::Key_End), [this] { GoToLastPage(); }},
        {QKeySequence(Qt::CTRL | Qt::Key_Plus), [this] { SetZoom(m_zoom + 10); }},
        {QKeySequence(Qt::CTRL | Qt::Key_Equal), [this] { SetZoom(m_zoom + 10); }},
        {QKeySequence(Qt::CTRL | Qt::Key_Minus), [this] { SetZoom(m_zoom - 10); }},
        {QKeySequence(Qt::CTRL | Qt::Key_P), [this] { tbnPrintClick(); }},
        {QKeySequence(Qt::CTRL | Qt::Key_S), [this] { tbnSaveAsClick(); }},
        {QKeySequence(Qt::Key_Escape), [this] { tbnCloseClick(); }}};
    for (const auto &[sequence, command] : keys) {
        auto *shortcut = new QShortcut(sequence, this);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, [command] { RunGuarded(command); });
    }
}

// The pop-up menu of the page: the zoom and page buttons, a separator and the action buttons, built afresh
// each time it opens so that it follows their enabled state.
void Tpfrmpreview::SetUpPagePopup()
{
    ui->QRPreview->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ui->QRPreview, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        QMenu menu(this);
        menu.setObjectName(QStringLiteral("PopMenu1"));
        auto add = [&](QToolButton *b) {
            QAction *a = menu.addAction(b->text(), b, &QToolButton::click);
            a->setEnabled(b->isEnabled() && b->isVisibleTo(this));
        };
        for (QToolButton *b : {ui->tbnFitWidth, ui->tbnFitPage, ui->First, ui->Previous, ui->Next, ui->Last})
            add(b);
        menu.addSeparator();
        for (QToolButton *b : {ui->tbnPageSetUp, ui->tbnDefine, ui->tbnPrint, ui->tbnSaveAs, ui->tbnClose})
            add(b);
        menu.exec(ui->QRPreview->mapToGlobal(pos));
    });
}

Tpfrmpreview::~Tpfrmpreview() = default;

void Tpfrmpreview::SetReport(std::shared_ptr<TqvReport> report)
{
    if (!report)
        throw Exception(QStringLiteral("Report is null when call SetReport(). "));
    m_layoutTimer->stop();
    m_generating = false;
    m_report = std::move(report);
    m_view->report = m_report;
}

void Tpfrmpreview::SetBusy(bool busy)
{
    m_generating = busy;
    ui->ToolBarButtons->setEnabled(!busy);
    ui->ToolBarZoom->setEnabled(!busy || (m_report && m_report->PageCount() > 0));
    ui->PanelPageSel->setEnabled(!busy);
    for (QToolButton *b : {ui->tbnPageSetUp, ui->tbnDefine, ui->tbnPrint, ui->tbnSaveAs, ui->tbnClose})
        b->setEnabled(!busy);
    ui->CGaugeProgress->setVisible(busy);
}

void Tpfrmpreview::RunPreview()
{
    if (!m_report)
        return;
    m_layoutTimer->stop();
    try {
        g_ReportMgr.title = m_report->ReportTitle;
        if (m_report->OnPreview)
            m_report->OnPreview(*m_report);
        else
            m_report->ApplyPaperMethod();
        g_ReportMgr.title = m_report->ReportTitle;
    } catch (const Exception &e) {
        throw Exception(QStringLiteral("Failed to call OnRepPreview().\r\n %1\r\n ").arg(e.Message()));
    }
    setWindowTitle(g_ReportMgr.title);
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
        sub->setWindowTitle(g_ReportMgr.title);
    m_report->forceBlack = false;
    const QSizeF mm = m_report->PageSizeMm();
    m_panels[4]->setText(
        QStringLiteral("%1 x %2").arg(static_cast<int>(mm.width())).arg(static_cast<int>(mm.height())));
    m_report->ResetLayout();
    ui->CGaugeProgress->setValue(0);
    SetBusy(true);
    m_report->LayoutNextPage();
    m_page = 1;
    m_view->page = 0;
    m_view->zoom = m_zoom / 100.0;
    m_view->Resize();
    PagesChanged();
    if (m_report->Complete())
        LayoutSome();
    else
        m_layoutTimer->start();
}

void Tpfrmpreview::LayoutSome()
{
    if (!m_report)
        return;
    QElapsedTimer t;
    t.start();
    while (!m_report->Complete() && t.elapsed() < 30)
        m_report->LayoutNextPage();
    ui->CGaugeProgress->setValue(m_report->Progress());
    PagesChanged();
    if (m_report->Complete()) {
        m_layoutTimer->stop();
        SetBusy(false);
        UpdatePageStatus();
    }
}

void Tpfrmpreview::FinishLayout()
{
    if (!m_report)
        return;
    while (!m_report->Complete())
        m_report->LayoutNextPage();
    LayoutSome();
}

void Tpfrmpreview::PagesChanged()
{
    const int n = std::max(1, m_report ? m_report->PageCount() : 1);
    QSignalBlocker block(ui->CSpinEditPage);
    ui->CSpinEditPage->setMaximum(n);
    ui->CSpinEditPage->setValue(m_page);
    ui->lblTotalCnt->setText(QStringLiteral(" ") + QString::number(n));
    UpdatePageStatus();
    m_view->update();
}

void Tpfrmpreview::UpdatePageStatus()
{
    const int count = std::max(1, m_report ? m_report->PageCount() : 1);
    m_panels[0]->setText(QStringLiteral("第 %1 页，共 %2 页").arg(m_page).arg(count));
    const bool one = count <= 1;
    ui->First->setEnabled(!one && m_page > 1);
    ui->Previous->setEnabled(!one && m_page > 1);
    ui->sbtnPrevious->setEnabled(!one && m_page > 1);
    ui->Next->setEnabled(!one && m_page < count);
    ui->Last->setEnabled(!one && m_page < count);
    ui->sbtnNext->setEnabled(!one && m_page < count);
}

void Tpfrmpreview::GoToPage(int page)
{
    if (!m_report)
        return;
    const int count = std::max(1, m_report->PageCount());
    page = std::clamp(page, 1, count);
    m_page = page;
    m_view->page = page - 1;
    {
        QSignalBlocker block(ui->CSpinEditPage);
        ui->CSpinEditPage->setValue(page);
    }
    ui->QRPreview->verticalScrollBar()->setValue(0);
    UpdatePageStatus();
    m_view->update();
}

void Tpfrmpreview::SetZoom(int percent)
{
    percent = percent <= 5 ? 5 : std::min(percent, 200);
    m_zoom = percent;
    {
        QSignalBlocker block(ui->CSpinEditZoom);
        ui->CSpinEditZoom->setValue(percent);
    }
    m_view->zoom = percent / 100.0;
    m_view->Resize();
}

void Tpfrmpreview::FitWidth()
{
    if (!m_report)
        return;
    const double available = ui->QRPreview->viewport()->width() - 2 * TqvPageView::kBorder - 4;
    const double full = m_report->PageSizeMm().width() * m_view->logicalDpiX() / 25.4;
    SetZoom(static_cast<int>(available / full * 100));
}

void Tpfrmpreview::FitPage()
{
    if (!m_report)
        return;
    const double w = ui->QRPreview->viewport()->width() - 2 * TqvPageView::kBorder - 4;
    const double h = ui->QRPreview->viewport()->height() - 2 * TqvPageView::kBorder - 4;
    const QSizeF mm = m_report->PageSizeMm();
    const double px = m_view->logicalDpiX() / 25.4;
    SetZoom(static_cast<int>(std::min(w / (mm.width() * px), h / (mm.height() * px)) * 100));
}

void Tpfrmpreview::PrintPages(QPrinter &printer, int from, int to)
{
    if (!m_report)
        throw Exception(QStringLiteral(" Report's printer Obj is NULL. "));
    FinishLayout();
    const int count = m_report->PageCount();
    to = std::min(to, count);
    from = std::clamp(from, 1, std::max(1, to));
    printer.setDocName(m_report->ReportTitle);
    m_report->forceBlack = printer.colorMode() == QPrinter::GrayScale;
    QPainter painter;
    if (!painter.begin(&printer)) {
        m_report->forceBlack = false;
        throw Exception(
            QStringLiteral("打印机 %1 无法开始打印。")
                .arg(printer.outputFileName().isEmpty() ? printer.printerName() : printer.outputFileName()));
    }
    // Printed to a PDF file: what each glyph stands for is recorded as the pages are drawn, and the file's
    // text layer is written from it, as for a saved PDF. A printer gets the pages as drawn, nothing more.
    const bool toPdfFile = printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty();
    std::unique_ptr<qvpdftext::TTextRecorder> recorder;
    QPainter recording;
    if (toPdfFile) {
        recorder = std::make_unique<qvpdftext::TTextRecorder>(printer);
        recording.begin(recorder.get());
    }
    const double unitsPerMm = printer.resolution() / 25.4;
    // A full-page printer draws from the paper's corner; otherwise from the printable area's corner.
    const QRectF paper = printer.paperRect(QPrinter::DevicePixel);
    const QRectF pageRect = printer.pageRect(QPrinter::DevicePixel);
    const QPointF shift = printer.fullPage() ? QPointF() : paper.topLeft() - pageRect.topLeft();
    for (int i = from; i <= to; ++i) {
        QvProcessMessages();
        if (i > from && !printer.newPage()) {
            painter.end();
            m_report->forceBlack = false;
            throw Exception(QStringLiteral("第 %1 页无法打印。").arg(i));
        }
        if (recorder && i > from)
            recorder->NewPage();
        for (QPainter *p : {&painter, &recording}) {
            if (!p->isActive())
                continue;
            p->save();
            p->translate(shift);
            m_report->DrawPage(i - 1, *p, unitsPerMm);
            p->restore();
        }
    }
    if (recording.isActive())
        recording.end();
    const bool ok = painter.end();
    m_report->forceBlack = false;
    if (!ok || printer.printerState() == QPrinter::Error)
        throw Exception(QStringLiteral("打印没有完成。"));
    if (!recorder)
        return;
    const QString file = printer.outputFileName();
    QString why;
    switch (WritePdfTextLayer(file, recorder->Drawn(), &why)) {
    case TqvPdfTextLayer::Written:
        break;
    case TqvPdfTextLayer::Unmended:
        TellTextMayNotSearch(file, why);
        break;
    case TqvPdfTextLayer::Broken:
        QFile::remove(file);
        throw Exception(QStringLiteral("无法打印到文件 %1：%2").arg(QDir::toNativeSeparators(file), why));
    }
}

void Tpfrmpreview::tbnPrintClick()
{
    if (!m_report || m_generating)
        return;
    try {
        FinishLayout();
        std::unique_ptr<QPrinter> printer;
        if (RunPrintDialog) {
            printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        } else {
            if (!HasCurrentPrinter()) {
                // Without a printer the pages can still go into a PDF file, to be printed elsewhere.
                if (QvAsk(QStringLiteral("没有安装打印机，无法直接打印。\r\n\r\n是否打印到 PDF 文件？"),
                          TqvMsgButtons::YesNo, TqvMsgIcon::Question))
                    PrintToPdfFile();
                return;
            }
            const QPrinterInfo info = g_ReportMgr.printerName.isEmpty()
                                          ? QPrinterInfo::defaultPrinter()
                                          : QPrinterInfo::printerInfo(g_ReportMgr.printerName);
            printer = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
        }
        g_ReportMgr.title = m_report->ReportTitle;
        g_ReportMgr.FillPrinter(*printer);
        int from = 1, to = m_report->PageCount();
        bool go = false;
        if (RunPrintDialog) {
            go = RunPrintDialog(*printer, from, to);
        } else {
            QPrintDialog dialog(printer.get(), this);
            dialog.setMinMax(1, m_report->PageCount());
            dialog.setFromTo(1, m_report->PageCount());
            dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
            dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
            dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, true);
            dialog.setWindowFlag(Qt::WindowStaysOnTopHint);
            go = dialog.exec() == QDialog::Accepted;
            if (go) {
                switch (dialog.printRange()) {
                case QAbstractPrintDialog::CurrentPage:
                    from = to = m_page;
                    break;
                case QAbstractPrintDialog::PageRange:
                    from = dialog.fromPage();
                    to = dialog.toPage();
                    break;
                default:
                    break;
                }
            }
        }
        if (!go)
            return;
        QvProcessMessages();
        g_ReportMgr.copies = static_cast<short>(printer->copyCount());
        g_ReportMgr.collate = printer->collateCopies() ? 1 : 0;
        if (printer->outputFormat() == QPrinter::NativeFormat)
            m_panels[2]->setText(printer->printerName());
        PrintPages(*printer, from, to);
    } catch (const Exception &e) {
        QvShowError(QStringLiteral("BeginPrint() error.\r\n%1 ").arg(e.Message()));
    }
}

void Tpfrmpreview::tbnPageSetUpClick()
{
    if (!m_report || m_generating)
        return;
    if (!HasCurrentPrinter()) {
        QvTell(QStringLiteral("没有安装打印机，无法进行页面设置。可以用“自定义页面”设置纸张大小及边距。"),
               TqvMsgIcon::Warning);
        return;
    }
    RunGuarded([this] {
        const QPrinterInfo info = g_ReportMgr.printerName.isEmpty()
                                      ? QPrinterInfo::defaultPrinter()
                                      : QPrinterInfo::printerInfo(g_ReportMgr.printerName);
        QPrinter printer(info);
        g_ReportMgr.title = m_report->ReportTitle;
        TqvPageSetup setup;
        if (setup.Execute(this, printer)) {
            m_panels[2]->setText(printer.printerName());
            RunPreview();
        }
    });
}

void Tpfrmpreview::tbnDefineClick()
{
    if (!m_report || m_generating)
        return;
    g_ReportMgr.title = m_report->ReportTitle;
    TfrmSelfDefinePage dialog(this);
    const int result = dialog.exec();
    QvProcessMessages();
    if (result == QDialog::Accepted)
        RunPreview();
}

QString Tpfrmpreview::ProposedFileName() const
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty())
        folder = QDir::homePath();
    const QString title = m_report ? m_report->ReportTitle : QString();
    return QDir(folder).filePath(ProposedExportFileName(title, QDate::currentDate()));
}

bool Tpfrmpreview::SaveAs(TqvExportFormat format, const QString &fileName)
{
    if (!m_report)
        return false;
    QString unmended;
    const bool saved = RunGuarded([&] {
        TqvWaitCursor wait;
        FinishLayout();
        ExportReport(*m_report, format, fileName, &unmended);
    });
    if (saved && !unmended.isEmpty())
        TellTextMayNotSearch(fileName, unmended);
    return saved;
}

QString Tpfrmpreview::RunSaveDialog(const QStringList &filters, int preselected, QString *chosenFilter)
{
    QFileDialog dialog(this, QStringLiteral("另存为"));
    dialog.setObjectName(QStringLiteral("SaveDialog1"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters(filters);
    dialog.selectNameFilter(filters.value(preselected));
    QString suffix;
    static const QRegularExpression pattern(QStringLiteral("\\*(\\.[A-Za-z0-9]+)"));
    if (const QRegularExpressionMatch m = pattern.match(filters.value(preselected)); m.hasMatch())
        suffix = m.captured(1);
    dialog.selectFile(ProposedFileName() + suffix);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    if (chosenFilter)
        *chosenFilter = dialog.selectedNameFilter();
    return dialog.selectedFiles().constFirst();
}

void Tpfrmpreview::tbnSaveAsClick()
{
    if (!m_report || m_generating)
        return;
    const QStringList filters = {QStringLiteral("文本文件(*.txt)"), QStringLiteral("Word 文件(*.doc)"),
                                 QStringLiteral("Excel 文件(*.xlsx)"), QStringLiteral("Html  文件(*.html)"),
                                 QStringLiteral("Pdf   文件(*.pdf)")};
    QString filter;
    QString file = RunSaveDialog(filters, 1, &filter);
    if (file.isEmpty())
        return;
    // The dialog may give the type back with other spacing: the typed suffix and the type's pattern decide.
    const TqvExportFormat format = ExportFormatForSave(filter, file);
    SaveAs(format, file);
}

void Tpfrmpreview::PrintToPdfFile()
{
    QString filter = QStringLiteral("Pdf   文件(*.pdf)");
    QString file = RunSaveDialog({filter}, 0, &filter);
    if (file.isEmpty())
        return;
    if (ExportFormatForSave(filter, file) != TqvExportFormat::Pdf)
        file += QStringLiteral(".pdf"); // "x.txt" asked for as a PDF: "x.txt.pdf"
    SaveAs(TqvExportFormat::Pdf, file);
}

void Tpfrmpreview::tbnCloseClick()
{
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
        sub->close();
    else
        close();
}

void Tpfrmpreview::closeEvent(QCloseEvent *event)
{
    if (m_generating) {
        event->ignore();
        return;
    }
    event->accept();
    emit closed();
}

void Tpfrmpreview::PlacePageSel()
{
    const QRect area = ui->QRPreview->geometry();
    ui->PanelPageSel->adjustSize();
    ui->PanelPageSel->move(area.right() - 40 - ui->PanelPageSel->width(), area.top() + 100);
    ui->PanelPageSel->raise();
}

void Tpfrmpreview::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (!m_pageSelPlaced)
        PlacePageSel();
    else if (!rect().contains(ui->PanelPageSel->geometry()))
        PlacePageSel();
}

bool Tpfrmpreview::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->PanelPageSel || watched == ui->PanelTopInPageSel) {
        if (event->type() == QEvent::MouseButtonPress) {
            auto *m = static_cast<QMouseEvent *>(event);
            m_dragStart = m->globalPosition().toPoint() - ui->PanelPageSel->pos();
            return true;
        }
        if (event->type() == QEvent::MouseMove) {
            auto *m = static_cast<QMouseEvent *>(event);
            if (m->buttons() & Qt::LeftButton) {
                ui->PanelPageSel->move(m->globalPosition().toPoint() - m_dragStart);
                m_pageSelPlaced = true;
            }
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

Tpfrmpreview *OpenReportPreview(std::shared_ptr<TqvReport> report)
{
    if (!report)
        throw Exception(QStringLiteral("没有指定报表实例。"));
    auto *w = new Tpfrmpreview();
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->SetReport(std::move(report));
    if (MdiArea() && !IsAnyFormModal()) {
        SetAsMDIChildForm(w);
        w->show();
    } else {
        w->setWindowFlag(Qt::WindowStaysOnTopHint);
        // Over a modal window the preview is modal itself: a plain window would get no input then.
        if (IsAnyFormModal())
            w->setWindowModality(Qt::ApplicationModal);
        w->showMaximized();
    }
    TqvOnFailure close([w] {
        w->FinishLayout();
        w->close();
    });
    w->RunPreview();
    return w;
}

void ShowReportPreview(std::shared_ptr<TqvReport> report)
{
    if (!report)
        throw Exception(QStringLiteral("没有指定报表实例。"));
    Tpfrmpreview *w = OpenReportPreview(std::move(report));
    QEventLoop loop;
    QObject::connect(w, &Tpfrmpreview::closed, &loop, &QEventLoop::quit);
    QObject::connect(w, &QObject::destroyed, &loop, &QEventLoop::quit);
    loop.exec();
}
