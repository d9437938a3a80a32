// Data sets on both databases: fields and their kinds, navigation, editing written back to the table,
// events, post errors, calculated fields, filters, locate/lookup, bookmarks, held controls,
// master–detail, re-reading, tables, stored procedures.
#include "tests/platform/TestDbFixture.h"

#include "platform/db/UDbFormat.h"

#include <cmath>

namespace {
// Joins without spaces, so a whole sequence of events or rows is compared as one text and a
// failure shows both sequences in full.
QString Log(const QStringList &l)
{
    return l.join(QLatin1Char(','));
}
} // namespace

class DataSet : public DbTest {
protected:
    // Returns the query unopened, so that a test can still set handlers, parameters and calculated
    // fields. The name matters: error messages begin with it, as in "qry: Field 'nothing' not
    // found."
    std::unique_ptr<TADOQuery> Query(const QString &sql)
    {
        auto q = std::make_unique<TADOQuery>(conn.get());
        q->Name = QStringLiteral("qry");
        q->SQL.SetText(sql);
        return q;
    }
};
VEXO_DB_SUITE(DataSet);

// One query writes the record and a second one reads it, so the values compared come from the
// database and not from the first query's own record.
TEST_P(DataSet, FieldKindsAndTypedAccessRoundTrip)
{
    CreateGuests();
    auto q = Query(QStringLiteral("select * from Guest"));
    q->Open();
    EXPECT_TRUE(q->IsEmpty());
    const QDateTime arrive(QDate(2024, 2, 29), QTime(23, 59, 58));
    q->Append();
    q->FieldByName(QStringLiteral("name"))->SetAsString(QStringLiteral("张三"));
    q->FieldByName(QStringLiteral("ROOM"))->SetAsInteger(305);
    // Five decimals on purpose: currency keeps four, with a half rounded away from zero, so
    // 1234.56785 is read back as 1234.5679.
    q->FieldByName(QStringLiteral("Price"))->SetAsCurrency(1234.56785);
    q->FieldByName(QStringLiteral("Rate"))->SetAsFloat(0.125);
    q->FieldByName(QStringLiteral("VIP"))->SetAsBoolean(true);
    q->FieldByName(QStringLiteral("Arrive"))->SetAsDateTime(arrive);
    q->FieldByName(QStringLiteral("Note"))->SetAsString(QStringLiteral("line 1\nline 2"));
    // The length is given because the first byte is zero; taken as a C string, the value would be
    // empty.
    q->FieldByName(QStringLiteral("Photo"))->SetAsBytes(QByteArray("\x00\xff\x10jpeg", 7));
    q->Post();
    // Post puts the new identity into the current record, so it can be read without reopening the
    // query.
    EXPECT_GT(q->FieldByName(QStringLiteral("Id"))->AsInteger(), 0) << "the identity comes back from the database";

    auto r = Query(QStringLiteral("select * from Guest"));
    r->Open();
    struct Case {
        const char *field;
        TFieldType type;
    } kinds[] = {{"Id", ftAutoInc},      {"Name", ftString}, {"Room", ftInteger},
                 {"Price", ftCurrency},  {"Rate", ftFloat},  {"VIP", ftBoolean},
                 {"Arrive", ftDateTime}, {"Note", ftString}, {"Photo", ftBlob}};
    for (const Case &c : kinds)
        EXPECT_EQ(r->FieldByName(QString::fromUtf8(c.field))->DataType(), c.type) << c.field;
    EXPECT_EQ(r->FieldByName(QStringLiteral("Name"))->AsString(), QStringLiteral("张三"));
    EXPECT_EQ(r->FieldByName(QStringLiteral("Room"))->AsInteger(), 305);
    // A field converts on reading: the same integer column answers as a number and as text.
    EXPECT_EQ(r->FieldByName(QStringLiteral("Room"))->AsString(), QStringLiteral("305"));
    EXPECT_DOUBLE_EQ(r->FieldByName(QStringLiteral("Price"))->AsCurrency(), 1234.5679);
    EXPECT_DOUBLE_EQ(r->FieldByName(QStringLiteral("Rate"))->AsFloat(), 0.125);
    EXPECT_TRUE(r->FieldByName(QStringLiteral("VIP"))->AsBoolean());
    EXPECT_EQ(r->FieldByName(QStringLiteral("Arrive"))->AsDateTime(), arrive);
    EXPECT_EQ(r->FieldByName(QStringLiteral("Arrive"))->AsString(), QStringLiteral("2024-02-29 23:59:58"));
    EXPECT_EQ(r->FieldByName(QStringLiteral("Note"))->AsString(), QStringLiteral("line 1\nline 2"));
    EXPECT_EQ(r->FieldByName(QStringLiteral("Photo"))->AsBytes(), QByteArray("\x00\xff\x10jpeg", 7));
    // The declared length of the varchar column is reported on SQLite only. On PostgreSQL the size
    // is 0, so it cannot serve as a length limit there.
    EXPECT_EQ(r->FieldByName(QStringLiteral("Name"))->Size(), Pg() ? 0 : 20);

    // The storage forms: booleans 0/1 on SQLite, money numeric(19,4) on PostgreSQL.
    auto s = Query(
        Sql(QStringLiteral("select typeof(VIP) as k, VIP + 0 as v, typeof(Price) as m from Guest"),
            QStringLiteral("select pg_typeof(VIP)::text as k, VIP::int as v, pg_typeof(Price)::text as m from Guest")));
    s->Open();
    EXPECT_EQ(s->FieldByName(QStringLiteral("k"))->AsString(),
              Pg() ? QStringLiteral("boolean") : QStringLiteral("integer"));
    // "VIP + 0" and "VIP::int" turn the boolean into a number on either database, so one
    // expectation serves both.
    EXPECT_EQ(s->FieldByName(QStringLiteral("v"))->AsInteger(), 1);
    // SQLite holds the price as a binary real, so the column itself does not hold it to four
    // decimals.
    EXPECT_EQ(s->FieldByName(QStringLiteral("m"))->AsString(),
              Pg() ? QStringLiteral("numeric") : QStringLiteral("real"));
}

