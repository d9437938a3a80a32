// Renders hint markup to pictures for a look at them (not a check).
#include "UqvHtmlDrawer.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

TEST(HtmlScratch, Render)
{
    QFont::insertSubstitution(QStringLiteral("宋体"), QStringLiteral("Noto Sans CJK SC"));
    const QString text = QString::fromUtf8(qgetenv("HTML_SCRATCH"));
    if (text.isEmpty())
        GTEST_SKIP();
    TqvHtmlDrawer d;
    QImage img(10, 10, QImage::Format_ARGB32);
    const QSize s = d.MeasureHtml(&img, text);
    QImage out(s.width() + 20, s.height() + 20, QImage::Format_ARGB32);
    out.fill(Qt::white);
    QPainter p(&out);
    d.DrawHtml(&p, QRect(QPoint(10, 10), s));
    p.end();
    out.save(QStringLiteral("/tmp/uihtml/scratch.png"));
}
