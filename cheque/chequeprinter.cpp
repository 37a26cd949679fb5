// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "cheque/chequeprinter.h"

#include "core/errors.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibrary>

SystemChequePrinter::SystemChequePrinter() : SystemChequePrinter(candidates()) {}

SystemChequePrinter::SystemChequePrinter(QStringList moduleCandidates) : m_candidates(std::move(moduleCandidates)) {}

SystemChequePrinter::~SystemChequePrinter() = default;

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

void SystemChequePrinter::print(const QImage &image, int screenDpi)
{
    if (!m_printer) {
        QString failure = QStringLiteral("not found");
        for (const QString &path : std::as_const(m_candidates)) {
            if (!QFileInfo::exists(path))
                continue;
            // Kept loaded for good: the printer's code lives in it.
            QLibrary module(path);
            using Entry = ChequePrinter *();
            auto *entry = reinterpret_cast<Entry *>(module.resolve(kEntry));
            if (!entry) {
                failure = module.errorString();
                continue;
            }
            m_printer.reset(entry());
            break;
        }
        if (!m_printer)
            throw EPrinterError(QStringLiteral("Printing is not available: the printing module %1 cannot be loaded (%2)")
                                    .arg(QLatin1String(kFileName), failure));
    }
    m_printer->print(image, screenDpi);
}
