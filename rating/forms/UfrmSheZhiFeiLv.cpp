/*
 * The tariff window edits six rate tables on tabbed pages, with a seventh page for the dial-prefix
 * rules of long-distance calls. ShowPage opens the table of the chosen page, and three of the
 * pages share one grid that moves between them. State changes of the data sources decide which
 * table the apply, cancel and refresh commands act on. Tariff codes are chosen through a picker,
 * and rows can be changed in batches or deleted by id. Closing stores pending rows, checks the
 * tariff codes and then has the billing settings reloaded.
 */
#include "rating/forms/UfrmSheZhiFeiLv.h"

#include "core/ULoginUser.h"
#include "core/UdmConnect.h"
#include "core/UqvSubsystemLinks.h"
#include "core/Uqvappbase.h"
#include "core/Uqvapprunopt.h"
#include "core/Uqvcommonfunc.h"
#include "core/Uqvprompt.h"
#include "core/forms/UFormKit.h"
#include "platform/db/UADOConnection.h"
#include "platform/db/UADODataSet.h"
#include "platform/db/UField.h"
#include "rating/URatingDataSets.h"
#include "rating/URatingSchema.h"
#include "rating/Uqvjfclasses.h"
#include "rating/forms/ui_UfrmSheZhiFeiLv.h"
#include "ui/UDBGridEh.h"
#include "ui/Uqvdbgridehmgr.h"
#include "ui/Uqvmdichildmgr.h"
#include "ui/Uqvmenumgr.h"
#include "ui/html/UfrmSelFieldValue.h"
#include "ui/html/UfrmSelectFieldValue.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Page numbers of PageControl1 in tab order. The first six also index kPageTables, so both lists
// must keep the same order; pgRules is 6 and has no entry there, so it must be ruled out before
// indexing.
enum { pgGj, pgGn, pgIp, pgBd, pgMr, pgDaiMa, pgRules };

// The table of each page but the rules page, in page order.
constexpr TTariffTable kPageTables[] = {TTariffTable::International, TTariffTable::Domestic, TTariffTable::Ip,
                                        TTariffTable::LocalNetwork,  TTariffTable::Default,  TTariffTable::Codes};

// Null gives false, so callers can pass the selected field of a grid without testing it first.
bool IsCodeField(const TField *f)
{
    return f && (f->FieldName().compare(QLatin1String("strDaiMa"), Qt::CaseInsensitive) == 0 ||
                 f->FieldName().compare(QLatin1String("strDaiMa2"), Qt::CaseInsensitive) == 0);
}

TDBGridEh *MakeGrid(QWidget *parent, const char *name)
{
    auto *g = new TDBGridEh(parent);
    g->setObjectName(QLatin1String(name));
    g->SetOptions(dgEditing | dgTitles | dgIndicator | dgColumnResize | dgColLines | dgRowLines | dgTabs |
                  dgMultiSelect | dgAlwaysShowSelection | dgCancelOnExit);
    return g;
}

// The pending row stored; false when refused (the refusal told, at the cell it names in the window).
bool PostIfEditing(QWidget *window, TDataSet *ds)
{
    // A data set with nothing pending counts as stored, so callers can go through tables that are
    // not being edited.
    if (DataSetEditing(ds))
        return RunTelling(
            window, [ds] { ds->Post(); }, TqvMsgIcon::Information);
    return true;
}

// The column of a prefix rule grid.
constexpr TqvColumnSpec kPrefixRuleColumns[] = {{"strId", "拨号前缀为", 160}};

} // namespace

// --- the prefix rules page -------------------------------------------------------------------------------------

