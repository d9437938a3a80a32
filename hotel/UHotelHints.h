#pragma once
// Mouse-over hint texts (HTML for the program's hint window) of an individual room, a team room and a
// reception object, from the current row of their data sets. Every value that came from an operator (names,
// reception objects, styles, levels, display texts) is HTML-escaped; money shows with a digit before the
// point ("￥0.50").
#include <QString>

class TDataSet;
class TRoomOption;

// False (text unchanged) for a missing, closed or empty data set; otherwise the text is replaced.
bool BuildSanKeRoomHintHtml(TDataSet *dataSet, TRoomOption &stay, QString &html);
bool BuildTeamRoomHintHtml(TDataSet *dataSet, TRoomOption &stay, QString &html);
bool BuildJddxHintHtml(TDataSet *dataSet, QString &html);
