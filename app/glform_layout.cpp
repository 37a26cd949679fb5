// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The main window's controls, in stacking order from the bottom within each parent: labels and
// pictures first, since they are drawn on their parent beneath its child controls.

#include "app/controls.h"
#include "app/glform.h"
#include "app/pictures.h"
#include "machine/reels.h"

#include <QLabel>

using namespace controls;

namespace {

constexpr const char *Times = "Times New Roman";
constexpr const char *System = "System";
constexpr const char *Fixedsys = "Fixedsys";
constexpr const char *BlackBar = "                                      "; // 38 spaces

// The title sign, drawn on the window itself beneath the lamps.
constexpr Row TitleRows[] = {
    {"Label12", Kind::Label, nullptr, 96, 72, 342, 42, BlackBar, Times, 37, Bold, White, Black},
    {"Label11", Kind::Label, nullptr, 96, 8, 342, 42, BlackBar, Times, 37, Bold, White, Black},
    {"Label2", Kind::Label, nullptr, 96, 40, 338, 42, "   ZANDAVO   ", Times, 37, Bold, White, Black},
};

constexpr Row MainRows[] = {
    // Hidden helpers, one pixel wide, under the options group.
    {"ErhalterEdit", Kind::Edit, nullptr, 584, 168, 1, 24, ""},
    {"HilfEdit", Kind::Edit, nullptr, 576, 160, 1, 24, ""},
    // Symbol texts above the reels.
    {"Edit1", Kind::Edit, nullptr, 24, 160, 105, 24, "", nullptr, 0, ReadOnly},
    {"Edit2", Kind::Edit, nullptr, 144, 160, 105, 24, "", nullptr, 0, ReadOnly},
    {"Edit3", Kind::Edit, nullptr, 264, 160, 105, 24, "", nullptr, 0, ReadOnly},
    // Options group.
    {"GroupBox1", Kind::GroupBox, nullptr, 400, 128, 209, 297, "Options:", nullptr, 0, None, 0, Blue},
    {"Label1", Kind::Label, "GroupBox1", 8, 40, 0, 0, "money:", Times, 19, Bold, Black},
    {"PunkteEdit", Kind::Edit, "GroupBox1", 8, 80, 193, 36, "0", Fixedsys, 24, ReadOnly, Lime, Black},
    {"SpiBitBtn", Kind::Button, "GroupBox1", 8, 128, 193, 33, "play", Times, 16, Bold, Red},
    {"RekBitBtn", Kind::Button, "GroupBox1", 8, 168, 193, 33, "champion"},
    {"SaveBtn", Kind::Button, "GroupBox1", 8, 208, 89, 33, "save"},
    {"LoadBtn", Kind::Button, "GroupBox1", 112, 208, 89, 33, "load"},
    {"BitBtn1", Kind::DoorButton, "GroupBox1", 8, 248, 193, 33, "&quit?"},
    // Start and stop buttons of the reels.
    {"staButton1", Kind::Button, nullptr, 32, 328, 89, 33, "start", nullptr, 0, Hidden},
    {"stoButton1", Kind::Button, nullptr, 32, 328, 89, 33, "stop", nullptr, 0, Hidden},
    {"staButton2", Kind::Button, nullptr, 152, 328, 89, 33, "start", nullptr, 0, Hidden},
    {"stoButton2", Kind::Button, nullptr, 152, 328, 89, 33, "stop", nullptr, 0, Hidden},
    {"staButton3", Kind::Button, nullptr, 272, 328, 89, 33, "start", nullptr, 0, Hidden},
    {"stoButton3", Kind::Button, nullptr, 272, 328, 89, 33, "stop", nullptr, 0, Hidden},
    // The reel panel; its 18 pictures are added below.
    {"Panel1", Kind::Panel, nullptr, 8, 192, 377, 129, "", nullptr, 0, None, 0, Black},
    // Stake panel.
    {"GeSe", Kind::Panel, nullptr, 400, 256, 209, 169, "", nullptr, 0, Hidden | BorderLine, 0, White},
    {"Label3", Kind::Label, "GeSe", 16, 24, 0, 0, "How much do you want", System, 13, Bold, Blue},
    {"Label4", Kind::Label, "GeSe", 16, 40, 0, 0, "to risk ?", System, 13, Bold, Blue},
    {"SetzEdit", Kind::Edit, "GeSe", 8, 72, 193, 40, "", System, 24, Bold, Black},
    {"SetzOkBtn", Kind::OkButton, "GeSe", 64, 128, 89, 33, "OK"},
    // Evaluation box.
    {"Auswertbox", Kind::GroupBox, nullptr, 8, 128, 393, 297, "Evaluation:", System, 20, Hidden | Bold, White, Black},
    {"AuswertEdit1", Kind::Edit, "Auswertbox", 16, 32, 361, 33, "", Times, 19, ReadOnly | Borderless | Bold, White, Black},
    {"AuswertEdit1a", Kind::Edit, "Auswertbox", 128, 64, 121, 33, "", Times, 19, ReadOnly | Borderless | Bold, White, Black},
    {"AuswertEdit2", Kind::Edit, "Auswertbox", 16, 104, 361, 33, "", Times, 19, ReadOnly | Borderless | Bold, White, Black},
    {"AuswertEdit3", Kind::Edit, "Auswertbox", 16, 144, 353, 33, "", Times, 19, ReadOnly | Borderless | Bold, White, Black},
    {"AuswertEdit4", Kind::Edit, "Auswertbox", 16, 192, 345, 33, "", Times, 19, ReadOnly | Borderless | Bold, White, Black},
    {"BitBtn2", Kind::OkButton, "Auswertbox", 112, 240, 137, 33, "OK"},
    // Champion panel.
    {"RekordPan", Kind::Panel, nullptr, 120, 128, 433, 297, "", nullptr, 0, Hidden, 0, Black},
    {"Label6", Kind::Label, "RekordPan", 48, 48, 0, 0, "name:", Times, 13, Bold, White},
    {"Label7", Kind::Label, "RekordPan", 48, 96, 0, 0, "money:", Times, 13, Bold, White},
    {"Label8", Kind::Label, "RekordPan", 48, 136, 0, 0, "rounds:", Times, 13, Bold, White},
    {"Label13", Kind::Label, "RekordPan", 48, 184, 0, 0, "date:", Times, 13, Bold, White},
    {"Image19", Kind::Image, "RekordPan", 248, 32, 169, 214, ":/pictures/champion.png"},
    {"NameEdit", Kind::Edit, "RekordPan", 96, 48, 145, 17, "", Times, 13, ReadOnly | Borderless | Bold, White, Black},
    {"GeldEdit", Kind::Edit, "RekordPan", 96, 96, 121, 17, "", Times, 13, ReadOnly | Borderless | Bold, White, Black},
    {"SpieleEdit", Kind::Edit, "RekordPan", 96, 136, 81, 17, "", Times, 13, ReadOnly | Borderless | Bold, White, Black},
    {"DatumEdit", Kind::Edit, "RekordPan", 96, 184, 105, 17, "", Times, 13, ReadOnly | Borderless | Bold, White, Black},
    {"BitBtn3", Kind::OkButton, "RekordPan", 40, 232, 153, 33, "OK"},
    // Game-over panel.
    {"GameOver", Kind::Panel, nullptr, 280, 168, 273, 217, "", nullptr, 0, Hidden, 0, Lime},
    {"Label5", Kind::Label, "GameOver", 48, 8, 0, 0, "GAME OVER", Times, 25, Bold | Underline, Red},
    {"GameoverEdit2", Kind::Edit, "GameOver", 24, 56, 241, 31, "Good job, you wasted all", Times, 21, ReadOnly | Borderless, Fuchsia, Lime},
    {"GameoverEdit1", Kind::Edit, "GameOver", 24, 88, 241, 31, " your       MONEY", Times, 21, ReadOnly | Borderless, Blue, Lime},
    {"GameoverEdit0", Kind::Edit, "GameOver", 72, 128, 105, 34, "!!!!!!!!!!!!!!!!", Times, 24, ReadOnly | Borderless | Bold, Purple, Lime},
    {"Gameov2Btn", Kind::Button, "GameOver", 16, 176, 121, 33, "play again!!"},
    {"Gameov1Btn", Kind::Button, "GameOver", 144, 176, 113, 33, "quit??"},
    // Goodbye panel.
    {"EndePanel", Kind::Panel, nullptr, 8, 128, 601, 297, "", nullptr, 0, Hidden, 0, Red},
    {"TschueButton", Kind::Button, "EndePanel", 48, 56, 505, 169, "GOOOODBYE", System, 40, Bold | Underline, Red},
    // Holds only the field that carries the player's name to the cheque.
    {"Panel2", Kind::Panel, nullptr, 432, 8, 121, 113, "", nullptr, 0, NoBevel, 0, White},
    {"HilfmirEdit", Kind::Edit, "Panel2", 56, 32, 121, 22, "", nullptr, 0, Hidden},
    // Player selection panel.
    {"InitPanel", Kind::Panel, nullptr, 8, 128, 601, 297, "", nullptr, 0, None, 0, Silver},
    {"Label9", Kind::Label, "InitPanel", 16, 14, 0, 0, "Choose your player or create a new one!!", Times, 21, Bold | Underline},
    {"InitBox", Kind::ListBox, "InitPanel", 16, 70, 249, 209, "", Times, 16, Bold, Blue, White},
    {"InitnewBtn", Kind::Button, "InitPanel", 296, 70, 201, 41, "new player"},
    {"InitloadBtn", Kind::Button, "InitPanel", 296, 126, 201, 41, "load player"},
    {"InitclearBtn", Kind::Button, "InitPanel", 296, 182, 201, 41, "clear player"},
    {"InitChangeBtn", Kind::Button, "InitPanel", 296, 238, 201, 41, "change name"},
    {"InitabortButton", Kind::Button, "InitPanel", 512, 94, 81, 49, "Abort"},
    {"InitquitButton", Kind::DoorButton, "InitPanel", 512, 198, 81, 57, "quit"},
    {"NamePanel", Kind::Panel, "InitPanel", 296, 110, 265, 65, "", nullptr, 0, Hidden},
    {"InitNewLabel", Kind::Label, "NamePanel", 8, 6, 0, 0, "What's your name?", Times, 16},
    {"InitChangeLabel", Kind::Label, "NamePanel", 8, 6, 0, 0, "new name of choosen player", Times, 16, Hidden},
    {"InitEdit", Kind::Edit, "NamePanel", 8, 30, 161, 24, ""},
    {"InitOkBtn", Kind::Button, "NamePanel", 192, 6, 59, 49, "OK"},
    {"ChangeOkBtn", Kind::Button, "NamePanel", 192, 6, 59, 49, "Ok", nullptr, 0, Hidden | ArrowCursor},
    // Withdrawal.
    {"getPanel", Kind::Panel, nullptr, 96, 112, 265, 65, "", nullptr, 0, Hidden},
    {"Label10", Kind::Label, "getPanel", 16, 8, 0, 0, "How much do you want to withdraw?"},
    {"getEdit", Kind::Edit, "getPanel", 16, 32, 129, 24, ""},
    {"OkgetButton", Kind::Button, "getPanel", 152, 32, 41, 25, "OK", nullptr, 0, ArrowCursor},
    {"abortgetButton", Kind::Button, "getPanel", 200, 32, 57, 25, "abort", nullptr, 0, ArrowCursor},
    {"GetBitBtn", Kind::Button, nullptr, 520, 88, 91, 41, "Get dollars", nullptr, 0, Hidden | ArrowCursor},
    // Progress panel, on top of everything.
    {"ProgressPanel", Kind::Panel, nullptr, 384, 112, 177, 65, "", nullptr, 0, Hidden, 0, InactiveCaptionText},
    {"progresslabel", Kind::Label, "ProgressPanel", 40, 8, 0, 0, "evaluating profit", Times, 16, Bold},
    {"ProgressBar1", Kind::ProgressBar, "ProgressPanel", 8, 32, 161, 16, ""},
};

/// What a screen reader says for the controls that show what a player needs; the buttons and
/// labels say their captions themselves.
struct Spoken {
    const char *control;
    const char *name;
    const char *description;
};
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

const char *lampPicture(int lamp, bool lit)
{
    static const char *pictures[3][2] = {
        {":/pictures/lamp_red_dark.png", ":/pictures/lamp_red_lit.png"},
        {":/pictures/lamp_green_dark.png", ":/pictures/lamp_green_lit.png"},
        {":/pictures/lamp_yellow_dark.png", ":/pictures/lamp_yellow_lit.png"},
    };
    return pictures[int(reels::lampColour(lamp))][lit ? 1 : 0];
}

/// A picture of the given size at a place, shown unscaled from its top-left corner.
void addImage(QWidget *parent, const QString &name, QPoint place, QSize size, const QString &picture,
              QHash<QString, QWidget *> &byName)
{
    auto *image = new pictures::Picture(picture, parent);
    image->setObjectName(name);
    image->setGeometry(QRect(place, size));
    byName.insert(name.toLower(), image);
}

} // namespace

