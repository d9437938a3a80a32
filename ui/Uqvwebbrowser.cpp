/*
 * Shows local pages in a text browser and hands web and mail addresses to an external opener.
 * Navigate, LinkClicked and qvNavigate sort addresses; OpenExternal calls the opener shared by all
 * browsers and reports the outcome through ShowMessage. Local pages go through setSource, and
 * PageShown then announces the title, so it must run after the content is in place. m_message
 * holds the last note and is cleared whenever a page is shown.
 */
#include "ui/Uqvwebbrowser.h"

#include "platform/Exception.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QStringDecoder>
#include <QTextDocument>
#include <QToolTip>
#include <QUrlQuery>

namespace {
std::function<bool(const QUrl &)> &ExternalOpener()
{
    // Created on first use and shared by the whole process, so a replaced opener affects every
    // browser.
    static std::function<bool(const QUrl &)> opener = [](const QUrl &url) { return QDesktopServices::openUrl(url); };
    return opener;
}

bool IsWebOrMail(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    // A web address needs a host and a mail address needs a recipient, which QUrl keeps in the
    // path.
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        return !url.host().isEmpty();
    return scheme == QLatin1String("mailto") && !url.path().isEmpty();
}

bool IsLocalPage(const QString &file)
{
    // Only what follows the last dot counts, in any letter case: "a.b.HTML" is a page,
    // "a.html.bak" is not.
    const QString suffix = QFileInfo(file).suffix().toLower();
    return suffix == QLatin1String("htm") || suffix == QLatin1String("html") || suffix == QLatin1String("txt");
}
} // namespace

TqvWebBrowser::TqvWebBrowser(QWidget *parent) : QTextBrowser(parent)
{
    // Stops QTextBrowser from following clicks itself; it still emits anchorClicked, which leaves
    // the decision to LinkClicked.
    setOpenLinks(false);
    setOpenExternalLinks(false);
    connect(this, &QTextBrowser::anchorClicked, this, &TqvWebBrowser::LinkClicked);
}

void TqvWebBrowser::SetExternalOpener(std::function<bool(const QUrl &)> opener)
{
    // An empty function restores the desktop's default opener, so OpenExternal always has
    // something to call.
    ExternalOpener() = opener ? std::move(opener) : [](const QUrl &url) { return QDesktopServices::openUrl(url); };
}

bool TqvWebBrowser::OpenExternal(const QUrl &url)
{
    // The address is part of the note, so the user can still open it by hand when the opener
    // fails.
    if (!ExternalOpener()(url)) {
        ShowMessage(QStringLiteral("无法启动浏览器。请在浏览器中打开这个地址："), url);
        return false;
    }
    ShowMessage(QStringLiteral("已在浏览器中打开："), url);
    return true;
}

bool TqvWebBrowser::Navigate(const QString &address)
{
    const QString text = address.trimmed();
    QUrl url(text, QUrl::StrictMode);
    // Text without a scheme is taken as a file name, and so is text that the strict parser
    // rejects, since its URL is empty. Absolute paths are tested separately because a drive letter
    // would otherwise pass for a scheme.
    if (QFileInfo(text).isAbsolute() || url.scheme().isEmpty())
        url = QUrl::fromLocalFile(text);
    if (IsWebOrMail(url))
        return OpenExternal(url);
    if (url.isLocalFile()) {
        const QString file = url.toLocalFile();
        if (!QFileInfo(file).isFile()) {
            ShowMessage(QStringLiteral("页面不存在：") + file);
            return false;
        }
        if (!IsLocalPage(file)) {
            ShowMessage(QStringLiteral("这个文件不是网页，不在这里打开：") + file);
            return false;
        }
        // A relative name is fixed against the working directory here, so links in the page later
        // resolve against a full path. The fragment is copied separately; it can come only from a
        // file URL, because fromLocalFile treats # as part of the name.
        QUrl page = QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath());
        page.setFragment(url.fragment());
        m_message.clear();
        setSource(page);
        PageShown();
        return true;
    }
    ShowMessage(QStringLiteral("不能打开这个地址：") + text);
    return false;
}

bool TqvWebBrowser::LoadHtmlContent(const QByteArray &html)
{
    // Empty content counts as a failure and leaves the current page and note untouched.
    if (html.isEmpty())
        return false;
    // The decoder follows a byte order mark or the charset named in the page; if Qt does not
    // support that charset, the bytes are read as UTF-8.
    QStringDecoder decoder = QStringDecoder::decoderForHtml(html);
    const QString text = decoder.isValid() ? decoder.decode(html) : QString::fromUtf8(html);
    m_message.clear();
    setHtml(text);
    PageShown();
    return true;
}

