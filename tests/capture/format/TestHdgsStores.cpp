/*
 * Tests how a call record format is kept in three places: the registry key of the current format,
 * the library file hdgeshi with a section for each format, and pbx.xml with the call types.
 * Constructing a format object loads the current format, so the tests write the key first and then
 * make a new object to see what was stored. When saving or applying a format fails, the current
 * format must stay as it was. The last tests cover the choice of the object by style and the first
 * filling of the data folder.
 */
#include "capture/format/UHdLineParser.h"
#include "capture/format/UhdgsOfPos.h"
#include "capture/format/UhdgsOfSep.h"
#include "platform/UqvIniFile.h"
#include "tests/capture/format/FormatTestSupport.h"

using namespace formattest;

namespace {

QString Library(const Folders &f)
{
    return f.DataPath() + QStringLiteral("hdgeshi");
}

// A complete fixed-position format saved as the current one.
void SaveSimplePos(const QString &name)
{
    ThdgsOfPos pos;
    pos.MachineName = name;
    // The format announces a start but no end, and the duration has only a seconds column. The
    // columns not named here keep the values they had when the object was constructed.
    pos.BContainHDQSSJ = true;
    pos.BContainHDZZSJ = false;
    pos.zjFrom = 1;
    pos.zjTo = 4;
    pos.bjFrom = 6;
    pos.bjTo = 20;
    pos.infoIdFrom = 22;
    pos.infoIdTo = 22;
    pos.thMiaoFrom = 24;
    pos.thMiaoTo = 27;
    pos.CmdOpt.cmdBeginSendHd = QStringLiteral("0x02");
    pos.CmdOpt.cmdLockPhoneFormat = QStringLiteral("L PortNum");
    ASSERT_TRUE(pos.SaveToRegistry()) << pos.LastErrorText().toStdString();
}

TEST(FormatStore, EmptyKeyGivesTheDefaults)
{
    Folders f;
    ThdgsBase base;
    EXPECT_TRUE(base.MachineName.isEmpty());
    EXPECT_EQ(base.HuanHang, 10);
    EXPECT_EQ(base.HdFieldExtractStyle, 0);
    EXPECT_TRUE(base.BContainHDQSSJ);
    EXPECT_FALSE(base.BContainHDZZSJ);
    EXPECT_FALSE(base.BContainZH);
    EXPECT_EQ(base.CmdOpt.cmdSendStyle, 0);
    EXPECT_EQ(base.CmdAvailable, 0u);
    EXPECT_EQ(base.DataPath, f.DataPath());
    // Constructing the object is enough to create the data folder and, as checked below, the
    // registry key; no save is needed.
    EXPECT_TRUE(QFileInfo(f.DataPath()).isDir());
    TRegistry reg(HKEY_LOCAL_MACHINE);
    EXPECT_TRUE(reg.KeyExists(FormatKey()));
}

TEST(FormatStore, LineEndZeroReadsAsLineFeed)
{
    Folders f;
    WriteInts({{"HuanHang", 0}});
    EXPECT_EQ(ThdgsBase().HuanHang, 10);
    // A stored 13 comes back unchanged, so only the 0 above is turned into 10.
    WriteInts({{"HuanHang", 13}});
    EXPECT_EQ(ThdgsBase().HuanHang, 13);
}

TEST(FormatStore, ReloadKeepsSomeCommandsAndClearsOthers)
{
    Folders f;
    ThdgsBase base;
    base.CmdOpt.cmdBeginSendHd = QStringLiteral("0x01");
    base.CmdOpt.cmdLockPhoneFormat = QStringLiteral("L PortNum");
    base.CmdOpt.chrInterval = 20;
    base.LoadFromRegistry(); // the key holds none of them
    // A reload over a key without these values is not a reset. The begin command and the character
    // interval survive, while the lock command is emptied, so code that needs plain defaults must
    // start from a new object.
    EXPECT_EQ(base.CmdOpt.cmdBeginSendHd, QStringLiteral("0x01"));
    EXPECT_EQ(base.CmdOpt.chrInterval, 20);
    EXPECT_TRUE(base.CmdOpt.cmdLockPhoneFormat.isEmpty());
}

TEST(FormatStore, SavingWithoutANameUsesTheDefaultNameAndCommandsSetTheAvailableSet)
{
    Folders f;
    ThdgsBase base;
    base.CmdOpt.cmdWakeCallFormat = QStringLiteral("W PhoneNum HH MM");
    // A command of blanks counts as no command, which is why hcLockPhone is not available below.
    base.CmdOpt.cmdLockPhoneFormat = QStringLiteral("  ");
    ASSERT_TRUE(base.SaveToRegistry());
    // The default name is also put into the object that was saved, not only into the registry.
    EXPECT_EQ(base.MachineName, QStringLiteral("话单格式设置"));
    EXPECT_TRUE(base.HasCmd(hcWakeCall));
    EXPECT_FALSE(base.HasCmd(hcLockPhone));
    ThdgsBase reloaded;
    EXPECT_EQ(reloaded.MachineName, QStringLiteral("话单格式设置"));
    // CmdAvailable has one bit per command, at the position given by the command's number.
    // Comparing the whole value shows that no other bit is set.
    EXPECT_EQ(reloaded.CmdAvailable, 1u << hcWakeCall);
}

TEST(FormatStore, WrongValueTypeRaisesFromTheConstructor)
{
    Folders f;
    TRegistry reg(HKEY_LOCAL_MACHINE);
    reg.OpenKey(FormatKey(), true);
    reg.WriteString(QStringLiteral("HuanHang"), QStringLiteral("ten"));
    // The object is declared inside the macro because the constructor itself does the loading.
    // Code that creates a format must be ready for this exception.
    EXPECT_THROW(ThdgsBase base, ERegistryException);
}

TEST(FormatStore, PositionFormatNeedsItsColumnsOnceSaved)
{
    Folders f;
    {
        ThdgsOfPos fresh; // a key that never held a format
        EXPECT_EQ(fresh.zjTo, 0);
        EXPECT_EQ(fresh.HdFieldExtractStyle, hesByPosition);
    }
    // Only two of the columns are written. Together with the name added below the key looks like a
    // saved format that is incomplete.
    WriteInts({{"zjFrom", 1}, {"zjTo", 4}});
    TRegistry reg(HKEY_LOCAL_MACHINE);
    reg.OpenKey(FormatKey(), true);
    reg.WriteString(QStringLiteral("MachineName"), QStringLiteral("P"));
    EXPECT_THROW(ThdgsOfPos pos, ERegistryException);
    // The name has to go before SaveSimplePos, which constructs a ThdgsOfPos itself and would
    // otherwise fail with the same exception.
    reg.DeleteValue(QStringLiteral("MachineName"));
    SaveSimplePos(QStringLiteral("P"));
    ThdgsOfPos pos;
    EXPECT_EQ(pos.bjTo, 20);
    // Values SaveSimplePos did not set come back as neutral ones: 1 for the multiplier, 0 for a
    // column.
    EXPECT_EQ(pos.thMiaoMultiply, 1);
    EXPECT_EQ(pos.qsNianFrom, 0);
}

TEST(FormatStore, SavingWritesTheCallTypesOfTheFileNotOfMemory)
{
    Folders f;
    ThdgsOfSep sep;
    sep.MachineName = QStringLiteral("CSV");
    sep.infoIdIndex = 5;
    TCallTypeItem item;
    item.strCallTypeId = QStringLiteral("I");
    item.callType = 1;
    item.BCount = false;
    sep.CallTypes().Add(item);
    ASSERT_TRUE(sep.SaveToRegistry());
    TRegistry reg(HKEY_LOCAL_MACHINE);
    // The save succeeds although the list in memory holds an item. That item is not written,
    // because pbx.xml has no rows for CSV yet.
    EXPECT_FALSE(reg.KeyExists(FormatKey() + QStringLiteral("\\CallType")));
    EXPECT_EQ(ThdgsOfSep().CallTypes().Count(), 0); // no rows in pbx.xml yet

    // The item is added a second time, now to be written to pbx.xml before the save. The single
    // entry after the reload shows that the first one did not survive beside it.
    sep.CallTypes().Add(item);
    ASSERT_TRUE(sep.CallTypes().SaveToXml(QStringLiteral("CSV")));
    ASSERT_TRUE(sep.SaveToRegistry());
    ThdgsOfSep reloaded;
    ASSERT_EQ(reloaded.CallTypes().Count(), 1);
    EXPECT_EQ(reloaded.CallTypes().GetItem(0)->strCallTypeId, QStringLiteral("I"));
    // The separator is never set in this test, so the comma is the default.
    EXPECT_EQ(reloaded.FieldSeparator, QStringLiteral(","));
    EXPECT_EQ(reloaded.infoIdIndex, 5);
}

TEST(FormatStore, DamagedPbxXmlLeavesTheCurrentFormat)
{
    Folders f;
    SaveSimplePos(QStringLiteral("Current"));
    // The XML breaks off with both elements open, so it cannot be read as a complete document.
    WriteFile(f.DataPath() + QStringLiteral("pbx.xml"), "<PBXINFO><PbxCallType>");
    ThdgsOfPos pos;
    pos.MachineName = QStringLiteral("Other");
    pos.zjTo = 9;
    // Saving needs the call types from pbx.xml. As these cannot be read, the save must fail
    // without leaving the new name or column in the registry.
    EXPECT_FALSE(pos.SaveToRegistry());
    EXPECT_TRUE(pos.LastErrorText().contains(QStringLiteral("pbx.xml"))) << pos.LastErrorText().toStdString();
    ThdgsOfPos current;
    EXPECT_EQ(current.MachineName, QStringLiteral("Current"));
    EXPECT_EQ(current.zjTo, 4);
}

TEST(FormatStore, LibraryRoundTripOfBothStyles)
{
    Folders f;
    ThdgsOfPos pos;
    pos.MachineName = QStringLiteral("Pos");
    pos.BContainHDZZSJ = true;
    pos.BContainZH = true;
    pos.zjFrom = 3;
    pos.zjTo = 6;
    // Only one end of this range and of the next is set. The library has to return both as they
    // are, without completing or refusing them.
    pos.qsShiFrom = 10;
    pos.zzMiaoTo = 44;
    pos.thMiaoMultiply = 6; // not written: both times are carried
    pos.ZhOption.zhDirectByPos = true;
    // Angle brackets and the number sign must come back unchanged from the library file.
    pos.ZhOption.strZhInfoId = QStringLiteral("<ext>#");
    pos.CmdOpt.cmdSendStyle = cssText;
    ASSERT_TRUE(pos.SaveToLibrary(QStringLiteral("Pos")));
    // A name of blanks is refused as a section name.
    EXPECT_FALSE(pos.SaveToLibrary(QStringLiteral("  ")));

    ThdgsOfSep sep;
    sep.MachineName = QStringLiteral("Sep");
    sep.FieldSeparator = QStringLiteral(";;");
    sep.durationIndex = 4;
    sep.durationFmtId = 2;
    ASSERT_TRUE(sep.SaveToLibrary(QStringLiteral("Sep")));

    ThdgsOfPos pos2;
    // The section was saved as Pos, so the lookup ignores case. The name in the object is the
    // stored one and not the spelling used here.
    ASSERT_TRUE(pos2.LoadFromLibrary(QStringLiteral("pos")));
    EXPECT_EQ(pos2.MachineName, QStringLiteral("Pos"));
    EXPECT_TRUE(pos2.BContainHDZZSJ);
    EXPECT_EQ(pos2.zjTo, 6);
    EXPECT_EQ(pos2.qsShiFrom, 10);
    EXPECT_EQ(pos2.zzMiaoTo, 44);
    // The saved object had 6, but that value was left out of the section, so the loaded object
    // ends up with 1.
    EXPECT_EQ(pos2.thMiaoMultiply, 1);
    EXPECT_TRUE(pos2.ZhOption.zhDirectByPos);
    EXPECT_EQ(pos2.ZhOption.strZhInfoId, QStringLiteral("<ext>#"));
    EXPECT_EQ(pos2.CmdOpt.cmdSendStyle, cssText);

    ThdgsOfSep sep2;
    ASSERT_TRUE(sep2.LoadFromLibrary(QStringLiteral("Sep")));
    EXPECT_EQ(sep2.FieldSeparator, QStringLiteral(";;"));
    EXPECT_EQ(sep2.durationIndex, 4);
    EXPECT_EQ(sep2.durationFmtId, 2);
    EXPECT_FALSE(sep2.LoadFromLibrary(QString()));
}

TEST(FormatStore, ApplyLibraryFormatMakesItCurrent)
{
    Folders f;
    ThdgsOfSep sep;
    sep.MachineName = QStringLiteral("Lib");
    sep.zjIndex = 2;
    sep.CmdOpt.cmdCallRightFormat = QStringLiteral("R PortNum CallRight");
    ASSERT_TRUE(sep.SaveToLibrary(QStringLiteral("Lib")));

    ThdgsOfSep current;
    // A blank name is refused, and the same object can still apply a real format afterwards.
    EXPECT_FALSE(current.ApplyLibraryFormat(QStringLiteral("   ")));
    ASSERT_TRUE(current.ApplyLibraryFormat(QStringLiteral("Lib"))) << current.LastErrorText().toStdString();
    // The applied object must know its commands at once, without being constructed again.
    EXPECT_TRUE(current.HasCmd(hcCallRight));
    // A new object shows that applying wrote the format to the registry and did not just fill
    // current.
    ThdgsOfSep reloaded;
    EXPECT_EQ(reloaded.MachineName, QStringLiteral("Lib"));
    EXPECT_EQ(reloaded.zjIndex, 2);
    EXPECT_EQ(reloaded.HdFieldExtractStyle, hesBySeparator);
}

TEST(FormatStore, ABadLibraryFormatLeavesTheCurrentOne)
{
    Folders f;
    SaveSimplePos(QStringLiteral("Current"));
    TIniFile ini(Library(f));
    // Each section has a name and one unusable value: a line end of 999, a column of -5 or a style
    // of 7. The loop adds a section that does not exist.
    ini.WriteString(QStringLiteral("Broken"), QStringLiteral("MachineName"), QStringLiteral("Broken"));
    ini.WriteInteger(QStringLiteral("Broken"), QStringLiteral("HuanHang"), 999);
    ini.WriteString(QStringLiteral("Negative"), QStringLiteral("MachineName"), QStringLiteral("Negative"));
    ini.WriteInteger(QStringLiteral("Negative"), QStringLiteral("zjFrom"), -5);
    ini.WriteString(QStringLiteral("Style"), QStringLiteral("MachineName"), QStringLiteral("Style"));
    ini.WriteInteger(QStringLiteral("Style"), QStringLiteral("HdFieldExtractStyle"), 7);

    for (const char *section : {"Broken", "Negative", "Style", "Missing"}) {
        ThdgsOfPos pos;
        EXPECT_FALSE(pos.ApplyLibraryFormat(QLatin1String(section))) << section;
        EXPECT_TRUE(pos.LastErrorText().contains(QStringLiteral("当前话单格式未作改动"))) << section;
        EXPECT_EQ(pos.MachineName, QStringLiteral("Current")) << section; // reloaded
        // The check above looks at the object that failed; this one reads the registry again.
        ThdgsOfPos current;
        EXPECT_EQ(current.MachineName, QStringLiteral("Current"));
        EXPECT_EQ(current.zjTo, 4);
    }

    // A library whose pbx.xml is damaged cannot be applied either.
    ThdgsOfPos good;
    // The library format itself is sound and is saved before pbx.xml is damaged, so the refusal
    // must come from the damaged file.
    good.MachineName = QStringLiteral("Good");
    ASSERT_TRUE(good.SaveToLibrary(QStringLiteral("Good")));
    WriteFile(f.DataPath() + QStringLiteral("pbx.xml"), "<<<");
    ThdgsOfPos pos;
    EXPECT_FALSE(pos.ApplyLibraryFormat(QStringLiteral("Good")));
    EXPECT_EQ(ThdgsOfPos().MachineName, QStringLiteral("Current"));
}

TEST(FormatStore, AssignCopiesTheCommonPartOnly)
{
    Folders f;
    ThdgsOfPos a;
    a.MachineName = QStringLiteral("A");
    a.HuanHang = 13;
    a.zjTo = 7;
    a.CmdOpt.cmdInterval = 40;
    TCallTypeItem item;
    item.strCallTypeId = QStringLiteral("9");
    a.CallTypes().Add(item);
    ThdgsOfPos b;
    b.Assign(a);
    // Assigning the object to itself must not empty its list of call types; the count below would
    // show it.
    b.Assign(b);
    EXPECT_EQ(b.MachineName, QStringLiteral("A"));
    EXPECT_EQ(b.HuanHang, 13);
    EXPECT_EQ(b.CmdOpt.cmdInterval, 40);
    EXPECT_EQ(b.CallTypes().Count(), 1);
    // The columns belong to ThdgsOfPos and are not part of the copy, so zjTo keeps its 0 although
    // the source has 7. A full copy needs more than Assign.
    EXPECT_EQ(b.zjTo, 0);
}

TEST(FormatStore, ReplaceCharsComparesUpperCased)
{
    QString text = QStringLiteral("8-1.2fF");
    // Each character found in the list becomes one blank and the length stays 7. The f in the list
    // matches both f and F, so the text ends with two blanks.
    ThdgsBase::ReplaceChars(text, QStringLiteral("-.f"), QLatin1Char(' '));
    EXPECT_EQ(text, QStringLiteral("8 1 2  "));
}

TEST(FormatStore, CreatingTheFormatOfTheCurrentStyle)
{
    Folders f;
    WriteInts({{"HdFieldExtractStyle", 1}});
    auto format = CreateCurrentHdgs();
    ASSERT_NE(format, nullptr);
    EXPECT_NE(dynamic_cast<ThdgsOfSep *>(format.get()), nullptr);
    // No class belongs to style 2, and the result is a null pointer instead of an exception.
    // Callers have to test for it.
    WriteInts({{"HdFieldExtractStyle", 2}});
    EXPECT_EQ(CreateCurrentHdgs(), nullptr);
}

TEST(FormatStore, ANewInstallationStartsWithTheShippedFormats)
{
    Folders f(QString::fromUtf8(VEXO_SHIPPED_DATA_DIR "/.."));
    // The data folder does not exist yet, so constructing this object fills it with the shipped
    // files. It has to happen before the library is opened below.
    ThdgsBase base;
    TIniFile ini(Library(f));
    const QStringList sections = ini.ReadSections();
    EXPECT_EQ(sections.size(), 3);
    for (const QString &section : sections) {
        // The probe is only there to learn the style of the section, which decides the class to
        // create.
        ThdgsBase probe;
        ASSERT_TRUE(probe.LoadFromLibrary(section));
        if (probe.HdFieldExtractStyle == hesByPosition)
            SaveSimplePos(QStringLiteral("before")); // a fixed-position object needs a complete key to load
        // Created after the key has been completed, since the constructor loads the current
        // format.
        auto format = CreateHdgsObject(probe.HdFieldExtractStyle);
        ASSERT_NE(format, nullptr);
        ASSERT_TRUE(format->ApplyLibraryFormat(section)) << format->LastErrorText().toStdString();
        EXPECT_TRUE(format->Validate().isEmpty()) << format->Validate().toStdString();
        auto current = CreateCurrentHdgs();
        EXPECT_EQ(current->MachineName, section);
        // A shipped format that names an information id must bring call types with it, and one
        // without an id must bring none.
        EXPECT_EQ(current->HasInfoId(), current->CallTypes().Count() > 0) << section.toStdString();
    }
}

TEST(FormatStore, AnExistingDataFolderGetsNoShippedFiles)
{
    Folders f(QString::fromUtf8(VEXO_SHIPPED_DATA_DIR "/.."));
    // Must come before the first format object: it is the folder already being there that keeps
    // the shipped files from being copied.
    QDir().mkpath(f.DataPath());
    ThdgsBase base;
    EXPECT_FALSE(QFile::exists(Library(f)));
    EXPECT_FALSE(QFile::exists(f.DataPath() + QStringLiteral("pbx.xml")));
}

} // namespace
