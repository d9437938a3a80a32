#pragma once
// Where the hint renderer takes the pictures and texts that markup names by number. Markup can only
// name the program's own built-in resources (and the icons of an image list by index): nothing is ever
// loaded from a file, a library or a handle written in a hint text.
#include <QIcon>
#include <QImage>
#include <QList>
#include <QSize>
#include <QString>
#include <functional>
#include <memory>

// A source of numbered pictures and texts. Every lookup answers a null picture or an empty text when
// it has nothing under that number.
class TqvHtmlResources {
public:
    virtual ~TqvHtmlResources() = default;
    // Bitmap number `id` at its own size.
    virtual QImage Bitmap(int id) const;
    // Icon number `id` at the requested size.
    virtual QImage Icon(int id, QSize size) const;
    // Text number `id` of the string table.
    virtual QString String(int id) const;
};

// The program's own resources: bitmaps and icons in the Qt resource files under
// ":/html/bitmap/<id>.png" and ":/html/icon/<id>.png"; texts from the text source set by
// SetProgramStrings (none until the interface-language layer sets one).
class TqvProgramHtmlResources : public TqvHtmlResources {
public:
    QImage Bitmap(int id) const override;
    QImage Icon(int id, QSize size) const override;
    QString String(int id) const override;
};

namespace qvhtml {
// The source behind "idres" of every renderer (the program's own resources); a null pointer restores
// the built-in TqvProgramHtmlResources. Main thread.
void SetProgramResources(std::shared_ptr<const TqvHtmlResources> source);
std::shared_ptr<const TqvHtmlResources> ProgramResources();
// The string table behind TqvProgramHtmlResources::String (the interface-language layer sets it).
using StringLookup = std::function<QString(int id)>;
void SetProgramStrings(StringLookup lookup);
} // namespace qvhtml
