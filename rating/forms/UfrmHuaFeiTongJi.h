#pragma once
// The charge statistics window TfrmHuaFeiTongJi ("话费统计"): the phone users that one field condition
// selects, their calls of a period counted and summed per category into a private statistics work table
// (rating's RunHuaFeiTongJi), shown with column totals and printed as lists or grouped by user,
// department or agreement customer. Every change of a condition closes the shown result, so a print-out
// matches the screen.
#include <QWidget>
#include <memory>

namespace Ui {
class TfrmHuaFeiTongJi;
}
class QToolBar;
class TDBGridEh;
class TDHCXOption;
class TStatResultGrid;
class TTmpTableMgr;
class TqvCmpSymbol;
struct TQvCXField;
template <class T> class TqvStrItems;

class TfrmHuaFeiTongJi : public QWidget {
    Q_OBJECT
public:
    // asMdiChild: as an MDI child of the main window (the menu's way).
    explicit TfrmHuaFeiTongJi(QWidget *owner = nullptr, bool asMdiChild = true);
    ~TfrmHuaFeiTongJi() override;

    TDHCXOption &Option() { return *m_option; }
    bool ResultOpen() const;

    // "查询": false when refused (the balloon shown) or failed (raises).
    bool Query();
    // A print button by its master field ("" for the lists; sumList: "统计列表"); false without a result.
    bool Print(const QString &masterField, const QString &masterCaption, bool sumList = false);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    TDBGridEh *DBGridEh1 = nullptr;
    QToolBar *ToolBar1 = nullptr;

    void FieldChange();
    void CloseResult();
    std::unique_ptr<Ui::TfrmHuaFeiTongJi> ui;
    std::unique_ptr<TqvStrItems<TQvCXField>> m_fields;
    std::unique_ptr<TqvStrItems<TqvCmpSymbol>> m_cmps, m_durationCmps;
    std::unique_ptr<TTmpTableMgr> m_tables;
    std::unique_ptr<TDHCXOption> m_option;
    std::unique_ptr<TStatResultGrid> m_result; // after the option and the work tables it uses
    bool m_filling = false;
};

// NHuaFeiTongJi: a new charge statistics window as an MDI child of the main window.
void ShowHuaFeiTongJi(QWidget *mainWindow);
