// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Stand-ins for the world outside the game, so tests drive the real window without sound card,
// printer, modal boxes or a moving clock.

#include "core/errors.h"
#include "core/platform.h"
#include "cheque/chequeprinter.h"
#include "sound/soundoutput.h"

#include <QFileInfo>
#include <QImage>
#include <QStringList>
#include <functional>
#include <vector>

/// Records the boxes instead of showing them.
class FakeDialogs final : public Dialogs {
public:
    void showError(const QString &text) override { errors << text; if (onBox) onBox(); }
    void showMessage(const QString &text) override { messages << text; if (onBox) onBox(); }
    QStringList errors;
    QStringList messages;
    /// Runs while a box would be open, e.g. to check what the handler had done by then.
    std::function<void()> onBox;
};

/// Records what was played and whether it was waited for. Opening fails like the real output when
/// the file is not there (relative to the working directory).
class FakeSound final : public SoundOutput {
public:
    struct Played {
        QString path;
        bool waited;
    };
    void open(const QString &path) override
    {
        opened = QString();
        if (!QFileInfo(path).isFile())
            throw EMCIDeviceError(QStringLiteral("Cannot open sound file \"%1\": No such file or directory").arg(path));
        opened = path;
        opens << path;
    }
    void play(bool wait) override
    {
        if (!opened.isEmpty())
            played.push_back({opened, wait});
    }
    QStringList paths() const
    {
        QStringList list;
        for (const auto &p : played)
            list << p.path;
        return list;
    }
    QString opened;
    QStringList opens;
    std::vector<Played> played;
};

class FakeClock final : public Clock {
public:
    qint64 msecsSinceMidnightUtc() const override { return msecs; }
    QString shortDateText() const override { return dateText; }
    qint64 msecs = 0;
    QString dateText = QStringLiteral("16.12.26");
};

class FakePrinter final : public ChequePrinter {
public:
    void print(const QImage &image, int screenDpi) override
    {
        if (!failure.isEmpty())
            throw EPrinterError(failure);
        pages.push_back(image);
        dpi = screenDpi;
    }
    QString failure; ///< when set, printing throws this
    std::vector<QImage> pages;
    int dpi = 0;
};
