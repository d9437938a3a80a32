/*
 * Controls bound to one field of a data set: each holds a TFieldDataLink whose callbacks repaint
 * it when the data moves and write its text back. User input takes one path: the data set is put
 * into edit state first, the control marks the link modified, and the text goes to the field under
 * the Writing flag so that the write does not come back as a repaint. Text the field refuses stays
 * in the control and is tried again when the focus leaves. Errors from those steps go to
 * ReportDataError instead of escaping into Qt's event handling. Length limiters for line edits and
 * memos take back typed characters beyond a column's size, yet leave longer stored text whole.
 */
#include "ui/UDBCtrls.h"

#include "platform/db/UParameters.h"
#include "ui/Uqvcontrolsfunc.h"

#include <QKeyEvent>
#include <QMessageBox>
#include <QMimeData>
#include <QTextCursor>

#include <algorithm>

namespace {

TDataErrorHandler &ErrorHandler()
{
    // Built on the first call, so a handler may be set at any point of start-up without depending
    // on the order in which static objects are made.
    static TDataErrorHandler handler;
    return handler;
}

// Sets a flag for a scope.
class TWriting {
public:
    // The destructor clears the flag even when SetText throws. It sets false rather than the
    // former value, so these scopes must not be nested on one link.
    explicit TWriting(TFieldDataLink &link) : m_link(link) { m_link.Writing = true; }
    ~TWriting() { m_link.Writing = false; }

private:
    TFieldDataLink &m_link;
};

// A key that changes the text of an edit control.
bool IsEditingKey(QKeyEvent *e, bool multiLine)
{
    // The shortcuts come first because the modifier test further down would turn away Ctrl+V and
    // its like.
    if (e->matches(QKeySequence::Paste) || e->matches(QKeySequence::Cut) || e->matches(QKeySequence::Undo) ||
        e->matches(QKeySequence::Redo) || e->matches(QKeySequence::DeleteEndOfWord) ||
        e->matches(QKeySequence::DeleteStartOfWord))
        return true;
    switch (e->key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter adds a line in a memo; in a one-line control it changes nothing and must not open
        // the record for editing.
        return multiLine;
    default:
        break;
    }
    // Ctrl+C, for example, only copies, so it must not put the data set into edit state.
    if (e->modifiers() & (Qt::ControlModifier | Qt::MetaModifier))
        return false;
    const QString t = e->text();
    return !t.isEmpty() && t.at(0).isPrint();
}

QStringList SplitValues(const QString &values)
{
    // Empty parts are kept: "1;Y" gives "1" and "Y", and an empty string gives one empty entry,
    // which matches an empty field text.
    QStringList out;
    for (const QString &v : values.split(QLatin1Char(';')))
        out << v.trimmed();
    return out;
}

// A null key equals nothing, not even another null, so an empty field selects no row. Other values
// are compared as text, so the number 5 matches the string "5"; lists are compared part by part
// and must have the same length.
bool SameKey(const QVariant &a, const QVariant &b)
{
    if (dbvalue::IsNull(a) || dbvalue::IsNull(b))
        return false;
    if (a.typeId() == QMetaType::QVariantList || b.typeId() == QMetaType::QVariantList) {
        const QVariantList x = a.toList(), y = b.toList();
        if (x.size() != y.size())
            return false;
        for (int i = 0; i < x.size(); ++i)
            if (!SameKey(x[i], y[i]))
                return false;
        return true;
    }
    return a.toString() == b.toString();
}

} // namespace

// ---- TqvTextLengthLimit --------------------------------------------------------------------------------------

TqvTextLengthLimit::TqvTextLengthLimit(QLineEdit *edit) : QValidator(edit), m_shown(TextCharacters(edit->text()))
{
    setObjectName(QStringLiteral("qvTextLengthLimit"));
    // Follows the text after every change, so an overlong text may shrink but not grow back: with
    // limit 10 and 14 characters shown, deleting two leaves room for 12, not 14.
    connect(edit, &QLineEdit::textChanged, this, [this](const QString &text) { m_shown = TextCharacters(text); });
}