TfrmGjGnIdList::TfrmGjGnIdList(QWidget *owner) : QWidget(owner)
{
    setObjectName(QStringLiteral("frmGjGnIdList"));
    // The rule tables are created when the database lacks them, since the queries opened below
    // would fail without them.
    for (const char *table : {ratingschema::kInternationalPrefixes, ratingschema::kDomesticPrefixes})
        if (!dmConnect->TableExists(QLatin1String(table)))
            dmConnect->RecreateTable(QLatin1String(table));
    TADOConnection *conn = dmConnect->ADOConnection.get();
    m_gj = std::make_unique<TADOQuery>(conn);
    m_gn = std::make_unique<TADOQuery>(conn);
    m_gj->SQL.SetText(
        QStringLiteral("select * from %1 order by strId ").arg(QLatin1String(ratingschema::kInternationalPrefixes)));
    m_gn->SQL.SetText(
        QStringLiteral("select * from %1 order by strId ").arg(QLatin1String(ratingschema::kDomesticPrefixes)));
    m_dsGj = std::make_unique<TDataSource>(m_gj.get());
    m_dsGn = std::make_unique<TDataSource>(m_gn.get());
    auto *layout = new QVBoxLayout(this);
    auto *row = new QHBoxLayout;
    layout->addLayout(row, 1);
    // One loop builds both halves of the page from these records. The target is the address of the
    // grid member, which lets the loop fill DBGridGj and DBGridGn.
    struct Side {
        const char *title;
        const char *grid;
        const char *prefix;
        TADOQuery *query;
        TDataSource *source;
        TDBGridEh **target;
    };
    const Side sides[] = {{"国际长途电话的判断规则", "DBGridGj", "Gj", m_gj.get(), m_dsGj.get(), &DBGridGj},
                          {"国内长途电话的判断规则", "DBGridGn", "Gn", m_gn.get(), m_dsGn.get(), &DBGridGn}};
    for (const Side &s : sides) {
        TADOQuery *q = s.query;
        // Runs for every post of a rule row. A prefix of blanks trims to an empty text, so the row
        // is cancelled first and the EAbort then stops the post that was under way. Any other
        // prefix goes on to the dial-prefix check.
        q->BeforePost = [](TDataSet *ds) {
            if (ds->FieldByName(QStringLiteral("strId"))->AsString().trimmed().isEmpty()) {
                ds->Cancel(); // a blank prefix row is dropped
                throw EAbort(QString());
            }
            CheckDialPrefixBeforePost(ds, QStringLiteral("strId"));
        };
        auto *box = new QGroupBox(QString::fromUtf8(s.title), this);
        box->setObjectName(QStringLiteral("GroupBox") + QLatin1String(s.prefix));
        auto *v = new QVBoxLayout(box);
        TDBGridEh *grid = MakeGrid(box, s.grid);
        // Deleting here acts on the current row alone, so marking several rows is switched off.
        grid->SetOptions(grid->Options() & ~dgMultiSelect);
        grid->SetDataSource(s.source);
        AddGridColumns(grid, kPrefixRuleColumns);
        *s.target = grid;
        v->addWidget(grid);
        auto *buttons = new QHBoxLayout;
        auto *add = new QPushButton(QStringLiteral("新增"), box);
        add->setObjectName(QStringLiteral("btn%1New").arg(QLatin1String(s.prefix)));
        auto *del = new QPushButton(QStringLiteral("删除"), box);
        del->setObjectName(QStringLiteral("btn%1Delete").arg(QLatin1String(s.prefix)));
        auto *help = new QPushButton(QStringLiteral("帮助"), box);
        buttons->addWidget(add);
        buttons->addWidget(del);
        buttons->addWidget(help);
        v->addLayout(buttons);
        row->addWidget(box);
        // The handlers capture the grid and query pointers by value; the Side records are locals
        // and are gone when a button is clicked.
        connect(add, &QPushButton::clicked, this, [grid] { RunGuarded([grid] { AppendGridRow(grid); }); });
        connect(del, &QPushButton::clicked, this, [q] {
            if (!q->IsEmpty() && QvAsk(QStringLiteral("确认删除该记录吗？"), TqvMsgButtons::YesNo))
                q->Delete();
        });
        connect(help, &QPushButton::clicked, this, [] {
            ShowHelpTopicOrTell(QCoreApplication::applicationDirPath() +
                                QStringLiteral("/rarevodo.chm::/instdoc.htm#GjGnIdSet"));
        });
        // Opened last, when the post check and the grid are already in place.
        q->Open();
    }
    auto *note =
        new QLabel(QStringLiteral("\r\n    注：系统默认的国际长途的拨号前缀为\"00\", 默认的国内长途的拨号前缀为\"0\"。"
                                  "当你输入自己的判断规则时，系统默认规则不再起作用。"
                                  "请谨慎设置,错误的设置将导致话单类型计算错误。"),
                   this);
    note->setWordWrap(true);
    note->setObjectName(QStringLiteral("LabelNote"));
    layout->addWidget(note);
}

TfrmGjGnIdList::~TfrmGjGnIdList()
{
    // The queries and sources are members and are destroyed before the child widgets, so the grids
    // must let go of them here.
    DBGridGj->SetDataSource(nullptr);
    DBGridGn->SetDataSource(nullptr);
}

