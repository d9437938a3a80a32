/*
 * Shows a sample of the raw exchange data in a modal window and can pass it on for analysis.
 * ShowPbxDataAnalyse checks that data exists, asks the operator, makes the sample file and opens
 * the window; the constructor lists the file and the destructor deletes it.
 */
#include "capture/forms/UfrmPbxDataAnalyse.h"

#include "capture/UqvPbxDataAnalyse.h"
#include "capture/forms/ui_UfrmPbxDataAnalyse.h"
#include "core/forms/UFormKit.h"
#include "ui/Ufrmprogress.h"

#include <QFile>
#include <QUrl>

QPointer<TfrmPbxDataAnalyse> frmPbxDataAnalyse;

namespace {
std::function<bool(const QUrl &)> g_urlOpener;
}

void TfrmPbxDataAnalyse::SetUrlOpener(std::function<bool(const QUrl &)> open)
{
    g_urlOpener = std::move(open);
}

TfrmPbxDataAnalyse::TfrmPbxDataAnalyse(QWidget *owner, QString samplePath)
    : QDialog(owner), ui(std::make_unique<Ui::TfrmPbxDataAnalyse>()), m_samplePath(std::move(samplePath))
{
    ui->setupUi(this);
    // The listing's columns line up only in a fixed-pitch font.
    QFont fixed(QStringLiteral("monospace"));
    fixed.setStyleHint(QFont::TypeWriter);
    ui->DataListBox->setFont(fixed);
    ui->Splitter1->setStretchFactor(0, 3);
    ui->Splitter1->setStretchFactor(1, 2);
    const int listWidth = QFontMetrics(fixed).horizontalAdvance(QString(66, QLatin1Char('-')));
    ui->Splitter1->setSizes({listWidth, 280});
    {
        TqvWaitCursor wait;
        TqvPbxDataAnalyse listing;
        std::unique_ptr<TfrmProgress> progress;
        // The total becomes known only in the callback, so the progress window is made on its
        // first call. Step takes an increment: with 200 steps done and done at 300 it gets 100.
        listing.ListFile(m_samplePath, [&](qint64 done, qint64 total) {
            if (!progress)
                progress = std::make_unique<TfrmProgress>(owner, 0, int(total), false);
            progress->Step(QStringLiteral("正在进行数据分析，请稍后..."), int(done) - progress->StepsDone());
        });
        ui->DataListBox->addItems(listing.Lines());
    }
    ui->RichEditMessage->setPlainText(RtfPlainText(PbxNoticeText()));
    BindButtons(this, {{"btnSend", "", "", [this](QWidget *) { Send(); }},
                       {"btnClose", "", "", [this](QWidget *) { close(); }}});
}

TfrmPbxDataAnalyse::~TfrmPbxDataAnalyse()
{
    QFile::remove(m_samplePath);
}

void TfrmPbxDataAnalyse::Send()
{
    TqvPbxUploadRequest request{ui->EditPbxNameAndType->text(), ui->EditEmail->text(), ui->EditPhone->text()};
    if (const TqvRefusal refusal = SendPbxData(request, m_samplePath, g_urlOpener); refusal.IsRefused())
        ShowRefusal(this, refusal);
}

void ShowPbxDataAnalyse(QWidget *owner)
{
    if (!PbxRawDataExists()) {
        QvTell(NoPbxDataText());
        return;
    }
    if (!QvAsk(QStringLiteral("确认对收到的数据进行分析吗？")))
        return;
    QString sample;
    {
        TqvWaitCursor wait;
        sample = MakePbxDataSample();
    }
    std::unique_ptr<TfrmPbxDataAnalyse> form;
    {
        // The destructor does not run for a window whose constructor raised, so until then the
        // file has to be removed here.
        TqvOnFailure removeSample([&] { QFile::remove(sample); }); // the window deletes it once it exists
        form = std::make_unique<TfrmPbxDataAnalyse>(owner, sample);
    }
    // The QPointer turns null by itself when the form is destroyed at the end of this function.
    frmPbxDataAnalyse = form.get();
    form->exec();
}
