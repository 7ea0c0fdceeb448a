// The MSSQL back end's ODBC mechanics against the real driver manager with the SQLite3 ODBC driver.
#include "HostPath.h"
#include "PerPlatform.h"

#include "data/TDbErrors.h"
#include "data/odbc/OdbcBackend.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

/// One field per column. The SQLite3 driver calls every text column 8-bit (varchar of 255 or long varchar), so text is
/// read as long Unicode text: what was stored, unreduced and uncut.
QList<TDbBoundField> FieldsFor(const QList<TDbColumnInfo>& AColumns) {
    QList<TDbBoundField> Fields;
    for (int I = 0; I < AColumns.size(); ++I) {
        // Text is recognised by the kind name the column reports, not by its field kind.
        const bool Text = AColumns[I].KindName == "String" || AColumns[I].KindName == "Memo";
        // Text gets width 0 as an unbounded wide memo. Other kinds keep the column's own kind and
        // length.
        Fields << TDbBoundField{I, TDbFieldDef{AColumns[I].Name, Text ? TDbFieldKind::WideMemo : AColumns[I].FieldKind,
                                               Text ? 0 : AColumns[I].Length, 0, 0}};
    }
    return Fields;
}

} // namespace

// Each test runs against a fresh backend on one SQLite file, with a table T of an integer, a short
// text and a long text column.
class tst_OdbcBackend : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void opensWithNamedDriver();
    void roundTrip_data();
    void roundTrip();
    void narrowTextKeepsOnlyCodePage_data();
    void narrowTextKeepsOnlyCodePage();
    void longValueReadInPieces();
    void reusedStatementRebinds();
    void rowsAffectedAndEmptyResult();
    void columnsOutOfOrder();
    void failingStatementCarriesRecords();
    void unknownDriverFailsWithDriverManagerRecord();
    void closedBackendRefusesStatements();

private:
    QList<QVariantList> Rows(IDbStatement& AStatement, const QList<TDbBindValue>& AValues = {});
    // Made once for the test object, so the database file outlives each test and init must empty
    // it.
    QTemporaryDir Dir;
    // Replaced by each init and destroyed by each cleanup.
    std::unique_ptr<OdbcBackend> Backend;
};

// Opens through ODBC by driver name, then creates T only if no earlier test has. It deletes any
// rows left over, so every test starts from an empty table.
void tst_OdbcBackend::init() {
    QVERIFY(Dir.isValid());
    Backend = std::make_unique<OdbcBackend>();
    // The driver is one of the build machine's under Wine: it opens the file by the name the build machine knows.
    Backend->Open({"DriverID=MSSQL", "ODBCDriver=SQLite3", "Database=" + HostPath(Dir.filePath("odbc.db"))});
    Backend->Prepare("create table if not exists T (ID integer, NAME varchar(20), NOTE text)")->Execute({});
    Backend->Prepare("delete from T")->Execute({});
}

void tst_OdbcBackend::cleanup() {
    // Destroys the backend so the next test opens its own connection.
    Backend.reset();
}

// Executes with the given values, then reads the columns the result reports after execution. It
// fetches every row until Fetch returns false.
QList<QVariantList> tst_OdbcBackend::Rows(IDbStatement& AStatement, const QList<TDbBindValue>& AValues) {
    AStatement.Execute(AValues);
    const QList<TDbBoundField> Fields = FieldsFor(AStatement.Result().Columns());
    QList<QVariantList> Result;
    // A single row buffer is passed to every Fetch call.
    QVariantList Row;
    while (AStatement.Result().Fetch(Fields, Row))
        Result << Row;
    return Result;
}

void tst_OdbcBackend::opensWithNamedDriver() {
    // DriverName reports the ODBCDriver option given to Open, and WideMemoAsMax is off for this
    // driver.
    QCOMPARE(Backend->DriverName(), QString("SQLite3"));
    QVERIFY(!Backend->WideMemoAsMax());
    // A statement with no table still yields one row with one computed column.
    auto Statement = Backend->Prepare("select 1 + 1");
    const QList<QVariantList> Result = Rows(*Statement);
    QCOMPARE(Result.size(), 1);
    QCOMPARE(Result[0][0].toInt(), 2);
}

void tst_OdbcBackend::roundTrip_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("note");
    // Rows cover ASCII, empty text, accented text, characters beyond any 8-bit code page in the
    // long text, and quotes, ? and :NAME inside values.
    QTest::newRow("ASCII") << "Loja 1"
                           << "<xml/>";
    QTest::newRow("empty texts") << ""
                                 << "";
    QTest::newRow("Portuguese wide text") << "Acao"
                                          << "<nfe>Ação São João</nfe>";
    QTest::newRow("wide beyond code page") << "abc"
                                           << "Ωmega 😀 中文";
    // Quotes and parameter markers are bound as values. They must arrive as written and not be
    // taken as SQL or as further parameters.
    QTest::newRow("quotes and markers") << "O'Brien ?"
                                        << ":NAME ? '";
}

