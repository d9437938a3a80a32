/*
 * Runs the settings window: a tree of pages on the left, the chosen page on the right, and behind
 * them the room table, the pick-list table and the shared policy and phone options. A tree click
 * goes through SelectPage, which first stores or closes what the old page holds, then lets
 * PageShown open the tables or make the docked window the new page needs. Policy and phone edits
 * stay in the controls until the apply button or closing the window runs the Save methods; one
 * returning false stops the sequence. Page set 1 offers the goods, warehouse and supplier pages
 * and leaves rooms, policy and phone options untouched.
 */
#include "frontdesk/forms/UfrmKeFangSheZhi.h"

#include "frontdesk/forms/UFrontDeskFormParts.h"

#include "core/UDataModule.h"
#include "core/UdmConnect.h"
#include "core/Uqvappbase.h"
#include "core/Uqvcommonfunc.h"
#include "core/Uqvmessages.h"
#include "core/Uqvprompt.h"
#include "core/forms/UFormKit.h"
#include "core/forms/UfrmSoftClient.h"
#include "frontdesk/UHotelSettingsInput.h"
#include "frontdesk/forms/UfrmFangTaiColor.h"
#include "frontdesk/forms/UfrmSelectKfDengJi.h"
#include "frontdesk/forms/ui_UfrmKeFangSheZhi.h"
#include "hotel/UFangJianInfo.h"
#include "hotel/UFangTaiColor.h"
#include "hotel/URoomSchema.h"
#include "hotel/Udmtolq.h"
#include "hotel/UqvJzPolicy.h"
#include "hotel/forms/UHotelWindowLinks.h"
#include "platform/db/UADODataSet.h"
#include "platform/db/UDbFormat.h"
#include "rating/UDHCXOption.h"
#include "ui/UDBCtrls.h"
#include "ui/UDBGridEh.h"
#include "ui/Uqvcontrolsfunc.h"
#include "ui/Uqvdbgridehmgr.h"
#include "ui/Uqvmdichildmgr.h"
#include "ui/Uqvmenumgr.h"
#include "ui/html/UfrmSelFieldValue.h"
#include "ui/html/UqvBalloonHintMgr.h"
#include "warehouse/forms/UfrmVenderSetup.h"
#include "warehouse/forms/UfrmWareHouseSet.h"
#include "warehouse/forms/UfrmWareSetup.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QRegularExpression>
#include <QSplitter>
#include <QStackedWidget>
#include <QTimeEdit>
#include <QToolBar>
#include <QTreeWidget>

namespace {
// Goes back to null by itself when the window is destroyed, which is how ShowFrmKeFangSheZhi knows
// whether to make a new one.
QPointer<Tfrmkefangshezhi> frmkefangshezhi;

// The policy stores times of day as full date-times, so each picked time is put on one fixed base
// date; LoadPolicy takes just the time part back out.
QDateTime OnDayZero(const QTime &t)
{
    return QDateTime(dbfmt::DayZero(), t);
}

// The order is a contract: item i belongs to flags[i] in SavePhoneOptions, and the fifth item is
// the one LoadPhoneOptions leaves open to change.
const char *const kPhoneItems[] = {"国际长途", "国内长途", "本地网电话", "IP电话", "普通市话"};

// The rooms page; an empty title is the field's own label.
constexpr TqvColumnSpec kSettingsRoomColumns[] = {{"RoomNum", "", 90, colSortUp},
                                                  {"kfDengJi", "", 110},
                                                  {"RoomState", "", 70},
                                                  {"BedCnt", "", 60},
                                                  {"RoomPrice", "标准房价/天", 90},
                                                  {"HourLimit", "钟点房价设置|时长限制（小时）", 120},
                                                  {"sdHour", "钟点房价设置|首段时长（小时）", 120},
                                                  {"sdPrice", "钟点房价设置|首段价格", 90},
                                                  {"PricePerHour", "钟点房价设置|首段后房价/小时", 120}};
} // namespace

// A page set other than 1 counts as 0, so 7 opens the full window. The order of the calls in the
// body matters: controls are taken before they are wired, and data sets and grid columns are ready
// before BuildTree, because BuildTree already shows the first page and may open the room table.
Tfrmkefangshezhi::Tfrmkefangshezhi(QWidget *owner, int pageSet)
    : QWidget(owner),
      tbfangjianshezhi(qvdatamodule::Table(dmConnect->ADOConnection.get(), "tbfangjianshezhi", roomschema::kRooms)),
      dsfangjianshezhi(qvdatamodule::Source(tbfangjianshezhi.get(), "dsfangjianshezhi")),
      tbCommonOpt(qvdatamodule::Table(dmConnect->ADOConnection.get(), "tbCommonOpt", "CommonOption")),
      dsoption(qvdatamodule::Source(tbCommonOpt.get(), "dsoption")), ui(std::make_unique<Ui::Tfrmkefangshezhi>()),
      m_pageSet(pageSet == 1 ? 1 : 0)
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("frmkefangshezhi"));
    // Copies pointers out of ui, so it has to follow setupUi and come before any code that uses
    // the control members.
    TakeControls();
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    PopupMenuMgr = new TqvMenuMgr(this);
    tbnBatProcess->setMenu(PopupMenu1);
    tbnBatProcess->setPopupMode(QToolButton::InstantPopup);
    // The batch menu is rebuilt each time it opens, so it follows the grid's present columns and
    // whether the room table is open.
    connect(PopupMenu1, &QMenu::aboutToShow, this, &Tfrmkefangshezhi::BuildBatchMenu);
    setWindowTitle(QStringLiteral("系统设置"));
    resize(1000, 640);
    ui->Splitter1->setStretchFactor(1, 1);
    ui->Splitter1->setSizes({160, 840});
    SetUpChoosers();

    const QString client = dmConnect ? dmConnect->GetClientName() : QString();
    tbnTitle->setText(QStringLiteral("单位名称：") + client);
    ConnectHandlers();

    // Both item lists must be filled before LoadPolicy, which builds the two combo boxes from
    // them.
    FillAfterCheckOutStates(m_stateItems);
    FillMoneyAccuracyItems(m_accuracyItems);
    SetUpDataSets();
    SetupRoomGrid();
    BuildTree();
    // With page set 1 these controls stay unloaded; SavePolicy and SavePhoneOptions return true at
    // once in that case, so the blank values don't overwrite the stored ones.
    if (m_pageSet == 0) {
        LoadPolicy();
        LoadPhoneOptions();
        NormalizeRoomStates();
        ClearStaleReservationMarks();
    }
    CreateTraceInfo(this);
}

