#include "CaptionFits.h"

#include <QFontMetrics>
#include <QStyle>
#include <QStyleOptionButton>

bool CaptionFits(const QAbstractButton& AButton) {
    QStyleOptionButton option;
    option.initFrom(&AButton);
    option.text = AButton.text();
    const QRect room = AButton.style()->subElementRect(QStyle::SE_CheckBoxContents, &option, &AButton);
    QFont font = AButton.font();
#ifdef Q_OS_WIN
    // Windows fits Tahoma's small sizes to whole pixels with the face's own hinting. Wine's copy of the face carries
    // none, and the automatic hinting put in its place widens it ("Mostrar a senha" at 8 pt: 85 pixels, against the
    // 78 of the face's own widths and of the bitmaps it carries for that size): measured as drawn unhinted.
    font.setHintingPreference(QFont::PreferNoHinting);
#endif
    return QFontMetrics(font).horizontalAdvance(AButton.text()) <= room.width();
}
