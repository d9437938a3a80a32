#pragma once
// The page set-up: the system's page set-up dialog (Qt's, on the current printer), opened on the current
// report's paper (g_ReportMgr) as a page size named after the report; on confirmation the chosen size and
// margins are stored as whole millimetres under the report's title (SavePaper) and the chosen printer
// becomes the application's current printer.
#include <QPageLayout>
#include <QString>
#include <functional>

class QWidget;
class QPrinter;
struct TqvReportSize;

class TqvPageSetup {
public:
    // True when the operator confirmed and the paper was stored. The dialog can be replaced (tests): it
    // gets the prepared printer and answers whether it was confirmed.
    bool Execute(QWidget *owner, QPrinter &printer);
    std::function<bool(QWidget *owner, QPrinter &printer)> RunDialog;
    QString title;
};

// The paper the dialog's page layout stands for: size and margins in whole millimetres (cut toward zero),
// papersize 256, orientation 1 portrait or 2 landscape.
TqvReportSize PaperFromPageLayout(const QPageLayout &layout);