void Tfrmkefangshezhi::TakeControls()
{
    TreeViewSetOpt = ui->TreeViewSetOpt;
    PageControl = ui->PageControl;
    tbnTitle = ui->tbnTitle;
    tbnSoftClient = ui->tbnSoftClient;
    tbnHelp = ui->tbnHelp;
    tbnClose = ui->tbnClose;
    tbnSetTitle = ui->tbnSetTitle;
    TabSheetKeFang = ui->TabSheetKeFang;
    TabSheetCanShu = ui->TabSheetCanShu;
    TabSheetCommonOption = ui->TabSheetCommonOption;
    TabFangTaiColor = ui->TabFangTaiColor;
    TabSheetAgree = ui->TabSheetAgree;
    TabXiaoFeiItem = ui->TabXiaoFeiItem;
    TabSheetWareHouseSet = ui->TabSheetWareHouseSet;
    TabVenders = ui->TabVenders;
    PanelCanShu = ui->PanelCanShu;
    PanelOption = ui->PanelOption;
    PanelFangTaiColor = ui->PanelFangTaiColor;
    PanelAgree = ui->PanelAgree;
    PanelWareSet = ui->PanelWareSet;
    PanelWareHouseSet = ui->PanelWareHouseSet;
    PanelVenders = ui->PanelVenders;
    DBGridRoomSet = ui->DBGridRoomSet;
    EditRoomIndx = ui->EditRoomIndx;
    tbnRefresh = ui->tbnRefresh;
    tbnNewRoom = ui->tbnNewRoom;
    tbnApply = ui->tbnApply;
    tbnCancel = ui->tbnCancel;
    tbnDelRoom = ui->tbnDelRoom;
    tbnSelectAll = ui->tbnSelectAll;
    tbnBatProcess = ui->tbnBatProcess;
    LabelRoomCount = ui->LabelRoomCount;
    DateTimePickerMorningReg = ui->DateTimePickerMorningReg;
    DateTimePickerNoon = ui->DateTimePickerNoon;
    DateTimePickerAfterNoon = ui->DateTimePickerAfterNoon;
    EditMoringRegAddDay = ui->EditMoringRegAddDay;
    EditNoonJzAddDays = ui->EditNoonJzAddDays;
    EditAfterNoonJzAddDay = ui->EditAfterNoonJzAddDay;
    EditShiHuaFreeLimit = ui->EditShiHuaFreeLimit;
    CheckBoxBDanRiJieZhangAdd = ui->CheckBoxBDanRiJieZhangAdd;
    CheckBoxBLockPhoneAfterLeave = ui->CheckBoxBLockPhoneAfterLeave;
    ComboBoxMoneyAccuracyType = ui->ComboBoxMoneyAccuracyType;
    ComboBoxJZFT = ui->ComboBoxJZFT;
    CheckListBoxDHCXOpt = ui->CheckListBoxDHCXOpt;
    btnYaJinStyle = ui->btnYaJinStyle;
    btnJzStyle = ui->btnJzStyle;
    btnApplyCanShu = ui->btnApplyCanShu;
}

// The pickers of the room grid's state and grade cells (a test may put its own in their place).
void Tfrmkefangshezhi::SetUpChoosers()
{
    // Returns false and leaves the state as it was when the menu is dismissed. Each entry carries
    // its state number as data, so the result doesn't depend on the entry's position or wording.
    ExecuteStateChooser = [this](int &state, QPoint at) {
        QMenu menu(this);
        TqvStrItems<TqvFtItem> items;
        FillRoomStateItems({0, 1, 2, 3, 4, 5}, items);
        for (int i = 0; i < items.Count(); ++i)
            menu.addAction(items.GetItem(i)->Name)->setData(items.GetItem(i)->State);
        // exec blocks until the menu closes. The chosen action belongs to the local menu, so its
        // number has to be read before this function returns.
        QAction *chosen = menu.exec(at);
        if (!chosen)
            return false;
        state = chosen->data().toInt();
        return true;
    };
    ExecuteGradeChooser = [this](QString &grade, QPoint at) {
        // The room-grade picker over the current room (it also defines grades).
        TFangJianInfo room;
        room.LoadFromDataSet(tbfangjianshezhi.get());
        // The caller's grade replaces the one just loaded, so the picker starts from the value
        // being edited; the caller's string changes only after the picker is accepted.
        room.kfDengJi = grade;
        if (!SelectRoomGrade(this, room, at))
            return false;
        grade = room.kfDengJi;
        return true;
    };
}

