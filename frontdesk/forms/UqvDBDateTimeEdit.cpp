/*
 * Keeps a date-time editor and one database field in step through a field link: the link's events
 * refresh the editor, and a user's edit goes straight into the field. m_showing separates the two
 * directions, so a value set by ShowField is not taken for an edit.
 */
#include "frontdesk/forms/UqvDBDateTimeEdit.h"

#include "platform/db/UField.h"

TqvDBDateTimeEdit::TqvDBDateTimeEdit(QWidget *parent) : QDateTimeEdit(parent)
{
    setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm"));
    setCalendarPopup(true);
    setMinimumDateTime(QDateTime(QDate(1900, 1, 1), QTime(0, 0)));
    setSpecialValueText(QStringLiteral(" "));
    m_link.OnDataChange = [this] { ShowField(); };
    m_link.OnActiveChange = [this] { ShowField(); };
    m_link.OnEditingChange = [this] { ShowField(); };
    m_link.OnUpdateData = [this] {
        if (TField *f = m_link.Field(); f && m_link.IsModified()) {
            f->SetAsDateTime(dateTime());
            m_link.Taken();
        }
    };
    connect(this, &QDateTimeEdit::dateTimeChanged, this, &TqvDBDateTimeEdit::UserEdited);
}

void TqvDBDateTimeEdit::SetReadOnly(bool readOnly)
{
    m_link.ReadOnly = readOnly;
    QDateTimeEdit::setReadOnly(readOnly);
}

void TqvDBDateTimeEdit::ShowField()
{
    m_showing = true;
    TField *f = m_link.Field();
    QDateTime value;
    if (f && !f->IsNull())
        value = f->AsDateTime();
    // Years up to 1900 count as no date: 1900-06-01 shows as the minimum, whose special text is
    // one blank.
    setDateTime(value.isValid() && value.date().year() > 1900 ? value : minimumDateTime());
    m_showing = false;
}

void TqvDBDateTimeEdit::UserEdited(const QDateTime &value)
{
    if (m_showing || m_link.ReadOnly)
        return;
    TField *f = m_link.Field();
    // If the link cannot enter edit state, the typed value gives way to what the field holds.
    if (!f || !m_link.Edit()) {
        ShowField();
        return;
    }
    m_link.Writing = true;
    try {
        f->SetAsDateTime(value);
    } catch (const std::exception &e) {
        m_link.Writing = false;
        ReportDataError(this, e);
        return;
    }
    m_link.Writing = false;
}
