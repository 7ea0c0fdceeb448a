/*
 * Sets up the tool's side of an export benchmark without timing anything itself: the constructor
 * points the global settings and data-module pointers at this object's members, numbers the
 * coupons, filters the DFe file and checks that enough rows are listed; Export then stores a range
 * of listed rows through the retail module. The globals stay pointed here until the destructor
 * clears them, so the object must outlive every use of them.
 */
#include "ExportTool.h"

#include "data/TDbField.h"
#include "data/TDbQuery.h"
#include "dfe/TFiltroDocumentos.h"
#include "export/TExportacaoDocumentos.h"

#include <sqlite3.h>

#include <climits>
#include <stdexcept>

namespace {

/// Gives the first ACount coupons of the DFe data file the references BENCH-T-<AFirstRef>, ... in row order.
void NumberCoupons(const QString& AFile, int ACount, int AFirstRef) {
    sqlite3* db = nullptr;
    const int opened = sqlite3_open_v2(AFile.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    // %1 takes ACount and %2 AFirstRef: with ACount 3 and AFirstRef 10, rows 1 to 3 become
    // BENCH-T-10, BENCH-T-11 and BENCH-T-12.
    const QByteArray sql = QStringLiteral("UPDATE tb_nfce SET ID_ZEVRIK = 'BENCH-T-' || (rowid - 1 + %2) "
                                          "WHERE rowid <= %1")
                               .arg(ACount)
                               .arg(AFirstRef)
                               .toUtf8();
    const bool done = opened == SQLITE_OK &&
                      sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr) == SQLITE_OK &&
                      sqlite3_changes(db) == ACount;
    // Read before closing, since the message belongs to the handle.
    const std::string message = sqlite3_errmsg(db);
    sqlite3_close(db);
    if (!done) {
        throw std::runtime_error("the DFe data file cannot take the benchmark's references: " + message);
    }
}

} // namespace

ExportTool::ExportTool(const QString& AServer, const QString& AUser, const QString& APassword, const QString& ADatabase,
                       const QString& ADfeFile, int ACount, int AFirstRef)
    : Settings(Folder.filePath(QStringLiteral("ExportarDFe.ini"))) {
    Settings.SetServidor(AServer);
    Settings.SetBancoDados(ADatabase);
    Settings.SetUsuario(AUser);
    Settings.SetSenha(APassword);
    ConfigIni = &Settings;
    dtmZEVRIK = &Retail;
    Retail.LerConfiguracao = [this] {
        return TConfiguracaoConexao{Settings.GetServidor(), Settings.GetBancoDados(), Settings.GetUsuario(),
                                    Settings.GetSenha()};
    };
    dtmConexaoLocal = &Local;

    NumberCoupons(ADfeFile, ACount, AFirstRef);
    TFiltroDocumentos::Executar(ADfeFile, QDate(2000, 1, 1), QDate(2099, 12, 31));
    TDbQuery& documents = *Local.qryDocumentosEmitidos;
    documents.MoveTo(INT_MAX);
    if (documents.FetchedRowCount() < ACount) {
        throw std::runtime_error("the DFe data file holds too few coupons");
    }
}

ExportTool::~ExportTool() {
    Local.Desconectar();
    dtmConexaoLocal = nullptr;
    dtmZEVRIK = nullptr;
    ConfigIni = nullptr;
}

qint64 ExportTool::Export(int AFirst, int ALast) {
    TDbQuery& documents = *Local.qryDocumentosEmitidos;
    QList<TDbBookmark> marks;
    for (int row = AFirst; row < ALast; ++row) {
        marks << documents.BookmarkAt(row);
    }
    qint64 stored = 0;
    // Each row count the retail module reports adds to the total returned.
    TExportacaoDocumentos run(documents, marks, [&](const QString& ARef, const QString& AXml) {
        const qint64 rows = Retail.SalvarCupomFiscalBD(ARef, AXml);
        stored += rows;
        return rows;
    });
    // The whole run goes inside one held connection; the progress callback does nothing.
    Retail.ExecutarComConexaoMantida([&] { run.Executar([](int) {}); });
    return stored;
}
