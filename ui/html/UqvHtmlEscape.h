#pragma once
// The one escape every hint builder puts each data value through (guest names, memos, room texts, money
// and dates as text) before it goes into hint markup: the value then shows exactly as it is and never
// turns into markup, whatever it contains ("<b>", "&lt;", "<table", quotes).
#include <QString>

// Writes "&" as "&amp;", "<" as "&lt;", ">" as "&gt;" and '"' as "&quot;". Line feeds and tabs are
// kept: the renderer shows them as line breaks and tab stops. Meant for text between tags, not for
// attribute values.
QString HtmlEscape(const QString &text);
