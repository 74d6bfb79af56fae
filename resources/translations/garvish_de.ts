<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>ControllerSettingsWindow</name>
    <message>
        <location filename="../forms/controller_settings_window.ui" line="6"/>
        <source>XBox One Controller settings</source>
        <translation>Einstellungen des XBox One Controllers</translation>
    </message>
    <message>
        <location filename="../forms/controller_settings_window.ui" line="10"/>
        <source>Controller picture</source>
        <translation>Bild des Controllers</translation>
    </message>
    <message>
        <location filename="../forms/controller_settings_window.ui" line="11"/>
        <source>The buttons and sticks held down on the controller right now</source>
        <translation>Die Tasten und Sticks, die gerade am Controller gedrückt sind</translation>
    </message>
    <message>
        <location filename="../forms/controller_settings_window.ui" line="17"/>
        <source>Status:</source>
        <translation>Status:</translation>
    </message>
    <message>
        <location filename="../forms/controller_settings_window.ui" line="23"/>
        <source>Connection status</source>
        <translation>Verbindungsstatus</translation>
    </message>
    <message>
        <location filename="../forms/controller_settings_window.ui" line="30"/>
        <source>Invert axes</source>
        <translation>Achsen umkehren</translation>
    </message>
    <message>
        <location filename="../forms/controller_settings_window.ui" line="31"/>
        <source>Left stick X</source>
        <translation>Linker Stick X</translation>
    </message>
    <message>
        <location filename="../forms/controller_settings_window.ui" line="31"/>
        <source>Invert left stick X</source>
        <translation>Linken Stick X umkehren</translation>
    </message>
    <message>
        <location filename="../forms/controller_settings_window.ui" line="31"/>
        <source>Left stick Y</source>
        <translation>Linker Stick Y</translation>
    </message>
    <message>
        <location filename="../forms/controller_settings_window.ui" line="31"/>
        <source>Invert left stick Y</source>
        <translation>Linken Stick Y umkehren</translation>
    </message>
    <message>
        <location filename="../forms/controller_settings_window.ui" line="31"/>
        <source>Right stick X</source>
        <translation>Rechter Stick X</translation>
    </message>
    <message>
        <location filename="../forms/controller_settings_window.ui" line="31"/>
        <source>Invert right stick X</source>
        <translation>Rechten Stick X umkehren</translation>
    </message>
    <message>
        <location filename="../forms/controller_settings_window.ui" line="31"/>
        <source>Right stick Y</source>
        <translation>Rechter Stick Y</translation>
    </message>
    <message>
        <location filename="../forms/controller_settings_window.ui" line="31"/>
        <source>Invert right stick Y</source>
        <translation>Rechten Stick Y umkehren</translation>
    </message>
    <message>
        <location filename="../forms/controller_settings_window.ui" line="36"/>
        <source>Controller of another maker</source>
        <translation>Controller eines anderen Herstellers</translation>
    </message>
    <message>
        <location filename="../forms/controller_settings_window.ui" line="38"/>
        <source>&amp;Vendor ID:</source>
        <translation>&amp;Hersteller-ID:</translation>
    </message>
    <message>
        <location filename="../forms/controller_settings_window.ui" line="39"/>
        <source>Vendor ID</source>
        <translation>Hersteller-ID</translation>
    </message>
    <message>
        <location filename="../forms/controller_settings_window.ui" line="40"/>
        <source>&amp;Product ID:</source>
        <translation>&amp;Produkt-ID:</translation>
    </message>
    <message>
        <location filename="../forms/controller_settings_window.ui" line="41"/>
        <source>Product ID</source>
        <translation>Produkt-ID</translation>
    </message>
    <message>
        <location filename="../forms/controller_settings_window.ui" line="44"/>
        <source>&amp;Set</source>
        <translation>Ü&amp;bernehmen</translation>
    </message>
    <message>
        <location filename="../forms/controller_settings_window.ui" line="44"/>
        <source>Set vendor and product ID</source>
        <translation>Hersteller- und Produkt-ID übernehmen</translation>
    </message>
    <message>
        <location filename="../forms/controller_settings_window.ui" line="44"/>
        <source>Store these identifiers and restart</source>
        <translation>Diese Kennungen speichern und neu starten</translation>
    </message>
    <message>
        <location filename="../forms/controller_settings_window.ui" line="45"/>
        <source>&amp;Reset</source>
        <translation>&amp;Zurücksetzen</translation>
    </message>
    <message>
        <location filename="../forms/controller_settings_window.ui" line="45"/>
        <source>Reset vendor and product ID</source>
        <translation>Hersteller- und Produkt-ID zurücksetzen</translation>
    </message>
    <message>
        <location filename="../forms/controller_settings_window.ui" line="45"/>
        <source>Go back to the XBox One Controller identifiers and restart</source>
        <translation>Zu den Kennungen des XBox One Controllers zurückkehren und neu starten</translation>
    </message>
    <message>
        <location filename="../forms/controller_settings_window.ui" line="47"/>
        <source>&amp;Help</source>
        <translation>H&amp;ilfe</translation>
    </message>
    <message>
        <location filename="../forms/controller_settings_window.ui" line="47"/>
        <source>Help on controllers of other makers</source>
        <translation>Hilfe zu Controllern anderer Hersteller</translation>
    </message>
    <message>
        <location filename="../forms/controller_settings_window.ui" line="55"/>
        <source>Application</source>
        <translation>Anwendung</translation>
    </message>
    <message>
        <location filename="../forms/controller_settings_window.ui" line="57"/>
        <source>Show in the &amp;tray</source>
        <translation>Im &amp;Systembereich anzeigen</translation>
    </message>
    <message>
        <location filename="../forms/controller_settings_window.ui" line="57"/>
        <source>Show in the tray</source>
        <translation>Im Systembereich anzeigen</translation>
    </message>
    <message>
        <location filename="../forms/controller_settings_window.ui" line="58"/>
        <source>&amp;Keep running in the tray without a window</source>
        <translation>Ohne Fenster im Systembereich &amp;weiterlaufen</translation>
    </message>
    <message>
        <location filename="../forms/controller_settings_window.ui" line="58"/>
        <source>Keep running in the tray without a window</source>
        <translation>Ohne Fenster im Systembereich weiterlaufen</translation>
    </message>
    <message>
        <location filename="../forms/controller_settings_window.ui" line="59"/>
        <source>&amp;Launch at login</source>
        <translation>Beim &amp;Anmelden starten</translation>
    </message>
    <message>
        <location filename="../forms/controller_settings_window.ui" line="59"/>
        <source>Launch at login</source>
        <translation>Beim Anmelden starten</translation>
    </message>
    <message>
        <location filename="../../src/controller_ui/controller_settings_window.cpp" line="75"/>
        <source>This desktop shows no system tray, so garvish cannot put an item there.</source>
        <translation>Diese Arbeitsumgebung hat keinen Systembereich, daher kann garvish dort nichts anzeigen.</translation>
    </message>
