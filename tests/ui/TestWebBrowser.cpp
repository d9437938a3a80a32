// The browser control and the help-document window: local pages shown without script, web and mail
// addresses handed to the user's browser, addresses built in UTF-8.
#include "tests/support/VexoTestSupport.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/UfrmWebBrowser.h"
#include "ui/Uqvwebbrowser.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>
#include <gtest/gtest.h>

namespace {
// Records what would have been handed to the user's browser.
struct OpenedUrls {
    // The opener is set on the class, not on one control, so it serves every browser a test
    // creates. The lambda keeps a pointer to this object, which therefore must stay where it was
    // built. It reads `answer` at each call, so a test can change the reply midway.
    OpenedUrls()
    {
        TqvWebBrowser::SetExternalOpener([this](const QUrl &url) {
            urls << url;
            return answer;
        });
    }
    // Without this the class would keep calling into an object that no longer exists.
    ~OpenedUrls() { TqvWebBrowser::SetExternalOpener(nullptr); }
    QList<QUrl> urls;
    bool answer = true;
};

void WriteFile(const QString &path, const QByteArray &bytes)
{
    // The file is closed when `f` goes out of scope, so the bytes are on disk before a browser is
    // asked to read them.
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
}

using vexotest::ErrorOf;
} // namespace

TEST(GuiWebBrowser, AddressesAreBuiltWithTheirQueryInUtf8)
{
    struct Case {
        QString host, path, query, expected;
    };
    // A host without a scheme gets http. Host and path are joined by exactly one slash, whether
    // neither, one or both bring it, and an empty query adds no question mark.
    const Case cases[] = {
        {"pbx.example.invalid", "/stat/list.asp", "from=2026-01-01&to=2026-01-31",
         "http://pbx.example.invalid/stat/list.asp?from=2026-01-01&to=2026-01-31"},
        {"HTTP://pbx.example.invalid:8080/", "a/b.htm", "", "http://pbx.example.invalid:8080/a/b.htm"},
        {"https://pbx.example.invalid/", "/a b.htm", "", "https://pbx.example.invalid/a%20b.htm"},
        {"pbx.example.invalid", "q", QStringLiteral("名称=前台&x=1 2"),
         "http://pbx.example.invalid/q?%E5%90%8D%E7%A7%B0=%E5%89%8D%E5%8F%B0&x=1%202"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TqvWebBrowser::BuildNavigateUrl(c.host, c.path, c.query).toString(QUrl::FullyEncoded), c.expected)
            << c.expected.toStdString();
    // An empty path is refused with an error even when there is a query; the error's text is what
    // gets compared.
    EXPECT_EQ(ErrorOf([] { TqvWebBrowser::BuildNavigateUrl("h", "", "a=1"); }),
              QStringLiteral("网页地址的路径不能为空。"));
    // The query's values come back as they were typed.
    const QUrl url = TqvWebBrowser::BuildNavigateUrl("h", "p", QStringLiteral("名称=前台 一"));
    EXPECT_EQ(QUrlQuery(url).queryItemValue(QStringLiteral("名称"), QUrl::FullyDecoded), QStringLiteral("前台 一"));

    OpenedUrls opened;
    TqvWebBrowser view;
    // The last argument is the form data. With none, the address goes to the opener, whose answer
    // comes back as the result.
    EXPECT_TRUE(view.qvNavigate("h", "p", "a=1", ""));
    ASSERT_EQ(opened.urls.size(), 1);
    EXPECT_EQ(opened.urls.first().toString(), "http://h/p?a=1");
    // A form post cannot go to the user's browser: nothing is opened, and the control says so.
    EXPECT_FALSE(view.qvNavigate("h", "p", "", "user=a&pw=b"));
    EXPECT_EQ(opened.urls.size(), 1);
    EXPECT_TRUE(view.MessageText().startsWith(QStringLiteral("这个地址要求提交表单数据")));
}

TEST(GuiWebBrowser, TheHelpWindowShowsALocalPageAndSendsWebLinksOut)
{
    QTemporaryDir dir;
    const QString help = dir.filePath(QStringLiteral("帮助 ruvo.htm"));
    // The script would change the title and the picture would need the network, so the page itself
    // shows whether either is acted on. The text is stored as UTF-8 to match its meta tag.
    WriteFile(help,
              QStringLiteral(
                  "<html><head><meta charset=\"utf-8\"><title>前台帮助</title>"
                  "<script>document.title='被改了'</script></head><body>"
                  "<h2>数据备份</h2><p>备份目录可以在\"数据备份\"窗口中设置。</p>"
                  "<p><a href=\"second.htm\">下一页</a> <a href=\"https://help.example.invalid/x?q=1\">网上帮助</a> "
                  "<a href=\"javascript:alert(1)\">脚本</a> <a href=\"mailto:desk@example.invalid\">写信</a></p>"
                  "<img src=\"http://tracker.example.invalid/p.gif\"></body></html>")
                  .toUtf8());
    WriteFile(dir.filePath("second.htm"), "<html><head><title>Second</title></head><body>two</body></html>");
    OpenedUrls opened;

    TfrmWebBrowser window(nullptr, help);
    window.show();
    uitest::Pump();
    TqvWebBrowser *view = window.findChild<TqvWebBrowser *>("qvWebBrowser");
    ASSERT_TRUE(view);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("前台帮助")); // the script did not run
    EXPECT_TRUE(view->toPlainText().contains(QStringLiteral("备份目录可以在")));
    EXPECT_TRUE(opened.urls.isEmpty()); // the remote picture was not fetched either
    uitest::Snapshot(&window, QStringLiteral("web_browser_help"));

    // Remembered before the clicks, to prove that links sent elsewhere leave the help page in
    // place.
    const QUrl page = view->source();
    // Raising the signal directly saves finding the link on screen. The results are read without
    // running the event loop, so the handling must be finished when emit returns.
    emit view->anchorClicked(QUrl("https://help.example.invalid/x?q=1"));
    emit view->anchorClicked(QUrl("mailto:desk@example.invalid"));
    emit view->anchorClicked(QUrl("javascript:alert(1)"));
    // Three clicks but two addresses: the script link is dropped. The count must hold before the
    // entries are read by index.
    ASSERT_EQ(opened.urls.size(), 2);
    EXPECT_EQ(opened.urls.at(0).toString(), "https://help.example.invalid/x?q=1");
    EXPECT_EQ(opened.urls.at(1).scheme(), "mailto");
    EXPECT_EQ(view->source(), page); // still the help page

    // A relative address is looked up beside the current page, and the window title follows the
    // new page.
    emit view->anchorClicked(QUrl("second.htm"));
    EXPECT_EQ(window.windowTitle(), "Second");
    EXPECT_TRUE(view->toPlainText().contains("two"));
}

