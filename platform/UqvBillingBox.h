#pragma once
// The billing-box device of the direct-dial edition: each line runs through a billing box (a box holds
// cards, a card holds eight lines) that meters its calls and keeps their records until they are read.
// IBillingBox is the device as the program calls it; every sequence is
//     SelectBox(box) → SelectCard(card − 1) → one or two block operations → Release()
// and every operation returns a status: 0 success, -1 the failure the program reports, any other value
// ends the sequence. Blocks are 32-bit integers (or bytes for the two prefix blocks), laid out as the
// capture side's billing-box units describe.
//
// Behind it:
//   TqvBillingBoxLibrary   the box maker's driver, a shared library loaded only from an absolute path of the
//                          settings, with one C entry point per operation (BillingBox_SelectBox …, below);
//   TqvSimulatedBillingBox a device whose state lies in files of a folder, for tests and demonstrations.
//
//     std::unique_ptr<IBillingBox> box = OpenBillingBox(libraryPath, simulationFolder, &why);
//     if (!box) show(why);                        // "no device" and why
//     if (box->SelectBox(1) == 0 && box->SelectCard(0) == 0) { TBoxRecordBlock r; while (box->ReadRecord(r) == 0) … }
//     box->Release();
#include <QByteArray>
#include <QLibrary>
#include <QString>
#include <array>
#include <memory>

inline constexpr int kBoxCardLines = 8;

using TBoxRecordBlock = std::array<qint32, 28>;                  // one stored call record
using TBoxLineWordBlock = std::array<qint32, 2 * kBoxCardLines>; // per line: line word, 31
using TBoxPickupDelayBlock = std::array<qint32, 3>;              // 200, 50, the pick-up delay
using TBoxClockBlock = std::array<qint32, 6>;                    // BCD year in century, month … second
using TBoxLineStateBlock = std::array<qint32, kBoxCardLines>;    // bit 0: busy
using TBoxDigitBlock = std::array<qint32, 32 * kBoxCardLines>;   // per line 32 digit words
using TBoxMeterBlock = std::array<qint32, 8 * kBoxCardLines>;    // per line 8 words
using TBoxCallBlock = std::array<qint32, 32 * kBoxCardLines>;    // per line a record-block layout

class IBillingBox {
public:
    virtual ~IBillingBox() = default;
    virtual int SelectBox(int box) = 0;
    virtual int Release() = 0;
    virtual int WriteRestrictedPrefixes(const QByteArray &block) = 0;
    virtual int WriteDialParams(const QByteArray &block) = 0;
    virtual int ReadLineWords(TBoxLineWordBlock &block) = 0;
    virtual int WriteLineWords(const TBoxLineWordBlock &block) = 0;
    virtual int WritePickupDelays(const TBoxPickupDelayBlock &block) = 0;
    virtual int ReadClock(TBoxClockBlock &block) = 0;
    virtual int WriteClock(const TBoxClockBlock &block) = 0;
    // The card's index within the box (card number − 1).
    virtual int SelectCard(int cardIndex) = 0;
    // 0 while a record was delivered.
    virtual int ReadRecord(TBoxRecordBlock &block) = 0;
    virtual int ReadLineStates(TBoxLineStateBlock &block) = 0;
    virtual int ReadDialledDigits(TBoxDigitBlock &block) = 0;
    virtual int ReadLineMeters(TBoxMeterBlock &block) = 0;
    virtual int ReadLineCalls(TBoxCallBlock &block) = 0;
    // What the device is, for the status lines ("计费箱驱动 /opt/…", "模拟计费箱 /…").
    virtual QString Describe() const = 0;
};

// The overrides of every operation of IBillingBox, declared in each device below.
#define VEXO_BILLING_BOX_OPERATIONS                                                                                    \
    int SelectBox(int box) override;                                                                                   \
    int Release() override;                                                                                            \
    int WriteRestrictedPrefixes(const QByteArray &block) override;                                                     \
    int WriteDialParams(const QByteArray &block) override;                                                             \
    int ReadLineWords(TBoxLineWordBlock &block) override;                                                              \
    int WriteLineWords(const TBoxLineWordBlock &block) override;                                                       \
    int WritePickupDelays(const TBoxPickupDelayBlock &block) override;                                                 \
    int ReadClock(TBoxClockBlock &block) override;                                                                     \
    int WriteClock(const TBoxClockBlock &block) override;                                                              \
    int SelectCard(int cardIndex) override;                                                                            \
    int ReadRecord(TBoxRecordBlock &block) override;                                                                   \
    int ReadLineStates(TBoxLineStateBlock &block) override;                                                            \
    int ReadDialledDigits(TBoxDigitBlock &block) override;                                                             \
    int ReadLineMeters(TBoxMeterBlock &block) override;                                                                \
    int ReadLineCalls(TBoxCallBlock &block) override;                                                                  \
    QString Describe() const override

