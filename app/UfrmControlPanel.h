#pragma once
// The control panel TfrmControlPanel: a second way into the main menu. The menu's groups show as a tree
// on the left, the commands of the chosen group as a list on the right; a double-clicked command is sent
// to the main window as its window command, so the same right check applies as for the menu. It holds
// no commands of its own and reads the menu at run time (only visible items; only enabled commands).
#include <QMenuBar>
#include <QPointer>
#include <QStackedWidget>
#include <QWidget>

class QAction;
class QLabel;
class QListView;
class QMenu;
class QMenuBar;
class QSplitter;
class QStandardItemModel;
class QToolButton;
class QTreeView;
class QTreeWidget;
class QTreeWidgetItem;

// The command list: one model shown as large icons, small icons, a list or details (name and hint).
class TqvCommandListView : public QStackedWidget {
    Q_OBJECT
public:
    enum TViewStyle { vsIcon, vsSmallIcon, vsList, vsReport };

    explicit TqvCommandListView(QWidget *parent = nullptr);
    ~TqvCommandListView() override;

    TViewStyle ViewStyle() const { return m_style; }
    void SetViewStyle(TViewStyle style);

    void Clear();
    void AddEntry(const QString &text, const QString &hint, QAction *item, int imageIndex);
    int Count() const;
    QString Text(int row) const;
    QString Hint(int row) const;
    QAction *Item(int row) const;
    // The selected entry; -1 when none is.
    int Selected() const;
    void Select(int row);

    QListView *IconView() const { return m_icons; }
    QTreeView *ReportView() const { return m_report; }
    QStandardItemModel *Model() const { return m_model; }

signals:
    void DoubleClicked();

private:
    QStandardItemModel *m_model;
    QListView *m_icons;
    QTreeView *m_report;
    TViewStyle m_style = vsIcon;
};

class TfrmControlPanel : public QWidget {
    Q_OBJECT
public:
    // The panel over the menu (not owned), an MDI child of the main window.
    TfrmControlPanel(QWidget *owner, QMenuBar *menu);
    // The same over the main window's current menu bar.
    explicit TfrmControlPanel(QWidget *owner);
    ~TfrmControlPanel() override;

private:
    // The display name of a menu item: its caption up to its first "(".
    static QString DisplayName(const QAction *item);

    void BuildTree();
    void AddChildNodes(QTreeWidgetItem *node);
    void FillList(QAction *item);

    QWidget *PanelLeft = nullptr;
    QLabel *PanelLeftTop = nullptr;
    QTreeWidget *TreeView = nullptr;
    QWidget *PanelRight = nullptr;
    QLabel *PanelRightTop = nullptr;
    TqvCommandListView *ListView = nullptr;
    QToolButton *tbnViewStyle = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QAction *N1 = nullptr; // large icons
    QAction *N4 = nullptr; // small icons
    QAction *N2 = nullptr; // list
    QAction *N3 = nullptr; // details
    QSplitter *Splitter1 = nullptr;
    QMenuBar *Menu() const { return m_menu; }
    // The menu item of a tree node.
    static QAction *NodeItem(const QTreeWidgetItem *node);
    void TreeViewClick();
    void ListViewDblClick();
    void N1Click();
    void N2Click();
    void N3Click();
    void N4Click();

    void Build();
    QTreeWidgetItem *NewNode(QAction *item);

    QPointer<QMenuBar> m_menu;
};

// The window while it exists; null otherwise.
TfrmControlPanel *FrmControlPanel();

// Creates the panel once into frmControlPanel (owner the main window, showing that menu) and shows it.
void ShowControlPanel(QWidget *mainWindow, QMenuBar *menu);
