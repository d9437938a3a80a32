#pragma once
// The self-defined page ("自定义页面"): the operator types the paper size and the margins of the current
// report (g_ReportMgr) in millimetres; "确认" stores them under the report's title (SavePaper: margins
// raised to the printer's, sizes clamped), "取默认值" shows the report's defaults without storing them.
#include <QDialog>
#include <memory>

namespace Ui {
class TfrmSelfDefinePage;
}
struct TqvReportSize;

class TfrmSelfDefinePage : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSelfDefinePage(QWidget *owner = nullptr);
    ~TfrmSelfDefinePage() override;

    // "########.##": up to two decimals, digits only where needed; zero shows as empty.
    static QString FormatMm(double value);
    // Stores the fields (empty width 210, length 297, margins 0); raises an Exception with the reason
    // when a field is no number or the margins leave no room, storing nothing.
    void Store();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void ShowPaper(const TqvReportSize &paper);
    void btnOkClick();
    void btnGetDefaultClick();

    std::unique_ptr<Ui::TfrmSelfDefinePage> ui;
};
