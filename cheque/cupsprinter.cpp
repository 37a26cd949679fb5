// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The printing module, zandavo_print.so: the cheque drawn by Qt as one PDF page and handed to the
// printing system through libcups, so the game learns whether a job was made, its id, and where
// the cheque waits. Its entry is the one symbol the game looks up in it.

#include "cheque/chequeprinter.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <cups/cups.h>

#include <memory>

namespace {

/// How long one wait for the scheduler may last: connecting, or the answer to one request, or
/// room to write the page. A scheduler on this machine answers in milliseconds even on a loaded
/// machine; five seconds is far beyond that, yet short enough that a player watching the busy
/// cursor does not take the game for hung. Longer, and a stopped scheduler keeps the player
/// waiting for nothing; shorter, and a slow remote server would be reported as silent.
constexpr int kAnswerSeconds = 5;

/// The resolution the page is drawn at: fine enough that the picture loses nothing.
constexpr int kPdfDpi = 1200;

const QString NoDefault = QStringLiteral("There is no default printer currently selected");

QString text(const char *utf8)
{
    return QString::fromUtf8(utf8 ? utf8 : "");
}

/// A sentence from the printing system without its full stop, to go inside one of ours.
QString clause(const char *utf8)
{
    QString said = text(utf8).trimmed();
    while (said.endsWith(QLatin1Char('.')))
        said.chop(1);
    return said;
}

/// A state reason keyword in words. The keyword's -report/-warning/-error ending tells how bad it
/// is, which the words do not need.
QString reasonInWords(QString keyword)
{
    for (const char *ending : {"-report", "-warning", "-error"})
        if (keyword.endsWith(QLatin1String(ending)))
            keyword.chop(int(qstrlen(ending)));
    static const struct {
        const char *keyword;
        const char *words;
    } Words[] = {
        {"paused", "stopped by its administrator"},
        {"media-empty", "out of paper"},
        {"media-needed", "waiting for paper"},
        {"media-jam", "paper jam"},
        {"toner-empty", "out of toner"},
        {"marker-supply-empty", "out of ink"},
        {"door-open", "a door is open"},
        {"cover-open", "the cover is open"},
        {"offline", "offline"},
        {"shutdown", "switched off"},
        {"connecting-to-device", "cannot reach the printer"},
        {"cups-missing-filter", "no filter for the cheque"},
        {"job-hold-until-specified", "held until someone releases it"},
        {"job-held-for-review", "held for review"},
        {"job-stopped", "stopped"},
    };
    for (const auto &w : Words)
        if (keyword == QLatin1String(w.keyword))
            return QLatin1String(w.words);
    return keyword.replace(QLatin1Char('-'), QLatin1Char(' '));
}

/// The words of the reasons of attribute, leaving out those that say nothing to the player.
QStringList reasonsInWords(ipp_t *response, const char *attribute)
{
    QStringList words;
    ipp_attribute_t *reasons = ippFindAttribute(response, attribute, IPP_TAG_KEYWORD);
    for (int i = 0; reasons && i < ippGetCount(reasons); ++i) {
        const QString keyword = text(ippGetString(reasons, i, nullptr));
        if (keyword == QLatin1String("none") || keyword == QLatin1String("printer-stopped")
            || keyword == QLatin1String("job-incoming") || keyword == QLatin1String("job-queued")
            || keyword == QLatin1String("job-printing") || keyword == QLatin1String("processing-to-stop-point"))
            continue;
        const QString said = reasonInWords(keyword);
        if (!words.contains(said))
            words << said;
    }
    return words;
}

struct HttpClose {
    void operator()(http_t *http) const { httpClose(http); }
};
struct DestFree {
    void operator()(cups_dest_t *dest) const { cupsFreeDests(1, dest); }
};
struct InfoFree {
    void operator()(cups_dinfo_t *info) const { cupsFreeDestInfo(info); }
};
struct IppFree {
    void operator()(ipp_t *ipp) const { ippDelete(ipp); }
};
using Ipp = std::unique_ptr<ipp_t, IppFree>;

/// The printer's or the job's state, as far as the player needs it.
struct State {
    int state = 0;
    QStringList reasons;
    QString message;
};

class CupsChequeSpooler final : public ChequeSpooler {
public:
    ChequeAnswer submit(const QImage &image, int screenDpi) override;

private:
    /// Gives up a wait once kAnswerSeconds have passed, and remembers that it did.
    static int onTimeout(http_t *, void *timedOut)
    {
        *static_cast<bool *>(timedOut) = true;
        return 0;
    }
    ChequeAnswer noAnswer() const;
    State printerState(http_t *http, const char *uri);
    State jobState(http_t *http, const char *uri, int job);
    static QByteArray pdfPage(const QImage &image, int screenDpi, const cups_size_t &media);