QValidator::State TqvTextLengthLimit::validate(QString &input, int &pos) const
{
    // A text the program puts in (setText) comes without an undo step: it is shown whole.
    const auto *edit = qobject_cast<const QLineEdit *>(parent());
    if (edit && !edit->isUndoAvailable())
        return Acceptable;
    // The larger of the two, so that an edit inside a text already over the limit takes back only
    // what was added, not the stored rest.
    const int allowed = std::max(m_limit, m_shown);
    int count = TextCharacters(input);
    // A limit of zero or less means none. Offered lets a text pass that the owner knows as a
    // whole, such as an entry of a combo box's list.
    if (m_limit <= 0 || count <= allowed || (Offered && Offered(input)))
        return Acceptable;
    // The characters just put in end at the cursor: those beyond the limit are not taken, whole (a character
    // outside the basic plane is two units).
    const auto whole = [&input](qsizetype at) {
        return at >= 2 && input.at(at - 1).isLowSurrogate() && input.at(at - 2).isHighSurrogate() ? 2 : 1;
    };
    // With limit 5, pasting "XY" after "ab" in "abcde" gives "abXYcde" with the cursor at 4; the
    // loop walks back to 2, "XY" is removed and the cursor ends at 2.
    qsizetype from = std::clamp<qsizetype>(pos, 0, input.size());
    qsizetype to = from;
    while (count > allowed && from > 0) {
        from -= whole(from);
        --count;
    }
    input.remove(from, to - from);
    pos = static_cast<int>(from);
    while (count > allowed && !input.isEmpty()) { // nothing before the cursor left to take back
        input.chop(whole(input.size()));
        --count;
    }
    // The input is corrected in place through the references and then accepted. Answering Invalid
    // would make the line edit drop the whole paste instead of keeping the part that fits.
    return Acceptable;
}

TqvTextLengthLimit *LimitTypedText(QLineEdit *edit, int limit)
{
    if (!edit)
        return nullptr;
    // The validator slot doubles as the place where the limiter is found again, so repeated calls
    // only change its limit. A validator of another type is left in place and the answer is null,
    // so callers must test the result.
    auto *own = const_cast<TqvTextLengthLimit *>(qobject_cast<const TqvTextLengthLimit *>(edit->validator()));
    if (!own && (edit->validator() || limit <= 0))
        return nullptr;
    if (!own) {
        // The edit is the parent and deletes the limiter; setValidator alone does not take
        // ownership.
        own = new TqvTextLengthLimit(edit);
        edit->setValidator(own);
    }
    own->SetLimit(limit);
    return own;
}

namespace {

// Takes out what the box holds beyond `allowed` characters: the characters just put in, before the cursor.
// False when the text fits.
bool TakeBackBeyond(QPlainTextEdit *memo, int allowed)
{
    const int length = TextCharacters(memo->toPlainText());
    if (length <= allowed)
        return false;
    // textCursor() gives a copy, so the selection made here is not seen in the memo. Removing the
    // text emits textChanged, which re-enters the caller's slot before this function returns.
    QTextCursor cursor = memo->textCursor();
    cursor.movePosition(QTextCursor::Left, QTextCursor::KeepAnchor, length - allowed);
    cursor.removeSelectedText();
    return true;
}

} // namespace

TqvMemoLengthLimit::TqvMemoLengthLimit(QPlainTextEdit *memo)
    : QObject(memo), m_memo(memo), m_shown(TextCharacters(memo->toPlainText()))
{
    setObjectName(QStringLiteral("qvMemoLengthLimit"));
    connect(memo, &QPlainTextEdit::textChanged, this, &TqvMemoLengthLimit::Changed);
}

// On an overlong edit the removal triggers a nested call that finds a fitting text and records its
// length, so the outer call has nothing left to do and returns.
void TqvMemoLengthLimit::Changed()
{
    // (Taking characters back comes here again with the text that stays.) A text the program puts in
    // (setPlainText) comes without an undo step: it is shown whole.
    if (m_limit > 0 && m_memo->document()->isUndoAvailable() && TakeBackBeyond(m_memo, std::max(m_limit, m_shown)))
        return;
    m_shown = TextCharacters(m_memo->toPlainText());
}

TqvMemoLengthLimit *LimitTypedText(QPlainTextEdit *memo, int limit)
{
    if (!memo)
        return nullptr;
    // Looked up by type among the direct children, which keeps one limiter per memo however often
    // the limit is set. An existing one also accepts a limit of zero, which switches it off.
    auto *own = memo->findChild<TqvMemoLengthLimit *>(QString(), Qt::FindDirectChildrenOnly);
    if (!own && limit <= 0)
        return nullptr;
    if (!own)
        own = new TqvMemoLengthLimit(memo);
    own->SetLimit(limit);
    return own;
}

void SetDataErrorHandler(TDataErrorHandler handler)
{
    // An empty handler brings back the built-in message box.
    ErrorHandler() = std::move(handler);
}

