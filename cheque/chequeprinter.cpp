// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "cheque/chequeprinter.h"

#include "core/errors.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibrary>
#include <QObject>
#include <QThread>

SystemChequePrinter::SystemChequePrinter() : SystemChequePrinter(candidates()) {}

SystemChequePrinter::SystemChequePrinter(QStringList moduleCandidates)
    : m_candidates(std::move(moduleCandidates)), m_context(std::make_unique<QObject>())
{
}

SystemChequePrinter::~SystemChequePrinter()
{
    // The worker's waits are bounded; once it is done, the context goes, and with it an answer
    // still queued for it.
    if (m_worker) {
        m_worker->wait();
        delete m_worker;
    }
    m_context.reset();
}

QStringList SystemChequePrinter::candidates()
{
    const QString fromEnvironment = qEnvironmentVariable("ZANDAVO_PRINT_MODULE");
    if (!fromEnvironment.isEmpty())
        return {fromEnvironment};
    QStringList paths{QCoreApplication::applicationDirPath() + QLatin1Char('/') + QLatin1String(kFileName)};
#ifdef ZANDAVO_PRINT_MODULE_BUILD_PATH
    paths << QStringLiteral(ZANDAVO_PRINT_MODULE_BUILD_PATH);
#endif
    return paths;
}

void SystemChequePrinter::print(const QImage &image, int screenDpi, Answered answered)
{
    if (!m_spooler) {
        QString failure = QStringLiteral("not found");
        for (const QString &path : std::as_const(m_candidates)) {
            if (!QFileInfo::exists(path))
                continue;
            // Kept loaded for good: the spooler's code lives in it.
            QLibrary module(path);
            using Entry = ChequeSpooler *();
            auto *entry = reinterpret_cast<Entry *>(module.resolve(kEntry));
            if (!entry) {
                failure = module.errorString();
                continue;
            }
            m_spooler.reset(entry());
            break;
        }
        if (!m_spooler)
            throw EPrinterError(QStringLiteral("Printing is not available: the printing module %1 cannot be loaded (%2)")
                                    .arg(QLatin1String(kFileName), failure));
    }
    // The game asks again only after the last answer came, so the last worker has done its work
    // and at most is still returning.
    if (m_worker) {
        m_worker->wait();
        delete m_worker;
        m_worker = nullptr;
    }
    ChequeSpooler *spooler = m_spooler.get();
    QObject *context = m_context.get();
    m_worker = QThread::create([spooler, context, image, screenDpi, answered = std::move(answered)] {
        const ChequeAnswer answer = spooler->submit(image, screenDpi);
        QMetaObject::invokeMethod(context, [answered, answer] { answered(answer); }, Qt::QueuedConnection);
    });
    m_worker->setObjectName(QStringLiteral("cheque spooler"));
    m_worker->start();
}
