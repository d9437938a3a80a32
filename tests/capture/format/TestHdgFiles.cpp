/*
 * Checks that a call record format survives an export to an HDG file and the import back, and that
 * a spoiled or unreadable file changes nothing. SaveExportedFormat builds the state to export in
 * the registry and in pbx.xml; SaveOtherFormat then replaces the current format, so that what
 * reappears must come from the file. The parameterised test restores a good file under a work key,
 * damages one thing there, saves it as a new file and expects the import error to name the damage.
 * Registry and pbx.xml are shared by these steps, so their order matters.
 */
#include "capture/format/UhdgsOfPos.h"
#include "capture/format/UhdgsOfSep.h"
#include "tests/capture/format/FormatTestSupport.h"

#include <functional>

using namespace formattest;

namespace {

// The leading backslash makes the path start at the root key, whatever key is open at the time.
const QString kWorkKey = QStringLiteral("\\SoftWare\\Test\\Work");

// A fixed-position format with call types, call rights and receive-port settings, saved as the current one.
void SaveExportedFormat()
{
    ThdgsOfPos pos;
    pos.MachineName = QStringLiteral("Exported");
    pos.zjFrom = 1;
    pos.zjTo = 4;
    pos.bjFrom = 6;
    pos.bjTo = 20;
    pos.infoIdFrom = 22;
    pos.infoIdTo = 22;
    pos.thMiaoFrom = 24;
    pos.thMiaoTo = 27;
    TCallTypeItem in;
    in.strCallTypeId = QStringLiteral("I");
    in.callType = 1;
    in.BCount = false;
    in.strMemo = QStringLiteral("来话");
    pos.CallTypes().Add(in);
    // The call types must be in pbx.xml under the machine name before SaveToRegistry runs, because
    // that call writes the rows of the file and not the list in memory.
    ASSERT_TRUE(pos.CallTypes().SaveToXml(QStringLiteral("Exported")));
    TCallRightItem right;
    right.CallRight = 3;
    right.strMemo = QStringLiteral("国际");
    pos.CallRights().Add(right);
    ASSERT_TRUE(pos.CallRights().SaveToXml(QStringLiteral("Exported")));
    // A failed ASSERT leaves only this helper; the test that called it goes on, so look at the
    // first failure in the output.
    ASSERT_TRUE(pos.SaveToRegistry()) << pos.LastErrorText().toStdString();
    TRegistry reg(HKEY_LOCAL_MACHINE);
    // The true creates the key when it is absent. These values are written directly, not through
    // the format object.
    reg.OpenKey(FormatKey() + QStringLiteral("\\SerialComm\\vexo"), true);
    reg.WriteInteger(QStringLiteral("ComPort"), 3);
    reg.WriteInteger(QStringLiteral("BaudRate"), 19200);
    reg.WriteInteger(QStringLiteral("ParityStyleId"), 9); // corrected when loaded, accepted here
}

// A second, different current format.
void SaveOtherFormat()
{
    ThdgsOfSep sep;
    sep.MachineName = QStringLiteral("Other");
    sep.zjIndex = 3;
    ASSERT_TRUE(sep.SaveToRegistry());
    TRegistry reg(HKEY_LOCAL_MACHINE);
    // Without this the baud rate of the exported format would still be in place, and finding it
    // after the import would prove nothing.
    reg.DeleteKey(FormatKey() + QStringLiteral("\\SerialComm"));
}

QStringList TesmoraKeys()
{
    // The list shows the direct subkeys of the program's key, so a temporary key left behind by an
    // import appears as an extra name.
    TRegistry reg(HKEY_LOCAL_MACHINE);
    reg.OpenKey(QStringLiteral("\\SoftWare\\TesmoraSoft"), false);
    return reg.GetKeyNames();
}

TEST(HdgFile, ExportAndImportRestoreTheWholeFormatKey)
{
    Folders f;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Exported.HDG"));
    SaveExportedFormat();
    {
        // The new object loads the format just saved, so the export starts from the stored state.
        ThdgsOfPos pos;
        ASSERT_TRUE(pos.SaveToHdgFile(file)) << pos.LastErrorText().toStdString();
        EXPECT_FALSE(pos.SaveToHdgFile(file)); // an existing file is not replaced
        EXPECT_TRUE(pos.LastErrorText().startsWith(QStringLiteral("Failed to call RegSaveKey():\r\n")));
        // Folders missing from the path are not created; the export fails instead.
        EXPECT_FALSE(pos.SaveToHdgFile(dir.filePath(QStringLiteral("no/such/folder/x.HDG"))));
    }
    SaveOtherFormat();
    // Only the call types are removed from pbx.xml, and their later return must be the work of the
    // import.
    TPBXCallType().DeleteFromXml(QStringLiteral("Exported"));

    // The object in use is a separator format without an information id: the restored format decides.
    ThdgsOfSep current;
    ASSERT_TRUE(current.LoadFromHdgFile(file)) << current.LastErrorText().toStdString();
    EXPECT_EQ(current.MachineName, QStringLiteral("Exported"));
    EXPECT_EQ(current.HdFieldExtractStyle, hesByPosition);

    // A new object reads the registry, so these checks see what the import stored and not what the
    // importing object remembers.
    ThdgsOfPos restored;
    EXPECT_EQ(restored.zjTo, 4);
    EXPECT_EQ(restored.infoIdFrom, 22);
    // This has to be an ASSERT: with an empty list the GetItem(0) below would have nothing to
    // point to.
    ASSERT_EQ(restored.CallTypes().Count(), 1);
    EXPECT_EQ(restored.CallTypes().GetItem(0)->strMemo, QStringLiteral("来话"));
    TRegistry reg(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(reg.OpenKey(FormatKey() + QStringLiteral("\\SerialComm\\vexo"), false));
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("BaudRate")), 19200);
    EXPECT_FALSE(reg.ValueExists(QStringLiteral("zjIndex"))); // the other format's values are gone

