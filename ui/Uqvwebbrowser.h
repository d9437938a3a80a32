#pragma once
// The program's web browser control: a viewer of local HTML that runs no script, hands web and mail
// addresses to the user's own browser, and builds addresses with their query in UTF-8.
//
//     TqvWebBrowser *view = new TqvWebBrowser(parent);
//     view->Navigate(helpFolder + "/ruvo.htm");                 // a local page: shown here
//     view->Navigate("https://example.invalid/report?id=7");    // opened in the user's browser
//     view->LoadHtmlContent(bytes);                             // HTML from memory (charset from its meta tag)
//     const QUrl url = TqvWebBrowser::BuildNavigateUrl("host:8080", "/stat/list.asp", "from=2026-01-01&名称=前台");
//
// Links in a shown page: a local page opens here, an http, https or mailto address in the user's browser,
// anything else (script addresses among them) nothing. Pictures and style sheets come from local files
// only; nothing is fetched from the network.
#include <QByteArray>
#include <QString>
#include <QTextBrowser>
#include <QUrl>
#include <functional>

class TqvWebBrowser : public QTextBrowser {
    Q_OBJECT
public:
    explicit TqvWebBrowser(QWidget *parent = nullptr);

    // Shows a local page (a path or a file address) here, or hands a web or mail address to the user's
    // browser (the control then shows where it went). False, with a message shown, for anything else or
    // a page that does not exist.
    bool Navigate(const QString &address);
    // Shows the HTML (decoded by its meta charset, UTF-8 when it names none). False for no bytes.
    bool LoadHtmlContent(const QByteArray &html);
    // The address of host, path and query: "http://" in front unless the host names http or https, one
    // "/" between host and path (the path's leading "/" dropped), the query's values encoded in UTF-8.
    // Raises for an empty path.
    static QUrl BuildNavigateUrl(const QString &host, const QString &path, const QString &query);
    // Opens BuildNavigateUrl(host, path, query) in the user's browser. A form post cannot be handed to
    // it: with post data nothing is opened and false comes back, with a message shown.
    bool qvNavigate(const QString &host, const QString &path, const QString &query, const QString &postData);
    // The title of the shown page (its <title>), empty without one.
    QString DocumentTitle() const;
    // What the control last said instead of showing a page; empty after a page was shown.
    QString MessageText() const { return m_message; }

    // Hands an address to the user's browser (QDesktopServices); replaceable for tests.
    static void SetExternalOpener(std::function<bool(const QUrl &)> opener);

signals:
    // After each page shown: its title.
    void TitleChanged(const QString &title);

protected:
    QVariant loadResource(int type, const QUrl &name) override;

private:
    bool OpenExternal(const QUrl &url);
    void LinkClicked(const QUrl &url);
    void ShowMessage(const QString &text, const QUrl &link = QUrl());
    void PageShown();

    QString m_message;
};
