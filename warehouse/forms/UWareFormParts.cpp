#include "warehouse/forms/UWareFormParts.h"

#include "core/UqvRefusal.h"
#include "core/Uqvprompt.h"
#include "core/forms/UFormKit.h"
#include "platform/db/UDataSet.h"
#include "ui/UDBGridEh.h"
#include "ui/UQvTitleToolBar.h"
#include "ui/Udmimagelist.h"

#include <QAction>
#include <QVBoxLayout>

QAction *SetTitleButton(TQvTitleToolBar *bar, const QString &name, const QString &caption)
{
    bar->SetFont(TqvFont(bar->font(), clWhite));
    QAction *button = bar->AddButton(name, caption);
    button->setCheckable(true);
    button->setChecked(true);
    button->setEnabled(false);
    bar->Loaded();
    return button;
}

TqvImageList *MenuImages16()
{
    return dmImageList ? dmImageList->ImageListMenu16 : nullptr;
}

TqvImageList *StateImages16()
{
    return dmImageList ? dmImageList->StateImageList16 : nullptr;
}

namespace {

// Moves the grid onto the column of the field (when it shows one) and shows the text there.
void ShowAtGrid(TDBGridEh *grid, const QString &field, const QString &text)
{
    if (!grid)
        return;
    if (!field.isEmpty())
        if (TColumnEh *column = grid->FieldColumns(field))
            if (column->Visible() && column->Field())
                grid->SetSelectedField(column->Field());
    ShowBalloon(grid, text);
}

} // namespace

void GuardGridPosts(TDataSet *dataSet, TDBGridEh *grid, std::function<void(TDataSet *)> check)
{
    dataSet->BeforePost = [grid, check = std::move(check)](TDataSet *ds) {
        try {
            check(ds);
        } catch (const EAbort &) {
            throw;
        } catch (const EqvRefused &e) {
            ShowAtGrid(grid, e.Refusal().Control, e.Message());
            Abort();
        } catch (const Exception &e) {
            ShowAtGrid(grid, QString(), e.Message());
            Abort();
        }
    };
    dataSet->OnPostError = [grid](TDataSet *, EDatabaseError &e, TDataAction &action) {
        ShowAtGrid(grid, QString(), e.Message());
        action = daAbort;
    };
}

bool ResolvePendingRow(TDataSet *dataSet, TDBGridEh *grid, const QString &what)
{
    if (!DataSetEditing(dataSet))
        return true;
    if (!QvAsk(what + QStringLiteral("已经修改，是否保存？"), TqvMsgButtons::YesNo, TqvMsgIcon::Question)) {
        dataSet->Cancel();
        return true;
    }
    try {
        dataSet->Post();
    } catch (const EAbort &) {
        return false; // the refusal is shown at the grid
    } catch (const Exception &e) {
        ShowAtGrid(grid, QString(), e.Message());
        return false;
    }
    return true;
}

TWareFormHost::TWareFormHost(QWidget *owner, const QString &objectName, std::function<bool()> canClose)
    : QDialog(owner, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_canClose(std::move(canClose))
{
    setObjectName(objectName);
}

void TWareFormHost::Hold(QWidget *form)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(form);
    setWindowTitle(form->windowTitle());
    resize(form->size());
}

void TWareFormHost::reject()
{
    if (m_canClose && !m_canClose())
        return;
    QDialog::reject();
}
