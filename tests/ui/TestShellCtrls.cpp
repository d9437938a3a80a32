// The folder controls: items over the file system, the change notifier, and the linked list, path box and
// tree — navigation only (no file is ever opened), awkward names, folders that cannot be read or vanish.
#include "tests/support/VexoTestSupport.h"
#include "tests/support/WindowControls.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/Uqvshellctrls.h"
#include "ui/Uqvshellnotifier.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QSignalSpy>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {
// Catches every attempt to open a local file with the desktop.
class OpenCatcher : public QObject {
    Q_OBJECT
public:
    OpenCatcher() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "Open"); }
    ~OpenCatcher() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    int opened = 0;
public slots:
    void Open(const QUrl &) { ++opened; }
};

// A folder tree with awkward names:
//   Backup 2026/ (数据 一/ (深一层/), dbo.Users.tbl), 客房资料/, line<LF>break/, .hidden/, a2.txt, a10.txt, B.txt,
//   .secret.txt
class ShellTree {
public:
    ShellTree()
    {
        for (const char *dir : {"Backup 2026/数据 一/深一层", "客房资料", "line\nbreak", ".hidden"})
            QDir().mkpath(Path(QString::fromUtf8(dir)));
        for (const char *file : {"a2.txt", "a10.txt", "B.txt", ".secret.txt", "Backup 2026/dbo.Users.tbl"})
            Write(QString::fromUtf8(file), "hello");
    }
    QString Root() const { return QDir::cleanPath(m_dir.path()); }
    QString Path(const QString &relative) const { return Root() + QLatin1Char('/') + relative; }
    void Write(const QString &relative, const QByteArray &bytes) const
    {
        QFile f(Path(relative));
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
    }

private:
    QTemporaryDir m_dir;
};

QStringList Names(const QList<TqvFolder> &items)
{
    QStringList names;
    for (const TqvFolder &f : items)
        names << f.RelativeID();
    return names;
}

QStringList ListNames(const TqvShellListView &list)
{
    QStringList names;
    for (int i = 0; i < list.FolderCount(); ++i)
        names << list.GetqvFolder(i).RelativeID();
    return names;
}

using vexotest::ErrorOf;
} // namespace

// --- Items ------------------------------------------------------------------------------------------------------

TEST(ShellFolder, RootKindsByNameAndNumber)
{
    EXPECT_EQ(GetRootFolderIdx("RFMYCOMPUTER"), 1);
    EXPECT_EQ(GetRootFolderIdx("rfdesktop"), 0);
    EXPECT_EQ(GetRootFolderIdx("C:\\"), -1);
    EXPECT_EQ(GetRootFolderIdx(""), -1);
    EXPECT_EQ(GetRootFolderName(16), "rfPrintHood");
    EXPECT_EQ(GetRootFolderName(17), "rfPrograms");
    EXPECT_EQ(GetRootFolderName(22), "rfTemplates");
    EXPECT_EQ(GetRootFolderName(23), "");
    EXPECT_EQ(GetRootFolderName(-1), "");
    EXPECT_EQ(CreateRootFromText("rfMyComputer").PathName(), "/");

    ShellTree tree;
    EXPECT_EQ(CreateRootFromText(tree.Path("Backup 2026")).PathName(), tree.Path("Backup 2026"));
    for (const QString &text :
         {QStringLiteral("rfNetwork"), QStringLiteral("relative/folder"), tree.Path("a2.txt"), tree.Path("没有这个")})
        EXPECT_EQ(ErrorOf([&] { CreateRootFromText(text); }), QStringLiteral("Error setting path: \"%1\"").arg(text))
            << text.toStdString();
}

