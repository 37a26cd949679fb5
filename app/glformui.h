// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The main window's controls, typed, by the game's control names. Filled while the window is built:
// each row of the control tables (app/glform_layout.cpp) that the code uses names its member here,
// and the tables are checked when they are compiled (app/controls.h), so a mistyped name, a wrong
// type or a member no row fills does not build. The names stay the controls' object names too, for
// the tests and for screen readers.

class QAction;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListView;
class QMenu;
class QProgressBar;
class QPushButton;

namespace machineview {
class LampRing;
class Reel;
} // namespace machineview

struct Ui {
    // From the control tables, in their order.
    QLabel *Label2 = nullptr;
    QLineEdit *ErhalterEdit = nullptr, *HilfEdit = nullptr;
    QLineEdit *Edit1 = nullptr, *Edit2 = nullptr, *Edit3 = nullptr;
    QGroupBox *GroupBox1 = nullptr;
    QLineEdit *PunkteEdit = nullptr;
    QPushButton *SpiBitBtn = nullptr, *RekBitBtn = nullptr, *SaveBtn = nullptr, *LoadBtn = nullptr, *BitBtn1 = nullptr;
    QPushButton *staButton1 = nullptr, *stoButton1 = nullptr, *staButton2 = nullptr, *stoButton2 = nullptr,
                *staButton3 = nullptr, *stoButton3 = nullptr;
    QFrame *Panel1 = nullptr;
    QFrame *GeSe = nullptr;
    QLineEdit *SetzEdit = nullptr;
    QPushButton *SetzOkBtn = nullptr;
    QGroupBox *Auswertbox = nullptr;
    QLineEdit *AuswertEdit1 = nullptr, *AuswertEdit1a = nullptr, *AuswertEdit2 = nullptr, *AuswertEdit3 = nullptr,
              *AuswertEdit4 = nullptr;
    QPushButton *BitBtn2 = nullptr;
    QFrame *RekordPan = nullptr;
    QLineEdit *NameEdit = nullptr, *GeldEdit = nullptr, *SpieleEdit = nullptr, *DatumEdit = nullptr;
    QPushButton *BitBtn3 = nullptr;
    QFrame *GameOver = nullptr;
    QPushButton *Gameov2Btn = nullptr, *Gameov1Btn = nullptr;
    QFrame *EndePanel = nullptr;
    QPushButton *TschueButton = nullptr;
    QLineEdit *HilfmirEdit = nullptr;
    QFrame *InitPanel = nullptr;
    QListView *InitBox = nullptr;
    QPushButton *InitnewBtn = nullptr, *InitloadBtn = nullptr, *InitclearBtn = nullptr, *InitChangeBtn = nullptr;
    QPushButton *InitabortButton = nullptr, *InitquitButton = nullptr;
    QFrame *NamePanel = nullptr;
    QLabel *InitNewLabel = nullptr, *InitChangeLabel = nullptr;
    QLineEdit *InitEdit = nullptr;
    QPushButton *InitOkBtn = nullptr, *ChangeOkBtn = nullptr;
    QFrame *getPanel = nullptr;
    QLineEdit *getEdit = nullptr;
    QPushButton *OkgetButton = nullptr, *abortgetButton = nullptr;
    QPushButton *GetBitBtn = nullptr;
    QFrame *ProgressPanel = nullptr;
    QProgressBar *ProgressBar1 = nullptr;

    // Made by the window itself, outside the tables; typed where they are made.
    machineview::LampRing *Lamps = nullptr;
    machineview::Reel *Reel1 = nullptr, *Reel2 = nullptr, *Reel3 = nullptr;
    QMenu *Info1 = nullptr;
    QAction *Info2 = nullptr;
    static constexpr int MadeByHand = 6;

    /// Reel k's widget, start and stop button and symbol field (k = 1..3).
    machineview::Reel *reel(int k) const;
    QPushButton *startButton(int k) const;
    QPushButton *stopButton(int k) const;
    QLineEdit *symbolField(int k) const;
};
