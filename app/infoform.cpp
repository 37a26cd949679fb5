// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/infoform.h"

#include "app/controls.h"
#include "app/glform.h"
#include "app/messageboxes.h"
#include "app/pictures.h"
#include "app/windowstates.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>

using namespace controls;

namespace {

// Lays out the about box from a table of control rows and handles its two events. The constructor
// builds the controls and keeps pointers to the OK button and to the one label whose text is blank
// in the table. Each time the program shows the box, that label is filled from a field of the main
// form; the button closes the box again.
constexpr const char *Times = "Times New Roman";
constexpr const char *Viner = "Viner Hand ITC";

// The picture lies under every label of the panel; the labels are transparent.
constexpr Row InfoRows[] = {
    {"BitBtn1", Kind::OkButton, nullptr, 112, 256, 145, 33, "OK"},
    {"Panel1", Kind::Panel, nullptr, 8, 8, 369, 241, "", "Symbol", 21, Bold, Red, Black},
    {"Image1", Kind::Image, "Panel1", 192, 48, 217, 289, ":/pictures/about.png"},
    {"Label2", Kind::Label, "Panel1", 64, 8, 278, 60, "Reel Rascals", Viner, 37, Bold | Italic | Underline, White},
    {"Label4", Kind::Label, "Panel1", 128, 56, 133, 31, "(party edition)", Viner, 19, Bold, Yellow},
    {"Label1", Kind::Label, "Panel1", 80, 80, 165, 18, "brought to you by", Times, 15, Bold | Italic, White},
    {"Label3", Kind::Label, "Panel1", 16, 104, 277, 18, "reels and lamps: Captain Crank", Times, 15, Bold | Italic, White},
    {"Label5", Kind::Label, "Panel1", 16, 128, 300, 18, "players and cheques: Madame Ledger", Times, 15, Bold | Italic, White},
    {"Label9", Kind::Label, "Panel1", 16, 152, 131, 18, "made eclusively for :", Times, 15, Bold | Italic, White},
    {"Label10", Kind::Label, "Panel1", 16, 184, 144, 22, "", Times, 19, Bold, White},
    {"Label6", Kind::Label, "Panel1", 32, 216, 54, 17, "made by", Times, 15, Bold, White},
    {"Label7", Kind::Label, "Panel1", 88, 208, 14, 27, "R"},
    {"Label8", Kind::Label, "Panel1", 104, 216, 183, 17, "eel Rascals, with a wink", Times, 15, Bold, White},
};

} // namespace

// No parent widget, so the main form does not delete this box: main() owns it and destroys it
// before the form that m_glForm points to.
TInfoForm::TInfoForm(TGlForm *glForm) : QWidget(nullptr, Qt::Window), m_glForm(glForm)
{
    setObjectName(QStringLiteral("InfoForm"));
    setPalette(gamePalette());
    setWindowTitle(QStringLiteral("Info"));
    setWindowIcon(pictures::windowIcon(QStringLiteral(":/pictures/infoform.png")));
    // Closing this box must not count towards Qt's quit when the last window closes.
    setAttribute(Qt::WA_QuitOnClose, false);
    QFont font(installedFamily(QStringLiteral("MS Sans Serif")));
    // Pixels, not points: the size does not vary with the screen's DPI.
    font.setPixelSize(11);
    setFont(font);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setAutoFillBackground(true);

    build(this, InfoRows, m_controls);
    // Looked up by lower-case name, though the table writes "BitBtn1". A renamed row must be
    // renamed here too, since the pointer is used unchecked.
    BitBtn1 = qobject_cast<QPushButton *>(m_controls.value(QStringLiteral("bitbtn1")));
    Label10 = qobject_cast<QLabel *>(m_controls.value(QStringLiteral("label10")));
    BitBtn1->setCursor(Qt::ArrowCursor);
    // The only control that takes the focus: Enter and space close the box at once.
    setFocusProxy(BitBtn1);
    connect(BitBtn1, &QPushButton::clicked, this, [this] { m_glForm->guard([&] { BitBtn1Click(BitBtn1); }); });
    placeByFrame(this, QRect(104, 90, 396, 322));
    // Over the game: every window system keeps it there, and a tiling one floats it instead of
    // squeezing the game beside it.
    windowstates::showOver(this, glForm);
}

void TInfoForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A spontaneous show comes from the window system, such as restoring a minimised window: the
    // label keeps its text, and only the focus is set again.
    if (!event->spontaneous())
        m_glForm->guard([&] { FormShow(this); });
    BitBtn1->setFocus();
}

void TInfoForm::FormShow(QObject *)
{
    // Read afresh at each show, so an edit made since the last one appears.
    Label10->setText(m_glForm->ui().ErhalterEdit->text());
}

void TInfoForm::BitBtn1Click(QObject *)
{
    close();
}
