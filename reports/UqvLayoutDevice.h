#pragma once
// The device reports measure on: 254 dots per inch, one dot a tenth of a millimetre, so text in documents
// measures the same whatever the report is drawn on. It draws nothing.
#include <QFont>
#include <QPaintDevice>

class QTextDocument;

class TqvLayoutDevice : public QPaintDevice {
public:
    QPaintEngine *paintEngine() const override { return nullptr; }

protected:
    int metric(PaintDeviceMetric metric) const override;
};

// The one layout device of the program.
QPaintDevice *RptLayoutDevice();
// Installs the font substitutes of the reports' font names ("宋体", "黑体") once.
void RptEnsureFonts();
// Lets a document lay out on the layout device (fonts in points become tenths of a millimetre).
void RptPrepareDocument(QTextDocument *doc);
// The font of a print-out's text: the family at the size, each glyph the one its font's character map names
// (shaped as a Latin run, digits after letters such as "RK-2024-05-01-0002" or "A301" took glyphs the map
// does not name, and an exported PDF gave no text for them).
QFont RptTextFont(const QString &family, double pointSize);
