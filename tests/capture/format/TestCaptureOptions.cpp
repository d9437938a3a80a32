/*
 * Checks the capture options that are kept in the registry under one key for each kind of option.
 * Most option objects load in their constructor, and changed fields reach the registry through
 * Save, so a test sets fields, saves and then reads through a new object. TqvDataRecvStyle differs
 * in that its Load has to be called. Out-of-range values are not handled alike: the raw-data sizes
 * are corrected by the time they are read back, while the PBX file options keep what was stored
 * until Validate is called.
 */
#include "capture/format/UqvDataRecvStyle.h"
#include "core/Uqvcommonfunc.h"
#include "tests/capture/format/FormatTestSupport.h"

using namespace formattest;

namespace {

// The last part of the key is the executable's base name, so programs with different names keep
// separate options.
QString OptKey(const char *name)
{
    return QStringLiteral("\\Software\\TesmoraSoft\\%1\\%2").arg(QLatin1String(name), GetExeBaseName());
}

TEST(CaptureOptions, KeysFollowTheExecutablesBaseName)
{
    EXPECT_EQ(CaptureOptKeyPath(QStringLiteral("RawDataOpt")), OptKey("RawDataOpt"));
    EXPECT_FALSE(GetExeBaseName().contains(QLatin1Char('.')));
}

TEST(CaptureOptions, AFreshMachineGivesTheDefaultsAndCreatesTheKeys)
{
    Folders f;
    TTcpServerRecvOpt server;
    TTcpClientRecvOpt client;
    TTcpClientFwdOpt forward;
    TRawDataSaveOpt raw;
    TqvHdSaveOpt files;
    TLptOpt lpt;
    TPbxHdFileOpt pbx;
    EXPECT_EQ(server.SrvPort, 5000);
    EXPECT_TRUE(client.Host.isEmpty());
    EXPECT_EQ(client.Port, 5000);
    EXPECT_EQ(forward.RemoteSrvPort, 5000);
    EXPECT_FALSE(forward.BForwardByTcp);
    EXPECT_EQ(raw.MaxSize, 20);
    EXPECT_EQ(raw.LeftSize, 10);
    EXPECT_FALSE(files.m_BSaveHd);
    EXPECT_EQ(lpt.PortBase, 888);
    EXPECT_EQ(lpt.Irql, 7);
    EXPECT_EQ(pbx.ReadInterval, 10);
    EXPECT_EQ(pbx.PbxHdFileType, 0);
    EXPECT_TRUE(pbx.HistoryFilePath.endsWith(QStringLiteral("/PbxHdFileRead.his")));
    TRegistry reg(HKEY_LOCAL_MACHINE);
    for (const char *name : {"SocketServerOpt", "TcpClientRecvOpt", "TcpClientFwdOpt", "RawDataOpt", "HdFileSaveOpt",
                             "LptDirectOpt", "PbxHdFileOpt"}) {
        EXPECT_TRUE(reg.KeyExists(OptKey(name))) << name;
        reg.OpenKey(OptKey(name), false);
        // The keys exist but hold no values: the defaults come from the objects, and loading does
        // not write them back.
        EXPECT_TRUE(reg.GetValueNames().isEmpty()) << name;
        reg.CloseKey();
    }
}

TEST(CaptureOptions, RoundTripThroughTheRegistry)
{
    Folders f;
    {
        TTcpClientFwdOpt forward;
        forward.RemoteSrvIp = QStringLiteral("192.168.0.20");
        forward.RemoteSrvPort = 6001;
        forward.BForwardByTcp = true;
        forward.Save();
        TTcpClientRecvOpt client;
        client.Host = QStringLiteral("pbx.local");
        client.Port = 2300;
        client.Save();
        TTcpServerRecvOpt server;
        server.SrvPort = 5100;
        server.Save();
        TqvHdSaveOpt files;
        files.m_BSaveHd = true;
        files.m_SaveFilePath = QStringLiteral("/var/hd");
        files.Save();
        TLptOpt lpt;
        lpt.PortBase = 0x278;
        lpt.Save();
        TPbxHdFileOpt pbx;
        pbx.PbxHdFilePath = QStringLiteral("/srv/bil");
        pbx.PbxHdFileType = 1;
        pbx.ReadInterval = 30;
        pbx.Save();
    }
    // Each check builds a new object that reads the registry, so no value can come from the
    // objects saved above.
    EXPECT_EQ(TTcpClientFwdOpt().RemoteSrvIp, QStringLiteral("192.168.0.20"));
    EXPECT_EQ(TTcpClientFwdOpt().RemoteSrvPort, 6001);
    EXPECT_TRUE(TTcpClientFwdOpt().BForwardByTcp);
    EXPECT_EQ(TTcpClientRecvOpt().Host, QStringLiteral("pbx.local"));
    EXPECT_EQ(TTcpClientRecvOpt().Port, 2300);
    EXPECT_EQ(TTcpServerRecvOpt().SrvPort, 5100);
    EXPECT_TRUE(TqvHdSaveOpt().m_BSaveHd);
    EXPECT_EQ(TqvHdSaveOpt().m_SaveFilePath, QStringLiteral("/var/hd"));
    EXPECT_EQ(TLptOpt().PortBase, 0x278);
    // Irql was not set before Save, so it comes back as its default.
    EXPECT_EQ(TLptOpt().Irql, 7);
    EXPECT_EQ(TPbxHdFileOpt().PbxHdFilePath, QStringLiteral("/srv/bil"));
    EXPECT_EQ(TPbxHdFileOpt().ReadInterval, 30);

    TRegistry reg(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(reg.OpenKey(OptKey("TcpClientFwdOpt"), false));
    // The flag is stored as the integer 1. The value's type is part of the stored format, because
    // these options do not convert when loading.
    EXPECT_EQ(reg.GetDataType(QStringLiteral("BForwardByTcp")), rdInteger);
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("BForwardByTcp")), 1);
    EXPECT_EQ(reg.GetDataType(QStringLiteral("RemoteSrvIp")), rdString);
}