TEST_P(DataSet, NullsConversionsAndFieldLookup)
{
    CreateGuests();
    // The guest gets a name and a room; Price, VIP, Rate and Note stay NULL for the checks below.
    AddGuests({QStringLiteral("Ann")});
    // A date-time stored as text by other means reads as a date-time too.
    Exec(Sql(QStringLiteral("update Guest set Arrive = '2023-12-31 08:09:10'"),
             QStringLiteral("update Guest set Arrive = '2023-12-31 08:09:10'")));
    auto q = Query(QStringLiteral("select Id, name, Price, VIP, Rate, Arrive, Note from Guest"));
    q->Open();
    // Field names are found without regard to case, and both calls return the same object, hence
    // the comparison of pointers.
    EXPECT_EQ(q->FindField(QStringLiteral("NAME")), q->FieldByName(QStringLiteral("Name")));
    EXPECT_EQ(q->FindField(QStringLiteral("nothing")), nullptr);
    // FindField answers a missing name with null, while FieldByName raises. Code that may meet an
    // absent column has to use the first.
    try {
        q->FieldByName(QStringLiteral("nothing"));
        FAIL();
    } catch (const EDatabaseError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("qry: Field 'nothing' not found."));
    }
    // NULL reads as 0, as an empty text, as false and as an invalid date-time, depending on the
    // accessor. Only IsNull tells a NULL price from a price of zero.
    TField *price = q->FieldByName(QStringLiteral("Price"));
    EXPECT_TRUE(price->IsNull());
    EXPECT_EQ(price->AsFloat(), 0.0);
    EXPECT_EQ(price->AsString(), QString());
    EXPECT_FALSE(q->FieldByName(QStringLiteral("VIP"))->AsBoolean());
    EXPECT_FALSE(q->FieldByName(QStringLiteral("Note"))->AsDateTime().isValid());
    EXPECT_EQ(q->FieldByName(QStringLiteral("Arrive"))->AsDateTime(), QDateTime(QDate(2023, 12, 31), QTime(8, 9, 10)));

    q->Edit();
    // The refused text does not end the edit: the same record takes further values below and is
    // posted.
    EXPECT_THROW(q->FieldByName(QStringLiteral("Rate"))->SetAsString(QStringLiteral("abc")), EDatabaseError);
    // The field's caption as it reads (a two-level label as one text), what it should be and what the
    // operator typed, in the program's language and its one form of what is said of a field; the failure
    // names the field, so that a grid tells it at that cell.
    struct Typed {
        const char *field, *label, *text, *message;
    } typed[] = {
        {"Price", "标准房价/天", "abc", "\"标准房价/天\" 须为金额，\"abc\" 不是金额。"},
        {"Rate", "折扣率", "八折", "\"折扣率\" 须为数值，\"八折\" 不是数值。"},
        {"Arrive", "抵店时间", "明天", "\"抵店时间\" 须为日期时间，\"明天\" 不是日期时间。"},
        {"Rate", "首段|费率（元/次）", "x", "\"首段 费率（元/次）\" 须为数值，\"x\" 不是数值。"},
    };
    for (const Typed &t : typed) {
        // Rate comes twice with different labels, so the label is set anew for each case. In the
        // last one the "|" between the two levels appears in the message as a space.
        TField *field = q->FieldByName(QLatin1String(t.field));
        field->SetDisplayLabel(QString::fromUtf8(t.label));
        try {
            field->SetAsString(QString::fromUtf8(t.text));
            ADD_FAILURE() << t.field << " took " << t.text;
        } catch (const EFieldError &e) {
            EXPECT_EQ(e.Message(), QString::fromUtf8(t.message));
            // The message shows the label, but the subject is the field's own name, which stays
            // the same whatever the caption says.
            EXPECT_EQ(e.Subject(), field->FieldName());
        }
    }
    q->FieldByName(QStringLiteral("Rate"))->SetAsString(QStringLiteral("2.5"));
    // Text is converted to the field's kind when it is assigned, so "True" becomes a boolean here.
    q->FieldByName(QStringLiteral("VIP"))->SetAsString(QStringLiteral("True"));
    q->FieldByName(QStringLiteral("Note"))->SetAsString(QStringLiteral("2024-01-02"));
    q->FieldByName(QStringLiteral("Price"))->SetAsString(QString()); // empty text: NULL
    EXPECT_TRUE(q->FieldByName(QStringLiteral("Price"))->IsNull());
    q->Post();
    // Closing and opening again makes the following checks read what was stored, not what was
    // typed.
    q->Close();
    q->Open();
    EXPECT_DOUBLE_EQ(q->FieldByName(QStringLiteral("Rate"))->AsFloat(), 2.5);
    EXPECT_TRUE(q->FieldByName(QStringLiteral("VIP"))->AsBoolean());
    // A text column holding only a date reads as that day at midnight.
    EXPECT_EQ(q->FieldByName(QStringLiteral("Note"))->AsDateTime(), QDateTime(QDate(2024, 1, 2), QTime(0, 0)));
    // Opening leaves the data set in browse state, so a value is refused until Edit, Insert or
    // Append has been called.
    EXPECT_THROW(q->FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("x")), EDatabaseError)
        << "not in edit mode";
}

TEST_P(DataSet, NavigationAndCounts)
{
    CreateGuests();
    // The guests get rooms 101, 102, 103 and 104 in this order, which makes "order by Room" the
    // order of adding.
    AddGuests({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")});
    auto q = Query(QStringLiteral("select * from Guest order by Room"));
    q->Open();
    EXPECT_EQ(q->State(), dsBrowse);
    EXPECT_TRUE(q->Bof());
    EXPECT_FALSE(q->Eof());
    EXPECT_EQ(q->RecordCount(), 4);
    EXPECT_EQ(q->RecNo(), 1);
    QStringList seen;
    while (!q->Eof()) {
        seen << q->FieldByName(QStringLiteral("Name"))->AsString();
        q->Next();
    }
    EXPECT_EQ(Log(seen), QStringLiteral("A,B,C,D"));
    // The last Next found no further row: Eof became true but the cursor stayed on row 4. That is
    // why Prior now lands on C and not on D.
    EXPECT_EQ(q->RecNo(), 4);
    q->Prior();
    EXPECT_EQ(q->FieldByName(QStringLiteral("Name"))->AsString(), QStringLiteral("C"));
    q->First();
    // MoveBy stops at the end and returns the distance really moved: from row 1 of 4 that is 3,
    // not 10.
    EXPECT_EQ(q->MoveBy(10), 3);
    EXPECT_TRUE(q->Eof());
    // The count is signed. Two back from row 4 is row 2, and leaving the end clears Eof for the
    // loops that follow.
    EXPECT_EQ(q->MoveBy(-2), -2);
    EXPECT_EQ(q->FieldByName(QStringLiteral("Name"))->AsString(), QStringLiteral("B"));
    q->SetRecNo(3);
    EXPECT_EQ(q->FieldByName(QStringLiteral("Name"))->AsString(), QStringLiteral("C"));
    q->Last();
    // Last sets Eof at once although the cursor stands on a valid row, so a loop "while not Eof"
    // started here would skip D.
    EXPECT_TRUE(q->Eof());
    EXPECT_EQ(q->FieldByName(QStringLiteral("Name"))->AsString(), QStringLiteral("D"));
    q->Close();
    EXPECT_FALSE(q->Active());
    EXPECT_EQ(q->State(), dsInactive);
    // A closed data set refuses navigation with an error instead of ignoring it.
    EXPECT_THROW(q->First(), EDatabaseError);

    auto empty = Query(QStringLiteral("select * from Guest where Room < 0"));
    empty->Open();
    // Without rows both ends are true at once and the record number is 0, while the first row of a
    // filled set has number 1.
    EXPECT_TRUE(empty->Eof());
    EXPECT_TRUE(empty->Bof());
    EXPECT_EQ(empty->RecordCount(), 0);
    EXPECT_EQ(empty->RecNo(), 0);
    // Deleting from an empty result raises, so a caller has to check for a record first.
    EXPECT_THROW(empty->Delete(), EDatabaseError);
}

TEST_P(DataSet, EditsAreWrittenBackByPrimaryKey)
{
    CreateGuests();
    AddGuests({QStringLiteral("Ann"), QStringLiteral("Bob"), QStringLiteral("Cid")});
    auto q = Query(QStringLiteral("select * from Guest order by Room"));
    q->Open();
    // The table to write to is worked out from the select. It is compared in lower case because
    // only the name matters here, not its spelling.
    EXPECT_EQ(q->UpdateTableName().toLower(), QStringLiteral("guest"));
    q->Next();
    q->Edit();
    EXPECT_EQ(q->State(), dsEdit);
    q->FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("Bea"));
    EXPECT_TRUE(q->Modified());
    // During an edit the field keeps the value it had before, beside the new one.
    EXPECT_EQ(q->FieldByName(QStringLiteral("Name"))->OldValue().toString(), QStringLiteral("Bob"));
    q->Post();
    EXPECT_EQ(q->State(), dsBrowse);

    q->Edit();
    q->FieldByName(QStringLiteral("Room"))->SetAsInteger(999);
    // Cancel drops the new room and brings back 102, the value of the second guest.
    q->Cancel();
    EXPECT_EQ(q->FieldByName(QStringLiteral("Room"))->AsInteger(), 102);

    q->Insert();
    EXPECT_EQ(q->State(), dsInsert);
    // Insert places the new row in front of the current one: the cursor stood on row 2, so the new
    // row is row 2 and Bea moves to 3.
    EXPECT_EQ(q->RecNo(), 2);
    q->FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("Dan"));
    q->FieldByName(QStringLiteral("Room"))->SetAsInteger(150);
    q->Post();
    const int danId = q->FieldByName(QStringLiteral("Id"))->AsInteger();
    // The three guests added before took the earlier identities, so a larger one shows that the
    // database numbered the new row.
    EXPECT_GT(danId, 3);

    q->First();
    q->Delete(); // Ann
    // The open query keeps its rows as Ann, Dan, Bea, Cid, since a posted row stays where it was
    // inserted and is not sorted again. With Ann deleted, the cursor falls on the next row, Dan.
    EXPECT_EQ(q->FieldByName(QStringLiteral("Name"))->AsString(), QStringLiteral("Dan"));
    EXPECT_EQ(q->RecordCount(), 3);

    // A fresh query lets the database sort, so Dan with room 150 now comes last.
    auto check = Query(QStringLiteral("select Name, Room from Guest order by Room"));
    check->Open();
    QStringList rows;
    for (; !check->Eof(); check->Next())
        rows << check->Fields()[0]->AsString() + QLatin1Char('/') + check->Fields()[1]->AsString();
    EXPECT_EQ(Log(rows), QStringLiteral("Bea/102,Cid/103,Dan/150"));

    // Another workstation removed the row: the update finds nothing and says so, in words the operator reads.
    Exec(QStringLiteral("delete from Guest where Name = 'Cid'"));
    // The open query still holds Cid's row, so the locate succeeds although the table no longer
    // has it.
    q->Locate(QStringLiteral("Name"), QStringLiteral("Cid"));
    q->Edit();
    q->FieldByName(QStringLiteral("Room"))->SetAsInteger(1);
    try {
        q->Post();
        ADD_FAILURE() << "the post of a row another workstation removed went through";
    } catch (const EDatabaseError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("这条记录已经被别的操作员修改或删除，没有保存。请刷新后再改。"));
    }
    // The failed post leaves the record in edit state with the typed values still there. Cancel
    // must come before the delete that is tried next.
    EXPECT_EQ(q->State(), dsEdit);
    q->Cancel();
    try {
        // The delete also has to notice that no row was affected, and it has a wording of its own.
        q->Delete();
        ADD_FAILURE() << "the delete of a row another workstation removed went through";
    } catch (const EDatabaseError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("这条记录已经被别的操作员修改或删除，没有删除。请刷新后再试。"));
    }
}

