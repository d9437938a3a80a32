#pragma once
// The text layer of the PDF files the program writes: what a reader's search, copy and pdftotext get.
//
// Qt's PDF writer gives each embedded font a ToUnicode map from glyph to text, and it names a glyph by the
// first character of the Basic Multilingual Plane that the font maps to it; it never looks at the text drawn.
// CJK fonts draw a radical and an ideograph with one glyph (⽔ U+2F54 and 水, ⼾ U+2F3E and 户), and the
// radicals come first: a printed 水 reads as ⽔ and 户 as ⼾. A glyph no BMP character reaches (𠮷, a
// ligature) reads as nothing. So the text is recorded while it is drawn, glyph by glyph as Qt's shaping
// gives it (`TTextRecorder`, a paint device drawn on beside the writer), and each font's map is then written
// from that record: a glyph reads as the text it was drawn for. Where one font drew one glyph for two
// different texts (a radical and its ideograph both printed), the map names the text drawn most often, and
// each other place carries its own text as a marked-content span (/ActualText), which readers take instead.
// A glyph the record does not know keeps Qt's name, a radical read as its ideograph (PrintedCharacter).
// The file is read and written with libqpdf; pages, fonts and glyphs stay as Qt wrote them, so the file
// prints and shows as before.
//
//     QPdfWriter pdf(fileName);
//     qvpdftext::TTextRecorder recorder(pdf);               // measures as the writer does
//     QPainter painter(&pdf), recording(&recorder);
//     … every page drawn on both painters; pdf.newPage() and recorder.NewPage() between pages …
//     painter.end(); recording.end();                        // the writer closed: the file is whole
//     if (QString why; !qvpdftext::FixTextLayer(fileName, &recorder.Drawn(), &why)) … // report `why`
#include <QByteArray>
#include <QHash>
#include <QPaintDevice>
#include <QRawFont>
#include <QString>
#include <map>
#include <memory>
#include <set>
#include <vector>

class QFont;

namespace qvpdftext {

// The character a glyph shared by several characters stands for, when the PDF writer named `c` for it: the
// ideograph of a Kangxi radical (U+2F00–U+2FDF, its compatibility decomposition) or of a CJK radicals
// supplement form that CJK fonts draw with the ideograph's glyph (U+2E80–U+2EFF, the ideograph Unicode
// lists as its equivalent), the one character a canonical singleton stands for (U+2329 → U+3008 〈, a CJK
// compatibility ideograph → its unified ideograph); any other character itself.
char32_t PrintedCharacter(char32_t c);

// What a document drew, page by page: each run of text as the glyphs of one font face, each glyph with the
// text it stands for (the characters of its cluster; empty for the further glyphs of a cluster).
class TDrawnText {
public:
    // `text` drawn in `font` (one item of a line, as a paint engine is given it), shaped as Qt shapes it.
    void AddText(const QString &text, const QFont &font);
    // What follows is drawn on the next page.
    void NewPage();
    bool IsEmpty() const { return m_faces.empty(); }

    struct TFace {
        QRawFont font;               // the face (at some size), for its character map
        QByteArray postscriptName;   // as the PDF writer names the font; empty when the face has none
        QByteArray identity;         // its 'head' table: one font file
        std::vector<quint32> glyphs; // in the order of their first use, glyph 0 first (as the writer numbers them)
        std::set<quint32> seen;
        QHash<quint32, std::vector<std::pair<QString, int>>> texts; // per glyph: each text drawn with it, how often
    };
    struct TRun {
        int face = -1;
        std::vector<quint32> glyphs;
        std::vector<QString> texts; // one per glyph
    };
    const std::vector<TFace> &Faces() const { return m_faces; }
    const std::vector<std::vector<TRun>> &Pages() const { return m_pages; }

private:
    int FaceOf(const QRawFont &font);
    void Add(const TRun &run);

    std::vector<TFace> m_faces;
    std::vector<std::vector<TRun>> m_pages{1};
    QHash<QString, int> m_faceByName;           // family, style, weight and slant → face
    QHash<QString, std::vector<TRun>> m_shaped; // font key and text → the runs, shaped once
};

// A paint device that draws nothing and records the text painted on it: drawn on beside a PDF writer (the
// same calls, page by page), it holds what each glyph of the file stands for. It measures as the device it
// was made like, and asks its painter for what that device's engine can do, so that Qt lays out, shapes and
// splits the text as it does for that device.
class TTextRecorder : public QPaintDevice {
public:
    explicit TTextRecorder(const QPaintDevice &like);
    ~TTextRecorder() override;
    QPaintEngine *paintEngine() const override;
    void NewPage() { m_drawn.NewPage(); }
    const TDrawnText &Drawn() const { return m_drawn; }

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    class TEngine;
    TDrawnText m_drawn;
    std::unique_ptr<TEngine> m_engine;
    std::map<int, int> m_metrics;
};

// The PDF with its fonts' ToUnicode maps written from `drawn` (see above; without a record, each character
// of the maps given as PrintedCharacter), and ActualText spans where one glyph stood for different texts.
// A file libqpdf cannot read without repairs, an encrypted one, and one without anything to change come
// back as they were; `unmended` (when given) then says why the text layer could not be mended, and stays
// empty for a file that needed nothing.
QByteArray FixedTextLayer(const QByteArray &pdf, const TDrawnText *drawn = nullptr, QString *unmended = nullptr);

// FixedTextLayer on a file, replaced as a whole when anything changed. False, with the reason in `error`,
// when the file cannot be read or written, or its text layer cannot be mended; the file is then left as it
// was.
bool FixTextLayer(const QString &fileName, const TDrawnText *drawn = nullptr, QString *error = nullptr);

} // namespace qvpdftext
