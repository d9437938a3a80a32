#pragma once
// The report preview ("打印预览"): the pages of one report with zoom (5..200 %, fit width, fit page),
// page turning (first, previous, next, last, go to page; Page Up/Down, Ctrl+Home/End, the mouse wheel
// scrolls), printing through the print dialog (without a printer installed, into a PDF file the operator
// names), page set-up and the self-defined page (both store the report's paper and lay the report out
// again), saving as text, RTF (.doc), spreadsheet, HTML or PDF (the typed suffix or the chosen file type
// decides), and closing. Pages are laid out in the background after the first one shows; closing waits
// until the last page is laid out.
//
// The window shares the ownership of its report, and the report owns a copy of its rows: closing or
// re-running the window that opened the preview changes nothing on screen. Print and export failures
// are reported with their reason. A PDF file (saved, or printed to a file) written whole whose text layer
// could not be mended is kept, and the operator is told that its text may not search or copy.
//
// ShowReportPreview shows a report and returns when its preview is closed (the program stays usable
// meanwhile); OpenReportPreview opens one and returns at once.
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>

namespace Ui {
class Tpfrmpreview;
}
class QLabel;
class QPrinter;
class QTimer;
class TqvReport;
class TqvPageView;
enum class TqvExportFormat;

class Tpfrmpreview : public QWidget {
    Q_OBJECT
public:
    explicit Tpfrmpreview(QWidget *parent = nullptr);
    ~Tpfrmpreview() override;

    // Takes the report (raises "Report is null when call SetReport(). " for none).
    void SetReport(std::shared_ptr<TqvReport> report);
    std::shared_ptr<TqvReport> Report() const { return m_report; }
    // Lays the report out again from its first page (after its preview handler) and shows page 1.
    void RunPreview();
    // True while pages are still being laid out.
    bool Generating() const { return m_generating; }
    // Lays out every remaining page now.
    void FinishLayout();

    int CurrentPage() const { return m_page; } // 1-based
    void GoToPage(int page);
    int Zoom() const { return m_zoom; }
    void SetZoom(int percent); // 5..200
    void FitWidth();
    void FitPage();

    // The actions of the tool buttons, callable without their dialogs.
    // Prints pages from..to (1-based) on the printer; raises with the reason when it cannot (a PDF file cut
    // short is removed).
    void PrintPages(QPrinter &printer, int from, int to);
    // Saves the report in a format; reports a failure with its reason and returns false (nothing is left of
    // the file).
    bool SaveAs(TqvExportFormat format, const QString &fileName);
    // The name the save dialog proposes (title + date, cleaned) in the documents folder.
    QString ProposedFileName() const;

    // Without a printer: the pages printed into a PDF file the operator names.
    void PrintToPdfFile();

    // Replaces the print dialog (tests): gets the prepared printer, answers whether to print and sets the
    // range (from, to).
    std::function<bool(QPrinter &, int &from, int &to)> RunPrintDialog;

signals:
    void closed();

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void tbnPrintClick();
    void tbnPageSetUpClick();
    void tbnDefineClick();
    void tbnSaveAsClick();
    void tbnCloseClick();

    void SetUpStatusBar();
    // The printer panel from the last answer of the printer look-up, again when a newer answer comes.
    void ShowPrinterName();
    void BindCommands();
    void BindKeys();
    void SetUpPagePopup();
    void GoToLastPage();
    void LayoutSome();
    void PagesChanged();
    void UpdatePageStatus();
    void SetBusy(bool busy);
    void PlacePageSel();
    // The save dialog ("另存为") over the file types, one preselected, proposing the report's file name;
    // the chosen file (empty when cancelled) and its file type.
    QString RunSaveDialog(const QStringList &filters, int preselected, QString *chosenFilter);

    std::unique_ptr<Ui::Tpfrmpreview> ui;
    std::shared_ptr<TqvReport> m_report;
    TqvPageView *m_view = nullptr;
    QTimer *m_layoutTimer = nullptr;
    QTimer *m_printerTimer = nullptr;
    int m_printerAnswer = -1; // the look-up's answer the printer panel shows
    QLabel *m_panels[5] = {};
    bool m_generating = false;
    int m_page = 1;
    int m_zoom = 100;
    QPoint m_dragStart;
    bool m_pageSelPlaced = false;
};

// Shows a report and returns when its preview is closed. Raises "没有指定报表实例。" without a report.
void ShowReportPreview(std::shared_ptr<TqvReport> report);
// Opens the preview of a report (an MDI child of the main window unless a modal window shows) and returns
// the window, which deletes itself when closed.
Tpfrmpreview *OpenReportPreview(std::shared_ptr<TqvReport> report);
