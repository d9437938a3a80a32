#include "warehouse/forms/UWareFormParts.h"

#include "core/UqvRefusal.h"
#include "core/Uqvprompt.h"
#include "core/forms/UFormKit.h"
#include "platform/db/UDataSet.h"
#include "ui/UDBGridEh.h"
#include "ui/UQvTitleToolBar.h"
#include "ui/Udmimagelist.h"

#include <QAction>
#include <QPointer>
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

void ShowAtGrid(TDBGridEh *grid, const QString &field, const QString &text)
{
    if (grid)
        ShowRowRefusal(grid, field, text);
}

} // namespace

void GuardGridPosts(TDataSet *dataSet, TDBGridEh *grid, std::function<void(TDataSet *)> check)
{
    // Told once the grid is back on the refused row (a post may come from the grid leaving it).
    const auto tell = [grid = QPointer<TDBGridEh>(grid)](const QString &field, const QString &text) {
        QMetaObject::invokeMethod(
            grid.data(),
            [grid, field, text] {
                if (grid)
                    ShowAtGrid(grid, field, text);
            },
            Qt::QueuedConnection);
    };
    dataSet->BeforePost = [tell, check = std::move(check)](TDataSet *ds) {
        try {
            check(ds);
        } catch (const EAbort &) {
            throw;
        } catch (const Exception &e) { // a refusal names its field
            tell(e.Subject(), e.Message());
            Abort();
        }
    };
    dataSet->OnPostError = [tell](TDataSet *, EDatabaseError &e, TDataAction &action) {
        tell(e.Subject(), e.Message());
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
        ShowAtGrid(grid, e.Subject(), e.Message());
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
