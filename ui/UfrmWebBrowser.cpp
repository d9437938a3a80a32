/*
 * A dialog that loads one address into its browser control and takes each non-empty page title as
 * its caption.
 */
#include "ui/UfrmWebBrowser.h"

#include "ui/Uqvwebbrowser.h"
#include "ui/ui_UfrmWebBrowser.h"

QPointer<TfrmWebBrowser> frmWebBrowser;

TfrmWebBrowser::TfrmWebBrowser(QWidget *owner, const QString &address)
    : QDialog(owner), ui(std::make_unique<Ui::TfrmWebBrowser>())
{
    ui->setupUi(this);
    qvWebBrowser = ui->qvWebBrowser;
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    setWindowTitle(QStringLiteral("help document "));
    // Connected before Navigate, so that a title reported during loading is not missed.
    connect(qvWebBrowser, &TqvWebBrowser::TitleChanged, this, &TfrmWebBrowser::qvWebBrowserTitleChange);
    frmWebBrowser = this;
    qvWebBrowser->Navigate(address);
}

// Defined here because unique_ptr needs the complete Ui type to delete it.
TfrmWebBrowser::~TfrmWebBrowser() = default;

void TfrmWebBrowser::qvWebBrowserTitleChange(const QString &text)
{
    if (!text.isEmpty())
        setWindowTitle(text);
}