</context>
<context>
    <name>QtStatusItem</name>
    <message>
        <location filename="../../src/controller_ui/qt_panel_services.cpp" line="27"/>
        <source>Garvish tray menu</source>
        <translation>Garvish-Menü im Systembereich</translation>
    </message>
    <message>
        <location filename="../../src/controller_ui/qt_panel_services.cpp" line="32"/>
        <source>Settings...</source>
        <translation>Einstellungen...</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>&amp;Import Mapping...</source>
        <translation>Zuordnung &amp;importieren...</translation>
    </message>
    <message>
        <source>&amp;Export Mapping...</source>
        <translation>Zuordnung &amp;exportieren...</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Hilfe</translation>
    </message>
    <message>
        <source>&amp;About Garvish</source>
        <translation>&amp;Über Garvish</translation>
    </message>
    <message>
        <source>Garvish mapper</source>
        <translation>Garvish-Zuordnung</translation>
    </message>
    <message>
        <source>Mapping:</source>
        <translation>Zuordnung:</translation>
    </message>
    <message>
        <source>Mapping in effect</source>
        <translation>Aktive Zuordnung</translation>
    </message>
    <message>
        <source>The mapping in effect; click to choose or edit mappings</source>
        <translation>Die aktive Zuordnung; klicken, um Zuordnungen zu wählen oder zu bearbeiten</translation>
    </message>
    <message>
        <source>&amp;Simulate events</source>
        <translation>Ereignisse &amp;simulieren</translation>
    </message>
    <message>
        <source>Simulate events</source>
        <translation>Ereignisse simulieren</translation>
    </message>
    <message>
        <source>While on, game controller input drives keys and the mouse in other applications</source>
        <translation>Solange eingeschaltet, steuern Gamecontroller Tasten und Maus in anderen Anwendungen</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Datei</translation>
    </message>
    <message>
        <source>&amp;Mappings</source>
        <translation>&amp;Zuordnungen</translation>
    </message>
    <message>
        <source>&amp;View</source>
        <translation>&amp;Ansicht</translation>
    </message>
    <message>
        <source>&amp;Quit</source>
        <translation>&amp;Beenden</translation>
    </message>
    <message>
        <source>&amp;Simulate Events</source>
        <translation>Ereignisse &amp;simulieren</translation>
    </message>
    <message>
        <source>Show &amp;Pointer Marker</source>
        <translation>&amp;Zeigermarkierung anzeigen</translation>
    </message>
    <message>
        <source>&amp;Controller Settings...</source>
        <translation>&amp;Controller-Einstellungen...</translation>
    </message>