// The driver library. Entry points (C linkage, each returns the status):
//   int BillingBox_SelectBox(int box);             int BillingBox_Release(void);
//   int BillingBox_SelectCard(int cardIndex);
//   int BillingBox_WriteRestrictedPrefixes(const unsigned char *block, int bytes);
//   int BillingBox_WriteDialParams(const unsigned char *block, int bytes);
//   int BillingBox_ReadLineWords(int *block, int count);      int BillingBox_WriteLineWords(const int *block, int
//   count); int BillingBox_WritePickupDelays(const int *block, int count); int BillingBox_ReadClock(int *block, int
//   count);          int BillingBox_WriteClock(const int *block, int count); int BillingBox_ReadRecord(int *block, int
//   count);         int BillingBox_ReadLineStates(int *block, int count); int BillingBox_ReadDialledDigits(int *block,
//   int count);  int BillingBox_ReadLineMeters(int *block, int count); int BillingBox_ReadLineCalls(int *block, int
//   count);
// `count` is the block's number of integers.
class TqvBillingBoxLibrary : public IBillingBox {
public:
    // Loads the library when the path is absolute; Loaded() tells, Error() why not.
    explicit TqvBillingBoxLibrary(const QString &libraryPath);
    ~TqvBillingBoxLibrary() override;
    bool Loaded() const { return m_loaded; }
    const QString &Error() const { return m_error; }

    VEXO_BILLING_BOX_OPERATIONS;

private:
    using IntFn = int (*)(int);
    using VoidFn = int (*)();
    using BytesFn = int (*)(const unsigned char *, int);
    using ReadFn = int (*)(int *, int);
    using WriteFn = int (*)(const int *, int);

    QLibrary m_lib;
    bool m_loaded = false;
    QString m_error;
    IntFn m_selectBox = nullptr, m_selectCard = nullptr;
    VoidFn m_release = nullptr;
    BytesFn m_writePrefixes = nullptr, m_writeDialParams = nullptr;
    ReadFn m_readLineWords = nullptr, m_readClock = nullptr, m_readRecord = nullptr, m_readLineStates = nullptr,
           m_readDigits = nullptr, m_readMeters = nullptr, m_readCalls = nullptr;
    WriteFn m_writeLineWords = nullptr, m_writePickupDelays = nullptr, m_writeClock = nullptr;
};

// A simulated device; its state lies in a folder:
//   box<N>/                     box N exists (SelectBox of another number answers -1)
//   box<N>/card<K>.json         card K (1-based) of box N: {"lineWords":[16], "pickupDelays":[3], "clock":[6],
//                               "restrictedPrefixes":"<hex>", "dialParams":"<hex>", "lineStates":[8],
//                               "digits":[256], "meters":[64], "calls":[256], "recordsRead":n,
//                               "status":{"<operation>":code}, "raise":{"<operation>":"text"}}
//                               (every key optional; "status" makes an operation answer that code without
//                               doing it, "raise" makes it raise an Exception with the text)
//   box<N>/card<K>.records      the card's stored records, one a line, 28 integers separated by blanks;
//                               ReadRecord delivers them in order (the count read is kept in the json)
//   calls.log                   every operation called, one a line: the operation, the box or card index
//                               of the two selections, the status ("SelectBox 1 0", "ReadRecord 0" …)
// Writes replace the json in one rename; records may be appended to the .records file while it runs.
class TqvSimulatedBillingBox : public IBillingBox {
public:
    explicit TqvSimulatedBillingBox(QString folder);
    ~TqvSimulatedBillingBox() override;

    VEXO_BILLING_BOX_OPERATIONS;

    const QString &Folder() const { return m_folder; }
    // The card file of box and card (1-based), for tests and demonstrations that set the state.
    QString CardFile(int box, int card) const;
    QString RecordsFile(int box, int card) const;

private:
    class TCard;
    // Runs an operation on the selected card: -1 without a selected card; the card's "status"/"raise"
    // first; `body` reads or changes the card (true: write it back).
    template <class F> int OnCard(const char *operation, F body);
    int Log(const char *operation, int status, int argument = -1);

    QString m_folder;
    int m_box = 0;  // selected box, 0: none
    int m_card = 0; // selected card (1-based), 0: none
};

// The device of the settings: the driver library when a path is set (only an absolute path is loaded), else
// the simulated device when a folder is set, else none. Null with `why` saying what is missing or wrong.
std::unique_ptr<IBillingBox> OpenBillingBox(const QString &libraryPath, const QString &simulationFolder, QString *why);
