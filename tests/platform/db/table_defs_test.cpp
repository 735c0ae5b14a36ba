/*
 * Tests the table-definition layer over the TempDatabase fixture. The cases create tables, fields
 * and indexes through TableDef, FieldDef and IndexDef objects and read them back. They check the
 * engine error number of each bad definition, column changes made the way the schema update makes
 * them, key indexes, and definitions kept across calls but refreshed when a second connection
 * changes the schema. The fixture's helpers turn rows and index definitions into string lists, so
 * each check is one list comparison.
 */
#include "platform/db/base/field_type.h"
#include "platform/db/connection.h"
#include "temp_database.h"

namespace db::testing {
namespace {

class TableDefsTest : public TempDatabase {
  protected:
    // Every value of a column, in key order, as text ("Null" for Null).
    QStringList column(const QString& table, const QString& name) {
        // Values are collected row by row from a Snapshot recordset over the whole table.
        QStringList values;
        Recordset rs = db_.openRecordset(table, RecordsetType::Snapshot);
        for (; !rs.eof(); rs.moveNext()) {
            const vb::Variant v = rs.value(name);
            // Writing Null as a word keeps a Null apart from an empty text in the compared lists.
            values << (v.isNull() ? QStringLiteral("Null") : v.toString());
        }
        return values;
    }

    // Builds the form the tests compare against, e.g. "idx_trd_id primary unique +trd_id": the
    // name, each flag that is set, then fieldsText, where "+" marks an ascending field, "-" a
    // descending one and ";" separates fields.
    QString describe(const IndexDef& index) {
        return index.name() + (index.primary() ? " primary" : "") +
               (index.unique() ? " unique" : "") + " " + index.fieldsText();
    }

