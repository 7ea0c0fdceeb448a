/*
 * Holds one back-end connection, made from the back end that Params' DriverID names, along with
 * one cached parameter scan and one cached prepared statement, each keyed by its SQL text. The
 * binding ExecSQL forms scan the SQL for markers and turn the given values into one bind value per
 * marker occurrence. Execute then prepares the positional SQL (only when the text changed), runs
 * it and reads the result through a callback, all within WithErrorContext. Attached row sets are
 * told before the connection closes and when it is destroyed.
 */
#include "data/TDbConnection.h"

#include "data/DbActivity.h"
#include "data/DbBackends.h"
#include "data/DbErrorContext.h"
#include "data/FieldBinder.h"
#include "data/IDbBackend.h"
#include "data/IDbConnectionUser.h"
#include "data/ParameterScanner.h"
#include "data/TDbErrors.h"
#include "data/TDbParams.h"
#include "data/TDbQuery.h"

namespace {

using ParamList = QList<QPair<QString, QString>>;

[[noreturn]] void ThrowCountMismatch(const QString& AObjectName, qsizetype AExpected, qsizetype AGiven) {
    throw EDbError(QStringLiteral("%1: The statement has %2 parameter(s), %3 value(s) given")
                       .arg(AObjectName)
                       .arg(AExpected)
                       .arg(AGiven));
}

/// The values to bind per marker occurrence for the form with values and types, and the parameter list that errors
/// carry (one entry per distinct name).
QList<TDbBindValue> BindByName(const QString& AObjectName, const ParameterScanner& AScanner, const QStringList& AValues,
                               const QList<TDbFieldType>& ATypes, ParamList& AParams) {
    const QStringList& names = AScanner.DistinctNames();
    // The count reported as given is the smaller of the two lists; for example, 2 names with 3
    // values and 2 types report 2.
    if (AValues.size() != names.size() || ATypes.size() != names.size()) {
        ThrowCountMismatch(AObjectName, names.size(), qMin(AValues.size(), ATypes.size()));
    }
    for (qsizetype i = 0; i < names.size(); ++i) {
        AParams.append({names[i], AValues[i]});
    }
    QList<TDbBindValue> values;
    values.reserve(AScanner.OccurrenceIndexes().size());
    // Each marker occurrence takes the value and type of its distinct name; for example, ":a, :b,
    // :a" gives indexes 0, 1, 0, so the values x and y bind as x, y, x.
    for (int index : AScanner.OccurrenceIndexes()) {
        values.append({ATypes[index], AValues[index]});
    }
    return values;
}

QList<TDbBindValue> BindByPosition(const QString& AObjectName, const ParameterScanner& AScanner,
                                   const TDbParams& ACollection, ParamList& AParams) {
    const qsizetype markers = AScanner.Occurrences().size();
    // Positional binding counts every marker occurrence, not the distinct names, so a repeated
    // marker needs a value each time.
    if (ACollection.Count() != markers) {
        ThrowCountMismatch(AObjectName, markers, ACollection.Count());
    }
    QList<TDbBindValue> values;
    values.reserve(markers);
    for (int i = 0; i < ACollection.Count(); ++i) {
        AParams.append({ACollection[i].Name, ACollection[i].Value});
        values.append({ACollection[i].DataType, ACollection[i].Value});
    }
    return values;
}

} // namespace

TDbConnection::TDbConnection(QObject* AParent) : QObject(AParent) {}

TDbConnection::~TDbConnection() {
    // Closing first lets row sets release their statements while the back end still exists; users
    // who are still attached then hear that the connection is gone.
    Close();
    for (IDbConnectionUser* user : std::as_const(Users)) {
        user->ConnectionDestroyed();
    }
}

QString TDbConnection::ParamValue(const QString& AKey) const {
    for (const QString& line : Params) {
        const qsizetype equals = line.indexOf(u'=');
        // The key matches trimmed and case-insensitively, and the first matching line wins; the
        // value is not trimmed, so "DriverID = X" yields " X".
        if (equals >= 0 && QStringView(line).left(equals).trimmed().compare(AKey, Qt::CaseInsensitive) == 0) {
            return line.mid(equals + 1);
        }
    }
    return {};
}

void TDbConnection::Open() {
    if (BackendConnection) {
        return;
    }
    WithErrorContext(objectName(), QString(), {}, [this] {
        std::unique_ptr<IDbBackend> backend = DbBackends::Create(ParamValue(QStringLiteral("DriverID")));
        backend->Open(Params);
        // The back end is stored only after its Open returns, so a throwing Create or Open leaves
        // Connected() false.
        BackendConnection = std::move(backend);
    });
}

