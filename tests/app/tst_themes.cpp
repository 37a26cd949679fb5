// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The game as it looks on a desktop with a theme of its own (run_themes.sh runs this test under the
// default look, GTK's Adwaita-dark and a qt6ct dark scheme on a virtual X server): every text of
// every screen, the about box, the message boxes and the cheque stands out from what it is drawn on,
// measured in the pixels a player sees, and the main window looks the same under every theme.
//
// Environment (set by run_themes.sh):
//   ZANDAVO_THEME_DARK=1        the theme must really be dark, or the test proves nothing
//   ZANDAVO_THEME_SHOTS=dir     where the main window's pictures go, one per screen
//   ZANDAVO_THEME_REFERENCE=dir the default theme's pictures, which these must equal
//   ZANDAVO_THEME_WM=1          a window manager frames the windows

#include "app/keyboard.h"
#include "app/messageboxes.h"
#include "cheque/chequehelpers.h"
#include "system/gametimer.h"
#include "support/storedplayers.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <functional>

namespace {

QPalette themePalette; // what the desktop's theme gave, before the game set its own

QImage grabOf(QWidget *window, QRect area)
{
    return window->grab(area).toImage().convertToFormat(QImage::Format_RGB32);
}

/// A text as drawn: the pixels its text changes, each against what lies there without it. The
/// contrast is the strongest such pair, the core of the strokes (edges are blended by antialiasing);
/// 1.0 when the text changes no pixel at all (white on white).
struct Measured {
    double ratio = 1.0;
    int pixels = 0;
};

/// Takes w's text away and puts it back, for a grab without it; pictures and glyphs stay away in
/// both grabs, so only the text differs.
class TextRemover {
public:
    explicit TextRemover(QWidget *w) : m_w(w)
    {
        if (auto *button = qobject_cast<QAbstractButton *>(w)) {
            m_icon = button->icon();
            button->setIcon(QIcon());
        }
    }
    ~TextRemover()
    {
        if (auto *button = qobject_cast<QAbstractButton *>(m_w))
            button->setIcon(m_icon);
    }
    QString text() const
    {
        if (auto *l = qobject_cast<QLabel *>(m_w))
            return l->text();
        if (auto *e = qobject_cast<QLineEdit *>(m_w))
            return e->text();
        if (auto *b = qobject_cast<QAbstractButton *>(m_w))
            return b->text();
        if (auto *g = qobject_cast<QGroupBox *>(m_w))
            return g->title();
        if (auto *list = qobject_cast<QAbstractItemView *>(m_w))
            return listbox::lines(list).join(QLatin1Char('\n'));
        if (auto *bar = qobject_cast<QMenuBar *>(m_w)) {
            QStringList titles;
            for (QAction *a : bar->actions())
                titles << a->text();
            return titles.join(QLatin1Char('\n'));
        }
        return {};
    }
    void set(const QString &text)
    {
        if (auto *l = qobject_cast<QLabel *>(m_w))
            l->setText(text);
        else if (auto *e = qobject_cast<QLineEdit *>(m_w))
            e->setText(text);
        else if (auto *b = qobject_cast<QAbstractButton *>(m_w))
            b->setText(text);
        else if (auto *g = qobject_cast<QGroupBox *>(m_w))
            g->setTitle(text);
        else if (auto *list = qobject_cast<QAbstractItemView *>(m_w)) {
            // The lines are the roster's: drawn in no colour at all, they leave what lies beneath.
            if (text.isEmpty()) {
                m_palette = list->palette();
                QPalette clear = m_palette;
                for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
                    clear.setColor(group, QPalette::Text, Qt::transparent);
                    clear.setColor(group, QPalette::HighlightedText, Qt::transparent);
                }
                list->setPalette(clear);
            } else {
                list->setPalette(m_palette);
            }
        } else if (auto *bar = qobject_cast<QMenuBar *>(m_w)) {
            const QStringList titles = text.split(QLatin1Char('\n'));
            const QList<QAction *> actions = bar->actions();
            for (int i = 0; i < actions.size(); ++i)
                actions.at(i)->setText(text.isEmpty() ? QString() : titles.value(i));
        }
    }

private:
    QWidget *m_w;
    QIcon m_icon;
    QPalette m_palette;
};

