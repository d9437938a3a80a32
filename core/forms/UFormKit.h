#pragma once
// The window kit: what every window of the program is built from. A window includes this one header.
//
//  - RunGuarded(work) / RunGuarded(window, work): runs a handler; an Exception or std::exception it raises
//    becomes the operator's message (the error box captioned "Prompt") instead of leaving the event handler,
//    a refusal (EqvRefused, core/UqvRefusal.h) the balloon at its control in the window (core/UqvGuarded.h).
//  - Scope guards: TqvWaitCursor (the hourglass while it lives, core/Uqvprompt.h), TqvOnFailure (an action
//    when the scope is left by an exception) and TqvAtExit (an action whenever it is left), both in
//    core/UqvGuarded.h, in place of catch (...) { restore; throw; }.
//  - The action table: one row per command of the window ({objectName, caption, hint, handler} and, where
//    needed, image, shortcut, options, drop-down menu, enabling condition), from which tool bars, menus and
//    pop-up menus are built, or which binds the buttons of the window's layout; every handler runs through
//    the guard with the window as the window of its refusals.
//  - The column spec (core/UColumnSpec.h): one table of a grid's columns (AddGridColumns) or of a data set's
//    fields (ApplyFieldSpecs).
//  - ShowBalloon / ShowRefusal: an input refusal as the program's balloon at its control (core/UqvGuarded.h).
//  - TqvHiddenWhileNested (ui/Uqvcontrolsfunc.h): the one way a window steps aside for a window opened from
//    it (a picker's set-up, a dialog's print-out): hidden while the other runs and back, active, afterwards
//    in every case; a modal dialog keeps its modal run, so closing the other window blocks nothing.
//        { TqvHiddenWhileNested aside(this); ShowWareSetupModal(this); }   // the picker back, still modal
//  - KeepGridButtons (core/forms/UGridEditButtons.h): a settings grid's add, delete, move, apply and cancel
//    buttons kept in step with its data set's state and current row; DataSetEditing(dataSet).
//
// Usage:
//     TfrmX::TfrmX(QWidget *owner) : QWidget(owner), ui(std::make_unique<Ui::TfrmX>())
//     {
//         ui->setupUi(this);
//         BuildMenu(this, "PopupMenuAddRoom", {
//             {"NBatAddRoom", "批量安排房间", "", [this](QWidget *) { BatAddRoom(); }},
//             {"NSanKeNewRoom", "安排房间", "", [this](QWidget *) { NewRoom(); }}});
//         ToolBarSanKe = BuildToolBar(this, "ToolBarSanKe", {
//             {"tbnSanKeDengJi", "房间", "", [this](QWidget *) { NewRoom(); }, 8, {}, 0, "PopupMenuAddRoom"},
//             {"tbnXiuGaiSanKe", "旅客信息", "修改旅客登记信息", [this](QWidget *at) { EditGuest(at); }},
//             {"-"},
//             {"tbnPhoneSrv", "电话服务", "", [this](QWidget *) { PhoneService(); }, -1, {}, 0, {},
//              [] { return g_App->HasRunOpt(roCallBilling); }}});
//         BindButtons(this, {                                  // buttons of the .ui layout
//             {"btnSave", "", "", [this](QWidget *) { Save(); }, 2, QKeySequence(Qt::Key_F2)},
//             {"btnClose", "", "", [this](QWidget *) { close(); }}});
//         AttachBarPopup(this, "PopupMenu1", [this] { return QList<QWidget *>{ToolBarSanKe}; });
//         AddGridColumns(ui->DBGridEh, kStayColumns);          // constexpr TqvColumnSpec kStayColumns[]
//     }
//     void TfrmX::RowChanged() { UpdateFormActions(this); } // the enabling conditions again
//     void TfrmX::Save()
//     {
//         if (ui->EditName->text().trimmed().isEmpty())
//             return ShowBalloon(ui->EditName, "请输入名称。");
//         if (const TqvRefusal r = m_record.Check(); r.IsRefused())
//             return ShowRefusal(this, r); // the balloon at the control the record names
//         TqvWaitCursor wait;
//         m_record.Save(); // a failure reaches the operator through the guard of the button, a refusal
//     }                    // (EqvRefused) as the balloon at its control
#include "core/UColumnSpec.h"
#include "core/UqvGuarded.h"
#include "core/Uqvprompt.h"
#include "core/forms/UGridEditButtons.h"
#include "ui/Uqvcontrolsfunc.h"

#include <QKeySequence>
#include <QList>
#include <QString>
#include <functional>
#include <span>
#include <vector>

class QAction;
class QComboBox;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QToolBar;
class QToolButton;
class QWidget;
class TDBGridEh;
class TqvImageList;
class TqvMenuMgr;

// --- The action table -------------------------------------------------------------------------------------

// A command's handler. `at` is the control the command was given from: the bound button, or the tool button
// that shows the action on a bar of the window, else the window itself (a balloon of the handler points
// there).
using TqvActionHandler = std::function<void(QWidget *at)>;

enum TqvFormActionOption : unsigned {
    faCheckable = 0x01, // a button or item that stays down (the handler reads QAction/QAbstractButton checked)
};

