#pragma once

#include <QColor>
#include <QtGlobal>

namespace ui {

// Colours as the program writes them: a 32-bit value &HBBGGRR (blue in the high byte,
// red in the low byte), or a system colour &H800000nn whose low byte names a colour of
// the desktop scheme (button face, window background, highlight, ...).
namespace vbcolor {
inline constexpr qint32 kScrollBar = static_cast<qint32>(0x80000000u);
inline constexpr qint32 kDesktop = static_cast<qint32>(0x80000001u);
inline constexpr qint32 kActiveTitleBar = static_cast<qint32>(0x80000002u);
inline constexpr qint32 kInactiveTitleBar = static_cast<qint32>(0x80000003u);
inline constexpr qint32 kMenuBar = static_cast<qint32>(0x80000004u);
inline constexpr qint32 kWindowBackground = static_cast<qint32>(0x80000005u);
inline constexpr qint32 kWindowFrame = static_cast<qint32>(0x80000006u);
inline constexpr qint32 kMenuText = static_cast<qint32>(0x80000007u);
inline constexpr qint32 kWindowText = static_cast<qint32>(0x80000008u);
inline constexpr qint32 kTitleBarText = static_cast<qint32>(0x80000009u);
inline constexpr qint32 kActiveBorder = static_cast<qint32>(0x8000000Au);
inline constexpr qint32 kInactiveBorder = static_cast<qint32>(0x8000000Bu);
inline constexpr qint32 kApplicationWorkspace = static_cast<qint32>(0x8000000Cu);
inline constexpr qint32 kHighlight = static_cast<qint32>(0x8000000Du);
inline constexpr qint32 kHighlightText = static_cast<qint32>(0x8000000Eu);
inline constexpr qint32 kButtonFace = static_cast<qint32>(0x8000000Fu);
inline constexpr qint32 kButtonShadow = static_cast<qint32>(0x80000010u);
inline constexpr qint32 kGrayText = static_cast<qint32>(0x80000011u);
inline constexpr qint32 kButtonText = static_cast<qint32>(0x80000012u);
inline constexpr qint32 kInactiveCaptionText = static_cast<qint32>(0x80000013u);
inline constexpr qint32 k3DHighlight = static_cast<qint32>(0x80000014u);
inline constexpr qint32 k3DDKShadow = static_cast<qint32>(0x80000015u);
inline constexpr qint32 k3DLight = static_cast<qint32>(0x80000016u);
inline constexpr qint32 kInfoText = static_cast<qint32>(0x80000017u);
inline constexpr qint32 kInfoBackground = static_cast<qint32>(0x80000018u);
}  // namespace vbcolor

// True for a system colour (the high bit set, so the value is negative as a Long).
inline bool isSystemColor(qint32 value) {
    return value < 0;
}

// The colour that a &HBBGGRR value or a system colour stands for; system colours are
// taken from the application's palette.
QColor colorFromVb(qint32 value);

// The &HBBGGRR value of a colour (alpha ignored).
qint32 vbFromColor(const QColor& color);

}  // namespace ui
