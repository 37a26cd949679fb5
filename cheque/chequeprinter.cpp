// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "cheque/chequeprinter.h"

#include "core/errors.h"

#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

void SystemChequePrinter::print(const QImage &image, int screenDpi)
{
    const QString name = QPrinterInfo::defaultPrinterName();
    const QPrinterInfo info = QPrinterInfo::printerInfo(name);
    if (name.isEmpty() || info.isNull())
        throw EPrinterError(QStringLiteral("There is no default printer currently selected"));

    QPrinter printer(info, QPrinter::HighResolution);
    printer.setDocName(QStringLiteral("Zandavo cheque"));
    printer.setFullPage(false);
    QPainter painter;
    if (!painter.begin(&printer))
        throw EPrinterError(QStringLiteral("Printing on \"%1\" failed").arg(name));
    const double scale = double(printer.resolution()) / screenDpi;
    painter.scale(scale, scale);
    painter.drawImage(QPoint(0, 0), image);
    if (!painter.end())
        throw EPrinterError(QStringLiteral("Printing on \"%1\" failed").arg(name));
}
