// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/commandline.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <QTextStream>
#include <cstdio>

namespace commandline {

namespace {

constexpr int UsageError = 2;

// The options Qt takes for itself (QGuiApplication, QApplication and the X11 platform plugin, as
// in qt6options(7)), accepted here so that they reach Qt: a session manager restarts the game with
// -session, a user may ask for -display or -geometry. Some only mean something on one platform or in
// older Qt; Qt then leaves them unused, as it does for any program.
// Each entry: the names of one option, and whether it takes a value.
constexpr struct {
    const char *names[2];
    bool takesValue;
} QtOptions[] = {
    // QGuiApplication
    {{"platform"}, true}, {{"platformpluginpath"}, true}, {{"platformtheme"}, true}, {{"plugin"}, true},
    {{"qwindowgeometry"}, true}, {{"qwindowicon"}, true}, {{"qwindowtitle"}, true}, {{"reverse"}, false},
    {{"session"}, true}, {{"qmljsdebugger"}, true}, {{"testability"}, false},
    // QApplication
    {{"style"}, true}, {{"stylesheet"}, true}, {{"widgetcount"}, false},
    // X11
    {{"display"}, true}, {{"geometry"}, true}, {{"title"}, true}, {{"icon"}, true}, {{"name"}, true},
    {{"visual"}, true}, {{"ncols"}, true}, {{"cmap"}, false}, {{"nograb"}, false}, {{"dograb"}, false},
    {{"sync"}, false}, {{"fn", "font"}, true}, {{"bg"}, true}, {{"fg"}, true}, {{"btn"}, true}, {{"im"}, true},
    {{"inputstyle"}, true},
};

} // namespace

Answer answer(const QStringList &arguments, QTextStream &out, QTextStream &err)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "A slot machine: stake play dollars, start and stop three picture reels, and become the "
        "all-time champion."));
    // Qt's own options are written with one dash (-platform xcb), like long options.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    // Not addHelpOption(): its --help-all promises Qt's own options, which this usage leaves out.
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Displays this help."));
    parser.addOption(help);
    const QCommandLineOption version = parser.addVersionOption();
    // For the launcher, which has no other box that is surely there; not for players.
    QCommandLineOption startFailure(QStringLiteral("show-start-failure"), QString(), QStringLiteral("reason"));
    startFailure.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOption(startFailure);
    for (const auto &qt : QtOptions) {
        QStringList names;
        for (const char *name : qt.names) {
            if (name)
                names << QString::fromLatin1(name);
        }
        QCommandLineOption option(names);
        if (qt.takesValue)
            option.setValueName(QStringLiteral("value"));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }

    // Named after the program as it was called, not after whichever application runs the parser.
    const QString program = arguments.isEmpty() ? QStringLiteral("zandavo") : QFileInfo(arguments.first()).fileName();
    auto usage = [&] {
        QString text = parser.helpText();
        text.replace(0, text.indexOf(QLatin1Char('\n')), QStringLiteral("Usage: %1 [options]").arg(program));
        return text;
    };

    if (!parser.parse(arguments)) {
        err << program << ": " << parser.errorText() << "\n\n" << usage();
        return {UsageError, {}};
    }
    if (parser.isSet(help)) {
        out << usage();
        return {0, {}};
    }
    if (parser.isSet(version)) {
        out << "Zandavo " << ZANDAVO_VERSION << '\n';
        return {0, {}};
    }
    if (!parser.positionalArguments().isEmpty()) {
        err << program << ": unexpected argument '" << parser.positionalArguments().first() << "'\n\n" << usage();
        return {UsageError, {}};
    }
    if (parser.isSet(startFailure)) {
        const QString reason = parser.value(startFailure).trimmed();
        if (reason.isEmpty()) {
            err << program << ": --show-start-failure needs the reason\n\n" << usage();
            return {UsageError, {}};
        }
        return {std::nullopt, reason};
    }
    return {};
}

Answer answer(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    QTextStream out(stdout);
    QTextStream err(stderr);
    return answer(arguments, out, err);
}

} // namespace commandline
