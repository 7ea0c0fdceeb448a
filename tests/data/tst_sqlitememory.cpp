#include "SqliteTestFile.h"
#include "UpperHalves.h"

#include "data/TDbConnection.h"
#include "data/TDbQuery.h"
#include "data/sqlite/SQLiteBackend.h"

#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

/// What the engine works with while the SQLite back end reads: its memory over a file far larger than its page cache
/// may grow, and the processor's vector registers.
class TestSqliteMemory : public QObject {
    Q_OBJECT

private slots:
    void scanOfLargeFileStaysWithinHeapLimit();
    void stepRunsWithUpperHalvesClear();
};

namespace {

/// upper_halves_in_use(): whether the engine runs the statement calling it with the upper halves in use.
int AddUpperHalvesFunction(sqlite3* ADb, char**, const sqlite3_api_routines*) {
    return sqlite3_create_function(
        ADb, "upper_halves_in_use", 0, SQLITE_UTF8, nullptr,
        [](sqlite3_context* AContext, int, sqlite3_value**) { sqlite3_result_int(AContext, UpperHalvesInUse()); },
        nullptr, nullptr);
}

} // namespace

// The connection asks for a 10,000-page cache (about 40 MiB); a scan that passes over 30 MiB of rows before its
// first match keeps about the engine's default cache (2 MiB) of them.
void TestSqliteMemory::scanOfLargeFileStaysWithinHeapLimit() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("large.sqlite"));
    {
        SqliteTestFile file(path);
        file.Exec(QStringLiteral("create table t (k integer, d text);"
                                 "with recursive n(k) as (select 1 union all select k + 1 from n where k < 10000) "
                                 "insert into t select k, hex(randomblob(1500)) from n"));
    }
    RegisterSQLiteBackend();
    TDbConnection connection;
    connection.Params = QStringList{QStringLiteral("DriverID=SQLite"), QStringLiteral("Database=") + path};
    connection.Open();
    QCOMPARE(connection.ExecSQLScalar(QStringLiteral("pragma cache_size"), {}, {}).toInt(), 10000);
    TDbQuery query(&connection);
    sqlite3_int64 used = 0;
    sqlite3_int64 peak = 0;
    QCOMPARE(sqlite3_status64(SQLITE_STATUS_MEMORY_USED, &used, &peak, 1), SQLITE_OK);
    query.Open(QStringLiteral("select k from t where k > 9990"));
    QCOMPARE(query.FieldByIndex(0).AsInteger(), 9991);
    QCOMPARE(sqlite3_status64(SQLITE_STATUS_MEMORY_USED, &used, &peak, 0), SQLITE_OK);
    QVERIFY2(peak < (sqlite3_int64(4) << 20), qPrintable(QStringLiteral("peak of %1 bytes").arg(peak)));
}

// The toolkit's own AVX code may leave them in use before a query opens; the engine's SSE code would then run
// slowed down until something cleared them.
void TestSqliteMemory::stepRunsWithUpperHalvesClear() {
    if (!UpperHalvesReadable()) {
        QSKIP("this processor has no AVX state to read");
    }
    const auto add = reinterpret_cast<void (*)()>(&AddUpperHalvesFunction);
    QCOMPARE(sqlite3_auto_extension(add), SQLITE_OK);
    const auto remove = qScopeGuard([add] { sqlite3_cancel_auto_extension(add); });
    RegisterSQLiteBackend();
    TDbConnection connection;
    connection.Params = QStringList{QStringLiteral("DriverID=SQLite"), QStringLiteral("Database=")};
    connection.Open();
    TDbQuery query(&connection);
    UseUpperHalves();
    QVERIFY(UpperHalvesInUse());
    query.Open(QStringLiteral("select upper_halves_in_use()"));
    QCOMPARE(query.FieldByIndex(0).AsInteger(), 0);
}

QTEST_GUILESS_MAIN(TestSqliteMemory)
#include "tst_sqlitememory.moc"
