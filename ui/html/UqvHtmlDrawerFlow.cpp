// TqvHtmlDrawer: the document pass, the flow layout of running text (lines, wrapping, alignment,
// rules, breaks, tabs) and the drawing of text runs.
#include "ui/html/UqvHtmlDrawer.h"
#include "ui/html/UqvHtmlDrawerLimits.h"

#include <QPainter>
#include <vector>

using namespace qvhtml::limits;

namespace {

// Counts U+0020 only; tabs and no-break spaces do not count, so justification widens plain blanks
// alone.
int CountBlanks(QStringView s)
{
    return int(s.count(QLatin1Char(' ')));
}

QString TrimRightBlanks(const QString &s)
{
    qsizetype n = s.size();
    while (n > 0 && s[n - 1] == QLatin1Char(' '))
        --n;
    return s.left(n);
}

// WrapRun keeps the break character at the end of the line it closes, so closing punctuation
// stands here and opening brackets do not.
bool IsBreakChar(QChar c)
{
    switch (c.unicode()) {
    case ' ':
    case '-':
    case '.':
    case ',':
    case '!':
    case ':':
    case ';':
    case ')':
    case '}':
    case ']':
    case '?':
        return true;
    default:
        return false;
    }
}

} // namespace

// --- text measuring and justification ------------------------------------------------------------

int TqvHtmlDrawer::TextWidth(const QString &text) const
{
    // Without metrics, outside a pass, text counts as zero wide.
    if (!m_fm || text.isEmpty())
        return 0;
    return Clamp(m_fm->horizontalAdvance(text), 0, kMaxCoord);
}

// A count of zero or less also clears the extra, so the divisions by m_justCount stay behind a
// test that it is positive. A negative extra is allowed and narrows the blanks.
void TqvHtmlDrawer::SetTextJustification(int extra, int count)
{
    m_justExtra = count > 0 ? Clamp(extra, -kMaxCoord, kMaxCoord) : 0;
    m_justCount = std::max(count, 0);
}

// Natural width plus the share of the free space that falls on this text's blanks. With 10 extra
// pixels over 3 blanks, share is 3 and rest is 1, so the blanks grow by 4, 3 and 3; a text holding
// two of them becomes 7 wider.
int TqvHtmlDrawer::JustifiedWidth(const QString &text) const
{
    int width = TextWidth(text);
    if (m_justCount <= 0 || m_justExtra == 0)
        return width;
    // Blanks beyond the announced count get no extra, as in DrawRun; the two must agree or
    // backgrounds and link areas would no longer match the drawn text.
    const int blanks = std::min(CountBlanks(text), m_justCount);
    const int share = m_justExtra / m_justCount, rest = m_justExtra % m_justCount;
    for (int i = 0; i < blanks; ++i)
        width += share + (i < rest ? 1 : 0);
    return ClampCoord(width);
}

