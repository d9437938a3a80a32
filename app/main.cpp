#include "app/UqvStartup.h"

#include <QByteArray>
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

int main(int argc, char *argv[])
{
    if (!HasDisplay()) {
        std::fprintf(stderr, "vexo: no display found (DISPLAY is not set). Start it on a desktop, "
                             "or under a virtual display: xvfb-run ./run.sh\n");
        return EXIT_FAILURE;
    }
    return RunVexo(argc, argv);
}