    bool m_timedOut = false;
};

ChequeAnswer CupsChequeSpooler::noAnswer() const
{
    return ChequeAnswer::noAnswer(QStringLiteral("The printing system does not answer (no reply within %1 seconds). "
                                                 "No cheque was printed and nothing was withdrawn")
                                      .arg(kAnswerSeconds));
}

State CupsChequeSpooler::printerState(http_t *http, const char *uri)
{
    ipp_t *request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    static const char *const Wanted[] = {"printer-state", "printer-state-reasons", "printer-state-message"};
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 3, nullptr, Wanted);
    const Ipp response(cupsDoRequest(http, request, "/"));
    State state;
    if (!response || cupsLastError() > IPP_STATUS_OK_CONFLICTING)
        return state;
    state.state = ippGetInteger(ippFindAttribute(response.get(), "printer-state", IPP_TAG_ENUM), 0);
    state.reasons = reasonsInWords(response.get(), "printer-state-reasons");
    state.message = clause(ippGetString(ippFindAttribute(response.get(), "printer-state-message", IPP_TAG_ZERO), 0, nullptr));
    return state;
}

State CupsChequeSpooler::jobState(http_t *http, const char *uri, int job)
{
    ipp_t *request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", job);
    static const char *const Wanted[] = {"job-state", "job-state-reasons", "job-printer-state-message"};
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 3, nullptr, Wanted);
    const Ipp response(cupsDoRequest(http, request, "/"));
    State state;
    if (!response || cupsLastError() > IPP_STATUS_OK_CONFLICTING)
        return state;
    state.state = ippGetInteger(ippFindAttribute(response.get(), "job-state", IPP_TAG_ENUM), 0);
    state.reasons = reasonsInWords(response.get(), "job-state-reasons");
    state.message = clause(ippGetString(ippFindAttribute(response.get(), "job-printer-state-message", IPP_TAG_ZERO), 0, nullptr));
    return state;
}

QByteArray CupsChequeSpooler::pdfPage(const QImage &image, int screenDpi, const cups_size_t &media)
{
    QByteArray pdf;
    QBuffer buffer(&pdf);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setTitle(QStringLiteral("Zandavo cheque"));
    writer.setCreator(QStringLiteral("Zandavo"));
    writer.setResolution(kPdfDpi);
    // The paper exactly as the printer describes it, whatever its name; the printer's margins are
    // where its printable area starts, and nothing else moves the cheque in.
    const QPageSize paper(QSizeF(media.width / 100.0, media.length / 100.0), QPageSize::Millimeter, QString(),
                          QPageSize::ExactMatch);
    writer.setPageLayout(QPageLayout(paper, QPageLayout::Portrait, QMarginsF()));
    QPainter painter(&writer);
    const double pixelsPerHundredthMm = kPdfDpi / 2540.0;
    painter.translate(media.left * pixelsPerHundredthMm, media.top * pixelsPerHundredthMm);
    const double scale = double(kPdfDpi) / screenDpi;
    painter.scale(scale, scale);
    painter.drawImage(QPoint(0, 0), image);
    painter.end();
    return pdf;
}

