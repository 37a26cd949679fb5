// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Printing a cheque for real, through a CUPS server of the test's own: a scheduler started as a
// child process with its configuration, spool and socket in a temporary directory, and a queue
// that writes the job's PDF into a file there. The machine's own printing system is never asked.

#include "support/controls.h"
#include "chequehelpers.h"
#include "support/skip.h"
#include "system/gametimer.h"
#include "support/storedplayers.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <signal.h>
#include <grp.h>
#include <sys/prctl.h>
#include <unistd.h>

using namespace cheque_test;

namespace {

// An A4 queue whose printable area is given by ImageableArea (%1: left bottom right top, in points
// from the paper's bottom-left corner); the cheque must start at that area's top-left corner.
const char *const ChequePpd = R"ppd(*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "CHEQUES.PPD"
*Manufacturer: "Zandavo"
*Product: "(Cheque file)"
*ModelName: "Cheque file"
*ShortNickName: "Cheque file"
*NickName: "Cheque file"
*PSVersion: "(3010.000) 0"
*LanguageLevel: "3"
*ColorDevice: True
*DefaultColorSpace: RGB
*FileSystem: False
*Throughput: "1"
*TTRasterizer: Type42
*cupsVersion: 2.4
*cupsFilter: "application/pdf 0 gziptoany"
*DefaultResolution: 300dpi
*OpenUI *PageSize/Page Size: PickOne
*OrderDependency: 10 AnySetup *PageSize
*DefaultPageSize: A4
*PageSize A4/A4: "<</PageSize[595 842]>>setpagedevice"
*CloseUI: *PageSize
*OpenUI *PageRegion: PickOne
*OrderDependency: 10 AnySetup *PageRegion
*DefaultPageRegion: A4
*PageRegion A4/A4: "<</PageSize[595 842]>>setpagedevice"
*CloseUI: *PageRegion
*DefaultImageableArea: A4
*ImageableArea A4/A4: "%1"
*DefaultPaperDimension: A4
*PaperDimension A4/A4: "595 842"
)ppd";
constexpr int RenderDpi = 96; // the cheque window's own resolution: one window pixel, one image pixel

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

/// The smallest rectangle holding every pixel that is not paper white.
QRect inkBounds(const QImage &image)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (qMin(c.red(), qMin(c.green(), c.blue())) < 235)
                box |= QRect(x, y, 1, 1);
        }
    return box;
}

/// Whoever runs the test administers its server: root, or the primary group of the user.
QString adminGroup()
{
    const group *g = ::getgrgid(::getgid());
    return g ? QString::fromLocal8Bit(g->gr_name) : QStringLiteral("root");
}

bool near(const QColor &a, const QColor &b, int tolerance = 24)
{
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance
           && qAbs(a.blue() - b.blue()) <= tolerance;
}

} // namespace

class ChequePrintingTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void chequeArrivesAsOnePageAtTheTopLeft_data();
    void chequeArrivesAsOnePageAtTheTopLeft();
    void queueWithoutDefaultIsNoPrinter();
    void withoutThePrintingModuleNothingIsPaidOut();
    void queueStates_data();
    void queueStates();
    void failingDevice_data();
    void failingDevice();
    void pausedSchedulerIsNoAnswer();
    void refusedChequeOnTheDesktop();
    void noSchedulerNothingIsPaidOut();

private:
    QString tool(const QString &name) const;
    /// Runs a client tool against the test's server and returns what it printed; ok tells whether it
    /// succeeded, and without ok a failure is logged.
    QString run(const QString &name, const QStringList &args, bool *ok = nullptr);
    QString serverLog() const;
    /// Withdraws amount in a fresh game that prints with the real printer.
    struct Outcome {
        QStringList errors;
        QString balance;
        bool panelOpen;
        bool chequeUp;
        QStringList messages;
    };
    /// A queue of the cheque printer's description writing to device, made the default.
    void addDefaultQueue(const QString &queue, const QString &device);
    /// The queue's jobs that are not completed (lpstat -o), one line each.
    QStringList openJobs(const QString &queue);
    /// Every job the queue ever had, completed, cancelled and aborted ones too.
    QStringList allJobs(const QString &queue);
    Outcome withdraw(const QString &amount, const QStringList &printModules = SystemChequePrinter::candidates());

    QTemporaryDir m_dir{QDir::tempPath() + QStringLiteral("/zandavo-cups-XXXXXX")};
    QProcess m_cupsd;
    QString m_defaultQueue;
};