// Here y is the top of the text cell, not the baseline. The caller passes the width from
// JustifiedWidth; it sets the filled background and the recorded rectangle, while the words are
// placed by the same share and rest computed again here.
void TqvHtmlDrawer::DrawRun(int x, int y, const QString &text, int width)
{
    QPainter &p = *m_painter;
    // The background goes first, since the text is painted over it.
    if (FStyle.BackMode == 2)
        p.fillRect(QRect(x, y, width, m_tmHeight), RefToQColor(FStyle.BackColor));
    p.setFont(m_font);
    p.setPen(RefToQColor(FStyle.TextColor));
    const int baseline = y + m_tmAscent;
    if (m_justCount > 0 && m_justExtra != 0 && text.contains(QLatin1Char(' '))) {
        // Justified: the free space goes to the blanks, the first ones taking the remainder.
        const int share = m_justExtra / m_justCount, rest = m_justExtra % m_justCount;
        int cx = x, blank = 0, start = 0;
        const int n = int(text.size());
        // Runs one step past the end so that the last word, which has no blank behind it, is drawn
        // too.
        for (int i = 0; i <= n; ++i) {
            if (i < n && text[i] != QLatin1Char(' '))
                continue;
            // Two blanks in a row give an empty word: nothing is drawn, but the second blank still
            // moves cx.
            const QString word = text.mid(start, i - start);
            if (!word.isEmpty()) {
                p.drawText(QPoint(cx, baseline), word);
                cx += TextWidth(word);
            }
            if (i < n) {
                cx += TextWidth(QStringLiteral(" "));
                if (blank < m_justCount)
                    cx += share + (blank < rest ? 1 : 0);
                ++blank;
            }
            start = i + 1;
        }
    } else {
        p.drawText(QPoint(x, baseline), text);
    }
    TDrawnItem item;
    item.kind = TDrawnItem::Text;
    item.rect = QRect(x, y, width, m_tmHeight);
    item.text = text;
    item.fontFace = FStyle.FontFace;
    item.fontSize = FStyle.FontSize;
    item.fontWeight = FStyle.FontWeight;
    item.italic = FStyle.Italic != 0;
    item.underline = FStyle.Underline != 0;
    item.strikeOut = FStyle.StrikeOut != 0;
    item.overline = FStyle.Overline != 0;
    item.color = FStyle.TextColor;
    item.opaque = FStyle.BackMode == 2;
    item.backColor = FStyle.BackColor;
    Record(std::move(item));
}

// --- the document ------------------------------------------------------------------------------

QSize TqvHtmlDrawer::LayoutDocument(TRect rect)
{
    // Only measuring clears the records; drawing reads the lines that the measuring pass stored.
    if (FPass == 0) {
        FLinks.clear();
        FLines.clear();
        FAnimations.clear();
    }
    // Both passes count from the same start, so the n-th line met while drawing finds the record
    // of the n-th line measured.
    FLineIndex = 0;
    FTableIndex = -1;
    FLinkIndex = -1;
    FAnimIndex = -1;
    FStyleStack.clear();
    ResetStyle();
    ApplyStyleClass(QStringLiteral("body"), FStyle);
    BeginPassFont();

    int width = 0;
    // Summed in 64 bits and cut to the coordinate range only at the end, so many tall pieces
    // cannot overflow.
    qint64 height = 0;
    const int n = int(FText.size());
    int pos = 0;
    // Splits the text into flow chunks and top-level tables in turn and stacks them: widths give
    // the maximum, heights the sum.
    while (pos < n) {
        int tablePos = pos;
        const bool found = FindTag(FText, tablePos, u"table");
        if (tablePos > pos) {
            const QSize s = LayoutFlow(FText.mid(pos, tablePos - pos), rect);
            width = std::max(width, s.width());
            height += s.height();
            // Only drawing moves the top down; measuring lays each piece out from the same top and
            // uses just its height.
            if (FPass == 1)
                AddY(rect.Top, s.height());
        }
        // Tested after the flow chunk, so that text behind the last table is still laid out.
        if (!found)
            break;
        const int end = FindTableEnd(FText, tablePos);
        const QSize s = LayoutTable(FText.mid(tablePos, end - tablePos), rect, 0);
        width = std::max(width, s.width());
        height += s.height();
        if (FPass == 1)
            AddY(rect.Top, s.height());
        // Without progress the loop would not end.
        if (end <= pos)
            break;
        pos = end;
    }

    EndPassFont();
    FStyleStack.clear();
    return QSize(ClampCoord(width), ClampCoord(height));
}

// --- flow chunks -------------------------------------------------------------------------------

