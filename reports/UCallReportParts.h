#pragma once
// What the call-accounting print-outs (call records, call charges, the monthly sheet) share: the frame of
// every page. The organisation line with the title row and page number heads each page, the query
// condition follows on the first page, and the footer gives the print time and the operator. The members
// keep their own positions and captions, so each names them in its frame.
//
//     TCallReportFrame frame;
//     frame.title = ReportTitle;
//     …
//     AddCallReportFrame(*this, frame);   // page header, condition (title band), page footer
#include "reports/UqvReport.h"

#include <QRectF>
#include <QString>

struct TCallReportFrame {
    QString title;
    QString condition; // line breaks as "\r\n" or "\n"
    double width = 0;  // mm between the margins
    // The title row: its band name (may be empty), the title's font and left edge, the page number.
    QString titleRowName;
    QString titleFont = QStringLiteral("黑体");
    double titleLeft = 0;
    QRectF pageNumber;
    double pageNumberPt = 10;
    // The condition band: its name, the caption's place, the condition's left edge (it runs to the right edge).
    QString conditionBandName;
    QString conditionCaption;
    double conditionCaptionLeft = 0, conditionCaptionWidth = 0;
    double conditionLeft = 0;
    // The footer: the print time's name, place and caption; the operator's caption and place.
    QString timeName;
    QRectF time;
    QString timeCaption;
    QString operatorCaption;
    double operatorLeft = 0, operatorCaptionWidth = 0, operatorWidth = 0;
};

// Adds the page header (organisation line, title row as its child), the condition as the title band and the
// page footer, and prints the server's time.
void AddCallReportFrame(TqvReport &report, const TCallReportFrame &frame);