</context>
<context>
    <name>OutputView</name>
    <message>
        <source>Output editor</source>
        <translation>Ausgabe-Editor</translation>
    </message>
    <message>
        <source>Input being edited</source>
        <translation>Bearbeitete Eingabe</translation>
    </message>
    <message>
        <source>&amp;Nothing</source>
        <translation>&amp;Nichts</translation>
    </message>
    <message>
        <source>No output</source>
        <translation>Keine Ausgabe</translation>
    </message>
    <message>
        <source>&amp;Key press</source>
        <translation>&amp;Tastendruck</translation>
    </message>
    <message>
        <source>Key press</source>
        <translation>Tastendruck</translation>
    </message>
    <message>
        <source>Switch to &amp;mapping</source>
        <translation>Zu &amp;Zuordnung wechseln</translation>
    </message>
    <message>
        <source>Switch to mapping</source>
        <translation>Zu Zuordnung wechseln</translation>
    </message>
    <message>
        <source>Mapping to switch to</source>
        <translation>Zuordnung, zu der gewechselt wird</translation>
    </message>
    <message>
        <source>Mapping not in the list</source>
        <translation>Zuordnung nicht in der Liste</translation>
    </message>
    <message>
        <source>The mapping this input switches to is not in the list</source>
        <translation>Die Zuordnung, zu der diese Eingabe wechselt, ist nicht in der Liste</translation>
    </message>
    <message>
        <source>Mouse m&amp;ove</source>
        <translation>Maus&amp;bewegung</translation>
    </message>
    <message>
        <source>Mouse move</source>
        <translation>Mausbewegung</translation>
    </message>
    <message>
        <source>Pointer direction</source>
        <translation>Zeigerrichtung</translation>
    </message>
    <message>
        <source>Pointer speed</source>
        <translation>Zeigergeschwindigkeit</translation>
    </message>
    <message>
        <source>Mouse &amp;button</source>
        <translation>Maus&amp;taste</translation>
    </message>
    <message>
        <source>Mouse button</source>
        <translation>Maustaste</translation>
    </message>
    <message>
        <source>Mouse button to press</source>
        <translation>Zu drückende Maustaste</translation>
    </message>
    <message>
        <source>Mouse &amp;scroll</source>
        <translation>Maus&amp;rollen</translation>
    </message>
    <message>
        <source>Mouse scroll</source>
        <translation>Mausrollen</translation>
    </message>
    <message>
        <source>Scroll direction</source>
        <translation>Rollrichtung</translation>
    </message>
    <message>
        <source>Scroll speed</source>
        <translation>Rollgeschwindigkeit</translation>
    </message>
    <message>
        <source>Smoo&amp;th</source>
        <translation>&amp;Gleichmäßig</translation>
    </message>
    <message>
        <source>Smooth scrolling</source>
        <translation>Gleichmäßiges Rollen</translation>
    </message>
    <message>
        <source>Mapping &amp;while held</source>
        <translation>Zuordnung, &amp;während gehalten</translation>
    </message>
    <message>
        <source>Mapping while held</source>
        <translation>Zuordnung, während gehalten</translation>
    </message>
    <message>
        <source>While the input is held, another mapping is in effect</source>
        <translation>Solange die Eingabe gehalten wird, gilt eine andere Zuordnung</translation>
    </message>
    <message>
        <source>Mapping in effect while held</source>
        <translation>Zuordnung, die beim Halten gilt</translation>
    </message>
    <message>
        <source>Tap or ho&amp;ld</source>
        <translation>Tippen &amp;oder Halten</translation>
    </message>
    <message>
        <source>Tap or hold</source>
        <translation>Tippen oder Halten</translation>
    </message>
    <message>
        <source>A short press does one thing, a longer one another</source>
        <translation>Ein kurzer Druck tut das eine, ein längerer das andere</translation>
    </message>
    <message>
        <source>Hold &amp;after</source>
        <translation>Halten na&amp;ch</translation>
    </message>
    <message>
        <source>Time until a press is a hold</source>
        <translation>Zeit, bis ein Druck als Halten gilt</translation>
    </message>
    <message>
        <source> ms</source>
        <translation> ms</translation>
    </message>
    <message>
        <source>Ta&amp;p:</source>
        <translation>Ti&amp;ppen:</translation>
    </message>
    <message>
        <source>Tap output kind</source>
        <translation>Art der Ausgabe beim Tippen</translation>
    </message>
    <message>
        <source>Key for a tap</source>
        <translation>Taste beim Tippen</translation>
    </message>
    <message>
        <source>Tap output choice</source>
        <translation>Auswahl der Ausgabe beim Tippen</translation>
    </message>
    <message>
        <source>Hol&amp;d:</source>
        <translation>Ha&amp;lten:</translation>
    </message>
    <message>
        <source>Hold output kind</source>
        <translation>Art der Ausgabe beim Halten</translation>
    </message>
    <message>
        <source>Key for a hold</source>
        <translation>Taste beim Halten</translation>
    </message>
    <message>
        <source>Hold output choice</source>
        <translation>Auswahl der Ausgabe beim Halten</translation>
    </message>
