// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The environment every test runs in, set by the test itself before its main() creates the
// application, so a test started by hand (from its build folder or an editor) runs as under ctest:
// headless, with SDL's silent driver, and the source folder compiled in for the recordings.

#include <QByteArray>
#include <QtGlobal>

namespace {

[[maybe_unused]] const bool environmentSet = [] {
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen"));
    qputenv("SDL_AUDIODRIVER", QByteArray("dummy"));
    qputenv("ZANDAVO_SOURCE_DIR", QByteArray(ZANDAVO_SOURCE_DIR));
    return true;
}();

} // namespace