// Stores the pending row of each rule grid, the international one first, and stops at the first
// refusal. The window calls this before it closes.
bool TfrmGjGnIdList::PostPending()
{
    for (TADOQuery *q : {m_gj.get(), m_gn.get()}) {
        if (DataSetEditing(q)) {
            const bool posted = RunTelling(
                this,
                [q] {
                    // The abort raised for a blank prefix is caught inside the guarded call, so a
                    // dropped row counts as success and does not keep the window open. Other
                    // errors pass through to RunTelling and give false.
                    try {
                        q->Post();
                    } catch (const EAbort &) {
                        // a blank prefix row: dropped
                    }
                },
                TqvMsgIcon::Information);
            if (!posted)
                return false;
        }
    }
    return true;
}

// --- the window --------------------------------------------------------------------------------------------------

// The columns of the tariff pages.
constexpr TqvColumnSpec kAreaColumns[] = {{"AreaCode", "区号", 110},
                                          {"AreaName", "地名", 220},
                                          {"strDaiMa", "费率代码", 110},
                                          {"Delay", "延时计费（秒）", 110}};
// This is the one tariff table with two code columns; both go through the picker and both are
// checked on closing.
constexpr TqvColumnSpec kIpColumns[] = {{"AreaCode", "区号(拨号前缀)", 120},
                                        {"AreaName", "地名", 200},
                                        {"strDaiMa", "费率代码（1）", 110},
                                        {"strDaiMa2", "费率代码（2）", 110},
                                        {"Delay", "延时计费（秒）", 110}};
// SetUpGrids addresses the first two columns by position, 0 for the hidden id and 1 for AreaCode,
// so they must stay in front.
constexpr TqvColumnSpec kDefaultColumns[] = {{"id", "", 40, colHidden},
                                             {"AreaCode", "默认地区", 110},
                                             {"AreaName", "地名", 200},
                                             {"strDaiMa", "费率代码", 110},
                                             {"Delay", "延时计费（秒）", 110}};
constexpr TqvColumnSpec kCodeColumns[] = {{"strDaiMa", "费率代码", 90},   {"sdSeconds", "首段|时长（秒）", 90},
                                          {"sdJCMS", "首段|秒数/次", 90}, {"sdFeiLv", "首段|费率（元/次）", 110},
                                          {"JCMS", "首段后|秒数/次", 90}, {"FeiLv", "首段后|费率（元/次）", 110},
                                          {"hdFJ", "附加费/话单", 100},   {"fwFJ", "服务费（%）", 90},
                                          {"qtFJ", "其它附加（%）", 100}};

TfrmSheZhiFeiLv::TfrmSheZhiFeiLv(QWidget *owner, bool asMdiChild)
    : QWidget(owner), ui(std::make_unique<Ui::TfrmSheZhiFeiLv>())
{
    ui->setupUi(this);
    // Closing deletes the window, so whoever creates it with new does not delete it.
    setAttribute(Qt::WA_DeleteOnClose);
    for (const TTariffTable t : kPageTables) {
        // The slot comes from the value of the enum and not from the page order; Table and Source
        // look up in the same way.
        const auto i = static_cast<size_t>(t);
        m_tables[i] = NewTariffTable(t);
        m_sources[i] = std::make_unique<TDataSource>(m_tables[i].get());
    }
    // The grids are bound to the sources, so the tables and sources must exist before this call.
    SetUpGrids();

    // Asks for a tariff code, starting from the one passed in. The code is changed only when a
    // choice was made; false means it was given up.
    PickCode = [this](QString &code) {
        TqvSelField field{QStringLiteral("strDaiMa"), QStringLiteral("费率代码"), code};
        // The mouse position serves only while no grid with code columns is active; otherwise the
        // picker opens at the selected cell.
        QPoint at = QCursor::pos();
        if (m_codeGrid)
            at = GetFieldCellScreenPoint(m_codeGrid, m_codeGrid->SelectedField());
        if (!PickTableFieldValue(this, field, QStringLiteral("FeiLvDaiMa"), at))
            return false;
        code = field.Value.toString();
        return true;
    };

    m_menu = BuildMenu(this, QStringLiteral("PopupMenu1"), {}); // filled as it opens
    m_menuMgr = new TqvMenuMgr(this);
    // The batch entries depend on the page and its columns, so the menu is rebuilt each time it
    // opens.
    connect(m_menu, &QMenu::aboutToShow, this, [this] { BuildBatchSetMenu(); });
    ui->tbnBat->setMenu(m_menu);
    ui->tbnBat->setPopupMode(QToolButton::InstantPopup);

    connect(ui->PageControl1, &QTabWidget::currentChanged, this, [this](int index) { ShowPage(index); });
    // Searches as the text is typed. The match ignores case and needs only the beginning, so "07"
    // goes to a row whose area code starts with 07. The code page searches the code, the other
    // pages the area code or, with the second entry of the sort box, the place name. The default
    // and rules pages have no search.
    connect(ui->EditIndx, &QLineEdit::textChanged, this, [this](const QString &text) {
        const int page = ui->PageControl1->currentIndex();
        TDataSet *ds = ActiveDataSet();
        if (!ds || !ds->Active() || page == pgMr || page == pgRules)
            return;
        QString field = QStringLiteral("AreaCode");
        if (page == pgDaiMa)
            field = QStringLiteral("strDaiMa");
        else if (ui->ComboBoxSortName->currentIndex() == 1)
            field = QStringLiteral("AreaName");
        ds->Locate(field, text, loCaseInsensitive | loPartialKey);
    });
    BindCommands();
    ui->tbnApply->setEnabled(false);
    ui->tbnCancel->setEnabled(false);
    ui->PageControl1->setCurrentIndex(0);
    // Selecting a page that is already current sends no signal, so the first page is loaded by a
    // direct call.
    ShowPage(0);
    if (asMdiChild)
        SetAsMDIChildForm(this);
}

