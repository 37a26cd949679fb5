#pragma once
// The real message boxes, captioned with the application title.

#include "core/platform.h"

class MessageBoxes final : public Dialogs {
public:
    void showError(const QString &text) override;
    void showMessage(const QString &text) override;
};

/// Application title, font stand-ins, style: what the game and its tests set up alike.
void setUpApplication();