TEST(CaptureOptions, RawDataKeepsLessThanItsCap)
{
    Folders f;
    struct Case {
        int max, left, stored;
    };
    // A LeftSize that is negative or not below MaxSize is replaced by half of MaxSize in whole
    // numbers: 20 with 25, 20 or -1 gives 10, and 1 with 1 gives 0. The pair 20 and 5 is in range
    // and stays.
    for (const Case &c : {Case{20, 25, 10}, Case{20, 20, 10}, Case{1, 1, 0}, Case{20, -1, 10}, Case{20, 5, 5}}) {
        TRawDataSaveOpt raw;
        raw.MaxSize = c.max;
        raw.LeftSize = c.left;
        raw.Save();
        EXPECT_EQ(TRawDataSaveOpt().LeftSize, c.stored) << c.max << " " << c.left;
        EXPECT_EQ(TRawDataSaveOpt().MaxSize, c.max);
    }
}

TEST(CaptureOptions, RecordFileFolder)
{
    Folders f;
    TqvHdSaveOpt files;
    files.EnsureFolder(); // saving off: unchanged
    EXPECT_TRUE(files.m_SaveFilePath.isEmpty());
    files.m_BSaveHd = true;
    // A folder name of blanks counts as not set, so the program folder takes its place.
    files.m_SaveFilePath = QStringLiteral("  ");
    files.EnsureFolder();
    EXPECT_EQ(files.m_SaveFilePath, f.ProgramFolder());
    QTemporaryDir dir;
    // None of the three levels exists yet, so EnsureFolder has to create the parents as well.
    files.m_SaveFilePath = dir.filePath(QStringLiteral("a/b/c"));
    files.EnsureFolder();
    EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral("a/b/c"))).isDir());
}

