#pragma once
// The account statistics window TfrmZhangHaoTongJi ("帐号统计"): the phone accounts that one field condition
// selects, their account calls of a period counted and summed per category into a private statistics work
// table (rating's RunZhangHaoTongJi), shown with column totals and printed as lists or grouped by account
// or account user. The account twin of the charge statistics window, on the same conditions.
#include <QWidget>
#include <memory>

namespace Ui {
class TfrmZhangHaoTongJi;
}
class QToolBar;
class TDBGridEh;
class TDHCXOption;
class TStatResultGrid;
class TTmpTableMgr;
class TqvCmpSymbol;
template <class T> class TqvStrItems;

class TfrmZhangHaoTongJi : public QWidget {
    Q_OBJECT
public:
    explicit TfrmZhangHaoTongJi(QWidget *owner = nullptr, bool asMdiChild = true);
    ~TfrmZhangHaoTongJi() override;

    TDHCXOption &Option() { return *m_option; }
    bool ResultOpen() const;
    // "查询": false when refused (the balloon shown); a failure raises.
    bool Query();
    // A print button by its master field ("" for the lists; sumList: "统计列表"); false without a result.
    bool Print(const QString &masterField, const QString &masterCaption, bool sumList = false);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    TDBGridEh *DBGridEh = nullptr;
    QToolBar *ToolBar1 = nullptr;

    void FieldChange();
    void CloseResult();
    std::unique_ptr<Ui::TfrmZhangHaoTongJi> ui;
    std::unique_ptr<TqvStrItems<TqvCmpSymbol>> m_cmps, m_durationCmps;
    std::unique_ptr<TTmpTableMgr> m_tables;
    std::unique_ptr<TDHCXOption> m_option;
    std::unique_ptr<TStatResultGrid> m_result; // after the option and the work tables it uses
    bool m_filling = false;
};

// NZhangHaoTongJi: a new account statistics window as an MDI child of the main window.
void ShowZhangHaoTongJi(QWidget *mainWindow);