void ReportDataError(QWidget *control, const std::exception &e)
{
    // Tested before the handler is asked, so an installed handler does not see an EAbort either.
    if (dynamic_cast<const EAbort *>(&e))
        return; // a silent stop
    if (ErrorHandler()) {
        ErrorHandler()(control, e);
        return;
    }
    // The program's own exceptions carry their message as a QString; for others the bytes of
    // what() are read in the local encoding.
    const auto *own = dynamic_cast<const Exception *>(&e);
    const QString text = own ? own->Message() : QString::fromLocal8Bit(e.what());
    auto *box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Prompt"), text, QMessageBox::Ok,
                                control ? control->window() : nullptr);
    box->setAttribute(Qt::WA_DeleteOnClose);
    KeepCaptionWhole(box);
    // open() returns at once, so the key or focus event that failed can finish before the user
    // answers. That is why the box has to delete itself on closing.
    box->open();
}

// ---- TFieldDataLink -----------------------------------------------------------------------------------------

void TFieldDataLink::SetFieldName(const QString &name)
{
    // The field is looked up before OnDataChange, since the control reads it there. The modified
    // flag is dropped as well: text typed for the former field must not be written into the new
    // one, and a modified edit would refuse to repaint.
    m_fieldName = name.trimmed();
    Resolve();
    m_modified = false;
    if (OnDataChange)
        OnDataChange();
}

void TFieldDataLink::Resolve()
{
    TDataSet *ds = DataSet();
    // A closed set, an empty name or an unknown name leaves null, and the controls then show
    // nothing and refuse edits.
    m_field = ds && Active() && !m_fieldName.isEmpty() ? ds->FindField(m_fieldName) : nullptr;
}

bool TFieldDataLink::CanModify() const
{
    return !ReadOnly && m_field && Active() && m_field->CanModify();
}

bool TFieldDataLink::Editing() const
{
    // Without a data source the link counts as inactive, so it is not editing.
    const TDataSetState s = DataSource() ? DataSource()->State() : dsInactive;
    return s == dsEdit || s == dsInsert;
}

// Makes sure the record is in edit or insert state; called before a change is let through. The
// state is asked again at the end because the data source may decline. Exceptions pass to the
// caller, which reports them.
bool TFieldDataLink::Edit()
{
    if (!CanModify())
        return false;
    if (!Editing())
        DataSource()->Edit();
    return Editing();
}

void TFieldDataLink::Reset()
{
    // Cleared before the callback, because ShowField of the text controls returns early while the
    // link is modified and the typed text would stay.
    m_modified = false;
    if (OnDataChange)
        OnDataChange();
}

void TFieldDataLink::UpdateRecord()
{
    // Writes pending text through OnUpdateData. The flag falls only after the callback has
    // returned: if the field refuses the value and throws, the text still counts as pending and a
    // later call tries again.
    if (!m_modified)
        return;
    if (OnUpdateData)
        OnUpdateData();
    m_modified = false;
}

void TFieldDataLink::ActiveChanged()
{
    // Looked up anew on every opening and closing, so that no pointer to a field of the former
    // state is kept.
    Resolve();
    m_modified = false;
    if (OnActiveChange)
        OnActiveChange();
    if (OnDataChange)
        OnDataChange();
}

void TFieldDataLink::DataSetChanged()
{
    Resolve();
    m_modified = false;
    if (OnDataChange)
        OnDataChange();
}

void TFieldDataLink::LayoutChanged()
{
    DataSetChanged();
}

void TFieldDataLink::DataSetScrolled(int)
{
    // Pending text is dropped here, not written; it must have gone through UpdateRecord before the
    // record moves.
    DataSetChanged();
}

void TFieldDataLink::RecordChanged(TField *field)
{
    // A null field stands for the whole record; a change to some other field does not concern this
    // control.
    if (field && field != m_field)
        return;
    if (Writing)
        return; // the control's own write
    m_modified = false;
    if (OnDataChange)
        OnDataChange();
}

void TFieldDataLink::EditingChanged()
{
    if (OnEditingChange)
        OnEditingChange();
}

void TFieldDataLink::UpdateData()
{
    UpdateRecord();
}

// ---- TDBEdit -------------------------------------------------------------------------------------------------

