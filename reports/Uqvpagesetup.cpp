/*
 * Runs the page set-up dialog for the current report and stores the outcome. The paper goes from
 * g_ReportMgr into the printer's layout, through the dialog and back in whole millimetres.
 * g_ReportMgr.title must be set beforehand, because FillPrinter reads the paper stored under it.
 */
#include "reports/Uqvpagesetup.h"
#include "core/UqvGuarded.h"

#include "reports/Uqvreportmgr.h"

#include <QPageSetupDialog>
#include <QPrinter>
#include <cmath>

TqvReportSize PaperFromPageLayout(const QPageLayout &layout)
{
    TqvReportSize p;
    InitReportPaper(p);
    // The size of the sheet itself, not turned for landscape; `orientation` carries that.
    const QSizeF size = layout.pageSize().size(QPageSize::Millimeter);
    const QMarginsF m = layout.margins(QPageLayout::Millimeter);
    // Hundredths of a millimetre as the dialog keeps them, then whole millimetres.
    auto whole = [](double mm) { return static_cast<double>(static_cast<long long>(std::trunc(mm * 100)) / 100); };
    p.width = whole(size.width());
    p.length = whole(size.height());
    p.leftmargin = whole(m.left());
    p.topmargin = whole(m.top());
    p.rightmargin = whole(m.right());
    p.bottommargin = whole(m.bottom());
    p.papersize = 256;
    p.orientation = layout.orientation() == QPageLayout::Landscape ? 2 : 1;
    return p;
}

bool TqvPageSetup::Execute(QWidget *owner, QPrinter &printer)
{
    title = g_ReportMgr.title;
    g_ReportMgr.FillPrinter(printer);
    QPageLayout layout = printer.pageLayout();
    // FillPrinter has set full-page mode; standard mode holds the margins to the printer's
    // minimum.
    layout.setMode(QPageLayout::StandardMode);
    printer.setPageLayout(layout);
    printer.setFullPage(false);
    bool ok = false;
    if (RunDialog) {
        ok = RunDialog(owner, printer);
    } else {
        QPageSetupDialog dialog(&printer, owner);
        dialog.setWindowFlag(Qt::WindowStaysOnTopHint);
        ok = dialog.exec() == QDialog::Accepted;
    }
    if (!ok)
        return false;
    const TqvReportSize chosen = PaperFromPageLayout(printer.pageLayout());
    // SavePaper takes its input from g_ReportMgr.paper and throws when it refuses it, so the old
    // paper is kept for putting back.
    const TqvReportSize before = g_ReportMgr.paper;
    g_ReportMgr.paper = chosen;
    TqvOnFailure restore([&] { g_ReportMgr.paper = before; });
    g_ReportMgr.SavePaper();
    if (printer.outputFormat() == QPrinter::NativeFormat)
        g_ReportMgr.printerName = printer.printerName();
    return true;
}