void TGlForm::buildControls()
{
    QWidget *client = centralWidget();
    build(client, TitleRows, m_controls);
    // The lamp ring over the title: the dark lamp lies above its lit twin; both visible when created,
    // so every lamp looks dark until the machine reset lights six.
    for (int n = 1; n <= reels::Lamps; ++n) {
        const auto [x, y] = reels::lampPlace(n);
        addImage(client, QStringLiteral("Im%1").arg(n), {x, y}, {17, 17}, QString::fromLatin1(lampPicture(n, true)), m_controls);
        addImage(client, QStringLiteral("i%1").arg(n), {x, y}, {17, 17}, QString::fromLatin1(lampPicture(n, false)), m_controls);
    }
    build(client, MainRows, m_controls);
    // The reels: six pictures each on one spot; only the first of each reel is visible when created.
    QWidget *reelPanel = m_controls.value(QStringLiteral("panel1"));
    for (int m = 1; m <= reels::Reels * reels::PicturesPerReel; ++m) {
        const int reel = (m - 1) / reels::PicturesPerReel + 1;
        const int position = reels::picturePosition(m, reel);
        addImage(reelPanel, QStringLiteral("Image%1").arg(m), {16 + 120 * (reel - 1), 19}, {105, 94},
                 QStringLiteral(":/pictures/reel%1.png").arg(position), m_controls);
        QWidget *image = m_controls.value(QStringLiteral("image%1").arg(m));
        image->setVisible(position == 1);
        // Each picture names its own symbol; the one in view is the reel's, and turns with it.
        image->setAccessibleName(QStringLiteral("reel %1: %2").arg(reel).arg(reels::symbolText(position)));
    }
    for (const Spoken &row : SpokenRows) {
        QWidget *w = m_controls.value(QString::fromLatin1(row.control).toLower());
        w->setAccessibleName(QString::fromUtf8(row.name));
        w->setAccessibleDescription(QString::fromUtf8(row.description));
    }
}
