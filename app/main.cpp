#include "app/UqvStartup.h"
#include "platform/UqvPrinterList.h"

#include <QByteArray>
#include <QFileInfo>
#include <QtGlobal>
#include <cstdio>
#include <cstdlib>

static bool HasDisplay()
{
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (!platform.isEmpty())
        return true;
    return !qgetenv("DISPLAY").isEmpty() || !qgetenv("WAYLAND_DISPLAY").isEmpty();
}

// While TZ is unset the C library looks at /etc/localtime again at every local-time conversion (a file
// status call each: several per call record). Named once here, the zone is read once: a change of the
// system's time zone takes effect at the next start.
static void PinLocalTimeZone()
{
    if (!qEnvironmentVariableIsSet("TZ") && QFileInfo::exists(QStringLiteral("/etc/localtime")))
        qputenv("TZ", ":/etc/localtime");
}

int main(int argc, char *argv[])
{
    PinLocalTimeZone();
    if (!HasDisplay()) {
        std::fprintf(stderr, "vexo: no display found (DISPLAY is not set). Start it on a desktop, "
                             "or under a virtual display: xvfb-run ./run.sh\n");
        return EXIT_FAILURE;
    }
    // The print server is asked for its printers while the program starts: the first report preview finds
    // the answer instead of waiting for it.
    qvprinters::StartLookup();
    return RunVexo(argc, argv);
}