void Tfrmkefangshezhi::ConnectHandlers()
{
    BindButtons(this, {{"tbnSoftClient", "", "",
                        [this](QWidget *) {
                            EditSoftClient(this);
                            // The client name may have changed in the dialog, so the title is
                            // built again from the connection.
                            tbnTitle->setText(QStringLiteral("单位名称：") + dmConnect->GetClientName());
                        }},
                       {"tbnHelp", "", "",
                        [](QWidget *) {
                            ShowHelpTopic(QCoreApplication::applicationDirPath() +
                                          QStringLiteral("/tolq.chm::/tolq.htm#KeFangSheZhi"));
                        }},
                       {"tbnClose", "", "",
                        [this](QWidget *) {
                            // Moving the focus away ends an edit still being typed, so its
                            // editingFinished check runs before close() begins to save.
                            PageControl->setFocus();
                            close();
                        }},
                       {"btnYaJinStyle", "", "", [this](QWidget *) { HotelWindowLinks().ShowFrmYaJinStyle(this); }},
                       {"btnJzStyle", "", "", [this](QWidget *) { HotelWindowLinks().ShowFrmJzStyleSet(this); }},
                       {"btnApplyCanShu", "", "",
                        [this](QWidget *) {
                            // The first refusal stops the chain: if the phone options are refused,
                            // the policy is already stored and the pick lists are not tried. The
                            // balloon needs all three to succeed.
                            if (SavePolicy() && SavePhoneOptions() && SavePickLists())
                                ShowBalloon(btnApplyCanShu, QStringLiteral("设置已保存。"), TqvBalloonFocus::Keep);
                        }},
                       // The room page.
                       {"tbnRefresh", "", "", [this](QWidget *) { tbnRefreshClick(); }},
                       {"tbnNewRoom", "", "", [this](QWidget *) { tbnNewRoomClick(); }},
                       {"tbnApply", "", "", [this](QWidget *) { tbnApplyClick(); }},
                       {"tbnCancel", "", "", [this](QWidget *) { tbnCancelClick(); }},
                       {"tbnDelRoom", "", "", [this](QWidget *) { tbnDelRoomClick(); }},
                       {"tbnSelectAll", "", "", [this](QWidget *) { tbnSelectAllClick(); }}});

    // The number fields: money key filter, checked when left.
    for (QLineEdit *e : {EditMoringRegAddDay, EditNoonJzAddDays, EditAfterNoonJzAddDay, EditShiHuaFreeLimit}) {
        InstallMoneyKeyFilter(e);
        // This is an early warning for the user: the parsed number is dropped, and the Save
        // methods check the text again. The fee limit has its own maximum, while the three day
        // fields share one.
        connect(e, &QLineEdit::editingFinished, this, [this, e] {
            double v = 0;
            CheckNumber(e, e == EditShiHuaFreeLimit ? kFreeLimitRange.Max : kPolicyDaysRange.Max, v);
        });
    }
    // setTime raises timeChanged again, so a time is written back only when the cap alters it; an
    // already capped time ends the chain at the comparison.
    connect(DateTimePickerMorningReg, &QTimeEdit::timeChanged, this, [this](const QTime &t) {
        const QTime capped = CapMorningTime(t);
        if (capped != t)
            DateTimePickerMorningReg->setTime(capped);
    });

    // Moves to a room whose number starts with the typed text, ignoring case: "12" can stop at
    // 1201. Clearing the box leaves the cursor where it is.
    connect(EditRoomIndx, &QLineEdit::textChanged, this, [this](const QString &text) {
        TDataSet *ds = tbfangjianshezhi.get();
        if (ds->Active() && !ds->IsEmpty() && !text.isEmpty())
            ds->Locate(QStringLiteral("RoomNum"), text, loCaseInsensitive | loPartialKey);
    });
}

// Prepares events and sort order without opening anything; PageShown and OpenPickLists open the
// tables when a page first needs them.
void Tfrmkefangshezhi::SetUpDataSets()
{
    AttachRoomSettingsEvents(tbfangjianshezhi.get());
    tbfangjianshezhi->SetIndexFieldNames(QStringLiteral("RoomNum"));
    if (m_pageSet == 0) {
        KeepGridButtons(this, tbfangjianshezhi.get(),
                        {.Add = tbnNewRoom, .Delete = tbnDelRoom, .Apply = tbnApply, .Cancel = tbnCancel});
        dsfangjianshezhi->OnStateChange = [this](TDataSource *) { RoomStateChanged(); };
    }
    tbCommonOpt->SetIndexFieldNames(QStringLiteral("Id"));
}

Tfrmkefangshezhi::~Tfrmkefangshezhi()
{
    // Nothing is saved here: closing saved (or refused to close). The controls let go of the data sets.
    dsfangjianshezhi->OnStateChange = nullptr;
    // The data sources are members and are freed before the child widgets, which QWidget's
    // destructor deletes later. A control still attached would then hold a pointer to a freed
    // source.
    DBGridRoomSet->SetDataSource(nullptr);
    // The search also reaches memos inside docked windows, so the source is compared and memos
    // bound elsewhere are left alone.
    for (TDBMemo *memo : findChildren<TDBMemo *>())
        if (memo->DataSource() == dsoption.get())
            memo->SetDataSource(nullptr);
}

// Pages and captions are parallel lists, and the order carries meaning: the first five entries are
// left out for page set 1, which leaves indexes 5 to 7. A page inserted among them shifts that
// limit.
void Tfrmkefangshezhi::BuildTree()
{
    const QList<QWidget *> all{TabSheetKeFang, TabSheetCanShu, TabSheetCommonOption, TabFangTaiColor,
                               TabSheetAgree,  TabXiaoFeiItem, TabSheetWareHouseSet, TabVenders};
    const QStringList captions{QStringLiteral("客房设置"),      QStringLiteral("参数设置"),
                               QStringLiteral("常用选项设置"),  QStringLiteral("房态颜色、图标"),
                               QStringLiteral("会员-协议客户"), QStringLiteral("商品设置"),
                               QStringLiteral("仓库设置"),      QStringLiteral("供货商设置")};
    TreeViewSetOpt->clear();
    for (int i = 0; i < all.size(); ++i) {
        // Set before the skip below, so a page without a tree node has its caption too; SelectPage
        // reads it from the page.
        all[i]->setProperty("caption", captions[i]);
        if (m_pageSet == 1 && i < 5)
            continue;
        auto *node = new QTreeWidgetItem(TreeViewSetOpt, QStringList{captions[i]});
        // Stored as a QObject pointer, the type both SelectPage's caller and SelectNode read back;
        // a different type here would make those reads yield null.
        node->setData(0, Qt::UserRole, QVariant::fromValue<QObject *>(all[i]));
    }
    TreeViewSetOpt->setStyleSheet(
        QStringLiteral("QTreeWidget::item:selected { background: palette(highlight); color: white; }"));
    // Connected after the nodes exist and before the first one is made current, so the
    // setCurrentItem below is what opens the first page.
    connect(TreeViewSetOpt, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *node, QTreeWidgetItem *) {
        if (node)
            SelectPage(qobject_cast<QWidget *>(node->data(0, Qt::UserRole).value<QObject *>()));
    });
    TreeViewSetOpt->setCurrentItem(TreeViewSetOpt->topLevelItem(0));
}

