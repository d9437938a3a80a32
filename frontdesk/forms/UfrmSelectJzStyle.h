#pragma once
// The settlement-style picker: the caller's list of settlement styles with their settle-to-zero rule;
// confirming makes the chosen style the list's current index. "方式设置" opens the settlement-style set-up
// and lists the styles again.
#include "core/UqvStringList.h"
#include "hotel/UJzStyle.h"

#include <QDialog>
#include <memory>

namespace Ui {
class TfrmSelectJzStyle;
}

class QPushButton;
class TqvListView;

class TfrmSelectJzStyle : public QDialog {
    Q_OBJECT
public:
    TfrmSelectJzStyle(QWidget *owner, TqvStrItems<TJzStyle> *styles);
    ~TfrmSelectJzStyle() override;

private:
    TqvListView *ListView1;
    QPushButton *btnOk, *btnCancel, *btnJzStyleSet;
    void btnOkClick();
    void btnJzStyleSetClick();

    void BuildItems();

    std::unique_ptr<Ui::TfrmSelectJzStyle> ui;
    TqvStrItems<TJzStyle> *m_styles;
};

// Shows the picker at the screen point; true when a style was confirmed (it is then the list's current
// index, which is left unchanged on cancel).
bool SelectCheckoutStyle(QWidget *owner, TqvStrItems<TJzStyle> &styles, QPoint at);
// The picker while it is shown (for tests), else null.
TfrmSelectJzStyle *frmSelectJzStyle();
