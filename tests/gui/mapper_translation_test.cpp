// The mapper's texts in German: the compiled translations reach the forms, the widgets and
// the logic's string table, and a text without an entry shows its key; under a language
// without translations the logic's keys still read as English.
#include <QAbstractButton>
#include <QComboBox>
#include <QSpinBox>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QTest>
#include <QToolButton>

#include "gui/mappings_rig.h"
#include "ui_mappings/gx_mapping_menu_controller.h"

#include "foundation/notification_center.h"
#include "ui/device_view_controller.h"
#include "ui/grab_check_box.h"
#include "ui/key_input_field.h"
#include "ui/main_window.h"
#include "ui/output_view_controller.h"
#include "ui/qt_string_table.h"
#include "ui/segmented_control.h"
#include "ui/translations.h"
#include "ui_logic/key_names.h"

using namespace garvish;

// The tests share one installed translation and one string table, and Qt Test runs the slots in
// the order they are declared. The three German tests come first because the last test replaces
// the German translation with a French one and does not put it back. A new German test belongs
// above that one.
class MapperTranslationTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        translations_ = std::make_unique<Translations>(QLocale(QLocale::German, QLocale::Germany));
        // The call answers the table that was in place before, which is kept so that
        // cleanupTestCase can put it back. The logic's texts go through this table, while the
        // forms' texts come from the translation made just above.
        previous_ = setStringTable(std::make_shared<QtStringTable>());
    }
    void cleanupTestCase() {
        // The old table goes back before the translation is dropped, so the Qt table is no longer
        // the one in use when its texts go away.
        setStringTable(previous_);
        translations_.reset();
    }

    void theFormsAndWidgetsSpeakGerman() {
        NotificationCenter center;
        GXOutputViewController editor(center);
        // The ampersand marks the letter that works as the keyboard mnemonic, so it is part of the
        // translated text and is compared with it.
        QCOMPARE(editor.radioButton(0)->text(), QStringLiteral("&Nichts"));
        QCOMPARE(editor.mouseDirSelect()->segment(0)->text(), QStringLiteral("Links"));
        // The layer and the tap or hold, their sides' kinds and their names for screen readers.
        const auto tap = OutputEditor::Side::Tap, hold = OutputEditor::Side::Hold;
        // Each row pairs the text a widget shows with the German one expected. The item numbers
        // are positions in the side's popup of kinds, so a kind inserted before position 3 or 6
        // shifts these rows.
        const QString texts[][2] = {
            {editor.radioButton(OutputEditor::MappingWhileHeld)->text(),
             QString::fromUtf8("Zuordnung, &w\u00e4hrend gehalten")},
            {editor.radioButton(OutputEditor::TapOrHold)->text(), QStringLiteral("Tippen &oder Halten")},
            {editor.whileHeldPopup()->accessibleName(), QStringLiteral("Zuordnung, die beim Halten gilt")},
            {editor.sideKind(tap)->itemText(0), QStringLiteral("Nichts")},
            {editor.sideKind(hold)->itemText(6), QStringLiteral("Tastendruck")},
            {editor.sideKind(hold)->itemText(3), QString::fromUtf8("Zuordnung, w\u00e4hrend gehalten")},
            {editor.sideKind(tap)->accessibleName(), QStringLiteral("Art der Ausgabe beim Tippen")},
            {editor.sideKey(hold)->accessibleName(), QStringLiteral("Taste beim Halten")},
            {editor.sideDetail(hold)->accessibleName(), QStringLiteral("Auswahl der Ausgabe beim Halten")},
            {editor.holdTimeSpin()->accessibleName(), QStringLiteral("Zeit, bis ein Druck als Halten gilt")},
        };
        for (const auto& t : texts) QCOMPARE(t[0], t[1]);
        GXKeyInputField field;
        QCOMPARE(field.accessibleName(), QStringLiteral("Taste"));
        auto defaults = std::make_shared<MemoryUserDefaults>();
        GXDeviceViewController devices(defaults);
        GrabCheckBox grab(devices, defaults);
        QCOMPARE(grab.text(),
                 QStringLiteral("Diesen Controller beim Simulieren vor Spielen verbergen"));
        // The device list was made over empty defaults and nothing has been chosen in it, so the
        // tooltip is the one that asks for a controller to be selected.
        QCOMPARE(grab.toolTip(),
                 QString::fromUtf8("W\u00e4hlen Sie einen Controller in der Liste der Eingaben."));
    }

    void theLogicsTextsComeFromTheSameTable() {
        // Only the word is translated here; the arrow sign for the key stands in the name as it
        // is.
        QCOMPARE(QString::fromStdString(displayNameForKeyCode(56)),
                 QString::fromUtf8("Linke \u21E7"));
        // A code without a name of its own is shown in hexadecimal after the translated word: 128
        // is 0x80.
        QCOMPARE(QString::fromStdString(displayNameForKeyCode(128)), QStringLiteral("Taste 0x80"));
        QCOMPARE(QString::fromStdString(KeyInputFieldRules::warningToolTip()),
                 QStringLiteral("ungültiger Tastencode"));
        // Names that are not translated, and keys without an entry, stand as they are.
        QCOMPARE(QString::fromStdString(displayNameForKeyCode(0)), QStringLiteral("A"));
        QCOMPARE(QString::fromStdString(localizedString("no such text")),
                 QStringLiteral("no such text"));
    }

    void theMappingListItsMenusAndQtsOwnDialogsSpeakGerman() {
        test::MappingsRig rig({"One"});
        struct Text {
            const char* what;
            QString shown;
            QString german;
        };
        GXMappingsViewController& view = *rig.view;
        GXMainWindow window(rig.defaults, rig.center);
        // The rig starts with the default mapping and "One", so 16 more make 18. The menu lists 15
        // of them and counts the rest in one last item: 18 - 15 = 3.
        for (int i = 0; i < 16; ++i) rig.list.addMapping(std::make_shared<GXMapping>("More"));
        QMenu mappings;
        GXMappingMenuController section(&mappings, rig.center);
        // The section is made after the mappings were added and has heard none of those
        // announcements, so the list is handed to it directly.
        section.mappingsListDidChange(rig.list.mappings(), rig.list.currentMapping());
        // Nobody wrote this button's text in the program: it comes from Qt's own translations,
        // which have to be loaded beside the mapper's. The box is never shown.
        QMessageBox box(QMessageBox::Warning, QString(), QString(), QMessageBox::Cancel);
        // The menu holds nothing but the section, so its 15 mappings sit at positions 0 to 14 and
        // the overflow item at 15. The ampersand is taken out of the Cancel text because a
        // mnemonic may or may not be there.
        const Text texts[] = {
            {"add button", view.addMapping()->accessibleName(),
             QString::fromUtf8("Zuordnung hinzufügen")},
            {"add tooltip", view.addMapping()->toolTip(),
             QString::fromUtf8("Eine neue, leere Zuordnung hinzufügen")},
            {"move up", view.moveUp()->accessibleName(), QStringLiteral("Zuordnung nach oben")},
            {"list", view.mappingList()->accessibleName(),
             QStringLiteral("Liste der Zuordnungen")},
            {"import item", window.importMappingAction()->text(),
             QStringLiteral("Zuordnung &importieren...")},
            {"export item", window.exportMappingAction()->text(),
             QStringLiteral("Zuordnung &exportieren...")},
            {"overflow item", mappings.actions().value(15)->text(),
             QStringLiteral("3 weitere Zuordnungen...")},
            {"a new mapping", QString::fromStdString(GXMapping().name()),
             QStringLiteral("Unbenannt")},
            {"import error", QString::fromStdString(localizedFormat(
                                 "The mapping file \"%@\" cannot be imported:", "a.json")),
             QString::fromUtf8("Die Zuordnungsdatei \u201Ea.json\u201C kann nicht importiert "
                               "werden:")},
            {"Qt's own buttons", box.button(QMessageBox::Cancel)->text().remove(QLatin1Char('&')),
             QStringLiteral("Abbrechen")},
        };
        // The first member is passed as the failure message, since a plain check in a loop would
        // not say which row went wrong.
        for (const Text& t : texts) QVERIFY2(t.shown == t.german, t.what);
    }

    void theLogicsKeysHaveEnglishTextsUnderALanguageWithoutTranslations() {
        // German must still be in effect at this point, which shows that the English texts below
        // are due to the change of language.
        QCOMPARE(QString::fromStdString(localizedString("import and merge")),
                 QStringLiteral("Zusammenführen"));
        // The German translation is destroyed before the French one is made. A bare assignment
        // would build the new object first and have both alive for a moment.
        translations_.reset();
        translations_ = std::make_unique<Translations>(QLocale(QLocale::French, QLocale::France));
        QCOMPARE(QString::fromStdString(localizedString("import conflict prompt")),
                 QStringLiteral("A mapping with this name is already in the list."));
        // The placeholder is part of the key. The English sentence is looked up under the key with
        // "%@" still in it, and the argument is put into the sentence found.
        QCOMPARE(QString::fromStdString(localizedFormat("import conflict in %@", "Racing")),
                 QString::fromUtf8("Merge the imported bindings into \u201CRacing\u201D, or add "
                                   "the imported mapping as a new one?"));
        // Plain English texts have no entry and stand as they are.
        QCOMPARE(editorRadioText(), QStringLiteral("&Nothing"));
        // The menus' own keys read as English.
        test::MappingsRig rig;
        // This rig starts with the default mapping alone, so 17 more are needed to reach the same
        // 18 mappings and the same remainder of 3.
        for (int i = 0; i < 17; ++i) rig.list.addMapping(std::make_shared<GXMapping>("More"));
        QMenu mappings;
        GXMappingMenuController section(&mappings, rig.center);
        section.mappingsListDidChange(rig.list.mappings(), rig.list.currentMapping());
        QCOMPARE(mappings.actions().value(15)->text(), QStringLiteral("3 More Mappings..."));
    }

private:
    // Builds a fresh editor for each call, so the text is read under the translation installed now
    // and not under the one an earlier editor was made with.
    static QString editorRadioText() {
        NotificationCenter center;
        GXOutputViewController editor(center);
        return editor.radioButton(0)->text();
    }

    // Keeps the current language installed for as long as it lives; the last test exchanges it.
    std::unique_ptr<Translations> translations_;
    std::shared_ptr<const StringTable> previous_;
};

QTEST_MAIN(MapperTranslationTest)
#include "mapper_translation_test.moc"
