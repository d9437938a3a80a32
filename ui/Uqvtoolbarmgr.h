#pragma once
// The tool-bar manager and what the program's tool bars share.
//
// A tool bar is a QToolBar; its buttons are its QActions, each shown by a QToolButton of the bar. A
// button's kind (TqvToolButtonStyle) follows from its action: a separator, a button with a drop-down
// menu, a check (checkable) button, or a plain button; an action shown by a widget of its own
// (QToolBar::addWidget) is no tool button. The bar's image list (ToolBarImages) gives each button the
// image of its image index (Uqvimagelist.h).
//
// TToolBarMgr takes over the painting of one tool bar: the bar's background in its parent's colour, and
// for each plain button a rounded hover frame with a light gradient under the mouse, the button's image
// (always in full colour) and its caption (embossed when disabled). Check, drop-down and separator
// buttons keep the default drawing. With the run-option gate on (as built), plain buttons keep the
// default drawing too unless the run option roComComponent (1) is set; the application tells the
// manager how to test run options with SetToolBarRunOptQuery. Main thread only.
#include "ui/Uqvgdidraw.h"
#include "ui/Uqvimagelist.h"

#include <QObject>
#include <QPointer>
#include <QToolBar>
#include <functional>
#include <memory>

class QAction;
class QToolButton;

enum TqvToolButtonStyle {
    tbsNone = -1, // not a tool button of a tool bar
    tbsButton = 0,
    tbsCheck,
    tbsDropDown,
    tbsSeparator,
    tbsDivider,
    tbsTextButton,
};

// The tool bar whose tool button shows the action; null when none does.
QToolBar *ToolBarOf(const QAction *button);
// The tool button that shows the action on its bar; null when none does (or a widget of its own does).
QToolButton *ToolButtonOf(const QAction *button);
// The kind of the button (tbsNone for an action that no tool button of a tool bar shows).
TqvToolButtonStyle ToolButtonStyleOf(const QAction *button);

// The image list of a tool bar (a TQvTitleToolBar's own Images, else the one set here); null when none.
TqvImageList *ToolBarImages(const QToolBar *bar);
// Sets the bar's image list: the icon size becomes the list's image size and every button shows the image
// of its image index.
void SetToolBarImages(QToolBar *bar, TqvImageList *images);

// How the tool-bar managers test a run option (the application's TqvApp::HasRunOpt); without one no
// run option counts as set.
void SetToolBarRunOptQuery(std::function<bool(int option)> query);
inline constexpr int qvRunOptComComponent = 1;

class TToolBarMgr : public QObject {
    Q_OBJECT
public:
    // Owner: the window (owns the manager); Bar: the managed tool bar (not owned).
    TToolBarMgr(QWidget *Owner, QToolBar *Bar);
    ~TToolBarMgr() override;

    QToolBar *ToolBar() const { return m_toolBar; }
    QWidget *Form() const { return m_form; }
    // The hover frame may be drawn.
    bool Hot() const { return m_bHot; }
    // True: plain buttons are custom-drawn only while roComComponent is set.
    bool m_bRunOptGate = true;

    // True when the plain button is drawn by the manager now (gate open or option set).
    bool DrawsButton(const QAction *button) const;
    // The background colour of the bar: its parent's window colour, or its own when its palette sets one.
    QColor BackgroundColor() const;

    // Drawing of one plain button in its own coordinates (the tool button's paint calls it); public for
    // pictures in tests.
    void DrawButton(QPainter &canvas, QAction *button, QToolButton *widget);
    // The hover frame over rect (the button's rectangle): silver rounded frame, light gradient inside.
    void DrawHotFrame(QPainter &canvas, const QRect &rect);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void HookButton(QToolButton *button, bool mouse);
    void ButtonMouseDown(QToolButton *button, Qt::MouseButton mouseButton);
    void ButtonMouseUp(QToolButton *button, Qt::MouseButton mouseButton);
    void ButtonMouseMove();
    QAction *ActionOf(const QToolButton *button) const;
    void DrawButtonIcon(QPainter &canvas, QAction *button, QToolButton *widget);
    void DrawButtonCaption(QPainter &canvas, QAction *button, QToolButton *widget);

    QPointer<QToolBar> m_toolBar;
    QPointer<QWidget> m_form;
    bool m_bHot = true;
    TqvGdiDraw m_draw;
};