int TqvHtmlDrawer::StartLine(int x)
{
    // Measuring opens an empty record and starts at x, as the line's width is not known yet.
    // Drawing loads the finished record and derives the start from the alignment.
    if (FPass == 0) {
        FLine = _Struct_HtmlLine();
        FLine.Align = FStyle.HAlign;
        FLines.push_back(FLine);
        return x;
    }
    if (FLineIndex >= 0 && size_t(FLineIndex) < FLines.size()) {
        FLine = FLines[size_t(FLineIndex)];
    } else {
        // More lines than were measured (another rectangle or font mapping): an empty line record.
        FLine = _Struct_HtmlLine();
        FLine.Height = m_tmHeight;
    }
    // The percentage share can be resolved only now that the real area is known: a stored width of
    // 1 with 50 percent in an area of 400 gives 1 + 200 = 201.
    const int A = FArea.Width();
    if (FLine.PercentWidth != 0)
        FLine.Width = ClampCoord(qint64(FLine.Width) + qvhtml::MulDiv(A, FLine.PercentWidth, 100));
    if (FLine.Align == 3 && FLine.Justify)
        SetTextJustification(A - FLine.Width, FLine.SpaceCount);
    else
        SetTextJustification(0, 0);
    // For an area starting at 10 and 200 wide, a line of 80 starts at 10 + 60 = 70 when centred
    // and at 10 + 120 = 130 when right-aligned. Left and justified lines start at the edge.
    switch (FLine.Align) {
    case 1:
        return ClampCoord(FArea.Left + qint64(A - FLine.Width) / 2);
    case 2:
        return ClampCoord(qint64(FArea.Left) + A - FLine.Width);
    default:
        return FArea.Left;
    }
}

// Closes the current line, moves down and opens the next. Measuring completes the record here;
// drawing only steps on to the next one.
void TqvHtmlDrawer::NewLine(int count)
{
    if (FPass == 0) {
        // A line that nothing has given a height, such as an empty one from a break, takes the
        // height of the current font.
        if (FLine.Height == 0)
            FLine.Height = m_tmHeight;
        FLine.Width = ClampCoord(qint64(m_x) - FArea.Left);
        m_chunkWidth = std::max(m_chunkWidth, FLine.Width);
        // Until here Height covered only the part above the baseline; from now on it is the full
        // line height, which is why the drawing pass subtracts Descent to find the baseline.
        FLine.Height = ClampCoord(qint64(FLine.Height) + FLine.Descent);
        // The index decides the slot, not the end of the vector: a chunk opens one record more
        // than it closes, and the next chunk's first line is stored in that leftover slot.
        if (FLineIndex >= 0) {
            if (size_t(FLineIndex) >= FLines.size())
                FLines.resize(size_t(FLineIndex) + 1);
            FLines[size_t(FLineIndex)] = FLine;
        }
    }
    ++FLineIndex;
    // A count of 0 still moves one line. With a count of 3 and a height of 15 the pen goes down
    // 45, yet only one record is used.
    AddY(m_y, qint64(Clamp(count, 1, kMaxCount)) * FLine.Height);
    m_x = StartLine(FArea.Left);
    m_lineStartX = m_x;
    // The natural width and the blanks still to be drawn on this line; LayoutFlow counts them down
    // to find the last piece and to share out the free space.
    m_remNatural = FLine.Width;
    m_remBlanks = FLine.SpaceCount;
}

// Measuring only enlarges the line's record and returns y unchanged; drawing turns the finished
// record into the top of the text cell. Example for the baseline case: text with ascent 12 and
// height 15 beside a picture 40 high gives Height 43 and Descent 3, so the text starts at y + 28
// and its baseline is at y + 40.
int TqvHtmlDrawer::PlaceText(int y)
{
    if (FPass == 0) {
        FLine.Descent = std::max(FLine.Descent, m_tmHeight - m_tmAscent);
        FLine.Height = std::max(FLine.Height, m_tmAscent);
        return y;
    }
    const qint64 H = FLine.Height, D = FLine.Descent;
    switch (FStyle.VAlign) {
    case 0:
        return y;
    case 1:
        return ClampCoord(y + (H - m_tmHeight) / 2);
    case 2:
        return ClampCoord(y + H - m_tmAscent);
    default:
        return ClampCoord(y + H - D - m_tmAscent);
    }
}

