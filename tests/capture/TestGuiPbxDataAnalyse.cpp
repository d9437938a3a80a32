// The format editor's "数据分析": refused without raw data, otherwise the analysis window lists the last
// 30720 bytes received, shows the maker's notice as text, refuses to send without the exchange's name or an
// e-mail address, opens the upload page with the values escaped, and deletes its sample when it closes.
#include "capture/URawDataSaveThread.h"
#include "capture/UqvPbxDataAnalyse.h"
#include "capture/forms/UfrmPbxDataAnalyse.h"
#include "capture/forms/Ufrmhuadangeshi.h"
#include "tests/capture/CaptureFormsSupport.h"
#include "tests/capture/CaptureTestSupport.h"
#include "ui/html/UqvBalloonHintMgr.h"

#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QTextBrowser>
#include <QUrlQuery>

using namespace captureforms;

namespace {

// The fixture holds the temporary folders and the scripted prompts for the length of one test.
// Members are destroyed in reverse order, so the prompts go before the folders do.
class GuiPbxDataAnalyse : public ::testing::Test {
protected:
    // The opener is static and outlives a test, while the lambda set below refers to a local
    // vector. Without this reset a later send would write into a vector that is gone.
    void TearDown() override { TfrmPbxDataAnalyse::SetUrlOpener(nullptr); }
    bool Told(const QString &part) const
    {
        for (const auto &m : prompts.prompt->told)
            if (m.text.contains(part))
                return true;
        return false;
    }
    formattest::Folders folders;
    PromptScope prompts;
};

// ASSERT_TRUE only returns from this helper, so a caller carries on after a failed open and fails
// later on the contents. The file is flushed and closed when f goes out of scope.
void WriteAnalyseFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

TEST_F(GuiPbxDataAnalyse, TheEditorsButtonRefusesWithoutRawData)
{
    Tfrmhuadangeshi editor;
    auto *button = Child<QPushButton>(&editor, "btnDataAnalyse");
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->isEnabled());
    button->click();
    // The refusal has to arrive as a message, not as a question, and no window may be left behind.
    EXPECT_TRUE(Told(NoPbxDataText()));
    EXPECT_TRUE(prompts.prompt->questions.empty());
    EXPECT_TRUE(frmPbxDataAnalyse.isNull());
}

