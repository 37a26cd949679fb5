// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The main window's controls, in stacking order from the bottom within each parent: labels and
// pictures first, since they are drawn on their parent beneath its child controls.

#include "app/controls.h"
#include "app/glform.h"
#include "app/machineview.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QProgressBar>
#include <QPushButton>

#include <array>

using namespace controls;

namespace {

// Turns two constant tables into the main window's widgets and hands them to the form as typed
// pointers. Checks at compile time stop the build on double names, late parents, wrong classes and
// unfilled members. buildControls() then makes the title, the lamp ring, the main rows and the
// reels, in that order, and enters them in m_controls by lower-case name. Spoken names come last,
// as they are looked up in that map. The four accessors at the end let the signal handlers reach a
// reel's widgets by number; they give null pointers until buildControls() has run.
constexpr const char *Times = "Times New Roman";
constexpr const char *System = "System";
constexpr const char *Fixedsys = "Fixedsys";
// A caption without visible letters, so the two labels that carry it are plain strips above and
// below the name. The three title labels overlap by 10 pixels: the upper strip runs from 8 to 50,
// the name from 40 to 82, the lower strip from 72 to 114. Label2 stands last in its table so that
// its letters lie over both strips.
constexpr const char *BlackBar = "                                      "; // 38 spaces

// The title sign, drawn on the window itself beneath the lamps.
constexpr Row TitleRows[] = {
    {"Label12", Kind::Label, nullptr, 96, 72, 342, 42, BlackBar, Times, 37, Bold, White, Black},
    {"Label11", Kind::Label, nullptr, 96, 8, 342, 42, BlackBar, Times, 37, Bold, White, Black},
    {UI(Label2), Kind::Label, nullptr, 96, 40, 338, 42, "   ZANDAVO   ", Times, 37, Bold, White, Black},
};

// Positions count from the parent: SetzOkBtn at 64, 128 in GeSe (400, 256) lies at 464, 384 of the
// client area. Order matters where rectangles coincide. EndePanel and InitPanel share one, and
// InitPanel comes later, so the goodbye panel is seen only once InitPanel is hidden, as
// InitquitButtonClick() does. Each reel's start and stop button share a place too, and the
// handlers show one and hide the other. Rows named by a plain string have no Ui member; Label5,
// GameoverEdit1 and GameoverEdit2 are fetched by that text in showPhase(), so renaming them here
// alone still compiles.
constexpr Row MainRows[] = {
    // Hidden helpers, one pixel wide, under the options group.
    {UI(ErhalterEdit), Kind::Edit, nullptr, 584, 168, 1, 24, ""},
    {UI(HilfEdit), Kind::Edit, nullptr, 576, 160, 1, 24, ""},
    // Symbol texts above the reels.
    {UI(Edit1), Kind::Edit, nullptr, 24, 160, 105, 24, "", nullptr, 0, ReadOnly},
    {UI(Edit2), Kind::Edit, nullptr, 144, 160, 105, 24, "", nullptr, 0, ReadOnly},
    {UI(Edit3), Kind::Edit, nullptr, 264, 160, 105, 24, "", nullptr, 0, ReadOnly},
    // Options group.
    {UI(GroupBox1), Kind::GroupBox, nullptr, 400, 128, 209, 297, "Options:", nullptr, 0, None, 0, Blue},
    {"Label1", Kind::Label, "GroupBox1", 8, 40, 0, 0, "money:", Times, 19, Bold, Black},
    {UI(PunkteEdit), Kind::Edit, "GroupBox1", 8, 80, 193, 36, "0", Fixedsys, 24, ReadOnly, Lime, Black},
    {UI(SpiBitBtn), Kind::Button, "GroupBox1", 8, 128, 193, 33, "play", Times, 16, Bold, Red},
    {UI(RekBitBtn), Kind::Button, "GroupBox1", 8, 168, 193, 33, "champion"},
    {UI(SaveBtn), Kind::Button, "GroupBox1", 8, 208, 89, 33, "save"},
    {UI(LoadBtn), Kind::Button, "GroupBox1", 112, 208, 89, 33, "load"},
    {UI(BitBtn1), Kind::DoorButton, "GroupBox1", 8, 248, 193, 33, "&quit?"},
    // Start and stop buttons of the reels.
    {UI(staButton1), Kind::Button, nullptr, 32, 328, 89, 33, "start", nullptr, 0, Hidden},
    {UI(stoButton1), Kind::Button, nullptr, 32, 328, 89, 33, "stop", nullptr, 0, Hidden},
    {UI(staButton2), Kind::Button, nullptr, 152, 328, 89, 33, "start", nullptr, 0, Hidden},
    {UI(stoButton2), Kind::Button, nullptr, 152, 328, 89, 33, "stop", nullptr, 0, Hidden},
    {UI(staButton3), Kind::Button, nullptr, 272, 328, 89, 33, "start", nullptr, 0, Hidden},
    {UI(stoButton3), Kind::Button, nullptr, 272, 328, 89, 33, "stop", nullptr, 0, Hidden},
    // The reel panel; its three reels are added below.
    {UI(Panel1), Kind::Panel, nullptr, 8, 192, 377, 129, "", nullptr, 0, None, 0, Black},
    // Stake panel.
    {UI(GeSe), Kind::Panel, nullptr, 400, 256, 209, 169, "", nullptr, 0, Hidden | BorderLine, 0, White},
    {"Label3", Kind::Label, "GeSe", 16, 24, 0, 0, "How much do you want", System, 13, Bold, Blue},
    {"Label4", Kind::Label, "GeSe", 16, 40, 0, 0, "to risk ?", System, 13, Bold, Blue},
    {UI(SetzEdit), Kind::Edit, "GeSe", 8, 72, 193, 40, "", System, 24, Bold, Black},
    {UI(SetzOkBtn), Kind::OkButton, "GeSe", 64, 128, 89, 33, "OK"},
    // Evaluation box.
    {UI(Auswertbox), Kind::GroupBox, nullptr, 8, 128, 393, 297, "Evaluation:", System, 20, Hidden | Bold, White, Black},
    {UI(AuswertEdit1), Kind::Edit, "Auswertbox", 16, 32, 361, 33, "", Times, 19, ReadOnly | Borderless | Bold, White, Black},
    {UI(AuswertEdit1a), Kind::Edit, "Auswertbox", 128, 64, 121, 33, "", Times, 19, ReadOnly | Borderless | Bold, White, Black},
    {UI(AuswertEdit2), Kind::Edit, "Auswertbox", 16, 104, 361, 33, "", Times, 19, ReadOnly | Borderless | Bold, White, Black},
    {UI(AuswertEdit3), Kind::Edit, "Auswertbox", 16, 144, 353, 33, "", Times, 19, ReadOnly | Borderless | Bold, White, Black},
    {UI(AuswertEdit4), Kind::Edit, "Auswertbox", 16, 192, 345, 33, "", Times, 19, ReadOnly | Borderless | Bold, White, Black},
    {UI(BitBtn2), Kind::OkButton, "Auswertbox", 112, 240, 137, 33, "OK"},
    // Champion panel.
    {UI(RekordPan), Kind::Panel, nullptr, 120, 128, 433, 297, "", nullptr, 0, Hidden, 0, Black},
    {"Label6", Kind::Label, "RekordPan", 48, 48, 0, 0, "name:", Times, 13, Bold, White},
    {"Label7", Kind::Label, "RekordPan", 48, 96, 0, 0, "money:", Times, 13, Bold, White},
    {"Label8", Kind::Label, "RekordPan", 48, 136, 0, 0, "rounds:", Times, 13, Bold, White},
    {"Label13", Kind::Label, "RekordPan", 48, 184, 0, 0, "date:", Times, 13, Bold, White},
    {"Image19", Kind::Image, "RekordPan", 248, 32, 169, 214, ":/pictures/champion.png"},
    {UI(NameEdit), Kind::Edit, "RekordPan", 96, 48, 145, 17, "", Times, 13, ReadOnly | Borderless | Bold, White, Black},
    {UI(GeldEdit), Kind::Edit, "RekordPan", 96, 96, 121, 17, "", Times, 13, ReadOnly | Borderless | Bold, White, Black},
    {UI(SpieleEdit), Kind::Edit, "RekordPan", 96, 136, 81, 17, "", Times, 13, ReadOnly | Borderless | Bold, White, Black},
    {UI(DatumEdit), Kind::Edit, "RekordPan", 96, 184, 105, 17, "", Times, 13, ReadOnly | Borderless | Bold, White, Black},
    {UI(BitBtn3), Kind::OkButton, "RekordPan", 40, 232, 153, 33, "OK"},
    // Game-over panel.
    {UI(GameOver), Kind::Panel, nullptr, 280, 168, 273, 217, "", nullptr, 0, Hidden, 0, Lime},
    {"Label5", Kind::Label, "GameOver", 48, 8, 0, 0, "GAME OVER", Times, 25, Bold | Underline, Red},
    {"GameoverEdit2", Kind::Edit, "GameOver", 24, 56, 241, 31, "Good job, you wasted all", Times, 21, ReadOnly | Borderless, Fuchsia, Lime},
    {"GameoverEdit1", Kind::Edit, "GameOver", 24, 88, 241, 31, " your       MONEY", Times, 21, ReadOnly | Borderless, Blue, Lime},
    {"GameoverEdit0", Kind::Edit, "GameOver", 72, 128, 105, 34, "!!!!!!!!!!!!!!!!", Times, 24, ReadOnly | Borderless | Bold, Purple, Lime},
    {UI(Gameov2Btn), Kind::Button, "GameOver", 16, 176, 121, 33, "play again!!"},
    {UI(Gameov1Btn), Kind::Button, "GameOver", 144, 176, 113, 33, "quit??"},
    // Goodbye panel.
    {UI(EndePanel), Kind::Panel, nullptr, 8, 128, 601, 297, "", nullptr, 0, Hidden, 0, Red},
    {UI(TschueButton), Kind::Button, "EndePanel", 48, 56, 505, 169, "GOOOODBYE", System, 40, Bold | Underline, Red},
    // Holds only the field that carries the player's name to the cheque.
    {"Panel2", Kind::Panel, nullptr, 432, 8, 121, 113, "", nullptr, 0, NoBevel, 0, White},
    {UI(HilfmirEdit), Kind::Edit, "Panel2", 56, 32, 121, 22, "", nullptr, 0, Hidden},
    // Player selection panel.
    {UI(InitPanel), Kind::Panel, nullptr, 8, 128, 601, 297, "", nullptr, 0, None, 0, Silver},
    {"Label9", Kind::Label, "InitPanel", 16, 14, 0, 0, "Choose your player or create a new one!!", Times, 21, Bold | Underline},
    {UI(InitBox), Kind::ListBox, "InitPanel", 16, 70, 249, 209, "", Times, 16, Bold, Blue, White},
    {UI(InitnewBtn), Kind::Button, "InitPanel", 296, 70, 201, 41, "new player"},
    {UI(InitloadBtn), Kind::Button, "InitPanel", 296, 126, 201, 41, "load player"},
    {UI(InitclearBtn), Kind::Button, "InitPanel", 296, 182, 201, 41, "clear player"},
    {UI(InitChangeBtn), Kind::Button, "InitPanel", 296, 238, 201, 41, "change name"},
    {UI(InitabortButton), Kind::Button, "InitPanel", 512, 94, 81, 49, "Abort"},
    {UI(InitquitButton), Kind::DoorButton, "InitPanel", 512, 198, 81, 57, "quit"},
    {UI(NamePanel), Kind::Panel, "InitPanel", 296, 110, 265, 65, "", nullptr, 0, Hidden},
    {UI(InitNewLabel), Kind::Label, "NamePanel", 8, 6, 0, 0, "What's your name?", Times, 16},
    {UI(InitChangeLabel), Kind::Label, "NamePanel", 8, 6, 0, 0, "new name of choosen player", Times, 16, Hidden},
    {UI(InitEdit), Kind::Edit, "NamePanel", 8, 30, 161, 24, ""},
    {UI(InitOkBtn), Kind::Button, "NamePanel", 192, 6, 59, 49, "OK"},
    {UI(ChangeOkBtn), Kind::Button, "NamePanel", 192, 6, 59, 49, "Ok", nullptr, 0, Hidden | ArrowCursor},
    // Withdrawal.
    {UI(getPanel), Kind::Panel, nullptr, 96, 112, 265, 65, "", nullptr, 0, Hidden},
    {"Label10", Kind::Label, "getPanel", 16, 8, 0, 0, "How much do you want to withdraw?"},
    {UI(getEdit), Kind::Edit, "getPanel", 16, 32, 129, 24, ""},
    {UI(OkgetButton), Kind::Button, "getPanel", 152, 32, 41, 25, "OK", nullptr, 0, ArrowCursor},
    {UI(abortgetButton), Kind::Button, "getPanel", 200, 32, 57, 25, "abort", nullptr, 0, ArrowCursor},
    {UI(GetBitBtn), Kind::Button, nullptr, 520, 88, 91, 41, "Get dollars", nullptr, 0, Hidden | ArrowCursor},
    // Progress panel, on top of everything.
    {UI(ProgressPanel), Kind::Panel, nullptr, 384, 112, 177, 65, "", nullptr, 0, Hidden, 0, InactiveCaptionText},
    {"progresslabel", Kind::Label, "ProgressPanel", 40, 8, 0, 0, "evaluating profit", Times, 16, Bold},
    {UI(ProgressBar1), Kind::ProgressBar, "ProgressPanel", 8, 32, 161, 16, ""},
};

/// What a screen reader says for the controls that show what a player needs; the buttons and
/// labels say their captions themselves.
struct Spoken {
    // The control's object name, as text and not as a Ui member, so that controls without a
    // member, such as Image19, can be named too. Upper and lower case make no difference, as the
    // lookup uses lower case.
    const char *control;
    const char *name;
    // May be empty where the name says enough, but not null by the table's custom: each row gives
    // a string.
    const char *description;
};
// These texts are set once and stay fixed. Names that change during play are set by the handlers
// in connectMachine(): those of the start and stop buttons and of Auswertbox. The 20 characters
// told for InitEdit are only words here; this table puts no limit on the field.
constexpr Spoken SpokenRows[] = {
    {"PunkteEdit", "money", "your balance in play dollars"},
    {"Edit1", "symbol of reel 1", "what reel 1 shows"},
    {"Edit2", "symbol of reel 2", "what reel 2 shows"},
    {"Edit3", "symbol of reel 3", "what reel 3 shows"},
    {"Panel1", "reels", "three picture reels, started and stopped one after the other"},
    {"SetzEdit", "stake", "How much do you want to risk?"},
    {"InitEdit", "player name", "up to 20 characters"},
    {"InitBox", "players", "the stored players with their balances; choose one and load it"},
    {"getEdit", "amount to withdraw", "How much do you want to withdraw?"},
    {"AuswertEdit1", "verdict", ""},
    {"AuswertEdit1a", "cheer", ""},
    {"AuswertEdit2", "payout", ""},
    {"AuswertEdit3", "bank manager", ""},
    {"AuswertEdit4", "balance", ""},
    {"NameEdit", "champion's name", ""},
    {"GeldEdit", "champion's money", ""},
    {"SpieleEdit", "champion's rounds", ""},
    {"DatumEdit", "champion's date", ""},
    {"ProgressBar1", "evaluating profit", ""},
    {"Image19", "cheering champion", ""},
    {"HilfEdit", "Zandavo", ""},
    {"ErhalterEdit", "recipient", ""},
};

// A table that would build a wrong window does not compile.
static_assert(check::namesUnique(TitleRows, MainRows), "two controls of one name");
// A child is made inside a widget that must already exist. Moving the Label1 row above GroupBox1,
// for example, stops the build here. Each table is checked by itself, so a parent belongs in the
// same table as its child.
static_assert(check::parentsBefore(TitleRows) && check::parentsBefore(MainRows), "a parent unknown where its child is made");
// Guards the typed pointers: PunkteEdit is a QLineEdit in Ui, so changing its row to Kind::Label
// without changing the member fails here and not when the window runs.
static_assert(check::typesFit(TitleRows) && check::typesFit(MainRows), "a Ui member of a class its row does not make");
// Each row names its member (UI(name)) and no name occurs twice: so as many rows as members fill each member once.
static_assert(check::boundRows(TitleRows) + check::boundRows(MainRows) + Ui::MadeByHand == sizeof(Ui) / sizeof(void *),
              "a Ui member that no row fills");

} // namespace

