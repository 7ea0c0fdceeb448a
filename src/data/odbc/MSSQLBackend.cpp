/*
 * Registers the name "MSSQL" with a factory making a fresh OdbcBackend per call.
 */
#include "data/odbc/MSSQLBackend.h"

#include "data/DbBackends.h"
#include "data/odbc/OdbcBackend.h"

void RegisterMSSQLBackend() {
    DbBackends::Register(QStringLiteral("MSSQL"), [] { return std::make_unique<OdbcBackend>(); });
}
