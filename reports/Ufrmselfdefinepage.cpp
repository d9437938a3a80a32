/*
 * Edits the six page measures of the report currently set in g_ReportMgr. The constructor loads
 * the paper for its title and shows it, so that title must be set before the window is created.
 * The OK button runs Store, which checks all fields on a copy before it touches the shared paper,
 * and closes the window only on success. The defaults button just refills the fields, so nothing
 * changes until OK.
 */
#include "reports/Ufrmselfdefinepage.h"

#include "core/UqvGuarded.h"
#include "core/Uqvappbase.h"
#include "core/Uqvprompt.h"
#include "platform/Exception.h"
#include "reports/Uqvreportmgr.h"
#include "reports/ui_Ufrmselfdefinepage.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <cmath>

TfrmSelfDefinePage::TfrmSelfDefinePage(QWidget *owner) : QDialog(owner), ui(std::make_unique<Ui::TfrmSelfDefinePage>())
{
    ui->setupUi(this);
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::WindowStaysOnTopHint);
    CreateTraceInfo(this);
    g_ReportMgr.ReadPaper(g_ReportMgr.title);
    ShowPaper(g_ReportMgr.paper);
    for (QLineEdit *e : {ui->EditPageWidth, ui->EditPageLength, ui->EditLeftMargin, ui->EditRightMargin,
                         ui->EditTopMargin, ui->EditBottomMargin})
        e->installEventFilter(this);
    connect(ui->btnOk, &QPushButton::clicked, this, &TfrmSelfDefinePage::btnOkClick);
    connect(ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->btnGetDefault, &QPushButton::clicked, this, &TfrmSelfDefinePage::btnGetDefaultClick);
}

TfrmSelfDefinePage::~TfrmSelfDefinePage() = default;

// Rounds to two decimals, then cuts trailing zeros and a bare point: 12.5 goes from "12.50" to
// "12.5", and 210 from "210.00" over "210." to "210". The point stops the loop, so the zero of 210
// itself survives. 0.004 rounds to zero and shows as empty.
QString TfrmSelfDefinePage::FormatMm(double value)
{
    const double rounded = std::round(value * 100) / 100;
    if (rounded == 0)
        return QString();
    QString s = QString::number(rounded, 'f', 2);
    while (s.endsWith(QLatin1Char('0')))
        s.chop(1);
    if (s.endsWith(QLatin1Char('.')))
        s.chop(1);
    return s;
}

void TfrmSelfDefinePage::ShowPaper(const TqvReportSize &p)
{
    ui->EditPageWidth->setText(FormatMm(p.width));
    ui->EditPageLength->setText(FormatMm(p.length));
    ui->EditLeftMargin->setText(FormatMm(p.leftmargin));
    ui->EditRightMargin->setText(FormatMm(p.rightmargin));
    ui->EditTopMargin->setText(FormatMm(p.topmargin));
    ui->EditBottomMargin->setText(FormatMm(p.bottommargin));
}

bool TfrmSelfDefinePage::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Enter moves to the next field; consuming the key keeps it from reaching the dialog and
        // pressing its default button.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            focusNextChild();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmSelfDefinePage::Store()
{
    struct Field {
        QLineEdit *edit;
        const char *empty;
        double *target;
        const char *caption;
    };
    // The fields below write into this copy, so an error in a later field leaves g_ReportMgr.paper
    // untouched.
    TqvReportSize p = g_ReportMgr.paper;
    const Field fields[] = {
        {ui->EditPageWidth, "210", &p.width, "纸宽"},       {ui->EditPageLength, "297", &p.length, "纸长"},
        {ui->EditLeftMargin, "0", &p.leftmargin, "左边距"}, {ui->EditRightMargin, "0", &p.rightmargin, "右边距"},
        {ui->EditTopMargin, "0", &p.topmargin, "上边距"},   {ui->EditBottomMargin, "0", &p.bottommargin, "下边距"}};
    for (const Field &f : fields) {
        // The default goes into the edit as well, so the operator sees the value that is used.
        if (f.edit->text().trimmed().isEmpty())
            f.edit->setText(QString::fromLatin1(f.empty));
        bool ok = false;
        const double v = f.edit->text().trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(v)) {
            f.edit->setFocus();
            throw Exception(QStringLiteral("“%1”不是有效的数值：%2").arg(QString::fromUtf8(f.caption), f.edit->text()));
        }
        *f.target = v;
    }
    p.papersize = 256;
    p.orientation = 1;
    const TqvReportSize before = g_ReportMgr.paper;
    g_ReportMgr.paper = p;
    // SavePaper takes no argument and works on the shared paper, so the new values must be in
    // place first; if it raises, the former paper comes back.
    TqvOnFailure restore([&] { g_ReportMgr.paper = before; });
    g_ReportMgr.SavePaper();
}

void TfrmSelfDefinePage::btnOkClick()
{
    if (RunGuarded([this] { Store(); }))
        accept();
}

void TfrmSelfDefinePage::btnGetDefaultClick()
{
    ShowPaper(g_ReportMgr.defaults);
}
