#pragma once
// TfrmPbxDataAnalyse ("交换机数据分析"): the last raw bytes received from the exchange, one line per byte
// with its character, decimal and hexadecimal value, beside the maker's notice; "发送邮件" hands the
// sample with the exchange's name and a contact address to the maker's analysis service in the user's
// browser (capture/UqvPbxDataAnalyse.h holds the logic). The window owns the sample file and deletes it.
#include <QDialog>
#include <QPointer>
#include <memory>

namespace Ui {
class TfrmPbxDataAnalyse;
}
class QUrl;

class TfrmPbxDataAnalyse : public QDialog {
    Q_OBJECT
public:
    // Lists the sample (raises when it cannot be listed) and shows the notice.
    TfrmPbxDataAnalyse(QWidget *owner, QString samplePath);
    ~TfrmPbxDataAnalyse() override;

    // Opens an address in the user's browser; tests replace it (empty: the browser).
    static void SetUrlOpener(std::function<bool(const QUrl &)> open);

private:
    void Send();
    std::unique_ptr<Ui::TfrmPbxDataAnalyse> ui;
    QString m_samplePath;
};

// The window while it is shown (null otherwise).
extern QPointer<TfrmPbxDataAnalyse> frmPbxDataAnalyse;

// The format editor's "数据分析": refuses without raw data received; after the operator's yes, a sample of
// the last bytes received is listed in the analysis window, shown modally.
void ShowPbxDataAnalyse(QWidget *owner);