TDBEdit::TDBEdit(QWidget *parent) : QLineEdit(parent)
{
    m_link.OnDataChange = [this] { ShowField(); };
    m_link.OnEditingChange = [this] { setReadOnly(!m_link.CanModify()); };
    m_link.OnUpdateData = [this] {
        if (TField *f = Field()) {
            TWriting w(m_link);
            f->SetText(text());
        }
    };
    // textEdited comes from the user's changes only, so the setText in ShowField does not loop
    // back into UserEdited.
    connect(this, &QLineEdit::textEdited, this, &TDBEdit::UserEdited);
    ShowField();
}

void TDBEdit::SetReadOnly(bool readOnly)
{
    m_link.ReadOnly = readOnly;
    ShowField();
}

void TDBEdit::ShowField()
{
    TField *f = Field();
    // Set before the modified test, so that the read-only state is right even while typed text is
    // pending.
    setReadOnly(!m_link.CanModify());
    if (m_link.IsModified())
        return;
    QString t;
    // A field that cannot be read is shown as empty; a repaint must not throw into the data set's
    // notification.
    try {
        if (f)
            t = hasFocus() && m_link.CanModify() ? f->Text() : f->DisplayText();
    } catch (const std::exception &) {
    }
    // No more characters typed than the field's column holds; a text stored longer before its column kept a
    // length is shown whole, not cut.
    int maxLength = 32767;
    // With a column of 10 characters and a stored text of 14 the edit gets a maximum of 14; a
    // maximum of 10 would make QLineEdit cut the text.
    if (f && f->TextLimit() > 0)
        maxLength = std::max(f->TextLimit(), static_cast<int>(t.size()));
    if (maxLength != this->maxLength())
        setMaxLength(maxLength); // (setting it again would drop the selection)
    // Setting an equal text again would move the cursor and lose the undo history while the user
    // types.
    if (t != text())
        setText(t);
}

void TDBEdit::keyPressEvent(QKeyEvent *event)
{
    // Escape is used up only when there is typed text to throw away; otherwise it goes on to the
    // base class.
    if (event->key() == Qt::Key_Escape && m_link.IsModified()) {
        m_link.Reset(); // back to the field's text
        selectAll();
        return;
    }
    // The record enters edit state before the key acts, so a refusal leaves the text untouched.
    // The base class then applies the key to the field's text as just shown.
    if (IsEditingKey(event, false)) {
        try {
            if (!m_link.Edit()) {
                event->accept();
                return; // nothing may change the field
            }
        } catch (const std::exception &e) {
            ReportDataError(this, e);
            return;
        }
    }
    QLineEdit::keyPressEvent(event);
}

// Needed besides the check in keyPressEvent, since text can also change without a key press, as by
// the context menu's paste. While Writing is set, RecordChanged returns early; the flag is cleared
// on both ways out and an exception goes on to the caller.
static bool EnterEditState(TFieldDataLink &link)
{
    // Entering edit state shows the field again; the control's new text must survive that.
    link.Writing = true;
    try {
        const bool ok = link.Editing() || link.Edit();
        link.Writing = false;
        return ok;
    } catch (...) {
        link.Writing = false;
        throw;
    }
}

void TDBEdit::UserEdited(const QString &value)
{
    try {
        if (!EnterEditState(m_link)) {
            ShowField();
            return;
        }
    } catch (const std::exception &e) {
        ReportDataError(this, e);
        ShowField();
        return;
    }
    // Marked before the write: typing "-5" into a number field may fail at "-", but the text stays
    // pending and the next key, or leaving the edit, writes it.
    m_link.Modified();
    TField *f = Field();
    if (!f)
        return;
    try {
        TWriting w(m_link);
        f->SetText(value);
        m_link.Taken();
    } catch (const std::exception &) {
        // Not a value of the field yet (a part of a number): written when the edit is left.
    }
}

void TDBEdit::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    // With the focus the edit changes from the display text to the field's editable text, if it
    // may be modified.
    ShowField();
}

void TDBEdit::focusOutEvent(QFocusEvent *event)
{
    try {
        // Comes before the repaint, which would otherwise find the text still pending. On failure
        // the base class still gets its event, and the refused text stays visible for correction.
        m_link.UpdateRecord();
    } catch (const std::exception &e) {
        QLineEdit::focusOutEvent(event);
        ReportDataError(this, e);
        return;
    }
    QLineEdit::focusOutEvent(event);
    ShowField();
}

// ---- TDBMemo -------------------------------------------------------------------------------------------------

