// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The main window's controls by the game's control names, found the way the game finds them.

#include "app/glform.h"
#include "machine/ticker.h"

#include <QAction>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>

namespace ui {

inline QLabel *Label2(const TGlForm &form) { return form.component<QLabel>(QStringLiteral("Label2")); }
inline QLineEdit *ErhalterEdit(const TGlForm &form) { return form.component<QLineEdit>(QStringLiteral("ErhalterEdit")); }
inline QLineEdit *HilfEdit(const TGlForm &form) { return form.component<QLineEdit>(QStringLiteral("HilfEdit")); }
inline QLineEdit *HilfmirEdit(const TGlForm &form) { return form.component<QLineEdit>(QStringLiteral("HilfmirEdit")); }
inline QLineEdit *Edit1(const TGlForm &form) { return form.component<QLineEdit>(QStringLiteral("Edit1")); }
inline QLineEdit *Edit2(const TGlForm &form) { return form.component<QLineEdit>(QStringLiteral("Edit2")); }
inline QLineEdit *Edit3(const TGlForm &form) { return form.component<QLineEdit>(QStringLiteral("Edit3")); }
inline QGroupBox *GroupBox1(const TGlForm &form) { return form.component<QGroupBox>(QStringLiteral("GroupBox1")); }
inline QLineEdit *PunkteEdit(const TGlForm &form) { return form.component<QLineEdit>(QStringLiteral("PunkteEdit")); }
inline QPushButton *SpiBitBtn(const TGlForm &form) { return form.component<QPushButton>(QStringLiteral("SpiBitBtn")); }
inline QPushButton *RekBitBtn(const TGlForm &form) { return form.component<QPushButton>(QStringLiteral("RekBitBtn")); }
inline QPushButton *SaveBtn(const TGlForm &form) { return form.component<QPushButton>(QStringLiteral("SaveBtn")); }
inline QPushButton *LoadBtn(const TGlForm &form) { return form.component<QPushButton>(QStringLiteral("LoadBtn")); }
inline QPushButton *BitBtn1(const TGlForm &form) { return form.component<QPushButton>(QStringLiteral("BitBtn1")); }
inline QFrame *Panel1(const TGlForm &form) { return form.component<QFrame>(QStringLiteral("Panel1")); }
inline QLabel *Image1(const TGlForm &form) { return form.component<QLabel>(QStringLiteral("Image1")); }
inline QFrame *InitPanel(const TGlForm &form) { return form.component<QFrame>(QStringLiteral("InitPanel")); }
inline QFrame *NamePanel(const TGlForm &form) { return form.component<QFrame>(QStringLiteral("NamePanel")); }
inline QListView *InitBox(const TGlForm &form) { return form.component<QListView>(QStringLiteral("InitBox")); }
inline QPushButton *InitnewBtn(const TGlForm &form) { return form.component<QPushButton>(QStringLiteral("InitnewBtn")); }
inline QPushButton *InitloadBtn(const TGlForm &form) { return form.component<QPushButton>(QStringLiteral("InitloadBtn")); }
inline QPushButton *InitclearBtn(const TGlForm &form) { return form.component<QPushButton>(QStringLiteral("InitclearBtn")); }
inline QPushButton *InitChangeBtn(const TGlForm &form) { return form.component<QPushButton>(QStringLiteral("InitChangeBtn")); }
inline QPushButton *InitabortButton(const TGlForm &form) { return form.component<QPushButton>(QStringLiteral("InitabortButton")); }
inline QPushButton *InitquitButton(const TGlForm &form) { return form.component<QPushButton>(QStringLiteral("InitquitButton")); }
inline QPushButton *InitOkBtn(const TGlForm &form) { return form.component<QPushButton>(QStringLiteral("InitOkBtn")); }
inline QPushButton *ChangeOkBtn(const TGlForm &form) { return form.component<QPushButton>(QStringLiteral("ChangeOkBtn")); }
inline QLabel *InitNewLabel(const TGlForm &form) { return form.component<QLabel>(QStringLiteral("InitNewLabel")); }
inline QLabel *InitChangeLabel(const TGlForm &form) { return form.component<QLabel>(QStringLiteral("InitChangeLabel")); }
inline QLineEdit *InitEdit(const TGlForm &form) { return form.component<QLineEdit>(QStringLiteral("InitEdit")); }
inline QPushButton *GetBitBtn(const TGlForm &form) { return form.component<QPushButton>(QStringLiteral("GetBitBtn")); }
inline QFrame *GeSe(const TGlForm &form) { return form.component<QFrame>(QStringLiteral("GeSe")); }
inline QLineEdit *SetzEdit(const TGlForm &form) { return form.component<QLineEdit>(QStringLiteral("SetzEdit")); }
inline QPushButton *SetzOkBtn(const TGlForm &form) { return form.component<QPushButton>(QStringLiteral("SetzOkBtn")); }
inline QFrame *ProgressPanel(const TGlForm &form) { return form.component<QFrame>(QStringLiteral("ProgressPanel")); }
inline QProgressBar *ProgressBar1(const TGlForm &form) { return form.component<QProgressBar>(QStringLiteral("ProgressBar1")); }
inline QGroupBox *Auswertbox(const TGlForm &form) { return form.component<QGroupBox>(QStringLiteral("Auswertbox")); }
inline QLineEdit *AuswertEdit1(const TGlForm &form) { return form.component<QLineEdit>(QStringLiteral("AuswertEdit1")); }
inline QLineEdit *AuswertEdit1a(const TGlForm &form) { return form.component<QLineEdit>(QStringLiteral("AuswertEdit1a")); }
inline QLineEdit *AuswertEdit2(const TGlForm &form) { return form.component<QLineEdit>(QStringLiteral("AuswertEdit2")); }
inline QLineEdit *AuswertEdit3(const TGlForm &form) { return form.component<QLineEdit>(QStringLiteral("AuswertEdit3")); }
inline QLineEdit *AuswertEdit4(const TGlForm &form) { return form.component<QLineEdit>(QStringLiteral("AuswertEdit4")); }
inline QPushButton *BitBtn2(const TGlForm &form) { return form.component<QPushButton>(QStringLiteral("BitBtn2")); }
inline QFrame *GameOver(const TGlForm &form) { return form.component<QFrame>(QStringLiteral("GameOver")); }
inline QPushButton *Gameov2Btn(const TGlForm &form) { return form.component<QPushButton>(QStringLiteral("Gameov2Btn")); }
inline QPushButton *Gameov1Btn(const TGlForm &form) { return form.component<QPushButton>(QStringLiteral("Gameov1Btn")); }
inline QFrame *RekordPan(const TGlForm &form) { return form.component<QFrame>(QStringLiteral("RekordPan")); }
inline QLineEdit *NameEdit(const TGlForm &form) { return form.component<QLineEdit>(QStringLiteral("NameEdit")); }
inline QLineEdit *GeldEdit(const TGlForm &form) { return form.component<QLineEdit>(QStringLiteral("GeldEdit")); }
inline QLineEdit *SpieleEdit(const TGlForm &form) { return form.component<QLineEdit>(QStringLiteral("SpieleEdit")); }
inline QLineEdit *DatumEdit(const TGlForm &form) { return form.component<QLineEdit>(QStringLiteral("DatumEdit")); }
inline QPushButton *BitBtn3(const TGlForm &form) { return form.component<QPushButton>(QStringLiteral("BitBtn3")); }
inline QFrame *EndePanel(const TGlForm &form) { return form.component<QFrame>(QStringLiteral("EndePanel")); }
inline QPushButton *TschueButton(const TGlForm &form) { return form.component<QPushButton>(QStringLiteral("TschueButton")); }
inline QFrame *getPanel(const TGlForm &form) { return form.component<QFrame>(QStringLiteral("getPanel")); }
inline QLineEdit *getEdit(const TGlForm &form) { return form.component<QLineEdit>(QStringLiteral("getEdit")); }
inline QPushButton *OkgetButton(const TGlForm &form) { return form.component<QPushButton>(QStringLiteral("OkgetButton")); }
inline QPushButton *abortgetButton(const TGlForm &form) { return form.component<QPushButton>(QStringLiteral("abortgetButton")); }
// The menu and its entry are no controls of the client area: found among the window's children.
inline QMenu *Info1(const TGlForm &form) { return form.findChild<QMenu *>(QStringLiteral("Info1")); }
inline QAction *Info2(const TGlForm &form) { return form.findChild<QAction *>(QStringLiteral("Info2")); }

// The window's timers, by their names.
// The machine's tickers, children of the window by these names: ManualTimers in the tests
// (support/fakes.h), GameTimers in the game.
inline Ticker *ticker(const TGlForm &form, const char *name)
{
    return dynamic_cast<Ticker *>(form.findChild<QObject *>(QString::fromLatin1(name), Qt::FindDirectChildrenOnly));
}
inline Ticker *Timer1(const TGlForm &form) { return ticker(form, "Timer1"); }
inline Ticker *Hilftimer(const TGlForm &form) { return ticker(form, "Hilftimer"); }
inline Ticker *HilfTimer2(const TGlForm &form) { return ticker(form, "HilfTimer2"); }
/// One tick of a test's ticker; false when it is off.
inline bool tick(Ticker *ticker)
{
    auto *manual = dynamic_cast<ManualTicker *>(ticker);
    if (!manual)
        qFatal("a test ticked a timer that ticks on its own");
    return manual->tick();
}

} // namespace ui
