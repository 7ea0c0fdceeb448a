// Export: the tool's export run (TExportacaoDocumentos over marked rows of a DFe data file, storing through
// SalvarCupomFiscalBD on the one connection of the run, settings read from the settings file as the tool reads them)
// against two plain unixODBC loops on the same SQL Server stand-in, each reading every coupon's XML from the same DFe
// data file as it goes: one that connects, prepares, inserts and disconnects per coupon, and one that holds one
// connection and one prepared statement for the run. The runs are
// blocks of BLOCK coupons (50 unless given), alternating, the side FIRST (0-2) going first in the first block. With
// BLOCK equal to COUNT each side makes one run of the whole count, as an operator's export of that many coupons
// does. The notes are deleted before the first run and after each side's run, untimed, so that every run inserts
// into the same empty table. The stand-in must hold piece rows with the references BENCH-T-<n>, BENCH-R-<n> and
// BENCH-H-<n> for n from 0 to COUNT-1; the DFe data file at least COUNT coupons (their ID_ZEVRIK are set to BENCH-T-<n>
// here).
//
//   bench_export SERVER USER PASSWORD DATABASE DFEFILE [COUNT [BLOCK [FIRST]]]

#include "BenchSupport.h"
#include "ExportTool.h"
#include "RawInserter.h"

#include <QCoreApplication>

#include <cstdio>
#include <functional>
#include <stdexcept>

namespace {

int Run(const QStringList& AArgs) {
    if (AArgs.size() < 6) {
        throw std::runtime_error("usage: bench_export SERVER USER PASSWORD DATABASE DFEFILE [COUNT [BLOCK [FIRST]]]");
    }
    const int count = AArgs.value(6, QStringLiteral("1000")).toInt();
    const int blockSize = qMax(1, AArgs.value(7, QStringLiteral("50")).toInt());
    const int firstSide = AArgs.value(8, QStringLiteral("0")).toInt();
    ExportTool tool(AArgs[1], AArgs[2], AArgs[3], AArgs[4], AArgs[5], count);
    RawInserter raw(QStringLiteral("DRIVER=FreeTDS;UID=%1;PWD=%2;Server=%3;Database=%4")
                        .arg(AArgs[2], AArgs[3], AArgs[1], AArgs[4]),
                    PositionalInsert(), AArgs[5]);

    double toolMs = 0;
    double perCouponMs = 0;
    double heldMs = 0;
    qint64 stored[3] = {};
    raw.ClearNotes();
    for (int first = 0, block = 0; first < count; first += blockSize, ++block) {
        const int last = qMin(count, first + blockSize);
        const auto exportRun = [&] { stored[0] += tool.Export(first, last); };
        const auto perCoupon = [&] { stored[1] += raw.Store(Refs("R", first, last), first + 1, false); };
        const auto held = [&] { stored[2] += raw.Store(Refs("H", first, last), first + 1, true); };
        // Each of the three goes first in turn.
        const std::function<void()> order[3] = {exportRun, perCoupon, held};
        double* const times[3] = {&toolMs, &perCouponMs, &heldMs};
        for (int i = 0; i < 3; ++i) {
            const int which = (firstSide + block + i) % 3;
            *times[which] += Bench::TimeMs(order[which]);
            raw.ClearNotes();
        }
    }
    for (const qint64 rows : stored) {
        if (rows != count) {
            throw std::runtime_error(
                QStringLiteral("a side stored %1 of %2 coupons").arg(rows).arg(count).toStdString());
        }
    }
    Bench::PrintRow(QStringLiteral("export vs one held connection"), QString::number(count), toolMs, heldMs,
                    QStringLiteral("ms"), 1.15);
    Bench::PrintRow(QStringLiteral("export vs connect per coupon"), QString::number(count), toolMs, perCouponMs,
                    QStringLiteral("ms"), 1.15);
    return 0;
}

} // namespace

int main(int argc, char* argv[]) {
    Bench::KeepFreedMemory();
    QCoreApplication application(argc, argv);
    try {
        return Run(application.arguments());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "bench_export: %s\n", error.what());
        return 1;
    }
}