Measured measureText(QWidget *w)
{
    QWidget *window = w->window();
    TextRemover remover(w);
    const QString text = remover.text();
    const QRect area(w->mapTo(window, QPoint(0, 0)), w->size());
    QCoreApplication::processEvents();
    const QImage with = grabOf(window, area);
    remover.set(QString());
    QCoreApplication::processEvents();
    const QImage without = grabOf(window, area);
    remover.set(text);
    QCoreApplication::processEvents();
    Measured m;
    for (int y = 0; y < with.height(); ++y) {
        for (int x = 0; x < with.width(); ++x) {
            const QRgb a = with.pixel(x, y), b = without.pixel(x, y);
            if (a != b) {
                ++m.pixels;
                m.ratio = std::max(m.ratio, keyboard::contrast(a, b));
            }
        }
    }
    return m;
}

/// Where the game's design fixes both a text's colour and what it stands on, and the pair itself is
/// below 4.5:1: such a text must come out in that pair, no weaker.
struct DesignPair {
    const char *control;
    QRgb text, background;
};
constexpr QRgb ButtonFace = 0xffefefef; // the middle of the button's light gradient
constexpr QRgb ChequeGreen = 0xffc8f0be; // the cheque's light green field
constexpr DesignPair DesignPairs[] = {
    {"GroupBox1@GlForm", 0xff000000, 0xff0000ff},     // "Options:", window text on blue
    {"Label1@GlForm", 0xff000000, 0xff0000ff},        // "money:", black on blue
    {"SpiBitBtn@GlForm", 0xffff0000, ButtonFace},     // "play", red
    {"TschueButton@GlForm", 0xffff0000, ButtonFace},  // "GOOOODBYE", red
    {"Label5@GlForm", 0xffff0000, 0xff00ff00},        // "GAME OVER", red on lime
    {"GameoverEdit2@GlForm", 0xffff00ff, 0xff00ff00}, // fuchsia on lime
    {"Label6@PrintForm", 0xffff0000, ChequeGreen}, // the cheque's number line, red
    {"Label3@PrintForm", 0xffffff00, ChequeGreen}, // the cheque's amount, yellow
    {"Label7@PrintForm", 0xff008000, ChequeGreen}, // the cheque's currency line, green
};

constexpr double Required = 4.5;

double requiredFor(const QWidget *w)
{
    const QString qualified = w->objectName() + QLatin1Char('@') + w->window()->objectName();
    for (const DesignPair &pair : DesignPairs) {
        const QString control = QString::fromLatin1(pair.control);
        if (control == qualified)
            return std::min(Required, 0.9 * keyboard::contrast(pair.text, pair.background));
    }
    return Required;
}

/// Every enabled text in view in window, each with its contrast; failures named in failures.
/// Disabled controls are grey by design and need not stand out.
QStringList measureWindow(QWidget *window, QStringList *report)
{
    QStringList failures;
    QList<QWidget *> widgets{window};
    widgets += window->findChildren<QWidget *>();
    for (QWidget *w : widgets) {
        if (!w->isEnabled() || (w != window && !keyboard::isSeen(w)))
            continue; // covered by a panel, hidden, or one of the one-pixel helper fields
        if (auto *l = qobject_cast<QLabel *>(w); l && !l->pixmap().isNull())
            continue; // a picture
        TextRemover remover(w);
        if (remover.text().trimmed().isEmpty())
            continue;
        const Measured m = measureText(w);
        const bool partlyCovered = w != window && keyboard::seenRegion(w) != QRegion(QRect(w->mapTo(window, QPoint(0, 0)), w->size()));
        if (m.pixels == 0 && partlyCovered)
            continue; // its text lies under a panel
        const double required = requiredFor(w);
        const QString line = QStringLiteral("%1 \"%2\": %3:1 (%4 pixels), at least %5:1")
                                 .arg(w->objectName(), remover.text().left(30))
                                 .arg(m.ratio, 0, 'f', 2)
                                 .arg(m.pixels)
                                 .arg(required, 0, 'f', 2);
        if (report)
            *report << line;
        if (m.ratio < required)
            failures << line;
    }
    return failures;
}