</context>
<context>
    <name>garvish::GXOutputViewController</name>
    <message>
        <source>Mappings</source>
        <translation>Zuordnungen</translation>
    </message>
    <message>
        <source>Left</source>
        <translation>Links</translation>
    </message>
    <message>
        <source>Right</source>
        <translation>Rechts</translation>
    </message>
    <message>
        <source>Up</source>
        <translation>Hoch</translation>
    </message>
    <message>
        <source>Down</source>
        <translation>Runter</translation>
    </message>
    <message>
        <source>Middle</source>
        <translation>Mitte</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Zurück</translation>
    </message>
    <message>
        <source>Forward</source>
        <translation>Vor</translation>
    </message>
</context>
<context>
    <name>garvish::TapOrHoldSideView</name>
    <message>
        <source>Nothing</source>
        <translation>Nichts</translation>
    </message>
    <message>
        <source>Key press</source>
        <translation>Tastendruck</translation>
    </message>
    <message>
        <source>Mouse button</source>
        <translation>Maustaste</translation>
    </message>
    <message>
        <source>Switch to mapping</source>
        <translation>Zu Zuordnung wechseln</translation>
    </message>
    <message>
        <source>Mapping while held</source>
        <translation>Zuordnung, während gehalten</translation>
    </message>
    <message>
        <source>Mouse move</source>
        <translation>Mausbewegung</translation>
    </message>
    <message>
        <source>Mouse scroll</source>
        <translation>Mausrollen</translation>
    </message>