// One command of a window. Name "-" is a separator (tool bar or menu).
struct TqvFormAction {
    QString Name;             // object name of the action, of its tool button, or of the bound button
    QString Caption;          // text; empty: a bound button keeps the text of the layout
    QString Hint;             // tool tip (hint markup allowed); empty: none set
    TqvActionHandler Handler; // run through RunGuarded; empty: nothing runs (a drop-down button, say)
    int Image = -1;           // image index in the program's 16-pixel menu images; -1: none
    QKeySequence Shortcut = {};
    unsigned Options = 0; // TqvFormActionOption flags
    QString Menu = {};    // drop-down: object name of a menu of the window (a button then shows its arrow)
    std::function<bool()> Enabled = {}; // enabled while true (checked when built and by UpdateFormActions)
};

// A tool bar (object name barName, a child of the form, not movable) with a button for each entry; the
// buttons carry the entries' names as their object names too. Images come from the list given, else the
// program's 16-pixel menu images.
QToolBar *BuildToolBar(QWidget *form, const QString &barName, const std::vector<TqvFormAction> &table,
                       Qt::ToolButtonStyle style = Qt::ToolButtonTextOnly, TqvImageList *images = nullptr);
// A pop-up menu (object name menuName, a child of the form) with an item for each entry.
QMenu *BuildMenu(QWidget *form, const QString &menuName, const std::vector<TqvFormAction> &table);
// The entries bound to the buttons of the form (QAbstractButton children by object name): caption, hint,
// image, shortcut and options when given, and the handler on its click. A name the form lacks raises
// Exception (a table that no longer matches its layout).
void BindButtons(QWidget *form, const std::vector<TqvFormAction> &table);
// The action an entry of a tool bar or menu of the form made; null when there is none.
QAction *FormAction(const QWidget *form, const QString &name);
// The tool button of a bar of the form that shows the action; null when none does.
QToolButton *ActionButton(const QWidget *form, const QAction *action);
// The enabling conditions of the form's entries once more.
void UpdateFormActions(QWidget *form);

// --- Pop-up menus from tool bars --------------------------------------------------------------------------

// Fills the pop-up (cleared first) through the menu manager from the bars in turn, a separator between two:
// a QToolBar gives its plain and drop-down buttons, any other widget the tool buttons it holds directly.
// The items are copies taken now: caption, enabled state, image and the click of the button.
// A tool button listed on its own gives itself, and tool buttons listed one after another form one bar (no
// separator between them). A hidden tool button gives no item; the copy of one carries its object name.
// (AddBarCopies without the clearing.)
void FillPopupFromBars(TqvMenuMgr &manager, QMenu *popup, const QList<QWidget *> &bars);
// Gives the form a context menu (object name popupName, managed by a menu manager of the form) rebuilt from
// the bars the function returns each time it opens.
QMenu *AttachBarPopup(QWidget *form, const QString &popupName, std::function<QList<QWidget *>()> bars);
// Gives the controls of the form (a grid, a picture) one context menu (object name popupName, a child of the
// form managed by a menu manager of the form), rebuilt through the guard from the bars the function returns
// each time it opens; it opens at the click point, taken in the control's viewport when the control scrolls.
QMenu *AttachControlPopup(QWidget *form, const QList<QWidget *> &controls, const QString &popupName,
                          std::function<QList<QWidget *>()> bars);
// Appends to the pop-up (the menu manager's from now on) the copies FillPopupFromBars gives, after the items
// already there. Any button listed on its own gives itself (a push button: caption, click, image index and
// enabled state); a separator line listed on its own (a frame drawn as a line) puts the separator there.
void AddBarCopies(TqvMenuMgr &manager, QMenu *popup, const QList<QWidget *> &bars);

// --- Grid columns -----------------------------------------------------------------------------------------

// Adds a column to the grid for each spec: its field, title (empty: the field's display label), width in
// pixels (0: the grid's own), alignment, visibility, footer sum and sort marker.
void AddGridColumns(TDBGridEh *grid, std::span<const TqvColumnSpec> specs);

// --- Text boxes of a column -------------------------------------------------------------------------------

// A dialog's box where the operator types a text column of the program's tables (table and column as the
// schema header names them): it takes no more characters typed or pasted than the column holds (a text the
// program shows there, stored longer before the column kept a length, stays whole and may be shortened), and
// is marked as the place of that column (MarkColumnBox): a refusal of a longer text for it is
// shown at the box in the words of `caption`, the name the operator reads beside it (empty: the text of the
// label whose buddy the box is, without its blanks, '&' and colon). An editable combo box takes an entry of its
// list whole. Returns the characters the column holds (0: no limit).
//     LimitToColumn(EditWareKind, "xfKindSet", "WareKind", "商品类别");
//     LimitToColumn(ui->EditArea, "SoftClient", "Area");               // the label 所在地区 beside it
//     if (const TqvRefusal r = CheckColumnBoxes(this); r.IsRefused()) // at 确定, before the dialog closes
//         return ShowRefusal(this, r);
int LimitToColumn(QLineEdit *edit, const QString &table, const QString &column, const QString &caption = {});
int LimitToColumn(QComboBox *box, const QString &table, const QString &column, const QString &caption = {});
int LimitToColumn(QPlainTextEdit *memo, const QString &table, const QString &column, const QString &caption = {});