TEST_P(DataSet, TableWithoutKeyIsWrittenByOriginalValuesOneRowAtATime)
{
    Exec(QStringLiteral("create table nokey (a int, b varchar(10))"));
    Exec(QStringLiteral("insert into nokey values (1, 'x')"));
    // A twin of the first row: with no key, both match the same original values, yet an edit may
    // change only one of them.
    Exec(QStringLiteral("insert into nokey values (1, 'x')"));
    Exec(QStringLiteral("insert into nokey values (2, null)"));
    auto q = Query(QStringLiteral("select * from nokey order by a"));
    q->Open();
    q->Edit();
    q->FieldByName(QStringLiteral("b"))->SetAsString(QStringLiteral("y"));
    q->Post();
    q->Last();
    q->Edit();
    q->FieldByName(QStringLiteral("a"))->SetAsInteger(3); // matched through "b IS NULL"
    q->Post();
    q->First();
    q->Next();
    // The cursor is on the remaining twin, and the delete looks for a = 1 and b = 'x'. The row
    // edited first is now 1/y and no longer matches.
    q->Delete();
    auto check = Query(QStringLiteral("select a, b from nokey order by a, b"));
    check->Open();
    QStringList rows;
    for (; !check->Eof(); check->Next())
        rows << check->Fields()[0]->AsString() + QLatin1Char('/') + check->Fields()[1]->AsString();
    // Step by step: 1/x, 1/x, 2/NULL becomes 1/y, 1/x, 2/NULL after the first post, then 1/y, 1/x,
    // 3/NULL, and the delete leaves two rows. The NULL reads as an empty text after the slash.
    EXPECT_EQ(Log(rows), QStringLiteral("1/y,3/"));
}

TEST_P(DataSet, JoinsCannotBeWritten)
{
    CreateGuests();
    AddGuests({QStringLiteral("Ann")});
    Exec(QStringLiteral("create table Room (Num int primary key, Kind varchar(10))"));
    // Room 101 is Ann's room, so the join returns a row and there is something to edit.
    Exec(QStringLiteral("insert into Room values (101, 'single')"));
    auto q = Query(QStringLiteral("select g.Name, r.Kind from Guest g join Room r on r.Num = g.Room"));
    q->Open();
    // With two tables in the select there is no single table to write to, which shows as an empty
    // name.
    EXPECT_TRUE(q->UpdateTableName().isEmpty());
    q->Edit();
    q->FieldByName(QStringLiteral("kind"))->SetAsString(QStringLiteral("double"));
    // Such a row can be edited in memory; the refusal comes with Post. The record is then still
    // being edited, hence the Cancel.
    EXPECT_THROW(q->Post(), EDatabaseError);
    q->Cancel();
    q->LockType = ltReadOnly;
    // With a read-only lock type the refusal comes earlier, at Edit, before anything can be typed.
    EXPECT_THROW(q->Edit(), EDatabaseError);
}

TEST_P(DataSet, EventsRunInOrder)
{
    CreateGuests();
    AddGuests({QStringLiteral("Ann"), QStringLiteral("Bob")});
    auto q = Query(QStringLiteral("select * from Guest order by Room"));
    QStringList log;
    // Builds one handler for each event. The inner lambda keeps the pointer to the name, which is
    // valid because every name passed is a string literal.
    auto note = [&log](const char *name) { return [&log, name](TDataSet *) { log << QString::fromLatin1(name); }; };
    q->BeforeOpen = note("BeforeOpen");
    q->AfterOpen = note("AfterOpen");
    q->BeforeClose = note("BeforeClose");
    q->AfterClose = note("AfterClose");
    q->BeforeInsert = note("BeforeInsert");
    q->AfterInsert = note("AfterInsert");
    q->BeforeEdit = note("BeforeEdit");
    q->AfterEdit = note("AfterEdit");
    q->BeforePost = note("BeforePost");
    q->AfterPost = note("AfterPost");
    q->BeforeCancel = note("BeforeCancel");
    q->AfterCancel = note("AfterCancel");
    q->BeforeDelete = note("BeforeDelete");
    q->AfterDelete = note("AfterDelete");
    q->BeforeScroll = note("BeforeScroll");
    q->AfterScroll = note("AfterScroll");
    // The default is set inside the handler, so the check after Append can see both the value and
    // its effect on Modified.
    q->OnNewRecord = [&log](TDataSet *ds) {
        log << QStringLiteral("OnNewRecord");
        ds->FieldByName(QStringLiteral("Room"))->SetAsInteger(500);
    };

    q->Open();
    // Opening reports arrival on the first record but no BeforeScroll, as no record is being left.
    EXPECT_EQ(Log(log), QStringLiteral("BeforeOpen,AfterOpen,AfterScroll"));
    log.clear();
    q->Next();
    EXPECT_EQ(Log(log), QStringLiteral("BeforeScroll,AfterScroll"));
    log.clear();
    q->Edit();
    q->FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("Bo"));
    q->Post();
    // Post stays on the same record, so no scroll events appear.
    EXPECT_EQ(Log(log), QStringLiteral("BeforeEdit,AfterEdit,BeforePost,AfterPost"));
    log.clear();
    q->Append();
    EXPECT_EQ(q->FieldByName(QStringLiteral("Room"))->AsInteger(), 500);
    EXPECT_FALSE(q->Modified()) << "values from OnNewRecord do not count as a change";
    q->Cancel();
    // The record gets its defaults before AfterInsert, so a handler there can rely on them. The
    // insert counts as a scroll; its cancel reports only the two cancel events.
    EXPECT_EQ(Log(log),
              QStringLiteral("BeforeInsert,BeforeScroll,OnNewRecord,AfterInsert,AfterScroll,BeforeCancel,AfterCancel"));
    log.clear();
    q->Delete();
    // BeforeScroll comes before AfterDelete, since the cursor has to leave the row that goes away.
    EXPECT_EQ(Log(log), QStringLiteral("BeforeDelete,BeforeScroll,AfterDelete,AfterScroll"));
    log.clear();
    // Moving away from a modified record posts it; from an unmodified insert cancels it.
    q->Edit();
    q->FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("Anne"));
    // One record is left after the delete, so First has nowhere to go, and still it posts the
    // change and reports a scroll. The post is complete before BeforeScroll, so scroll handlers
    // meet a stored record.
    q->First();
    EXPECT_EQ(Log(log), QStringLiteral("BeforeEdit,AfterEdit,BeforePost,AfterPost,BeforeScroll,AfterScroll"));
    log.clear();
    q->Close();
    EXPECT_EQ(Log(log), QStringLiteral("BeforeClose,AfterClose"));
}

