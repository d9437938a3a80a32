#pragma once
// The help-document window: one browser control over the whole window, its caption the shown page's
// title. The caller shows it modally and frees it:
//     TfrmWebBrowser window(owner, helpFolder + "/ruvo.htm");
//     window.exec();
// A web address is handed to the user's browser; the window then says where it went.
#include <QDialog>
#include <QPointer>
#include <memory>

namespace Ui {
class TfrmWebBrowser;
}
class TqvWebBrowser;

class TfrmWebBrowser : public QDialog {
    Q_OBJECT
public:
    TfrmWebBrowser(QWidget *owner, const QString &address);
    ~TfrmWebBrowser() override;

    TqvWebBrowser *qvWebBrowser;

    // The caption becomes the document's title.
    void qvWebBrowserTitleChange(const QString &text);

private:
    std::unique_ptr<Ui::TfrmWebBrowser> ui;
};

// The window while it exists.
extern QPointer<TfrmWebBrowser> frmWebBrowser;
