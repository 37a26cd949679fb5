// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The main window: the title sign with its lamp ring, the reels, the options group and the panels
// that cover them in turn. Handlers keep the game's own handler names; each passes its event to the
// Game (the machine and the roster, and the rules where they meet) in one call, and shows what it
// answers and what the machine and the roster tell through their signals. The window's handlers
// are in app/glform_*.cpp, one file per part of the game.

#include "core/chequeoutput.h"
#include "core/platform.h"
#include "game/game.h"
#include "sound/mediaplayer.h"

#include <QHash>
#include <QMainWindow>
#include <QSet>
#include <functional>

class TPrintForm;
class QLabel;
class QLineEdit;
class QListView;
class QProgressBar;
class QPushButton;
class QGroupBox;
class QFrame;
class QMenu;
class QAction;

class TGlForm : public QMainWindow, private ChequeOutput {
    Q_OBJECT
public:
    explicit TGlForm(const Platform &platform, QWidget *parent = nullptr);
    ~TGlForm() override;

    /// The two small windows; the main window shows them on demand.
    void setPrintForm(TPrintForm *form) { m_printForm = form; }
    void setInfoForm(QWidget *form) { m_infoForm = form; }

    const Platform &platform() const { return m_platform; }

    /// A control of the window by its name, ignoring letter case ("StaButton" and 2 find staButton2).
    QWidget *FindComponent(const QString &name) const;
    template <typename T> T *component(const QString &name) const { return qobject_cast<T *>(FindComponent(name)); }

    // Application shell
    void FormShow(QObject *Sender);
    void FormHide(QObject *Sender);
    void Info2Click(QObject *Sender);

    // Sound
    void Mukke(QObject *Sender);
    /// An effect the machine asks for, by its name.
    void playEffect(Machine::Sound sound);
    void sprechen(qint64 amount);
    void sound(const QString &word);

    // Reels and lamp ring
    void Einstellungen();
    void Init();
    void staButtonClick(QObject *Sender);
    void stoButtonClick(QObject *Sender);

    // Round and evaluation
    void SpiBitBtnClick(QObject *Sender);
    void SetzOkBtnClick(QObject *Sender);
    void BitBtn2Click(QObject *Sender);
    void Gameov2BtnClick(QObject *Sender);
    void Gameov1BtnClick(QObject *Sender);

    // Player selection
    void InitnewBtnClick(QObject *Sender);
    void InitOKBtnClick(QObject *Sender);
    void InitloadBtnClick(QObject *Sender);
    void InitclearBtnClick(QObject *Sender);
    void InitChangeBtnClick(QObject *Sender);
    void ChangeOkBtnClick(QObject *Sender);
    void InitabortButtonClick(QObject *Sender);
    void InitquitButtonClick(QObject *Sender);
    void LoadBtnClick(QObject *Sender);
    void SaveBtnClick(QObject *Sender);

    // Champion and leaving
    void RekBitBtnClick(QObject *Sender);
    void pankonfig();
    void neuerRekord();
    void BitBtn3Click(QObject *Sender);
    void BitBtn1Click(QObject *Sender);
    void TschueButtonClick(QObject *Sender);

    // Withdrawal
    void GetBitBtnClick(QObject *Sender);
    void OkgetButtonClick(QObject *Sender);
    void abortgetButtonClick(QObject *Sender);

    /// The balance the machine holds, which the money field shows.
    qint32 balance() const;

    MediaPlayer MediaPlayer1;

    /// The machine, the roster and the rules where they meet.
    const Game &game() const { return *m_game; }

    /// The play state and the round.
    const Machine &machine() const { return m_game->machine(); }

    /// The roster file, the champion and the player list, and the current player.
    const Roster &roster() const { return m_game->roster(); }

    /// Runs a handler the way every event is run: an error that leaves it ends it there and is shown
    /// in the error display; the program goes on.
    void guard(const std::function<void()> &handler);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    /// Tab and Shift+Tab pass by controls the player cannot see.
    bool focusNextPrevChild(bool next) override;

private:
    // Places a stake beyond 32 bits, which no round can place, to test the withdrawal against it.
    friend class WithdrawalTest;