TDBMemo::TDBMemo(QWidget *parent) : QPlainTextEdit(parent)
{
    m_link.OnDataChange = [this] { ShowField(); };
    m_link.OnEditingChange = [this] { setReadOnly(!m_link.CanModify()); };
    m_link.OnUpdateData = [this] {
        if (TField *f = Field()) {
            TWriting w(m_link);
            f->SetText(toPlainText());
        }
    };
    // Unlike a line edit's textEdited, this signal also fires for the program's own setPlainText;
    // m_showing tells the two apart.
    connect(this, &QPlainTextEdit::textChanged, this, &TDBMemo::UserEdited);
    ShowField();
}

void TDBMemo::SetReadOnly(bool readOnly)
{
    m_link.ReadOnly = readOnly;
    ShowField();
}

void TDBMemo::ShowField()
{
    setReadOnly(!m_link.CanModify());
    if (m_link.IsModified())
        return;
    QString t;
    try {
        if (TField *f = Field())
            t = f->AsString();
    } catch (const std::exception &) {
    }
    if (t != toPlainText()) {
        m_showing = true;
        setPlainText(t);
        m_showing = false;
    }
    // Measured even when the text did not change, since UserEdited uses it as the length that may
    // stay beyond the column's limit.
    m_shownLength = TextCharacters(t);
}

void TDBMemo::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && m_link.IsModified()) {
        m_link.Reset();
        return;
    }
    if (IsEditingKey(event, true)) {
        try {
            if (!m_link.Edit())
                return;
        } catch (const std::exception &e) {
            ReportDataError(this, e);
            return;
        }
    }
    QPlainTextEdit::keyPressEvent(event);
}

// Paste and drop arrive here without passing keyPressEvent, so edit state is asked for here too; a
// refusal inserts nothing.
void TDBMemo::insertFromMimeData(const QMimeData *source)
{
    try {
        if (!m_link.Edit())
            return;
    } catch (const std::exception &e) {
        ReportDataError(this, e);
        return;
    }
    QPlainTextEdit::insertFromMimeData(source);
}

void TDBMemo::UserEdited()
{
    if (m_showing)
        return;
    // What is typed or pasted beyond the characters the field's column holds is not taken: the characters
    // just put in end at the cursor. (Removing them comes back here with the text that stays.)
    const int limit = Field() ? Field()->TextLimit() : 0;
    // With a limit of 5, pasting "XY" behind "hello" makes 7 characters; two are removed, and the
    // nested call this causes has already written "hello" when the outer one returns.
    if (limit > 0 && TakeBackBeyond(this, std::max(limit, m_shownLength)))
        return;
    m_shownLength = TextCharacters(toPlainText());
    try {
        if (!EnterEditState(m_link)) {
            ShowField(); // the field may not change
            return;
        }
    } catch (const std::exception &e) {
        ReportDataError(this, e);
        ShowField();
        return;
    }
    m_link.Modified();
    if (TField *f = Field()) {
        try {
            TWriting w(m_link);
            f->SetText(toPlainText());
            m_link.Taken();
        } catch (const std::exception &) {
        }
    }
}

void TDBMemo::focusOutEvent(QFocusEvent *event)
{
    QPlainTextEdit::focusOutEvent(event);
    try {
        m_link.UpdateRecord();
    } catch (const std::exception &e) {
        ReportDataError(this, e);
    }
}

// ---- TDBComboBox ---------------------------------------------------------------------------------------------

TDBComboBox::TDBComboBox(QWidget *parent) : QComboBox(parent)
{
    setEditable(true);
    // Otherwise Enter would add the typed text to the list of entries.
    setInsertPolicy(QComboBox::NoInsert);
    m_link.OnDataChange = [this] { ShowField(); };
    m_link.OnUpdateData = [this] {
        if (TField *f = Field()) {
            TWriting w(m_link);
            f->SetText(currentText());
        }
    };
    connect(this, qOverload<int>(&QComboBox::activated), this, &TDBComboBox::Picked);
    SetStyle(csDropDown);
    ShowField();
}

void TDBComboBox::SetStyle(TComboBoxStyle style)
{
    m_style = style;
    setEditable(style == csDropDown);
    // Turning editing off and on again gives the box a new line edit, which needs its own
    // connection. The unique flag keeps a second call with the same style from connecting twice.
    if (QLineEdit *e = lineEdit())
        connect(e, &QLineEdit::textEdited, this, &TDBComboBox::Typed, Qt::UniqueConnection);
    ShowField();
}

QStringList TDBComboBox::Items() const
{
    QStringList out;
    for (int i = 0; i < count(); ++i)
        out << itemText(i);
    return out;
}

