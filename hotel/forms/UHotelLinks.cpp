#include "hotel/forms/UHotelLinks.h"

#include "core/UqvSubsystemLinks.h"
#include "hotel/UFangTaiColor.h"
#include "hotel/UHotelProgress.h"
#include "hotel/UHotelUpgrade.h"
#include "hotel/Udmtolq.h"
#include "ui/Udmimagelist.h"
#include "ui/Ufrmprogress.h"

#include <QApplication>
#include <QPainter>

void InstallHotelLinks(TqvSubsystemLinks &links)
{
    // The hotel module follows the call-accounting module; the hotel's column upgrade runs with every
    // database upgrade from here on.
    AppendDataModules(links, [](std::vector<std::unique_ptr<QObject>> &modules) {
        modules.push_back(std::make_unique<Tdmtolq>()); // dmtolq
        RegisterHotelUpgrade();
    });
    // The hotel's registration-serial reset (the main window checks, asks and pauses the threads first).
    links.ResetRegistrationSerials = [] { ResetRegistrationSerials(); };
    // The hotel model's long operations show the program's progress window.
    SetHotelProgressMaker([](int minValue, int maxValue, bool resetOverallTime) -> std::unique_ptr<THotelProgress> {
        class TWindowProgress : public THotelProgress {
        public:
            TWindowProgress(int minValue, int maxValue, bool resetOverallTime)
                : m_window(QApplication::activeWindow(), minValue, maxValue, resetOverallTime)
            {
            }
            void Step(const QString &text, int delta) override { m_window.Step(text, delta); }

        private:
            TfrmProgress m_window;
        };
        return std::make_unique<TWindowProgress>(minValue, maxValue, resetOverallTime);
    });
    // The board's default glyphs: a menu image of the image list on a white 16 x 16 bitmap.
    SetFangTaiGlyphSource([](int index) {
        QImage glyph(16, 16, QImage::Format_ARGB32);
        glyph.fill(Qt::white);
        if (dmImageList && dmImageList->ImageListMenu16) {
            QPainter p(&glyph);
            p.drawImage(0, 0, dmImageList->ImageListMenu16->Image(index));
        }
        return glyph;
    });
}
