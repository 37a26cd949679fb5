// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Stand-ins for the world outside the game, so tests drive the real window without sound card,
// printer, modal boxes, a moving clock or timers that tick on their own.

#include "core/errors.h"
#include "core/platform.h"
#include "cheque/chequeprinter.h"
#include "machine/ticker.h"
#include "sound/soundoutput.h"

#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QPointer>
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
        bool inSeries = false; // one of a series heard back to back (playInSeries)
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
    void playInSeries() override
    {
        if (!opened.isEmpty())
            played.push_back({opened, true, true});
    }
    QStringList paths() const { return pathsOf(played); }
    static QStringList pathsOf(const std::vector<Played> &played)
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

/// Keeps the pages instead of printing them. Answers at once, as a printer that accepts every job,
/// refuses with failure when it is set (or goes unanswered, as failureOutcome says), or, with holdAnswers, keeps the answer until the test gives
/// it (answerHeld), as a printing system still thinking does.
class FakePrinter final : public ChequePrinter {
public:
    void print(const QImage &image, int screenDpi, Answered answered) override
    {
        if (!handOverFailure.isEmpty())
            throw EPrinterError(handOverFailure);
        dpi = screenDpi;
        if (!failure.isEmpty()) {
            answered({failureOutcome, 0, failure});
            return;
        }
        pages.push_back(image);
        const ChequeAnswer answer = ChequeAnswer::accepted(int(pages.size()), notice);
        if (holdAnswers)
            held.push_back([answered, answer] { answered(answer); });
        else
            answered(answer);
    }
    /// Gives the oldest held answer; false when none is held.
    bool answerHeld()
    {
        if (held.empty())
            return false;
        const std::function<void()> give = held.front();
        held.erase(held.begin());
        give();
        return true;
    }
    QString failure;         ///< when set, the job is refused with this (or not answered)
    ChequeAnswer::Outcome failureOutcome = ChequeAnswer::Outcome::Refused;
    QString handOverFailure; ///< when set, the page cannot even be handed over: print throws this
    QString notice;          ///< said with an accepted job (where the cheque waits)
    bool holdAnswers = false;
    std::vector<std::function<void()>> held;
    std::vector<QImage> pages;
    int dpi = 0;
};

/// A ticker that ticks when the test says so, a child of the window like the game's own timers.
class ManualTimer final : public QObject, public ManualTicker {
public:
    ManualTimer(const QString &name, int interval, QObject *owner) : QObject(owner), ManualTicker(interval)
    {
        setObjectName(name);
    }
};

/// Makes ManualTimers: a window made with these runs its rounds on the ticks its test gives.
class ManualTimers final : public Timers {
public:
    Ticker *make(const QString &name, int interval, QObject *owner) override
    {
        auto *timer = new ManualTimer(name, interval, owner);
        m_made.insert(name, timer);
        return timer;
    }
    /// The ticker last made by that name, while its window lives; else null.
    ManualTicker *ticker(const QString &name) const { return m_made.value(name).data(); }
    /// One tick of it; false when it is off (or gone).
    bool tick(const QString &name)
    {
        ManualTicker *t = ticker(name);
        return t && t->tick();
    }

private:
    QHash<QString, QPointer<ManualTimer>> m_made;
};