TEST(ShellFolder, ItemsKeepTheirExactPathAndShowAVisibleName)
{
    ShellTree tree;
    const TqvFolder root(tree.Root());
    struct Case {
        QString name;
        QString shown;
    };
    const Case cases[] = {
        {"Backup 2026", "Backup 2026"},
        {"客房资料", "客房资料"},
        {"line\nbreak", QStringLiteral("line\u21B5break")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.shown.toStdString());
        const TqvFolder item(tree.Path(c.name));
        EXPECT_EQ(item.PathName(), tree.Root() + "/" + c.name);
        EXPECT_EQ(item.RelativeID(), c.name);
        EXPECT_EQ(item.DisplayName(), c.shown);
        EXPECT_TRUE(item.IsFolder());
        EXPECT_EQ(item.Parent(), root);
        EXPECT_EQ(item.Level(), root.Level() + 1);
    }
    const TqvFolder top(QStringLiteral("/"));
    EXPECT_EQ(top.Level(), 0);
    EXPECT_TRUE(top.Parent().IsNull());
    EXPECT_EQ(TqvFolder("/tmp").Level(), 1);
    EXPECT_TRUE(TqvFolder(tree.Path("Backup 2026")).HasSubFolders());
    EXPECT_FALSE(TqvFolder(tree.Path("客房资料")).HasSubFolders());
    EXPECT_FALSE(TqvFolder(tree.Path("a2.txt")).IsFolder());
    EXPECT_TRUE(TqvFolder(tree.Path(".hidden")).Properties() & ipHidden);
}

