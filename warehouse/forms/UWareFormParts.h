#pragma once
// What the goods windows share: the title bar's caption button, the program's 16-pixel images, and the
// handling of a settings grid's pending row (a refused post shown at the grid, save or discard on closing).
#include <QDialog>
#include <QPointer>
#include <QString>
#include <functional>

class QAction;
class QWidget;
class TDataSet;
class TDBGridEh;
class TQvTitleToolBar;
class TqvImageList;

// The bar's one caption button (white text on the gradient), disabled and shown pressed.
QAction *SetTitleButton(TQvTitleToolBar *bar, const QString &name, const QString &caption);
// Shows the text on the bar's caption button within the bar's room: cut with "…" where the whole text does
// not fit, whole in the tool tip, and cut again whenever the bar is shown or its width changes. The bar then
// asks no more width than it needs to show "…", so that a long text (a category's name of 100 characters)
// never widens its window or squeezes the panes beside it.
void SetTitleText(QAction *button, const QString &text);

// The program's 16-pixel menu and state images; null before the image module exists.
TqvImageList *MenuImages16();
TqvImageList *StateImages16();

// The row check of a settings grid: `check` runs before each post of the data set. A refusal it raises
// (EqvRefused naming a field, or any Exception) and a failure of the database at the post are shown as the
// balloon at the grid's cell of the field they name in the refused row (else its current cell), once the grid
// stands on that row again; the post then stops silently (EAbort) and the row stays in edit for correction or
// cancelling.
void GuardGridPosts(TDataSet *dataSet, TDBGridEh *grid, std::function<void(TDataSet *)> check);

// A pending row of the grid's data set when its window closes: the operator is asked whether to save it
// ("what" names the rows, e.g. "商品资料"). Yes posts it (false when the post was refused: the window stays
// open), No cancels it. True when nothing is pending any more.
bool ResolvePendingRow(TDataSet *dataSet, TDBGridEh *grid, const QString &what);

// The modal frame of a goods window that also docks into a page: the window fills the frame; closing the
// frame asks the window first (canClose false keeps it open).
class TWareFormHost : public QDialog {
public:
    TWareFormHost(QWidget *owner, const QString &objectName, std::function<bool()> canClose = {});
    // Takes the window into the frame, with its caption and size.
    void Hold(QWidget *form);
    void reject() override;

private:
    std::function<bool()> m_canClose;
};
