#pragma once

#include "data/odbc/OdbcApi.h"

#include <QString>
#include <QStringList>

#include <memory>

/// The plain ODBC loops of the export benchmarks: what any program storing a note per coupon would do, with nothing
/// of the tool's layer. Each connection prepares the insert and binds its parameters once (the driver prepares it on
/// the server with the first execution), then per coupon reads the coupon's XML from the DFe data file with the
/// engine's C API, as the tool's export must, and executes the insert.
class RawInserter {
public:
    RawInserter(const QString& AConnectionString, const QString& AInsert, const QString& ADfeFile);
    ~RawInserter();
    RawInserter(const RawInserter&) = delete;
    RawInserter& operator=(const RawInserter&) = delete;

    /// Stores the XML of the DFe file's coupon in row AFirstRow + i (its rowid) as the note of ARefs[i]: on one
    /// connection for all of them with AHold, else on a connection per coupon. Returns the rows inserted.
    qint64 Store(const QStringList& ARefs, qint64 AFirstRow, bool AHold);

    /// Deletes every note, so that each side's run starts from the same empty table (the insert looks for the
    /// document's note first; a side run after another would meet the other's rows).
    void ClearNotes();

private:
    class Session;
    class XmlSource;

    QString ConnectionString;
    QString Insert;
    SQLHENV Env = SQL_NULL_HANDLE;
    std::unique_ptr<XmlSource> Xmls;
};

/// The insert statement of the tool with its named markers turned into ODBC's positional ones.
QString PositionalInsert();

/// "BENCH-<ASide>-<n>" for n from AFirst to ALast - 1: the sales documents the benchmark seed holds for each side.
QStringList Refs(const char* ASide, int AFirst, int ALast);