TEST_F(GuiPbxDataAnalyse, TheWindowListsTheTailSendsEscapedAndDeletesItsSample)
{
    // 40000 bytes received: the window lists the last 30720, the first of them byte 9280 of the file.
    QByteArray raw;
    // The bytes repeat every 251, so the value at offset i is i % 251 and a listed value can be
    // tied back to its place in the file.
    for (int i = 0; i < 40000; ++i)
        raw.append(char(i % 251));
    WriteAnalyseFile(TRawDataSaveThread::FileName(), raw);
    // The Chinese text is given as code page 936 bytes, the %s is the place for the contact
    // address saved below, and \par must come out as a line break.
    WriteAnalyseFile(folders.ProgramFolder() + QStringLiteral("PbxNotice.rtf"),
                     "{\\rtf1\\ansi\\ansicpg936{\\fonttbl{\\f0 SimSun;}}\\f0\\fs20 "
                     "\\'c7\\'eb\\'b7\\'a2\\'cb\\'cd\\'b5\\'bd %s\\par \\'d0\\'bb\\'d0\\'bb}");
    TPbxDataUploadOpt opt;
    opt.UploadHost = QStringLiteral("https://service.example");
    opt.ContactEmail = QStringLiteral("pbx@maker.example");
    opt.Save();
    std::vector<QUrl> opened;
    TfrmPbxDataAnalyse::SetUrlOpener([&](const QUrl &url) {
        opened.push_back(url);
        return true;
    });

    // Names are compared before and after, so samples left in the temp folder by something else do
    // not disturb the check.
    const auto samples = [] { return QDir::temp().entryList({QStringLiteral("pbx*.tmp")}, QDir::Files); };
    const QStringList samplesBefore = samples();
    QStringList lines;
    QString notice;
    QString emptyNameRefusal, emptyMailRefusal;
    bool nameFocused = false;
    // The handler must exist before the window is shown. It copies what it sees into locals,
    // because the window is gone by the time the checks run.
    OnModal answer([&](QWidget *modal) {
        auto *form = qobject_cast<TfrmPbxDataAnalyse *>(modal);
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->windowTitle(), QStringLiteral("交换机数据分析"));
        auto *list = Child<QListWidget>(form, "DataListBox");
        for (int i = 0; i < list->count(); ++i)
            lines << list->item(i)->text();
        notice = Child<QTextBrowser>(form, "RichEditMessage")->toPlainText();
        form->resize(820, 560);
        Grab(form, QStringLiteral("pbx-data-analyse"));
        // Nothing typed: the name is asked for first, then the e-mail address.
        Click(form, "btnSend");
        // Each balloon is read straight after its click, as the next refusal replaces it.
        emptyNameRefusal = g_BalloonHintMgr->Balloon().Description;
        nameFocused = form->focusWidget() == Child<QWidget>(form, "EditPbxNameAndType");
        // The outer blanks must be trimmed and the ampersand must survive as part of the value.
        SetText(form, "EditPbxNameAndType", QStringLiteral("  华为 CC08 & 程控  "));
        Click(form, "btnSend");
        emptyMailRefusal = g_BalloonHintMgr->Balloon().Description;
        SetText(form, "EditEmail", QStringLiteral("user+1@hotel.example"));
        SetText(form, "EditPhone", QStringLiteral("0571 8888#1"));
        Click(form, "btnSend");
        Click(form, "btnClose");
    });
    ShowPbxDataAnalyse(nullptr);

    EXPECT_EQ(prompts.prompt->questions, (std::vector<QString>{QStringLiteral("确认对收到的数据进行分析吗？")}));
    // Three heading lines come first, so lines[3] is the first byte of the sample. Offsets count
    // from the start of the sample, not of the raw file.
    ASSERT_EQ(lines.size(), 30720 + 3);
    EXPECT_TRUE(lines[3].startsWith(QStringLiteral("0 "))) << lines[3].toStdString();
    // 9280 % 251 is 244, so the first line must show "244 ".
    EXPECT_TRUE(lines[3].contains(QStringLiteral("%1 ").arg(9280 % 251))) << lines[3].toStdString();
    EXPECT_TRUE(lines.last().startsWith(QStringLiteral("30719 ")));
    EXPECT_EQ(notice, QStringLiteral("请发送到 pbx@maker.example\n谢谢"));
    EXPECT_EQ(emptyNameRefusal, QStringLiteral("请输入交换机的名称和型号."));
    EXPECT_TRUE(nameFocused);
    EXPECT_EQ(emptyMailRefusal, QStringLiteral("请输入您的Email地址,方便我们给您回复."));
    // Send was clicked three times, and only the last click, with both fields filled, may open a
    // page.
    ASSERT_EQ(opened.size(), 1u);
    const QUrl &url = opened[0];
    EXPECT_EQ(url.host(), QStringLiteral("service.example"));
    const QUrlQuery query(url);
    EXPECT_EQ(query.queryItemValue(QStringLiteral("PbxName"), QUrl::FullyDecoded), QStringLiteral("华为 CC08 & 程控"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("UserEmail"), QUrl::FullyDecoded),
              QStringLiteral("user+1@hotel.example"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("PhoneNum"), QUrl::FullyDecoded), QStringLiteral("0571 8888#1"));
    EXPECT_FALSE(url.toString().contains(folders.ProgramFolder()));
    // The upload file holds the sample; the sample itself went with the window.
    QFile upload(PbxUploadFilePath());
    ASSERT_TRUE(upload.open(QIODevice::ReadOnly));
    EXPECT_EQ(upload.readAll(), raw.right(30720));
    EXPECT_TRUE(frmPbxDataAnalyse.isNull());
    EXPECT_EQ(samples(), samplesBefore);
}

} // namespace
