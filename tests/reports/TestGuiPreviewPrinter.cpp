// The preview's printer panel comes from the session's printer look-up: the window opens while the print
// server has not answered yet and names the printer once the answer is in.
#include "platform/UqvPrinterList.h"
#include "reports/UpfrmPreview.h"
#include "tests/reports/ReportTestSupport.h"

#include <QLabel>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

namespace {

// CUPS_SERVER set for the scope (the look-up's thread reads it when it starts).
class TPrintServerScope {
public:
    explicit TPrintServerScope(const QByteArray &server)
        : m_old(qgetenv("CUPS_SERVER")), m_had(qEnvironmentVariableIsSet("CUPS_SERVER"))
    {
        qputenv("CUPS_SERVER", server);
    }
    ~TPrintServerScope()
    {
        if (m_had)
            qputenv("CUPS_SERVER", m_old);
        else
            qunsetenv("CUPS_SERVER");
    }

private:
    QByteArray m_old;
    bool m_had;
};

} // namespace

TEST(GuiPreviewPrinter, OpensWhileThePrintServerHasNotAnsweredAndNamesThePrinterOnceItHas)
{
    vexotest::TempFolders folders;
    rpttest::PromptScope prompts;
    // A print server that takes the requests and answers none of them while it runs.
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    ASSERT_TRUE(QTest::qWaitFor([] { return !qvprinters::LookupRunning(); }, 120000)); // an earlier one is done
    const int before = qvprinters::Generation();
    TPrintServerScope scope(QByteArrayLiteral("127.0.0.1:") + QByteArray::number(server.serverPort()));

    QPointer<Tpfrmpreview> window = new Tpfrmpreview();
    window->SetReport(std::shared_ptr<TqvReport>(rpttest::ListReport(rpttest::NumberedRows(10, 10))));
    window->show();
    window->RunPreview();
    // The window is up and its first page laid out while the look-up still waits for its answer: the
    // server has the request, and the asking side still holds the connection open.
    EXPECT_GE(window->Report()->PageCount(), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.hasPendingConnections(); }, 30000));
    QTcpSocket *request = server.nextPendingConnection();
    QByteArray received;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            received += request->readAll();
            return received.contains("\r\n\r\n") || request->state() != QAbstractSocket::ConnectedState;
        },
        30000));
    EXPECT_EQ(request->state(), QAbstractSocket::ConnectedState) << "the look-up gave up before the window opened";
    EXPECT_TRUE(qvprinters::LookupRunning());
    EXPECT_EQ(qvprinters::Generation(), before);

    // The server goes away: the look-up ends without a printer, and the panel says so.
    server.close();
    request->abort();
    while (QTcpSocket *c = server.nextPendingConnection())
        c->abort();
    ASSERT_TRUE(QTest::qWaitFor([&] { return qvprinters::Generation() > before; }, 120000));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return window->findChild<QLabel *>(QStringLiteral("StatusPanel2"))->text() ==
                   QStringLiteral("（没有打印机）");
        },
        10000));
    delete window.data();
}
