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
</TS>