void TDBComboBox::SetItems(const QStringList &items)
{
    // Clearing and filling moves the current index; the flag keeps Picked and Typed from taking
    // that for input. ShowField then selects the field's value among the new entries.
    m_showing = true;
    clear();
    addItems(items);
    m_showing = false;
    ShowField();
}

void TDBComboBox::ShowField()
{
    if (m_link.IsModified())
        return;
    QString t;
    try {
        if (TField *f = Field())
            t = f->Text();
    } catch (const std::exception &) {
    }
    // Typing takes no more characters than the field's column holds; the field's text and the entries are
    // shown whole.
    TqvTextLengthLimit *limit = LimitTypedText(lineEdit(), Field() ? Field()->TextLimit() : 0);
    // An entry picked from the list may be longer than the column; the limiter must not shorten it
    // on its way into the line edit.
    if (limit)
        limit->Offered = [this](const QString &text) { return findText(text, Qt::MatchExactly) >= 0; };
    m_showing = true;
    const int idx = findText(t);
    // A value missing from the list gives -1: an editable box then shows it as free text below, a
    // fixed list stays blank.
    setCurrentIndex(idx);
    if (isEditable() && currentText() != t) {
        // The limiter has to know the stored length before the text goes in.
        if (limit)
            limit->Allow(TextCharacters(t));
        setEditText(t);
    }
    m_showing = false;
    ShowBeginning();
}

void TDBComboBox::Picked(int index)
{
    if (m_showing || index < 0)
        return;
    try {
        if (!m_link.Edit()) {
            ShowField();
            return;
        }
        if (TField *f = Field()) {
            TWriting w(m_link);
            f->SetText(itemText(index));
        }
        // Drops text typed before the pick and repaints, which the write itself did not do because
        // Writing was set. The error path resets too, so the box returns to the field's value.
        m_link.Reset();
    } catch (const std::exception &e) {
        ReportDataError(this, e);
        m_link.Reset();
    }
}

void TDBComboBox::Typed(const QString &text)
{
    if (m_showing)
        return;
    try {
        if (!EnterEditState(m_link)) {
            ShowField();
            return;
        }
    } catch (const std::exception &e) {
        ReportDataError(this, e);
        return;
    }
    m_link.Modified();
    if (TField *f = Field()) {
        try {
            TWriting w(m_link);
            f->SetText(text);
            m_link.Taken();
        } catch (const std::exception &) {
        }
    }
}

void TDBComboBox::keyPressEvent(QKeyEvent *event)
{
    // Arrow and page keys step through the entries and so change the value, though they type
    // nothing.
    const bool changes = IsEditingKey(event, false) || event->key() == Qt::Key_Up || event->key() == Qt::Key_Down ||
                         event->key() == Qt::Key_PageUp || event->key() == Qt::Key_PageDown;
    if (changes) {
        try {
            if (!m_link.Edit())
                return;
        } catch (const std::exception &e) {
            ReportDataError(this, e);
            return;
        }
    }
    QComboBox::keyPressEvent(event);
}

void TDBComboBox::showPopup()
{
    if (!m_link.CanModify())
        return;
    QComboBox::showPopup();
}

void TDBComboBox::focusOutEvent(QFocusEvent *event)
{
    QComboBox::focusOutEvent(event);
    try {
        m_link.UpdateRecord();
    } catch (const std::exception &e) {
        ReportDataError(this, e);
    }
    ShowBeginning();
}

void TDBComboBox::ShowBeginning()
{
    // A name longer than the box shows its beginning while the box is not being typed into.
    QLineEdit *e = lineEdit();
    // Both the box and its line edit are checked as the window's focus widget, so the cursor is
    // not moved in a box that gets the focus back when its window is activated again.
    if (e && !hasFocus() && window()->focusWidget() != this && window()->focusWidget() != e &&
        e->fontMetrics().horizontalAdvance(e->text()) > e->width())
        e->setCursorPosition(0);
}

// ---- TDBLookupComboBox ---------------------------------------------------------------------------------------

class TDBLookupComboBox::ListLink : public TDataLink {
public:
    explicit ListLink(TDBLookupComboBox *box) : m_box(box) {}
    // Set while LoadList reads the list's data set: notifications caused by that reading must not
    // start another load inside it.
    bool Loading = false;

protected:
    void ActiveChanged() override { Reload(); }
    void DataSetChanged() override { Reload(); }
    void LayoutChanged() override { Reload(); }
    void RecordChanged(TField *) override {}
    void RowsInserted(int, int) override { Reload(); }
    void RowsRemoved(int, int) override { Reload(); }

private:
    void Reload()
    {
        if (Loading)
            return;
        // The list is filled first, since ShowField looks for the field's key in m_keys.
        m_box->LoadList();
        m_box->ShowField();
    }
    TDBLookupComboBox *m_box;
};