QUrl TqvWebBrowser::BuildNavigateUrl(const QString &host, const QString &path, const QString &query)
{
    if (path.isEmpty())
        throw Exception(QStringLiteral("网页地址的路径不能为空。"));
    QString base = host.trimmed();
    if (!base.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) &&
        !base.startsWith(QLatin1String("https://"), Qt::CaseInsensitive))
        base.prepend(QLatin1String("http://"));
    // Exactly one slash joins the two parts: host "srv/app" and path "/x" become "srv/app/x"
    // behind the prefix.
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    QUrl url(base);
    QString tail = path;
    if (tail.startsWith(QLatin1Char('/')))
        tail.remove(0, 1);
    // setPath takes decoded text, so a ? inside the path is encoded and does not start a query.
    url.setPath(url.path() + tail);
    if (!query.isEmpty()) {
        // Encoding the pairs first lets the strict parser accept characters such as spaces in the
        // query.
        QUrlQuery values(query);
        url.setQuery(values.query(QUrl::FullyEncoded), QUrl::StrictMode);
    }
    return url;
}

bool TqvWebBrowser::qvNavigate(const QString &host, const QString &path, const QString &query, const QString &postData)
{
    // Built before the form data is looked at, so an empty path throws in either case.
    const QUrl url = BuildNavigateUrl(host, path, query);
    if (!postData.isEmpty()) {
        ShowMessage(QStringLiteral("这个地址要求提交表单数据，不能交给浏览器打开："), url);
        return false;
    }
    return OpenExternal(url);
}

QString TqvWebBrowser::DocumentTitle() const
{
    return document()->metaInformation(QTextDocument::DocumentTitle);
}

QVariant TqvWebBrowser::loadResource(int type, const QUrl &name)
{
    // Local files only: a page never makes the program reach the network.
    const QUrl resolved = source().resolved(name);
    if (!resolved.isLocalFile() && !resolved.isRelative() && resolved.scheme() != QLatin1String("qrc"))
        return QVariant();
    return QTextBrowser::loadResource(type, name);
}

void TqvWebBrowser::LinkClicked(const QUrl &link)
{
    // On a page with a source, "#part" resolves to that page's own file and takes the local page
    // branch. The anchor branch further down serves content set without a source.
    const QUrl url = source().isEmpty() ? link : source().resolved(link);
    if (IsWebOrMail(url)) {
        OpenExternal(url);
        return;
    }
    if (url.isLocalFile() && QFileInfo(url.toLocalFile()).isFile() && IsLocalPage(url.toLocalFile())) {
        m_message.clear();
        setSource(url);
        PageShown();
        return;
    }
    if (!link.fragment().isEmpty() && (link.isRelative() && link.path().isEmpty())) {
        scrollToAnchor(link.fragment());
        return;
    }
    // Script addresses, other programs' schemes, files that are no pages: nothing happens.
}

void TqvWebBrowser::ShowMessage(const QString &text, const QUrl &link)
{
    // Stored as plain text before the display is chosen, so the note is kept even when the browser
    // is hidden.
    m_message = text + (link.isEmpty() ? QString() : link.toDisplayString());
    QString html = QStringLiteral("<p>") + text.toHtmlEscaped();
    if (!link.isEmpty()) {
        const QString shown = link.toDisplayString().toHtmlEscaped();
        // Both values go into one arg() call: with two chained calls, a percent code in the
        // encoded link could be mistaken for a placeholder.
        html +=
            QStringLiteral("<br><a href=\"%1\">%2</a>").arg(link.toString(QUrl::FullyEncoded).toHtmlEscaped(), shown);
    }
    html += QStringLiteral("</p>");
    // The note replaces no page the operator is reading: over a page it shows beside the pointer.
    if (source().isEmpty()) {
        // The note becomes the document itself here, so the title changes with it and has to be
        // announced.
        setHtml(html);
        emit TitleChanged(DocumentTitle());
    } else if (isVisible()) {
        QToolTip::showText(mapToGlobal(rect().center()), m_message, this);
    }
}

void TqvWebBrowser::PageShown()
{
    emit TitleChanged(DocumentTitle());
}