// A picture stands on the baseline by default and adds only to the part above it, so Descent is
// left alone.
int TqvHtmlDrawer::PlaceImage(int y, int h)
{
    if (FPass == 0) {
        FLine.Height = std::max(FLine.Height, h);
        return y;
    }
    const qint64 H = FLine.Height, D = FLine.Descent;
    switch (FStyle.VAlign) {
    case 0:
        return y;
    case 1:
        return ClampCoord(y + (H - h) / 2);
    case 2:
        return ClampCoord(y + H - h);
    default:
        return ClampCoord(y + H - D - h);
    }
}

void TqvHtmlDrawer::TextTransformRun(QString &run) const
{
    switch (FStyle.TextTransform) {
    case 1:
        run = run.toUpper();
        break;
    case 2:
        run = run.toLower();
        break;
    // Lowers the run, then raises a to z at its start and after a blank: "hELLO wORLD" becomes
    // "Hello World". Other letters stay lower case, and a letter right after a tag counts as a
    // start because each run is treated by itself.
    case 3:
        run = run.toLower();
        for (int i = 0; i < run.size(); ++i) {
            const char16_t u = run[i].unicode();
            if (u >= 'a' && u <= 'z' && (i == 0 || run[i - 1] == QLatin1Char(' ')))
                run[i] = QChar(u - 'a' + 'A');
        }
        break;
    default:
        break;
    }
}

// The width is usable only when the answer is true: an early exit leaves it untouched, and
// LayoutFlow then lets WrapRun set it.
bool TqvHtmlDrawer::RunFits(const QString &run, int from, int limit, int &width) const
{
    const qsizetype n = run.size() - from;
    // Growing prefixes first, so that a long run far wider than the room is never measured whole.
    for (qsizetype len = 16; len < n; len *= 2)
        if (TextWidth(run.mid(from, len)) > limit)
            return false;
    width = TextWidth(from == 0 ? run : run.mid(from));
    return width <= limit;
}

// Tries a break character first, then a cut between characters, but the latter only on an empty
// line. Otherwise it uses up nothing and the caller retries on a new line, where at least one
// character is taken; that is what makes the caller's loop end.
void TqvHtmlDrawer::WrapRun(const QString &run, int from, int remaining, bool lineEmpty, QString &head, int &headWidth,
                            int &consumed) const
{
    const int n = int(run.size()) - from;
    auto prefixWidth = [&](int len) { return TextWidth(run.mid(from, len)); };
    // Only characters before a prefix that is already too wide can end the line (prefixes grow with
    // their length), so the search stays within about one line of the run however long the run is.
    int window = n;
    for (qint64 len = 16; len < n; len *= 2) {
        if (prefixWidth(int(len)) > remaining) {
            window = int(len);
            break;
        }
    }
    // The last break character whose prefix still fits (one at position 0 never counts).
    std::vector<int> breaks;
    for (int b = 1; b < window; ++b)
        if (IsBreakChar(run[from + b]))
            breaks.push_back(b);
    // A binary search is enough because the prefix widths grow with their length.
    int lo = 0, hi = int(breaks.size()) - 1, fit = -1;
    while (lo <= hi) {
        const int mid = lo + (hi - lo) / 2;
        // The measured prefix stops before the break character, so a blank at the edge needs no
        // room. With room for just "one two" in "one two three", the break at 7 fits, the head
        // becomes "one two" and 8 characters are used up.
        if (prefixWidth(breaks[size_t(mid)]) <= remaining) {
            fit = mid;
            lo = mid + 1;
        } else {
            hi = mid - 1;
        }
    }
    if (fit >= 0) {
        const int b = breaks[size_t(fit)];
        head = TrimRightBlanks(run.mid(from, b + 1));
        headWidth = TextWidth(head);
        int next = b + 1;
        while (next < n && run[from + next] == QLatin1Char(' '))
            ++next; // the next line starts without them
        consumed = next;
        return;
    }
    if (lineEmpty) {
        // Cut between characters: the longest prefix that fits, at least one character.
        int cut = 1;
        if (prefixWidth(1) <= remaining) {
            int top = window;
            while (cut < top) {
                // Rounded up: with cut 1 and top 2, rounding down would give 1 again and the loop
                // would never end.
                const int mid = cut + (top - cut + 1) / 2;
                if (prefixWidth(mid) <= remaining)
                    cut = mid;
                else
                    top = mid - 1;
            }
        }
        // A surrogate pair stays whole.
        if (cut < n && run[from + cut - 1].isHighSurrogate() && run[from + cut].isLowSurrogate())
            cut = cut > 1 ? cut - 1 : cut + 1;
        // The cut is at least 1 even when a single character is too wide, and 2 for a surrogate
        // pair at the start, so text is used up in any case.
        head = run.mid(from, cut);
        headWidth = TextWidth(head);
        consumed = cut;
        return;
    }
    head.clear();
    headWidth = 0;
    consumed = 0;
}

