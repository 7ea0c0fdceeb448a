/*
 * Plain ODBC side of the export benchmarks, with SQLite reading the coupons' XML. RawInserter owns
 * the environment handle and the XML source; Store and ClearNotes open Sessions or Connections on
 * that environment, which end before they return. A Session owns one Connection, prepares the
 * insert once and keeps bound buffers, which Execute refills per coupon with the reference and the
 * XML of one row read through XmlSource.
 */
#include "RawInserter.h"

#include "retail/RetailStatements.h"

#include <sqlite3.h>

#include <algorithm>
#include <bit>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace {

/// The longest reference the bound buffer takes (GP_REFINTERNE is varchar(35)).
constexpr SQLULEN RefSize = 35;

// Turns any non-success result into an exception carrying the text of the handle's first
// diagnostic record; the state and native code are not used.
void Check(SQLRETURN AResult, SQLSMALLINT AType, SQLHANDLE AHandle) {
    if (SQL_SUCCEEDED(AResult)) {
        return;
    }
    SQLWCHAR state[6] = {};
    SQLWCHAR text[1024] = {};
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    SQLGetDiagRecW(AType, AHandle, 1, state, &native, text, 1024, &length);
    throw std::runtime_error(QString::fromUtf16(reinterpret_cast<const char16_t*>(text), length).toStdString());
}

SQLWCHAR* Wide(const QString& AText) {
    // ODBC takes non-const pointers; the returned pointer lives only as long as AText, so pass
    // strings that outlive the call.
    return reinterpret_cast<SQLWCHAR*>(const_cast<ushort*>(AText.utf16()));
}

/// One connection and a statement handle on it, let go of in the order the driver needs.
class Connection {
public:
    Connection(SQLHENV AEnv, const QString& AConnectionString) {
        Check(SQLAllocHandle(SQL_HANDLE_DBC, AEnv, &Dbc), SQL_HANDLE_ENV, AEnv);
        // A failed connect leaves no destructor to run: the handle goes here.
        try {
            Check(SQLDriverConnectW(Dbc, nullptr, Wide(AConnectionString), SQL_NTS, nullptr, 0, nullptr,
                                    SQL_DRIVER_NOPROMPT),
                  SQL_HANDLE_DBC, Dbc);
            Connected = true;
            Check(SQLAllocHandle(SQL_HANDLE_STMT, Dbc, &Stmt), SQL_HANDLE_DBC, Dbc);
        } catch (...) {
            Release();
            throw;
        }
    }
    ~Connection() { Release(); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    SQLHSTMT Statement() const { return Stmt; }

private:
    // Frees in the driver's order: statement, then disconnect only if the connect succeeded, then
    // the connection handle. Stmt stays null when its allocation failed, so a failed constructor
    // releases just what it got.
    void Release() {
        if (Stmt != SQL_NULL_HANDLE) {
            SQLFreeHandle(SQL_HANDLE_STMT, Stmt);
        }
        if (Connected) {
            SQLDisconnect(Dbc);
        }
        SQLFreeHandle(SQL_HANDLE_DBC, Dbc);
    }

    SQLHDBC Dbc = SQL_NULL_HANDLE;
    SQLHSTMT Stmt = SQL_NULL_HANDLE;
    bool Connected = false;
};

} // namespace

/// The DFe data file read as a plain program reads it: one prepared select of a coupon's XML by its row.
class RawInserter::XmlSource {
public:
    explicit XmlSource(const QString& AFile) {
        const int opened = sqlite3_open_v2(AFile.toUtf8().constData(), &Db, SQLITE_OPEN_READONLY, nullptr);
        if (opened != SQLITE_OK || sqlite3_prepare_v2(Db, "select XML_ZEVRIK from tb_nfce where rowid = ?", -1, &Select,
                                                      nullptr) != SQLITE_OK) {
            const std::string message = sqlite3_errmsg(Db);
            sqlite3_close(Db);
            throw std::runtime_error("the DFe data file cannot be read: " + message);
        }
    }
    ~XmlSource() {
        sqlite3_finalize(Select);
        sqlite3_close(Db);
    }
    XmlSource(const XmlSource&) = delete;
    XmlSource& operator=(const XmlSource&) = delete;

    /// The XML of the coupon in row ARow, valid until the next read.
    std::u16string_view Read(qint64 ARow) {
        // Reset before rebinding, since the statement stopped on a row in the previous read.
        sqlite3_reset(Select);
        sqlite3_bind_int64(Select, 1, ARow);
        if (sqlite3_step(Select) != SQLITE_ROW) {
            throw std::runtime_error("the DFe data file has no coupon in row " + std::to_string(ARow));
        }
        const auto* text = static_cast<const char16_t*>(sqlite3_column_text16(Select, 0));
        // Bytes over two give UTF-16 code units: 8000 bytes make a view of 4000.
        return {text, std::size_t(sqlite3_column_bytes16(Select, 0)) / sizeof(char16_t)};
    }

private:
    sqlite3* Db = nullptr;
    sqlite3_stmt* Select = nullptr;
};