    // Controls used by the handlers, by the game's control names.
    QLabel *Label2 = nullptr;
    QLineEdit *ErhalterEdit = nullptr, *HilfEdit = nullptr, *HilfmirEdit = nullptr;
    QLineEdit *Edit1 = nullptr, *Edit2 = nullptr, *Edit3 = nullptr;
    QGroupBox *GroupBox1 = nullptr;
    QLineEdit *PunkteEdit = nullptr;
    QPushButton *SpiBitBtn = nullptr, *RekBitBtn = nullptr, *SaveBtn = nullptr, *LoadBtn = nullptr, *BitBtn1 = nullptr;
    QFrame *Panel1 = nullptr;
    QLabel *Image1 = nullptr;
    QFrame *InitPanel = nullptr, *NamePanel = nullptr;
    QListView *InitBox = nullptr;
    QPushButton *InitnewBtn = nullptr, *InitloadBtn = nullptr, *InitclearBtn = nullptr, *InitChangeBtn = nullptr;
    QPushButton *InitabortButton = nullptr, *InitquitButton = nullptr, *InitOkBtn = nullptr, *ChangeOkBtn = nullptr;
    QLabel *InitNewLabel = nullptr, *InitChangeLabel = nullptr;
    QLineEdit *InitEdit = nullptr;
    QPushButton *GetBitBtn = nullptr;
    QFrame *GeSe = nullptr;
    QLineEdit *SetzEdit = nullptr;
    QPushButton *SetzOkBtn = nullptr;
    QFrame *ProgressPanel = nullptr;
    QProgressBar *ProgressBar1 = nullptr;
    QGroupBox *Auswertbox = nullptr;
    QLineEdit *AuswertEdit1 = nullptr, *AuswertEdit1a = nullptr, *AuswertEdit2 = nullptr, *AuswertEdit3 = nullptr,
              *AuswertEdit4 = nullptr;
    QPushButton *BitBtn2 = nullptr;
    QFrame *GameOver = nullptr;
    QPushButton *Gameov2Btn = nullptr, *Gameov1Btn = nullptr;
    QFrame *RekordPan = nullptr;
    QLineEdit *NameEdit = nullptr, *GeldEdit = nullptr, *SpieleEdit = nullptr, *DatumEdit = nullptr;
    QPushButton *BitBtn3 = nullptr;
    QFrame *EndePanel = nullptr;
    QPushButton *TschueButton = nullptr;
    QFrame *getPanel = nullptr;
    QLineEdit *getEdit = nullptr;
    QPushButton *OkgetButton = nullptr, *abortgetButton = nullptr;
    QMenu *Info1 = nullptr;
    QAction *Info2 = nullptr;

    void buildControls();
    void connectRoster();
    void connectMachine();
    void showPhase(Machine::Phase phase);
    void showLamps(int from, int to);
    void openRoster();
    void closeRoster();
    void bindControls();
    void connectHandlers();
    template <typename T> void bind(T *&member, const char *name);
    void onClick(QPushButton *button, void (TGlForm::*handler)(QObject *));
    bool handleKey(QKeyEvent *key);

    /// Opens MediaPlayer1's file and plays it. A file that cannot be opened is reported once, after
    /// the running handler has finished, and is silent from then on: the game goes on without it.
    void playCurrentSound(bool wait);

    /// A withdrawal's cheque: the payee's field filled, then the cheque window shown and printed.
    void printCheque(const Cheque &cheque) override;

    Platform m_platform;
    Game *m_game = nullptr;
    QHash<QString, QWidget *> m_controls;
    QSet<QString> m_reportedSounds;
    TPrintForm *m_printForm = nullptr;
    QWidget *m_infoForm = nullptr;
    bool m_startedUp = false;
};

/// The recipient this edition of the game is made for.
inline const QString RecipientName = QStringLiteral("Gruffo");