TEST_P(DataSet, PostErrorsAndRefusals)
{
    CreateGuests();
    AddGuests({QStringLiteral("Ann")});
    auto q = Query(QStringLiteral("select * from Guest"));
    q->Open();

    // A BeforePost handler refuses the row: the post does not happen and the row stays in edit.
    q->BeforePost = [](TDataSet *ds) {
        if (ds->FieldByName(QStringLiteral("Room"))->AsInteger() <= 0)
            throw Exception(QStringLiteral("房间号不能为空"));
    };
    q->Edit();
    q->FieldByName(QStringLiteral("Room"))->SetAsInteger(0);
    // The exception from the handler leaves through Post and reaches the caller.
    EXPECT_THROW(q->Post(), Exception);
    EXPECT_EQ(q->State(), dsEdit);
    q->Cancel();
    // The handler has to go: a new row without a room reads as 0 and would be refused here instead
    // of by the checks below.
    q->BeforePost = nullptr;

    // A required column without a value.
    q->Append();
    try {
        // Name is the required column and has no value yet. The message uses the field's display
        // name, which is what an operator sees.
        q->Post();
        FAIL();
    } catch (const EDatabaseError &e) {
        EXPECT_EQ(e.Message(),
                  QStringLiteral("\"%1\" 不能为空。").arg(q->FieldByName(QStringLiteral("name"))->DisplayName()));
    }
    q->Cancel();

    // The database refuses the row: the post error handler decides.
    Exec(Sql(QStringLiteral("create unique index ux_guest_name on Guest (Name)"),
             QStringLiteral("create unique index ux_guest_name on Guest (Name)")));
    int calls = 0;
    // The handler may change the record and choose what happens next. Its first call repairs the
    // name and asks for a retry; any further call gives up, which keeps a second failure from
    // being retried without end.
    q->OnPostError = [&calls](TDataSet *ds, EDatabaseError &, TDataAction &action) {
        ++calls;
        if (calls == 1) {
            ds->FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("Another")); // fix and retry
            action = daRetry;
        } else {
            ds->Cancel();
            action = daAbort;
        }
    };
    q->Append();
    // Ann is already stored, and the unique index refuses ANN on both databases because names are
    // compared there without regard to case.
    q->FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("ANN")); // the same name, ignoring case
    q->Post();
    // One call is enough: the retry posts "Another", which the index accepts, and Post returns
    // normally.
    EXPECT_EQ(calls, 2 - 1);
    EXPECT_EQ(q->FieldByName(QStringLiteral("Name"))->AsString(), QStringLiteral("Another"));
    q->Append();
    q->FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("ann"));
    // This handler gives up at once, in place of the one that repairs the name.
    q->OnPostError = [&calls](TDataSet *ds, EDatabaseError &, TDataAction &action) {
        ++calls;
        ds->Cancel();
        action = daAbort;
    };
    // Aborting turns the database error into EAbort. The data set is back in browse state because
    // the handler cancelled the record itself.
    EXPECT_THROW(q->Post(), EAbort);
    EXPECT_EQ(q->State(), dsBrowse);
    q->OnPostError = nullptr;
    q->Append();
    q->FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("ann"));
    // With no handler the database error reaches the caller, and the record stays open until it is
    // cancelled.
    EXPECT_THROW(q->Post(), EDatabaseError);
    q->Cancel();
    // Of all the attempts only "Another" was stored beside Ann.
    EXPECT_EQ(CountRows(QStringLiteral("Guest")), 2);
}

TEST_P(DataSet, CalculatedFieldsFollowTheRecord)
{
    CreateGuests();
    AddGuests({QStringLiteral("Ann"), QStringLiteral("Bob")});
    auto q = Query(QStringLiteral("select * from Guest order by Room"));
    // The calculated field is defined before opening, with its kind and size, because the select
    // does not deliver it.
    q->AddCalcField(QStringLiteral("Label"), ftString, 40);
    q->OnCalcFields = [](TDataSet *ds) {
        ds->FieldByName(QStringLiteral("Label"))
            ->SetAsString(ds->FieldByName(QStringLiteral("Name"))->AsString() + QLatin1Char('@') +
                          ds->FieldByName(QStringLiteral("Room"))->AsString());
    };
    q->Open();
    // The pointer is kept while the cursor moves: the field object stays the same and gives the
    // value of whichever record is current.
    TField *label = q->FieldByName(QStringLiteral("label"));
    EXPECT_EQ(label->FieldKind(), fkCalculated);
    EXPECT_EQ(label->AsString(), QStringLiteral("Ann@101"));
    q->Next();
    EXPECT_EQ(label->AsString(), QStringLiteral("Bob@102"));
    q->Edit();
    q->FieldByName(QStringLiteral("Room"))->SetAsInteger(7);
    // The label is worked out again as soon as a field it reads changes, before anything is
    // posted.
    EXPECT_EQ(label->AsString(), QStringLiteral("Bob@7"));
    q->Post();
    // The handler may set the label while the data set is only browsing; the same call from
    // outside is refused.
    EXPECT_THROW(label->SetAsString(QStringLiteral("x")), EDatabaseError);
    q->Close();
    q->Open(); // the calculated field is defined once and comes back at every opening
    EXPECT_NE(q->FindField(QStringLiteral("Label")), nullptr);
}

TEST_P(DataSet, FiltersByExpressionAndHandler)
{
    CreateGuests();
    AddGuests({QStringLiteral("Ann"), QStringLiteral("bob"), QStringLiteral("Bea"), QStringLiteral("it's")});
    // Bea and it's get a price of 80, while Ann and bob keep NULL, so the cases can tell a value
    // from a NULL.
    Exec(QStringLiteral("update Guest set Price = 80 where Room > 102"));
    auto q = Query(QStringLiteral("select * from Guest order by Room"));
    q->Open();
    // Texts are compared without case, both * and % work as wildcards in LIKE, and a doubled quote
    // stands for one. "= NULL" finds NULLs just as IS NULL does, unlike in SQL: with rooms up to
    // 102 it gives Ann and bob.
    struct Case {
        const char *filter;
        const char *names;
    } cases[] = {
        {"Name = 'BOB'", "bob"},
        {"Name LIKE 'b*'", "bob,Bea"},
        {"Name like 'B%' and Room > 102", "Bea"},
        {"Price IS NULL or Room = 104", "Ann,bob,it's"},
        {"not (Room <> 101)", "Ann"},
        {"Name = 'it''s'", "it's"},
        {"Price >= 80.0", "Bea,it's"},
        {"[Room] <= 102 AND Price = NULL", "Ann,bob"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.filter);
        q->SetFilter(QString::fromUtf8(c.filter));
        q->SetFiltered(true);
        QStringList names;
        for (q->First(); !q->Eof(); q->Next())
            names << q->FieldByName(QStringLiteral("Name"))->AsString();
        EXPECT_EQ(Log(names), QString::fromUtf8(c.names));
        // While a filter is on, the count covers the accepted rows only.
        EXPECT_EQ(q->RecordCount(), names.size());
        // Each case switches the filter off again, so the next expression starts from all four
        // rows, and so does the count after the loop.
        q->SetFiltered(false);
    }
    EXPECT_EQ(q->RecordCount(), 4);
    // The expression is parsed when it is set, so a broken one fails here even though filtering is
    // off.
    EXPECT_THROW(q->SetFilter(QStringLiteral("Name = ")), EDatabaseError);

    // The expression is cleared so that the handler alone decides.
    q->SetFilter(QString());
    q->OnFilterRecord = [](TDataSet *ds, bool &accept) {
        accept = ds->FieldByName(QStringLiteral("Room"))->AsInteger() % 2 == 0;
    };
    q->SetFiltered(true);
    // Rooms 102 and 104 pass the test for even numbers. Switching the filter on leaves the cursor
    // on the first accepted row, bob.
    EXPECT_EQ(q->RecordCount(), 2);
    EXPECT_EQ(q->FieldByName(QStringLiteral("Name"))->AsString(), QStringLiteral("bob"));
}

