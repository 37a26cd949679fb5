// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The errors that end a handler and reach the player through the error display.

#include <QString>
#include <exception>

/// Base of every error the game reports to the player; carries the text shown.
class GameError : public std::exception {
public:
    explicit GameError(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}
    const QString &message() const { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

/// A text that is not a whole number: "'%s' is not a valid integer value".
class EConvertError : public GameError {
public:
    using GameError::GameError;
};

/// A failed operation on the roster file; code as the run time numbers it (100, 101, 103, errno...).
class EInOutError : public GameError {
public:
    EInOutError(int code, QString message) : GameError(std::move(message)), m_code(code) {}
    int code() const { return m_code; }

private:
    int m_code;
};

/// A sound file that could not be opened.
class EMCIDeviceError : public GameError {
public:
    using GameError::GameError;
};

/// Printing a cheque failed.
class EPrinterError : public GameError {
public:
    using GameError::GameError;
};

/// The error display's text: a full stop is added when the last character sorts after '.'.
QString withFullStop(const QString &message);

/// StrToInt: a signed 32-bit whole number in decimal (an optional sign, surrounding blanks allowed),
/// or EConvertError with the text as typed.
qint32 strToInt(const QString &text);