void TfrmSheZhiFeiLv::SetUpGrids()
{
    DBGridGjGnBd = MakeGrid(this, "DBGridGjGnBd");
    DBGridIP = MakeGrid(this, "DBGridIP");
    DBGridMoRen = MakeGrid(this, "DBGridMoRen");
    DBGridFeiLvDaiMa = MakeGrid(this, "DBGridFeiLvDaiMa");
    // These three grids keep their source while the window lives. DBGridGjGnBd gets its source in
    // ShowPage, because it serves three tables.
    DBGridIP->SetDataSource(Source(TTariffTable::Ip));
    DBGridMoRen->SetDataSource(Source(TTariffTable::Default));
    DBGridFeiLvDaiMa->SetDataSource(Source(TTariffTable::Codes));
    ui->gridTabIPFeiLv->addWidget(DBGridIP);
    ui->gridTabMoRenFeiLv->addWidget(DBGridMoRen);
    ui->gridTabFeiLvDaiMa->addWidget(DBGridFeiLvDaiMa);
    ui->gridTabGuoJiFeiLv->addWidget(DBGridGjGnBd);

    AddGridColumns(DBGridGjGnBd, kAreaColumns);
    AddGridColumns(DBGridIP, kIpColumns);
    AddGridColumns(DBGridMoRen, kDefaultColumns);
    // The id and the area of a default row are fixed; only its other columns can be edited.
    DBGridMoRen->Columns()[0]->ReadOnly = true;
    DBGridMoRen->Columns()[1]->ReadOnly = true;
    DBGridMoRen->Columns()[1]->Color = clBtnFace;
    AddGridColumns(DBGridFeiLvDaiMa, kCodeColumns);
    // The code table's own grid is left out: there the codes are typed in, while these three grids
    // only refer to them.
    for (TDBGridEh *g : {DBGridGjGnBd, DBGridIP, DBGridMoRen}) {
        SetupTariffCodePickers(g);
        g->OnDblClick = [this](QObject *) { PickTariffCode(); };
    }
    // One set of buttons over the tables of the pages: they follow the table whose state changed last. "增加"
    // stays while a row is edited: it stores the pending row before it begins the next.
    TqvGridEditButtons *buttons =
        KeepGridButtons(this, nullptr, {.Delete = ui->tbnDelete, .Apply = ui->tbnApply, .Cancel = ui->tbnCancel});
    // Each source reports here when its table changes state. The handlers capture the window and
    // its buttons, so the destructor has to clear them.
    for (const auto &s : m_sources)
        s->OnStateChange = [this, buttons](TDataSource *source) {
            buttons->SetDataSet(source->DataSet());
            SourceStateChange(source);
        };
}

TADOTable *TfrmSheZhiFeiLv::Table(TTariffTable table) const
{
    return m_tables[static_cast<size_t>(table)].get();
}

TDataSource *TfrmSheZhiFeiLv::Source(TTariffTable table) const
{
    return m_sources[static_cast<size_t>(table)].get();
}