</context>
<context>
    <name>garvish::GXKeyInputField</name>
    <message>
        <source>Key</source>
        <translation>Taste</translation>
    </message>
    <message>
        <source>Click, then press the key to bind. Super-click to type a key code.</source>
        <translation>Klicken, dann die zuzuordnende Taste drücken. Super-Klick, um einen Tastencode einzugeben.</translation>
    </message>
    <message>
        <source>Key code</source>
        <translation>Tastencode</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>Warnung</translation>
    </message>
    <message>
        <source>Enter key code...</source>
        <translation>Tastencode eingeben...</translation>
    </message>
    <message>
        <source>Clear key</source>
        <translation>Taste entfernen</translation>
    </message>
</context>
<context>
    <name>garvish::GXDeviceViewController</name>
    <message>
        <source>No game controller is connected.</source>
        <translation>Kein Gamecontroller ist angeschlossen.</translation>
    </message>
    <message>
        <source>Game controllers are not being watched. Bring this window to the front or switch event simulation on.</source>
        <translation>Gamecontroller werden nicht beobachtet. Holen Sie dieses Fenster nach vorn oder schalten Sie die Ereignissimulation ein.</translation>
    </message>
    <message>
        <source>Inputs</source>
        <translation>Eingaben</translation>
    </message>
    <message>
        <source>Game controllers and their inputs. Press a button on a controller to select it.</source>
        <translation>Gamecontroller und ihre Eingaben. Drücken Sie eine Taste am Controller, um sie auszuwählen.</translation>
    </message>
    <message>
        <source>No game controller</source>
        <translation>Kein Gamecontroller</translation>
    </message>
    <message>
        <source>Not watching game controllers</source>
        <translation>Gamecontroller werden nicht beobachtet</translation>
    </message>
</context>
<context>
    <name>garvish::GXMainWindow</name>
    <message>
        <source>Show &amp;Pointer Marker (X11 Only)</source>
        <translation>&amp;Zeigermarkierung anzeigen (nur X11)</translation>
    </message>
    <message>
        <source>The pointer marker needs an X11 session: on Wayland no program may follow the pointer outside its own windows.</source>
        <translation>Die Zeigermarkierung braucht eine X11-Sitzung: Unter Wayland darf kein Programm dem Zeiger außerhalb seiner eigenen Fenster folgen.</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Hilfe</translation>
    </message>
    <message>
        <source>About Garvish</source>
        <translation>Über Garvish</translation>
    </message>
    <message>
        <source>Garvish %1

A driver for the wired Xbox One controller, and a mapper that turns game pads into keyboard and mouse input.

Garvish is free software: you can redistribute it and/or modify it under the terms of the GNU General Public License as published by the Free Software Foundation, either version 3 of the License, or (at your option) any later version. It comes with ABSOLUTELY NO WARRANTY.</source>
        <translation>Garvish %1

Ein Treiber für den kabelgebundenen Xbox-One-Controller und ein Zuordner, der Gamepads in Tastatur- und Mauseingaben umsetzt.

Garvish ist freie Software: Sie können sie unter den Bedingungen der GNU General Public License, wie von der Free Software Foundation veröffentlicht, weitergeben und/oder verändern, entweder gemäß Version 3 der Lizenz oder (nach Ihrer Wahl) jeder späteren Version. Sie wird OHNE JEDE GEWÄHRLEISTUNG bereitgestellt.</translation>
    </message>
    <message>
        <source>Mappings</source>
        <translation>Zuordnungen</translation>
    </message>
    <message>
        <source>File</source>
        <translation>Datei</translation>
    </message>
    <message>
        <source>View</source>
        <translation>Ansicht</translation>
    </message>
