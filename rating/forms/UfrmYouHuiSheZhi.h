#pragma once
// The charge coefficient window TfrmYouHuiSheZhi ("话单收费系数"): coefficients by weekday (XinQiYouHui),
// by date (RiQiYouHui) and by time band (SjdYouHui) on tables of its own. Start and end times are
// picked, never typed. Closing posts what is pending (a refused row keeps the window open on it) and
// tells the running call-record chain to reload.
#include <QDialog>
#include <array>
#include <functional>
#include <memory>

namespace Ui {
class TfrmYouHuiSheZhi;
}
class TDBGridEh;
class TADOTable;
class TDataSource;
class QTime;

class TfrmYouHuiSheZhi : public QDialog {
    Q_OBJECT
public:
    explicit TfrmYouHuiSheZhi(QWidget *owner = nullptr);
    ~TfrmYouHuiSheZhi() override;

    void CoefficientTimePicker();
    // Tests replace the time picker: true with the chosen time.
    std::function<bool(const QString &caption, QTime &time)> PickTime;

protected:
    void done(int result) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TDBGridEh *DBGridXinQi = nullptr, *DBGridRiQi = nullptr, *DBGridSjd = nullptr;
    TDBGridEh *ActiveGrid() const;
    TADOTable *ActiveTable() const;
    void AddClick();
    void DeleteClick();

    void SetupCoefficientGrid(TDBGridEh *grid);
    std::unique_ptr<Ui::TfrmYouHuiSheZhi> ui;
    // Weekday, date and time-band coefficients in page order, each with its source (after its table).
    std::array<std::unique_ptr<TADOTable>, 3> m_tables;
    std::array<std::unique_ptr<TDataSource>, 3> m_sources;
};

// NHuaDanXiShu: the window, modal.
void ShowYouHuiSheZhi(QWidget *mainWindow);