TEST(ShellFolder, AFolderReadsFoldersFirstInNaturalOrderAndSaysWhyItCannot)
{
    ShellTree tree;
    const TqvFolder root(tree.Root());
    const QStringList folders{"Backup 2026", "line\nbreak", "客房资料"};
    struct Case {
        TShellObjectTypes types;
        QStringList names;
    };
    const Case cases[] = {
        {otFolders, folders},
        {otNonFolders, {"a2.txt", "a10.txt", "B.txt"}},
        {otFolders | otNonFolders, folders + QStringList{"a2.txt", "a10.txt", "B.txt"}},
        {otFolders | otNonFolders | otHidden,
         QStringList{".hidden"} + folders + QStringList{"a2.txt", "a10.txt", "B.txt", ".secret.txt"}},
    };
    for (const Case &c : cases) {
        QString error;
        QStringList names = Names(ReadFolderItems(root, c.types, true, &error));
        EXPECT_TRUE(error.isEmpty());
        if (c.types & otHidden) { // the hidden names sort by their dots wherever the collation puts them
            EXPECT_EQ(QSet<QString>(names.begin(), names.end()), QSet<QString>(c.names.begin(), c.names.end()));
            EXPECT_EQ(names.indexOf("a2.txt") + 1, names.indexOf("a10.txt"));
        } else {
            EXPECT_EQ(names, c.names);
        }
    }
    // A refusing handler keeps the item out.
    QString error;
    const QList<TqvFolder> kept =
        ReadFolderItems(root, otFolders | otNonFolders, true, &error, [](const TqvFolder &f) { return f.IsFolder(); });
    EXPECT_EQ(Names(kept), folders);

    ReadFolderItems(TqvFolder(tree.Path("走了")), otFolders, true, &error);
    EXPECT_EQ(error, QStringLiteral("文件夹 \"%1\" 不存在。").arg(tree.Path("走了")));
    ReadFolderItems(TqvFolder(tree.Path("a2.txt")), otFolders, true, &error);
    EXPECT_EQ(error, QStringLiteral("\"%1\" 不是文件夹。").arg(tree.Path("a2.txt")));
    if (::geteuid() != 0) { // the super-user reads every folder
        QFile::setPermissions(tree.Path("客房资料"), QFileDevice::Permissions());
        EXPECT_TRUE(ReadFolderItems(TqvFolder(tree.Path("客房资料")), otFolders, true, &error).isEmpty());
        EXPECT_TRUE(error.startsWith(QStringLiteral("无法读取文件夹"))) << error.toStdString();
        QFile::setPermissions(tree.Path("客房资料"),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
}

TEST(ShellFolder, DetailsAndRenamingWithTheirFailures)
{
    ShellTree tree;
    TqvFolder file(tree.Path("a2.txt"));
    EXPECT_EQ(ErrorOf([&] { file.GetDetails(1); }), "a2.txt: Missing call to LoadColumnDetails");
    file.LoadColumnDetails(4);
    EXPECT_EQ(file.GetDetails(1), "5");
    EXPECT_EQ(file.GetDetails(2), "txt");
    EXPECT_EQ(file.GetDetails(3).size(), 19);
    file.SetDetails(4, "x");   // replaces the last
    file.LoadColumnDetails(3); // loaded already: kept
    EXPECT_EQ(file.GetDetails(4), "x");
    file.SetDetails(5, "y"); // appends
    EXPECT_EQ(file.GetDetails(5), "y");
    TqvFolder folder(tree.Path("Backup 2026"));
    folder.LoadColumnDetails(1);
    EXPECT_EQ(folder.GetDetails(1), "-1");

    EXPECT_TRUE(file.Rename(QStringLiteral("新 名字\n.txt")));
    EXPECT_EQ(file.PathName(), tree.Path(QStringLiteral("新 名字\n.txt")));
    EXPECT_TRUE(QFile::exists(file.PathName()));
    for (const QString &bad : {QStringLiteral("../up.txt"), QStringLiteral("B.txt"), QStringLiteral("..")})
        EXPECT_EQ(ErrorOf([&] { file.Rename(bad); }), "Rename to " + bad + " failed") << bad.toStdString();
    EXPECT_TRUE(QFile::exists(tree.Path("B.txt")));
    EXPECT_EQ(QFile(tree.Path("B.txt")).size(), 5);

    QFile::remove(file.PathName());
    TqvFolder gone(file.PathName());
    EXPECT_EQ(ErrorOf([&] { gone.LoadColumnDetails(4); }),
              QStringLiteral("Unable to retrieve folder details for \"%1\". Error code $2")
                  .arg(gone.DisplayName().prepend(tree.Root() + "/")));
}

// --- Change notifier ----------------------------------------------------------------------------------------------

TEST(GuiShellNotifier, WatchesTheFolderItIsGivenAndOnlyThat)
{
    ShellTree tree;
    const QString sub = tree.Path("客房资料");
    TqvShellChangeNotifier notifier;
    EXPECT_FALSE(notifier.IsWatching()); // nothing to run: no watch
    EXPECT_TRUE(notifier.WatchSubTree());
    EXPECT_EQ(notifier.NotifyFilters(), nfFileName | nfDirName);
    notifier.SetWatchSubTree(false);
    notifier.SetRoot(tree.Root());
    int changes = 0;
    QStringList paths;
    QObject::connect(&notifier, &TqvShellChangeNotifier::Changed, [&](const QString &p) { paths << p; });
    notifier.SetOnChange([&] { ++changes; });
    ASSERT_TRUE(notifier.IsWatching());

    // A change in a subfolder first, then one in the folder: once the second is seen, the first had its turn.
    tree.Write("客房资料/new.txt", "1");
    tree.Write("new.txt", "1");
    ASSERT_TRUE(uitest::WaitFor([&] { return paths.contains(tree.Root()); }));
    EXPECT_FALSE(paths.contains(sub));
    EXPECT_GE(changes, 1);

    // Another folder: watched from now on; the same text again changes nothing.
    notifier.SetRoot(sub);
    EXPECT_EQ(notifier.WatchedFolders(), QStringList{sub});
    notifier.SetRoot(sub);
    paths.clear();
    tree.Write("客房资料/other.txt", "1");
    ASSERT_TRUE(uitest::WaitFor([&] { return paths.contains(sub); }));

    // With the subtree, subfolders count too.
    notifier.SetRoot(tree.Path("Backup 2026"));
    notifier.SetWatchSubTree(true);
    paths.clear();
    tree.Write("Backup 2026/数据 一/深一层/x.tbl", "1");
    ASSERT_TRUE(uitest::WaitFor([&] { return paths.contains(tree.Path("Backup 2026/数据 一/深一层")); }));

    // A folder that does not exist is not watched; the handler may destroy the notifier.
    notifier.SetRoot(tree.Path("走了"));
    EXPECT_FALSE(notifier.IsWatching());
    auto owned = std::make_unique<TqvShellChangeNotifier>();
    owned->SetWatchSubTree(false);
    owned->SetRoot(sub);
    owned->SetOnChange([&] { owned.reset(); });
    tree.Write("客房资料/third.txt", "1");
    ASSERT_TRUE(uitest::WaitFor([&] { return !owned; }));
}

// --- The folder list ------------------------------------------------------------------------------------------------

class GuiShellControls : public ::testing::Test {
protected:
    ShellTree tree;
    OpenCatcher opener;
};

TEST_F(GuiShellControls, TheListNavigatesAndSelectsButNeverOpensAFile)
{
    TqvShellListView list;
    list.resize(700, 400);
    list.show();
    list.SetRoot(tree.Root());
    EXPECT_EQ(ListNames(list), (QStringList{"Backup 2026", "line\nbreak", "客房资料", "a2.txt", "a10.txt", "B.txt"}));
    EXPECT_EQ(list.model()->index(1, 0).data().toString(), QStringLiteral("line\u21B5break"));

    const auto rowCentre = [&](const QString &name) {
        return list.visualRect(list.model()->index(int(ListNames(list).indexOf(name)), 0)).center();
    };
    // A file: double click and Enter do nothing; nothing is handed to the desktop.
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, rowCentre("a10.txt"));
    list.SelectIndex(int(ListNames(list).indexOf("a10.txt")));
    QTest::keyClick(&list, Qt::Key_Return);
    EXPECT_EQ(list.RootFolder().PathName(), tree.Root());
    EXPECT_EQ(opener.opened, 0);

    // A folder is entered by double click and by Enter; Backspace goes back.
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, rowCentre("Backup 2026"));
    EXPECT_EQ(list.RootFolder().PathName(), tree.Path("Backup 2026"));
    list.SelectIndex(0);
    QTest::keyClick(&list, Qt::Key_Return);
    EXPECT_EQ(list.RootFolder().PathName(), tree.Path("Backup 2026/数据 一"));
    QTest::keyClick(&list, Qt::Key_Backspace);
    QTest::keyClick(&list, Qt::Key_Backspace);
    EXPECT_EQ(list.RootFolder().PathName(), tree.Root());
    list.SetPathFromID("/");
    list.Back(); // at the top: stays
    EXPECT_EQ(list.RootFolder().PathName(), "/");
    list.SetPathFromID(tree.Root());

    // Kinds of items, and a handler that keeps folders only.
    list.SetObjectTypes(otFolders);
    EXPECT_EQ(list.FolderCount(), 3);
    list.SetObjectTypes(otFolders | otNonFolders | otHidden);
    EXPECT_EQ(list.FolderCount(), 8);
    list.OnAddFolder = [](QObject *, const TqvFolder &f, bool &canAdd) { canAdd = f.IsFolder(); };
    list.Refresh();
    EXPECT_EQ(list.FolderCount(), 4);
    list.OnAddFolder = nullptr;
    list.SetObjectTypes(otFolders | otNonFolders);

    // Typing finds the first name holding the text from the current row on, wrapping to the top.
    EXPECT_EQ(list.OwnerDataFind("10", 0, false), ListNames(list).indexOf("a10.txt"));
    EXPECT_EQ(list.OwnerDataFind("backup", 3, false), -1);
    EXPECT_EQ(list.OwnerDataFind("backup", 3, true), 0);
    EXPECT_EQ(list.OwnerDataFind("没有", 0, true), -1);
    list.SelectIndex(0);
    list.setFocus();
    vexotest::TypeKeys(&list, "b.t");
    EXPECT_EQ(list.SelectedqvFolder().RelativeID(), "B.txt");

    // A refresh re-reads and selects the row at the same place.
    tree.Write("a3.txt", "x");
    list.SelectIndex(4);
    QTest::keyClick(&list, Qt::Key_F5);
    EXPECT_EQ(list.FolderCount(), 7);
    EXPECT_EQ(list.SelectedIndex(), 4);
    EXPECT_EQ(opener.opened, 0);
}

