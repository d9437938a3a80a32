/*
 * Checks the call-type and call-right lists as they move between memory, the rows of pbx.xml kept
 * for each machine name, and the registry. Most tests fill a list, save it and read it back
 * through a second object or a reload, so that what they compare came from the store. A registry
 * copy is built from the file's rows and not from memory, which is why SaveToXml comes before
 * SaveToRegistry. Tests that touch a store create Folders first, so that the lists made after it
 * work in the test's own program folder.
 */
#include "capture/format/UPBXCallType.h"
#include "tests/capture/format/FormatTestSupport.h"

#include <QComboBox>

using namespace formattest;

namespace {

// MachineName is left unset, because SaveToXml fills it in.
TCallTypeItem Type(const QString &id, int kind, bool billed, const QString &memo)
{
    TCallTypeItem item;
    item.strCallTypeId = id;
    item.callType = kind;
    item.BCount = billed;
    item.strMemo = memo;
    return item;
}

TCallRightItem Right(int level, const QString &memo)
{
    TCallRightItem item;
    item.CallRight = level;
    item.strMemo = memo;
    return item;
}

QString PbxXml(const Folders &f)
{
    return f.DataPath() + QStringLiteral("pbx.xml");
}

TEST(CallTypes, ItemDefaultsAndKindNames)
{
    TCallTypeItem item;
    EXPECT_EQ(item.callType, 0);
    EXPECT_TRUE(item.BCount);
    EXPECT_EQ(item.strMemo, QStringLiteral("默认计费"));
    EXPECT_EQ(CallKindCount, 5);
    EXPECT_EQ(CallKindNames[3], QStringLiteral("叫醒电话"));
    EXPECT_EQ(CallKindNameOf(4), QStringLiteral("其它电话"));
    // Kinds run from 0 to CallKindCount - 1, so 5 is the first one out of range and gives an empty
    // text.
    EXPECT_TRUE(CallKindNameOf(5).isEmpty());
}

TEST(CallTypes, MissingFileIsCreatedAsTheEmptySkeleton)
{
    Folders f;
    TPBXCallType types;
    // Constructing the list must not create the file; otherwise the text compared below could not
    // be credited to LoadFromXml.
    ASSERT_FALSE(QFile::exists(PbxXml(f)));
    EXPECT_TRUE(types.LoadFromXml(QStringLiteral("PBX")));
    EXPECT_EQ(types.Count(), 0);
    // The comparison is byte for byte, so the blanks between the elements and the single quotes
    // count too.
    EXPECT_EQ(ReadFile(PbxXml(f)),
              QByteArray("<?xml version='1.0' encoding='UTF-8' standalone='yes' ?><PBXINFO> <PbxCallType> "
                         "</PbxCallType> <PbxCallRight> </PbxCallRight> <PbxFormat> </PbxFormat> </PBXINFO>"));
}

TEST(CallTypes, AddCollapsesEqualItemsIgnoringTheCaseOfTexts)
{
    Folders f;
    TPBXCallType types;
    types.Add(Type("1", 1, false, "来话"));
    types.Add(Type("A", 0, true, "Outgoing"));
    types.Add(Type("A", 0, true, "OUTGOING"));  // equal but for case
    types.Add(Type("A", 0, false, "Outgoing")); // billed differs
    // Four adds leave three items: type 1, type A billed and type A not billed.
    EXPECT_EQ(types.Count(), 3);
    EXPECT_TRUE(types.Contains(Type("a", 0, true, "outgoing")));
    types.Delete(7); // ignored
    types.Delete(0);
    EXPECT_EQ(types.Count(), 2);
    // After the deletion the valid indexes are 0 and 1, so 2 is just past the end and gives null
    // instead of raising.
    EXPECT_EQ(types.GetItem(2), nullptr);
}

// The lookup is stricter than the equality used by Add and Contains: case counts, and 01 is not
// taken as the number 1. Items may share an id when another field differs, and then their order in
// the list decides which one is found.
TEST(CallTypes, FindByInfoIdIsExactAndTheFirstWins)
{
    Folders f;
    TPBXCallType types;
    types.Add(Type("1", 1, false, "first"));
    types.Add(Type("1", 2, true, "second"));
    types.Add(Type("O", 0, true, "out"));
    ASSERT_NE(types.FindByInfoId("1"), nullptr);
    EXPECT_EQ(types.FindByInfoId("1")->strMemo, QStringLiteral("first"));
    EXPECT_EQ(types.FindByInfoId("01"), nullptr);
    EXPECT_EQ(types.FindByInfoId("o"), nullptr);
    EXPECT_EQ(types.FindByInfoId(QString()), nullptr);
}

TEST(CallTypes, XmlRowsPerMachineIgnoringCase)
{
    Folders f;
    TPBXCallType types;
    types.Add(Type("1", 1, false, "来话"));
    types.Add(Type("2", 0, true, "去话"));
    ASSERT_TRUE(types.SaveToXml(QStringLiteral("abc")));
    // Saving also writes the machine name into the items in memory, not just into the file.
    EXPECT_EQ(types.GetItem(0)->MachineName, QStringLiteral("abc"));
    TPBXCallType other;
    other.Add(Type("9", 4, true, "x"));
    ASSERT_TRUE(other.SaveToXml(QStringLiteral("other")));

    TPBXCallType loaded;
    ASSERT_TRUE(loaded.LoadFromXml(QStringLiteral("ABC")));
    // The file now holds three rows. Getting two for ABC shows that the name is matched without
    // case and that the row of the machine "other" is left out.
    ASSERT_EQ(loaded.Count(), 2);
    EXPECT_EQ(loaded.GetItem(0)->strCallTypeId, QStringLiteral("1"));
    EXPECT_EQ(loaded.GetItem(0)->callType, 1);
    EXPECT_FALSE(loaded.GetItem(0)->BCount);
    EXPECT_EQ(loaded.GetItem(1)->strMemo, QStringLiteral("去话"));

    // An empty list leaves the rows; DeleteFromXml removes them and nothing else.
    TPBXCallType empty;
    EXPECT_FALSE(empty.SaveToXml(QStringLiteral("abc")));
    loaded.LoadFromXml(QStringLiteral("abc"));
    EXPECT_EQ(loaded.Count(), 2);
    empty.DeleteFromXml(QStringLiteral("Abc"));
    loaded.LoadFromXml(QStringLiteral("abc"));
    // Loading a machine without rows empties the list, so the two items loaded before do not
    // linger.
    EXPECT_EQ(loaded.Count(), 0);
    loaded.LoadFromXml(QStringLiteral("other"));
    EXPECT_EQ(loaded.Count(), 1);
}

TEST(CallTypes, BilledFlagWordsAndBadNumbers)
{
    Folders f;
    // BCount may be a word or a number: TRUE and the nonzero 5 count as billed, 0 does not. The
    // row with callType x belongs to another machine, so it must not disturb loading m and raises
    // only when the rows of "bad" are asked for.
    WriteFile(PbxXml(f), "<?xml version='1.0' encoding='UTF-8' standalone='yes' ?><PBXINFO><PbxCallType>"
                         "<TypeRow MachineName='m' strCallTypeId='a' callType='1' BCount='TRUE' strMemo='x'/>"
                         "<TypeRow MachineName='m' strCallTypeId='b' callType='2' BCount='0' strMemo='y'/>"
                         "<TypeRow MachineName='m' strCallTypeId='c' callType='3' BCount='5' strMemo='z'/>"
                         "<TypeRow MachineName='bad' strCallTypeId='d' callType='x' BCount='1' strMemo='z'/>"
                         "</PbxCallType><PbxCallRight/><PbxFormat/></PBXINFO>");
    TPBXCallType types;
    ASSERT_TRUE(types.LoadFromXml(QStringLiteral("m")));
    ASSERT_EQ(types.Count(), 3);
    EXPECT_TRUE(types.GetItem(0)->BCount);
    EXPECT_FALSE(types.GetItem(1)->BCount);
    EXPECT_TRUE(types.GetItem(2)->BCount);
    EXPECT_THROW(types.LoadFromXml(QStringLiteral("bad")), EPbxXmlError);
    EXPECT_EQ(types.Count(), 3); // the list stays as it was
}

TEST(CallTypes, RegistryCopyComesFromTheFileInTheRegistrysOrder)
{
    Folders f;
    TPBXCallType types;
    // Ids above 9 are needed to show the order: sorted as text, 10 and 11 come between 1 and 2, so
    // the reloaded list differs from the order of adding.
    for (int i = 0; i < 12; ++i)
        types.Add(Type(QString::number(i), i % 5, i % 2 == 0, QStringLiteral("t%1").arg(i)));
    ASSERT_TRUE(types.SaveToXml(QStringLiteral("PBX")));
    // Memory is made to differ from the file, so the count of 12 after SaveToRegistry can only
    // come from the file's rows.
    types.Clear();
    types.Add(Type("mem", 0, true, "only in memory"));
    ASSERT_TRUE(types.SaveToRegistry(QStringLiteral("pbx")));
    EXPECT_EQ(types.Count(), 12); // the list became the file's rows

    TPBXCallType reloaded; // loads from the registry
    ASSERT_EQ(reloaded.Count(), 12);
    const QStringList expected = {"0", "1", "10", "11", "2", "3", "4", "5", "6", "7", "8", "9"};
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(reloaded.GetItem(i)->strCallTypeId, expected[i]);
    // The machine name is not restored from the registry copy; it matters only for the rows in the
    // file.
    EXPECT_TRUE(reloaded.GetItem(0)->MachineName.isEmpty());

    // A machine without rows leaves no subkey.
    EXPECT_FALSE(types.SaveToRegistry(QStringLiteral("nobody")));
    TRegistry reg(HKEY_LOCAL_MACHINE);
    // The key held twelve items from the save above. A save for a machine without rows returns
    // false, yet it still removes the former copy.
    EXPECT_FALSE(reg.KeyExists(FormatKey() + QStringLiteral("\\CallType")));
}

TEST(CallTypes, RegistryItemWithoutKindRaises)
{
    Folders f;
    TRegistry reg(HKEY_LOCAL_MACHINE);
    reg.OpenKey(FormatKey() + QStringLiteral("\\CallType\\0"), true);
    reg.WriteString(QStringLiteral("strCallTypeId"), QStringLiteral("1"));
    reg.WriteBool(QStringLiteral("BCount"), true);
    // The constructor loads the list, so an incomplete item raises at the declaration itself. Code
    // that creates a TPBXCallType has to expect ERegistryException there.
    EXPECT_THROW(TPBXCallType types, ERegistryException);
}

TEST(CallTypes, CopyMachineKeepsTheSourceAlsoForANameDifferingOnlyInCase)
{
    Folders f;
    TPBXCallType types;
    types.Add(Type("1", 1, false, "来话"));
    types.Add(Type("2", 0, true, "去话"));
    ASSERT_TRUE(types.SaveToXml(QStringLiteral("Old")));
    TPBXCallType target;
    target.Add(Type("x", 4, true, "stale"));
    ASSERT_TRUE(target.SaveToXml(QStringLiteral("New")));

    TPBXCallType worker;
    worker.CopyMachine(QStringLiteral("Old"), QStringLiteral("New"));
    TPBXCallType check;
    check.LoadFromXml(QStringLiteral("New"));
    // Two rows and not three: the copy replaces the target's rows, so the stale type x is gone.
    ASSERT_EQ(check.Count(), 2);
    EXPECT_EQ(check.GetItem(1)->strCallTypeId, QStringLiteral("2"));
    check.LoadFromXml(QStringLiteral("Old"));
    EXPECT_EQ(check.Count(), 2);

    // Old and OLD name the same rows, since names are matched without case. Removing the target's
    // rows before the source's were read would lose both; instead the two rows survive and carry
    // the new spelling.
    worker.CopyMachine(QStringLiteral("Old"), QStringLiteral("OLD"));
    check.LoadFromXml(QStringLiteral("old"));
    ASSERT_EQ(check.Count(), 2);
    EXPECT_EQ(check.GetItem(0)->MachineName, QStringLiteral("OLD"));

    worker.CopyMachine(QStringLiteral("OLD"), QStringLiteral("OLD")); // equal: nothing
    check.LoadFromXml(QStringLiteral("OLD"));
    EXPECT_EQ(check.Count(), 2);
}

TEST(CallTypes, DamagedFileRaisesAndChangesNothing)
{
    Folders f;
    TPBXCallType types;
    types.Add(Type("1", 1, false, "来话"));
    ASSERT_TRUE(types.SaveToXml(QStringLiteral("PBX")));
    // The registry copy is taken while the file is still good, so that there is one item whose
    // survival can be checked below.
    ASSERT_TRUE(types.SaveToRegistry(QStringLiteral("PBX")));

    // The cases are a cut-off element, plain text, a foreign root, a document type with an entity,
    // and an empty file. An empty file is refused, unlike a missing one, which is created as the
    // skeleton.
    for (const QByteArray &damaged :
         {QByteArray("<?xml version='1.0'?><PBXINFO><PbxCallType><TypeRow"), QByteArray("not xml at all"),
          QByteArray("<?xml version='1.0'?><OTHER/>"),
          QByteArray("<?xml version='1.0'?><!DOCTYPE PBXINFO [<!ENTITY a 'aaaa'>]><PBXINFO>&a;</PBXINFO>"),
          QByteArray()}) {
        WriteFile(PbxXml(f), damaged);
        EXPECT_THROW(types.SaveToXml(QStringLiteral("PBX")), EPbxXmlError) << damaged.constData();
        EXPECT_THROW(types.SaveToRegistry(QStringLiteral("PBX")), EPbxXmlError);
        EXPECT_EQ(ReadFile(PbxXml(f)), damaged);
        // Declared inside the loop so that each pass loads the registry afresh after the two
        // failed saves.
        TPBXCallType fromRegistry;
        EXPECT_EQ(fromRegistry.Count(), 1); // the registry copy survived
    }
}

TEST(CallTypes, MissingSectionIsAddedAndOtherContentKept)
{
    Folders f;
    // This file has none of the three sections, and its declaration names no encoding; saving
    // writes the full declaration.
    WriteFile(PbxXml(f), "<?xml version='1.0'?><PBXINFO><!-- kept --><Extra a='1'>text</Extra></PBXINFO>");
    TPBXCallRight rights;
    rights.Add(Right(2, "国内"));
    ASSERT_TRUE(rights.SaveToXml(QStringLiteral("PBX")));
    const QByteArray text = ReadFile(PbxXml(f));
    EXPECT_TRUE(text.startsWith("<?xml version='1.0' encoding='UTF-8' standalone='yes' ?>"));
    EXPECT_TRUE(text.contains("<!-- kept -->"));
    // Foreign content keeps its meaning but not its bytes: the single quotes of the attribute come
    // back as double quotes.
    EXPECT_TRUE(text.contains("<Extra a=\"1\">text</Extra>"));
    EXPECT_TRUE(text.contains("<PbxCallRight><RightRow MachineName=\"PBX\" CallRight=\"2\" strMemo=\"国内\"/>"));
    TPBXCallType types;
    // A file with rights but no types for the machine is not an error: loading returns true and
    // the list is empty.
    EXPECT_TRUE(types.LoadFromXml(QStringLiteral("PBX")));
    EXPECT_EQ(types.Count(), 0);
}

TEST(CallRights, ListLevelsAndStores)
{
    Folders f;
    TPBXCallRight rights;
    rights.Add(Right(0, "内线"));
    rights.Add(Right(2, "国内"));
    rights.Add(Right(2, "国内")); // equal
    rights.Add(Right(3, "国际"));
    ASSERT_EQ(rights.Count(), 3);
    // The result is a position and not a level: the levels are 0, 2 and 3, so level 3 stands at
    // position 2.
    EXPECT_EQ(rights.IndexOfRight(3), 2);
    EXPECT_EQ(rights.IndexOfRight(9), -1);
    QStringList names;
    rights.AssignTo(names);
    EXPECT_EQ(names, QStringList({"内线", "国内", "国际"}));
    QComboBox combo;
    rights.AssignTo(&combo);
    ASSERT_EQ(combo.count(), 3);
    // The entry's data is the position in the list: the third entry has level 3 but carries 2.
    EXPECT_EQ(combo.itemData(2).toInt(), 2);

    TPBXCallRight copy;
    copy.Assign(rights);
    // Assigning a list to itself must not clear it before copying, or the three items would be
    // lost.
    copy.Assign(copy);
    EXPECT_EQ(copy.Count(), 3);

    ASSERT_TRUE(rights.SaveToXml(QStringLiteral("PBX")));
    ASSERT_TRUE(rights.SaveToRegistry(QStringLiteral("pbx")));
    // Unlike TPBXCallType, whose constructor loads, a rights list stays empty until
    // LoadFromRegistry is called.
    TPBXCallRight loaded; // does not load by itself
    EXPECT_EQ(loaded.Count(), 0);
    ASSERT_TRUE(loaded.LoadFromRegistry());
    ASSERT_EQ(loaded.Count(), 3);
    EXPECT_EQ(loaded.GetItem(1)->CallRight, 2);
    EXPECT_EQ(loaded.GetItem(1)->strMemo, QStringLiteral("国内"));

    // Source and target differ only in case and so are the same rows; the three must survive here
    // as they do for call types.
    loaded.CopyMachine(QStringLiteral("PBX"), QStringLiteral("pbx"));
    loaded.LoadFromXml(QStringLiteral("PBX"));
    EXPECT_EQ(loaded.Count(), 3);
}

} // namespace
