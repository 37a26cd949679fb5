// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The main window: the title sign with its lamp ring, the reels, the options group and the panels
// that cover them in turn. Handlers keep the game's own handler names; each passes its event to the
// Game (the machine and the roster, and the rules where they meet) in one call, and shows what it
// answers and what the machine and the roster tell through their signals. The window's handlers
// are in app/glform_*.cpp, one file per part of the game.

#include "app/glformui.h"
#include "app/machineview.h"
#include "core/chequeoutput.h"
#include "core/platform.h"
#include "game/game.h"
#include "game/gamesound.h"
#include "sound/mediaplayer.h"

#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <QSet>
#include <functional>
#include <optional>

class QEventLoop;
class TPrintForm;
class QPushButton;
namespace accessibility {
class Announcer;
}

// The controls are the window's own members by their names (Ui), as handlers have always written them.
class TGlForm : public QMainWindow, private ChequeOutput, private Ui {
    Q_OBJECT
public:
    explicit TGlForm(const Platform &platform, QWidget *parent = nullptr);
    ~TGlForm() override;

    /// The two small windows; the main window shows them on demand. Either given made, or made by
    /// the function given when first needed (the cheque at the first withdrawal, the about box at
    /// its menu entry): most games never show them, and making them is a tenth of the start-up.
    void setPrintForm(TPrintForm *form) { m_printForm.set(form); }
    void setInfoForm(QWidget *form) { m_infoForm.set(form); }
    void setPrintFormMaker(std::function<TPrintForm *()> make) { m_printForm.setMaker(std::move(make)); }
    void setInfoFormMaker(std::function<QWidget *()> make) { m_infoForm.setMaker(std::move(make)); }

    const Platform &platform() const { return m_platform; }

    /// The window's controls, typed, by their names: form.ui().PunkteEdit.
    const Ui &ui() const { return *this; }

    /// A control of the window by its name, ignoring letter case ("StaButton" and 2 find staButton2).
    QWidget *FindComponent(const QString &name) const;
    template <typename T> T *component(const QString &name) const { return qobject_cast<T *>(FindComponent(name)); }

    // Application shell
    void FormShow(QObject *Sender);
    void FormHide(QObject *Sender);
    void Info2Click(QObject *Sender);

    // Sound
    void Mukke(QObject *Sender);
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

private:
    GameSound m_sound; ///< every sound of the game; before MediaPlayer1, which is its player
public:
    MediaPlayer &MediaPlayer1;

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


    void buildControls();
    void connectRoster();
    void connectMachine();
    void showPhase(Machine::Phase phase);
    /// Gives the focus to where play goes on when a panel comes up: its button, which a screen
    /// reader announces with the panel's name (set to what the panel says) around it.
    void focusInto(QWidget *panel, const QString &says, QWidget *button);
    /// Lines said one after the other, a full stop after each that has no punctuation of its own.
    static QString sentences(const QStringList &lines);
    void openRoster();
    void closeRoster();
    void connectHandlers();
    void onClick(QPushButton *button, void (TGlForm::*handler)(QObject *));
    bool handleKey(QKeyEvent *key);

    /// A withdrawal's cheque: the payee's field filled, then the cheque window shown and printed.
    void printCheque(const Cheque &cheque, Answered answered) override;
    /// Holds the player's input, with a busy cursor, until the printing system has answered.
    void waitForCheque();
    /// The game's word that the printing system answered: ends the wait, or shows it at once.
    void chequeAnswered(const ChequeAnswer &answer);
    /// What the printing system answered: the panel goes when the cheque was accepted (with a word
    /// on where it waits, if it does), the reason stays on screen when it was not.
    void showChequeAnswer(const ChequeAnswer &answer);

    Platform m_platform;
    Game *m_game = nullptr;
    QHash<QString, QWidget *> m_controls;
    /// A window made when first asked for.
    template <typename T> class OnDemand {
    public:
        void set(T *made) { m_made = made; }
        void setMaker(std::function<T *()> make) { m_make = std::move(make); }
        T *get()
        {
            if (!m_made && m_make)
                m_made = m_make();
            return m_made;
        }
        T *operator->() { return get(); }
        /// Whether there is one, made now if it can be.
        explicit operator bool() { return get() != nullptr; }

    private:
        T *m_made = nullptr;
        std::function<T *()> m_make;
    };
    OnDemand<TPrintForm> m_printForm;
    OnDemand<QWidget> m_infoForm;
    bool m_startedUp = false;
    /// While a cheque's answer is waited for: the wait, and the answer once it came.
    QEventLoop *m_chequeWait = nullptr;
    std::optional<ChequeAnswer> m_chequeAnswer;
    /// Says what happens where no focus goes, for a screen reader.
    accessibility::Announcer *m_announcer = nullptr;
    /// Where the focus was when the champion panel came up; it goes back there when the panel closes.
    QPointer<QWidget> m_focusBeforeChampion;
};

/// The recipient this edition of the game is made for.
inline const QString RecipientName = QStringLiteral("Gruffo");