/// The main window as a picture, compared with the default theme's and kept for the next theme.
QString comparePicture(TGlForm &form, const QString &screen)
{
    // The menu bar and the top-left 611 x 425 of the client area hold all the game shows; the rest
    // is plain white, as wide as the window manager's frame leaves it. Taken once the window has
    // settled: what is still on its way (a layout, a repaint) is let through until two pictures in
    // a row are the same, which a busy machine may take a while to reach.
    const auto picture = [&form] {
        QCoreApplication::processEvents();
        return form.grab(QRect(0, 0, 640, 480)).toImage().convertToFormat(QImage::Format_RGB32);
    };
    QImage image = picture();
    for (QDeadlineTimer settle(30000); !settle.hasExpired();) {
        QTest::qWait(50);
        const QImage next = picture();
        if (next == image)
            break;
        image = next;
    }
    const QString file = screen + QStringLiteral(".png");
    if (const QString shots = qEnvironmentVariable("ZANDAVO_THEME_SHOTS"); !shots.isEmpty())
        image.save(QDir(shots).filePath(file));
    const QString reference = qEnvironmentVariable("ZANDAVO_THEME_REFERENCE");
    if (reference.isEmpty())
        return {};
    const QImage expected = QImage(QDir(reference).filePath(file)).convertToFormat(QImage::Format_RGB32);
    if (expected.isNull())
        return QStringLiteral("%1: no picture under the default theme").arg(screen);
    if (expected.size() != image.size())
        return QStringLiteral("%1: %2 x %3, under the default theme %4 x %5")
            .arg(screen).arg(image.width()).arg(image.height()).arg(expected.width()).arg(expected.height());
    int differing = 0;
    QRect where;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != expected.pixel(x, y)) {
                ++differing;
                where |= QRect(x, y, 1, 1);
            }
    if (differing == 0)
        return {};
    return QStringLiteral("%1: %2 pixels differ from the default theme's, within %3,%4 %5 x %6")
        .arg(screen).arg(differing).arg(where.x()).arg(where.y()).arg(where.width()).arg(where.height());
}

} // namespace

class ThemesTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void mainWindowTextsStandOut_data();
    void mainWindowTextsStandOut();
    void aboutBoxTextsStandOut();
    void chequeTextsStandOut();
    void messageBoxTextsStandOut_data();
    void messageBoxTextsStandOut();
    void messageBoxIsCentredWithItsFrame();
};

void ThemesTest::initTestCase()
{
    if (qEnvironmentVariableIntValue("ZANDAVO_THEME_DARK")) {
        // The theme must have loaded, or this run would only repeat the default one.
        const QColor window = themePalette.color(QPalette::Window);
        QVERIFY2(window.lightnessF() < 0.5 && themePalette.color(QPalette::WindowText).lightnessF() > 0.5,
                 qPrintable(QStringLiteral("the theme is not dark: window %1, text %2")
                                .arg(window.name(), themePalette.color(QPalette::WindowText).name())));
    }
    QApplication::setCursorFlashTime(0); // a steady caret: the same picture every time
    // The first window on a fresh X server and window manager can take a while to come up, and now
    // and then a window mapped as the window manager starts is never shown: mapped again, it is.
    bool exposed = false;
    for (int attempt = 1; attempt <= 4 && !exposed; ++attempt) {
        QWidget first;
        first.show();
        exposed = QTest::qWaitForWindowExposed(&first, 30000);
        if (!exposed)
            qInfo() << "first window not exposed within 30 s, attempt" << attempt;
    }
    QVERIFY2(exposed, "no window was ever shown on the X server");
}

