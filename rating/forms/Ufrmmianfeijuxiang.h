#pragma once
// The small list editors of call accounting, each a modal dialog over one table it opens for itself:
//  - Tfrmmianfeijuxiang ("自定义免费局向"): the free directions, MianFeiJuXiang.Juxiang;
//  - TfrmXianBoJuHao ("设置本地网限拨局向"): the restricted local prefixes of the billing boxes,
//    TeShuHaoMa.SpecialJuHao;
//  - TfrmBoHaoCanShu ("计费卡拨号参数设置"): the dialling parameters of the billing cards, BoHaoCanShu.
// Closing posts a pending edit or a new row (a new row with an empty value is dropped); a row the checks
// refuse keeps the dialog open on it. Deleting asks first and is one statement.
#include <QDialog>
#include <QPoint>
#include <memory>

class QLabel;
class TDBGridEh;
class TDataSet;
class TDataSource;

class TqvListEditDialog : public QDialog {
    Q_OBJECT
public:
    // Posts what is pending; false (and the row kept current) when the checks refuse it.
    bool PostPending();

protected:
    // The dialog's own data set (its data source is named sourceName), closed until the dialog opens it.
    TqvListEditDialog(QWidget *owner, std::unique_ptr<TDataSet> dataSet, const char *sourceName, QString valueField,
                      QString deleteText, QString deleteCaption);
    ~TqvListEditDialog() override;
    void Setup(QLayout *gridLayout, QLabel *status);
    void ShowCount();
    void done(int result) override;
    std::unique_ptr<TDataSet> m_dataSet;
    std::unique_ptr<TDataSource> m_source;
    QString m_valueField, m_deleteText, m_deleteCaption;
    QLabel *m_status = nullptr;
    TDBGridEh *DBGrid1 = nullptr;
    void NewClick();
    // Asks (unless the list is empty) and deletes the current row; false when nothing was deleted.
    bool DeleteClick();
};

namespace Ui {
class Tfrmmianfeijuxiang;
class TfrmXianBoJuHao;
class TfrmBoHaoCanShu;
} // namespace Ui

class Tfrmmianfeijuxiang : public TqvListEditDialog {
    Q_OBJECT
public:
    explicit Tfrmmianfeijuxiang(QWidget *owner = nullptr);
    ~Tfrmmianfeijuxiang() override;

private:
    std::unique_ptr<Ui::Tfrmmianfeijuxiang> ui;
};

class TfrmXianBoJuHao : public TqvListEditDialog {
    Q_OBJECT
public:
    explicit TfrmXianBoJuHao(QWidget *owner = nullptr);
    ~TfrmXianBoJuHao() override;

private:
    std::unique_ptr<Ui::TfrmXianBoJuHao> ui;
};

class TfrmBoHaoCanShu : public TqvListEditDialog {
    Q_OBJECT
public:
    explicit TfrmBoHaoCanShu(QWidget *owner = nullptr);
    ~TfrmBoHaoCanShu() override;

private:
    std::unique_ptr<Ui::TfrmBoHaoCanShu> ui;
};

// Checks the right NFreeJuXiangSet ("自定义免费局向设置") and shows the free directions modally at the
// point (kept inside the work area).
void ShowFreeJuXiangDialog(QWidget *owner, QPoint point);
// The menu items: NFreeJuXiangSet centred; NXianBoJuXiang and NBoHaoCanShu only with roBillingBox.
void ShowFreeJuXiangFromMenu(QWidget *mainWindow);
void ShowXianBoJuHao(QWidget *mainWindow);
void ShowBoHaoCanShu(QWidget *mainWindow);
