#pragma once
// The rich-text report: the formatted text of a rich-edit control of a window (a room's, a stay's or a
// check-out's information) printed with the organisation line, a heading, the page number and the time of
// print, flowing over as many pages as it needs. Every print-out of it shares the paper title "旅客信息".
// The report prints a copy of the control's document taken when it is built.
#include "reports/UqvReport.h"

class QTextEdit;
class QWidget;

class TPRichEdit : public TqvReport {
public:
    TPRichEdit(QWidget *owner, const QString &heading, const QTextEdit *richEdit);
    ~TPRichEdit() override;
    void ApplyPaperMethod() override;
};

// Prints the control's text through the preview and returns when the preview is closed. Only one at a
// time: while one shows, a second call does nothing. A top-level window (not an MDI child) that holds the
// control is hidden meanwhile and shown again afterwards, also when the report fails.
void PrintRichEdit(QWidget *owner, const QTextEdit *richEdit, const QString &heading);
// True while PrintRichEdit shows its report.
bool RichEditReportShowing();
