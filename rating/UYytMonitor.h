#pragma once
// The business hall's pay phones as its windows list them, and the live line states of the dialling
// monitor.
//
// A monitor row is keyed by its line (box jxhao, card kahao, line lnum) and the phone number, the same key
// the billing-box side reports a state under, so rows and states meet whatever order either side reads the
// phones in. The states come from a line source: the billing-box thread in its line-monitoring mode, which
// the capture side installs as a factory. Without one the monitor lists the phones without states.
//
//     const std::vector<TYytPhone> phones = LoadYytPhones(true);       // on billing boxes only
//     std::unique_ptr<TqvYytLineSource> source = CreateYytLineSource(); // null: no billing box
//     if (source)
//         source->Start(phones, [&](const TYytLineState &s) { window.UpdateLine(s); });
//     ...
//     source->Stop();                                                  // polling again
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

struct TYytLineKey {
    int Box = 0, Card = 0, Line = 0;
    QString PhoneNum;
    friend bool operator==(const TYytLineKey &, const TYytLineKey &) = default;
};

struct TYytPhone {
    TYytLineKey Key;
    QString UserName;
    int PrintStyle = 0; // yytPrintStyle
};

// The pay phones (bYingYeTing on), texts trimmed, by phone number; onBoxes: only those on a billing-box
// line (jxhao, kahao and lnum all above 0).
std::vector<TYytPhone> LoadYytPhones(bool onBoxes);

// The "立即打印" text of a print style: "×", "√打印话单", "√打印收据"; other values "×".
QString YytPrintStyleText(int style);

// One line's state as the billing box reports it.
struct TYytLineState {
    TYytLineKey Key;
    bool Busy = false;
    QString Number;  // dialled so far
    QDateTime Start; // invalid: not known
    qint64 ElapsedSeconds = 0;
};
// The texts of a row: idle, three empty texts; busy, the number, the start ("yyyy-MM-dd HH:mm:ss"; the time
// alone for a start without a date) and the elapsed time "HH:mm:ss" (hours beyond 99 kept whole).
QStringList YytLineTexts(const TYytLineState &state);

// The billing-box side of the monitor.
class TqvYytLineSource {
public:
    virtual ~TqvYytLineSource() = default;
    // Leaves the polling mode and watches the phones' lines; every state reaches `update` on the main thread.
    virtual void Start(const std::vector<TYytPhone> &phones, std::function<void(const TYytLineState &)> update) = 0;
    // Stops watching and returns to the polling mode; a second call does nothing.
    virtual void Stop() = 0;
};

using TYytLineSourceFactory = std::function<std::unique_ptr<TqvYytLineSource>()>;
// Installed by the billing-box side (empty: none).
void SetYytLineSourceFactory(TYytLineSourceFactory factory);
// A new source, or null when no billing box is installed.
std::unique_ptr<TqvYytLineSource> CreateYytLineSource();
