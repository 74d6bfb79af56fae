/*
 * Keeps the full text apart from the text that Qt paints, which carries the line breaks for the
 * current width. wrapped() does the breaking from the full text each time, so old breaks do not
 * pile up. The height for a width and the resize handler both go through it, so the height asked
 * for matches the lines shown.
 */
#include "ui/wrapping_check_box.h"

#include <QResizeEvent>
#include <QStyle>
#include <QStyleOptionButton>

namespace garvish {

WrappingCheckBox::WrappingCheckBox(const QString& text, QWidget* parent) : QCheckBox(parent) {
    // A check box is never narrower than its text on one line; this one may be.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred, QSizePolicy::CheckBox);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setFullText(text);
}

void WrappingCheckBox::setFullText(const QString& text) {
    fullText_ = text;
    setAccessibleName(QString(text).remove(QLatin1Char('&')));
    // Until it is laid out, the box has no width of its own to break the text at.
    setText(isVisible() ? wrapped(width()) : fullText_);
    updateGeometry();
}

int WrappingCheckBox::indicatorWidth() const {
    QStyleOptionButton option;
    initStyleOption(&option);
    return style()->pixelMetric(QStyle::PM_IndicatorWidth, &option, this) +
           style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, &option, this) + 4;
}

QString WrappingCheckBox::wrapped(int width) const {
    const QFontMetrics metrics = fontMetrics();
    const int room = width - indicatorWidth();
    // With no room at all, as with a text that fits, the text stays unbroken.
    if (room <= 0 || metrics.horizontalAdvance(fullText_) <= room) return fullText_;
    QStringList lines;
    QString line;
    for (const QString& word : fullText_.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString longer = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
        // With a room of 100, spaces of 5 and words of 60, 30 and 40, the first two make 95 and
        // share a line; the third would make 140 and starts the next. An empty line takes a word
        // of any width, so a word is not split.
        if (!line.isEmpty() && metrics.horizontalAdvance(longer) > room) {
            lines << line;
            line = word;
        } else {
            line = longer;
        }
    }
    if (!line.isEmpty()) lines << line;
    return lines.join(QLatin1Char('\n'));
}

QSize WrappingCheckBox::minimumSizeHint() const {
    const QFontMetrics metrics = fontMetrics();
    int widest = 0;
    for (const QString& word : fullText_.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        widest = std::max(widest, metrics.horizontalAdvance(word));
    // At this width the room in wrapped() is exactly the widest word, so no word sticks out.
    const int width = widest + indicatorWidth();
    return {width, heightForWidth(width)};
}

int WrappingCheckBox::heightForWidth(int width) const {
    const int lines = int(wrapped(width).count(QLatin1Char('\n'))) + 1;
    QStyleOptionButton option;
    initStyleOption(&option);
    // Only the height of the result is used, so the width of 1 is a filler; two breaks in the text
    // count as three lines.
    const QSize text(1, lines * fontMetrics().lineSpacing());
    return style()->sizeFromContents(QStyle::CT_CheckBox, &option, text, this).height();
}

void WrappingCheckBox::resizeEvent(QResizeEvent* event) {
    const QString lines = wrapped(event->size().width());
    // The text is set only when the breaks moved, as each new text asks for a new layout, which
    // may resize the box again.
    if (lines != text()) {
        setText(lines);
        updateGeometry();
    }
    QCheckBox::resizeEvent(event);
}

}  // namespace garvish