// The one way to change page, for tree clicks and for saves that must show the page with the
// problem. Asking for the page already shown does nothing, so the Save methods can call it without
// checking.
void Tfrmkefangshezhi::SelectPage(QWidget *page)
{
    if (!page || page == m_currentPage)
        return;
    // Null on the first call, which matches none of the leaving conditions below.
    QWidget *left = m_currentPage;
    // Leaving a pick-list page posts its edits, leaving the goods page closes the goods set-up (which asks
    // about a pending item) and leaving the supplier page closes the supplier set-up (which posts a pending
    // row); a refusal keeps the page. The set-up is made again when its page shows again.
    if (((left == TabSheetCanShu || left == TabSheetCommonOption) && page != TabSheetCanShu &&
         page != TabSheetCommonOption && !SavePickLists()) ||
        (left == TabXiaoFeiItem && m_wareSetup && !m_wareSetup->close()) ||
        (left == TabVenders && m_venderSetup && !m_venderSetup->close())) {
        // After a click the tree already highlights the new node while the old page stays up, so
        // the highlight is put back.
        SelectNode(left);
        return;
    }
    m_currentPage = page;
    PageControl->setCurrentWidget(page);
    const QString caption = page->property("caption").toString();
    tbnSetTitle->setText(caption);
    // The other four pages change the inner title bar but not the window title, which keeps its
    // earlier text.
    if (page == TabSheetKeFang || page == TabSheetCanShu || page == TabSheetCommonOption || page == TabFangTaiColor)
        setWindowTitle(caption);
    SelectNode(page);
    // The page is already current when its data is opened, so a failure leaves the user on it.
    // Selecting it again returns early in SelectPage; another try needs a visit to a different
    // page first.
    RunGuarded([this, page] { PageShown(page); });
}

// Brings the highlight in line with the page when the change didn't come from a click. A page that
// has no node in the tree leaves the highlight alone.
void Tfrmkefangshezhi::SelectNode(QWidget *page)
{
    for (int i = 0; i < TreeViewSetOpt->topLevelItemCount(); ++i) {
        QTreeWidgetItem *node = TreeViewSetOpt->topLevelItem(i);
        if (node->data(0, Qt::UserRole).value<QObject *>() == page && TreeViewSetOpt->currentItem() != node) {
            // Moves the highlight without sending currentItemChanged, which would call SelectPage
            // again from inside SelectPage.
            QSignalBlocker block(TreeViewSetOpt);
            TreeViewSetOpt->setCurrentItem(node);
        }
    }
}

// A goods window docked into its page's panel, the panel's placeholder hidden and the window's own close
// button too (the settings window closes it).
void Tfrmkefangshezhi::DockGoodsWindow(QWidget *panel, QWidget *form)
{
    // The search stops at the panel's direct children. The docked form may already be a child of
    // the panel, and a deeper search would hide the form's own labels as well.
    for (QLabel *placeholder : panel->findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly))
        placeholder->hide();
    panel->layout()->addWidget(form);
    // The close button can be a widget or a tool bar action under the same object name, so both
    // are looked up and either may be missing.
    if (QWidget *close = form->findChild<QWidget *>(QStringLiteral("tbnClose")))
        close->hide();
    if (QAction *close = form->findChild<QAction *>(QStringLiteral("tbnClose"))) {
        close->setVisible(false);
        // The separator before it would end the tool bar.
        for (QToolBar *bar : form->findChildren<QToolBar *>()) {
            const QList<QAction *> actions = bar->actions();
            // indexOf gives -1 for a bar without the action and 0 when it comes first; the test at
            // > 0 rules out both, so there is an entry before it to look at.
            if (const qsizetype at = actions.indexOf(close); at > 0 && actions[at - 1]->isSeparator())
                actions[at - 1]->setVisible(false);
        }
    }
    // A widget added to a panel that is already visible stays hidden until it is shown explicitly.
    form->show();
    form->raise();
}

// Pages are set up on demand, with two lifetimes. The tables, colour page, warehouse page and
// agreement page are kept once made, while the goods and supplier windows are closed on leaving
// and made anew on return.
void Tfrmkefangshezhi::PageShown(QWidget *page)
{
    if (page == TabSheetKeFang) {
        TADOTable *t = tbfangjianshezhi.get();
        // Sort order and filter are reset only when the table is opened, so coming back to this
        // page keeps the sort chosen by a title click.
        if (!t->Active()) {
            t->SetFiltered(false);
            t->SetIndexFieldNames(QStringLiteral("RoomNum"));
            t->Open();
        }
        if (TColumnEh *c = DBGridRoomSet->FieldColumns(QStringLiteral("RoomState")))
            c->ButtonStyle = cbsEllipsis;
        if (TColumnEh *c = DBGridRoomSet->FieldColumns(QStringLiteral("kfDengJi")))
            c->ButtonStyle = cbsEllipsis;
        // Called directly because a return to an already open table brings no state change that
        // would update the count.
        RoomStateChanged();
    } else if (page == TabSheetCanShu || page == TabSheetCommonOption) {
        OpenPickLists();
    } else if (page == TabFangTaiColor && !FangTaiColor) {
        FangTaiColor = new TfrmFangTaiColor(this);
        FangTaiColor->DockInto(PanelFangTaiColor);
    } else if (page == TabXiaoFeiItem && (!m_wareSetup || m_wareSetup->isHidden())) { // closed on leaving
        // A closed window may be gone or merely hidden, and both lead here; one still showing is
        // kept.
        m_wareSetup = CreateFrmWareSetup(PanelWareSet);
        DockGoodsWindow(PanelWareSet, m_wareSetup);
    } else if (page == TabSheetWareHouseSet && !m_wareHouseSet) {
        m_wareHouseSet = CreateFrmWareHouseSet(PanelWareHouseSet);
        DockGoodsWindow(PanelWareHouseSet, m_wareHouseSet);
    } else if (page == TabVenders && (!m_venderSetup || m_venderSetup->isHidden())) { // closed on leaving
        m_venderSetup = CreateFrmVenderSetup(PanelVenders);
        DockGoodsWindow(PanelVenders, m_venderSetup);
    } else if (page == TabSheetAgree && !m_agreement) {
        m_agreement = HotelWindowLinks().CreateFrmAgreementCustomer(TabSheetAgree, false);
        // The factory may give null. The notice label then stays visible, and the next visit to
        // the page tries again.
        if (m_agreement) {
            ui->LabelAgreeNotAvailable->hide();
            PanelAgree->layout()->addWidget(m_agreement);
            for (const char *name : {"tbnClose", "QvTitleToolBar1"})
                if (QWidget *w = m_agreement->findChild<QWidget *>(QString::fromLatin1(name)))
                    w->hide();
            m_agreement->show();
            m_agreement->raise();
        }
    }
}