QString ChequePrintingTest::tool(const QString &name) const
{
    const QString found = QStandardPaths::findExecutable(name);
    return found.isEmpty() ? QStandardPaths::findExecutable(name, {"/usr/sbin", "/sbin", "/usr/local/sbin"}) : found;
}

QString ChequePrintingTest::run(const QString &name, const QStringList &args, bool *ok)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(tool(name), args);
    const bool done = p.waitForFinished(20000);
    const QString out = QString::fromLocal8Bit(p.readAll());
    const bool good = done && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (ok)
        *ok = good;
    else if (!good)
        qWarning().noquote() << name << args.join(' ') << "failed:" << out;
    return out;
}

QString ChequePrintingTest::serverLog() const
{
    QFile log(m_dir.filePath(QStringLiteral("log/error_log")));
    return log.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(log.readAll()) : QStringLiteral("(no log)");
}

void ChequePrintingTest::initTestCase()
{
    if (tool(QStringLiteral("cupsd")).isEmpty())
        ZANDAVO_SKIP_SUITE("cupsd is not installed (bash scripts/setup.sh test installs it)");
    for (const char *name : {"lpadmin", "lpstat", "pdfinfo", "pdftoppm"})
        if (tool(QString::fromLatin1(name)).isEmpty())
            ZANDAVO_SKIP_SUITE(QStringLiteral("%1 is not installed (bash scripts/setup.sh test installs it)").arg(QLatin1String(name)));

    QVERIFY(m_dir.isValid());
    const QString root = m_dir.path();
    // The scheduler runs its filters as its own user, who must reach the spool inside.
    QVERIFY(QFile::setPermissions(root, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                            | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther));
    const QString socket = m_dir.filePath(QStringLiteral("cups.sock"));
    QVERIFY2(socket.toLocal8Bit().size() < 100, "temporary directory too long for a socket name");
    const QDir dir(root);
    for (const char *sub : {"conf", "spool", "tmp", "cache", "state", "log"})
        QVERIFY(dir.mkpath(QString::fromLatin1(sub)));
    const QString conf = m_dir.filePath(QStringLiteral("conf/cupsd.conf"));
    const QString files = m_dir.filePath(QStringLiteral("conf/cups-files.conf"));
    QVERIFY(writeFile(conf, QStringLiteral("Listen %1\n"
                                           "LogLevel warn\n"
                                           "Browsing No\n"
                                           "WebInterface No\n"
                                           "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                                           "<Location /admin>\n  Order allow,deny\n  Allow all\n</Location>\n")
                                .arg(socket)
                                .toLocal8Bit()));
    QVERIFY(writeFile(files, QStringLiteral("ServerRoot %1/conf\n"
                                            "RequestRoot %1/spool\n"
                                            "TempDir %1/tmp\n"
                                            "CacheDir %1/cache\n"
                                            "StateDir %1/state\n"
                                            "ErrorLog %1/log/error_log\n"
                                            "AccessLog %1/log/access_log\n"
                                            "PageLog %1/log/page_log\n"
                                            "SystemGroup %2\n"
                                            "FileDevice Yes\n")
                                 .arg(root, adminGroup())
                                 .toLocal8Bit()));
    // The game and the client tools talk to this server only, before anything asks CUPS a thing;
    // no user or system lpoptions may name a default behind the test's back.
    qputenv("CUPS_SERVER", socket.toLocal8Bit());
    qputenv("CUPS_SERVERROOT", m_dir.filePath(QStringLiteral("conf")).toLocal8Bit());
    qputenv("HOME", root.toLocal8Bit());
    qunsetenv("LPDEST");
    qunsetenv("PRINTER");

    m_cupsd.setProcessChannelMode(QProcess::MergedChannels);
    // Should the test die, the scheduler goes with it.
    m_cupsd.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    m_cupsd.start(tool(QStringLiteral("cupsd")), {"-f", "-c", conf, "-s", files});
    QVERIFY2(m_cupsd.waitForStarted(), qPrintable(m_cupsd.errorString()));
    bool running = false;
    for (int i = 0; i < 100 && !running && m_cupsd.state() == QProcess::Running; ++i) {
        bool ok = false;
        running = run(QStringLiteral("lpstat"), {"-r"}, &ok).contains(QStringLiteral("scheduler is running")) && ok;
        if (!running)
            QTest::qWait(100);
    }
    QVERIFY2(running, qPrintable(QStringLiteral("cupsd did not come up: %1\n%2")
                                     .arg(QString::fromLocal8Bit(m_cupsd.readAll()), serverLog())));
}

void ChequePrintingTest::cleanupTestCase()
{
    if (m_cupsd.state() == QProcess::NotRunning)
        return;
    m_cupsd.terminate();
    if (!m_cupsd.waitForFinished(10000)) {
        m_cupsd.kill();
        m_cupsd.waitForFinished(5000);
    }
}

ChequePrintingTest::Outcome ChequePrintingTest::withdraw(const QString &amount, const QStringList &printModules)
{
    GameFixture game;
    game.start();
    SystemChequePrinter printer(printModules);
    TPrintForm cheque(&game.form(), &printer);
    game.form().setPrintForm(&cheque);
    TGlForm &form = game.form();
    round_test::newPlayer(form, QStringLiteral("Ann"));
    form.ui().GetBitBtn->click();
    form.ui().getEdit->setText(amount);
    form.ui().OkgetButton->click();
    const Outcome outcome{game.dialogs.errors, form.ui().PunkteEdit->text(), form.ui().getPanel->isVisible(),
                          cheque.isVisible(), game.dialogs.messages};
    if (cheque.Timer->enabled())
        ui::tick(cheque.Timer);
    return outcome;
}

void ChequePrintingTest::chequeArrivesAsOnePageAtTheTopLeft_data()
{
    QTest::addColumn<QString>("queue");
    QTest::addColumn<QString>("imageableArea");
    QTest::addColumn<double>("leftMarginPt");
    QTest::addColumn<double>("topMarginPt");
    QTest::newRow("printer margins 18 pt left, 36 pt top") << QStringLiteral("cheques") << QStringLiteral("18 36 577 806") << 18.0 << 36.0;
    // The whole sheet printable: nothing but the printer's margins may move the cheque in.
    QTest::newRow("printable from the paper's corner") << QStringLiteral("fullpage") << QStringLiteral("0 0 595 842") << 0.0 << 0.0;
}

void ChequePrintingTest::chequeArrivesAsOnePageAtTheTopLeft()
{
    QFETCH(QString, queue);
    QFETCH(QString, imageableArea);
    QFETCH(double, leftMarginPt);
    QFETCH(double, topMarginPt);
    const QString out = m_dir.filePath(queue + QStringLiteral(".pdf"));
    const QString ppd = m_dir.filePath(queue + QStringLiteral(".ppd"));
    QVERIFY(writeFile(ppd, QString::fromLatin1(ChequePpd).arg(imageableArea).toLatin1()));
    bool ok = false;
    QString said = run(QStringLiteral("lpadmin"), {"-p", queue, "-v", "file://" + out, "-P", ppd, "-E"}, &ok);
    QVERIFY2(ok, qPrintable(said));
    said = run(QStringLiteral("lpadmin"), {"-d", queue}, &ok);
    QVERIFY2(ok, qPrintable(said));
    QVERIFY(run(QStringLiteral("lpstat"), {"-d"}).contains(queue));
    m_defaultQueue = queue;

    const Outcome outcome = withdraw(QStringLiteral("100"));
    QCOMPARE(outcome.errors, QStringList());
    QCOMPARE(outcome.balance, QStringLiteral("150"));
    QVERIFY(!outcome.panelOpen);
    QVERIFY(outcome.chequeUp);

    // The job has been handed over; wait until the scheduler has written it out.
    QTRY_VERIFY_WITH_TIMEOUT(run(QStringLiteral("lpstat"), {"-W", "not-completed", "-o"}).trimmed().isEmpty(), 20000);
    const QStringList jobs =
        run(QStringLiteral("lpstat"), {"-W", "completed", "-o", queue}).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(jobs.size(), 1);
    QVERIFY2(jobs.front().startsWith(queue + QLatin1Char('-')), qPrintable(jobs.front()));
    QVERIFY2(QFileInfo(out).size() > 0, qPrintable(serverLog()));

    const QString info = run(QStringLiteral("pdfinfo"), {out});
    QVERIFY2(info.contains(QRegularExpression(QStringLiteral("^Pages:\\s+1$"), QRegularExpression::MultilineOption)),
             qPrintable(info));

    const QString pngBase = m_dir.filePath(QStringLiteral("page"));
    run(QStringLiteral("pdftoppm"), {"-r", QString::number(RenderDpi), "-png", "-singlefile", out, pngBase});
    const QImage page(pngBase + QStringLiteral(".png"));
    QVERIFY(!page.isNull());
    // A4 from the queue's own description.
    QVERIFY2(qAbs(page.width() - 595.0 * RenderDpi / 72) < 1.5 && qAbs(page.height() - 842.0 * RenderDpi / 72) < 1.5,
             qPrintable(QStringLiteral("page %1 x %2").arg(page.width()).arg(page.height())));

    // The window's top-left corner lies on the printable area's; the picture within it at 8, 0,
    // 425 x 273, printed at the window's size. White window and white paper look the same, so the
    // picture's edges are what shows where the window went.
    const QPoint origin(qRound(leftMarginPt * RenderDpi / 72), qRound(topMarginPt * RenderDpi / 72));
    const QRect expected(origin + QPoint(8, 0), QSize(425, 273));
    const QRect ink = inkBounds(page);
    const auto close = [](int a, int b) { return qAbs(a - b) <= 2; };
    QVERIFY2(close(ink.left(), expected.left()) && close(ink.top(), expected.top())
                 && close(ink.right(), expected.right()) && close(ink.bottom(), expected.bottom()),
             qPrintable(QStringLiteral("cheque picture at %1,%2 %3x%4, expected %5,%6 %7x%8")
                            .arg(ink.x()).arg(ink.y()).arg(ink.width()).arg(ink.height())
                            .arg(expected.x()).arg(expected.y()).arg(expected.width()).arg(expected.height())));

    const QImage background(QStringLiteral(":/pictures/cheque.png"));
    const QColor lightGreen = background.pixelColor(background.width() / 2, background.height() / 2);
    const QColor printed = page.pixelColor(origin + QPoint(300, 125));
    QVERIFY2(near(printed, lightGreen), qPrintable(QStringLiteral("%1 instead of %2").arg(printed.name(), lightGreen.name())));
}

void ChequePrintingTest::queueWithoutDefaultIsNoPrinter()
{
    const QString spare = m_dir.filePath(QStringLiteral("spare.pdf"));
    bool ok = false;
    const QString ppd = m_dir.filePath(QStringLiteral("spare.ppd"));
    QVERIFY(writeFile(ppd, QString::fromLatin1(ChequePpd).arg(QStringLiteral("18 36 577 806")).toLatin1()));
    const QString said = run(QStringLiteral("lpadmin"), {"-p", "spare", "-v", "file://" + spare, "-P", ppd, "-E"}, &ok);
    QVERIFY2(ok, qPrintable(said));
    // Removing the default queue leaves the server without a default.
    QVERIFY(!m_defaultQueue.isEmpty());
    run(QStringLiteral("lpadmin"), {"-x", m_defaultQueue}, &ok);
    const QString queues = run(QStringLiteral("lpstat"), {"-p"});
    QVERIFY2(queues.contains(QStringLiteral("spare")), qPrintable(queues));
    QVERIFY2(!run(QStringLiteral("lpstat"), {"-d"}).contains(QStringLiteral("spare")), "the spare queue became the default");

    const Outcome outcome = withdraw(QStringLiteral("50"));
    QCOMPARE(outcome.errors, QStringList{QStringLiteral("There is no default printer currently selected.")});
    QCOMPARE(outcome.balance, QStringLiteral("250"));
    QVERIFY(outcome.panelOpen);
    QVERIFY(!outcome.chequeUp);
    QVERIFY(!QFileInfo::exists(spare));
    QCOMPARE(run(QStringLiteral("lpstat"), {"-W", "all", "-o", "spare"}).trimmed(), QString());
}

void ChequePrintingTest::withoutThePrintingModuleNothingIsPaidOut()
{
    // A default printer is there; only the game's printing module is missing (a broken install).
    const QString out = m_dir.filePath(QStringLiteral("unused.pdf"));
    const QString ppd = m_dir.filePath(QStringLiteral("unused.ppd"));
    QVERIFY(writeFile(ppd, QString::fromLatin1(ChequePpd).arg(QStringLiteral("18 36 577 806")).toLatin1()));
    bool ok = false;
    QString said = run(QStringLiteral("lpadmin"), {"-p", "unused", "-v", "file://" + out, "-P", ppd, "-E"}, &ok);
    QVERIFY2(ok, qPrintable(said));
    said = run(QStringLiteral("lpadmin"), {"-d", "unused"}, &ok);
    QVERIFY2(ok, qPrintable(said));

    const Outcome outcome = withdraw(QStringLiteral("50"), {m_dir.filePath(QStringLiteral("missing/zandavo_print.so"))});
    QCOMPARE(outcome.errors.size(), 1);
    QVERIFY2(outcome.errors[0].startsWith(QLatin1String("Printing is not available: the printing module zandavo_print.so cannot be loaded")),
             qPrintable(outcome.errors[0]));
    QCOMPARE(outcome.balance, QStringLiteral("250"));
    QVERIFY(outcome.panelOpen);
    QVERIFY(!outcome.chequeUp);
    QVERIFY(!QFileInfo::exists(out));
}

void ChequePrintingTest::addDefaultQueue(const QString &queue, const QString &device)
{
    const QString ppd = m_dir.filePath(queue + QStringLiteral(".ppd"));
    QVERIFY(writeFile(ppd, QString::fromLatin1(ChequePpd).arg(QStringLiteral("18 36 577 806")).toLatin1()));
    bool ok = false;
    QString said = run(QStringLiteral("lpadmin"), {"-p", queue, "-v", device, "-P", ppd, "-E"}, &ok);
    QVERIFY2(ok, qPrintable(said));
    said = run(QStringLiteral("lpadmin"), {"-d", queue}, &ok);
    QVERIFY2(ok, qPrintable(said));
}

QStringList ChequePrintingTest::openJobs(const QString &queue)
{
    return run(QStringLiteral("lpstat"), {"-W", "not-completed", "-o", queue}).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QStringList ChequePrintingTest::allJobs(const QString &queue)
{
    return run(QStringLiteral("lpstat"), {"-W", "all", "-o", queue}).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

void ChequePrintingTest::queueStates_data()
{
    QTest::addColumn<QString>("queue");
    QTest::addColumn<QStringList>("change"); // a client tool and its arguments, run on the queue
    QTest::addColumn<QString>("balance");
    QTest::addColumn<QStringList>("errorSays");   // the one error box holds all these
    QTest::addColumn<QStringList>("messageSays"); // the one plain box holds all these
    QTest::addColumn<int>("waiting");              // jobs left in the queue
    QTest::addColumn<bool>("printed");             // the cheque reached the device

    QTest::newRow("accepting: printed and paid")
        << "open" << QStringList() << "200" << QStringList() << QStringList() << 0 << true;
    // cupsreject: Create-Job is refused; nothing may be taken, and the player learns why.
    QTest::newRow("not accepting jobs: nothing taken")
        << "closed" << QStringList{"cupsreject", "-r", "out of cheque paper"} << "250"
        << QStringList{"The printer \"closed\" did not take the cheque", "not accepting jobs", "out of cheque paper",
                       "nothing was withdrawn"}
        << QStringList() << 0 << false;
    // cupsdisable: the job is made and the cheque exists, waiting: paid, and the player is told where.
    QTest::newRow("stopped: paid, the cheque waits")
        << "halted" << QStringList{"cupsdisable", "-r", "paper jam at the cheque slot"} << "200" << QStringList()
        << QStringList{"waits in the queue of the printer \"halted\"", "the printer is stopped",
                       "paper jam at the cheque slot"}
        << 1 << false;
}

void ChequePrintingTest::queueStates()
{
    QFETCH(QString, queue);
    QFETCH(QStringList, change);
    QFETCH(QString, balance);
    QFETCH(QStringList, errorSays);
    QFETCH(QStringList, messageSays);
    QFETCH(int, waiting);
    QFETCH(bool, printed);
    const QString out = m_dir.filePath(queue + QStringLiteral(".pdf"));
    addDefaultQueue(queue, QStringLiteral("file://") + out);
    if (!change.isEmpty()) {
        bool ok = false;
        const QString tool = change.takeFirst();
        const QString said = run(tool, change << queue, &ok);
        QVERIFY2(ok, qPrintable(said));
    }

    const Outcome outcome = withdraw(QStringLiteral("50"));

    const auto holdsAll = [](const QStringList &boxes, const QStringList &says) {
        if (says.isEmpty())
            return boxes.isEmpty();
        if (boxes.size() != 1)
            return false;
        for (const QString &part : says)
            if (!boxes.front().contains(part, Qt::CaseInsensitive))
                return false;
        return true;
    };
    QVERIFY2(holdsAll(outcome.errors, errorSays), qPrintable(outcome.errors.join(QLatin1Char('|'))));
    QVERIFY2(holdsAll(outcome.messages, messageSays), qPrintable(outcome.messages.join(QLatin1Char('|'))));
    QCOMPARE(outcome.balance, balance);
    const bool paid = balance != QStringLiteral("250");
    QCOMPARE(outcome.panelOpen, !paid);
    QCOMPARE(outcome.chequeUp, paid);
    if (printed)
        QTRY_VERIFY_WITH_TIMEOUT(openJobs(queue).isEmpty() && QFileInfo(out).size() > 0, 20000);
    QCOMPARE(openJobs(queue).size(), waiting);
    // A refused cheque leaves no job behind at all; a paid one is exactly one job.
    QCOMPARE(allJobs(queue).size(), paid ? 1 : 0);
    if (!printed)
        QVERIFY(!QFileInfo::exists(out));
}

void ChequePrintingTest::failingDevice_data()
{
    QTest::addColumn<QString>("queue");
    QTest::addColumn<QString>("balance");
    QTest::addColumn<QStringList>("errorSays");
    QTest::addColumn<QStringList>("messageSays");
    QTest::addColumn<int>("waiting");

    // The scheduler cannot open the device (its folder is missing) and stops the job: the cheque
    // waits in the queue, so it is paid, and the player is told where it is and why.
    QTest::newRow("job stopped: paid, the cheque waits")
        << "broken" << "200" << QStringList()
        << QStringList{"waits in the queue of the printer \"broken\": the job is stopped", "once the job is restarted"}
        << 1;
}

void ChequePrintingTest::failingDevice()
{
    QFETCH(QString, queue);
    QFETCH(QString, balance);
    QFETCH(QStringList, errorSays);
    QFETCH(QStringList, messageSays);
    QFETCH(int, waiting);
    const QString out = m_dir.filePath(QStringLiteral("missing/") + queue + QStringLiteral(".pdf"));
    addDefaultQueue(queue, QStringLiteral("file://") + out);

    const Outcome outcome = withdraw(QStringLiteral("50"));
    const auto holdsAll = [](const QStringList &boxes, const QStringList &says) {
        if (says.isEmpty())
            return boxes.isEmpty();
        if (boxes.size() != 1)
            return false;
        for (const QString &part : says)
            if (!boxes.front().contains(part))
                return false;
        return true;
    };
    QVERIFY2(holdsAll(outcome.errors, errorSays), qPrintable(outcome.errors.join(QLatin1Char('|'))));
    QVERIFY2(holdsAll(outcome.messages, messageSays), qPrintable(outcome.messages.join(QLatin1Char('|'))));
    QCOMPARE(outcome.balance, balance);
    const bool paid = balance != QStringLiteral("250");
    QCOMPARE(outcome.panelOpen, !paid);
    QCOMPARE(openJobs(queue).size(), waiting);
    QCOMPARE(allJobs(queue).size(), 1);
    QVERIFY(!QFileInfo::exists(out));
    run(QStringLiteral("cancel"), {"-a", queue});
}

void ChequePrintingTest::pausedSchedulerIsNoAnswer()
{
    const QString queue = QStringLiteral("frozen");
    const QString out = m_dir.filePath(queue + QStringLiteral(".pdf"));
    addDefaultQueue(queue, QStringLiteral("file://") + out);

    // The scheduler stops answering: the game waits its deadline, says so and takes nothing.
    QVERIFY(::kill(pid_t(m_cupsd.processId()), SIGSTOP) == 0);
    const Outcome outcome = withdraw(QStringLiteral("50"));
    QVERIFY(::kill(pid_t(m_cupsd.processId()), SIGCONT) == 0);

    QCOMPARE(outcome.errors.size(), 1);
    QVERIFY2(outcome.errors.front().startsWith(QLatin1String("The printing system does not answer")),
             qPrintable(outcome.errors.front()));
    QVERIFY(outcome.errors.front().contains(QLatin1String("nothing was withdrawn")));
    QCOMPARE(outcome.balance, QStringLiteral("250"));
    QVERIFY(outcome.panelOpen);
    QVERIFY(!outcome.chequeUp);
    // Woken again, the scheduler holds no job of the game's and has printed nothing.
    QTRY_VERIFY_WITH_TIMEOUT(run(QStringLiteral("lpstat"), {"-r"}).contains(QStringLiteral("scheduler is running")), 20000);
    QCOMPARE(allJobs(queue), QStringList());
    QVERIFY(!QFileInfo::exists(out));
}

namespace {

/// A program of the test's own on the virtual display; killed with the test.
struct Child : QProcess {
    explicit Child(const QProcessEnvironment &env)
    {
        setProcessEnvironment(env);
        setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    }
    ~Child() override
    {
        if (state() != NotRunning) {
            terminate();
            if (!waitForFinished(10000)) {
                kill();
                waitForFinished(5000);
            }
        }
    }
};

} // namespace

void ChequePrintingTest::refusedChequeOnTheDesktop()
{
    // The real game on a virtual X server with a window manager, driven by real clicks and keys:
    // a withdrawal on a printer that does not accept jobs shows why, and the money stays.
    for (const char *name : {"Xvfb", "openbox", "xdotool", "xclip", "xprop", "import"})
        if (tool(QString::fromLatin1(name)).isEmpty())
            QSKIP(qPrintable(QStringLiteral("%1 is not installed (bash scripts/setup.sh test)").arg(QLatin1String(name))));
    const QString queue = QStringLiteral("desk");
    const QString out = m_dir.filePath(queue + QStringLiteral(".pdf"));
    addDefaultQueue(queue, QStringLiteral("file://") + out);
    bool ok = false;
    QString said = run(QStringLiteral("cupsreject"), {"-r", "locked for the night", queue}, &ok);
    QVERIFY2(ok, qPrintable(said));

    QTemporaryDir gameDir;
    QVERIFY(gameDir.isValid());
    QVERIFY(writeFile(gameDir.filePath(QStringLiteral("sav")), rosterFileOf({player(QStringLiteral("Ann"), 250)})));
    QVERIFY(QFile::link(QStringLiteral(ZANDAVO_SOURCE_DIR "/assets/data"), gameDir.filePath(QStringLiteral("data"))));

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("XAUTHORITY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    Child xvfb(env);
    xvfb.start(tool(QStringLiteral("Xvfb")), {"-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp", "-ac"});
    QVERIFY(xvfb.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(xvfb.canReadLine() || xvfb.state() == QProcess::NotRunning, 30000);
    const QString display = QLatin1Char(':') + QString::fromLatin1(xvfb.readLine()).trimmed();
    QVERIFY2(display.size() > 1, "Xvfb named no display");
    env.insert(QStringLiteral("DISPLAY"), display);
    const auto onDisplay = [&](const QString &name, const QStringList &args, bool *good = nullptr) {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(tool(name), args);
        const bool done = p.waitForFinished(60000);
        if (good)
            *good = done && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
        return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
    };
    Child wm(env);
    wm.start(tool(QStringLiteral("openbox")), {});
    QTRY_VERIFY_WITH_TIMEOUT(onDisplay(QStringLiteral("xprop"), {"-root", "_NET_SUPPORTING_WM_CHECK"}).contains(QStringLiteral("window id")), 30000);

    QProcessEnvironment gameEnv = env;
    gameEnv.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    gameEnv.insert(QStringLiteral("SDL_AUDIODRIVER"), QStringLiteral("dummy"));
    gameEnv.insert(QStringLiteral("NO_AT_BRIDGE"), QStringLiteral("1"));
    Child game(gameEnv);
    game.setWorkingDirectory(gameDir.path());
    // Every error box is also written on standard error (the launcher's log): that is where the
    // test reads the box's text.
    game.setProcessChannelMode(QProcess::ForwardedOutputChannel);
    game.start(QStringLiteral(ZANDAVO_GAME), {});
    QVERIFY(game.waitForStarted());
    const QString window = onDisplay(QStringLiteral("xdotool"), {"search", "--sync", "--onlyvisible", "--name", "^Zandavo 3.0$"}, &ok)
                               .section(QLatin1Char('\n'), 0, 0);
    QVERIFY2(ok && !window.isEmpty(), "the game's window did not come up");

    // Where the client area lies on the screen: the window's inside, below its menu bar, found as
    // the top of the player panel (silver, at 8, 128 of the client area, 297 high).
    QPoint client;
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            const QString geometry = onDisplay(QStringLiteral("xdotool"), {"getwindowgeometry", "--shell", window});
            const int x = geometry.section(QStringLiteral("X="), 1).section(QLatin1Char('\n'), 0, 0).toInt();
            const int y = geometry.section(QStringLiteral("Y="), 1).section(QLatin1Char('\n'), 0, 0).toInt();
            const QString shot = m_dir.filePath(QStringLiteral("desk.png"));
            onDisplay(QStringLiteral("import"), {"-window", "root", shot});
            const QImage screen(shot);
            if (screen.isNull())
                return false;
            const int column = x + 8 + 5;
            int run = 0;
            for (int row = y; row < qMin(screen.height(), y + 600); ++row) {
                run = screen.pixelColor(column, row) == QColor(0xc0, 0xc0, 0xc0) ? run + 1 : 0;
                if (run == 250) {
                    client = QPoint(x, row - 249 - 128);
                    return true;
                }
            }
            return false;
        }(),
        30000);
    const auto click = [&](int cx, int cy) {
        bool good = false;
        onDisplay(QStringLiteral("xdotool"), {"mousemove", "--sync", QString::number(client.x() + cx), QString::number(client.y() + cy), "click", "1"}, &good);
        QVERIFY(good);
    };
    const auto keys = [&](const QStringList &args) {
        bool good = false;
        onDisplay(QStringLiteral("xdotool"), QStringList{"key", "--clearmodifiers"} + args, &good);
        QVERIFY(good);
    };
    const auto clipboard = [&] { return onDisplay(QStringLiteral("xclip"), {"-o", "-selection", "clipboard"}); };
    // The clipboard is emptied first (xclip holds "-" until someone copies), so what is read is
    // what the game copied just now. The game handles the clicks and keys in the order they came.
    const auto forget = [&] {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(tool(QStringLiteral("xclip")), {"-i", "-selection", "clipboard"});
        p.write("-");
        p.closeWriteChannel();
        QVERIFY(p.waitForFinished(20000));
    };
    const auto copied = [&] {
        // A generous deadline for a busy machine; what counts is what comes.
        const QDeadlineTimer deadline(30000);
        QString text = clipboard();
        while (text == QStringLiteral("-") && !deadline.hasExpired()) {
            QTest::qWait(50);
            text = clipboard();
        }
        return text;
    };
    const auto balanceShown = [&] {
        forget();
        click(504, 226); // the money field
        keys({"ctrl+a", "ctrl+c"});
        return copied();
    };

    click(24 + 60, 70 + 128 + 10); // Ann, the first line of the player list
    click(404, 128 + 126 + 20);    // "load player"
    QTRY_COMPARE_WITH_TIMEOUT(balanceShown(), QStringLiteral("250"), 30000);
    click(565, 108); // "Get dollars"
    // Keys pressed by accident on the panel change nothing.
    keys({"Escape"});
    onDisplay(QStringLiteral("xdotool"), {"type", "--delay", "50", "40"});
    click(96 + 152 + 20, 112 + 32 + 12); // OK

    // The error box comes up, and says why.
    QString box;
    QTRY_VERIFY_WITH_TIMEOUT(!(box = onDisplay(QStringLiteral("xdotool"), {"search", "--onlyvisible", "--name", "^Zandavo$"})
                                         .section(QLatin1Char('\n'), 0, 0))
                                  .isEmpty(),
                             60000);
    QString text;
    QTRY_VERIFY_WITH_TIMEOUT((text += QString::fromLocal8Bit(game.readAllStandardError())).contains(QLatin1String("zandavo: ")), 30000);
    for (const char *part : {"The printer \"desk\" did not take the cheque", "not accepting jobs", "locked for the night",
                             "No cheque was printed and nothing was withdrawn."})
        QVERIFY2(text.contains(QLatin1String(part)), qPrintable(text));
    // Closed with Return once it has the keyboard.
    QTRY_VERIFY_WITH_TIMEOUT((onDisplay(QStringLiteral("xdotool"), {"windowactivate", box}),
                              onDisplay(QStringLiteral("xdotool"), {"getactivewindow"}) == box),
                             30000);
    keys({"Return"});
    QTRY_VERIFY_WITH_TIMEOUT(onDisplay(QStringLiteral("xdotool"), {"search", "--onlyvisible", "--name", "^Zandavo$"}).isEmpty(), 30000);

    // The money stays, and no job was made.
    QCOMPARE(balanceShown(), QStringLiteral("250"));
    // Keys pressed by accident change nothing.
    keys({"Escape"});
    keys({"F10"});
    keys({"Escape"});
    QCOMPARE(balanceShown(), QStringLiteral("250"));
    QCOMPARE(allJobs(queue), QStringList());
    QVERIFY(!QFileInfo::exists(out));
    QCOMPARE(game.state(), QProcess::Running);
}

void ChequePrintingTest::noSchedulerNothingIsPaidOut()
{
    // Last: the scheduler goes for good.
    m_cupsd.terminate();
    QVERIFY(m_cupsd.waitForFinished(20000));

    const Outcome outcome = withdraw(QStringLiteral("50"));
    QCOMPARE(outcome.errors.size(), 1);
    QVERIFY2(outcome.errors.front().startsWith(QLatin1String("The printing system cannot be reached")),
             qPrintable(outcome.errors.front()));
    QCOMPARE(outcome.balance, QStringLiteral("250"));
    QVERIFY(outcome.panelOpen);
    QVERIFY(!outcome.chequeUp);
}

QTEST_MAIN(ChequePrintingTest)
#include "tst_chequeprinting.moc"