TEST_F(GuiShellControls, AFolderThatCannotBeReadOrVanishesIsSaidAndLeftForItsParent)
{
    TqvShellListView list;
    TqvShellComboBox combo;
    combo.SetRoot(tree.Root());
    list.SetRoot(tree.Root());
    list.SetComboBox(&combo);
    QSignalSpy errors(&list, &TqvShellListView::FolderError);

    list.SetPathFromID(tree.Path("走了"));
    EXPECT_EQ(list.FolderCount(), 0);
    EXPECT_EQ(list.ErrorText(), QStringLiteral("文件夹 \"%1\" 不存在。").arg(tree.Path("走了")));
    EXPECT_EQ(errors.count(), 1);

    list.SetAutoRefresh(true);
    list.SetPathFromID(tree.Path("Backup 2026/数据 一/深一层"));
    EXPECT_TRUE(list.ErrorText().isEmpty());
    EXPECT_EQ(combo.GetPath(), tree.Path("Backup 2026/数据 一/深一层"));
    ASSERT_TRUE(QDir(tree.Path("Backup 2026/数据 一")).removeRecursively());
    ASSERT_TRUE(uitest::WaitFor([&] { return list.RootFolder().PathName() == tree.Path("Backup 2026"); }, 5000));
    EXPECT_EQ(list.ErrorText(), QStringLiteral("文件夹 \"%1\" 已不存在，已转到 \"%2\"。")
                                    .arg(tree.Path("Backup 2026/数据 一/深一层"), tree.Path("Backup 2026")));
    EXPECT_EQ(combo.GetPath(), tree.Path("Backup 2026"));
    EXPECT_EQ(ListNames(list), QStringList{"dbo.Users.tbl"});
    list.resize(500, 200);
    uitest::Snapshot(&list, QStringLiteral("shell_list_gone"));

    // A new file in the shown folder appears by itself.
    tree.Write("Backup 2026/dbo.Rooms.tbl", "1");
    ASSERT_TRUE(uitest::WaitFor([&] { return list.FolderCount() == 2; }, 5000));
}