// ---- the room page ------------------------------------------------------------------------------------------

void Tfrmkefangshezhi::SetupRoomGrid()
{
    TDBGridEh *g = DBGridRoomSet;
    g->SetDataSource(dsfangjianshezhi.get());
    g->SetOptions(DefaultDBGridOptions | dgMultiSelect | dgAlwaysShowSelection);
    g->SetUseMultiTitle(true);
    g->SetOptionsEh(dghAutoSortMarking);
    AddGridColumns(g, kSettingsRoomColumns);
    // Finds a column by field name, ignoring case, and gives null when there is none. The calls
    // below use the result unchecked, so RoomNum and RoomState must stay in kSettingsRoomColumns.
    const auto column = [g](const char *field) {
        for (const auto &c : g->Columns())
            if (c->FieldName().compare(QLatin1String(field), Qt::CaseInsensitive) == 0)
                return c.get();
        return static_cast<TColumnEh *>(nullptr);
    };
    column("RoomNum")->Footer().ValueType = fvtCount; // the number of rooms under the room numbers
    column("RoomNum")->TextLimit = kMaxRoomNumLength; // typing stops where ValidateRoom's rule does
    TColumnEh *state = column("RoomState");
    g->SetFooterRowCount(1);
    g->SumList().SetActive(true);
    // Paints each state cell in its room-state colours. They are looked up on every call, not
    // cached here; a null state or one outside 0 to 5, such as 6, keeps the grid's normal colours.
    state->OnGetCellParams = [](TColumnEh *column, bool, TColCellParamsEh &params) {
        TField *f = column->Field();
        if (!f || f->IsNull())
            return;
        const int s = f->AsInteger();
        if (s < 0 || s > 5)
            return;
        const TFangTaiColor &c = dmtolq->FangTaiColor();
        params.Background = c.GetStateColor(s);
        params.Font.Color = c.GetStateFontColor(s);
    };
    // The single entry to both choosers: the cell button, a double-click and a typed key all end
    // here. The selected field decides which chooser opens, and other columns do nothing.
    g->OnEditButtonClick = [this](TDBGridEh *) {
        TField *f = DBGridRoomSet->SelectedField();
        if (!f)
            return;
        if (f->FieldName().compare(QLatin1String("RoomState"), Qt::CaseInsensitive) == 0)
            RunGuarded([this] { ChooseRoomState(); });
        else if (f->FieldName().compare(QLatin1String("kfDengJi"), Qt::CaseInsensitive) == 0)
            RunGuarded([this] { ChooseRoomGrade(); });
    };
    g->OnDblClick = [this](QObject *) {
        if (DBGridRoomSet->OnEditButtonClick)
            DBGridRoomSet->OnEditButtonClick(DBGridRoomSet);
    };
    // Sorts by switching the table's index to the clicked column, always ascending; a second click
    // on the same title doesn't reverse it.
    g->OnTitleClick = [this](TColumnEh *column) {
        column->Title.SetSortMarker(smUpEh);
        tbfangjianshezhi->SetIndexFieldNames(column->FieldName());
    };
    // Key presses may reach the grid or its viewport, so both are watched. The filter calls
    // OnEditButtonClick unchecked, which is why it is installed after that handler is set.
    g->installEventFilter(this);
    g->viewport()->installEventFilter(this);
}