TDBLookupComboBox::TDBLookupComboBox(QWidget *parent) : QComboBox(parent), m_listLink(std::make_unique<ListLink>(this))
{
    setEditable(false);
    m_link.OnDataChange = [this] { ShowField(); };
    connect(this, qOverload<int>(&QComboBox::activated), this, &TDBLookupComboBox::Picked);
}

// Defined here, where ListLink is a complete type, as the unique_ptr needs to delete it.
TDBLookupComboBox::~TDBLookupComboBox() = default;

TDataSource *TDBLookupComboBox::ListSource() const
{
    return m_listLink->DataSource();
}

void TDBLookupComboBox::SetListSource(TDataSource *source)
{
    m_listLink->SetDataSource(source); // loads
    LoadList();
    ShowField();
}

void TDBLookupComboBox::SetKeyField(const QString &name)
{
    m_keyField = name.trimmed();
    LoadList();
    ShowField();
}

void TDBLookupComboBox::SetListField(const QString &names)
{
    m_listField = names.trimmed();
    LoadList();
    ShowField();
}

// Rebuilds entries and keys together: entry i belongs to m_keys[i]. Both are emptied before the
// checks, so a closed list or a missing key field leaves an empty box.
void TDBLookupComboBox::LoadList()
{
    m_showing = true;
    clear();
    m_keys.clear();
    m_showing = false;
    TDataSet *ds = m_listLink->DataSet();
    if (!ds || !m_listLink->Active() || m_keyField.isEmpty())
        return;
    m_listLink->Loading = true;
    try {
        QList<TField *> keys;
        for (const QString &name : m_keyField.split(QLatin1Char(';'), Qt::SkipEmptyParts))
            keys << ds->FieldByName(name.trimmed());
        const QString listName =
            m_listField.isEmpty() ? m_keyField : m_listField.section(QLatin1Char(';'), 0, 0).trimmed();
        TField *list = ds->FieldByName(listName);
        // Without random access the rows may not all be there yet, and RowCount has to cover the
        // whole list.
        if (!ds->RandomAccessActive())
            ds->FetchAll();
        const int rows = ds->RowCount();
        QStringList texts;
        for (int r = 0; r < rows; ++r) {
            TDataSet::TRowScope scope(ds, r);
            if (keys.size() == 1) {
                m_keys << keys.first()->Value();
            } else {
                QVariantList k;
                for (TField *f : keys)
                    k << f->Value();
                m_keys << QVariant(k);
            }
            texts << list->DisplayText();
        }
        // Filling an empty box makes its first entry current, so callers follow LoadList with
        // ShowField to select by key.
        m_showing = true;
        addItems(texts);
        m_showing = false;
    } catch (const std::exception &e) {
        m_showing = false;
        ReportDataError(this, e);
    }
    m_listLink->Loading = false;
}

// With duplicate keys the first row wins; -1 means not found and clears the selection.
int TDBLookupComboBox::IndexOfKey(const QVariant &key) const
{
    for (int i = 0; i < m_keys.size(); ++i)
        if (SameKey(m_keys[i], key))
            return i;
    return -1;
}

void TDBLookupComboBox::ShowField()
{
    QVariant key;
    if (TField *f = Field())
        key = f->Value();
    else if (m_link.DataSource())
        key = QVariant();
    else
        return; // not data-aware: the key stays as set
    m_showing = true;
    setCurrentIndex(IndexOfKey(key));
    m_showing = false;
}

QVariant TDBLookupComboBox::KeyValue() const
{
    const int i = currentIndex();
    return i >= 0 && i < m_keys.size() ? m_keys[i] : QVariant();
}

void TDBLookupComboBox::SetKeyValue(const QVariant &key)
{
    // An unknown key only blanks the box and leaves the field as it is; a known one is written to
    // the field through Picked, as if the user had chosen it.
    const int idx = IndexOfKey(key);
    m_showing = true;
    setCurrentIndex(idx);
    m_showing = false;
    if (Field() && idx >= 0)
        Picked(idx);
}