// Both passes run this same walk over the chunk and have to break lines at the same places, since
// the drawing pass finds its records by line index alone.
QSize TqvHtmlDrawer::LayoutFlow(const QString &chunk, TRect rect)
{
    FArea = rect;
    m_x = rect.Left;
    m_y = rect.Top;
    const int W = rect.Width();
    m_chunkWidth = 0;
    // Remembered so that the percentage widths at the end are resolved for this chunk's lines
    // only.
    const int firstLine = FLineIndex;
    m_x = StartLine(rect.Left);
    m_lineStartX = m_x;
    m_remNatural = FLine.Width;
    m_remBlanks = FLine.SpaceCount;

    // The chunk stands in a "body" scope: it starts with the body's font and colour. The scope is
    // opened and closed here rather than written around the text, so that a "<" without a ">" in the
    // chunk never takes the closing tag for its own.
    if (FStyleStack.size() < size_t(kMaxStyleDepth)) {
        FStyle.Name = QStringLiteral("body");
        PushStyle();
        DoStyleTag(21, QString());
        SelectStyleFont();
    }
    TTokenizer tok(chunk);
    QString run, tag, name, attributes;
    while (NextToken(tok, run, tag)) {
        if (!run.isEmpty()) {
            TextTransformRun(run);
            // Taken after the transform, because upper-casing can lengthen the text (a sharp s
            // becomes SS).
            const int n = int(run.size());
            for (int from = 0; from < n;) {
                // Each piece starts unjustified, so JustifiedWidth gives the natural width unless
                // the justified branch below sets a share.
                SetTextJustification(0, 0);
                // Repeated for each piece, as a wrapped remainder stands on a new line with its
                // own height and position.
                const int ty = PlaceText(m_y);
                const int R = ClampCoord(qint64(rect.Left) + W - m_x);
                QString head;
                int headWidth = 0;
                int consumed = n - from;
                // Without a maximum width or an area width nothing is wrapped, and the whole run
                // goes on the current line.
                if (FMaxWidth != 0 && W != 0) {
                    if (RunFits(run, from, R, headWidth))
                        head = from == 0 ? run : run.mid(from);
                    else
                        WrapRun(run, from, R, m_x == m_lineStartX, head, headWidth, consumed);
                } else {
                    head = run;
                    headWidth = TextWidth(head);
                }
                if (FPass == 0) {
                    // The alignment in force at the line's latest text wins over the one it was
                    // opened with.
                    FLine.Align = FStyle.HAlign;
                    FLine.SpaceCount += CountBlanks(head);
                } else if (headWidth != 0) {
                    if (headWidth == m_remNatural && head.endsWith(QLatin1Char(' '))) {
                        // The line's last piece: trailing blanks take no room.
                        const QString trimmed = TrimRightBlanks(head);
                        const int trimmedWidth = TextWidth(trimmed);
                        m_remBlanks = CountBlanks(trimmed);
                        m_remNatural -= headWidth - trimmedWidth;
                        head = trimmed;
                        headWidth = trimmedWidth;
                    }
                    // The free space is worked out anew for each piece, so rounding does not add
                    // up. With 200 pixels of room, 180 of text and 4 blanks, each blank gains 5.
                    // After a piece of 100 with 2 blanks, drawn 110 wide, 90 - 80 = 10 pixels
                    // remain for 2 blanks, again 5 each, and the line ends flush.
                    if (FLine.Align == 3 && FLine.Justify)
                        SetTextJustification(R - m_remNatural, m_remBlanks);
                    // Subtracts the natural width and must therefore come before headWidth is
                    // replaced by the justified one.
                    m_remNatural -= headWidth;
                    headWidth = JustifiedWidth(head);
                    if (FStyle.LinkKind != 0)
                        AddHyperLink(m_x, ty, m_x + headWidth, ty + m_tmHeight);
                    if (!head.isEmpty())
                        DrawRun(m_x, ty, head, headWidth);
                    m_remBlanks -= CountBlanks(head);
                    if (FStyle.Overline) {
                        TqvLineStyle line;
                        line.Color = FStyle.TextColor;
                        line.Style = 1;
                        line.Width = FStyle.FontWeight >= 700 ? 2 : 1;
                        QPoint from(m_x, ty), to(m_x + headWidth, ty);
                        m_gdi.DrawLine(*m_painter, from, to, line, leOpenEnd);
                    }
                }
                m_x = ClampCoord(qint64(m_x) + headWidth);
                from += consumed;
                if (from < n) {
                    // Only a line ended by wrapping may be stretched; a break or the end of the
                    // chunk clears the flag, so the last line of a paragraph keeps its natural
                    // spacing.
                    FLine.Justify = true;
                    NewLine(1);
                }
            }
        }
        if (tag.isEmpty())
            continue;
        SplitTag(tag, name, attributes);
        _Struct_TagProp prop;
        bool closing = false;
        if (!LookupTag(name, prop, closing))
            continue;
        // Tags with a style name open or close a scope and do nothing else; the others act at once
        // in the switch below. Beyond the depth limit an opening tag is ignored together with its
        // attributes.
        if (!prop.StyleName.isEmpty()) {
            if (closing) {
                FStyle.Name = prop.StyleName;
                if (PopStyle())
                    SelectStyleFont();
            } else if (FStyleStack.size() < size_t(kMaxStyleDepth)) {
                FStyle.Name = prop.StyleName;
                PushStyle();
                DoStyleTag(prop.Id, attributes);
                SelectStyleFont();
            }
            continue;
        }
        switch (prop.Id) {
        case 6:
            DoHorizontalRule(attributes);
            break;
        case 7: {
            const int count = attributes.isEmpty() ? 1 : ParseLength(attributes.mid(1), 1, false);
            FLine.Justify = false;
            NewLine(Clamp(count, 0, kMaxCount));
            break;
        }
        // Tab stops are counted from the chunk's left edge, and reaching the next stop uses up one
        // tab. With a tab width of 32 and the pen at 40, one tab leads to 64 and three lead to
        // 128; from exactly 64, one tab leads to 96.
        case 8: {
            int count = attributes.isEmpty() ? 1 : ParseLength(attributes.mid(1), 1, false);
            count = Clamp(count, 0, kMaxCount);
            if (count == 0)
                count = 1;
            if (FTabWidth > 0) {
                const int d = (m_x - rect.Left) % FTabWidth;
                if (d != 0) {
                    m_x = ClampCoord(qint64(m_x) + FTabWidth - d);
                    --count;
                }
                m_x = ClampCoord(qint64(m_x) + qint64(count) * FTabWidth);
            }
            break;
        }
        case 17:
            DoBitmap(attributes);
            break;
        case 18:
            DoIcon(attributes);
            break;
        case 19:
            DoImageList(attributes);
            break;
        case 20:
            DoString(attributes);
            break;
        default:
            break;
        }
    }
    // An untouched line is not closed, so a chunk that ends in a break gets no extra empty line.
    if (m_x != m_lineStartX) {
        FLine.Justify = false;
        NewLine(1);
    }
    SetTextJustification(0, 0);
    FStyle.Name = QStringLiteral("body");
    if (PopStyle())
        SelectStyleFont();

    const int height = ClampCoord(qint64(m_y) - rect.Top);
    int width = m_chunkWidth;
    if (FPass == 0) {
        // Percentage parts are resolved against the chunk's widest line, as measuring stored only
        // their share. A full-width rule in a chunk 200 wide gives 1 + 200 = 201.
        for (int li = firstLine; li < FLineIndex && size_t(li) < FLines.size(); ++li) {
            const _Struct_HtmlLine &line = FLines[size_t(li)];
            if (line.PercentWidth != 0)
                width = std::max(width, ClampCoord(qint64(line.Width) + qvhtml::MulDiv(line.PercentWidth, width, 100)));
        }
    }
    return QSize(std::max(0, width), std::max(0, height));
}

