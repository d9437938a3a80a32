/*
 * Edits the remark of a stay or a team in one modal dialog and saves it to the in-house or
 * checked-out table. Each Edit function opens the dialog on the caller's object and hands RunMemo
 * a store action. Confirming writes the text into that object and accepts; only then does RunMemo
 * run the store action, and cancelling skips both steps. The dialog holds just a pointer, so the
 * object must live until the call returns.
 */
#include "frontdesk/forms/UfrmKeFangMemo.h"

#include "core/Uqvappbase.h"
#include "core/Uqvprompt.h"
#include "core/forms/UFormKit.h"
#include "frontdesk/forms/UfrmOfnMemo.h"
#include "hotel/URoomOption.h"
#include "hotel/UStaySchema.h"
#include "hotel/UTeamSchema.h"
#include "hotel/UTuanDuiInfo.h"
#include "ui/UQvTitleToolBar.h"
#include "ui/Uqvcolor.h"

#include <QCursor>
#include <QPlainTextEdit>
#include <QPointer>
#include <QToolBar>
#include <QVBoxLayout>
#include <memory>

namespace {
QPointer<TfrmKeFangMemo> g_frmKeFangMemo;

// Shows the dialog modally and stores the remark unless it was cancelled.
void RunMemo(std::unique_ptr<TfrmKeFangMemo> dialog, const std::function<void()> &store)
{
    g_frmKeFangMemo = dialog.get();
    const int result = dialog->exec();
    // The dialog is destroyed before storing, so the store action works only from the object that
    // tbnOkClick has filled, and a failed save finds no dialog still open.
    dialog.reset();
    g_frmKeFangMemo = nullptr;
    if (result != QDialog::Rejected)
        store();
    QvProcessMessages();
}
} // namespace

TfrmKeFangMemo *frmKeFangMemo()
{
    return g_frmKeFangMemo.data();
}

TfrmKeFangMemo::TfrmKeFangMemo(QWidget *owner, TRoomOption *stay) : QDialog(owner), m_stay(stay)
{
    // Must come first: the title button and the memo box are created in it. The team constructor
    // follows the same order.
    Build();
    setWindowTitle(QStringLiteral("旅客备注"));
    tbnTitle->setText(QStringLiteral("流水号:%1    房间号:%2    旅客姓名:%3")
                          .arg(stay->djlsh)
                          .arg(stay->RoomNum, stay->GuestInfo.LvKeName));
    Memo->setPlainText(stay->GuestInfo.strMemo);
}

TfrmKeFangMemo::TfrmKeFangMemo(QWidget *owner, TTuanDuiInfo *team) : QDialog(owner), m_team(team)
{
    Build();
    setWindowTitle(QStringLiteral("团队备注"));
    tbnTitle->setText(QStringLiteral("接待对象:%1      团队编号:%2").arg(team->JDDX).arg(team->Tuandui_id));
    Memo->setPlainText(team->strMemo);
}

TfrmKeFangMemo::~TfrmKeFangMemo()
{
    if (g_frmKeFangMemo == this)
        g_frmKeFangMemo = nullptr;
}

void TfrmKeFangMemo::Build()
{
    setObjectName(QStringLiteral("frmKeFangMemo"));
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 4);
    TitleBar = new TQvTitleToolBar(this);
    TitleBar->setObjectName(QStringLiteral("TitleBar"));
    TitleBar->SetFont(TqvFont(TitleBar->font(), clWhite));
    tbnTitle = TitleBar->AddButton(QStringLiteral("tbnTitle"), QString());
    TitleBar->Loaded();
    layout->addWidget(TitleBar);
    ToolBar = BuildToolBar(this, QStringLiteral("ToolBar"),
                           {{"tbnAddMemo", "常用备注", "", [this](QWidget *) { tbnAddMemoClick(); }},
                            {"tbnOk", "确认", "", [this](QWidget *) { tbnOkClick(); }}});
    // Looked up by name, so the names must match those given to BuildToolBar, which has to run
    // before.
    tbnAddMemo = FormAction(this, QStringLiteral("tbnAddMemo"));
    tbnOk = FormAction(this, QStringLiteral("tbnOk"));
    layout->addWidget(ToolBar);
    Memo = new QPlainTextEdit(this);
    Memo->setObjectName(QStringLiteral("Memo"));
    layout->addWidget(Memo);
    resize(460, 260);
    m_trace = CreateTraceInfo(this);
}

void TfrmKeFangMemo::tbnOkClick()
{
    // Changes the object in memory only; the table is written afterwards by the store action in
    // RunMemo.
    if (m_stay)
        m_stay->GuestInfo.strMemo = Memo->toPlainText();
    else if (m_team)
        m_team->strMemo = Memo->toPlainText();
    accept();
}

void TfrmKeFangMemo::tbnAddMemoClick()
{
    // An empty result leaves the text alone. Otherwise the trimmed phrase goes on a new line below
    // the existing text: "A" and " B " become "A" and "B" on two lines.
    const QString memo = SelectCommonMemo(this, QCursor::pos());
    if (!memo.isEmpty())
        Memo->setPlainText(Memo->toPlainText() + QStringLiteral("\r\n") + memo.trimmed());
}

void EditStayMemo(QWidget *owner, TRoomOption &stay)
{
    RunMemo(std::make_unique<TfrmKeFangMemo>(owner, &stay),
            [&] { stay.SaveMemo(QLatin1String(stayschema::kInHouse)); });
}

void EditCheckedOutMemo(QWidget *owner, TRoomOption &stay)
{
    // Reloads the stay by its serial, so the dialog starts from the stored remark and the caller's
    // object is overwritten with the stored record. EditStayMemo and the team functions use the
    // object as the caller passes it.
    stay.LoadByDjlsh(stay.djlsh, QLatin1String(stayschema::kCheckedOut));
    RunMemo(std::make_unique<TfrmKeFangMemo>(owner, &stay),
            [&] { stay.SaveMemo(QLatin1String(stayschema::kCheckedOut)); });
}

void EditTeamMemo(QWidget *owner, TTuanDuiInfo &team)
{
    RunMemo(std::make_unique<TfrmKeFangMemo>(owner, &team),
            [&] { team.SaveMemo(QLatin1String(teamschema::kInHouse)); });
}

void EditCheckedOutTeamMemo(QWidget *owner, TTuanDuiInfo &team)
{
    // Differs from EditTeamMemo only in the table; passing the wrong one would direct the save at
    // the other set of teams.
    RunMemo(std::make_unique<TfrmKeFangMemo>(owner, &team),
            [&] { team.SaveMemo(QLatin1String(teamschema::kCheckedOut)); });
}