void ThemesTest::mainWindowTextsStandOut_data()
{
    QTest::addColumn<QString>("screen");
    for (const char *screen : {"selection", "name-entry", "change-name", "machine", "stake", "progress",
                               "evaluation", "game-over", "champion", "withdrawal", "goodbye"})
        QTest::newRow(screen) << QString::fromLatin1(screen);
}

void ThemesTest::mainWindowTextsStandOut()
{
    QFETCH(QString, screen);
    // A stored player, so the list shows a line, selected.
    const QByteArray sav = rosterFileOf({player(QStringLiteral("Bea"), 90, 4)});
    GameFixture game(&sav);
    game.start();
    TGlForm &form = game.form();
    listbox::setCurrentRow(form.ui().InitBox, 0);
    if (screen == QLatin1String("name-entry")) {
        form.ui().InitnewBtn->click();
        QTest::keyClicks(form.ui().InitEdit, QStringLiteral("Kim")); // the typed name
    } else if (screen == QLatin1String("change-name")) {
        qobject_cast<QPushButton *>(form.FindComponent(QStringLiteral("InitChangeBtn")))->click();
        QTest::keyClicks(form.ui().InitEdit, QStringLiteral("Bo"));
    } else if (screen == QLatin1String("goodbye")) {
        qobject_cast<QPushButton *>(form.FindComponent(QStringLiteral("InitquitButton")))->click();
    } else if (screen != QLatin1String("selection")) {
        QVERIFY(cheque_test::loadLastPlayer(form));
        if (screen == QLatin1String("stake")) {
            form.ui().SpiBitBtn->click();
            QTest::keyClicks(form.ui().SetzEdit, QStringLiteral("30"));
        } else if (screen == QLatin1String("progress")) {
            round_test::placeStake(form, QStringLiteral("10"));
            QVERIFY(round_test::spinTo(form, 1, 1) && round_test::spinTo(form, 2, 2) && round_test::spinTo(form, 3, 3));
            round_test::tickProgress(form);
            QVERIFY(form.ui().ProgressPanel->isVisible());
        } else if (screen == QLatin1String("evaluation")) {
            QVERIFY(round_test::playRound(form, QStringLiteral("10"), 1, 1, 1));
            round_test::tickSpeech(form);
        } else if (screen == QLatin1String("game-over")) {
            QVERIFY(round_test::playRound(form, QStringLiteral("90"), 1, 2, 3));
            round_test::tickSpeech(form);
            form.ui().BitBtn2->click();
            QVERIFY(form.ui().GameOver->isVisible());
        } else if (screen == QLatin1String("champion")) {
            form.ui().RekBitBtn->click();
            QVERIFY(form.ui().RekordPan->isVisible());
        } else if (screen == QLatin1String("withdrawal")) {
            form.ui().GetBitBtn->click();
            QTest::keyClicks(form.ui().getEdit, QStringLiteral("20"));
        }
    }
    QStringList report;
    const QStringList failures = measureWindow(&form, &report);
    qInfo().noquote() << screen << "\n  " + report.join(QStringLiteral("\n  "));
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QLatin1Char('\n'))));
    const QString differs = comparePicture(form, screen);
    QVERIFY2(differs.isEmpty(), qPrintable(differs));
}

void ThemesTest::aboutBoxTextsStandOut()
{
    GameFixture game;
    game.start();
    game.infoForm().show();
    QVERIFY(QTest::qWaitForWindowExposed(&game.infoForm(), 60000));
    QStringList report;
    const QStringList failures = measureWindow(&game.infoForm(), &report);
    qInfo().noquote() << "about box\n  " + report.join(QStringLiteral("\n  "));
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QLatin1Char('\n'))));
    QVERIFY(report.size() >= 10); // every credit line was measured
}

