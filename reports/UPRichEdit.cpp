/*
 * Prints a copy of a rich-text control's document between a page header and footer. The
 * constructor applies the paper, places the bands by its width and gives the cloned document a
 * band of its own; ApplyPaperMethod runs again for the preview and shifts the header and footer
 * items to the width then in force. PrintRichEdit wraps this in a file-wide flag and hides the
 * control's window where needed, with scope guards undoing both.
 */
#include "reports/UPRichEdit.h"

#include "core/ULoginUser.h"
#include "core/UdmConnect.h"
#include "core/UqvGuarded.h"
#include "reports/UpfrmPreview.h"
#include "reports/UqvLayoutDevice.h"
#include "reports/Uqvreportmgr.h"
#include "ui/Uqvcontrolsfunc.h"
#include "ui/Uqvmdichildmgr.h"

#include <QMdiSubWindow>
#include <QTextDocument>
#include <QTextEdit>

namespace {
bool g_showing = false;
}

TPRichEdit::TPRichEdit(QWidget *owner, const QString &heading, const QTextEdit *richEdit)
{
    ReportTitle = QStringLiteral("旅客信息");
    // On this first call the bands below do not exist yet, so its effect is to set the page from
    // which the width is taken.
    ApplyPaperMethod();
    const QMarginsF m = page.margins(QPageLayout::Millimeter);
    const double width = PageSizeMm().width() - m.left() - m.right();

    TqvRptBand &header = AddBand(TqvBandKind::PageHeader, 6, QStringLiteral("PageHeaderBand1"));
    // Without a database connection the organisation line stays empty, and the print time below
    // falls back to the local clock.
    TqvRptItem &org =
        header.Add(TqvItemKind::Label, QRectF(0, 1, width, 4.5), dmConnect ? TSoftClient().GetReportLine() : QString());
    org.name = QStringLiteral("qrlDanWei");
    org.align = Qt::AlignRight | Qt::AlignVCenter;
    org.fontPt = 9; // 12 pixels high
    TqvRptBand titleRow;
    titleRow.kind = TqvBandKind::Child;
    titleRow.height = 9;
    titleRow.ruleBottom = true;
    TqvRptItem &title = titleRow.Add(TqvItemKind::Label, QRectF(0, 1, width - 45, 7), heading);
    title.name = QStringLiteral("qrTitle");
    title.fontFamily = QStringLiteral("黑体");
    title.fontPt = 12; // 16 pixels high
    TqvRptItem &pageNo = titleRow.Add(TqvItemKind::PageNumber, QRectF(width - 40, 2, 40, 6));
    pageNo.prefix = QStringLiteral("页码:");
    pageNo.align = Qt::AlignRight | Qt::AlignVCenter;
    pageNo.fontPt = 11; // 15 pixels high
    header.children.push_back(std::move(titleRow));

    TqvRptBand &detail = AddBand(TqvBandKind::Title, 1, QStringLiteral("QRRichText1"));
    // The clone has no parent and belongs to the shared pointer, so editing or destroying the
    // control does not touch the report. A null control gives an empty document.
    auto doc = std::shared_ptr<QTextDocument>(richEdit ? richEdit->document()->clone() : new QTextDocument());
    RptPrepareDocument(doc.get());
    detail.richText = doc;

    TqvRptBand &footer = AddBand(TqvBandKind::PageFooter, 8, QStringLiteral("PageFooterBand1"));
    footer.ruleTop = true;
    TqvRptItem &time = footer.Add(TqvItemKind::PrintTime, QRectF(width - 80, 1.5, 80, 5));
    time.prefix = QStringLiteral("制表时间:");
    time.align = Qt::AlignRight | Qt::AlignVCenter;
    PrintTimeSource = [] { return dmConnect ? dmConnect->GetServerTime() : QDateTime::currentDateTime(); };

    // The text is as wide as the paper between its margins, also after a paper change.
    OnPreview = [](TqvReport &r) { r.ApplyPaperMethod(); };
    Q_UNUSED(owner);
}

TPRichEdit::~TPRichEdit() = default;

void TPRichEdit::ApplyPaperMethod()
{
    TqvReportSize paper;
    InitReportPaper(paper);
    g_ReportMgr.LoadPaper(ReportTitle, paper);
    page = g_ReportMgr.ApplyPaper();
    // The header and footer items follow the new width.
    const QMarginsF m = page.margins(QPageLayout::Millimeter);
    const double width = PageSizeMm().width() - m.left() - m.right();
    // The organisation line starts at 0 and takes the full width; the print time and the page
    // number keep their width and move to end at the right edge. When the width shrinks from 190
    // to 160, the 80 mm time moves from 110 to 80 and the 40 mm page number from 150 to 120. The
    // items are found by name or kind, so renaming qrlDanWei would stop its resizing.
    for (TqvRptBand &b : bands) {
        for (TqvRptItem &it : b.items) {
            if (it.name == QStringLiteral("qrlDanWei"))
                it.rect.setWidth(width);
            else if (it.kind == TqvItemKind::PrintTime)
                it.rect.moveLeft(width - it.rect.width());
        }
        for (TqvRptBand &c : b.children)
            for (TqvRptItem &it : c.items)
                if (it.kind == TqvItemKind::PageNumber)
                    it.rect.moveLeft(width - it.rect.width());
    }
}

bool RichEditReportShowing()
{
    return g_showing;
}

void PrintRichEdit(QWidget *owner, const QTextEdit *richEdit, const QString &heading)
{
    if (g_showing)
        return;
    // The outermost form of the control: an MDI child's form stays, a top-level window is hidden.
    QWidget *top = const_cast<QTextEdit *>(richEdit);
    bool mdiChild = false;
    // Climbs the parents until it meets a window or finds that the form is an MDI child. A null
    // control skips the loop and leaves nothing to hide.
    while (top && !top->isWindow()) {
        if (qobject_cast<QMdiSubWindow *>(top->parentWidget()) || MdiChildMgrOf(top)) {
            mdiChild = true;
            break;
        }
        top = top->parentWidget();
    }
    const bool hide = top && !mdiChild && top->isWindow();
    // The flag is set before the window is hidden and the preview opens, so a call arriving while
    // the report shows returns at the check above. The guards unwind in reverse order: the window
    // comes back first, then the flag is cleared.
    g_showing = true;
    TqvAtExit showing([] { g_showing = false; });     // in every case
    TqvHiddenWhileNested aside(hide ? top : nullptr); // a modal window keeps its run
    auto report = std::make_shared<TPRichEdit>(owner, heading, richEdit);
    ShowReportPreview(report);
}