void TDbConnection::Close() {
    if (!BackendConnection) {
        return;
    }
    // Row sets first: their statements must go before the connection they were prepared on.
    // A slot of Closed may release another row set of this connection.
    const QList<IDbConnectionUser*> users = Users;
    // Iterates a snapshot, since ConnectionClosing may Detach users and change Users during the
    // loop; contains() skips a user who is already gone.
    for (IDbConnectionUser* user : users) {
        if (Users.contains(user)) {
            user->ConnectionClosing();
        }
    }
    Prepared.reset();
    PreparedSql.clear();
    // Moved out before the back end's Close, so the connection counts as closed even when that
    // Close throws.
    std::unique_ptr<IDbBackend> backend = std::move(BackendConnection);
    backend->Close();
}

bool TDbConnection::Connected() const {
    return BackendConnection != nullptr;
}

IDbBackend& TDbConnection::Backend() {
    if (!BackendConnection) {
        throw EDbError(QStringLiteral("%1: Connection is closed").arg(objectName()));
    }
    return *BackendConnection;
}

const ParameterScanner& TDbConnection::ScannerFor(const QString& ASQL) {
    // Only one scan is cached; a different text replaces it, which invalidates any reference
    // obtained earlier.
    if (!Scanned || ScannedSql != ASQL) {
        Scanned.emplace(ASQL);
        ScannedSql = ASQL;
    }
    return *Scanned;
}

IDbStatement& TDbConnection::PreparedFor(const QString& ASQL, const QString& APlaceholderSql) {
    if (!Prepared || PreparedSql != ASQL) {
        // The old statement is dropped and its key cleared before Prepare, so a failing Prepare
        // leaves nothing cached under the old text. The cache is keyed by ASQL, not by the
        // placeholder text.
        Prepared.reset();
        PreparedSql.clear();
        Prepared = Backend().Prepare(APlaceholderSql);
        PreparedSql = ASQL;
    }
    return *Prepared;
}

template <typename TResult>
auto TDbConnection::Execute(const QString& ASQL, const QString& APositionalSql, const ParamList& AParams,
                            const QList<TDbBindValue>& AValues, TResult&& AResult) {
    DbActivity::Scope activity;
    return WithErrorContext(objectName(), ASQL, AParams, [&] {
        IDbStatement& statement = PreparedFor(ASQL, APositionalSql);
        statement.Execute(AValues);
        return AResult(statement);
    });
}

qint64 TDbConnection::ExecSQL(const QString& ASQL, const QStringList& AValues, const QList<TDbFieldType>& ATypes) {
    const ParameterScanner& scanner = ScannerFor(ASQL);
    ParamList params;
    const QList<TDbBindValue> values = BindByName(objectName(), scanner, AValues, ATypes, params);
    return Execute(ASQL, scanner.PositionalSql(), params, values,
                   [](IDbStatement& AStatement) { return AStatement.RowsAffected(); });
}

qint64 TDbConnection::ExecSQL(const QString& ASQL, const TDbParams& AParams) {
    const ParameterScanner& scanner = ScannerFor(ASQL);
    ParamList params;
    const QList<TDbBindValue> values = BindByPosition(objectName(), scanner, AParams, params);
    return Execute(ASQL, scanner.PositionalSql(), params, values,
                   [](IDbStatement& AStatement) { return AStatement.RowsAffected(); });
}

qint64 TDbConnection::ExecSQL(const QString& ASQL, std::unique_ptr<TDbQuery>& AQuery) {
    // The row set is handed to the caller only after Open succeeds; the count is the number of
    // rows fetched so far (the first batch), not the total.
    auto query = std::make_unique<TDbQuery>(this);
    query->Open(ASQL);
    const qint64 count = query->FetchedRowCount();
    AQuery = std::move(query);
    return count;
}

QVariant TDbConnection::ExecSQLScalar(const QString& ASQL, const QStringList& AValues,
                                      const QList<TDbFieldType>& ATypes) {
    const ParameterScanner& scanner = ScannerFor(ASQL);
    ParamList params;
    const QList<TDbBindValue> values = BindByName(objectName(), scanner, AValues, ATypes, params);
    return Execute(ASQL, scanner.PositionalSql(), params, values, [](IDbStatement& AStatement) {
        IDbCursor& cursor = AStatement.Result();
        if (cursor.Columns().isEmpty()) {
            return QVariant();
        }
        // Only column 0 is bound, with the type FieldBinder derives from it, and a single row is
        // fetched into a one-element list.
        const QList<TDbBoundField> first = {{0, FieldBinder::Derive(cursor.Columns().first())}};
        QVariantList row(1);
        return cursor.Fetch(first, row) && !row.isEmpty() ? row.first() : QVariant();
    });
}

void TDbConnection::Attach(IDbConnectionUser* AUser) {
    // Attaching the same user twice keeps a single entry.
    if (!Users.contains(AUser)) {
        Users.append(AUser);
    }
}

void TDbConnection::Detach(IDbConnectionUser* AUser) {
    Users.removeAll(AUser);
}
