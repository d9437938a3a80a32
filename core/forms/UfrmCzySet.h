#pragma once
// The operator set-up (TfrmCzySet): the operators of the table Users in a grid (dmConnect's tbuser) and
// the fields to add, change and delete one. Embedded borderless in the rights window's first page.
#include <QWidget>
#include <functional>
#include <memory>

namespace Ui {
class TfrmCzySet;
}
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QToolButton;
class TDBGridEh;
class TDataSet;

class TfrmCzySet : public QWidget {
    Q_OBJECT
public:
    explicit TfrmCzySet(QWidget *parent = nullptr);
    ~TfrmCzySet() override;

    // The group list again (another window calls it: the rights window, after its groups changed).
    void RefreshGroups();
    // The operator set-up's help page (the rights window's help is this one's).
    void ShowHelp();
    // The department pick (a seam for tests, which replace it): true with the chosen name.
    std::function<bool(QString &dept)> PickDept;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TDBGridEh *DBGridEhUsers;
    QLineEdit *EditOperatorName, *EditOperatorId, *EditKouLing, *EditReKouLing, *EditDept;
    QComboBox *ComboBoxUserGroup;
    QToolButton *btnSelDept;
    QCheckBox *CheckBoxAdmin;
    QPushButton *btnAdd, *btnModify, *btnDelete, *btnHelp, *btnClose;
    void SaveClick(bool adding);
    void btnDeleteClick();
    void SelectDeptClick();
    void ShowCurrentOperator(TDataSet *dataSet);

    std::unique_ptr<Ui::TfrmCzySet> ui;
    std::function<void(TDataSet *)> m_previousAfterScroll;
};