ChequeAnswer CupsChequeSpooler::submit(const QImage &image, int screenDpi)
{
    m_timedOut = false;
    const std::unique_ptr<http_t, HttpClose> connection(httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC,
                                                                     cupsEncryption(), 1, kAnswerSeconds * 1000, nullptr));
    http_t *http = connection.get();
    if (!http)
        return ChequeAnswer::refused(QStringLiteral("The printing system cannot be reached (%1). "
                                                    "No cheque was printed and nothing was withdrawn")
                                         .arg(clause(cupsLastErrorString())));
    httpSetTimeout(http, kAnswerSeconds, onTimeout, &m_timedOut);

    const std::unique_ptr<cups_dest_t, DestFree> dest(cupsGetNamedDest(http, nullptr, nullptr));
    if (m_timedOut)
        return noAnswer();
    if (!dest) {
        // Asked for the default and not told one; a connection that broke on the way is no answer.
        if (httpError(http) != 0)
            return noAnswer();
        return ChequeAnswer::refused(NoDefault);
    }
    const QString printer = text(dest->name);
    const char *uri = cupsGetOption("printer-uri-supported", dest->num_options, dest->options);
    const std::unique_ptr<cups_dinfo_t, InfoFree> info(cupsCopyDestInfo(http, dest.get()));
    if (m_timedOut)
        return noAnswer();
    if (!info)
        return ChequeAnswer::refused(QStringLiteral("The printer \"%1\" cannot say what paper it holds (%2). "
                                                    "No cheque was printed and nothing was withdrawn")
                                         .arg(printer, clause(cupsLastErrorString())));
    cups_size_t media{};
    if (!cupsGetDestMediaDefault(http, dest.get(), info.get(), CUPS_MEDIA_FLAGS_DEFAULT, &media)) {
        if (m_timedOut)
            return noAnswer();
        // A printer that names no paper of its own gets A4 without margins.
        media = {};
        media.width = 21000;
        media.length = 29700;
    }
    const QByteArray pdf = pdfPage(image, screenDpi, media);

    // Refused: the printing system's reason, with the printer's own message (a reason given to
    // cupsreject or cupsdisable, a backend's complaint) when it has one.
    const auto refused = [&](const QString &why) {
        QString said = why;
        if (uri && !m_timedOut) {
            const State state = printerState(http, uri);
            if (!state.message.isEmpty() && !said.contains(state.message))
                said += QStringLiteral(" (%1)").arg(state.message);
        }
        return ChequeAnswer::refused(QStringLiteral("The printer \"%1\" did not take the cheque: %2. "
                                                    "No cheque was printed and nothing was withdrawn")
                                         .arg(printer, said));
    };

    int job = 0;
    const ipp_status_t created = cupsCreateDestJob(http, dest.get(), info.get(), &job, "Zandavo cheque", 0, nullptr);
    if (m_timedOut)
        return noAnswer();
    if (created > IPP_STATUS_OK_CONFLICTING || job <= 0)
        return refused(clause(cupsLastErrorString()));

    // From here a job exists: should the page not get through, the job goes, so that no cheque
    // turns up for money that was never taken.
    const auto abandon = [&](const ChequeAnswer &answer) {
        const QString why = clause(cupsLastErrorString());
        if (!m_timedOut)
            cupsCancelDestJob(http, dest.get(), job);
        return answer.outcome == ChequeAnswer::Outcome::NoAnswer ? answer : refused(why);
    };
    if (cupsStartDestDocument(http, dest.get(), info.get(), job, "Zandavo cheque", CUPS_FORMAT_PDF, 0, nullptr, 1)
        != HTTP_STATUS_CONTINUE)
        return abandon(m_timedOut ? noAnswer() : ChequeAnswer{});
    if (cupsWriteRequestData(http, pdf.constData(), size_t(pdf.size())) != HTTP_STATUS_CONTINUE)
        return abandon(m_timedOut ? noAnswer() : ChequeAnswer{});
    const ipp_status_t finished = cupsFinishDestDocument(http, dest.get(), info.get());
    if (m_timedOut || finished > IPP_STATUS_OK_CONFLICTING)
        return abandon(m_timedOut ? noAnswer() : ChequeAnswer{});

    // Accepted: paid. One look at the job and the printer tells whether the cheque comes out now
    // or waits in the queue; when the scheduler does not say, nothing is claimed.
    if (!uri)
        return ChequeAnswer::accepted(job);
    const State jobNow = jobState(http, uri, job);
    const State printerNow = m_timedOut ? State{} : printerState(http, uri);
    if (jobNow.state == IPP_JSTATE_ABORTED || jobNow.state == IPP_JSTATE_CANCELED) {
        // Given up already (the scheduler could not open a file device, say): no cheque comes out
        // of it, so none is paid.
        const QString message = !jobNow.message.isEmpty() ? jobNow.message : printerNow.message;
        QString said = QStringLiteral("The printer \"%1\" did not print the cheque: the printing system gave up job %2")
                           .arg(printer)
                           .arg(job);
        if (!message.isEmpty())
            said += QStringLiteral(" (%1)").arg(message);
        return ChequeAnswer::refused(said + QStringLiteral(". No cheque was printed and nothing was withdrawn"));
    }
    QStringList why;
    if (printerNow.state == IPP_PSTATE_STOPPED)
        why << QStringLiteral("the printer is stopped");
    if (jobNow.state == IPP_JSTATE_HELD)
        why << QStringLiteral("the job is held");
    else if (jobNow.state == IPP_JSTATE_STOPPED)
        why << QStringLiteral("the job is stopped");
    if (why.isEmpty())
        return ChequeAnswer::accepted(job);
    QStringList details = printerNow.reasons;
    for (const QString &reason : jobNow.reasons)
        if (!details.contains(reason))
            details << reason;
    for (const QString &message : {printerNow.message, jobNow.message})
        if (!message.isEmpty() && !details.contains(QStringLiteral("\"%1\"").arg(message)))
            details << QStringLiteral("\"%1\"").arg(message);
    QString notice = QStringLiteral("The cheque (job %1) waits in the queue of the printer \"%2\": %3")
                         .arg(job)
                         .arg(printer, why.join(QStringLiteral(" and ")));
    if (!details.isEmpty())
        notice += QStringLiteral(" (%1)").arg(details.join(QStringLiteral("; ")));
    if (printerNow.state == IPP_PSTATE_STOPPED)
        notice += QStringLiteral(". It comes out once the printer is started again.");
    else if (jobNow.state == IPP_JSTATE_HELD)
        notice += QStringLiteral(". It comes out once the job is released.");
    else
        notice += QStringLiteral(". It comes out once the job is restarted.");
    return ChequeAnswer::accepted(job, notice);
}

} // namespace

extern "C" __attribute__((visibility("default"))) ChequeSpooler *zandavo_cheque_spooler_new()
{
    return new CupsChequeSpooler();
}
