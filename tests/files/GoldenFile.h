#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTest>

// Compares produced bytes with a golden file. With QCP_UPDATE_GOLDEN=1 in the environment the
// golden file is rewritten instead and the test is skipped, so a regenerated file is always
// read and checked by a person before it is committed.
#define QCP_COMPARE_GOLDEN(actualBytes, goldenPath)                                                       \
    do {                                                                                                  \
        const QByteArray qcpActual = (actualBytes);                                                       \
        const QString qcpPath = (goldenPath);                                                             \
        if (qEnvironmentVariableIntValue("QCP_UPDATE_GOLDEN") == 1) {                                     \
            QFile qcpOut(qcpPath);                                                                        \
            QVERIFY(qcpOut.open(QIODevice::WriteOnly));                                                   \
            qcpOut.write(qcpActual);                                                                      \
            QSKIP("golden file rewritten");                                                               \
        }                                                                                                 \
        QFile qcpIn(qcpPath);                                                                             \
        QVERIFY2(qcpIn.open(QIODevice::ReadOnly), qPrintable(qcpPath));                                   \
        const QByteArray qcpExpected = qcpIn.readAll();                                                   \
        if (qcpActual != qcpExpected)                                                                     \
            QCOMPARE(QString::fromUtf8(qcpActual), QString::fromUtf8(qcpExpected));                       \
        QCOMPARE(qcpActual, qcpExpected);                                                                 \
    } while (false)
