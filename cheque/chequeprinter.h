// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Where cheques go: one page on the default printer.

#include <QImage>
#include <QStringList>

#include <memory>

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
///
/// Qt's printing support and CUPS (with what they bring: TLS, Kerberos, Avahi) live in a module of
/// their own, zandavo_print.so beside the program, loaded at the first cheque: a game that pays
/// nothing out never carries them, and start-up does not wait for them.
class SystemChequePrinter final : public ChequePrinter {
public:
    /// The module's one entry: makes the printer, for the caller to own.
    static constexpr const char *kEntry = "zandavo_cheque_printer_new";
    static constexpr const char *kFileName = "zandavo_print.so";

    /// Looks for the module in candidates(), first found wins.
    SystemChequePrinter();
    /// Looks for the module at these paths only.
    explicit SystemChequePrinter(QStringList moduleCandidates);
    ~SystemChequePrinter() override;

    /// Also throws EPrinterError when the module cannot be loaded.
    void print(const QImage &image, int screenDpi) override;

    /// Where to look for the module: $ZANDAVO_PRINT_MODULE, beside the program, and the build tree.
    static QStringList candidates();

private:
    QStringList m_candidates;
    std::unique_ptr<ChequePrinter> m_printer;
};
