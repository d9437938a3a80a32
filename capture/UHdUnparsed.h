#pragma once
// Record lines that the format in use cannot read are not lost. The extractor reports each one in the
// communication window and keeps it in "UnparsedHd.txt" of the program folder (one line as received: the
// printable characters 32..126, so the file is plain text) before the line counts as handled. Every start
// of the chain offers the kept lines to the format then in use: the processor bills those that it reads
// before it takes new lines, and only then they leave the file. So lines received while a wrong format
// ran (or before any format was set up) are billed once the right one is saved.
//
// The file is bounded like the raw-data file (the caller passes its MaxSize and LeftSize): at MaxSize MiB it
// keeps its newest LeftSize MiB of whole lines (reported). All access goes through these functions, under
// one lock.
#include <QSet>
#include <QString>
#include <QStringList>

// <program folder>/UnparsedHd.txt
QString UnparsedHdFileName();

// Appends the lines and flushes them; at `maxSizeMiB` the file keeps its newest `leftSizeMiB` (at most half
// the maximum) of whole lines. False when they could not be written (reported at most once a minute):
// they are then not kept and must not count as handled.
bool KeepUnparsedHdLines(const QStringList &lines, int maxSizeMiB, int leftSizeMiB);

// The kept lines as a set (to find a line of an earlier run taken again at the start).
QSet<QString> KeptUnparsedHdLines();

// The kept lines in the order they came.
QStringList ReadUnparsedHdLines();
// Removes the lines handled since they were read (one kept line for each given one, the oldest first);
// lines kept meanwhile stay. False when the file could not be replaced (it then stays as it was).
bool RemoveUnparsedHdLines(const QStringList &handled);
