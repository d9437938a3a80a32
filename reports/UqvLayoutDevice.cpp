/*
 * Supplies the virtual paint device and the fonts with which report texts are measured, so line
 * breaks do not depend on the screen or printer.
 */
#include "reports/UqvLayoutDevice.h"

#include "ui/Uqvfonts.h"

#include <QAbstractTextDocumentLayout>
#include <QTextDocument>

// The sizes agree with the resolution: 100000 dots on 10000 mm are 10 dots a millimetre, which is
// 254 to the inch.
int TqvLayoutDevice::metric(PaintDeviceMetric m) const
{
    switch (m) {
    case PdmWidth:
        return 100000;
    case PdmHeight:
        return 100000;
    case PdmWidthMM:
        return 10000;
    case PdmHeightMM:
        return 10000;
    case PdmNumColors:
        return 0x7fffffff;
    case PdmDepth:
        return 32;
    case PdmDpiX:
    case PdmDpiY:
    case PdmPhysicalDpiX:
    case PdmPhysicalDpiY:
        return 254;
    case PdmDevicePixelRatio:
        return 1;
    case PdmDevicePixelRatioScaled:
        return static_cast<int>(QPaintDevice::devicePixelRatioFScale());
    default:
        return 0;
    }
}

QPaintDevice *RptLayoutDevice()
{
    // Created on first use and kept until the program ends, so documents may hold the pointer.
    static TqvLayoutDevice device;
    return &device;
}

void RptEnsureFonts()
{
    static bool done = false;
    if (!done) {
        // Set before the call, so a nested call returns at once.
        done = true;
        InstallFontSubstitutes();
    }
}

QFont RptTextFont(const QString &family, double pointSize)
{
    RptEnsureFonts();
    QFont font(family);
    font.setPointSizeF(pointSize);
    font.setStyleStrategy(QFont::PreferNoShaping); // the reports' scripts need no shaping
    return font;
}

void RptPrepareDocument(QTextDocument *doc)
{
    RptEnsureFonts();
    if (doc->documentLayout()->paintDevice() != RptLayoutDevice())
        doc->documentLayout()->setPaintDevice(RptLayoutDevice());
}