    TPBXCallType types;
    types.LoadFromXml(QStringLiteral("Exported"));
    EXPECT_EQ(types.Count(), 1);
    TPBXCallRight rights;
    // The name was saved as Exported, so the lookup must ignore case.
    rights.LoadFromXml(QStringLiteral("exported"));
    // The rights were never deleted from pbx.xml. A count of 1 therefore also shows that the
    // import does not add them a second time.
    EXPECT_EQ(rights.Count(), 1);
    EXPECT_EQ(TesmoraKeys(), QStringList({"HuaDanGeShi"})); // no scratch key left
}

// One kind of damage. problemPart must occur in the error text, which ties the refusal to this
// damage and not to some other fault in the file.
struct HostileCase {
    const char *name;
    std::function<void(TRegistry &)> spoil; // called with the work key open
    const char *problemPart;
};

class HdgFileHostile : public ::testing::TestWithParam<HostileCase> {};

TEST_P(HdgFileHostile, IsRefusedAndTheCurrentFormatStays)
{
    const HostileCase &c = GetParam();
    Folders f;
    QTemporaryDir dir;
    SaveExportedFormat();
    const QString good = dir.filePath(QStringLiteral("good.HDG"));
    // The temporary object loads the format saved above and exports it unchanged.
    ASSERT_TRUE(ThdgsOfPos().SaveToHdgFile(good));

    // A spoiled copy of the good file.
    TRegistry reg(HKEY_LOCAL_MACHINE);
    // The good file is unpacked under a key of its own, so the damage never touches the current
    // format.
    ASSERT_TRUE(reg.RestoreKey(kWorkKey, good));
    ASSERT_TRUE(reg.OpenKey(kWorkKey, false));
    c.spoil(reg);
    // Some spoil functions move on to a subkey and leave it open. Closing it here ends that before
    // the work key is saved and deleted by its full path.
    reg.CloseKey();
    const QString hostile = dir.filePath(QStringLiteral("hostile.HDG"));
    ASSERT_TRUE(reg.SaveKey(kWorkKey, hostile));
    // Deletes the parent of the work key, so the unpacked copy is gone before the import starts.
    reg.DeleteKey(QStringLiteral("\\SoftWare\\Test"));

    // The current format now differs from the file in name and style, so even a partly applied
    // import would be noticed.
    SaveOtherFormat();
    // Keeps the whole content: a refused import may not change one byte of pbx.xml.
    const QByteArray xmlBefore = ReadFile(f.DataPath() + QStringLiteral("pbx.xml"));
    ThdgsOfSep current;
    EXPECT_FALSE(current.LoadFromHdgFile(hostile));
    EXPECT_TRUE(current.LastErrorText().contains(QString::fromUtf8(c.problemPart)))
        << current.LastErrorText().toStdString();
    EXPECT_TRUE(current.LastErrorText().contains(QStringLiteral("当前话单格式未作改动")));

    // The new object checks the registry, while current below checks that the object which tried
    // the import also shows the old format.
    ThdgsOfSep after;
    EXPECT_EQ(after.MachineName, QStringLiteral("Other"));
    EXPECT_EQ(after.zjIndex, 3);
    EXPECT_EQ(current.MachineName, QStringLiteral("Other"));
    EXPECT_EQ(ReadFile(f.DataPath() + QStringLiteral("pbx.xml")), xmlBefore);
    EXPECT_EQ(TesmoraKeys(), QStringList({"HuaDanGeShi"}));
}

