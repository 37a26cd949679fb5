// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Where cheques go: one page on the default printer.

#include <QImage>

class ChequePrinter {
public:
    virtual ~ChequePrinter() = default;
    /// Prints image as one page without a dialog, at the page's top-left corner, scaled from
    /// screenDpi to the printer's resolution so it comes out at its size on the screen.
    /// Throws EPrinterError when there is no default printer or the job cannot be handed over.
    virtual void print(const QImage &image, int screenDpi) = 0;
};

/// The default printer of the printing system (CUPS). A printer queue that exists while no default
/// is set does not count: the cheque must not go to a printer nobody chose.
class SystemChequePrinter final : public ChequePrinter {
public:
    void print(const QImage &image, int screenDpi) override;
};
