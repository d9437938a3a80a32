#include "ui/Uqvdatetimepicker.h"

#include "platform/UqvClock.h"
#include "platform/Uqvdatetimefunc.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QStyle>
#include <algorithm>
#include <utility>

namespace {
// The digits a section holds when it is complete ("2024" of yyyy, "09" of HH).
int SectionWidth(const QDateTimeEdit *field, QDateTimeEdit::Section section)
{
    switch (section) {
    case QDateTimeEdit::YearSection:
        return field->displayFormat().contains(QLatin1String("yyyy")) ? 4 : 2;
    case QDateTimeEdit::MSecSection:
        return 3;
    default:
        return 2;
    }
}

// The application's filter behind InstallDateFieldSectionClicks. A plain left click into the text of a
// date or time field selects the section under the cursor. A digit typed where no section is being typed
// (a cursor in a whole section, or a selection wider than one) replaces the current section, as one
// typed into its selection does. A separator typed right after the field moved on to the next section by
// itself (a section typed in full: "22" of the hour) is taken as that move: "22:00:00" sets the minutes
// too, instead of skipping to the seconds.
class TDateSectionClickFilter : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonRelease:
            ClickReleased(watched, static_cast<QMouseEvent *>(event));
            return false;
        case QEvent::KeyPress:
            return KeyPressed(watched, static_cast<QKeyEvent *>(event));
        case QEvent::MouseButtonPress:
        case QEvent::FocusOut:
            if (watched == m_field)
                m_digitIn = QDateTimeEdit::NoSection;
            return false;
        default:
            return false;
        }
    }

private:
    static void ClickReleased(QObject *watched, QMouseEvent *event)
    {
        if (event->button() != Qt::LeftButton)
            return;
        auto *text = qobject_cast<QLineEdit *>(watched);
        auto *field = text ? qobject_cast<QDateTimeEdit *>(text->parentWidget()) : nullptr;
        if (!field || !field->isEnabled() || field->isReadOnly() || text->hasSelectedText() || !field->hasFocus())
            return;
        // The field follows the cursor: its current section is the one clicked.
        const QDateTimeEdit::Section section = field->currentSection();
        if (section != QDateTimeEdit::NoSection)
            field->setSelectedSection(section);
    }

    bool KeyPressed(QObject *watched, QKeyEvent *event)
    {
        auto *field = qobject_cast<QDateTimeEdit *>(watched);
        auto *text = field ? field->findChild<QLineEdit *>() : nullptr;
        if (!text || !field->isEnabled() || field->isReadOnly())
            return false;
        // A modifier pressed on its own (Shift for the ":" of a time) is part of the next key.
        switch (event->key()) {
        case Qt::Key_Shift:
        case Qt::Key_Control:
        case Qt::Key_Alt:
        case Qt::Key_AltGr:
        case Qt::Key_Meta:
        case Qt::Key_CapsLock:
            return false;
        default:
            break;
        }
        // The section the last key (a digit) was typed into, when it was typed into this field.
        const QDateTimeEdit::Section digitIn = std::exchange(m_field, field) == field
                                                   ? std::exchange(m_digitIn, QDateTimeEdit::NoSection)
                                                   : QDateTimeEdit::NoSection;
        m_digitIn = QDateTimeEdit::NoSection;
        const QString typed = event->text();
        if (typed.size() != 1 || (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
            return false;
        const QChar c = typed.at(0);
        // An empty field (its special text in place of its sections) is typed from its first section, over
        // today's date.
        if (c.isDigit() && !field->specialValueText().isEmpty() && field->dateTime() == field->minimumDateTime()) {
            const QDateTime today(qvclock::Now().date(), QTime(0, 0));
            field->setDateTime(std::clamp(today, field->minimumDateTime(), field->maximumDateTime()));
            field->setSelectedSection(field->sectionAt(0));
        }
        const QDateTimeEdit::Section section = field->currentSection();
        if (section == QDateTimeEdit::NoSection)
            return false;
        const QString selected = text->selectedText();
        const QString current = field->sectionText(section);
        if (c.isDigit()) {
            // Typing goes on in a section begun (its first digits, no selection); else the section is
            // typed over.
            const bool begun = selected.isEmpty() && current.size() < SectionWidth(field, section);
            if (!begun && selected != current)
                field->setSelectedSection(section);
            m_digitIn = section;
            return false;
        }
        // A separator right after the digit that made the field move on by itself (the next section now
        // current and untouched) is that move already.
        return c.isPrint() && !c.isLetterOrNumber() && digitIn != QDateTimeEdit::NoSection && digitIn != section &&
               selected == current;
    }

    QPointer<QDateTimeEdit> m_field;                             // the field typed into last
    QDateTimeEdit::Section m_digitIn = QDateTimeEdit::NoSection; // the section its last key, a digit, went to
};

// The range the control can show.
QDateTime kMinDateTime()
{
    return QDateTime(QDate(1752, 9, 14), QTime(0, 0));
}
QDateTime kMaxDateTime()
{
    return QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59, 999));
}

