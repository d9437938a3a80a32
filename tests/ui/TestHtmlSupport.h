#pragma once
// Shared helpers of the hint-markup tests: measure and draw a text into a picture at 96 dpi and keep
// what the renderer laid out and drew.
#include "ui/html/UqvHtmlDrawer.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QString>
#include <functional>
#include <vector>

namespace htmltest {

using Item = TqvHtmlDrawer::TDrawnItem;

// A 96 dpi picture.
inline QImage Canvas(QSize size)
{
    QImage img(size.expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    img.setDotsPerMeterX(3780);
    img.setDotsPerMeterY(3780);
    img.fill(Qt::white);
    return img;
}

struct Rendered {
    QSize size; // what MeasureHtml answered
    std::vector<TqvHtmlDrawer::_Struct_HtmlLine> lines;
    std::vector<TqvHtmlDrawer::_Struct_Table> measured; // tables as the measure pass left them
    std::vector<TqvHtmlDrawer::_Struct_Table> tables;   // and after drawing (stretched widths)
    std::vector<Item> items;                            // what DrawHtml drew
    QImage image;

    std::vector<Item> Of(Item::Kind kind) const
    {
        std::vector<Item> out;
        for (const Item &i : items)
            if (i.kind == kind)
                out.push_back(i);
        return out;
    }
    std::vector<Item> Texts() const { return Of(Item::Text); }
    // The first text run containing the text.
    const Item *Run(const QString &text) const
    {
        for (const Item &i : items)
            if (i.kind == Item::Text && i.text.contains(text))
                return &i;
        return nullptr;
    }
    // All drawn text in drawing order.
    QString AllText() const
    {
        QString s;
        for (const Item &i : items)
            if (i.kind == Item::Text)
                s += i.text;
        return s;
    }
};

// Measures and draws the text with a drawer set up by `setup` (wrapping width, style sheet ...). The
// picture has the measured size; `drawWidth` > 0 draws into a rectangle of that width instead.
inline Rendered Render(const QString &text, const std::function<void(TqvHtmlDrawer &)> &setup = {}, int drawWidth = 0)
{
    TqvHtmlDrawer d;
    if (setup)
        setup(d);
    Rendered r;
    QImage probe = Canvas(QSize(4, 4));
    r.size = d.MeasureHtml(&probe, text);
    r.lines = d.Lines();
    r.measured = d.Tables();
    QSize drawSize = r.size;
    if (drawWidth > 0)
        drawSize.setWidth(drawWidth);
    r.image = Canvas(drawSize + QSize(2, 2));
    {
        QPainter p(&r.image);
        d.DrawHtml(&p, QRect(QPoint(0, 0), drawSize));
    }
    r.tables = d.Tables();
    r.items = d.DrawnItems();
    return r;
}

// Saves a picture as <name>.png in $VEXO_UI_SNAPSHOT_DIR when that is set (for looking at rendered hints
// and windows); does nothing otherwise.
inline void SaveSnapshot(const QImage &image, const QString &name)
{
    const QString dir = qEnvironmentVariable("VEXO_UI_SNAPSHOT_DIR");
    if (!dir.isEmpty())
        image.save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

// The cell height of the built-in body font at 96 dpi: 10 pt.
constexpr int kBodyFont = 13;

} // namespace htmltest