// Must run before anything that uses a Ui member, such as connectMachine() or connectRoster(),
// since the members start as null. The order of the steps sets both what lies on top and which
// pointers are ready for the next step.
void TGlForm::buildControls()
{
    QWidget *client = centralWidget();
    // The form is itself a Ui, so filling this reference fills the members that its handlers use
    // by bare name.
    Ui &ui = *this;
    build(client, TitleRows, m_controls, ui);
    // The lamp ring over the title, beneath everything else; every lamp dark until the machine reset
    // lights six.
    Lamps = new machineview::LampRing(client);
    // The ring has no table row, so it is entered in the map by hand, under the same kind of
    // lower-case key. Lamps, the three reels, Info1 and Info2 are the six members that
    // Ui::MadeByHand counts.
    m_controls.insert(Lamps->objectName().toLower(), Lamps);
    // Comes after the ring so that panels and buttons lie above the lamps, and before the reels
    // because it fills Panel1, their parent, which is null until then.
    build(client, MainRows, m_controls, ui);
    // The reels in their panel, each showing its first picture.
    Reel1 = new machineview::Reel(1, Panel1);
    Reel2 = new machineview::Reel(2, Panel1);
    Reel3 = new machineview::Reel(3, Panel1);
    for (QWidget *reel : {Reel1, Reel2, Reel3})
        m_controls.insert(reel->objectName().toLower(), reel);
    // Runs after the last insertion, so that controls from both tables and those made by hand can
    // be found.
    for (const Spoken &row : SpokenRows) {
        QWidget *w = m_controls.value(QString::fromLatin1(row.control).toLower());
        // A misspelt control in SpokenRows is not caught by the compiler. It ends the program
        // here, each time the window is built, before the null pointer is used.
        if (!w)
            qFatal("no control %s to name", row.control);
        w->setAccessibleName(QString::fromUtf8(row.name));
        w->setAccessibleDescription(QString::fromUtf8(row.description));
    }
}

// Reels count from 1, the array from 0, so reel 3 is element 2. A number outside 1 to 3 throws
// std::out_of_range from at(): for 0 the index -1 turns into a huge unsigned one, which is refused
// as well.
machineview::Reel *Ui::reel(int k) const
{
    return std::array{Reel1, Reel2, Reel3}.at(k - 1);
}

// Einstellungen() calls this and stopButton() for 1 up to reels::Reels, so raising that constant
// means a longer array in these accessors, or at() throws.
QPushButton *Ui::startButton(int k) const
{
    return std::array{staButton1, staButton2, staButton3}.at(k - 1);
}

// The button returned may be disabled: stoButtonClick() switches it off after one press, and
// reelStarted or Einstellungen() switches it on again.
QPushButton *Ui::stopButton(int k) const
{
    return std::array{stoButton1, stoButton2, stoButton3}.at(k - 1);
}

// The startOffered handler asks for the reel before the offered one, reel 2 when reel 3 is
// offered. It leaves that out for reel 1, as 0 would throw here.
QLineEdit *Ui::symbolField(int k) const
{
    return std::array{Edit1, Edit2, Edit3}.at(k - 1);
}