TEST_F(GuiShellControls, NavigationAskedForDuringARead_RunsAfterIt)
{
    TqvShellListView list;
    list.SetRoot(tree.Root());
    int calls = 0;
    QStringList seenDuringRead;
    list.OnAddFolder = [&](QObject *, const TqvFolder &f, bool &) {
        seenDuringRead << f.PathName();
        if (calls++ == 0) { // the user presses keys while the folder is read
            list.Back();
            list.Refresh();
            list.SetPathFromID(tree.Path("客房资料"));
        }
    };
    list.SetPathFromID(tree.Path("Backup 2026"));
    list.OnAddFolder = nullptr;
    // The read ended with its own items, then the last request ran.
    EXPECT_TRUE(seenDuringRead.contains(tree.Path("Backup 2026/dbo.Users.tbl")));
    EXPECT_EQ(list.RootFolder().PathName(), tree.Path("客房资料"));
    EXPECT_EQ(list.FolderCount(), 0);
    EXPECT_TRUE(list.ErrorText().isEmpty());
}

// --- The path box and the tree -------------------------------------------------------------------------------------

TEST_F(GuiShellControls, ThePathBoxFollowsTheListAndMovesIt)
{
    TqvShellComboBox combo;
    TqvShellListView list;
    combo.SetRoot(tree.Root());
    list.SetRoot(tree.Root());
    combo.SetListView(&list);
    EXPECT_EQ(list.ComboBox(), &combo);
    QStringList announced;
    QObject::connect(&combo, &TqvShellComboBox::PathChanged, [&](const QString &p) { announced << p; });

    ASSERT_EQ(combo.count(), 4); // the root and its three folders
    EXPECT_EQ(combo.EntryIndent(0), 0);
    EXPECT_EQ(combo.itemText(1), "Backup 2026");
    EXPECT_EQ(combo.EntryIndent(1), 1);
    EXPECT_EQ(combo.itemText(2), QStringLiteral("line\u21B5break"));

    const QString deep = tree.Path("Backup 2026/数据 一/深一层");
    list.SetPathFromID(deep);
    EXPECT_EQ(combo.GetPath(), deep);
    EXPECT_EQ(announced.last(), deep);
    const int at = combo.currentIndex();
    EXPECT_EQ(combo.itemText(at), "深一层");
    EXPECT_EQ(combo.EntryIndent(at), 3);
    EXPECT_EQ(combo.itemText(at - 1), "数据 一");
    EXPECT_EQ(combo.EntryIndent(at - 1), 2);
    EXPECT_EQ(combo.itemText(at - 2), "Backup 2026");

    // Choosing an entry moves the list; the deeper entries go.
    const int backup = combo.IndexFromID(tree.Path("Backup 2026"));
    combo.setCurrentIndex(backup);
    emit combo.activated(backup);
    EXPECT_EQ(list.RootFolder().PathName(), tree.Path("Backup 2026"));
    EXPECT_EQ(combo.GetPath(), tree.Path("Backup 2026"));
    EXPECT_EQ(combo.IndexFromID(deep), -1);
    EXPECT_EQ(combo.count(), 4);

    // Moving through the dropped-down entries moves nothing; a key on the closed box does.
    combo.show();
    combo.showPopup();
    QTest::keyClick(combo.view(), Qt::Key_Down);
    QTest::keyClick(combo.view(), Qt::Key_Down);
    combo.hidePopup();
    EXPECT_EQ(list.RootFolder().PathName(), tree.Path("Backup 2026"));
    EXPECT_EQ(combo.GetPath(), tree.Path("Backup 2026"));
    combo.setFocus();
    QTest::keyClick(&combo, Qt::Key_Down);
    EXPECT_NE(list.RootFolder().PathName(), tree.Path("Backup 2026"));
    EXPECT_EQ(list.RootFolder().PathName(), combo.GetPath());

    // A path outside the root selects the root; texts that name no folder are refused.
    combo.SetPathFromID("/");
    EXPECT_EQ(combo.currentIndex(), 0);
    for (const QString &bad : {QStringLiteral("relative"), tree.Path("走了"), tree.Path("a2.txt")})
        EXPECT_EQ(ErrorOf([&] { combo.SetPath(bad); }), QStringLiteral("Error setting path: \"%1\"").arg(bad));
    combo.SetPath(tree.Path("客房资料"));
    EXPECT_EQ(combo.GetPath(), tree.Path("客房资料"));
    // A root that names nothing leaves the entries as they were.
    EXPECT_FALSE(ErrorOf([&] { combo.SetRoot(tree.Path("走了")); }).isEmpty());
    EXPECT_EQ(combo.Root(), tree.Root());
    EXPECT_EQ(combo.count(), 4);
}

