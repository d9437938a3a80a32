#pragma once
// The date-time picker: a value of 0 (1899-12-30 00:00:00, or an invalid date-time) is "empty" and
// unchecks the control instead of failing; before the window's OnChange handler runs, the text shown is
// read back into the value, so that the handler sees what was typed.
#include "platform/Exception.h"
#include "ui/Uqvusercomponent.h"

#include <QDateTime>
#include <QDateTimeEdit>

class QCheckBox;

VEXO_DECLARE_EXCEPTION(ECommonCalendarError, Exception);
VEXO_DECLARE_EXCEPTION(EDateTimeError, Exception);

enum TDateTimeKind { dtkDate = 0, dtkTime = 1 };

// Every date and time field of the program (any QDateTimeEdit: the windows' QDateEdit and QTimeEdit, the
// date-time picker, the data-aware date edit) takes a date or time typed as it is written, with or without
// its separators ("22:00:00", "220000", "2017-07-01"): a click into its text selects the section clicked
// (the year at the field's left edge), the digits typed replace it (also where the cursor only stands in
// it, or where more than the section is selected), a full section moves on to the next one, and the
// separator typed right after such a move is taken as that move instead of skipping a section. An empty
// field (its blank special text) is typed from its first section, over today's date. Left to itself the
// field refuses digits typed at a cursor and skips a section at each separator typed after a full one. A
// drag or double click keeps its own selection. The application installs it once, after creating the
// QApplication.
void InstallDateFieldSectionClicks();

class TqvDateTimePicker : public QDateTimeEdit {
    Q_OBJECT
public:
    explicit TqvDateTimePicker(QWidget *parent = nullptr);
    ~TqvDateTimePicker() override;

    TDateTimeKind Kind() const { return m_kind; }
    // Also sets the display format: "yyyy-MM-dd" for dates, "HH:mm:ss" for times.
    void SetKind(TDateTimeKind kind);
    QString Format() const { return displayFormat(); }
    void SetFormat(const QString &format) { setDisplayFormat(format); }
    bool ShowCheckbox() const { return m_showCheckbox; }
    void SetShowCheckbox(bool show);
    bool Checked() const { return m_checked; }
    void SetChecked(bool checked);

    // The value: the date-time shown, DateTimeZero() when empty.
    QDateTime DateTime() const { return m_value; }
    QDate Date() const { return m_value.date(); }
    QTime Time() const { return m_value.time(); }
    // Keeps the value's date and the current time of day; a result of 0 unchecks the control. Throws
    // EDateTimeError for a day outside the picker's range and ECommonCalendarError when the control refuses
    // the value; the previous value stays then.
    void SetDate(const QDateTime &value);
    // Keeps the value's time of day and the current date; nothing when the time of day is unchanged.
    void SetTime(const QDateTime &value);
    // Stores the value; throws ECommonCalendarError "Failed to set calendar date or time" when the control
    // cannot show it.
    void SetDateTime(const QDateTime &value);
    void CheckEmptyDate();

    // Called by the window once it is built: the handler it gave OnChange moves behind OnDateTimeChange,
    // which first reads the text back into the value (ApplyPickerText below). Later calls do nothing.
    void Loaded();
    void OnDateTimeChange(QObject *sender);

    // Fired when the user changes the value or the check box.
    TqvNotifyEvent OnChange;

    // Stores a value as it is (the text read back by ApplyPickerText).
    void StoreValue(const QDateTime &value);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void OnEdited(const QDateTime &value);
    void Change();
    void Show(const QDateTime &value);
    void LayoutCheckbox();

    TDateTimeKind m_kind = dtkDate;
    bool m_showCheckbox = false;
    bool m_checked = true;
    QDateTime m_value;
    TqvNotifyEvent m_savedOnChange;
    QCheckBox *m_checkBox;
    int m_setting = 0;
    int m_typing = 0; // inside the handling of an edit the operator made
    bool m_loaded = false;
};

// Reads the text shown in a date field back into its value (nothing for a null field): a picker stores it
// as it is (StoreValue), any other date field takes it as its date-time. A text that is not a date-time
// throws EConvertError and leaves the value unchanged.
void ApplyPickerText(QDateTimeEdit *picker);
