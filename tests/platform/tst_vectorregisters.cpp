/*
 * Checks that VectorRegisters::ClearUpperHalves puts the AVX upper-half state back at rest after a
 * ymm register was written, and that a second call with nothing to clear leaves it at rest. The
 * test is skipped where that state cannot be read.
 */
#include "UpperHalves.h"

#include "platform/VectorRegisters.h"

#include <QTest>

class TstVectorRegisters : public QObject {
    Q_OBJECT

private slots:
    void clearsWhatAvxCodeLeft();
};

void TstVectorRegisters::clearsWhatAvxCodeLeft() {
    if (!UpperHalvesReadable()) {
        QSKIP("this processor has no AVX state to read");
    }
    UseUpperHalves();
    QVERIFY(UpperHalvesInUse());
    VectorRegisters::ClearUpperHalves();
    QVERIFY(!UpperHalvesInUse());
    // Nothing to clear is no fault either.
    VectorRegisters::ClearUpperHalves();
    QVERIFY(!UpperHalvesInUse());
}

QTEST_GUILESS_MAIN(TstVectorRegisters)
#include "tst_vectorregisters.moc"