TEST_P(DataSet, LocateAndLookup)
{
    CreateGuests();
    AddGuests({QStringLiteral("Zhang San"), QStringLiteral("Li Si"), QStringLiteral("zhao"), QStringLiteral("Wang")});
    auto q = Query(QStringLiteral("select * from Guest order by Room"));
    q->Open();
    EXPECT_TRUE(q->Locate(QStringLiteral("Name"), QStringLiteral("Li Si")));
    EXPECT_EQ(q->RecNo(), 2);
    // Locate respects case unless told otherwise, in contrast to filter expressions, where 'BOB'
    // finds bob.
    EXPECT_FALSE(q->Locate(QStringLiteral("Name"), QStringLiteral("li si")));
    EXPECT_EQ(q->RecNo(), 2) << "a failed locate keeps the position";
    EXPECT_TRUE(q->Locate(QStringLiteral("Name"), QStringLiteral("li si"), loCaseInsensitive));
    // A partial key matches the beginning of the value. Case still counts, so "Zha" can only mean
    // Zhang San and not zhao.
    EXPECT_TRUE(q->Locate(QStringLiteral("Name"), QStringLiteral("Zha"), loPartialKey));
    EXPECT_EQ(q->FieldByName(QStringLiteral("Name"))->AsString(), QStringLiteral("Zhang San"));
    // Options combine: without case, ZHAO matches zhao in row 3 but not Zhang San, which has a
    // different fourth letter.
    EXPECT_TRUE(q->Locate(QStringLiteral("Name"), QStringLiteral("ZHAO"), loCaseInsensitive | loPartialKey));
    EXPECT_EQ(q->RecNo(), 3);
    // Several fields are separated by semicolons, with their values in the same order. The text
    // "104" matches the integer column, so values are converted for the comparison.
    EXPECT_TRUE(q->Locate(QStringLiteral("Room;Name"), QVariantList{QStringLiteral("104"), QStringLiteral("Wang")}));
    EXPECT_EQ(q->RecNo(), 4);
    EXPECT_TRUE(q->Locate(QStringLiteral("Room"), 101));
    EXPECT_EQ(q->Lookup(QStringLiteral("Room"), 103, QStringLiteral("Name")).toString(), QStringLiteral("zhao"));
    EXPECT_EQ(q->RecNo(), 1) << "lookup does not move";
    // Asking for several result fields gives a list in the order they were named, here the room
    // first.
    const QVariantList both =
        q->Lookup(QStringLiteral("Name"), QStringLiteral("Wang"), QStringLiteral("Room;Name")).toList();
    ASSERT_EQ(both.size(), 2);
    EXPECT_EQ(both.at(0).toInt(), 104);
    // No match gives an invalid variant, which a caller can tell from a value that was found.
    EXPECT_FALSE(q->Lookup(QStringLiteral("Room"), 999, QStringLiteral("Name")).isValid());
    // No guest here has a price, so a NULL key matches the first row, where an SQL comparison with
    // NULL would find nothing.
    EXPECT_TRUE(q->Locate(QStringLiteral("Price"), QVariant())) << "NULL finds a NULL";
}