/// One connection, the insert prepared on it and its parameters bound to buffers of its own, the text's bound again
/// only when a longer text needs a larger one.
class RawInserter::Session {
public:
    explicit Session(const RawInserter& AOwner) : Link(AOwner.Env, AOwner.ConnectionString), Stmt(Link.Statement()) {
        Check(SQLPrepareW(Stmt, Wide(AOwner.Insert), SQL_NTS), SQL_HANDLE_STMT, Stmt);
        // Parameters 1 and 3 (qualifier and reference) are bound once here to member buffers that
        // live as long as the Session; parameter 2, the XML, is bound in Execute when its buffer
        // is first sized.
        Check(SQLBindParameter(Stmt, 1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 3, 0, Qualifier, 0, &QualifierLength),
              SQL_HANDLE_STMT, Stmt);
        Check(SQLBindParameter(Stmt, 3, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, RefSize, 0, Ref.data(),
                               SQLLEN(Ref.size()), &RefLength),
              SQL_HANDLE_STMT, Stmt);
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    qint64 Execute(const QByteArray& ARef, std::u16string_view AXml) {
        // References longer than the 35-byte buffer are cut: a 40-byte reference sends its first
        // 35.
        RefLength = SQLLEN(std::min<std::size_t>(std::size_t(ARef.size()), Ref.size()));
        std::copy_n(ARef.constData(), RefLength, Ref.data());
        // The first call always binds, even for empty XML; afterwards a rebind is needed only when
        // the XML outgrows the buffer, since resizing may move it. Sizes round up to a power of
        // two of at least 4096: 3000 gives 4096, 5000 gives 8192.
        if (AXml.size() > Xml.size() || Xml.empty()) {
            Xml.resize(std::bit_ceil(std::max<std::size_t>(AXml.size(), 4096)));
            Check(SQLBindParameter(Stmt, 2, SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WLONGVARCHAR, SQLULEN(Xml.size()), 0,
                                   Xml.data(), SQLLEN(Xml.size() * sizeof(SQLWCHAR)), &XmlLength),
                  SQL_HANDLE_STMT, Stmt);
        }
        std::copy_n(AXml.data(), AXml.size(), Xml.data());
        // The driver reads this length in bytes, two per UTF-16 unit.
        XmlLength = SQLLEN(AXml.size() * sizeof(SQLWCHAR));
        Check(SQLExecute(Stmt), SQL_HANDLE_STMT, Stmt);
        SQLLEN rows = 0;
        Check(SQLRowCount(Stmt, &rows), SQL_HANDLE_STMT, Stmt);
        // Closes the cursor but keeps the prepared statement and its bindings for the next coupon.
        Check(SQLFreeStmt(Stmt, SQL_CLOSE), SQL_HANDLE_STMT, Stmt);
        return rows;
    }

private:
    // Link must stay declared before Stmt, which is initialised from it.
    Connection Link;
    SQLHSTMT Stmt = SQL_NULL_HANDLE;
    char Qualifier[4] = "PRR";
    SQLLEN QualifierLength = 3;
    std::vector<SQLWCHAR> Xml;
    SQLLEN XmlLength = 0;
    std::vector<char> Ref = std::vector<char>(RefSize);
    SQLLEN RefLength = 0;
};

RawInserter::RawInserter(const QString& AConnectionString, const QString& AInsert, const QString& ADfeFile)
    : ConnectionString(AConnectionString), Insert(AInsert), Xmls(std::make_unique<XmlSource>(ADfeFile)) {
    Check(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &Env), SQL_HANDLE_ENV, Env);
    Check(SQLSetEnvAttr(Env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0), SQL_HANDLE_ENV,
          Env);
}

RawInserter::~RawInserter() {
    SQLFreeHandle(SQL_HANDLE_ENV, Env);
}

qint64 RawInserter::Store(const QStringList& ARefs, qint64 AFirstRow, bool AHold) {
    qint64 stored = 0;
    if (AHold) {
        Session session(*this);
        for (qsizetype i = 0; i < ARefs.size(); ++i) {
            // With AHold one connect and prepare serve every coupon; otherwise each coupon pays
            // its own in the loop below.
            stored += session.Execute(ARefs[i].toLatin1(), Xmls->Read(AFirstRow + i));
        }
    } else {
        for (qsizetype i = 0; i < ARefs.size(); ++i) {
            Session session(*this);
            stored += session.Execute(ARefs[i].toLatin1(), Xmls->Read(AFirstRow + i));
        }
    }
    return stored;
}

void RawInserter::ClearNotes() {
    const Connection link(Env, ConnectionString);
    Check(SQLExecDirectW(link.Statement(), Wide(QStringLiteral("delete from MPIECEOLE")), SQL_NTS), SQL_HANDLE_STMT,
          link.Statement());
}

QString PositionalInsert() {
    QString text = RetailStatements::InsertCupomFiscal;
    // Session binds positions 1, 2 and 3 as qualifier, XML and reference, so the markers must
    // occur in the statement in that order; replace changes every occurrence of each.
    for (const char* marker : {":MBP_QUALIFIANTOLE", ":MBP_BLOCNOTE", ":GP_REFINTERNE"}) {
        text.replace(QLatin1String(marker), QStringLiteral("?"));
    }
    return text;
}

QStringList Refs(const char* ASide, int AFirst, int ALast) {
    QStringList refs;
    for (int n = AFirst; n < ALast; ++n) {
        // Refs("R", 2, 4) gives BENCH-R-2 and BENCH-R-3; AFirst >= ALast gives an empty list.
        refs << QStringLiteral("BENCH-%1-%2").arg(QLatin1String(ASide)).arg(n);
    }
    return refs;
}