TEST_F(GuiShellControls, TheTreeExpandsAlongTheWayAndSelectsTheFolder)
{
    TqvShellTreeView treeView;
    TqvShellListView list;
    TqvShellComboBox combo;
    treeView.OnAddFolder = [](QObject *, const TqvFolder &f, bool &canAdd) { canAdd = f.RelativeID() != "客房资料"; };
    treeView.SetRoot(tree.Root());
    list.SetRoot(tree.Root());
    combo.SetRoot(tree.Root());
    treeView.SetListView(&list);
    treeView.SetComboBox(&combo);

    const QModelIndex top = treeView.Model()->index(0, 0);
    EXPECT_TRUE(treeView.isExpanded(top));
    EXPECT_EQ(treeView.Model()->rowCount(top), 2); // Backup 2026 and line<LF>break; 客房资料 refused
    const QModelIndex lineBreak = treeView.FindNode(tree.Path("line\nbreak"));
    ASSERT_TRUE(lineBreak.isValid());
    EXPECT_EQ(treeView.Model()->rowCount(lineBreak), 0); // nothing inside: no expand button

    // The list enters three levels deep: the tree follows, expanding on the way.
    const QString deep = tree.Path("Backup 2026/数据 一/深一层");
    list.SetPathFromID(deep);
    EXPECT_EQ(treeView.GetPath(), deep);
    EXPECT_TRUE(treeView.isExpanded(treeView.FindNode(tree.Path("Backup 2026/数据 一"))));
    EXPECT_EQ(combo.GetPath(), deep);

    // Selecting a node moves the list and the path box.
    treeView.setCurrentIndex(treeView.FindNode(tree.Path("Backup 2026")));
    EXPECT_EQ(list.RootFolder().PathName(), tree.Path("Backup 2026"));
    EXPECT_EQ(combo.GetPath(), tree.Path("Backup 2026"));

    // A refresh reads new folders and keeps what was expanded and selected.
    QDir().mkpath(tree.Path("Backup 2026/新的"));
    treeView.Refresh(top);
    EXPECT_TRUE(treeView.FindNode(tree.Path("Backup 2026/新的")).isValid());
    EXPECT_TRUE(treeView.isExpanded(treeView.FindNode(tree.Path("Backup 2026/数据 一"))));
    EXPECT_EQ(treeView.GetPath(), tree.Path("Backup 2026"));

    // Files as nodes: a folder holding only files can be opened; a file node never opens anything.
    treeView.SetObjectTypes(otFolders | otNonFolders);
    treeView.SetPathFromID(tree.Path("Backup 2026/dbo.Users.tbl"));
    EXPECT_EQ(treeView.GetPath(), tree.Path("Backup 2026/dbo.Users.tbl"));
    QTest::keyClick(&treeView, Qt::Key_Return);
    EXPECT_EQ(opener.opened, 0);
    EXPECT_EQ(ErrorOf([&] { treeView.SetPath(tree.Path("走了")); }),
              QStringLiteral("Error setting path: \"%1\" errmsg: 没有这个文件或文件夹。").arg(tree.Path("走了")));
}

TEST_F(GuiShellControls, Snapshot)
{
    // The three controls as the restore window shows them (a picture when VEXO_UI_SNAPSHOT_DIR is set).
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *combo = new TqvShellComboBox;
    auto *splitter = new QSplitter;
    auto *treeView = new TqvShellTreeView;
    auto *list = new TqvShellListView;
    layout->addWidget(combo);
    splitter->addWidget(treeView);
    splitter->addWidget(list);
    splitter->setSizes({200, 600});
    layout->addWidget(splitter);
    combo->SetRoot(tree.Root());
    treeView->SetRoot(tree.Root());
    list->SetRoot(tree.Root());
    treeView->SetListView(list);
    list->SetComboBox(combo);
    treeView->SetComboBox(combo);
    list->SetPathFromID(tree.Path("Backup 2026"));
    window.resize(820, 360);
    window.show();
    uitest::Pump();
    uitest::Snapshot(&window, QStringLiteral("shell_controls"));
    EXPECT_EQ(combo->GetPath(), tree.Path("Backup 2026"));
}

#include "TestShellCtrls.moc"
