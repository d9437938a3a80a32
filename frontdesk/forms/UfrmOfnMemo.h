#pragma once
// The common-remarks picker "常用备注列表": the remark texts the hotel uses again and again (table OfnMemo,
// edited in the window's own tbOfnMemo), kept and picked in a small pop-up list; the chosen text goes to the
// caller.
#include <QDialog>
#include <functional>
#include <memory>

namespace Ui {
class TfrmOfnMemo;
}

class QToolButton;
class TDBCtrlGrid;
class TADOTable;
class TDBMemo;
class TDataSet;
class TDataSource;
class TTraceInfo;

class TfrmOfnMemo : public QDialog {
    Q_OBJECT
public:
    TfrmOfnMemo(QWidget *owner, QString *result);
    ~TfrmOfnMemo() override;

    // Height of one remark panel as designed; the grid shows as many panels as fit, at least one.
    static constexpr int kDesignedPanelHeight = 46;

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TDBCtrlGrid *DBCtrlGrid1;
    TDBMemo *DBMemoOfnMemo;
    QToolButton *NavFirst, *NavPrior, *NavNext, *NavLast;
    QToolButton *tbnSel, *tbnNew, *tbnApply, *tbnCancel, *tbnDel, *tbnClose;
    std::unique_ptr<TADOTable> tbOfnMemo; // the remarks by Id, open while the picker shows
    std::unique_ptr<TDataSource> dsOfnMemo;
    void tbnSelClick();
    void tbnNewClick();
    void tbnApplyClick();
    void tbnCancelClick();
    void tbnDelClick();
    void tbnCloseClick();
    // Places the memo over the current panel when the table's state changes.
    void DataSourceStateChange();
    void FormResize();
    // Frame and colours of one remark panel; the editable memo goes over the current one.
    void DBCtrlGrid1PaintPanel(TDBCtrlGrid *grid, int index);

    TDataSet *Table() const;
    void PlaceMemo();

    std::unique_ptr<Ui::TfrmOfnMemo> ui;
    QString *m_result;
    int m_panelHeight = kDesignedPanelHeight;
    TTraceInfo *m_trace = nullptr;
};

// The picker while it is shown, else null.
TfrmOfnMemo *frmOfnMemo();
// The picker at a screen point (moved so that it ends inside the work area); the chosen remark, or an empty
// text when it was closed without a choice.
QString SelectCommonMemo(QWidget *owner, QPoint at);
