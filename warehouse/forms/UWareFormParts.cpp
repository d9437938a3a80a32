#include "warehouse/forms/UWareFormParts.h"

#include "core/UqvRefusal.h"
#include "core/Uqvprompt.h"
#include "core/forms/UFormKit.h"
#include "platform/db/UDataSet.h"
#include "ui/UDBGridEh.h"
#include "ui/UQvTitleToolBar.h"
#include "ui/Udmimagelist.h"

#include <QAction>
#include <QEvent>
#include <QFontMetrics>
#include <QPointer>
#include <QToolButton>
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

namespace {

// The whole text of a caption button, fitted to its bar as the bar is shown and resized.
class TTitleFit : public QObject {
public:
    TTitleFit(QAction *button, TQvTitleToolBar *bar) : QObject(button), m_button(button), m_bar(bar)
    {
        bar->installEventFilter(this);
    }
    void SetText(const QString &text)
    {
        m_text = text;
        Fit();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Resize || event->type() == QEvent::Show)
            if (watched == m_bar.data())
                Fit();
        return QObject::eventFilter(watched, event);
    }

private:
    void Fit()
    {
        auto *bar = qobject_cast<TQvTitleToolBar *>(m_bar.data()); // none while the bar is being destroyed
        if (!bar)
            return;
        const QToolButton *widget = bar->ButtonWidget(m_button);
        const QFontMetrics metrics = widget ? widget->fontMetrics() : bar->fontMetrics();
        // What the bar and the button take besides the caption, and the least the bar needs: room for "…".
        const int besides = bar->sizeHint().width() - metrics.horizontalAdvance(m_button->text());
        bar->setMinimumWidth(besides + metrics.horizontalAdvance(QChar(0x2026)));
        // A bar not shown yet has no width of its own: the whole text until it has.
        const QString shown =
            bar->isVisible() ? metrics.elidedText(m_text, Qt::ElideRight, qMax(0, bar->width() - besides)) : m_text;
        if (m_button->text() != shown)
            m_button->setText(shown);
        m_button->setToolTip(m_text);
    }

    QAction *m_button;
    QPointer<QObject> m_bar; // the bar (a plain object here: its events come while it is being destroyed too)
    QString m_text;
};

} // namespace

void SetTitleText(QAction *button, const QString &text)
{
    auto *bar = button ? qobject_cast<TQvTitleToolBar *>(button->parent()) : nullptr;
    if (!bar) {
        if (button)
            button->setText(text);
        return;
    }
    auto *fit = button->findChild<TTitleFit *>(QString(), Qt::FindDirectChildrenOnly);
    if (!fit)
        fit = new TTitleFit(button, bar);
    fit->SetText(text);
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
