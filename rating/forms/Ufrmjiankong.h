#pragma once
// The business-hall dialling monitor Tfrmjiankong ("营业厅拨号监视"): one row per pay phone on a billing-box
// line, keyed by (box, card, line, number), showing its state picture and, during a call, the number
// dialled, the start and the running time. The states come from the billing box's line source, started
// with the window; however the window closes, the source stops and the box returns to polling. Without a
// billing box the rows carry the state "无计费器".
#include "rating/UYytMonitor.h"

#include <QWidget>
#include <memory>

namespace Ui {
class Tfrmjiankong;
}
class QTreeWidgetItem;

enum class TYytRowState { Idle, Busy, NoBox };

class Tfrmjiankong : public QWidget {
    Q_OBJECT
public:
    explicit Tfrmjiankong(QWidget *owner = nullptr, bool asMdiChild = true);
    ~Tfrmjiankong() override;

    // Shows one line's state in its row; false when no row has the state's key.
    bool UpdateLine(const TYytLineState &state);
    // The row of a key (null: none) and its state.
    QTreeWidgetItem *Row(const TYytLineKey &key) const;
    TYytRowState RowState(const QTreeWidgetItem *row) const;
    bool Watching() const { return static_cast<bool>(m_source); }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void SetRowState(QTreeWidgetItem *row, TYytRowState state);
    void StopSource();
    std::unique_ptr<Ui::Tfrmjiankong> ui;
    std::vector<TYytPhone> m_phones; // row i is m_phones[i]
    std::unique_ptr<TqvYytLineSource> m_source;
};

// Menu "营业厅监视" (billing-box edition): the monitor as an MDI child of the main window; the open one is
// brought forward instead of a second.
void ShowJianKong(QWidget *mainWindow);