</context>
<context>
    <name>MainController</name>
    <message>
        <source>Garvish Keeps Running</source>
        <translation>Garvish läuft weiter</translation>
    </message>
    <message>
        <source>Keep Running</source>
        <translation>Weiter laufen lassen</translation>
    </message>
    <message>
        <source>Quit Garvish</source>
        <translation>Garvish beenden</translation>
    </message>
    <message>
        <source>Garvish goes on running without its window: the mapping in effect and event simulation stay as they are. This desktop shows no tray, so there is no tray item.</source>
        <translation>Garvish läuft ohne sein Fenster weiter: Die wirksame Zuordnung und die Ereignissimulation bleiben, wie sie sind. Diese Arbeitsumgebung zeigt keinen Infobereich, daher gibt es kein Symbol dort.</translation>
    </message>
    <message>
        <source>The window waits among the minimized windows. Starting Garvish again (from the applications menu, or by running garvish) also brings it back.</source>
        <translation>Das Fenster wartet bei den minimierten Fenstern. Auch ein erneuter Start von Garvish (aus dem Anwendungsmenü oder mit dem Befehl garvish) holt es zurück.</translation>
    </message>
    <message>
        <source>To get the window back, start Garvish again: from the applications menu, or by running garvish.</source>
        <translation>Um das Fenster zurückzuholen, starten Sie Garvish erneut: aus dem Anwendungsmenü oder mit dem Befehl garvish.</translation>
    </message>
    <message>
        <source>Controller Settings...</source>
        <translation>Controller-Einstellungen...</translation>
    </message>
    <message>
        <source>A mapping file is JSON text that holds the mapping&apos;s name and its bindings; this file is not, or it is damaged.</source>
        <translation>Eine Zuordnungsdatei ist JSON-Text mit dem Namen der Zuordnung und ihren Belegungen; diese Datei ist es nicht, oder sie ist beschädigt.</translation>
    </message>
    <message>
        <source>The mapping follows the application in front once you run: %1</source>
        <translation>Die Zuordnung folgt dem Programm im Vordergrund, sobald Sie dies ausführen: %1</translation>
    </message>
    <message>
        <source>Following the application in front</source>
        <translation>Dem Programm im Vordergrund folgen</translation>
    </message>
    <message>
        <source>Garvish</source>
        <translation>Garvish</translation>
    </message>
    <message>
        <source>Garvish: simulating events</source>
        <translation>Garvish: Ereignisse werden simuliert</translation>
    </message>
    <message>
        <source>Show Garvish</source>
        <translation>Garvish anzeigen</translation>
    </message>
    <message>
        <source>Simulate Events</source>
        <translation>Ereignisse simulieren</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Beenden</translation>
    </message>