void tst_OdbcBackend::roundTrip() {
    QFETCH(QString, name);
    QFETCH(QString, note);
    auto Insert = Backend->Prepare("insert into T (ID, NAME, NOTE) values (?, ?, ?)");
    // ID is bound as text, yet the test expects it back as an integer from the integer column.
    // NAME goes as a narrow string and NOTE as a wide memo.
    Insert->Execute({{TDbFieldType::ftString, "7"}, {TDbFieldType::ftString, name}, {TDbFieldType::ftWideMemo, note}});
    // One insert reports exactly one affected row.
    QCOMPARE(Insert->RowsAffected(), 1);
    auto Select = Backend->Prepare("select ID, NAME, NOTE from T where ID = ?");
    const QList<QVariantList> Result = Rows(*Select, {{TDbFieldType::ftString, "7"}});
    QCOMPARE(Result.size(), 1);
    QCOMPARE(Result[0][0], QVariant(7));
    QCOMPARE(Result[0][1].toString(), name);
    QCOMPARE(Result[0][2].toString(), note);
}

void tst_OdbcBackend::narrowTextKeepsOnlyCodePage_data() {
    QTest::addColumn<QString>("sent");
    QTest::addColumn<QString>("stored");
    // NAME, bound as a narrow string, keeps only what the code page holds. The accented and
    // punctuation rows survive unchanged.
    QTest::newRow("Portuguese") << "Ação São João"
                                << "Ação São João";
    QTest::newRow("code page punctuation") << "€ “x” – …"
                                           << "€ “x” – …";
    // Characters outside the code page are replaced, and the replacement depends on the platform:
    // a question mark or a near letter. A character beyond the BMP becomes one or two marks.
    QTest::newRow("Greek letter") << "Ωmega" << PerPlatform(QStringLiteral("?mega"), QStringLiteral("Omega"));
    QTest::newRow("outside the BMP") << "a😀b" << PerPlatform(QStringLiteral("a?b"), QStringLiteral("a??b"));
}

void tst_OdbcBackend::narrowTextKeepsOnlyCodePage() {
    QFETCH(QString, sent);
    QFETCH(QString, stored);
    auto Insert = Backend->Prepare("insert into T (ID, NAME, NOTE) values (1, ?, ?)");
    Insert->Execute({{TDbFieldType::ftString, sent}, {TDbFieldType::ftWideMemo, sent}});
    const QList<QVariantList> Result = Rows(*Backend->Prepare("select NAME, NOTE from T"));
    QCOMPARE(Result.size(), 1);
    QCOMPARE(Result[0][0].toString(), stored);
    // NOTE, bound as a wide memo, keeps the text as sent even where NAME lost characters.
    QCOMPARE(Result[0][1].toString(), sent);
}

void tst_OdbcBackend::longValueReadInPieces() {
    QString Long;
    // Grows in whole lines to at least 100,000 UTF-16 units, mixing accents and the euro sign so
    // the long text is not plain ASCII.
    for (int I = 0; Long.size() < 100000; ++I)
        Long += QString("<linha n=\"%1\">Ação €</linha>").arg(I);
    auto Insert = Backend->Prepare("insert into T (ID, NOTE) values (1, ?)");
    Insert->Execute({{TDbFieldType::ftWideMemo, Long}});
    auto Select = Backend->Prepare("select NOTE, length(NOTE) from T");
    const QList<QVariantList> Result = Rows(*Select);
    QCOMPARE(Result.size(), 1);
    // SQLite's length counts characters. It equals the QString size here because no character
    // needs a surrogate pair.
    QCOMPARE(Result[0][1].toInt(), Long.size());
    // Comparing sizes first shows a cut or repeated piece as a plain number before the full text
    // comparison.
    QCOMPARE(Result[0][0].toString().size(), Long.size());
    QCOMPARE(Result[0][0].toString(), Long);
}

void tst_OdbcBackend::reusedStatementRebinds() {
    // One prepared statement runs three times: with a short name, a longer one, and a short one
    // again.
    auto Insert = Backend->Prepare("insert into T (ID, NAME) values (?, ?)");
    Insert->Execute({{TDbFieldType::ftString, "1"}, {TDbFieldType::ftString, "a"}});
    Insert->Execute({{TDbFieldType::ftString, "2"}, {TDbFieldType::ftString, "a much longer name"}});
    // The third value must not keep the tail of the longer second one, so each execution binds its
    // values anew.
    Insert->Execute({{TDbFieldType::ftString, "3"}, {TDbFieldType::ftString, "b"}});
    auto Select = Backend->Prepare("select NAME from T order by ID");
    const QList<QVariantList> Result = Rows(*Select);
    QCOMPARE(Result.size(), 3);
    QCOMPARE(Result[0][0].toString(), QString("a"));
    QCOMPARE(Result[1][0].toString(), QString("a much longer name"));
    QCOMPARE(Result[2][0].toString(), QString("b"));
}