void TDBLookupComboBox::Picked(int index)
{
    if (m_showing || index < 0 || index >= m_keys.size())
        return;
    TField *f = Field();
    // Without a field the selection itself is the value, read through KeyValue.
    if (!f)
        return;
    try {
        if (!m_link.Edit()) {
            ShowField();
            return;
        }
        const QVariant key = m_keys[index];
        TWriting w(m_link);
        f->SetValue(key.typeId() == QMetaType::QVariantList ? key.toList().value(0) : key);
    } catch (const std::exception &e) {
        ReportDataError(this, e);
    }
    // The write was made under Writing and caused no repaint, so the box is set from the field
    // here; after a failure this also takes the refused choice back.
    ShowField();
}

void TDBLookupComboBox::keyPressEvent(QKeyEvent *event)
{
    const int k = event->key();
    // Letters count as well, because a fixed list jumps to the entry that begins with the typed
    // text.
    const bool changes = k == Qt::Key_Up || k == Qt::Key_Down || k == Qt::Key_PageUp || k == Qt::Key_PageDown ||
                         k == Qt::Key_Home || k == Qt::Key_End || IsEditingKey(event, false);
    if (changes && Field()) {
        try {
            if (!m_link.Edit())
                return;
        } catch (const std::exception &e) {
            ReportDataError(this, e);
            return;
        }
    }
    QComboBox::keyPressEvent(event);
}

void TDBLookupComboBox::showPopup()
{
    // A box without a field may still open its list; it then serves as a plain chooser.
    if (Field() && !m_link.CanModify())
        return;
    QComboBox::showPopup();
}

// ---- TDBCheckBox -----------------------------------------------------------------------------------------------

TDBCheckBox::TDBCheckBox(QWidget *parent) : QCheckBox(parent)
{
    m_link.OnDataChange = [this] { ShowField(); };
    ShowField();
}

void TDBCheckBox::SetValueChecked(const QString &value)
{
    m_valueChecked = value;
    ShowField();
}

void TDBCheckBox::SetValueUnchecked(const QString &value)
{
    m_valueUnchecked = value;
    ShowField();
}

// Boolean fields bypass the value lists. Other fields are compared by text without regard to case:
// with "1;Y" as checked values, "y" checks the box. The checked list is searched first, and a null
// or unmatched value gives grey if allowed, else unchecked.
Qt::CheckState TDBCheckBox::StateOfField() const
{
    const Qt::CheckState other = AllowGrayed ? Qt::PartiallyChecked : Qt::Unchecked;
    TField *f = Field();
    if (!f || f->IsNull())
        return other;
    if (f->DataType() == ftBoolean)
        return f->AsBoolean() ? Qt::Checked : Qt::Unchecked;
    const QString text = f->Text();
    for (const QString &v : SplitValues(m_valueChecked))
        if (text.compare(v, Qt::CaseInsensitive) == 0)
            return Qt::Checked;
    for (const QString &v : SplitValues(m_valueUnchecked))
        if (text.compare(v, Qt::CaseInsensitive) == 0)
            return Qt::Unchecked;
    return other;
}

void TDBCheckBox::ShowField()
{
    setTristate(AllowGrayed);
    try {
        setCheckState(StateOfField());
    } catch (const std::exception &) {
        setCheckState(Qt::Unchecked);
    }
}

// Replaces Qt's own toggling on a click: the new value goes to the field and the box is repainted
// from it, so it cannot show a state the field did not take. Without a field or edit state a click
// does nothing.
void TDBCheckBox::nextCheckState()
{
    TField *f = Field();
    if (!f)
        return;
    try {
        if (!m_link.Edit())
            return;
        // A grey box becomes checked on the first click.
        const bool check = checkState() != Qt::Checked;
        TWriting w(m_link);
        // The first value of a list is the one stored: "1;Y" writes "1", though both are read as
        // checked.
        if (f->DataType() == ftBoolean)
            f->SetAsBoolean(check);
        else
            f->SetAsString(SplitValues(check ? m_valueChecked : m_valueUnchecked).value(0));
    } catch (const std::exception &e) {
        ReportDataError(this, e);
    }
    ShowField();
}

// ---- TDBText -------------------------------------------------------------------------------------------------

TDBText::TDBText(QWidget *parent) : QLabel(parent)
{
    m_link.OnDataChange = [this] { ShowField(); };
    ShowField();
}

// Display only: the label sets no OnUpdateData and so writes nothing back. A missing or unreadable
// field shows as empty text.
void TDBText::ShowField()
{
    QString t;
    try {
        if (TField *f = Field())
            t = f->DisplayText();
    } catch (const std::exception &) {
    }
    setText(t);
}