</context>
<context>
    <name>Garvish</name>
    <message>
        <source>Untitled</source>
        <translation>Unbenannt</translation>
    </message>
    <message>
        <source>Unnamed device</source>
        <translation>Unbenanntes Gerät</translation>
    </message>
    <message>
        <source>The mapping file &quot;%@&quot; cannot be imported:</source>
        <translation>Die Zuordnungsdatei „%@“ kann nicht importiert werden:</translation>
    </message>
    <message>
        <source>invalid key code</source>
        <translation>ungültiger Tastencode</translation>
    </message>
    <message>
        <source>enter key code</source>
        <translation>Tastencode eingeben</translation>
    </message>
    <message>
        <source>import conflict prompt</source>
        <translation>Eine Zuordnung dieses Namens ist schon in der Liste.</translation>
    </message>
    <message>
        <source>import conflict in %@</source>
        <translation>Die importierten Belegungen in „%@“ übernehmen oder die importierte Zuordnung neu hinzufügen?</translation>
    </message>
    <message>
        <source>import and merge</source>
        <translation>Zusammenführen</translation>
    </message>
    <message>
        <source>cancel import</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>import new mapping</source>
        <translation>Neu hinzufügen</translation>
    </message>
    <message>
        <source>invalid mapping file</source>
        <translation>Die Datei ist keine gültige Zuordnungsdatei.</translation>
    </message>
    <message>
        <source>key 0x%x</source>
        <translation>Taste 0x%x</translation>
    </message>
    <message>
        <source>Right ⌘</source>
        <translation>Rechte ⌘</translation>
    </message>
    <message>
        <source>Left ⌘</source>
        <translation>Linke ⌘</translation>
    </message>
    <message>
        <source>Left ⇧</source>
        <translation>Linke ⇧</translation>
    </message>
    <message>
        <source>Left ⌥</source>
        <translation>Linke ⌥</translation>
    </message>
    <message>
        <source>Left ⌃</source>
        <translation>Linke ⌃</translation>
    </message>
    <message>
        <source>Right ⇧</source>
        <translation>Rechte ⇧</translation>
    </message>
    <message>
        <source>Right ⌥</source>
        <translation>Rechte ⌥</translation>
    </message>
    <message>
        <source>Right ⌃</source>
        <translation>Rechte ⌃</translation>
    </message>
    <message>
        <source>Key Pad .</source>
        <translation>Ziffernblock .</translation>
    </message>
    <message>
        <source>Key Pad *</source>
        <translation>Ziffernblock *</translation>
    </message>
    <message>
        <source>Key Pad +</source>
        <translation>Ziffernblock +</translation>
    </message>
    <message>
        <source>Key Pad /</source>
        <translation>Ziffernblock /</translation>
    </message>
    <message>
        <source>Key Pad -</source>
        <translation>Ziffernblock -</translation>
    </message>
    <message>
        <source>Key Pad =</source>
        <translation>Ziffernblock =</translation>
    </message>
    <message>
        <source>Key Pad 0</source>
        <translation>Ziffernblock 0</translation>
    </message>
    <message>
        <source>Key Pad 1</source>
        <translation>Ziffernblock 1</translation>
    </message>
    <message>
        <source>Key Pad 2</source>
        <translation>Ziffernblock 2</translation>
    </message>
    <message>
        <source>Key Pad 3</source>
        <translation>Ziffernblock 3</translation>
    </message>
    <message>
        <source>Key Pad 4</source>
        <translation>Ziffernblock 4</translation>
    </message>
    <message>
        <source>Key Pad 5</source>
        <translation>Ziffernblock 5</translation>
    </message>
    <message>
        <source>Key Pad 6</source>
        <translation>Ziffernblock 6</translation>
    </message>
    <message>
        <source>Key Pad 7</source>
        <translation>Ziffernblock 7</translation>
    </message>
    <message>
        <source>Key Pad 8</source>
        <translation>Ziffernblock 8</translation>
    </message>
    <message>
        <source>Key Pad 9</source>
        <translation>Ziffernblock 9</translation>
    </message>
    <message>
        <source>Key Pad ,</source>
        <translation>Ziffernblock ,</translation>
    </message>
    <message>
        <source>Menu</source>
        <translation>Menü</translation>
    </message>
    <message>
        <source>Insert</source>
        <translation>Einfügen</translation>
    </message>
</context>
<context>
    <name>garvish::MappingFileDialogs</name>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>Import Mapping</source>
        <translation>Zuordnung importieren</translation>
    </message>
    <message>
        <source>Export Mapping</source>
        <translation>Zuordnung exportieren</translation>
    </message>
    <message>
        <source>Mapping files (*.garvish *.json *.txt)</source>
        <translation>Zuordnungsdateien (*.garvish *.json *.txt)</translation>
    </message>
    <message>
        <source>Mapping files (*.garvish)</source>
        <translation>Zuordnungsdateien (*.garvish)</translation>
    </message>