TEST(CaptureOptions, PbxFileOptionsAreCorrected)
{
    Folders f;
    // Both values are out of range: there are two file types, 0 and 1, and the interval has to lie
    // between 1 and 60.
    WriteInts({{"PbxHdFileType", 5}, {"ReadInterval", 0}}, OptKey("PbxHdFileOpt"));
    TPbxHdFileOpt pbx;
    EXPECT_EQ(pbx.PbxHdFileType, 5); // as stored
    // The constructor passes on what is stored, so code that needs values in range calls Validate
    // first. An unknown type falls back to 0, while the interval moves to the nearer limit: 0
    // becomes 1 and 90 becomes 60.
    pbx.Validate();
    EXPECT_EQ(pbx.PbxHdFileType, 0);
    EXPECT_EQ(pbx.ReadInterval, 1);
    pbx.ReadInterval = 90;
    pbx.Validate();
    EXPECT_EQ(pbx.ReadInterval, 60);
    QStringList names;
    ListPbxHdFileTypeNames(names);
    ASSERT_EQ(names.size(), 2);
    EXPECT_EQ(names[1], QStringLiteral("通利9000二进制话单文件， *.dat文件"));
    EXPECT_EQ(PbxHdFileTypeNameOf(0), QStringLiteral("华为C&C08二进制话单文件(118字节)，*.bil文件"));
    EXPECT_TRUE(PbxHdFileTypeNameOf(2).isEmpty());
}

TEST(CaptureOptions, WrongValueTypeRaisesWhenLoading)
{
    Folders f;
    TRegistry reg(HKEY_LOCAL_MACHINE);
    reg.OpenKey(OptKey("SocketServerOpt"), true);
    // The text 5000 reads like a valid port, but it is neither converted nor replaced by the
    // default; the constructor raises.
    reg.WriteString(QStringLiteral("SrvPort"), QStringLiteral("5000"));
    reg.CloseKey();
    EXPECT_THROW(TTcpServerRecvOpt server, ERegistryException);
}

TEST(CaptureOptions, ReceiveStyle)
{
    Folders f;
    TqvDataRecvStyle style;
    EXPECT_EQ(style.m_RecvStyleId, 0);
    EXPECT_EQ(style.m_StyleDesc, QStringLiteral("通过RS232串口接收话单"));
    // With nothing stored, Load keeps the style the object started with.
    style.Load();
    EXPECT_EQ(style.m_RecvStyleId, 0);
    style.m_RecvStyleId = rsTcpClient;
    // The id and its description are separate fields, so whoever changes one has to set the other.
    style.m_StyleDesc = RecvStyleNameOf(rsTcpClient);
    style.Save();
    TqvDataRecvStyle loaded;
    loaded.Load();
    EXPECT_EQ(loaded.m_RecvStyleId, 3);
    EXPECT_EQ(loaded.m_StyleDesc, QStringLiteral("作为TCP/IP客户端接收话单"));

    TqvStringList<TqvDataRecvStyle> list;
    FillRecvStyleList(list);
    // The second call must not append: the list still has five entries, and the index of an entry
    // equals its style id.
    FillRecvStyleList(list);
    ASSERT_EQ(list.Count(), 5);
    EXPECT_EQ(list.Objects(4)->m_RecvStyleId, 4);
    EXPECT_EQ(list.Strings(4), QStringLiteral("读取交换机端生成的文件话单"));
    EXPECT_EQ(list.IndexOf(QStringLiteral("通过LPT并口直连接收话单")), 1);
    EXPECT_TRUE(RecvStyleNameOf(5).isEmpty());
}

TEST(CaptureOptions, DriverImagePath)
{
    Folders f;
    TLptOpt lpt;
    lpt.SetDriverImagePath(QStringLiteral("/opt/lptio.sys"));
    TRegistry reg(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\System\\CurrentControlSet\\Services\\LPTIO"), false));
    // The path is stored behind the prefix that Windows uses for full paths in a driver's
    // ImagePath; the path itself is unchanged.
    EXPECT_EQ(reg.ReadString(QStringLiteral("ImagePath")), QStringLiteral("\\??\\/opt/lptio.sys"));
}

} // namespace