void TfrmSheZhiFeiLv::BindCommands()
{
    BindButtons(this, {
                          {"tbnNew", "", "", [this](QWidget *) { NewClick(); }},
                          {"tbnDelete", "", "", [this](QWidget *) { DeleteSelectedTariffRows(); }},
                          {"tbnApply", "", "",
                           [this](QWidget *) {
                               // Apply, cancel and refresh work on the source that ShowPage set or
                               // that changed state last, and do nothing before there is one.
                               if (m_lastSource)
                                   PostIfEditing(this, m_lastSource->DataSet());
                           }},
                          {"tbnCancel", "", "",
                           [this](QWidget *) {
                               if (m_lastSource && DataSetEditing(m_lastSource->DataSet()))
                                   m_lastSource->DataSet()->Cancel();
                           }},
                          {"tbnRefresh", "", "",
                           [this](QWidget *) {
                               if (m_lastSource)
                                   RefreshDataSource(m_lastSource, false);
                           }},
                          {"tbnAllSelect", "", "",
                           [this](QWidget *) {
                               // The default rows are left out of select-all, just as they are
                               // left out of deleting.
                               TDBGridEh *g = ActiveGrid();
                               if (g && g != DBGridMoRen && g->DataSet() && g->DataSet()->Active() &&
                                   !g->DataSet()->IsEmpty())
                                   g->SelectedRows().SelectAll();
                           }},
                          {"tbnHelp", "", "",
                           [](QWidget *) {
                               const bool box = g_App && g_App->HasRunOpt(roBillingBox);
                               ShowHelpTopicOrTell(QCoreApplication::applicationDirPath() +
                                                   (box ? QStringLiteral("/pexa.chm::/pexa.htm#FeiLvSet")
                                                        : QStringLiteral("/rarevodo.chm::/instdoc.htm#FeiLvSet")));
                           }},
                          {"tbnQuit", "", "", [this](QWidget *) { close(); }},
                      });
}

TfrmSheZhiFeiLv::~TfrmSheZhiFeiLv()
{
    // The grids go with the window's children, after its tables and sources.
    for (TDBGridEh *g : {DBGridGjGnBd, DBGridIP, DBGridMoRen, DBGridFeiLvDaiMa})
        g->SetDataSource(nullptr);
    // The handlers write to the window's controls, so they are removed before the tables go and
    // can send a last state change.
    for (const auto &s : m_sources)
        s->OnStateChange = nullptr;
}

// The three area pages return the same grid, so its data set depends on which of them ShowPage
// loaded last. The rules page gives null, which callers must expect.
TDBGridEh *TfrmSheZhiFeiLv::ActiveGrid() const
{
    switch (ui->PageControl1->currentIndex()) {
    case pgGj:
    case pgGn:
    case pgBd:
        return DBGridGjGnBd;
    case pgIp:
        return DBGridIP;
    case pgMr:
        return DBGridMoRen;
    case pgDaiMa:
        return DBGridFeiLvDaiMa;
    default:
        return nullptr;
    }
}

TDataSet *TfrmSheZhiFeiLv::ActiveDataSet() const
{
    TDBGridEh *g = ActiveGrid();
    return g ? g->DataSet() : nullptr;
}

