/*
 * Connects to SQL Server through ODBC and hands out prepared statements on that connection. Open
 * first closes, then builds every handle in locals and moves them into the members only once the
 * driver has connected and the version has been read, so a throw leaves the back end closed. Every
 * statement gets the shared wire owner and socket watch, the driver file and the wide-memo choice.
 */
#include "data/odbc/OdbcBackend.h"

#include "data/TDbErrors.h"
#include "data/odbc/ConnectionSocket.h"
#include "data/odbc/OdbcCall.h"
#include "data/odbc/OdbcConnectionString.h"
#include "data/odbc/OdbcDrivers.h"
#include "data/odbc/OdbcStatement.h"

namespace {

QString InfoText(const OdbcHandle& AConnection, SQLUSMALLINT AInfo) {
    SQLWCHAR text[256] = {};
    SQLSMALLINT length = 0;
    if (!SQL_SUCCEEDED(SQLGetInfoW(AConnection.Get(), AInfo, text, sizeof(text), &length))) {
        return {};
    }
    // The length comes back in bytes: it is halved to UTF-16 units and capped at 255, so a
    // truncated answer stays within the buffer.
    return OdbcCall::FromWide(text, std::min<qsizetype>(length / qsizetype(sizeof(SQLWCHAR)), 255));
}

// One value for the whole process, read at each Open.
int LoginTimeoutSeconds = 15;

} // namespace

OdbcBackend::OdbcBackend() = default;

OdbcBackend::~OdbcBackend() {
    Close();
}

void OdbcBackend::Open(const QStringList& AParams) {
    Close();
    auto newEnvironment = std::make_unique<OdbcHandle>(SQL_HANDLE_ENV, nullptr);
    OdbcCall::Check(
        SQLSetEnvAttr(newEnvironment->Get(), SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0),
        *newEnvironment, QString());
    QString newDriver = OdbcConnectionString::ParamValue(AParams, QStringLiteral("ODBCDriver"));
    if (newDriver.isEmpty()) {
        newDriver = OdbcDrivers::Chosen(*newEnvironment);
    }
    const QString connectionString = OdbcConnectionString::Build(newDriver, AParams);

    auto newConnection = std::make_unique<OdbcHandle>(SQL_HANDLE_DBC, newEnvironment.get());
    OdbcCall::Check(SQLSetConnectAttrW(newConnection->Get(), SQL_ATTR_LOGIN_TIMEOUT,
                                       reinterpret_cast<SQLPOINTER>(SQLULEN(LoginTimeoutSeconds)), SQL_IS_UINTEGER),
                    *newConnection, QString());
    // Made before SQLDriverConnectW so that it notes the sockets already open; the one the connect
    // adds is then taken as the driver's.
    auto newSocket = std::make_shared<ConnectionSocket>();
    SQLSMALLINT outLength = 0;
    OdbcCall::Check(SQLDriverConnectW(newConnection->Get(), nullptr, OdbcCall::Wide(connectionString), SQL_NTS, nullptr,
                                      0, &outLength, SQL_DRIVER_NOPROMPT),
                    *newConnection, QString());
    newConnection->SetConnected(true);
    newSocket->Connected();

    Driver = newDriver;
    DriverFile = OdbcCall::DriverFileName(*newConnection);
    DbmsVersion = InfoText(*newConnection, SQL_DBMS_VER);
    Environment = std::move(newEnvironment);
    Connection = std::move(newConnection);
    Wire = std::make_shared<OdbcWireOwner>();
    Socket = std::move(newSocket);
}

void OdbcBackend::Close() {
    // The connection handle is dropped before the environment it was allocated from.
    Socket.reset();
    Wire.reset();
    Connection.reset();
    Environment.reset();
}

void OdbcBackend::SetLoginTimeout(int ASeconds) {
    LoginTimeoutSeconds = ASeconds;
}

int OdbcBackend::LoginTimeout() {
    return LoginTimeoutSeconds;
}

bool OdbcBackend::WideMemoAsMax() const {
    // The major version is the text before the first dot, so "16.00.1000" gives 16; empty or
    // unreadable text gives 0, so there is no nvarchar(max).
    const int major = DbmsVersion.section(QLatin1Char('.'), 0, 0).toInt();
    return OdbcConnectionString::IsNativeClientFamily(Driver) && major >= 9;
}

std::unique_ptr<IDbStatement> OdbcBackend::Prepare(const QString& ASql) {
    if (!Connection) {
        throw EDbError(QStringLiteral("[Strata][Phys][ODBC] The connection is not open"));
    }
    return std::make_unique<OdbcStatement>(*Connection, Wire,
                                           OdbcStatementSettings{DriverFile, WideMemoAsMax(), Socket}, ASql);
}