// Marks the picker as being set by code, so that the edit's change signal is not taken as the user's.
struct Setting {
    explicit Setting(int &counter) : m_counter(counter) { ++m_counter; }
    ~Setting() { --m_counter; }
    int &m_counter;
};
} // namespace

void InstallDateFieldSectionClicks()
{
    static QPointer<TDateSectionClickFilter> installed;
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || installed)
        return;
    installed = new TDateSectionClickFilter(app);
    app->installEventFilter(installed);
}

TqvDateTimePicker::TqvDateTimePicker(QWidget *parent)
    : QDateTimeEdit(parent), m_value(QDateTime::currentDateTime()), m_checkBox(new QCheckBox(this))
{
    setMinimumDateTime(kMinDateTime());
    setMaximumDateTime(kMaxDateTime());
    m_checkBox->hide();
    m_checkBox->setChecked(true);
    m_checkBox->setFocusPolicy(Qt::NoFocus);
    SetKind(dtkDate);
    Show(m_value);
    connect(this, &QDateTimeEdit::dateTimeChanged, this, [this](const QDateTime &v) {
        if (m_setting == 0)
            OnEdited(v);
    });
    connect(m_checkBox, &QCheckBox::toggled, this, [this](bool on) {
        if (m_setting != 0 || on == m_checked)
            return;
        m_checked = on;
        lineEdit()->setEnabled(on);
        Change();
    });
}

TqvDateTimePicker::~TqvDateTimePicker() = default;

void TqvDateTimePicker::SetKind(TDateTimeKind kind)
{
    m_kind = kind;
    Setting s(m_setting);
    setDisplayFormat(kind == dtkDate ? kDateFormat : kTimeFormat);
    setCalendarPopup(kind == dtkDate);
}

void TqvDateTimePicker::SetShowCheckbox(bool show)
{
    m_showCheckbox = show;
    m_checkBox->setVisible(show);
    LayoutCheckbox();
}

void TqvDateTimePicker::LayoutCheckbox()
{
    const int size = style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, this);
    m_checkBox->setGeometry(3, (height() - size) / 2, size + 2, size);
    setContentsMargins(m_showCheckbox ? size + 4 : 0, 0, 0, 0);
}

void TqvDateTimePicker::resizeEvent(QResizeEvent *event)
{
    QDateTimeEdit::resizeEvent(event);
    LayoutCheckbox();
}

void TqvDateTimePicker::SetChecked(bool checked)
{
    m_checked = checked;
    Setting s(m_setting);
    m_checkBox->setChecked(checked);
    lineEdit()->setEnabled(checked);
    update();
}

void TqvDateTimePicker::CheckEmptyDate()
{
    SetChecked(false);
}

void TqvDateTimePicker::Show(const QDateTime &value)
{
    const QDateTime shown = value.isValid() ? value : DateTimeZero();
    // The value of what the operator typed, as the field shows it already, is left alone: setting it again
    // (with the day of a time read back from the text) would put the cursor back to the field's start in
    // the middle of the typing.
    if (m_typing > 0 && text() == textFromDateTime(shown))
        return;
    Setting s(m_setting);
    QDateTimeEdit::setDateTime(shown);
}

