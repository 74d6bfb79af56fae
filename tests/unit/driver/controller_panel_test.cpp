/*
 * Exercises the front end against recording doubles for the window, tray, alerts, login items and
 * application, checking what it stores, shows and launches. A test puts stored settings in place,
 * launches, and then either posts a notification, sends a controller packet or calls a front-end
 * action. Tray changes appear at once, while the window's connected and connecting texts wait for
 * a loop pass, so many tests advance the loop by 0 ms before looking. The rig owns the settings
 * and the recorders, so they outlive a front end that is reset and launched again. Settings read
 * at launch must therefore be stored before the launch call.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

#include "driver_test_rig.h"
#include "recording_panel.h"
#include "temp_dir.h"

namespace garvish::test {
namespace {

using ::testing::ElementsAre;

// A driver rig whose front end has the recording window services.
struct PanelRig : DriverRig {
    RecordingPanelServices panel;
    // The controller must exist before create() runs, because it is dereferenced there. The device
    // factory and the panel services both point back into this rig, so what the front end does
    // ends up in the rig's recorders. It can be called again on the same rig once frontEnd has
    // been reset, and the stored settings then carry over as they would between two runs.
    void launchWithPanel() {
        makeController();
        frontEnd =
            ZuzorozOderez::create(*controller, center, defaults,
                                  RecordingBrindleDevice::factory(gamepad), panel.services(loop));
        ASSERT_NE(frontEnd, nullptr);
    }
};

TEST(ControllerPanel, ASecondCreationYieldsNothingWhileTheFirstLives) {
    PanelRig rig;
    rig.launchWithPanel();
    auto second = ZuzorozOderez::create(*rig.controller, rig.center, rig.defaults, nullptr);
    // The refused call must also leave the first front end registered, both as the shared instance
    // and in the controller. A create() that registered itself before checking would fail the two
    // checks below.
    EXPECT_EQ(second, nullptr);
    EXPECT_EQ(sharedZuzorozOderez(), rig.frontEnd);
    EXPECT_EQ(rig.controller->frontEnd(), rig.frontEnd.get());
    // Once it is gone, the next one may be made.
    rig.frontEnd.reset();
    // The arguments are the same as in the refused call, null device factory included, so the one
    // difference is that the first front end is gone. This shows that the earlier null came from
    // the living instance and not from the arguments.
    auto third = ZuzorozOderez::create(*rig.controller, rig.center, rig.defaults, nullptr);
    EXPECT_NE(third, nullptr);
}

TEST(ControllerPanel, FirstStartSwitchesTheTrayItemOnAfterTheFirstRefresh) {
    PanelRig rig;
    rig.launchWithPanel();
    // Nothing was stored beforehand, so both values were written during creation, before any loop
    // pass. Only the tray item itself is left to the deferred refresh.
    EXPECT_TRUE(rig.defaults.boolForKey("firstStartDone"));
    EXPECT_TRUE(rig.defaults.boolForKey("menuBarMenu"));
    // The refresh runs on the loop's next pass, not during creation.
    EXPECT_EQ(rig.panel.statusBar.aliveCount(), 0);
    // Advancing by zero runs what is already due without letting time pass, which stands for one
    // pass of the loop.
    rig.loop.advance(std::chrono::milliseconds(0));
    EXPECT_EQ(rig.panel.statusBar.aliveCount(), 1);
    EXPECT_TRUE(rig.panel.view.checked[PanelCheckBox::MenuBarMenu]);
}

TEST(ControllerPanel, ALaterStartKeepsTheUsersTrayChoice) {
    PanelRig rig;
    // Both values go in before the launch, since creation is what looks at firstStartDone. With it
    // set, the stored false must survive instead of being switched to true as on a first start.
    rig.defaults.setObjectForKey("firstStartDone", true);
    rig.defaults.setObjectForKey("menuBarMenu", false);
    rig.launchWithPanel();
    rig.loop.advance(std::chrono::milliseconds(0));
    EXPECT_FALSE(rig.defaults.boolForKey("menuBarMenu"));
    EXPECT_EQ(rig.panel.statusBar.aliveCount(), 0);
    EXPECT_FALSE(rig.panel.view.checked[PanelCheckBox::MenuBarMenu]);
}

TEST(ControllerPanel, ConnectedAndConnectingShowOneLoopPassLaterNotConnectedAtOnce) {
    PanelRig rig;
    rig.launchWithPanel();
    rig.loop.advance(std::chrono::milliseconds(0));
    // The pass above is what creates the tray item. Without it the list would be empty and at(0)
    // would throw.
    auto& item = *rig.panel.statusBar.created.at(0);

    rig.center.post("deviceConnected");
    // The window still has its starting text, so neither the first refresh nor the notification
    // wrote to it. The tray item, by contrast, has already changed.
    EXPECT_EQ(rig.panel.view.statusText, "(initial)");
    EXPECT_EQ(item.image, StatusImage::Connected);
    EXPECT_EQ(item.toolTip, "XBox One Controller CONNECTED");
    EXPECT_EQ(item.firstTitle, "XBox One Controller CONNECTED");
    rig.loop.advance(std::chrono::milliseconds(0));
    EXPECT_EQ(rig.panel.view.statusText, "CONNECTED");

    rig.center.post("connecting");
    EXPECT_EQ(item.image, StatusImage::Connected);  // unchanged
    // Connecting changes the tool tip at once but keeps the previous picture, so after a connected
    // pad the image stays Connected.
    EXPECT_EQ(item.toolTip, "XBox One Controller CONNECTING");
    EXPECT_EQ(rig.panel.view.statusText, "CONNECTED");
    rig.loop.advance(std::chrono::milliseconds(0));
    EXPECT_EQ(rig.panel.view.statusText, "CONNECTING");

    // No loop pass follows this post: the removal text is written directly, unlike the two states
    // above.
    rig.center.post("deviceRemoved");
    EXPECT_EQ(rig.panel.view.statusText, "NOT CONNECTED");
    EXPECT_EQ(item.image, StatusImage::Disconnected);
    EXPECT_EQ(item.firstTitle, "XBox One Controller NOT CONNECTED");
}

TEST(ControllerPanel, EveryReportsConnectedAnnouncementSchedulesNoFurtherUpdate) {
    PanelRig rig;
    rig.launchWithPanel();
    rig.loop.advance(std::chrono::milliseconds(0));
    // Each input report says "connected": only a change needs the deferred update.
    for (int i = 0; i < 100; ++i) rig.center.post("deviceConnected");
    // A hundred identical posts leave one pending timer. A timer for each would pile up with the
    // rate of input reports.
    EXPECT_EQ(rig.loop.timerCount(), 1u);
    rig.loop.advance(std::chrono::milliseconds(0));
    EXPECT_EQ(rig.panel.view.statusText, "CONNECTED");
    rig.center.post("deviceConnected");
    // The window already shows CONNECTED and nothing is pending, so a repeated announcement must
    // not schedule anything.
    EXPECT_EQ(rig.loop.timerCount(), 0u);

    // The last request wins, as when every request is run in order.
    rig.center.post("connecting");
    rig.center.post("deviceConnected");
    rig.center.post("deviceConnected");
    rig.loop.advance(std::chrono::milliseconds(0));
    EXPECT_EQ(rig.panel.view.statusText, "CONNECTED");
    // The removal changes the text at once and must also count as a change of state. If the front
    // end still took "connected" as its last request, the next post would be dropped as a repeat
    // and the window would stay on NOT CONNECTED.
    rig.center.post("deviceRemoved");
    rig.center.post("deviceConnected");
    rig.loop.advance(std::chrono::milliseconds(0));
    EXPECT_EQ(rig.panel.view.statusText, "CONNECTED");
}

TEST(ControllerPanel, InversionActsOnTheVeryNextReportAndSurvivesARelaunch) {
    PanelRig rig;
    rig.launchWithPanel();
    rig.loop.advance(std::chrono::milliseconds(0));
    EXPECT_FALSE(rig.panel.view.checked[PanelCheckBox::InvertLeftY]);
    // 32767 is the largest 16-bit signed value, so a full push reads as 1.0. The same packet is
    // sent after each change of the setting, so that a different sign can come from the inversion
    // alone.
    rig.packet(withInt16(report(), 12, 32767));
    EXPECT_NEAR(rig.pad().pointerPosition(1).y, 1.0, 1e-6);

    // No loop pass comes between this call and the packet, so the inversion has to take effect
    // directly and not through a deferred refresh.
    rig.frontEnd->invertLeftY(1);
    rig.packet(withInt16(report(), 12, 32767));
    EXPECT_NEAR(rig.pad().pointerPosition(1).y, -1.0, 1e-6);
    EXPECT_TRUE(rig.defaults.boolForKey("invertLeftY"));

    // A new process reads the same settings.
    rig.frontEnd.reset();
    // A blank view makes sure that the check marks seen below were set by the second front end and
    // are not left over from the first.
    rig.panel.view = RecordingPanelView();
    rig.launchWithPanel();
    rig.loop.advance(std::chrono::milliseconds(0));
    EXPECT_TRUE(rig.panel.view.checked[PanelCheckBox::InvertLeftY]);
    EXPECT_FALSE(rig.panel.view.checked[PanelCheckBox::InvertLeftX]);
    rig.packet(withInt16(report(), 12, 32767));
    EXPECT_NEAR(rig.pad().pointerPosition(1).y, -1.0, 1e-6);

    // Any state but on (1) switches it off; mixed (2) included.
    rig.frontEnd->invertLeftY(2);
    EXPECT_FALSE(rig.defaults.boolForKey("invertLeftY"));
    // The factor is back at 1 as soon as the call returns, without waiting for a packet.
    EXPECT_EQ(rig.frontEnd->leftY, 1);
}

TEST(ControllerPanel, DefaultIdentifiersAreStoredAndShownAfterTheWindowLoads) {
    struct Case {
        const char* vendor;
        const char* product;
        const char* shownVendor;
        const char* shownProduct;
    };
    // The two identifiers are judged as a pair. A vendor that is missing, zero or not hexadecimal
    // brings back both defaults: "zz" with "0x1" becomes 0x045e and 0x02d1, although "0x1" could
    // be read by itself. The last row is a usable pair and stays as stored.
    for (const Case& c :
         {Case{nullptr, nullptr, "0x045e", "0x02d1"}, Case{"0x0", "0x02d1", "0x045e", "0x02d1"},
          Case{"zz", "0x1", "0x045e", "0x02d1"}, Case{"0x0e6f", "0x0139", "0x0e6f", "0x0139"}}) {
        PanelRig rig;
        if (c.vendor) rig.defaults.setObjectForKey("vendorID", c.vendor);
        if (c.product) rig.defaults.setObjectForKey("productID", c.product);
        rig.launchWithPanel();
        // The fields are filled when the window has loaded, so the test makes that call itself
        // after the launch. It also brings the window to the front once.
        rig.frontEnd->awakeFromNib();
        EXPECT_EQ(rig.panel.view.vendorField, c.shownVendor) << (c.vendor ? c.vendor : "none");
        EXPECT_EQ(rig.panel.view.productField, c.shownProduct);
        EXPECT_EQ(rig.defaults.stringForKey("vendorID"), c.shownVendor);
        EXPECT_EQ(rig.panel.view.broughtToFront, 1);
    }
}

TEST(ControllerPanel, Set3rdPartyRelaunchesAtOnceWhenNotConnected) {
    PanelRig rig;
    rig.launchWithPanel();
    rig.center.post("deviceRemoved");
    rig.panel.view.vendorField = "0x0e6f";
    rig.panel.view.productField = "not hex";
    // With no controller connected there is nothing to ask: the field texts are stored, one new
    // process is launched and this one ends.
    rig.frontEnd->set3rdParty();
    EXPECT_EQ(rig.defaults.stringForKey("vendorID"), "0x0e6f");
    EXPECT_EQ(rig.defaults.stringForKey("productID"), "not hex");  // stored as typed
    EXPECT_TRUE(rig.panel.alerts.shown.empty());
    EXPECT_EQ(rig.panel.application.launched.size(), 1u);
    EXPECT_EQ(rig.panel.application.terminated, 1);
}

TEST(ControllerPanel, Set3rdPartyAsksFirstWhileConnected) {
    // The answer is the index of the chosen button: 0 is "Continue", 1 is "Cancel", and -1 matches
    // neither, as when the alert is dismissed.
    for (int answer : {0, 1, -1}) {
        PanelRig rig;
        rig.launchWithPanel();
        rig.center.post("deviceConnected");
        rig.loop.advance(std::chrono::milliseconds(0));
        rig.panel.alerts.answer = answer;
        rig.panel.view.vendorField = "0x0e6f";
        rig.panel.view.productField = "0x0139";
        rig.frontEnd->set3rdParty();
        ASSERT_EQ(rig.panel.alerts.shown.size(), 1u);
        const Alert& alert = rig.panel.alerts.shown[0];
        EXPECT_EQ(alert.message, "Disconnect Controllers before continuing");
        EXPECT_EQ(alert.informativeText,
                  "Setting the Vendor ID and Product ID allows support for specific 3rd party "
                  "controllers");
        EXPECT_THAT(alert.buttons, ElementsAre("Continue", "Cancel"));
        // Stored whatever the answer; only "Continue" relaunches.
        EXPECT_EQ(rig.defaults.stringForKey("productID"), "0x0139");
        EXPECT_EQ(rig.panel.application.launched.size(), answer == 0 ? 1u : 0u) << answer;
        EXPECT_EQ(rig.panel.application.terminated, answer == 0 ? 1 : 0);
    }
}

TEST(ControllerPanel, Reset3rdPartyStoresTheDefaultsAndLeavesTheFields) {
    PanelRig rig;
    rig.defaults.setObjectForKey("vendorID", "0x0e6f");
    rig.launchWithPanel();
    rig.panel.view.vendorField = "typed";
    rig.frontEnd->reset3rdParty();
    EXPECT_EQ(rig.defaults.stringForKey("vendorID"), "0x045e");
    EXPECT_EQ(rig.defaults.stringForKey("productID"), "0x02d1");
    // The reset writes the settings and leaves the window alone, so the typed text is still there
    // when the program ends.
    EXPECT_EQ(rig.panel.view.vendorField, "typed");
    EXPECT_EQ(rig.panel.application.terminated, 1);
}

// The relaunch command, run by a real shell: the path and the arguments arrive as they
// were, whatever they hold, and nothing in them runs.
TEST(ControllerPanel, RelaunchCommandPassesPathAndArgumentsAsWords) {
    TempDir dir;
    // The folder name holds a space, double quotes and two forms of command substitution. If the
    // shell parsed the path as text, the name would break into words or "touch pwned" would run
    // and leave a file behind.
    const std::string folder = dir.path().string() + "/a b \"q\" $(touch pwned) `x`";
    std::filesystem::create_directories(folder);
    const std::string program = folder + "/echo args";
    const std::string out = dir.path().string() + "/out";
    {
        // The inner block closes the stream before the script is run. Until then its text may
        // still be buffered, and Linux refuses to execute a file that is open for writing.
        std::ofstream script(program);
        script << "#!/bin/sh\nfor a in \"$0\" \"$@\"; do printf '%s\\n' \"$a\"; done > \"$OUT\"\n";
    }
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    // The last argument, "--autostart", is expected to be left out of the command, so it is
    // missing from the words checked at the end.
    const std::vector<std::string> args{"--x", "$(id)", "it's", "--autostart"};
    auto argv = ZuzorozOderez::relaunchCommand(program, args);
    ASSERT_GE(argv.size(), 4u);
    EXPECT_EQ(argv[0], "/bin/sh");
    EXPECT_EQ(argv[1], "-c");
    // With "sh -c", the word after the script text becomes $0 and the rest become $@. The path and
    // the arguments are thus passed as data and are not part of the text the shell parses, while
    // the quotes keep each one a single word.
    EXPECT_EQ(argv[2], "sleep 2; exec \"$0\" \"$@\"");
    EXPECT_EQ(argv[3], program);
    // Run it without the wait.
    argv[2] = "exec \"$0\" \"$@\"";
    // The child leaves through execv or _exit. A plain exit would run the test program's exit
    // handlers and flush its copied output buffers a second time.
    pid_t pid = fork();
    if (pid == 0) {
        setenv("OUT", out.c_str(), 1);
        // The child works in the temporary folder, so a "touch pwned" that did run would leave its
        // file exactly where the last check looks.
        if (chdir(dir.path().c_str()) != 0) _exit(126);
        std::vector<char*> cargv;
        // The pointers refer to the strings in argv, which stay unchanged until execv. The list
        // must end with a null pointer.
        for (auto& a : argv) cargv.push_back(a.data());
        cargv.push_back(nullptr);
        execv("/bin/sh", cargv.data());
        _exit(127);
    }
    int status = 0;
    // Each exec keeps the process id, from the shell to the script, so this wait covers the script
    // too and the output file is complete before it is read.
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    std::ifstream in(out);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    EXPECT_THAT(lines, ElementsAre(program, "--x", "$(id)", "it's"));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "pwned"));
}

TEST(ControllerPanel, HelpAddressComesFromTheSettingOrTheInstalledDocs) {
    PanelRig rig;
    rig.launchWithPanel();
    rig.frontEnd->thirdPartyHelp();
    // The address is looked up at each call, so a setting stored after the launch counts for the
    // next one. The page name is appended to the stored base.
    rig.defaults.setObjectForKey("thirdPartyHelpURL", "https://example.org/garvish/");
    rig.frontEnd->thirdPartyHelp();
    EXPECT_THAT(rig.panel.application.opened,
                ElementsAre("file:///usr/share/doc/garvish/thirdParty.html",
                            "https://example.org/garvish/thirdParty.html"));
}

TEST(ControllerPanel, TrayItemAddedTwiceIsOneAndRemoveThenAddMakesAFreshOne) {
    PanelRig rig;
    rig.launchWithPanel();
    rig.frontEnd->addMenuBarMenu();
    rig.frontEnd->addMenuBarMenu();
    EXPECT_EQ(rig.panel.statusBar.created.size(), 1u);
    // It says what is known from the start.
    EXPECT_EQ(rig.panel.statusBar.created[0]->firstTitle, "XBox One Controller NOT CONNECTED");
    EXPECT_EQ(rig.panel.statusBar.created[0]->image, StatusImage::Disconnected);
    EXPECT_TRUE(rig.panel.statusBar.created[0]->hasImage);
    rig.frontEnd->removeMenuBarMenu();
    EXPECT_EQ(rig.panel.statusBar.aliveCount(), 0);
    // The state is tracked while there is no tray item, so the next item starts with the Connected
    // picture and needs no new notification.
    rig.center.post("deviceConnected");
    rig.frontEnd->addMenuBarMenu();
    // The created list keeps removed items as well, hence two entries here with one of them alive.
    EXPECT_EQ(rig.panel.statusBar.created.size(), 2u);
    EXPECT_EQ(rig.panel.statusBar.created[1]->image, StatusImage::Connected);
    EXPECT_EQ(rig.panel.statusBar.aliveCount(), 1);
    // "Settings..." brings the window to the front.
    rig.panel.statusBar.created.back()->settings();
    EXPECT_EQ(rig.panel.view.broughtToFront, 1);
}

TEST(ControllerPanel, TrayCheckBoxStoresTheChoice) {
    PanelRig rig;
    rig.launchWithPanel();
    rig.frontEnd->toggleMenuBarMenu(0);
    // The fallback passed here is true, so a false result can only come from a stored value and
    // not from a missing key.
    EXPECT_FALSE(rig.defaults.boolForKey("menuBarMenu", true));
    EXPECT_EQ(rig.frontEnd->statusItem(), nullptr);
    rig.frontEnd->toggleMenuBarMenu(1);
    EXPECT_TRUE(rig.defaults.boolForKey("menuBarMenu"));
    EXPECT_NE(rig.frontEnd->statusItem(), nullptr);
}

TEST(ControllerPanel, TrayOnlyOptionLocksTheTrayCheckBoxOnWithoutChangingTheStoredValue) {
    PanelRig rig;
    rig.defaults.setObjectForKey("firstStartDone", true);
    rig.defaults.setObjectForKey("menuBarMenu", false);
    rig.launchWithPanel();
    // The check box is shown on and locked, but that is display only: the stored false stays, and
    // no tray item is made against it.
    rig.frontEnd->hideDockIcon(1);
    EXPECT_TRUE(rig.panel.view.checked[PanelCheckBox::MenuBarMenu]);
    EXPECT_FALSE(rig.panel.view.enabled[PanelCheckBox::MenuBarMenu]);
    EXPECT_FALSE(rig.defaults.boolForKey("menuBarMenu", true));
    EXPECT_EQ(rig.panel.statusBar.aliveCount(), 0);
    rig.frontEnd->hideDockIcon(0);
    EXPECT_TRUE(rig.panel.view.enabled[PanelCheckBox::MenuBarMenu]);
}

TEST(ControllerPanel, TrayOnlyOptionWithNothingStoredShowsTheItem) {
    PanelRig rig;
    // Marking the first start as done keeps the launch from storing a tray choice, so the key is
    // really absent when the option is switched on. Unlike a stored false, an absent choice
    // becomes true and the item appears at once.
    rig.defaults.setObjectForKey("firstStartDone", true);
    rig.launchWithPanel();
    rig.frontEnd->hideDockIcon(1);
    EXPECT_TRUE(rig.defaults.boolForKey("menuBarMenu"));
    EXPECT_EQ(rig.panel.statusBar.aliveCount(), 1);
}

TEST(ControllerPanel, LaunchAtLoginCheckBoxFollowsTheLoginItems) {
    PanelRig rig;
    rig.launchWithPanel();
    rig.frontEnd->toggleStartAtLogin(1);
    // This call reads the login items again and sets the check box from them, so the box shows
    // their real state.
    rig.frontEnd->updateButtonState();
    EXPECT_TRUE(rig.panel.view.checked[PanelCheckBox::LoginItems]);
    rig.frontEnd->toggleStartAtLogin(0);
    rig.frontEnd->updateButtonState();
    EXPECT_FALSE(rig.panel.view.checked[PanelCheckBox::LoginItems]);
    EXPECT_EQ(rig.panel.loginItems.toggles, 2);
}

TEST(ControllerPanel, ALaunchAtLoginThatCannotBeWrittenIsToldAndNotShownOn) {
    PanelRig rig;
    rig.launchWithPanel();
    rig.panel.loginItems.failure =
        posixError(EROFS, "cannot create a file in /home/u/.config/autostart");
    // The check box went on with the click; the front end puts it back.
    rig.panel.view.checked[PanelCheckBox::LoginItems] = true;
    rig.frontEnd->toggleStartAtLogin(1);
    EXPECT_FALSE(rig.panel.view.checked[PanelCheckBox::LoginItems]);
    ASSERT_EQ(rig.panel.alerts.shown.size(), 1u);
    EXPECT_NE(rig.panel.alerts.shown[0].informativeText.find("/home/u/.config/autostart"),
              std::string::npos);
    // Once it can be written, the same click works and nothing more is said.
    rig.panel.loginItems.failure.reset();
    rig.frontEnd->toggleStartAtLogin(1);
    // The box was off after the failure and no refresh was asked for, so the successful toggle
    // itself must have set it.
    EXPECT_TRUE(rig.panel.view.checked[PanelCheckBox::LoginItems]);
    EXPECT_EQ(rig.panel.alerts.shown.size(), 1u);
}

TEST(ControllerPanel, EveryReportThatChangesThePadMarksThePicturesChanged) {
    PanelRig rig;
    rig.launchWithPanel();
    rig.packet(report({0x10}));
    EXPECT_FALSE(rig.frontEnd->aButton.hidden);
    EXPECT_GE(rig.panel.view.pictureChanges, 1);
    // The exact number of change marks per report is left open; what matters is that pressing and
    // releasing each add at least one.
    const int before = rig.panel.view.pictureChanges;
    rig.packet(report({0x00}));
    EXPECT_TRUE(rig.frontEnd->aButton.hidden);
    EXPECT_GT(rig.panel.view.pictureChanges, before);
}

}  // namespace
}  // namespace garvish::test