TEST(GuiWebBrowser, AddressesItCannotShowAreSaid)
{
    QTemporaryDir dir;
    OpenedUrls opened;
    TqvWebBrowser view;
    struct Case {
        QString address;
        bool shown;
        QString message;
    };
    // This file exists, so its refusal comes from its kind; none.htm is never written, so its
    // refusal comes from its absence.
    WriteFile(dir.filePath("data.bin"), "x");
    // `shown` is the expected result of Navigate. It is also true for a web address that was only
    // handed to the browser, where the control shows a message instead of the page.
    const Case cases[] = {
        {dir.filePath("none.htm"), false, QStringLiteral("页面不存在：") + dir.filePath("none.htm")},
        {dir.filePath("data.bin"), false,
         QStringLiteral("这个文件不是网页，不在这里打开：") + dir.filePath("data.bin")},
        {"javascript:alert(1)", false, QStringLiteral("不能打开这个地址：javascript:alert(1)")},
        {"https://pbx.example.invalid/a", true, QStringLiteral("已在浏览器中打开：https://pbx.example.invalid/a")},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(view.Navigate(c.address), c.shown) << c.address.toStdString();
        EXPECT_EQ(view.MessageText(), c.message);
    }
    // Of the four addresses only the https one reached the opener.
    EXPECT_EQ(opened.urls.size(), 1);
    // The opener still records the address but reports failure, which Navigate passes on while the
    // control displays the address.
    opened.answer = false; // no browser could be started
    EXPECT_FALSE(view.Navigate("http://pbx.example.invalid/b"));
    EXPECT_TRUE(view.MessageText().startsWith(QStringLiteral("无法启动浏览器。")));
    EXPECT_TRUE(view.toPlainText().contains("http://pbx.example.invalid/b"));

    // HTML from memory, in the charset its meta tag names.
    EXPECT_FALSE(view.LoadHtmlContent(QByteArray()));
    // The two characters are stored as four GBK bytes, which would not give this text if read as
    // UTF-8, so the check below passes only if the meta tag is obeyed.
    const QByteArray gbk = QByteArray("<html><head><meta charset=\"gbk\"><title>T</title></head><body>") +
                           QByteArray::fromHex("c7b0cca8") + "</body></html>"; // 前台 in GBK
    EXPECT_TRUE(view.LoadHtmlContent(gbk));
    EXPECT_TRUE(view.toPlainText().contains(QStringLiteral("前台")));
    EXPECT_EQ(view.DocumentTitle(), "T");
}
