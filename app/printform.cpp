// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/printform.h"

#include "app/controls.h"
#include "app/glform.h"
#include "app/messageboxes.h"
#include "cheque/chequeprinter.h"
#include "machine/ticker.h"

#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QShowEvent>

using namespace controls;

namespace {

constexpr const char *Times = "Times New Roman";
// Pixels per inch of the cheque's image: 448 pixels across count as 448 / 96, about 4.67 inches.
constexpr int ScreenDpi = 96;

// Labels with an empty text are filled in by FormShow for each cheque; setLabel then gives them a
// size.
constexpr Row ChequeRows[] = {
    {"Image1", Kind::Image, nullptr, 8, 0, 425, 273, ":/pictures/cheque.png", nullptr, 0, Stretch},
    {"Label7", Kind::Label, nullptr, 128, 32, 0, 0, "", Times, 29, Bold, Green},
    {"Label6", Kind::Label, nullptr, 232, 72, 0, 0, "3141592653-6            2718", Times, 11, None, Red},
    {"Label1", Kind::Label, nullptr, 96, 104, 0, 0, "", "Arioso", 21, Bold | Underline, Black},
    {"Label2", Kind::Label, nullptr, 128, 152, 0, 0, "gets an amount of", Times, 19, Bold | Underline},
    {"Label4", Kind::Label, nullptr, 312, 176, 0, 0, "", Times, 11, Bold},
    {"Label3", Kind::Label, nullptr, 64, 208, 0, 0, "", Times, 27, Bold, Yellow},
};

} // namespace

TPrintForm::TPrintForm(TGlForm *glForm, ChequePrinter *printer)
    : QWidget(nullptr, Qt::Window), m_glForm(glForm), m_printer(printer)
{
    setObjectName(QStringLiteral("PrintForm"));
    setPalette(gamePalette());
    setWindowTitle(QStringLiteral("PrintForm"));
    // Closing this window does not count towards Qt's quitting once the last window is closed.
    setAttribute(Qt::WA_QuitOnClose, false);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setAutoFillBackground(true);
    build(this, ChequeRows, m_controls);
    // Keys are the row names in lower case. A renamed row would leave its pointer null, and
    // FormShow uses all four unchecked.
    Label1 = qobject_cast<QLabel *>(m_controls.value(QStringLiteral("label1")));
    Label3 = qobject_cast<QLabel *>(m_controls.value(QStringLiteral("label3")));
    Label4 = qobject_cast<QLabel *>(m_controls.value(QStringLiteral("label4")));
    Label7 = qobject_cast<QLabel *>(m_controls.value(QStringLiteral("label7")));
    // The window's timers, like the main window's: real in the game, turned by hand in tests.
    Timer = glForm->platform().timers->make(QStringLiteral("Timer"), 1, this);
    Timer->onTimer = [this] { m_glForm->guard([&] { TimerTimer(this); }); };
    // Outer size 456 x 312 at 107, 100; the client area is what a frame leaves of it.
    setGeometry(107, 100, 448, 285);
}

// show() runs showEvent, FormShow and the printer's print() before it returns. An error or answer
// arising in there is parked in a member and dealt with here afterwards.
void TPrintForm::showCheque(const Cheque &cheque, ChequeOutput::Answered answered)
{
    m_cheque = cheque;
    m_answered = std::move(answered);
    // Shown again while still up from the last cheque: take it down first so this one is printed.
    if (isVisible()) {
        // A tick still due for the last cheque would hide this one early. The hide() matters too:
        // show() on a visible window sends no show event, so nothing would be printed.
        Timer->setEnabled(false);
        hide();
    }
    m_printError.reset();
    m_earlyAnswer.reset();
    m_showing = true;
    show();
    m_showing = false;
    if (m_printError) {
        const EPrinterError error = *m_printError;
        m_printError.reset();
        m_answered = nullptr;
        hide();
        // Thrown only here, since Qt does not support exceptions passing through its event
        // delivery.
        throw error;
    }
    if (m_earlyAnswer) {
        // Copied out first: answer() takes a reference, and its callback may come back into
        // showCheque, which resets the member.
        const ChequeAnswer early = *m_earlyAnswer;
        m_earlyAnswer.reset();
        answer(early);
    }
}

void TPrintForm::answer(const ChequeAnswer &answer)
{
    if (m_showing) {
        m_earlyAnswer = answer;
        return;
    }
    // Accepted: up for a moment, as a printed cheque always was. Otherwise no cheque exists and
    // the window goes at once.
    if (answer.outcome == ChequeAnswer::Outcome::Accepted)
        Timer->setEnabled(true);
    else
        hide();
    // Emptied before the call, so a second answer reaches nobody and a callback that shows the
    // next cheque keeps the one it sets.
    if (const ChequeOutput::Answered answered = std::exchange(m_answered, nullptr))
        answered(answer);
}

void TPrintForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, such as on restoring a minimised
    // window; they must not print the cheque again.
    if (event->spontaneous())
        return;
    try {
        FormShow(this);
    } catch (const EPrinterError &error) {
        m_printError = error;
    }
}

void TPrintForm::setLabel(QLabel *label, const QString &text)
{
    label->setText(text);
    // Without a layout the label keeps its old size, and a longer text would be cut off.
    label->adjustSize();
}

// The labels are filled before render(), which draws the window as it is at that moment.
void TPrintForm::FormShow(QObject *)
{
    setLabel(Label1, m_cheque.payee);
    setLabel(Label3, m_cheque.amount + QStringLiteral("  Dollars"));
    setLabel(Label4, m_cheque.date);
    setLabel(Label7, m_glForm->ui().ErhalterEdit->text() + QStringLiteral("-Dollars"));
    QImage image(size(), QImage::Format_RGB32);
    // Qt wants dots per metre: 96 / 0.0254 is 3779.5, rounded to 3780.
    image.setDotsPerMeterX(qRound(ScreenDpi / 0.0254));
    image.setDotsPerMeterY(qRound(ScreenDpi / 0.0254));
    render(&image);
    // The answer may come after the window is gone; the QPointer is null then and the answer is
    // dropped.
    m_printer->print(image, ScreenDpi, [window = QPointer<TPrintForm>(this)](const ChequeAnswer &answer) {
        if (window)
            window->answer(answer);
    });
}

void TPrintForm::TimerTimer(QObject *)
{
    // One tick is enough; the ticker stays off until the next accepted cheque.
    Timer->setEnabled(false);
    hide();
}