void ThemesTest::chequeTextsStandOut()
{
    GameFixture game;
    game.start();
    TGlForm &form = game.form();
    QVERIFY(round_test::newPlayer(form, QStringLiteral("Ann")));
    form.ui().GetBitBtn->click();
    form.ui().getEdit->setText(QStringLiteral("100"));
    form.ui().OkgetButton->click();
    QCOMPARE(game.printer.pages.size(), size_t(1));
    TPrintForm &cheque = game.printForm();
    QVERIFY(cheque.isVisible());
    cheque.Timer->setEnabled(false); // up until measured
    // What went to the printer is what the window shows, so the window's texts are the printed ones.
    QCOMPARE(game.printer.pages.back().convertToFormat(QImage::Format_RGB32),
             cheque.grab().toImage().convertToFormat(QImage::Format_RGB32));
    QStringList report;
    const QStringList failures = measureWindow(&cheque, &report);
    qInfo().noquote() << "cheque\n  " + report.join(QStringLiteral("\n  "));
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QLatin1Char('\n'))));
    for (const char *text : {"gets an amount of", "Gruffo-Dollars", "Ann", "100  Dollars"})
        QVERIFY2(report.filter(QString::fromLatin1(text)).size() == 1, text);
    QVERIFY(report.filter(QStringLiteral("Label4 \"") + game.clock.dateText).size() == 1); // the date
    cheque.hide();
}

void ThemesTest::messageBoxTextsStandOut_data()
{
    QTest::addColumn<bool>("error");
    QTest::newRow("plain box") << false;
    QTest::newRow("error box") << true;
}

void ThemesTest::messageBoxTextsStandOut()
{
    QFETCH(bool, error);
    MessageBoxes boxes;
    QStringList failures, report;
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        QVERIFY(QTest::qWaitForWindowExposed(box, 60000));
        failures = measureWindow(box, &report);
        box->accept();
    });
    if (error)
        boxes.showError(QStringLiteral("I/O error 5."));
    else
        boxes.showMessage(QStringLiteral("That`s really impossible!!!"));
    qInfo().noquote() << "message box\n  " + report.join(QStringLiteral("\n  "));
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QLatin1Char('\n'))));
    QCOMPARE(report.size(), 2); // the message and "OK"
}

void ThemesTest::messageBoxIsCentredWithItsFrame()
{
    MessageBoxes boxes;
    QRect frame, client, screen;
    bool framed = false;
    const std::function<void()> inspect = [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        // The window manager frames the box a moment after it comes up, and the box is placed anew.
        // Each wait may end without its condition; what was seen is checked once the box is closed.
        if (QTest::qWaitForWindowExposed(box, 20000) && QTest::qWaitFor([&] { return box->frameGeometry() != box->geometry(); }, 10000)) {
            const QRect available = box->screen()->availableGeometry();
            [[maybe_unused]] const bool centred =
                QTest::qWaitFor([&] { return box->frameGeometry().center() == available.center(); }, 5000);
        }
        const QRect available = box->screen()->availableGeometry();
        framed = box->frameGeometry() != box->geometry();
        frame = box->frameGeometry();
        client = box->geometry();
        screen = available;
        box->accept(); // whatever was seen: a box left open would hold the test up
    };
    QTimer::singleShot(0, inspect);
    // Now and then a busy window manager leaves a box it maps unframed for long: a second box then.
    const bool wm = qEnvironmentVariableIntValue("ZANDAVO_THEME_WM");
    for (int attempt = 0; attempt < 3 && (attempt == 0 || (wm && !framed)); ++attempt) {
        if (attempt > 0)
            QTimer::singleShot(0, inspect);
        boxes.showMessage(QStringLiteral("saved"));
        qInfo() << "box frame" << frame << "client" << client << "screen" << screen;
    }
    if (wm)
        QVERIFY2(framed, "the window manager put no frame round the box");
    QVERIFY(frame.isValid());
    QCOMPARE(frame.center(), screen.center());
}

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    themePalette = QApplication::palette();
    setUpApplication();
    ThemesTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_themes.moc"
