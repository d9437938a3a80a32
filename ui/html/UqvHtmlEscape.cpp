/*
 * Copies the text in a single pass and swaps the markup characters for entities as it goes, so an
 * ampersand it has written itself is not escaped again.
 */
#include "ui/html/UqvHtmlEscape.h"

QString HtmlEscape(const QString &text)
{
    QString out;
    out.reserve(text.size() + text.size() / 8);
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '&':
            out += QLatin1String("&amp;");
            break;
        case '<':
            out += QLatin1String("&lt;");
            break;
        case '>':
            out += QLatin1String("&gt;");
            break;
        case '"':
            out += QLatin1String("&quot;");
            break;
        default:
            out += c;
            break;
        }
    }
    return out;
}