    QStringList indexes(const QString& table) {
        QStringList result;
        // A fresh lookup through db_.tableDefs() each time, so the list shows what is stored and
        // not what a held TableDef object still has. Order matters because callers compare ordered
        // lists.
        for (const IndexDef& index : db_.tableDefs().item(table).indexes().toList())
            result << describe(index);
        return result;
    }
};

TEST_F(TableDefsTest, NewTableReadsBackAsItWasDefined) {
    TableDef table = db_.createTableDef("tbl_docs");
    FieldDef id = table.createField("trd_id", dbLong);
    // Attributes are set on the field object before it is appended to its table.
    id.setAttributes(dbAutoIncrField);
    table.fields().append(id);
    IndexDef key = table.createIndex("idx_trd_id");
    key.setPrimary(true);
    key.setUnique(true);
    key.appendField("trd_id");
    // The index is added to the table definition before the table itself is appended to the
    // database.
    table.indexes().append(key);
    FieldDef text = table.createField("trd_text", dbText, 64);
    text.setAllowZeroLength(true);
    // The default is an expression, quotes included; it reads back with its quotes, while the row
    // gets the bare text none.
    text.setDefaultValue("\"none\"");
    table.fields().append(text);
    FieldDef date = table.createField("trd_date", dbDate);
    date.setRequired(true);
    table.fields().append(date);
    IndexDef byDate = table.createIndex("idx_trd_date");
    byDate.appendField("trd_date", true);
    byDate.appendField("trd_text");
    table.indexes().append(byDate);
    // Each name comes from the numeric value of its type constant, which is why the expected names
    // below are f1, f2, f3, f5, f6, f7 and f12.
    for (int type : {dbBoolean, dbByte, dbInteger, dbCurrency, dbSingle, dbDouble, dbMemo})
        table.fields().append(table.createField(QStringLiteral("f%1").arg(type), type));
    // Appending to the database creates the table, and the field object made earlier then reports
    // itself appended.
    db_.tableDefs().append(table);
    EXPECT_TRUE(id.isAppended());

    TableDefs defs = db_.tableDefs();
    EXPECT_EQ(defs.count(), 1);  // the side tables stay hidden
    // Lookup by name ignores case.
    EXPECT_TRUE(defs.contains("TBL_DOCS"));
    const FieldDefs fields = defs.item("tbl_docs").fields();
    struct Expected {
        const char* name;
        int type;
        int size;
        int attributes;
        bool allowZeroLength;
        bool required;
        const char* defaultValue;
    };
    // Fields read back in the order they were appended. Fixed-size types report their byte size,
    // and the memo reports 0.
    const Expected expected[] = {
        {"trd_id", dbLong, 4, dbAutoIncrField, false, false, ""},
        {"trd_text", dbText, 64, 0, true, false, "\"none\""},
        {"trd_date", dbDate, 8, 0, false, true, ""},
        {"f1", dbBoolean, 1, 0, false, false, ""},
        {"f2", dbByte, 1, 0, false, false, ""},
        {"f3", dbInteger, 2, 0, false, false, ""},
        {"f5", dbCurrency, 8, 0, false, false, ""},
        {"f6", dbSingle, 4, 0, false, false, ""},
        {"f7", dbDouble, 8, 0, false, false, ""},
        {"f12", dbMemo, 0, 0, false, false, ""},
    };
    // ASSERT rather than EXPECT, so the loop below never reads past the expected array.
    ASSERT_EQ(fields.count(), static_cast<int>(std::size(expected)));
    for (int i = 0; i < fields.count(); ++i) {
        const FieldDef f = fields.item(i);
        const Expected& e = expected[i];
        SCOPED_TRACE(e.name);
        EXPECT_EQ(f.name(), e.name);
        EXPECT_EQ(f.type(), e.type);
        EXPECT_EQ(f.size(), e.size);
        EXPECT_EQ(f.attributes(), e.attributes);
        EXPECT_EQ(f.allowZeroLength(), e.allowZeroLength);
        EXPECT_EQ(f.required(), e.required);
        EXPECT_EQ(f.defaultValue(), e.defaultValue);
        // ordinalPosition counts from 0 in append order.
        EXPECT_EQ(f.ordinalPosition(), i);
    }
    EXPECT_EQ(indexes("tbl_docs"), (QStringList{"idx_trd_id primary unique +trd_id",
                                                "idx_trd_date -trd_date;+trd_text"}));

    // The definition holds in the rows: the default, Required and the AutoNumber.
    db_.execute("INSERT INTO tbl_docs (trd_date) VALUES (#1/2/2024#)");
    // trd_text was left out of the insert, so it takes its default.
    EXPECT_EQ(column("tbl_docs", "trd_text"), QStringList{"none"});
    // The AutoNumber starts at 1 in a new table.
    EXPECT_EQ(column("tbl_docs", "trd_id"), QStringList{"1"});
    // Leaving out the Required trd_date fails with kErrRequired.
    EXPECT_EQ(errorNumber([&] { db_.execute("INSERT INTO tbl_docs (trd_text) VALUES ('x')"); }),
              kErrRequired);
}

TEST_F(TableDefsTest, DefinitionErrorsCarryTheEngineNumbers) {
    db_.execute("CREATE TABLE Pages (Kennummer LONG, Name TEXT(50))");
    TableDefs defs = db_.tableDefs();
    TableDef pages = defs.item("Pages");
    TableDef again = db_.createTableDef("pages");
    again.fields().append(again.createField("x", dbLong));
    // Holds no fields, so appending it must fail.
    TableDef empty = db_.createTableDef("Empty");
    IndexDef noFields = pages.createIndex("NoFields");
    IndexDef onName = pages.createIndex("ByName");
    onName.appendField("Name");
    pages.indexes().append(onName);
    IndexDef sameName = pages.createIndex("byname");
    sameName.appendField("Kennummer");
    IndexDef unknownColumn = pages.createIndex("Other");
    unknownColumn.appendField("Nope");
    struct Case {
        const char* what;
        std::function<void()> call;
        int error;
    };
    const Case cases[] = {
        {"missing table", [&] { defs.item("Nope"); }, kErrItemNotFound},
        {"missing field", [&] { pages.fields().item("Nope"); }, kErrItemNotFound},
        {"missing index", [&] { pages.indexes().item("Nope"); }, kErrItemNotFound},
        {"table twice", [&] { defs.append(again); }, kErrTableExists},
        {"table without fields", [&] { defs.append(empty); }, kErrNoFieldDefined},
        {"field twice", [&] { pages.fields().append(pages.createField("NAME", dbText, 5)); },
         kErrDuplicateField},
        {"index without fields", [&] { pages.indexes().append(noFields); }, kErrNoFieldDefined},
        {"index twice", [&] { pages.indexes().append(sameName); }, kErrIndexExists},
        {"index on missing column", [&] { pages.indexes().append(unknownColumn); },
         kErrItemNotFound},
        {"indexed field dropped", [&] { pages.fields().remove("Name"); }, kErrFieldInIndex},
        {"type of appended field", [&] { pages.fields().item("Name").setType(dbMemo); },
         kErrInvalidOperation},
        {"dropping a missing table", [&] { defs.remove("Nope"); }, kErrItemNotFound},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // errorNumber returns 0 when no error is raised, so a call that wrongly succeeds shows as
        // a mismatch and not as a crash.
        EXPECT_EQ(errorNumber(c.call), c.error);
    }
    // No failed call left anything behind: still one table, and the refused field removal kept the
    // index on Name.
    EXPECT_EQ(db_.tableDefs().count(), 1);
    EXPECT_EQ(indexes("Pages"), QStringList{"ByName +Name"});
}

TEST_F(TableDefsTest, ColumnsChangeTheWayTheSchemaUpdateChangesThem) {
    db_.execute("CREATE TABLE Pages (Kennummer COUNTER, Resources TEXT(10), Connected YESNO)");
    db_.execute("CREATE INDEX ConnectedIndex ON Pages (Connected)");
    db_.execute("INSERT INTO Pages (Resources) VALUES ('D1;D2;')");
    db_.execute("INSERT INTO Pages (Resources) VALUES (Null)");
    TableDef pages = db_.tableDefs().item("Pages");

    // Adding a column: the default holds for new rows; existing rows are filled by SQL.
    FieldDef days = pages.createField("DisplayDays", dbInteger);
    days.setDefaultValue("28");
    pages.fields().append(days);
    EXPECT_EQ(days.isAppended(), true);
    // The default reads back as the text that was set.
    EXPECT_EQ(pages.fields().item("displaydays").defaultValue(), "28");
    FieldDef since = pages.createField("Since", dbDate);
    since.setDefaultValue("#03/04/2024 00:00:00#");
    pages.fields().append(since);

    // Resizing through a renamed copy, as the schema update does it.
    pages.fields().item("Resources").setName("AltesFeld");
    // The renamed old column frees its name, so the new, wider column can take it.
    db_.execute("ALTER TABLE Pages ADD COLUMN Resources TEXT(255)");
    db_.execute("UPDATE Pages SET Resources = AltesFeld");
    db_.execute("ALTER TABLE Pages DROP COLUMN AltesFeld");
    // The columns were changed by SQL outside the collection, so it is reread before lookup.
    pages.fields().refresh();
    FieldDef resources = pages.fields().item("Resources");
    EXPECT_EQ(resources.size(), 255);
    // A column added by SQL does not allow zero-length texts until this is set explicitly.
    EXPECT_FALSE(resources.allowZeroLength());
    resources.setAllowZeroLength(true);
    // A new lookup shows the setting was stored, not just kept in the object.
    EXPECT_TRUE(db_.tableDefs().item("Pages").fields().item("Resources").allowZeroLength());
    EXPECT_EQ(column("Pages", "Resources"), (QStringList{"D1;D2;", "Null"}));

    // Shrinking fails on a value that does not fit, and the values stay where they were.
    pages.fields().item("Resources").setName("AltesFeld");
    // Three characters cannot hold "D1;D2;", which has six.
    db_.execute("ALTER TABLE Pages ADD COLUMN Resources TEXT(3)");
    EXPECT_EQ(errorNumber([&] { db_.execute("UPDATE Pages SET Resources = AltesFeld"); }),
              kErrFieldTooSmall);
    // The failed copy left the source column with both values.
    EXPECT_EQ(column("Pages", "AltesFeld"), (QStringList{"D1;D2;", "Null"}));
    db_.execute("ALTER TABLE Pages DROP COLUMN Resources");
    // Restores the table to its column set before the shrink attempt.
    pages.fields().item("AltesFeld").setName("Resources");

    // A column with an index loses the index first, then goes.
    IndexDefs indexList = pages.indexes();
    // A COUNTER column brings its own primary index, named PrimaryKey.
    EXPECT_EQ(indexes("Pages"),
              (QStringList{"PrimaryKey primary unique +Kennummer", "ConnectedIndex +Connected"}));
    // The index goes first; dropping a field that is still indexed fails with kErrFieldInIndex, as
    // the previous test shows.
    indexList.remove("ConnectedIndex");
    pages.fields().remove("Connected");
    EXPECT_FALSE(pages.fields().contains("Connected"));

    // Changing a default or Required rewrites the table and keeps rows and numbers.
    db_.execute("DELETE FROM Pages WHERE Resources IS NULL");
    // Changing a default or Required rewrites the table.
    pages.fields().item("Resources").setDefaultValue("\"D9;\"");
    pages.fields().item("DisplayDays").setRequired(true);
    db_.execute("INSERT INTO Pages (DisplayDays) VALUES (7)");
    // Rows 1 and 2 were inserted and row 2 was deleted; the new row gets 3, so the rewrite keeps
    // the counter from reusing 2.
    EXPECT_EQ(column("Pages", "Kennummer"), (QStringList{"1", "3"}));
    EXPECT_EQ(column("Pages", "Resources"), (QStringList{"D1;D2;", "D9;"}));
    // The date default, 4 March 2024.
    EXPECT_EQ(db_.openRecordset("SELECT Since FROM Pages WHERE DisplayDays = 7").value("Since"),
              vb::Variant::fromDate(45355));
    EXPECT_TRUE(db_.tableDefs().item("Pages").fields().item("DisplayDays").required());
    EXPECT_TRUE(db_.tableDefs().item("Pages").fields().item("Resources").allowZeroLength());
    // The rewritten table still checks the length of its texts.
    EXPECT_EQ(errorNumber([&] {
                  // 256 characters are one more than TEXT(255) holds.
                  db_.execute("UPDATE Pages SET Resources = ?", {QString(256, QLatin1Char('x'))});
              }),
              kErrFieldTooSmall);

    pages.setName("Seiten");
    // The renamed table is found in lower case and keeps its column settings.
    EXPECT_EQ(db_.tableDefs().item("seiten").fields().item("Resources").allowZeroLength(), true);
    EXPECT_FALSE(db_.tableDefs().contains("Pages"));
}

TEST_F(TableDefsTest, KeyIndexesCanBeCheckedAndRebuilt) {
    // A table whose key lost its index, with a repeated key.
    db_.execute("CREATE TABLE Termine (Kennummer LONG, Name TEXT(20))");
    // Creating and then dropping the unique index leaves a table without any index, so the
    // repeated key below can be inserted.
    db_.execute("CREATE UNIQUE INDEX Kennummer ON Termine (Kennummer)");
    db_.execute("DROP INDEX Kennummer ON Termine");
    for (int k : {1, 2, 2})
        db_.execute("INSERT INTO Termine (Kennummer) VALUES (?)", {k});
    TableDef termine = db_.tableDefs().item("Termine");
    EXPECT_EQ(termine.indexes().count(), 0);

    IndexDef primary = termine.createIndex("PrimaryKey");
    primary.setPrimary(true);
    primary.setUnique(true);
    primary.appendField("Kennummer");
    // The rows hold 1, 2 and 2, so the primary index cannot be built.
    EXPECT_EQ(errorNumber([&] { termine.indexes().append(primary); }), kErrDuplicateKey);
    // Deletes both rows with 2, which leaves only unique keys.
    db_.execute("DELETE FROM Termine WHERE Kennummer IN (2)");
    termine.indexes().append(primary);
    IndexDef second = termine.createIndex("KennummerUnique");
    second.setUnique(true);
    second.appendField("Kennummer");
    // A second unique index on the same field is accepted next to the primary one.
    termine.indexes().append(second);
    EXPECT_EQ(indexes("Termine"), (QStringList{"PrimaryKey primary unique +Kennummer",
                                               "KennummerUnique unique +Kennummer"}));
    EXPECT_EQ(errorNumber([&] { db_.execute("INSERT INTO Termine (Kennummer) VALUES (1)"); }),
              kErrDuplicateKey);

    // An AutoNumber key is the primary index PrimaryKey and can't be removed.
    db_.execute("CREATE TABLE Patienten (Kennummer COUNTER, Name TEXT(20))");
    TableDef patienten = db_.tableDefs().item("Patienten");
    EXPECT_EQ(indexes("Patienten"), QStringList{"PrimaryKey primary unique +Kennummer"});
    // The PrimaryKey of an AutoNumber table cannot be removed directly.
    EXPECT_EQ(errorNumber([&] { patienten.indexes().remove("PrimaryKey"); }), kErrInvalidOperation);
    IndexDef another = patienten.createIndex("Other");
    another.setPrimary(true);
    another.appendField("Kennummer");
    EXPECT_EQ(errorNumber([&] { patienten.indexes().append(another); }), 0);
    EXPECT_EQ(indexes("Patienten"), QStringList{"Other primary unique +Kennummer"});
}

// A start checks tables and columns one by one: the definition of a table is read once
// and kept until the schema changes, also when another workstation changes it.
TEST_F(TableDefsTest, DefinitionsAreReadOnceAndAnotherWorkstationsChangesAreSeen) {
    // Forty text columns plus the counter make 41 columns. With Index0 to Index4 and PrimaryKey
    // there are 6 indexes.
    QStringList columns{"Kennummer COUNTER"};
    for (int i = 0; i < 40; ++i)
        columns << QStringLiteral("Feld%1 TEXT(20)").arg(i);
    db_.execute("CREATE TABLE Termine (" + columns.join(", ") + ")");
    for (int i = 0; i < 5; ++i)
        db_.execute(QStringLiteral("CREATE INDEX Index%1 ON Termine (Feld%1)").arg(i));
    EXPECT_TRUE(db_.tableDefs().item("Termine").fields().contains("Feld39"));

    const StatementCounts before = statementCounts();
    constexpr int kChecks = 20;
    // Each check fetches the definition anew. The bound below allows five statements per check, so
    // the definition must not be reread column by column.
    for (int i = 0; i < kChecks; ++i) {
        const TableDef termine = db_.tableDefs().item("Termine");
        EXPECT_TRUE(termine.fields().contains(QStringLiteral("Feld%1").arg(i)));
        EXPECT_TRUE(termine.indexes().contains("Index4"));
    }
    // The schema version and this layer's side rows, not the 41 columns and 6 indexes.
    EXPECT_LE(statementCounts().statements - before.statements, 5u * kChecks);

    // Taken before the other connection changes the schema, so it holds the old definition until
    // refreshed.
    TableDef held = db_.tableDefs().item("Termine");
    Database other = otherConnection();
    other.execute("ALTER TABLE Termine ADD COLUMN Notiz TEXT(10)");
    other.execute("CREATE INDEX ByNotiz ON Termine (Notiz)");
    // The change is made through the other connection's definition layer, not through SQL.
    other.tableDefs().item("Termine").fields().item("Feld1").setAllowZeroLength(true);
    held.refresh();
    EXPECT_TRUE(held.fields().contains("Notiz"));
    // A fresh lookup on db_ sees all three changes without an explicit refresh.
    const TableDef termine = db_.tableDefs().item("Termine");
    EXPECT_TRUE(termine.fields().contains("Notiz"));
    EXPECT_TRUE(termine.indexes().contains("ByNotiz"));
    EXPECT_TRUE(termine.fields().item("Feld1").allowZeroLength());
    // Only the field that was changed shows the new setting.
    EXPECT_FALSE(termine.fields().item("Feld2").allowZeroLength());

    other.execute("DROP TABLE Termine");
    EXPECT_FALSE(db_.tableDefs().contains("Termine"));
}

}  // namespace
}  // namespace db::testing
