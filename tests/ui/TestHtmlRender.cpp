// Renders hint markup to pictures for a look at them (not a check).
#include "UqvHtmlDrawer.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

// Draws the text from the HTML_SCRATCH variable into a picture. It expects nothing of the result
// and is skipped while the variable is empty.
TEST(HtmlScratch, Render)
{
    // Registered before anything is measured, so that both passes use the same font.
    QFont::insertSubstitution(QStringLiteral("宋体"), QStringLiteral("Noto Sans CJK SC"));
    const QString text = QString::fromUtf8(qgetenv("HTML_SCRATCH"));
    if (text.isEmpty())
        GTEST_SKIP();
    TqvHtmlDrawer d;
    QImage img(10, 10, QImage::Format_ARGB32);
    const QSize s = d.MeasureHtml(&img, text);
    // Leaves a margin of 10 pixels on each side, matching the offset of the drawing rectangle.
    QImage out(s.width() + 20, s.height() + 20, QImage::Format_ARGB32);
    out.fill(Qt::white);
    QPainter p(&out);
    d.DrawHtml(&p, QRect(QPoint(10, 10), s));
    p.end();
    // save() does not create the directory, so it has to exist beforehand.
    out.save(QStringLiteral("/tmp/uihtml/scratch.png"));
}

#include "Uqvhintwindow.h"
#include <QThread>
TEST(HtmlScratch, HintWindow)
{
    QFont::insertSubstitution(QStringLiteral("宋体"), QStringLiteral("Noto Sans CJK SC"));
    const QString text = QString::fromUtf8(qgetenv("HTML_SCRATCH"));
    if (text.isEmpty())
        GTEST_SKIP();
    TqvHintWindow w;
    // HX and HY give the position; a variable that is not set counts as 0.
    w.CalcHintRectAt(QPoint(qEnvironmentVariableIntValue("HX"), qEnvironmentVariableIntValue("HY")), text);
    QThread::msleep(260);
    w.ActivateHint(QRect(), text);
    QImage out(w.size() + QSize(20, 20), QImage::Format_ARGB32);
    out.fill(QColor(60, 90, 160));
    QPainter p(&out);
    p.drawImage(10, 10, w.grab().toImage());
    p.end();
    out.save(QStringLiteral("/tmp/uihtml/hint.png"));
    printf("dir %d geom %d,%d %dx%d\n", w.Layout().direction, w.x(), w.y(), w.width(), w.height());
}
