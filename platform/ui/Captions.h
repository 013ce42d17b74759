#pragma once
// Captions as the windows show them: every character as written, and room for all of it.
//
// Qt takes a single "&" in the caption of a button, a check box or a frame as the mark of an
// access key: it draws no "&" and underlines the next character. The programs give access keys
// only in their menus ("File(&F)"); every other caption shows its "&" as it is written.
//
// The windows were designed for fonts narrower than the ones this platform draws with. A
// button placed at its designed size gets wider where its caption needs it, never narrower.

#include <QString>

class QPushButton;

namespace platform {

// The caption with each "&" doubled, so that it shows as one "&" and marks no access key.
QString literalCaption(const QString &caption);

// The width the button needs to show its caption whole: the text in the button's font plus the
// margin and the frame its style draws around it.
int captionWidth(const QPushButton &button);

} // namespace platform