// --- horizontal rules --------------------------------------------------------------------------

void TqvHtmlDrawer::DoHorizontalRule(const QString &attributes)
{
    // Works on a copy, so the "hr" class does not change the style of the text that follows. The
    // preset width of 1 replaces the inherited border width unless the class sets its own.
    _Struct_DrawStyle copy = FStyle;
    copy.BorderWidth = 1;
    ApplyStyleClass(QStringLiteral("hr"), copy);
    bool percent = true;
    int width = 100;
    int thickness = copy.BorderWidth;
    TColorRef color = copy.TextColor;
    int pos = 0;
    QString name, value;
    while (NextAttribute(attributes, pos, name, value)) {
        if (name == u"width") {
            percent = value.endsWith(QLatin1Char('%'));
            width = ParseLength(value, 100, false);
        } else if (name == u"size") {
            thickness = ParseLength(value, thickness, false);
        } else if (name == u"color") {
            color = ParseColor(value, color);
        }
    }
    width = percent ? Clamp(width, 0, kMaxPercent) : Clamp(width, 0, kMaxLength);
    thickness = Clamp(thickness, 0, kMaxBorder);
    int length;
    if (FPass == 0) {
        if (percent) {
            // Shares on one line add up: two rules of 50 percent make 100. The length of 1 stands
            // in for the unknown width and moves the pen, so that the line counts as used and gets
            // closed.
            FLine.PercentWidth = Clamp(qint64(FLine.PercentWidth) + width, 0, kMaxCoord);
            length = 1;
        } else {
            length = width;
        }
        // Leaves 8 pixels around the rule: a thickness of 2 makes the line at least 10 high, and
        // drawing puts the rule at half the line's height.
        FLine.Height = std::max(FLine.Height, thickness + 8);
        FLine.Align = FStyle.HAlign;
    } else {
        // The percentage now refers to the real area, for example 50 percent of 400 gives 200.
        length = percent ? qvhtml::MulDiv(FArea.Width(), width, 100) : width;
        const int mid = ClampCoord(m_y + qint64(FLine.Height) / 2);
        TqvLineStyle line;
        line.Color = color;
        line.Style = 1;
        line.Width = thickness;
        QPoint from(m_x, mid), to(ClampCoord(qint64(m_x) + length), mid);
        m_gdi.DrawLine(*m_painter, from, to, line, leOpenEnd);
        TDrawnItem item;
        item.kind = TDrawnItem::Rule;
        item.rect = QRect(m_x, mid - thickness / 2, std::max(0, length), thickness);
        item.color = color;
        item.style = 1;
        item.width = thickness;
        Record(std::move(item));
    }
    m_x = ClampCoord(qint64(m_x) + length);
}