// Each case spoils a single thing in an otherwise good export. The last lambda turns the case
// names into test names, so they must be unique and made of characters GoogleTest accepts there,
// such as letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, HdgFileHostile,
    ::testing::Values(
        HostileCase{"unknownValue", [](TRegistry &r) { r.WriteString("Evil", "rm -rf /"); }, "Evil"},
        HostileCase{"wrongType", [](TRegistry &r) { r.WriteString("HuanHang", "10"); }, "HuanHang"},
        HostileCase{"negativeColumn", [](TRegistry &r) { r.WriteInteger("zjFrom", -1); }, "zjFrom"},
        HostileCase{"hugeColumn", [](TRegistry &r) { r.WriteInteger("bjTo", 100000); }, "bjTo"},
        HostileCase{"badStyle", [](TRegistry &r) { r.WriteInteger("HdFieldExtractStyle", 5); }, "HdFieldExtractStyle"},
        HostileCase{"badBool", [](TRegistry &r) { r.WriteInteger("BContainZH", 7); }, "BContainZH"},
        HostileCase{"lineEnd", [](TRegistry &r) { r.WriteInteger("HuanHang", 300); }, "HuanHang"},
        HostileCase{"controlInCommand", [](TRegistry &r) { r.WriteString("cmdLockPhoneFormat", "L\r\nX"); },
                    "cmdLockPhoneFormat"},
        HostileCase{"noName", [](TRegistry &r) { r.DeleteValue("MachineName"); }, "MachineName"},
        HostileCase{"bracketName", [](TRegistry &r) { r.WriteString("MachineName", "a]b"); }, "MachineName"},
        HostileCase{"missingColumn", [](TRegistry &r) { r.DeleteValue("zjFrom"); }, "zjFrom"},
        HostileCase{"extraKey", [](TRegistry &r) { r.CreateKey("Run"); }, "Run"},
        HostileCase{"badCallKind",
                    [](TRegistry &r) {
                        // The path is relative to the open work key. SaveExportedFormat adds a
                        // single call type, so its entry is number 0, and the write that follows
                        // lands in that entry.
                        r.OpenKey("CallType\\0", false);
                        r.WriteInteger("callType", 9);
                    },
                    "callType"},
        HostileCase{"badItemName", [](TRegistry &r) { r.CreateKey("CallType\\x1"); }, "x1"},
        HostileCase{"callTypeWithoutFlag",
                    [](TRegistry &r) {
                        r.OpenKey("CallType\\0", false);
                        r.DeleteValue("BCount");
                    },
                    "BCount"},
        HostileCase{"deepKey", [](TRegistry &r) { r.CreateKey("CallRight\\0\\deeper"); }, "CallRight"},
        HostileCase{"serialValue",
                    [](TRegistry &r) {
                        // The values under this key do not belong to the format object, yet the
                        // import has to check their range as well.
                        r.OpenKey("SerialComm\\vexo", false);
                        r.WriteInteger("ByteSize", 99);
                    },
                    "ByteSize"},
        HostileCase{"binaryValue", [](TRegistry &r) { r.WriteBinaryData("zjTo", QByteArray(4, '\1')); }, "zjTo"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(HdgFile, UnreadableFilesAreRefused)
{
    Folders f;
    QTemporaryDir dir;
    SaveOtherFormat();
    const QString garbage = dir.filePath(QStringLiteral("garbage.HDG"));
    // A Windows registry hive file begins with regf, so this file passes a look at the first four
    // bytes and has nothing valid behind them.
    WriteFile(garbage, QByteArray("regf") + QByteArray(5000, '\xff'));
    const QString empty = dir.filePath(QStringLiteral("empty.HDG"));
    WriteFile(empty, QByteArray());
    const QString huge = dir.filePath(QStringLiteral("huge.HDG"));
    WriteFile(huge, QByteArray(5 * 1024 * 1024, 'x'));
    // The last name is never written, so a missing file goes through the same checks as the
    // damaged ones.
    for (const QString &file : {garbage, empty, huge, dir.filePath(QStringLiteral("missing.HDG"))}) {
        ThdgsOfSep current;
        EXPECT_FALSE(current.LoadFromHdgFile(file)) << file.toStdString();
        EXPECT_FALSE(current.LastErrorText().isEmpty());
        // Checked after every file with a new object, so a changed format is noticed at the file
        // that caused it.
        EXPECT_EQ(ThdgsOfSep().MachineName, QStringLiteral("Other"));
    }
    EXPECT_EQ(TesmoraKeys(), QStringList({"HuaDanGeShi"}));
}

} // namespace
