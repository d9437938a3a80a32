#pragma once
// The entry of one deposit movement of a stay or a team ("新增押金记录"): an amount and a deposit style,
// whose mode asks for a positive (added) or negative (subtracted) amount. Unlike the consumption entry,
// the dialog stores the movement itself, in one transaction, while the stay or team is still in house.
// Also the style picker "选择押金支付方式" (TfrmSelYaJinStyle), which only this dialog opens.
#include "hotel/URoomOption.h"
#include "hotel/UYaJinOption.h"

#include <QDialog>
#include <memory>

namespace Ui {
class TfrmAddYaJinJilu;
}
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QTreeWidget;

class TfrmAddYaJinJilu : public QDialog {
    Q_OBJECT
public:
    TfrmAddYaJinJilu(QWidget *owner, TYaJinOption &record, const TRoomOption &stay);
    ~TfrmAddYaJinJilu() override;

    // The styles again from the table; the style chosen before stays chosen (found by name, else by its
    // key), none when it is gone.
    void ReloadStyles();

    const TqvStrItems<TYaJinStyle> &Styles() const { return m_styles; }
    // The key of the movement stored by the last confirmation (0 before).
    int NewId() const { return m_newId; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLineEdit *EditYaJin;
    QLabel *lblYaJin;
    QComboBox *ComboYaJinPayStyle;
    QToolButton *btnSelStyle;
    QPushButton *btnYaJinStyleSet, *btnOk, *btnCancel;
    void btnSelStyleClick();
    void btnYaJinStyleSetClick();
    void EditYaJinChange();
    void btnOkClick();

    void Refuse(const QString &text);
    std::unique_ptr<Ui::TfrmAddYaJinJilu> ui;
    TYaJinOption &m_record;
    TRoomOption m_stay;
    TqvStrItems<TYaJinStyle> m_styles;
    int m_newId = 0;
};

class TfrmSelYaJinStyle : public QDialog {
    Q_OBJECT
public:
    TfrmSelYaJinStyle(QWidget *owner, TqvStrItems<TYaJinStyle> &styles);

private:
    QTreeWidget *ListView1;
    QPushButton *btnOk, *btnCancel;
    void btnOkClick();

    TqvStrItems<TYaJinStyle> &m_styles;
};
