// Logins of the MSSQL back end through unixODBC and FreeTDS: the stated protocol version, the login timeout.
#include "MuteServer.h"
#include "StandIn.h"
#include "StatementRows.h"

#include "data/TDbErrors.h"
#include "data/odbc/OdbcBackend.h"

#include <QElapsedTimer>
#include <QScopeGuard>
#include <QTest>

namespace {

// Builds the parameter list for OdbcBackend::Open from a server address and a login; the values
// are joined in unquoted, so any quoting the ODBC connection string needs is left to the back end.
QStringList ParamsFor(const QString& AServer, const StandIn::Login& ALogin) {
    return {"DriverID=MSSQL", "Server=" + AServer, "Database=" + ALogin.database, "User_Name=" + ALogin.user,
            "Password=" + ALogin.password};
}

} // namespace

class tst_OdbcLogin : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void muteServerEndsLoginWithTimeout();
    void statementsHaveNoTimeLimit();
    void olderServerVersionsLogIn_data();
    void olderServerVersionsLogIn();

private:
    std::unique_ptr<StandIn> Server;
};

void tst_OdbcLogin::initTestCase() {
    Server = std::make_unique<StandIn>();
}

// Opens against a MuteServer with the login timeout lowered to 2 seconds; the attempt must not
// succeed and must end in an EDbEngineError carrying the ODBC timeout state HYT00.
void tst_OdbcLogin::muteServerEndsLoginWithTimeout() {
    // The default must be 15 at the start, since the guard below puts back 15 and not whatever
    // value it found.
    QCOMPARE(OdbcBackend::LoginTimeout(), 15);
    OdbcBackend::SetLoginTimeout(2);
    // QCOMPARE and QFAIL return from the test when they fail; the guard restores the timeout on
    // that path too, so later tests keep the default.
    const auto Restore = qScopeGuard([] { OdbcBackend::SetLoginTimeout(15); });
    MuteServer Mute;
    OdbcBackend Client;
    QElapsedTimer Clock;
    Clock.start();
    try {
        Client.Open(ParamsFor(Mute.server(), Server->login()));
        QFAIL("login succeeded");
    } catch (const EDbEngineError& Error) {
        QCOMPARE(Error.message(), QString("Timeout expired"));
        QCOMPARE(Error.LayerCode, 700);
        QVERIFY(!Error.Records.isEmpty());
        QCOMPARE(Error.Records[0].SqlState, QString("HYT00"));
        QCOMPARE(Error.Records[0].Kind, TDbErrorKind::CmdAborted);
    }
    // At least 1.5 s shows the client waited for the 2-second limit instead of failing at once;
    // under 10 s shows the 15-second default did not apply.
    QVERIFY2(Clock.elapsed() >= 1500 && Clock.elapsed() < 10000, qPrintable(QString::number(Clock.elapsed())));
}

void tst_OdbcLogin::statementsHaveNoTimeLimit() {
    // The login timeout is no statement timeout: a reply slower than it still arrives.
    OdbcBackend::SetLoginTimeout(1);
    const auto Restore = qScopeGuard([] { OdbcBackend::SetLoginTimeout(15); });
    OdbcBackend Client;
    Client.Open(ParamsFor(Server->server(), Server->login()));
    // Delays for 3 seconds any statement matching the case-insensitive pattern, which is longer
    // than the 1-second login timeout; it is set only after Open, once the login is done.
    Server->setFault("delay", {3, "(?i)select 42"});
    auto Statement = Client.Prepare("select 42");
    Statement->Execute({});
    QCOMPARE(ReadAll(*Statement), QList<QVariantList>({{42}}));
}

void tst_OdbcLogin::olderServerVersionsLogIn_data() {
    QTest::addColumn<QString>("version");
    QTest::addColumn<int>("product"); // the SQL Server major version such a server announces
    QTest::newRow("7.1") << "7.1" << 8;
    QTest::newRow("7.2") << "7.2" << 9;
    QTest::newRow("7.3") << "7.3" << 10;
    QTest::newRow("7.4") << "7.4" << 13;
}

void tst_OdbcLogin::olderServerVersionsLogIn() {
    QFETCH(QString, version);
    QFETCH(int, product);
    // The client states 7.4; a server of an older version answers with its own, and the login goes on in it.
    StandIn Older(StandIn::Login{}, {"--tds-version", version});
    Older.exec("create table TLONG (ID int primary key, NARROW varchar(max), WIDE nvarchar(max))");
    OdbcBackend Client;
    Client.Open(ParamsFor(Older.server(), Older.login()));
    // The product column is the major number this server must report; for example, the 7.3 row
    // expects ServerVersion to begin with 10.
    QCOMPARE(Client.ServerVersion().section('.', 0, 0).toInt(), product);
    QString Text;
    // Appends numbered pieces until there are at least 9072 characters, then truncates to exactly
    // 9072; the accented letters exercise text conversion under the older protocol.
    while (Text.size() < 9072)
        Text += QStringLiteral("<xNome>Ação %1</xNome>").arg(Text.size());
    Text.truncate(9072);
    auto Insert = Client.Prepare("insert into TLONG (ID, NARROW, WIDE) values (?, ?, ?)");
    Insert->Execute({{TDbFieldType::ftString, "1"}, {TDbFieldType::ftString, Text}, {TDbFieldType::ftWideMemo, Text}});
    QCOMPARE(Insert->RowsAffected(), 1);
    QCOMPARE(Older.query("select len(NARROW), len(WIDE) from TLONG"), QList<QVariantList>({{9072LL, 9072LL}}));
    QVERIFY(Older.scalar("select NARROW from TLONG").toString() == Text);
    QVERIFY(Older.scalar("select WIDE from TLONG").toString() == Text);
}

QTEST_GUILESS_MAIN(tst_OdbcLogin)
#include "tst_odbclogin.moc"