TEST_P(DataSet, BookmarksSurviveReopening)
{
    CreateGuests();
    AddGuests({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
    auto q = Query(QStringLiteral("select * from Guest order by Name"));
    q->Open();
    q->Next();
    // The bookmark is taken on B, the second row, and is kept through all the steps below.
    const TBookmark bm = q->GetBookmark();
    q->Last();
    EXPECT_TRUE(q->BookmarkValid(bm));
    q->GotoBookmark(bm);
    EXPECT_EQ(q->FieldByName(QStringLiteral("Name"))->AsString(), QStringLiteral("B"));

    // Close and reopen with a new row in front: the bookmark still finds "B" by its key.
    Exec(QStringLiteral("insert into Guest (Name) values ('0')"));
    q->Close();
    q->Open();
    ASSERT_TRUE(q->BookmarkValid(bm));
    q->GotoBookmark(bm);
    EXPECT_EQ(q->FieldByName(QStringLiteral("Name"))->AsString(), QStringLiteral("B"));
    // The rows are now 0, A, B, C, so B has moved from row 2 to row 3. A bookmark that stored the
    // position would have led to A.
    EXPECT_EQ(q->RecNo(), 3);

    q->Delete();
    // Once its row is deleted the bookmark is no longer valid. GotoBookmark raises in that case,
    // so BookmarkValid has to be asked first.
    EXPECT_FALSE(q->BookmarkValid(bm));
    EXPECT_THROW(q->GotoBookmark(bm), EDatabaseError);
    TBookmark empty;
    // A bookmark that was never set can be tested without an error.
    EXPECT_FALSE(q->BookmarkValid(empty));
}

TEST_P(DataSet, DataSourcesReportStateAndDataChanges)
{
    CreateGuests();
    AddGuests({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
    auto q = Query(QStringLiteral("select * from Guest order by Room"));
    TDataSource ds(q.get());
    QStringList log;
    // The log holds the enumeration's numbers: 1 for dsBrowse after opening, 2 for dsEdit, and 1
    // again after the post.
    ds.OnStateChange = [&log](TDataSource *s) { log << QStringLiteral("state%1").arg(int(s->State())); };
    int dataChanges = 0;
    TField *lastField = nullptr;
    ds.OnDataChange = [&](TDataSource *, TField *f) {
        ++dataChanges;
        lastField = f;
    };
    EXPECT_EQ(ds.State(), dsInactive);
    q->Open();
    q->Edit();
    q->FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("X"));
    // When a single field changes, the source passes that field on, so a control bound to another
    // field can ignore it.
    EXPECT_EQ(lastField, q->FieldByName(QStringLiteral("Name")));
    q->Post();
    EXPECT_EQ(Log(log), QStringLiteral("state1,state2,state1"));

    // Held controls see nothing until they are let go, then one change.
    dataChanges = 0;
    q->DisableControls();
    EXPECT_TRUE(q->ControlsDisabled());
    // The loop has no body because only the movement matters: without the hold, its steps would be
    // reported to the source.
    for (q->First(); !q->Eof(); q->Next()) {
    }
    EXPECT_EQ(dataChanges, 0);
    q->EnableControls();
    // However many moves were held back, letting go reports a single change.
    EXPECT_EQ(dataChanges, 1);

    ds.SetEnabled(false);
    // A disabled source shows its controls an inactive data set although the query is still open.
    EXPECT_EQ(ds.State(), dsInactive);
    ds.SetEnabled(true);
    q->Close();
    EXPECT_EQ(ds.State(), dsInactive);
    // The query is destroyed before the source that points to it, the reverse of the usual order,
    // so the source must drop its pointer.
    q.reset(); // the source forgets a destroyed data set
    EXPECT_EQ(ds.DataSet(), nullptr);
}

TEST_P(DataSet, DetailQueryFollowsItsMaster)
{
    Exec(QStringLiteral("create table Booking (ydNumber int primary key, JDDX varchar(20))"));
    Exec(QStringLiteral("create table BookedRoom (Id int primary key, ydNumber int, RoomNum varchar(10))"));
    Exec(QStringLiteral("insert into Booking values (1, 'one'), (2, 'two'), (3, 'three')"));
    Exec(QStringLiteral("insert into BookedRoom values (1, 1, '101'), (2, 1, '102'), (3, 2, '201')"));
    auto master = Query(QStringLiteral("select * from Booking order by ydNumber"));
    TDataSource dsMaster(master.get());
    // The parameter has the name of a master field, and through that name it takes its value from
    // the master's current record.
    auto detail = Query(QStringLiteral("select * from BookedRoom where ydNumber=:ydNumber order by  Id"));
    detail->Parameters.ParamByName(QStringLiteral("ydNumber"))->DataType = ftInteger;
    detail->SetDataSource(&dsMaster);
    int detailOpens = 0;
    detail->AfterOpen = [&detailOpens](TDataSet *) { ++detailOpens; };
    master->Open();
    detail->Open();
    // The master stands on booking 1, which has rooms 101 and 102.
    EXPECT_EQ(detail->RecordCount(), 2);
    master->Next();
    EXPECT_EQ(detail->RecordCount(), 1);
    EXPECT_EQ(detail->FieldByName(QStringLiteral("RoomNum"))->AsString(), QStringLiteral("201"));
    master->Next();
    // Booking 3 has no rooms: the detail is open and empty, which is not an error.
    EXPECT_TRUE(detail->IsEmpty());
    // One opening by the test and one for each of the two moves; a second run for the same move
    // would raise the count.
    EXPECT_EQ(detailOpens, 3);

    // A table as detail through MasterFields.
    TADOTable rooms(conn.get());
    rooms.SetTableName(QStringLiteral("BookedRoom"));
    // With the descending sort, room 102 comes before 101 for booking 1, which shows that order
    // and master field work together.
    rooms.SetIndexFieldNames(QStringLiteral("RoomNum DESC"));
    rooms.SetMasterSource(&dsMaster);
    rooms.SetMasterFields(QStringLiteral("ydNumber"));
    // The queries above left the master on booking 3, so it goes back to the start before the
    // table opens.
    master->First();
    rooms.Open();
    EXPECT_EQ(rooms.RecordCount(), 2);
    EXPECT_EQ(rooms.FieldByName(QStringLiteral("RoomNum"))->AsString(), QStringLiteral("102"));
    master->Next();
    EXPECT_EQ(rooms.RecordCount(), 1);
    // Held master controls hold the details too.
    master->DisableControls();
    master->First();
    // The master is already on booking 1, but the table still shows the single room of booking 2
    // until the controls are released.
    EXPECT_EQ(rooms.RecordCount(), 1);
    master->EnableControls();
    EXPECT_EQ(rooms.RecordCount(), 2);
}

TEST_P(DataSet, RequeryAndRefreshSeeOtherWorkstationsChanges)
{
    CreateGuests();
    AddGuests({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
    auto q = Query(QStringLiteral("select * from Guest order by Name"));
    q->Open();
    // The field object and its label are kept to see whether they outlive the re-reading.
    TField *name = q->FieldByName(QStringLiteral("Name"));
    name->SetDisplayLabel(QStringLiteral("姓名"));
    q->Locate(QStringLiteral("Name"), QStringLiteral("C"));
    {
        // The other workstation: a connection of its own to the same database.
        TADOConnection other(ConnectionString());
        other.Open();
        // Qt keeps connections by name, so equal names would mean a shared connection and no
        // second workstation at all.
        ASSERT_NE(other.Database().connectionName(), conn->Database().connectionName());
        other.Execute(QStringLiteral("insert into Guest (Name) values ('AA')"));
        other.Execute(QStringLiteral("update Guest set Room = 7 where Name = 'C'"));
        other.Close();
    }
    // Refresh reads the rows again and returns to the same record: with AA added, C moves from row
    // 3 to row 4 and stays current.
    q->Refresh();
    EXPECT_EQ(q->FieldByName(QStringLiteral("Name"))->AsString(), QStringLiteral("C"));
    EXPECT_EQ(q->FieldByName(QStringLiteral("Room"))->AsInteger(), 7);
    EXPECT_EQ(q->RecordCount(), 4);
    EXPECT_EQ(q->FieldByName(QStringLiteral("Name")), name) << "the same fields keep their settings";
    EXPECT_EQ(name->DisplayLabel(), QStringLiteral("姓名"));
    q->Requery();
    // Requery also reads again but starts at the first row, so code that wants to keep its place
    // needs Refresh.
    EXPECT_EQ(q->RecNo(), 1);
    EXPECT_EQ(q->FieldByName(QStringLiteral("Name"))->AsString(), QStringLiteral("A"));
}

TEST_P(DataSet, ColumnsAddedSinceTheTableWasLastReadAreWritable)
{
    CreateGuests();
    AddGuests({QStringLiteral("A")});
    auto q = Query(QStringLiteral("select * from Guest order by Name"));
    // This first opening reads the table in its old form, so whatever is remembered of its columns
    // is out of date after the changes below.
    q->Open();
    q->Close();
    // This program's own change of the table, and then another workstation's.
    conn->Execute(QStringLiteral("alter table Guest add Extra varchar(20)"));
    q->Open();
    q->Edit();
    q->FieldByName(QStringLiteral("Extra"))->SetAsString(QStringLiteral("mine"));
    // The post must write the column just added. The same query is used, so its knowledge of the
    // table has to be renewed on opening.
    q->Post();
    q->Close();
    {
        TADOConnection other(ConnectionString());
        other.Open();
        // This change comes through another connection, so nothing passing through this program's
        // own connection reveals it.
        other.Execute(QStringLiteral("alter table Guest add Phone varchar(20)"));
        other.Close();
    }
    q->Open();
    q->Edit();
    q->FieldByName(QStringLiteral("Phone"))->SetAsString(QStringLiteral("8001"));
    q->Post();
    auto check = Query(QStringLiteral("select Extra, Phone from Guest where Name = 'A'"));
    check->Open();
    EXPECT_EQ(check->FieldByName(QStringLiteral("Extra"))->AsString(), QStringLiteral("mine"));
    EXPECT_EQ(check->FieldByName(QStringLiteral("Phone"))->AsString(), QStringLiteral("8001"));
    // The count of a sorted query leaves the order out, with the same result.
    auto sorted = Query(QStringLiteral("select * from Guest where Name <> :n order by Name"));
    sorted->Parameters.ParamByName(QStringLiteral("n"))->SetAsString(QStringLiteral("zz"));
    sorted->Open();
    // No guest is named zz, so the one guest is counted. The parameter must still be bound in the
    // statement that counts.
    EXPECT_EQ(sorted->RecordCount(), 1);
}

TEST_P(DataSet, TableSortsByItsIndexFields)
{
    CreateGuests();
    // The rooms follow the order of adding: C has 101, A 102 and B 103, so the order by name and
    // the order by room differ.
    AddGuests({QStringLiteral("C"), QStringLiteral("A"), QStringLiteral("B")});
    TADOTable t(conn.get());
    t.SetTableName(QStringLiteral("Guest"));
    t.SetIndexFieldNames(QStringLiteral("Name"));
    t.Open();
    EXPECT_EQ(t.FieldByName(QStringLiteral("Name"))->AsString(), QStringLiteral("A"));
    t.Last();
    t.SetIndexFieldNames(QStringLiteral("Room DESC")); // re-sorts and keeps the current record
    EXPECT_EQ(t.FieldByName(QStringLiteral("Name"))->AsString(), QStringLiteral("C"));
    // By descending room the order is B, A, C, so the current record C is now in row 3.
    EXPECT_EQ(t.RecNo(), 3);
    t.Append();
    t.FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("D"));
    t.Post();
    EXPECT_EQ(CountRows(QStringLiteral("Guest")), 4);
    // The text must be a list of fields with an optional direction. Anything else raises and is
    // not run as SQL.
    EXPECT_THROW(t.SetIndexFieldNames(QStringLiteral("Name; drop table Guest")), EDatabaseError);
}

TEST_P(DataSet, StoredProceduresArePostgresFunctions)
{
    TADOStoredProc sp(conn.get());
    sp.SetProcedureName(QStringLiteral("qvGetMaxTeamId"));
    // Parameters carry an "@" in front, while the functions below declare their arguments without
    // it, so the two are matched with the sign left out.
    sp.Parameters.CreateParameter(QStringLiteral("@return_value"), ftInteger, pdReturnValue, 0, 0);
    sp.Parameters.CreateParameter(QStringLiteral("@nMaxTeamId"), ftInteger, pdOutput, 0, 0);
    if (!Pg()) {
        try {
            // SQLite has no stored procedures, so the call raises, and the message names the
            // procedure so that a report shows which one was wanted.
            sp.ExecProc();
            FAIL();
        } catch (const EDatabaseError &e) {
            EXPECT_TRUE(e.Message().contains(QLatin1String("qvGetMaxTeamId"))) << e.what();
        }
        return;
    }
    Exec(QStringLiteral("create table Team (Tuandui_id int)"));
    Exec(QStringLiteral("insert into Team values (4), (9)"));
    // This function delivers its result through an output argument, the next one as a return
    // value, so both ways back into the parameters are covered.
    Exec(QStringLiteral("create function qvGetMaxTeamId(out nMaxTeamId int) as $$ "
                        "select coalesce(max(Tuandui_id), 0) from Team $$ language sql"));
    Exec(QStringLiteral("create function qvGetTuanduiZzCount(nTuandui_Id int) returns int as $$ "
                        "select count(*)::int from Team where Tuandui_id = nTuandui_Id $$ language sql"));
    sp.ExecProc();
    // The larger of the two stored numbers, 4 and 9.
    EXPECT_EQ(sp.Parameters.ParamByName(QStringLiteral("@nMaxTeamId"))->AsInteger(), 9);

    TADOStoredProc count(conn.get());
    // The ";1" is a procedure number in the SQL Server manner. The function was created without
    // it, so it is dropped before the call.
    count.SetProcedureName(QStringLiteral("qvGetTuanduiZzCount;1"));
    count.Parameters.CreateParameter(QStringLiteral("@return_value"), ftInteger, pdReturnValue, 0, 0);
    count.Parameters.CreateParameter(QStringLiteral("@nTuandui_Id"), ftInteger, pdInput, 0, 4);
    count.ExecProc();
    // Team 4 occurs once, and the function's return value arrives in the parameter marked as such.
    EXPECT_EQ(count.Parameters.ParamByName(QStringLiteral("@return_value"))->AsInteger(), 1);
}

TEST_P(DataSet, DisplayTextsFormatsAndHandlers)
{
    CreateGuests();
    AddGuests({QStringLiteral("Ann")});
    Exec(QStringLiteral("update Guest set Price = 1234567.5, Rate = 0.5, VIP = %1, Arrive = '2024-05-06 00:00:00'")
             .arg(Pg() ? QStringLiteral("true") : QStringLiteral("1")));
    auto q = Query(QStringLiteral("select * from Guest"));
    q->Open();
    TField *price = q->FieldByName(QStringLiteral("Price"));
    EXPECT_EQ(price->Alignment(), taRightJustify);
    EXPECT_EQ(price->DisplayText(), QStringLiteral("1,234,567.50"));
    // DisplayText is for showing and groups the digits; Text is what an editor starts with and
    // leaves the separators out.
    EXPECT_EQ(price->Text(), QStringLiteral("1234567.50"));
    // The edit format acts on Text, the display format set further down on DisplayText.
    price->SetEditFormat(QStringLiteral("0.0000"));
    EXPECT_EQ(price->Text(), QStringLiteral("1234567.5000"));
    EXPECT_EQ(q->FieldByName(QStringLiteral("Rate"))->DisplayText(), QStringLiteral("0.5"));
    price->SetDisplayFormat(QStringLiteral("￥###,###,###,##0.00"));
    EXPECT_EQ(price->DisplayText(), QStringLiteral("￥1,234,567.50"));
    TField *arrive = q->FieldByName(QStringLiteral("Arrive"));
    // A date-time at midnight is shown as a date alone; a format that asks for the time brings
    // back "00:00".
    EXPECT_EQ(arrive->DisplayText(), QStringLiteral("2024-05-06"));
    // In this picture "mm" after the year is the month, and "nn" is the minutes.
    arrive->SetDisplayFormat(QStringLiteral("yyyy-mm-dd hh:nn"));
    EXPECT_EQ(arrive->DisplayText(), QStringLiteral("2024-05-06 00:00"));
    TField *vip = q->FieldByName(QStringLiteral("VIP"));
    // The handler fills the text only for display. For editing it leaves the text it was given,
    // which is empty, and that is why Text() is empty below.
    vip->OnGetText = [](TField *f, QString &text, bool display) {
        if (display)
            text = f->AsBoolean() ? QStringLiteral("√") : QStringLiteral("×");
    };
    EXPECT_EQ(vip->DisplayText(), QStringLiteral("√"));
    EXPECT_EQ(vip->Text(), QString());
    TField *room = q->FieldByName(QStringLiteral("Room"));
    // With this handler set, SetText hands the typed text over and stores nothing itself, so the
    // room stays 101 after "999".
    room->OnSetText = [](TField *, const QString &) {}; // typing does not change it
    q->Edit();
    room->SetText(QStringLiteral("999"));
    EXPECT_EQ(room->AsInteger(), 101);
    q->Cancel();
    // A field without a label of its own is captioned with its name.
    EXPECT_EQ(q->FieldByName(QStringLiteral("Name"))->DisplayLabel(),
              q->FieldByName(QStringLiteral("Name"))->FieldName());
}

TEST_P(DataSet, DisplayAndEditTextsOfEveryFieldKind)
{
    CreateGuests();
    AddGuests({QStringLiteral("张三"), QStringLiteral("李四")});
    // Date and bytes go in as typed parameters, so the statement needs no literal form that both
    // databases would have to share.
    TParameters p;
    p.CreateParameter(QStringLiteral("Arrive"), ftDateTime)->Value = QDateTime(QDate(2024, 2, 29), QTime(23, 59, 58));
    p.CreateParameter(QStringLiteral("Photo"), ftBlob)->Value = QByteArray("jpeg");
    conn->Execute(QStringLiteral("update Guest set Price = 1234.5, Rate = 0.125, VIP = %1, Arrive = :Arrive, "
                                 "Note = 'line 1\nline 2', Photo = :Photo where Room = 101")
                      .arg(Pg() ? QStringLiteral("true") : QStringLiteral("1")),
                  &p);
    auto q = Query(QStringLiteral("select * from Guest order by Room"));
    q->Open();

    // The first guest has every column; the second only a name and a room (the rest NULL: empty texts).
    struct Case {
        const char *field;
        const char *display;
        const char *edit;
    } filled[] = {{"Name", "张三", "张三"},
                  {"Room", "101", "101"},
                  {"Price", "1,234.50", "1234.50"},
                  {"Rate", "0.125", "0.125"},
                  {"VIP", "True", "True"},
                  {"Arrive", "2024-02-29 23:59:58", "2024-02-29 23:59:58"},
                  {"Note", "line 1\nline 2", "line 1\nline 2"},
                  {"Photo", "(BLOB)", "jpeg"}};
    // The two texts differ for Price, where only the display has separators, and for Photo, which
    // shows a placeholder but gives its bytes as text for editing.
    for (const Case &c : filled) {
        const TField *f = q->FieldByName(QString::fromLatin1(c.field));
        EXPECT_EQ(f->DisplayText(), QString::fromUtf8(c.display)) << c.field;
        EXPECT_EQ(f->Text(), QString::fromUtf8(c.edit)) << c.field;
    }
    q->Next();
    // NULL gives an empty text for every kind: VIP does not show as False, and Photo does not show
    // its placeholder.
    for (const char *field : {"Price", "Rate", "VIP", "Arrive", "Note", "Photo"}) {
        const TField *f = q->FieldByName(QString::fromLatin1(field));
        EXPECT_EQ(f->DisplayText(), QString()) << field;
        EXPECT_EQ(f->Text(), QString()) << field;
    }
    // Back to the first guest, since the handlers below expect room 101 and a rate that is not
    // NULL.
    q->First();

    // A handler that reads its own field's text gets the field's own text, for display and for editing.
    TField *room = q->FieldByName(QStringLiteral("Room"));
    // The handler reads the same field whose text is being asked for. That inner read must give
    // the plain "101" and not call the handler again, or the calls would never end.
    room->OnGetText = [](TField *f, QString &text, bool display) {
        text = (display ? QStringLiteral("房%1") : QStringLiteral("#%1")).arg(display ? f->DisplayText() : f->Text());
    };
    EXPECT_EQ(room->DisplayText(), QStringLiteral("房101"));
    EXPECT_EQ(room->Text(), QStringLiteral("#101"));

    // A handler that raises passes the failure on, and runs again on the next read.
    int calls = 0;
    TField *rate = q->FieldByName(QStringLiteral("Rate"));
    // Only the first call fails. If the failure left the field marked as busy in its handler, the
    // next read would give the plain 0.125 instead of "shown".
    rate->OnGetText = [&calls](TField *, QString &text, bool display) {
        if (++calls == 1)
            throw EDatabaseError(QStringLiteral("no text"));
        text = display ? QStringLiteral("shown") : QStringLiteral("edited");
    };
    EXPECT_THROW(rate->DisplayText(), EDatabaseError);
    EXPECT_EQ(rate->DisplayText(), QStringLiteral("shown"));
    // Counting starts again, so that the editing text goes through the same failure and recovery.
    calls = 0;
    EXPECT_THROW(rate->Text(), EDatabaseError);
    EXPECT_EQ(rate->Text(), QStringLiteral("edited"));
}

TEST_P(DataSet, FieldSettingsDescribeAndGuardTheColumns)
{
    CreateGuests();
    AddGuests({QStringLiteral("Ann")});
    auto q = Query(QStringLiteral("select * from Guest"));
    q->Open();
    TField *name = q->FieldByName(QStringLiteral("Name"));
    TField *room = q->FieldByName(QStringLiteral("Room"));
    TField *price = q->FieldByName(QStringLiteral("Price"));
    // Required follows NOT NULL without a default; an identity column is filled by the database.
    EXPECT_TRUE(name->Required());
    EXPECT_FALSE(room->Required());
    // The identity must not count as required, or a new row posted without an Id would be refused
    // before the database could number it.
    EXPECT_FALSE(q->FieldByName(QStringLiteral("Id"))->Required());
    EXPECT_TRUE(room->Visible());
    EXPECT_EQ(name->Alignment(), taLeftJustify);
    EXPECT_EQ(room->Alignment(), taRightJustify);
    // 19 characters is the length of a full date and time such as 2024-02-29 23:59:58.
    EXPECT_EQ(q->FieldByName(QStringLiteral("Arrive"))->DisplayWidth(), 19);

    room->SetDisplayWidth(6);
    room->SetAlignment(taCenter);
    room->SetVisible(false);
    EXPECT_EQ(room->DisplayWidth(), 6);
    EXPECT_EQ(room->Alignment(), taCenter);
    EXPECT_FALSE(room->Visible());

    // A read-only field refuses a value; the record's other fields take theirs.
    room->SetReadOnly(true);
    // The lock on one field is separate from the record's state: Edit succeeds, and the refusal
    // comes when the room is set.
    q->Edit();
    try {
        room->SetAsInteger(999);
        FAIL() << "a read-only field took a value";
    } catch (const EDatabaseError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("\"%1\" 不能修改。").arg(room->DisplayName()));
    }
    price->SetAsCurrency(88);
    // Clear makes the value NULL, not zero, and does so even after a value was set in the same
    // edit.
    price->Clear();
    EXPECT_TRUE(price->IsNull());
    name->SetAsString(QStringLiteral("Anna"));
    q->Post();
    q->Close();
    // Reading again shows that the post stored the name and the NULL price and left the locked
    // room as it was.
    q->Open();
    EXPECT_EQ(q->FieldByName(QStringLiteral("Room"))->AsInteger(), 101);
    EXPECT_TRUE(q->FieldByName(QStringLiteral("Price"))->IsNull());
    EXPECT_EQ(q->FieldByName(QStringLiteral("Name"))->AsString(), QStringLiteral("Anna"));
}

TEST(FormatPictures, NumberAndDateTimePictures)
{
    // Up to three sections serve positive, negative and zero values. 0.2 rounds to 0 under "#,##0"
    // and so takes the third, "zero". With a single section a minus goes in front of everything,
    // even the currency sign: -￥5.00.
    struct Case {
        const char *format;
        double value;
        const char *text;
    } numbers[] = {
        {"￥###,###,###,##0.00", 1234567.5, "￥1,234,567.50"},
        {"￥###,###,###,##0.00", -5, "-￥5.00"},
        {"###########0.00", 1234567.5, "1234567.50"},
        {"###########0.00", 0, "0.00"},
        {"0.00", 1.005, "1.01"},
        {"0.00", 2.675, "2.68"},
        {"#.##", 0.5, ".5"},
        {"0.##", 3, "3"},
        {"#,##0;(#,##0);zero", -1234, "(1,234)"},
        {"#,##0;(#,##0);zero", 0.2, "zero"},
    };
    // The doubles nearest to 1.005 and 2.675 lie just below the half, but the decimal digits are
    // what is rounded, hence 1.01 and 2.68.
    for (const Case &c : numbers)
        EXPECT_EQ(dbfmt::FormatFloat(QString::fromUtf8(c.format), c.value), QString::fromUtf8(c.text)) << c.format;
    const QDateTime at(QDate(2024, 3, 9), QTime(7, 5, 4));
    // "mm" means minutes when it follows the hours, here and in "h:mm", and the month otherwise.
    EXPECT_EQ(dbfmt::FormatDateTime(QStringLiteral("yyyy-MM-dd HH:mm:ss"), at), QStringLiteral("2024-03-09 07:05:04"));
    EXPECT_EQ(dbfmt::FormatDateTime(QStringLiteral("yyyy-mm-dd hh:nn"), at), QStringLiteral("2024-03-09 07:05"));
    // The slash in the picture stands for the date separator, which is written as a dash.
    EXPECT_EQ(dbfmt::FormatDateTime(QStringLiteral("m/d h:mm"), at), QStringLiteral("3-9 7:05"));
    // A time without a date is placed on day zero, so it can be stored and compared like any other
    // date-time.
    EXPECT_EQ(dbfmt::ParseDateTimeText(QStringLiteral("08:00:00")), QDateTime(dbfmt::DayZero(), QTime(8, 0)));
    // Days are counted from 30 December 1899: 1 January 1900 is day 2, and noon adds the half.
    EXPECT_EQ(dbfmt::DateTimeToDouble(QDateTime(QDate(1900, 1, 1), QTime(12, 0))), 2.5);
    EXPECT_EQ(dbfmt::DoubleToDateTime(0.5), QDateTime(dbfmt::DayZero(), QTime(12, 0)));
    EXPECT_DOUBLE_EQ(dbfmt::RoundTo(1234.56785, 4), 1234.5679);
}

// RoundTo reads the double where it lies clear of a half unit of the last place kept and the decimal digits
// near one: both give what the decimal form rounded half away from zero gives (the digits FormatFloat writes),
// on a half, a few units of the last place either side of it, and far from it.
TEST(DbFormat, RoundingGivesTheDecimalValueRoundedOnceOnEitherRoad)
{
    // Fixed cases for halves, negatives and carries: 99999999.995 goes over to 100000000. At
    // fifteen significant digits 1.4849999999999994 reads as 1.485, which agrees with the expected
    // 1.49. 0.33495 is rounded once from its full digits for each number of places, to 0.33 and to
    // 0.335.
    const struct {
        double value;
        int decimals;
        double rounded;
    } cases[] = {
        {1.005, 2, 1.01},
        {2.675, 2, 2.68},
        {0.33495, 2, 0.33},
        {0.33495, 4, 0.335},
        {0.125, 2, 0.13},
        {-1.005, 2, -1.01},
        {0.0049, 2, 0.0},
        {99999999.995, 2, 100000000.0},
        {1.4849999999999994, 2, 1.49},
        {7.5, 0, 8.0},
        {-7.5, 0, -8.0},
        {12.34, 1, 12.3},
    };
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(dbfmt::RoundTo(c.value, c.decimals), c.rounded) << c.value << " to " << c.decimals;
    // Counts every mismatch of the sweep, but only the first ten are printed, so that a general
    // failure stays readable.
    int differ = 0;
    for (const int decimals : {2, 4})
        for (const double base : {0.0, 3.0, 2048.0, 98765.0})
            for (int k = 0; k < 300; k += base == 0.0 ? 1 : 29)
                for (const double half : {0.5, 0.495, 0.2}) {
                    // For base 3, k = 29 and half = 0.5 with two decimals this is 3 + 29.5 / 100 =
                    // 3.295, a half of the last place kept. 0.495 lies close to the half and 0.2
                    // well away from it.
                    double x = base + (k + half) / std::pow(10.0, decimals);
                    // Three steps down and then seven values upwards test the number itself and
                    // three neighbouring doubles on either side.
                    for (int i = 0; i < 3; ++i)
                        x = std::nextafter(x, 0.0);
                    for (int i = 0; i < 7; ++i, x = std::nextafter(x, 1e9)) {
                        // Builds "0.00" or "0.0000", so the formatted text has exactly the
                        // decimals that RoundTo keeps.
                        const QString pattern = QStringLiteral("0.") + QString(decimals, QLatin1Char('0'));
                        const double digits = dbfmt::FormatFloat(pattern, x).toDouble();
                        if (dbfmt::RoundTo(x, decimals) != digits && ++differ <= 10)
                            ADD_FAILURE() << QString::number(x, 'g', 17).toStdString() << " to " << decimals << ": "
                                          << dbfmt::RoundTo(x, decimals) << " against " << digits;
                        // The negative value must mirror the positive one, since halves go away
                        // from zero on both sides: 1.005 gives 1.01 and -1.005 gives -1.01.
                        if (dbfmt::RoundTo(-x, decimals) != -digits && ++differ <= 10)
                            ADD_FAILURE() << "-" << QString::number(x, 'g', 17).toStdString();
                    }
                }
    EXPECT_EQ(differ, 0);
}