void tst_OdbcBackend::rowsAffectedAndEmptyResult() {
    auto Insert = Backend->Prepare("insert into T (ID) values (?)");
    // Three rows with IDs 1 to 3.
    for (const char* Id : {"1", "2", "3"})
        Insert->Execute({{TDbFieldType::ftString, Id}});
    auto Update = Backend->Prepare("update T set NAME = 'x' where ID >= ?");
    Update->Execute({{TDbFieldType::ftString, "2"}});
    // IDs 2 and 3 match ID >= 2, so two rows.
    QCOMPARE(Update->RowsAffected(), 2);
    // A statement that returns no result set reports no columns and ends on the first Fetch.
    QVERIFY(Update->Result().Columns().isEmpty());
    QVariantList Row;
    QVERIFY(!Update->Result().Fetch({}, Row));
    // RowsAffected belongs to each execution alone: no row has an ID of 9 or more, so this run
    // reports 0.
    Update->Execute({{TDbFieldType::ftString, "9"}});
    QCOMPARE(Update->RowsAffected(), 0);

    auto Select = Backend->Prepare("select ID, NAME from T where ID > 100");
    // An empty result still reports both its columns, and Fetch keeps returning false past its
    // end.
    QVERIFY(Rows(*Select).isEmpty());
    QCOMPARE(Select->Result().Columns().size(), 2);
    QCOMPARE(Select->Result().Columns()[0].Name, QString("ID"));
    QVERIFY(!Select->Result().Fetch(FieldsFor(Select->Result().Columns()), Row));
}

void tst_OdbcBackend::columnsOutOfOrder() {
    Backend->Prepare("insert into T (ID, NAME, NOTE) values (5, 'five', 'cinco')")->Execute({});
    auto Select = Backend->Prepare("select ID, NAME, NOTE from T");
    Select->Execute({});
    const QList<TDbBoundField> All = FieldsFor(Select->Result().Columns());
    // Declared fields may name columns in any order, and one column twice.
    const QList<TDbBoundField> Fields{All[2], All[0], All[2], All[1]};
    QVariantList Row;
    QVERIFY(Select->Result().Fetch(Fields, Row));
    // Each field is filled from the column it names, in the declared order, so NOTE appears twice.
    QCOMPARE(Row, (QVariantList{"cinco", 5, "cinco", "five"}));
    // T holds one row, so the next Fetch ends the result.
    QVERIFY(!Select->Result().Fetch(Fields, Row));
}

void tst_OdbcBackend::failingStatementCarriesRecords() {
    try {
        // This may fail at Prepare or at Execute. Either way the error must reach the catch.
        Backend->Prepare("select * from MISSING_TABLE")->Execute({});
        QFAIL("no error raised");
    } catch (const EDbEngineError& Error) {
        // The message is a fixed layer prefix followed by the first diagnostic record's text, as
        // checked below.
        QVERIFY2(Error.message().startsWith("[Strata][Phys][ODBC]"), qPrintable(Error.message()));
        QVERIFY2(Error.message().contains("no such table"), qPrintable(Error.message()));
        QCOMPARE(Error.TypeName, QString("EODBCNativeException"));
        QCOMPARE(Error.LayerCode, 1200);
        // The diagnostic records from the driver travel with the error.
        QVERIFY(!Error.Records.isEmpty());
        const TDbDiagRecord& First = Error.Records.front();
        QCOMPARE(Error.message(), "[Strata][Phys][ODBC]" + First.MessageText);
        // SQL states are five characters.
        QCOMPARE(First.SqlState.size(), 5);
        // DisplayText joins the state, the native code and the message, with a CR LF before the
        // message.
        QCOMPARE(First.DisplayText, QString("SQL state: %1. Native error: %2. Error message: \r\n%3")
                                        .arg(First.SqlState)
                                        .arg(First.NativeError)
                                        .arg(First.MessageText));
    }
}

void tst_OdbcBackend::unknownDriverFailsWithDriverManagerRecord() {
    OdbcBackend Other;
    try {
        // Open fails on an unknown driver name. The driver manager, not a driver, writes the
        // record, so its tag follows the layer prefix.
        Other.Open({"DriverID=MSSQL", "ODBCDriver=No Such Driver 1.0", "Server=x"});
        QFAIL("no error raised");
    } catch (const EDbEngineError& Error) {
        QVERIFY2(Error.message().startsWith("[Strata][Phys][ODBC][unixODBC][Driver Manager]"),
                 qPrintable(Error.message()));
        QVERIFY(!Error.Records.isEmpty());
        QVERIFY2(Error.Records.front().MessageText.contains("No Such Driver 1.0"), qPrintable(Error.message()));
        QCOMPARE(Error.message(), "[Strata][Phys][ODBC]" + Error.Records.front().MessageText);
    }
    // A failed Open leaves the backend unable to prepare statements.
    QVERIFY_THROWS_EXCEPTION(EDbError, Other.Prepare("select 1"));
}

void tst_OdbcBackend::closedBackendRefusesStatements() {
    // After Close, every Prepare call is refused with EDbError.
    Backend->Close();
    QVERIFY_THROWS_EXCEPTION(EDbError, Backend->Prepare("select 1"));
    // A second Close on a closed backend must not throw.
    Backend->Close();
}

QTEST_GUILESS_MAIN(tst_OdbcBackend)
#include "tst_odbcbackend.moc"