</context>
<context>
    <name>garvish::ControllerSettingsWindow</name>
    <message>
        <source>This desktop shows no system tray, so garvish cannot put an item there.</source>
        <translation>Diese Arbeitsumgebung zeigt keinen Systemabschnitt der Kontrollleiste, daher kann garvish dort kein Symbol anzeigen.</translation>
    </message>
</context>
<context>
    <name>garvish::GXMappingMenuController</name>
    <message>
        <source>mapping overflow %1</source>
        <translation>%1 weitere Zuordnungen...</translation>
    </message>
    <message>
        <source>Disable</source>
        <translation>Ausschalten</translation>
    </message>
    <message>
        <source>Enable</source>
        <translation>Einschalten</translation>
    </message>
</context>
<context>
    <name>garvish::GXMappingTableModel</name>
    <message>
        <source>Mapping in effect</source>
        <translation>Aktive Zuordnung</translation>
    </message>
    <message>
        <source>Mapping</source>
        <translation>Zuordnung</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
</context>
<context>
    <name>garvish::GXMappingsViewController</name>
    <message>
        <source>Mapping in effect: %1</source>
        <translation>Aktive Zuordnung: %1</translation>
    </message>
    <message>
        <source>Mappings</source>
        <translation>Zuordnungen</translation>
    </message>
    <message>
        <source>Mapping list</source>
        <translation>Liste der Zuordnungen</translation>
    </message>
    <message>
        <source>Choose the mapping in effect; rename it in place, drag it to reorder or to a folder</source>
        <translation>Die aktive Zuordnung wählen; hier umbenennen, zum Umordnen oder in einen Ordner ziehen</translation>
    </message>
    <message>
        <source>Add mapping</source>
        <translation>Zuordnung hinzufügen</translation>
    </message>
    <message>
        <source>Add a new, empty mapping</source>
        <translation>Eine neue, leere Zuordnung hinzufügen</translation>
    </message>
    <message>
        <source>Remove mapping</source>
        <translation>Zuordnung entfernen</translation>
    </message>
    <message>
        <source>Remove the selected mapping</source>
        <translation>Die gewählte Zuordnung entfernen</translation>
    </message>
    <message>
        <source>Move mapping up</source>
        <translation>Zuordnung nach oben</translation>
    </message>
    <message>
        <source>Move the selected mapping one place up</source>
        <translation>Die gewählte Zuordnung eine Stelle nach oben schieben</translation>
    </message>
    <message>
        <source>Move mapping down</source>
        <translation>Zuordnung nach unten</translation>
    </message>
    <message>
        <source>Move the selected mapping one place down</source>
        <translation>Die gewählte Zuordnung eine Stelle nach unten schieben</translation>
    </message>
    <message>
        <source>Mapping</source>
        <translation>Zuordnung</translation>
    </message>
    <message>
        <source>The mapping in effect; opens the mapping list</source>
        <translation>Die aktive Zuordnung; öffnet die Liste der Zuordnungen</translation>
    </message>
</context>
<context>
    <name>garvish::GrabCheckBox</name>
    <message>
        <source>Hide this controller from games while simulating</source>
        <translation>Diesen Controller beim Simulieren vor Spielen verbergen</translation>
    </message>
    <message>
        <source>Select a controller in the list of inputs.</source>
        <translation>Wählen Sie einen Controller in der Liste der Eingaben.</translation>
    </message>
    <message>
        <source>While events are simulated, games do not see this controller&apos;s own input.</source>
        <translation>Während Ereignisse simuliert werden, sehen Spiele die eigenen Eingaben dieses Controllers nicht.</translation>
    </message>
    <message>
        <source>Not available for this controller: it is not read from an event node.</source>
        <translation>Für diesen Controller nicht verfügbar: Er wird nicht über einen Event-Knoten gelesen.</translation>
    </message>
</context>
</TS>