// State and grade cells can't be typed into: a printable key opens the chooser instead. Keys
// without text, such as the arrows, and control characters such as Enter pass through, so moving
// around the grid still works.
bool Tfrmkefangshezhi::eventFilter(QObject *watched, QEvent *event)
{
    if ((watched == DBGridRoomSet || watched == DBGridRoomSet->viewport()) && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        TField *f = DBGridRoomSet->SelectedField();
        if (f && !key->text().isEmpty() && key->text().at(0).isPrint() &&
            (f->FieldName().compare(QLatin1String("RoomState"), Qt::CaseInsensitive) == 0 ||
             f->FieldName().compare(QLatin1String("kfDengJi"), Qt::CaseInsensitive) == 0)) {
            DBGridRoomSet->OnEditButtonClick(DBGridRoomSet);
            return true; // the key is swallowed
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Screen position of the lower left corner of the current cell, so a chooser drops down below it.
// Without a visible cell it falls back to the grid's upper left corner.
QPoint Tfrmkefangshezhi::CellPoint() const
{
    const QRect r = DBGridRoomSet->CellRect(DBGridRoomSet->Col(), DBGridRoomSet->Row());
    return DBGridRoomSet->mapToGlobal(r.isEmpty() ? QPoint(0, 0) : r.bottomLeft());
}

// Just picks the field to change; ChooseForRoom does the loading, storing and refreshing.
void Tfrmkefangshezhi::ChooseRoomState()
{
    ChooseForRoom([this](TFangJianInfo &room) { return ExecuteStateChooser(room.RoomState, CellPoint()); });
}

void Tfrmkefangshezhi::ChooseRoomGrade()
{
    ChooseForRoom([this](TFangJianInfo &room) { return ExecuteGradeChooser(room.kfDengJi, CellPoint()); });
}

// Copies the current row into a room record, lets the chooser change it and writes it back. An
// existing row is posted at once, together with other edits pending in it; a new row stays open,
// since its remaining fields may not be filled in yet.
void Tfrmkefangshezhi::ChooseForRoom(const std::function<bool(TFangJianInfo &room)> &choose)
{
    TDataSet *ds = tbfangjianshezhi.get();
    if (!ds->Active())
        return;
    TFangJianInfo room;
    room.LoadFromDataSet(ds);
    if (choose(room)) {
        if (!DataSetEditing(ds))
            ds->Edit();
        room.SaveToDataSet(ds);
        if (ds->State() == dsEdit) {
            // If Post raises, the edit is cancelled on the way out, so the row doesn't stay in
            // edit state with a refused value.
            TqvOnFailure cancel([ds] { ds->Cancel(); });
            ds->Post();
        }
    }
    // Runs even when nothing was chosen. A row being inserted isn't in the table yet, so the
    // refresh is left out until it is stored.
    if (ds->State() != dsInsert)
        RefreshDataSource(dsfangjianshezhi.get(), false);
}

void Tfrmkefangshezhi::RoomStateChanged()
{
    TDataSet *ds = tbfangjianshezhi.get();
    // The count is updated in browse state only, so it stays still while a row is typed. An empty
    // table gives a blank label, not 0.
    if (ds->State() == dsBrowse)
        LabelRoomCount->setText(ds->IsEmpty() ? QString() : QString::number(ds->RecordCount()));
}

void Tfrmkefangshezhi::tbnRefreshClick()
{
    RefreshDataSet(tbfangjianshezhi.get());
}

void Tfrmkefangshezhi::tbnNewRoomClick()
{
    AppendGridRow(DBGridRoomSet); // a row being typed is stored first
}

void Tfrmkefangshezhi::tbnApplyClick()
{
    TDataSet *ds = tbfangjianshezhi.get();
    if (DataSetEditing(ds))
        ds->Post(); // a refusal keeps the row being edited
}

void Tfrmkefangshezhi::tbnCancelClick()
{
    TDataSet *ds = tbfangjianshezhi.get();
    if (DataSetEditing(ds))
        ds->Cancel();
}

void Tfrmkefangshezhi::tbnDelRoomClick()
{
    TBookmarkListEh &rows = DBGridRoomSet->SelectedRows();
    if (rows.Count() == 0) {
        QvTell(QStringLiteral("请选择要删除的记录，Ctrl键+鼠标左键可选多项。"));
        return;
    }
    if (!QvAsk(QStringLiteral("确认删除所选记录吗？")))
        return;
    // Every room is checked before any goes, so a refusal deletes nothing.
    TDataSet *ds = tbfangjianshezhi.get();
    // The checking loop moves the cursor, so the place is kept and restored before the deletion.
    const TBookmark here = ds->GetBookmark();
    for (int i = 0; i < rows.Count(); ++i) {
        ds->GotoBookmark(rows[i]);
        // A refusal leaves by exception, so neither the restore nor the deletion below is reached;
        // the cursor stays on the room that was refused.
        CheckRoomCanBeDeleted(ds->FieldByName(QStringLiteral("RoomNum"))->AsString());
    }
    ds->GotoBookmark(here);
    rows.Delete();
    // The count label is brought up to date directly after the deletion.
    RoomStateChanged();
}

void Tfrmkefangshezhi::tbnSelectAllClick()
{
    if (!tbfangjianshezhi->IsEmpty())
        DBGridRoomSet->SelectedRows().SelectAll();
}

void Tfrmkefangshezhi::BuildBatchMenu()
{
    // Clearing also deletes the actions the menu owns from the last time. With the room table
    // closed, the menu then stays empty.
    PopupMenu1->clear();
    TDataSet *ds = tbfangjianshezhi.get();
    if (!ds->Active())
        return;
    PopupMenu1->addSeparator();
    PopupMenu1->addAction(QStringLiteral("批量设置↓"))->setEnabled(false);
    PopupMenu1->addSeparator();
    // One entry per column that can be copied to many rooms. Room numbers are left out because
    // copying one would give several rooms the same number; the state has its own chooser.
    for (const auto &c : DBGridRoomSet->Columns()) {
        const QString name = c->FieldName();
        if (name.compare(QLatin1String("RoomNum"), Qt::CaseInsensitive) == 0 ||
            name.compare(QLatin1String("RoomState"), Qt::CaseInsensitive) == 0)
            continue;
        TField *field = c->Field();
        if (!field)
            continue;
        // Keeps the part after the last bar of a grouped title: "钟点房价设置|首段价格" becomes "首段价格". A
        // title without a bar is used whole.
        const QString caption = c->Title.Caption().section(QLatin1Char('|'), -1);
        field->SetDisplayLabel(caption);
        QAction *a = PopupMenu1->addAction(caption);
        a->setObjectName(QStringLiteral("Batch") + name);
        connect(a, &QAction::triggered, this, [this, field] {
            RunGuarded([this, field] {
                TDataSet *d = tbfangjianshezhi.get();
                if (!d->Active())
                    return;
                // With nothing selected, the current row becomes the selection, so the command
                // acts on that one room.
                if (DBGridRoomSet->SelectedRows().Count() == 0)
                    DBGridRoomSet->SelectedRows().SetCurrentRowSelected(true);
                TqvDataFieldBatch batch(field);
                // The value is spread over the selected rows only if the picker was accepted;
                // cancelling it copies nothing.
                if (SelectFieldValueForRecords(this, batch, CellPoint()))
                    CopyFieldToSelectedRows(DBGridRoomSet, field);
            });
        });
    }
    PopupMenu1->addSeparator();
    PopupMenu1->addAction(QStringLiteral("功能菜单↓"))->setEnabled(false);
    PopupMenu1->addSeparator();
    AddBarCopies(*PopupMenuMgr, PopupMenu1, {tbnRefresh, tbnNewRoom, tbnApply, tbnCancel, tbnDelRoom, tbnSelectAll});
    PopupMenu1->addSeparator();
    AddBarCopies(*PopupMenuMgr, PopupMenu1, {tbnSoftClient, tbnHelp, tbnClose});
}

// ---- the policy, phone and pick-list pages ----------------------------------------------------------------------

void Tfrmkefangshezhi::LoadPolicy()
{
    // A reference to the shared policy, so loading here refreshes it for every other user of it
    // too. SavePolicy works on a copy instead.
    TqvJzPolicy &policy = g_JzPolicyMgr.GetPolicy();
    policy.Load();
    ComboBoxMoneyAccuracyType->clear();
    for (int i = 0; i < m_accuracyItems.Count(); ++i)
        ComboBoxMoneyAccuracyType->addItem(m_accuracyItems.GetItem(i)->Name);
    ComboBoxJZFT->clear();
    // The state number goes in as item data, and SavePolicy reads that back, not the position in
    // the list.
    for (int i = 0; i < m_stateItems.Count(); ++i)
        ComboBoxJZFT->addItem(m_stateItems.GetItem(i)->Name, m_stateItems.GetItem(i)->State);
    DateTimePickerMorningReg->setTime(policy.Morning_reg_time.time());
    DateTimePickerNoon->setTime(policy.Jiesuan_time1.time());
    DateTimePickerAfterNoon->setTime(policy.Jiesuan_time2.time());
    // Up to 15 significant digits without trailing zeros: 0.5 shows as "0.5" and 1 as "1".
    EditMoringRegAddDay->setText(QString::number(policy.Morning_day, 'g', 15));
    EditNoonJzAddDays->setText(QString::number(policy.Add_day1, 'g', 15));
    EditAfterNoonJzAddDay->setText(QString::number(policy.Add_day2, 'g', 15));
    CheckBoxBDanRiJieZhangAdd->setChecked(policy.BDanRiJieZhangAdd);
    CheckBoxBLockPhoneAfterLeave->setChecked(policy.BLockPhoneAfterLeave);
    // The stored type is used directly as the list position, here and in SavePolicy, so the order
    // of the accuracy items must not change.
    ComboBoxMoneyAccuracyType->setCurrentIndex(policy.MoneyAccuracyType);
    // The state is found by its name; one that isn't offered in the list falls back to the first
    // entry.
    const int index = ComboBoxJZFT->findText(RoomStateName(policy.FangTaiAfterJieZhang));
    ComboBoxJZFT->setCurrentIndex(index >= 0 ? index : 0);
}

void Tfrmkefangshezhi::LoadPhoneOptions()
{
    TDHCXOption *option = g_DhcxOptMgr.GetOption();
    option->LoadFromDb();
    CheckListBoxDHCXOpt->clear();
    for (int i = 0; i < 5; ++i) {
        auto *item = new QListWidgetItem(QString::fromUtf8(kPhoneItems[i]), CheckListBoxDHCXOpt);
        if (i < 4) {
            // Without ItemIsEnabled the first four items are greyed out, and they are checked
            // whatever the stored option says. Saving therefore stores these four as true.
            item->setFlags(Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Checked);
        } else {
            item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
            item->setCheckState(option->bshihua ? Qt::Checked : Qt::Unchecked);
        }
    }
    EditShiHuaFreeLimit->setText(QString::number(option->ShiHuaFreeLimit, 'g', 15));
}

// Accepts a number from 0 to max, puts it in value and returns true; otherwise shows the reason at
// the field. Moving the focus or the page is left to the caller.
bool Tfrmkefangshezhi::CheckNumber(QLineEdit *edit, double max, double &value)
{
    QString message;
    if (ParseSettingNumber(edit->text(), TSettingNumberRange{0, max}, value, message))
        return true;
    ShowBalloon(edit, message, TqvBalloonFocus::Keep);
    return false;
}

// Checks every input first, then stores a changed copy, so a wrong field alters neither the
// database nor the shared policy. Page set 1 has nothing to save and counts as success.
bool Tfrmkefangshezhi::SavePolicy()
{
    if (m_pageSet != 0)
        return true;
    double morning = 0, noon = 0, afternoon = 0;
    const bool ok = [&] {
        if (!CheckNumber(EditMoringRegAddDay, kPolicyDaysRange.Max, morning)) {
            // The field may be on a hidden page when the window is closing, so its page is brought
            // up before it gets the focus.
            SelectPage(TabSheetCanShu);
            EditMoringRegAddDay->setFocus();
            return false;
        }
        if (!CheckNumber(EditNoonJzAddDays, kPolicyDaysRange.Max, noon)) {
            SelectPage(TabSheetCanShu);
            EditNoonJzAddDays->setFocus();
            return false;
        }
        if (!CheckNumber(EditAfterNoonJzAddDay, kPolicyDaysRange.Max, afternoon)) {
            SelectPage(TabSheetCanShu);
            EditAfterNoonJzAddDay->setFocus();
            return false;
        }
        // The three times are also checked against each other; an empty message means they are
        // acceptable.
        const QString order = CheckPolicyTimes(DateTimePickerMorningReg->time(), DateTimePickerNoon->time(),
                                               DateTimePickerAfterNoon->time());
        if (!order.isEmpty()) {
            SelectPage(TabSheetCanShu);
            ShowBalloon(DateTimePickerNoon, order, TqvBalloonFocus::Keep);
            return false;
        }
        return true;
    }();
    if (!ok)
        return false;
    // A blank day field that passed the check is shown as 0.
    for (QLineEdit *e : {EditMoringRegAddDay, EditNoonJzAddDays, EditAfterNoonJzAddDay})
        if (e->text().trimmed().isEmpty())
            e->setText(QStringLiteral("0"));
    // Starting from a copy of the shared policy carries over the settings this page doesn't show.
    TqvJzPolicy policy = g_JzPolicyMgr.GetPolicy();
    policy.Morning_reg_time = OnDayZero(DateTimePickerMorningReg->time());
    policy.Jiesuan_time1 = OnDayZero(DateTimePickerNoon->time());
    policy.Jiesuan_time2 = OnDayZero(DateTimePickerAfterNoon->time());
    policy.Morning_day = morning;
    policy.Add_day1 = noon;
    policy.Add_day2 = afternoon;
    policy.BDanRiJieZhangAdd = CheckBoxBDanRiJieZhangAdd->isChecked();
    policy.BLockPhoneAfterLeave = CheckBoxBLockPhoneAfterLeave->isChecked();
    if (ComboBoxMoneyAccuracyType->currentIndex() < 0)
        ComboBoxMoneyAccuracyType->setCurrentIndex(0);
    policy.MoneyAccuracyType = ComboBoxMoneyAccuracyType->currentIndex();
    // The room state after check-out comes from the item's data; with nothing selected it becomes
    // ftWaitClean.
    policy.FangTaiAfterJieZhang =
        ComboBoxJZFT->currentIndex() >= 0 ? ComboBoxJZFT->currentData().toInt() : static_cast<int>(ftWaitClean);
    const bool saved = RunGuarded([&] {
        // Sits inside the guarded call, so a failed store brings up the parameters page while the
        // exception is still on its way out.
        TqvOnFailure showPage([this] { SelectPage(TabSheetCanShu); });
        policy.Save();
    });
    if (!saved)
        return false;
    g_JzPolicyMgr.GetPolicy() = policy; // the shared policy changes only once stored
    return true;
}

bool Tfrmkefangshezhi::SavePhoneOptions()
{
    if (m_pageSet != 0)
        return true;
    double limit = 0;
    if (!CheckNumber(EditShiHuaFreeLimit, kFreeLimitRange.Max, limit)) {
        SelectPage(TabSheetCanShu);
        EditShiHuaFreeLimit->setFocus();
        return false;
    }
    if (EditShiHuaFreeLimit->text().trimmed().isEmpty())
        EditShiHuaFreeLimit->setText(QStringLiteral("0"));
    // Unlike SavePolicy, this changes the shared object before storing, because SaveToDb writes
    // that very object. The old values are kept so that a failure can put them back.
    TDHCXOption *option = g_DhcxOptMgr.GetOption();
    bool *flags[] = {&option->bguoji, &option->bguonei, &option->bbendi, &option->bip, &option->bshihua};
    bool before[5];
    for (int i = 0; i < 5; ++i)
        before[i] = *flags[i];
    const double limitBefore = option->ShiHuaFreeLimit;
    // The count test covers a list with fewer than five items; a flag without an item keeps its
    // value.
    for (int i = 0; i < 5 && i < CheckListBoxDHCXOpt->count(); ++i)
        *flags[i] = CheckListBoxDHCXOpt->item(i)->checkState() == Qt::Checked;
    option->ShiHuaFreeLimit = limit;
    // A refused save leaves the shared options as they were.
    return RunGuarded([&] {
        TqvOnFailure restore([&] {
            for (int i = 0; i < 5; ++i)
                *flags[i] = before[i];
            option->ShiHuaFreeLimit = limitBefore;
            SelectPage(TabSheetCanShu);
        });
        option->SaveToDb();
    });
}

void Tfrmkefangshezhi::OpenPickLists()
{
    TADOTable *t = tbCommonOpt.get();
    if (!t->Active())
        t->Open();
    // The test for browse state matters on a second visit: while the first row is still being
    // entered the table may count as empty, and another Append must not start.
    if (t->IsEmpty() && t->State() == dsBrowse)
        t->Append(); // the one row of the pick lists, stored with the first save
    const QList<std::pair<TDBMemo *, const char *>> memos{
        {ui->DBMemoJzDanWei, "jzDanWei"},
        {ui->DBMemoLvkejibie, "Lvkejibie"},
        {ui->DBMemoZhengjianmingcheng, "Zhengjianmingcheng"},
        {ui->DBMemoRujingdidian, "Rujingdidian"},
        {ui->DBMemoWenhuachengdu, "Wenhuachengdu"},
        {ui->DBMemoQianzhengzhonglei, "Qianzhengzhonglei"},
        {ui->DBMemoLvkeNotice, "LvkeNotice"},
        {ui->DBMemoNation, "Nation"},
        {ui->DBMemoOccupation, "Occupation"},
        {ui->DBMemoObjectStay, "ObjectStay"},
    };
    // Memos are bound on the first visit and skipped later because they already have a source.
    for (const auto &[memo, field] : memos) {
        if (!memo->DataSource()) {
            memo->SetDataSource(dsoption.get());
            memo->SetDataField(QString::fromLatin1(field));
        }
    }
}

// Posts the pick-list row if it is being edited and otherwise succeeds at once. After a refusal
// the edits stay in the row, and the callers decide which page to show.
bool Tfrmkefangshezhi::SavePickLists()
{
    TADOTable *t = tbCommonOpt.get();
    if (!DataSetEditing(t))
        return true;
    return RunGuarded([t] { t->Post(); });
}

// Stores in the order policy, phone options, pick lists, room row, and stops at the first refusal.
// What was stored before it stays stored: a refused room row doesn't undo the policy.
bool Tfrmkefangshezhi::SaveSettings()
{
    if (!SavePolicy() || !SavePhoneOptions())
        return false;
    if (!SavePickLists()) {
        // SavePickLists doesn't change the page itself, so the refusal is made visible here.
        SelectPage(TabSheetCommonOption);
        return false;
    }
    if (m_pageSet == 0) {
        TDataSet *rooms = tbfangjianshezhi.get();
        // A room row still being typed is stored on closing, just as the apply button would store
        // it.
        if (DataSetEditing(rooms)) {
            const bool posted = RunGuarded(this, [&] { // a refusal at the cell it names
                TqvOnFailure showPage([this] { SelectPage(TabSheetKeFang); });
                rooms->Post();
            });
            if (!posted)
                return false;
        }
    }
    return true;
}

void Tfrmkefangshezhi::closeEvent(QCloseEvent *event)
{
    // The docked goods windows close first: one with a pending row asks, and may keep the settings open.
    for (QWidget *page : {TabXiaoFeiItem, TabVenders})
        if (QPointer<QWidget> form = page == TabXiaoFeiItem ? m_wareSetup : m_venderSetup; form && !form->close()) {
            // Shows the page whose window refused to close, so the user sees the row that is still
            // pending. Nothing of the settings has been saved at this point.
            SelectPage(page);
            event->ignore();
            return;
        }
    if (!SaveSettings()) {
        event->ignore();
        return;
    }
    // The tables are closed only after every save has passed, since closing earlier would lose
    // rows still being edited.
    if (tbCommonOpt->Active())
        tbCommonOpt->Close();
    if (m_pageSet == 0) {
        // Guarded on its own and its result ignored, so a failure here doesn't keep the window
        // open.
        RunGuarded([] { NormalizeRoomStates(); });
        tbfangjianshezhi->Close();
        if (QWidget *main = MdiMainForm(); main && main->isVisible()) {
            // Posted, not sent: Qt takes ownership of the event and delivers it from the event
            // loop, after this handler has returned.
            QCoreApplication::postEvent(main, new TqvMessageEvent(WM_QV_REFRESHFANGTAI));
            main->update();
        }
    }
    event->accept();
}

// Keeps one settings window at a time. While it is open, a further call brings it to the front and
// ignores the pageSet passed in, so a window opened with page set 1 keeps its three pages until it
// is closed.
Tfrmkefangshezhi *ShowFrmKeFangSheZhi(QWidget *mainWindow, int pageSet)
{
    if (frmkefangshezhi) {
        frmkefangshezhi->raise();
        frmkefangshezhi->activateWindow();
        return frmkefangshezhi;
    }
    frmkefangshezhi = new Tfrmkefangshezhi(mainWindow, pageSet);
    frmkefangshezhi->setAttribute(Qt::WA_DeleteOnClose); // the window frees itself when closed
    SetAsMDIChildForm(frmkefangshezhi);
    frmkefangshezhi->show();
    return frmkefangshezhi;
}