void TqvDateTimePicker::StoreValue(const QDateTime &value)
{
    m_value = value.isValid() ? value : DateTimeZero();
    Show(m_value);
}

void TqvDateTimePicker::SetDateTime(const QDateTime &value)
{
    const QDateTime v = value.isValid() ? value : DateTimeZero();
    if (v < kMinDateTime() || v > kMaxDateTime())
        throw ECommonCalendarError(QStringLiteral("Failed to set calendar date or time"));
    StoreValue(v);
}

void TqvDateTimePicker::SetDate(const QDateTime &value)
{
    const QDateTime previous = m_value;
    const QDate day = value.isValid() ? value.date() : DateTimeZero().date();
    const QDateTime result(day, m_value.isValid() ? m_value.time() : QTime(0, 0));
    if (IsZeroDateTime(result))
        CheckEmptyDate();
    try {
        if (day < kMinDateTime().date())
            throw EDateTimeError(
                QStringLiteral("Date is less than minimum of %1").arg(kMinDateTime().date().toString(kDateFormat)));
        if (day > kMaxDateTime().date())
            throw EDateTimeError(
                QStringLiteral("Date exceeds maximum of %1").arg(kMaxDateTime().date().toString(kDateFormat)));
        SetDateTime(result);
    } catch (...) {
        SetDateTime(previous);
        throw;
    }
}

void TqvDateTimePicker::SetTime(const QDateTime &value)
{
    const QTime now = m_value.isValid() ? m_value.time() : QTime(0, 0);
    const QTime time = value.isValid() ? value.time() : QTime(0, 0);
    if (now == time)
        return;
    const QDateTime result(m_value.isValid() ? m_value.date() : DateTimeZero().date(), time);
    if (!IsZeroDateTime(result)) {
        SetDateTime(result);
        return;
    }
    StoreValue(result);
    if (!m_showCheckbox)
        SetChecked(false);
}

void TqvDateTimePicker::OnEdited(const QDateTime &edited)
{
    Setting typing(m_typing);
    // The edit changes only the parts its format shows: a format with a date and a time (the check-out
    // time) changes both, whatever the kind.
    const QDateTime base = m_value.isValid() ? m_value : DateTimeZero();
    const Sections shown = displayedSections();
    const bool both = (shown & DateSections_Mask) && (shown & TimeSections_Mask);
    const QDateTime value = both                ? edited
                            : m_kind == dtkTime ? QDateTime(base.date(), edited.time())
                                                : QDateTime(edited.date(), base.time());
    if (m_showCheckbox || (calendarPopup() && calendarWidget() && calendarWidget()->isVisible())) {
        StoreValue(value);
        if (!m_checked)
            SetChecked(true);
    } else if (both) {
        SetDateTime(value);
    } else if (m_kind == dtkDate) {
        SetDate(value);
    } else {
        SetTime(value);
    }
    Change();
}

void TqvDateTimePicker::Change()
{
    if (OnChange)
        OnChange(this);
}

void TqvDateTimePicker::Loaded()
{
    if (m_loaded)
        return;
    m_loaded = true;
    m_savedOnChange = OnChange;
    OnChange = [this](QObject *sender) { OnDateTimeChange(sender); };
}

void TqvDateTimePicker::OnDateTimeChange(QObject *sender)
{
    ApplyPickerText(qobject_cast<QDateTimeEdit *>(sender));
    if (m_savedOnChange)
        m_savedOnChange(sender);
}

void ApplyPickerText(QDateTimeEdit *picker)
{
    if (!picker)
        return;
    const QDateTime value = StrToDateTime(picker->text());
    if (auto *qv = qobject_cast<TqvDateTimePicker *>(picker))
        qv->StoreValue(value);
    else
        picker->setDateTime(value);
}