// Prepares the page just selected: sets the toolbar, fills the sort box, opens the table again and
// notes which grid takes code picks and which source the commands use. It runs at start-up and on
// every change of tab.
void TfrmSheZhiFeiLv::ShowPage(int index)
{
    const bool tools = index != pgRules;
    for (QWidget *w :
         {static_cast<QWidget *>(ui->tbnRefresh), static_cast<QWidget *>(ui->tbnNew),
          static_cast<QWidget *>(ui->tbnDelete), static_cast<QWidget *>(ui->tbnAllSelect),
          static_cast<QWidget *>(ui->tbnBat), static_cast<QWidget *>(ui->tbnHelp), static_cast<QWidget *>(ui->tbnQuit),
          static_cast<QWidget *>(ui->ComboBoxSortName), static_cast<QWidget *>(ui->EditIndx)})
        w->setEnabled(tools);
    // The buttons start disabled on each page; a later state change of the table can enable them
    // through the shared grid buttons.
    ui->tbnApply->setEnabled(false);
    ui->tbnCancel->setEnabled(false);
    ui->ComboBoxSortName->clear();
    RunGuarded([&] {
        if (index == pgGj || index == pgGn || index == pgBd || index == pgIp) {
            TADOTable *table = Table(kPageTables[index]);
            TDataSource *source = Source(kPageTables[index]);
            TDBGridEh *grid = index == pgIp ? DBGridIP : DBGridGjGnBd;
            if (grid == DBGridGjGnBd) {
                QVBoxLayout *target = index == pgGj   ? ui->gridTabGuoJiFeiLv
                                      : index == pgGn ? ui->gridTabGuoNeiFeiLv
                                                      : ui->gridTabBenDiWangFeiLv;
                target->insertWidget(0, DBGridGjGnBd); // the grid moves to the page
            }
            ui->ComboBoxSortName->addItems({QStringLiteral("区号索引"), QStringLiteral("地名索引")});
            ui->ComboBoxSortName->setCurrentIndex(0);
            // Closing and opening again reads the table afresh. The source is set in between, so
            // the shared grid already points at this page's table when the rows arrive.
            table->Close();
            grid->SetDataSource(source);
            table->Open();
            m_codeGrid = grid;
            m_lastSource = source;
        } else if (index == pgMr) {
            m_codeGrid = DBGridMoRen;
            m_lastSource = Source(TTariffTable::Default);
            SetupDefaultRows();
        } else if (index == pgDaiMa) {
            ui->ComboBoxSortName->addItem(QStringLiteral("费率代码索引"));
            ui->ComboBoxSortName->setCurrentIndex(0);
            TADOTable *codes = Table(TTariffTable::Codes);
            codes->Close();
            codes->Open();
            // Without a code grid PickTariffCode returns at once, so codes on this page are typed.
            m_codeGrid = nullptr;
            m_lastSource = Source(TTariffTable::Codes);
        } else if (index == pgRules) {
            m_codeGrid = nullptr;
            // The rules page is built on the first visit and kept after that, so its tables are
            // not touched until someone opens it.
            if (!frmGjGnIdList) {
                frmGjGnIdList = new TfrmGjGnIdList(ui->TabGjGnIdList);
                ui->gridTabGjGnIdList->addWidget(frmGjGnIdList);
            }
        }
    });
    // The rules page leaves m_lastSource at the former page's table, so it is excluded here to
    // keep that count from being taken for its own.
    if (m_lastSource && m_lastSource->DataSet() && m_lastSource->DataSet()->Active() && index != pgRules)
        ui->StatusCount->setText(QString::number(m_lastSource->DataSet()->RecordCount()));
}

// The table is closed while the default rows are prepared and opened afterwards, so the grid shows
// the prepared set. The read-only mark is set after each opening, once the field can be found.
void TfrmSheZhiFeiLv::SetupDefaultRows()
{
    TADOTable *t = Table(TTariffTable::Default);
    t->Close();
    PrepareDefaultTariffRows();
    t->Open();
    if (TField *f = t->FindField(QStringLiteral("AreaCode")))
        f->SetReadOnly(true);
}

void TfrmSheZhiFeiLv::SourceStateChange(TDataSource *source)
{
    m_lastSource = source;
    TDataSet *ds = source->DataSet();
    // The count is updated only outside editing, so a row still being typed does not show in it
    // until it is posted or dropped.
    if (ds && ds->Active() && !DataSetEditing(ds))
        ui->StatusCount->setText(QString::number(ds->RecordCount()));
}

// Gives the code columns an ellipsis button and routes it, like the typed keys caught by the event
// filter, to PickTariffCode. A grid without strDaiMa2 returns null for that column, hence the
// test.
void TfrmSheZhiFeiLv::SetupTariffCodePickers(TDBGridEh *grid)
{
    for (TColumnEh *c :
         {grid->FieldColumns(QStringLiteral("strDaiMa")), grid->FieldColumns(QStringLiteral("strDaiMa2"))})
        if (c)
            c->ButtonStyle = cbsEllipsis;
    grid->OnEditButtonClick = [this](TDBGridEh *) { PickTariffCode(); };
    grid->installEventFilter(this);
}

