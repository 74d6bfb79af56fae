#pragma once

#include <QObject>
#include <QStringList>

#include "ui_logic/output_editor.h"

class QComboBox;

namespace garvish {

class GXKeyInputField;

// The widgets of one side of a tap or hold: the kind chooser, the key field for a key press
// and the pop-up of the other kinds' detail. Forwards the user's acts to the output editor
// and redraws from the side's state.
class TapOrHoldSideView final : public QObject {
    Q_OBJECT
public:
    // The texts of the segments each kind's detail offers, in the editor's segment order.
    struct DetailTexts {
        QStringList mouseButtons, moveDirections, scrollDirections;
    };

    TapOrHoldSideView(std::shared_ptr<OutputEditor> editor, OutputEditor::Side side,
                      QComboBox* kind, GXKeyInputField* key, QComboBox* detail,
                      DetailTexts texts, QObject* parent);

    void refresh();
    QWidget* widgetFor(OutputEditorControl control) const;
    // The side's control for a widget of the window; None for the others.
    OutputEditorControl controlFor(QWidget* widget) const;

signals:
    // The user acted: the editor's state changed.
    void acted();

private:
    QStringList detailTitles() const;

    std::shared_ptr<OutputEditor> editor_;
    OutputEditor::Side side_;
    QComboBox* kind_;
    GXKeyInputField* key_;
    QComboBox* detail_;
    DetailTexts texts_;
};

// Shows the titles (rebuilding the items only when they changed) and the selection (-1:
// none, with the placeholder shown).
void showChoice(QComboBox* box, const QStringList& titles, int selected,
                const QString& placeholder = {});
QStringList titlesOf(const MappingChoice& choice);

}  // namespace garvish
