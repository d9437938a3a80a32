/*
 * Supplies the pickers with table cell lookup, globally registered data sources, pop-up placement,
 * a name check and a batch-setter view of a data-set field. The registered sources share one
 * mutex: setters replace them and getters copy them out, so a caller keeps what it fetched even
 * when a replacement arrives. TqvDataFieldBatch holds no value and passes each call on to its
 * field or that field's data set.
 */
#include "ui/html/UqvPickerSources.h"

#include "platform/UqvClock.h"
#include "platform/db/UDataSet.h"
#include "platform/db/UField.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <mutex>

int TqvValueTable::FindColumn(const QString &fieldName) const
{
    for (int i = 0; i < Columns.size(); ++i)
        if (Columns[i].FieldName.compare(fieldName, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QString TqvValueTable::CellText(int row, int column) const
{
    // Indexes out of range give an empty text, so the -1 of FindColumn can be passed straight in.
    if (row < 0 || row >= Rows.size() || column < 0 || column >= Columns.size())
        return {};
    const QVariantList &values = Rows[row];
    // A row may hold fewer values than there are columns; the gap reads as an invalid QVariant.
    const QVariant value = column < values.size() ? values[column] : QVariant();
    const TqvValueColumn &c = Columns[column];
    return c.DisplayText ? c.DisplayText(value) : value.toString();
}

namespace qvpickers {
namespace {
std::mutex g_lock;
std::function<QDateTime()> g_serverTime;
TqvValueTableLoader g_loader;
std::shared_ptr<const TqvFieldValueLists> g_lists;
} // namespace

void SetServerTimeSource(std::function<QDateTime()> source)
{
    std::lock_guard<std::mutex> guard(g_lock);
    g_serverTime = std::move(source);
}

QDateTime ServerTime()
{
    std::function<QDateTime()> source;
    {
        // Only the copy is made under the lock: std::mutex is not recursive, so a source that came
        // back to these functions while it was held would deadlock.
        std::lock_guard<std::mutex> guard(g_lock);
        source = g_serverTime;
    }
    return source ? source() : qvclock::Now();
}

void SetValueTableLoader(TqvValueTableLoader loader)
{
    std::lock_guard<std::mutex> guard(g_lock);
    g_loader = std::move(loader);
}

TqvValueTableLoader ValueTableLoader()
{
    std::lock_guard<std::mutex> guard(g_lock);
    return g_loader;
}

void SetFieldValueLists(std::shared_ptr<const TqvFieldValueLists> lists)
{
    std::lock_guard<std::mutex> guard(g_lock);
    g_lists = std::move(lists);
}

std::shared_ptr<const TqvFieldValueLists> FieldValueLists()
{
    std::lock_guard<std::mutex> guard(g_lock);
    // Made on first use and kept, so callers get a non-null pointer even after null was set.
    if (!g_lists)
        g_lists = std::make_shared<TqvFieldValueLists>();
    return g_lists;
}

void FitFormToWorkArea(QWidget *form, QPoint point)
{
    if (!form)
        return;
    const QScreen *screen = QGuiApplication::screenAt(point);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    const QSize size = form->frameGeometry().size();
    int left = point.x(), top = point.y();
    // QRect::bottom() is the last row inside, hence the + 1. In an area from 0 to 1040, a form 300
    // high at y 900 would reach 1200 and moves up to 600.
    if (top + size.height() > area.bottom() + 1)
        top -= size.height();
    if (left + size.width() > area.right() + 1)
        left = area.right() + 1 - size.width();
    left = std::max(left, 0);
    top = std::max(top, 0);
    if (top > area.bottom() + 1)
        top = area.bottom() + 1 - size.height();
    form->move(left, top);
}

bool IsPlainName(const QString &name)
{
    if (name.isEmpty())
        return false;
    for (int i = 0; i < name.size(); ++i) {
        const char16_t u = name[i].unicode();
        const bool letter = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || u == '_';
        const bool digit = u >= '0' && u <= '9';
        if (!letter && !(digit && i > 0))
            return false;
    }
    return true;
}

} // namespace qvpickers

QString TqvDataFieldBatch::FieldName() const
{
    return m_field->FieldName();
}

QString TqvDataFieldBatch::DisplayLabel() const
{
    return m_field->DisplayLabel();
}

QVariant TqvDataFieldBatch::Value() const
{
    return m_field->Value();
}

QString TqvDataFieldBatch::Text() const
{
    return m_field->AsString();
}

QString TqvDataFieldBatch::DisplayText() const
{
    return m_field->DisplayText();
}

void TqvDataFieldBatch::SetValue(const QVariant &value)
{
    TDataSet *ds = m_field->DataSet();
    // Edit() is called only outside both states, so a record being inserted stays an insert.
    if (ds->State() != dsEdit && ds->State() != dsInsert)
        ds->Edit();
    m_field->SetValue(value);
}

bool TqvDataFieldBatch::IsEditing() const
{
    return m_field->DataSet()->State() == dsEdit || m_field->DataSet()->State() == dsInsert;
}

void TqvDataFieldBatch::Cancel()
{
    m_field->DataSet()->Cancel();
}
