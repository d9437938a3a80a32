// libFuzzer target: random markup through preprocessing, the tokenizer, both layout passes and the
// drawing of the hint renderer. The first input byte chooses settings, the rest is the markup (UTF-8).
#include "ui/html/UqvHtmlDrawer.h"
#include "ui/html/UqvHtmlEscape.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

// Numbered pictures and texts so that the picture paths run too.
class FuzzResources : public TqvHtmlResources {
public:
    QImage Bitmap(int id) const override
    {
        if (id <= 0 || id > 4)
            return {};
        QImage img(8 * id, 6 * id, QImage::Format_ARGB32);
        img.fill(QColor(255, 0, 255));
        return img;
    }
    QImage Icon(int id, QSize size) const override
    {
        if (id != 5 || size.width() <= 0 || size.height() <= 0 || size.width() > 512 || size.height() > 512)
            return {};
        QImage img(size, QImage::Format_ARGB32);
        img.fill(Qt::green);
        return img;
    }
    QString String(int id) const override { return id == 7 ? QStringLiteral("文字 string") : QString(); }
};

TqvHtmlDrawer *g_drawer = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "fuzz_html";
    static char *argv[] = {name, nullptr};
    static QGuiApplication app(argc, argv);
    qvhtml::SetProgramResources(std::make_shared<FuzzResources>());
    static TqvHtmlDrawer drawer;
    drawer.SetResourceModule(std::make_shared<FuzzResources>());
    drawer.SetImageList({QIcon()}, QSize(16, 16));
    g_drawer = &drawer;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const uint8_t options = data[0];
    const QString markup = QString::fromUtf8(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));

    TqvHtmlDrawer &d = *g_drawer;
    d.SetMaxWidth((options & 0x03) == 0 ? 0 : 40 * (options & 0x03));
    d.SetEnabled((options & 0x04) == 0);
    d.SetConvertLineBreaks((options & 0x08) == 0);
    d.SetTabWidth((options & 0x10) ? 0 : 32);
    if (options & 0x20)
        d.SetStyleSheet(markup.left(256)); // the text as a style sheet too
    else
        d.SetStyleSheet(QString());

    // The tokenizer alone.
    {
        const QString pre = d.PreprocessText(markup);
        TqvHtmlDrawer::TTokenizer tok(pre);
        QString run, tag, name, attrs, an, av;
        while (TqvHtmlDrawer::NextToken(tok, run, tag)) {
            TqvHtmlDrawer::SplitTag(tag, name, attrs);
            int pos = 0;
            while (TqvHtmlDrawer::NextAttribute(attrs, pos, an, av)) {
                d.ParseColor(av, 0);
                d.ParseLength(av, 10, true);
            }
        }
    }

    // Both passes, then a draw into a rectangle of another width.
    QImage canvas(96, 64, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::white);
    const QSize measured = d.MeasureHtml(&canvas, markup);
    {
        QPainter p(&canvas);
        d.DrawHtml(&p, QRect(QPoint(0, 0), measured));
        d.DrawHtml(&p, QRect(0, 0, 17 + (options >> 6) * 50, 40));
    }

    // Escaped data always shows as text.
    const QString shown = markup.left(200);
    d.SetEnabled(true);
    d.SetConvertLineBreaks(false);
    d.SetStyleSheet(QString());
    d.MeasureHtml(&canvas, QStringLiteral("<b>") + HtmlEscape(shown) + QStringLiteral("</b>"));
    {
        QPainter p(&canvas);
        d.DrawHtml(&p, QRect(0, 0, 96, 64));
    }
    QString drawn;
    for (const auto &item : d.DrawnItems())
        if (item.kind == TqvHtmlDrawer::TDrawnItem::Text)
            drawn += item.text;
    QString expected = shown;
    expected.remove(QLatin1Char('\r')).remove(QLatin1Char('\n')).remove(QLatin1Char('\t'));
    if (!d.Tables().empty() || drawn.remove(QLatin1Char(' ')) != expected.remove(QLatin1Char(' ')))
        std::abort(); // escaped text turned into markup
    return 0;
}