bool TfrmSheZhiFeiLv::eventFilter(QObject *watched, QEvent *event)
{
    // Codes are picked, never typed.
    if (event->type() == QEvent::KeyPress &&
        (watched == DBGridGjGnBd || watched == DBGridIP || watched == DBGridMoRen)) {
        auto *grid = static_cast<TDBGridEh *>(watched);
        const auto *key = static_cast<QKeyEvent *>(event);
        // Only keys that give a printable character open the picker. A "5" opens it and is
        // swallowed; an arrow key has no text and Enter gives a control character, so both reach
        // the grid as usual.
        if (IsCodeField(grid->SelectedField()) && !key->text().isEmpty() && key->text().at(0).isPrint()) {
            m_codeGrid = grid;
            PickTariffCode();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Shared end of the ellipsis button, the double click and the typed key. It does nothing unless a
// code column is selected in the active code grid. The chosen code stays in the row being edited
// and is not posted here.
void TfrmSheZhiFeiLv::PickTariffCode()
{
    if (!m_codeGrid || !IsCodeField(m_codeGrid->SelectedField()))
        return;
    TField *field = m_codeGrid->SelectedField();
    QString code = field->AsString().trimmed();
    if (!PickCode || !PickCode(code))
        return;
    TDataSet *ds = field->DataSet();
    // Editing begins only after a code was chosen, so giving up the picker leaves the row as it
    // was. A row already being edited or inserted keeps its state.
    if (!DataSetEditing(ds))
        ds->Edit();
    field->SetAsString(code);
}

// Begins a new row on the current page. The default page has a fixed set of rows, and the rules
// page has its own buttons.
void TfrmSheZhiFeiLv::NewClick()
{
    const int page = ui->PageControl1->currentIndex();
    if (page == pgMr || page == pgRules)
        return;
    if (!AppendGridRow(ActiveGrid()))
        return; // a refused row stays for correction, its refusal shown at its cell
    // Old marks are cleared in all the grids; otherwise a later delete or batch change would act
    // on them instead of the new row.
    for (TDBGridEh *g : {DBGridGjGnBd, DBGridIP, DBGridMoRen, DBGridFeiLvDaiMa})
        g->SelectedRows().Clear();
}

// Deletes the marked rows, or the current one when none is marked, after asking. The result is
// true only when the deletion itself went through; refusal, an empty table and an error all give
// false.
bool TfrmSheZhiFeiLv::DeleteSelectedTariffRows()
{
    TDBGridEh *grid = ActiveGrid();
    if (!grid || grid == DBGridMoRen || !grid->DataSet() || !grid->DataSet()->Active())
        return false;
    TDataSet *ds = grid->DataSet();
    // The rows marked with Ctrl+click, else the row the clerk stands on.
    TBookmarkListEh &selected = grid->SelectedRows();
    if (selected.Count() == 0 && (ds->IsEmpty() || ds->State() == dsInsert))
        return false; // nothing stored to delete (a row being typed is dropped with 取消)
    if (!QvAsk(QStringLiteral("真的要删除选定的记录吗？"), TqvMsgButtons::YesNo))
        return false;
    // The ids are gathered before anything is deleted, because reading them moves the cursor from
    // bookmark to bookmark. With three marked rows the list holds three ids; with none it holds
    // the id of the current row.
    std::vector<qint64> ids;
    if (selected.Count() == 0)
        ids.push_back(ds->FieldByName(QStringLiteral("id"))->AsLargeInt());
    for (int i = 0; i < selected.Count(); ++i) {
        ds->GotoBookmark(selected.Items(i));
        ids.push_back(ds->FieldByName(QStringLiteral("id"))->AsLargeInt());
    }
    // The rules page has no grid and has already returned above, so the index stays within the six
    // tables.
    const TTariffTable table = kPageTables[ui->PageControl1->currentIndex()];
    const bool deleted = RunGuarded([&] { DeleteTariffRows(table, ids); });
    // The marks would point at deleted rows, so they are dropped before the refresh. This also
    // happens after a failed deletion, so the grid shows what is really stored.
    selected.Clear();
    RefreshDataSet(ds);
    ui->StatusCount->setText(QString::number(ds->RecordCount()));
    return deleted;
}

// The first section holds one entry for each column that can be set in bulk, the second holds
// copies of the toolbar buttons. On a page without an open table only the second is filled.
void TfrmSheZhiFeiLv::BuildBatchSetMenu()
{
    m_menu->clear();
    TDBGridEh *grid = ActiveGrid();
    m_menu->addSection(QStringLiteral("批量设置↓"));
    if (grid && grid->DataSet() && grid->DataSet()->Active()) {
        // Hidden columns and those that identify a row are skipped: area code and name, and on the
        // code page the code itself. Giving several rows the same value there would make them
        // indistinguishable.
        for (const auto &c : grid->Columns()) {
            const QString name = c->FieldName();
            if (!c->Visible() || name.compare(QLatin1String("AreaCode"), Qt::CaseInsensitive) == 0 ||
                name.compare(QLatin1String("AreaName"), Qt::CaseInsensitive) == 0 ||
                (grid == DBGridFeiLvDaiMa && name.compare(QLatin1String("strDaiMa"), Qt::CaseInsensitive) == 0))
                continue;
            TField *field = c->Field();
            if (!field || !field->Visible())
                continue;
            field->SetDisplayLabel(c->Title.Caption());
            QAction *a = m_menu->addAction(c->Title.Caption());
            // The entry keeps plain pointers to the grid and the field. They are looked up anew
            // whenever the menu opens, so they belong to the table shown at that moment.
            connect(a, &QAction::triggered, this, [grid, field] {
                // With nothing marked the current row is marked, so the batch always has a row to
                // work on.
                if (grid->SelectedRows().Count() == 0)
                    grid->SelectedRows().SetCurrentRowSelected(true);
                TqvDataFieldBatch batch(field);
                // The value is chosen first and copied to the marked rows only if the choice was
                // confirmed.
                if (SelectFieldValueForRecords(grid, batch, GetFieldCellScreenPoint(grid, field)))
                    CopyFieldToSelectedRows(grid, field);
            });
        }
    }
    m_menu->addSection(QStringLiteral("功能菜单↓"));
    AddBarCopies(
        *m_menuMgr, m_menu,
        {ui->tbnRefresh, ui->tbnNew, ui->tbnApply, ui->tbnCancel, ui->tbnDelete, ui->tbnAllSelect, ui->tbnQuit});
}

// Decides whether the window may close. All pending rows are stored first, as the checks below
// read the tables by name. At the first problem it returns false and leaves the user at the place
// to correct.
bool TfrmSheZhiFeiLv::CanClose()
{
    // The code table comes first, so a code just typed is stored before the tariff rows that use
    // it.
    for (const TTariffTable t : {TTariffTable::Codes, TTariffTable::International, TTariffTable::Domestic,
                                 TTariffTable::LocalNetwork, TTariffTable::Default, TTariffTable::Ip})
        if (!PostIfEditing(this, Table(t)))
            return false;
    if (frmGjGnIdList && !frmGjGnIdList->PostPending())
        return false;
    struct Check {
        const char *table;
        const char *column;
        int page;
    };
    // Each entry pairs a code column with the page to show if it fails. The IP table appears
    // twice, once for each of its code columns.
    static const Check checks[] = {{"GjFeiLv", "strDaiMa", pgGj},    {"GnFeiLv", "strDaiMa", pgGn},
                                   {"TeShuFeiLv", "strDaiMa", pgBd}, {"mrFeiLv", "strDaiMa", pgMr},
                                   {"IpFeiLv", "strDaiMa", pgIp},    {"IpFeiLv", "strDaiMa2", pgIp}};
    for (const Check &c : checks) {
        QString offending;
        const QString message = CheckTariffCodeColumn(QLatin1String(c.table), QLatin1String(c.column), offending);
        // An empty message means the column passed.
        if (message.isEmpty())
            continue;
        QvTell(message);
        // The change of page runs ShowPage through the tab signal, so the active data set and grid
        // asked for next are those of the failing table.
        ui->PageControl1->setCurrentIndex(c.page);
        if (TDataSet *ds = ActiveDataSet(); ds && ds->Active()) {
            if (offending.isEmpty()) {
                // the row whose code is null or empty
                for (ds->First(); !ds->Eof(); ds->Next())
                    if (ds->FieldByName(QLatin1String(c.column))->AsString().trimmed().isEmpty())
                        break;
            } else {
                // Here the check named a code, and the cursor goes to a row that holds it.
                ds->Locate(QLatin1String(c.column), offending, loCaseInsensitive);
            }
            if (TDBGridEh *g = ActiveGrid()) {
                // The failing column is selected as well, so the cursor stands on the cell to
                // correct and a code can be picked at once.
                g->SetSelectedField(ds->FindField(QLatin1String(c.column)));
                g->setFocus();
            }
        }
        return false;
    }
    return true;
}

// A refusal keeps the window open with its tables untouched by the steps below. Otherwise the
// grids are released before the tables close, and the reload comes last, when all changes have
// been stored.
void TfrmSheZhiFeiLv::closeEvent(QCloseEvent *event)
{
    if (!CanClose()) {
        event->ignore();
        return;
    }
    for (TDBGridEh *g : {DBGridGjGnBd, DBGridIP, DBGridMoRen, DBGridFeiLvDaiMa})
        g->SetDataSource(nullptr);
    for (const auto &t : m_tables)
        t->Close();
    SubsystemLinks().ReloadJfSettings();
    event->accept();
}

// Opens a new window as an MDI child at each call. The pointer is not kept, since the window
// deletes itself on closing.
void ShowSheZhiFeiLv(QWidget *mainWindow)
{
    auto *form = new TfrmSheZhiFeiLv(mainWindow, true);
    form->show();
}
