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

// Options QApplication takes for itself; accepted here so that they still reach it.
// Each entry: name, whether it takes a value.
constexpr struct {
    const char *name;
    bool takesValue;
} QtOptions[] = {
    {"platform", true}, {"platformtheme", true}, {"display", true},
    {"qwindowgeometry", true}, {"qwindowtitle", true}, {"reverse", false},
};

} // namespace

std::optional<int> answer(const QStringList &arguments, QTextStream &out, QTextStream &err)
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
    for (const auto &qt : QtOptions) {
        QCommandLineOption option(QString::fromLatin1(qt.name));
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
        return UsageError;
    }
    if (parser.isSet(help)) {
        out << usage();
        return 0;
    }
    if (parser.isSet(version)) {
        out << "Zandavo " << ZANDAVO_VERSION << '\n';
        return 0;
    }
    if (!parser.positionalArguments().isEmpty()) {
        err << program << ": unexpected argument '" << parser.positionalArguments().first() << "'\n\n" << usage();
        return UsageError;
    }
    return std::nullopt;
}

std::optional<int> answer(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    QTextStream out(stdout);
    QTextStream err(stderr);
    return answer(arguments, out, err);
}

} // namespace commandline
