#pragma once
// The layout of the main menu MainMenu1 and of the tool bar ToolBarMain: every item's name (also the key
// of the operator right that guards it), caption, image and hint, in menu order.
#include <QList>
#include <QString>

struct TqvMenuItemDef {
    QString Parent; // the enclosing menu item's name; empty for a menu of the menu bar
    QString Name;   // "-" for a separator
    QString Caption;
    int ImageIndex; // of ImageListMenu16; -1 none
    QString Hint;
};

struct TqvToolButtonDef {
    QString Name;
    QString Caption;
    QString Hint;
    int ImageIndex;   // of ImageListToolBar32
    QString MenuItem; // the menu item it runs; empty for the mail box button
    bool CheckRight;  // the button checks the item's right itself before it runs it
};

const QList<TqvMenuItemDef> &MainMenuItemDefs();
const QList<TqvToolButtonDef> &ToolButtonDefs();

// The commands that run without a right check (the check would lock an operator out of changing the
// operator or the password, or of the windows every operator needs).
bool IsUncheckedCommand(const QString &itemName);
