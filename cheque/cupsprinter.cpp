// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The printing module, zandavo_print.so: the cheque printer on Qt's printing support. Its entry is
// the one symbol the game looks up in it.

#include "cheque/chequeprinter.h"

#include "core/errors.h"

#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

namespace {

class CupsChequePrinter final : public ChequePrinter {
public:
    void print(const QImage &image, int screenDpi) override;
};

void CupsChequePrinter::print(const QImage &image, int screenDpi)
{
    const QString name = QPrinterInfo::defaultPrinterName();
    const QPrinterInfo info = QPrinterInfo::printerInfo(name);
    if (name.isEmpty() || info.isNull())
        throw EPrinterError(QStringLiteral("There is no default printer currently selected"));

    QPrinter printer(info, QPrinter::HighResolution);
    printer.setDocName(QStringLiteral("Zandavo cheque"));
    // The whole page, with the printer's own margins only: the engine's default margins would
    // push the cheque in from a printable area that may start at the paper's very corner.
    printer.setFullPage(true);
    QPageLayout layout = printer.pageLayout();
    layout.setUnits(QPageLayout::Point);
    const QMarginsF margins = layout.minimumMargins();
    QPainter painter;
    if (!painter.begin(&printer))
        throw EPrinterError(QStringLiteral("Printing on \"%1\" failed").arg(name));
    const double pixelsPerPoint = double(printer.resolution()) / 72;
    const QPointF corner(margins.left() * pixelsPerPoint, margins.top() * pixelsPerPoint);
    const double scale = double(printer.resolution()) / screenDpi;
    painter.translate(corner);
    painter.scale(scale, scale);
    painter.drawImage(QPoint(0, 0), image);
    if (!painter.end())
        throw EPrinterError(QStringLiteral("Printing on \"%1\" failed").arg(name));
}

} // namespace

extern "C" __attribute__((visibility("default"))) ChequePrinter *zandavo_cheque_printer_new()
{
    return new CupsChequePrinter();
}
