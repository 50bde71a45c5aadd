#include <gtest/gtest.h>

#include "controller_fixture.h"

namespace tidewick {
namespace {

using Log = fake::Log;

// Which navigations stay, leave or are cancelled is the navigation rule's table (NavigationRuleTest); here the
// controller applies its answer, with the service address it was given.
TEST_F(ControllerTest, LeavingLinksGoToTheBrowserBeforeTheCancel) {
  launch();
  EXPECT_FALSE(controller->decidePolicyForNavigation("https://example.com/a", TargetFrame::Main));
  EXPECT_EQ(platform.log, Log{"desktop.open https://example.com/a"});
  platform.log.clear();
  EXPECT_TRUE(controller->decidePolicyForNavigation("http://127.0.0.1:8731/chat", TargetFrame::Main));
  EXPECT_TRUE(platform.log.empty()) << "the configured service stays in the view";
}

TEST_F(ControllerTest, TheBrowserGetsALinkAsItWasJudged) {
  launch();
  EXPECT_FALSE(controller->decidePolicyForNavigation(" https:\t//exam\nple.com/a\r ", TargetFrame::Main));
  controller->createWebView("\x01ht\ttps://example.com/b");
  const Log expected = {"desktop.open https://example.com/a", "desktop.open https://example.com/b"};
  EXPECT_EQ(platform.log, expected);
}

// Which URLs go out is the pop-up rule's table (PopupRuleTest).
TEST_F(ControllerTest, NewWindowRequestsNeverMakeAWindow) {
  launch();
  controller->createWebView("http://127.0.0.1:8731/help");  // even the service's own pages
  controller->createWebView("file:///home/user/secret.txt");
  controller->createWebView("steam://run/1");
  controller->createWebView("mailto:a@example.com");
  EXPECT_EQ(platform.log, (Log{"desktop.open http://127.0.0.1:8731/help", "desktop.open mailto:a@example.com"}));
}

// A mail link followed in the main frame reaches the mail program; another program's scheme reaches nobody.
TEST_F(ControllerTest, OnlyMailLinksOfOtherSchemesLeaveTheMainFrame) {
  launch();
  EXPECT_FALSE(controller->decidePolicyForNavigation("mailto:a@example.com", TargetFrame::Main));
  EXPECT_FALSE(controller->decidePolicyForNavigation("vscode://file/etc/passwd", TargetFrame::Main));
  EXPECT_FALSE(controller->decidePolicyForNavigation("file:///etc/passwd", TargetFrame::Main));
  EXPECT_EQ(platform.log, Log{"desktop.open mailto:a@example.com"});
}

// A join link a page opens in a new window is loaded in the window, as the desktop would have handed it back; an
// invalid one does nothing.
TEST_F(ControllerTest, JoinLinksOfPagesOpenTheJoinPage) {
  launch();
  window().hide();
  platform.log.clear();
  controller->createWebView("tidewick://join/ABCDEFGHIJ");
  controller->createWebView("tidewick://join/SHORT");
  const Log expected = {"web.load http://127.0.0.1:8731/join/ABCDEFGHIJ", "window.present 0"};
  EXPECT_EQ(platform.log, expected);
}

// The page on top decides: the controller asks the view for it at the moment of the request. Which kinds go to
// which pages is the permission rule's table (PermissionRuleTest).
TEST_F(ControllerTest, PermissionsFollowThePageOnTop) {
  launch();
  web().pageUrl = "http://127.0.0.1:8731/call";
  EXPECT_TRUE(controller->decidePermission(PermissionKind::CameraOrMicrophone));
  EXPECT_FALSE(controller->decidePermission(PermissionKind::PointerLock));
  web().pageUrl = "http://localhost:8731/call";
  EXPECT_FALSE(controller->decidePermission(PermissionKind::CameraOrMicrophone));
  EXPECT_TRUE(platform.log.empty()) << "never a dialog";
}

// Pasted images, dropped files and the page's clipboard reads follow the page on top at the moment (the rules'
// table is PageTransfersTest); the clipboard also the frames' origins the view reports.
TEST_F(ControllerTest, TransfersAndClipboardReadsFollowThePageOnTop) {
  launch();
  web().pageUrl = "http://127.0.0.1:8731/chat";
  EXPECT_TRUE(controller->decidePageTransfer());
  EXPECT_TRUE(controller->decideClipboardRead({"http://127.0.0.1:8731"}));
  EXPECT_FALSE(controller->decideClipboardRead({"http://127.0.0.1:8731", "http://localhost:8731"}));
  EXPECT_FALSE(controller->decideClipboardRead({}));
  web().pageUrl = "http://localhost:8731/chat";
  EXPECT_FALSE(controller->decidePageTransfer());
  EXPECT_FALSE(controller->decideClipboardRead({"http://127.0.0.1:8731"}));
  EXPECT_TRUE(platform.log.empty()) << "never a dialog";
}

// Notifications go to service pages only, and the service's origins have them from the start; choosing one of them
// brings the window forward.
TEST_F(ControllerTest, NotificationsAreTheServicesAndBringTheWindowBack) {
  launch();
  web().pageUrl = "http://127.0.0.1:8731/chat";
  EXPECT_TRUE(controller->decidePermission(PermissionKind::Notifications));
  web().pageUrl = "http://localhost:8731/chat";
  EXPECT_FALSE(controller->decidePermission(PermissionKind::Notifications));
  // The list is asked for while a localhost page is on top, and it still names the service's
  // origins: unlike the decision above, it does not depend on the page.
  EXPECT_EQ(controller->notificationOrigins(),
            (std::vector<std::string>{"http://127.0.0.1:8731", "https://tidewick.app", "https://app.tidewick.app"}));
  controller->windowShouldClose();
  // Clearing here leaves out whatever the close request recorded, so the log holds the effect of
  // the click alone.
  platform.log.clear();
  controller->notificationClicked();
  EXPECT_EQ(platform.log, Log{"window.present 0"});
  EXPECT_TRUE(window().visible);
}

// Which downloads ask is the download rule's table (DownloadRuleTest); here the page on top at the moment and the
// frame the download started in count.
TEST_F(ControllerTest, DownloadsOfTheServiceAskWhereOthersAreRefused) {
  launch();
  web().pageUrl = "http://127.0.0.1:8731/files";
  EXPECT_TRUE(controller->decideDownload("http://127.0.0.1:8731/export.csv", TargetFrame::None));
  EXPECT_FALSE(controller->decideDownload("http://localhost:8731/export.csv", TargetFrame::Sub))
      << "another host's frame";
  EXPECT_TRUE(controller->decideDownload("http://localhost:8731/export.csv", TargetFrame::Main))
      << "the service page's file on its storage host";
  web().pageUrl = "about:blank";
  EXPECT_FALSE(controller->decideDownload("http://127.0.0.1:8731/export.csv", TargetFrame::Main))
      << "no service page on top";
  EXPECT_TRUE(platform.log.empty()) << "deciding opens nothing";

  std::vector<std::optional<std::string>> answers;
  controller->chooseDownloadDestination("export.csv", [&](auto path) { answers.push_back(path); });
  controller->chooseDownloadDestination("", [&](auto path) { answers.push_back(path); });
  EXPECT_EQ(platform.log, (Log{"dialog.save export.csv", "dialog.save "}));
  EXPECT_TRUE(answers.empty()) << "modeless: nothing answered yet";
  platform.dialogs.saveChoices[1](std::nullopt);
  platform.dialogs.saveChoices[0](std::string("/home/u/export.csv"));
  EXPECT_EQ(answers, (std::vector<std::optional<std::string>>{std::nullopt, "/home/u/export.csv"}));
}

// The first page fails as the program starts: the network watch, started then, tells the page what to say. Which
// failure says what is the failure page's table (FailurePageTest); here the controller shows it for the address
// that failed, writes no snapshot of it, tells the user nothing else, and reloads it when the network returns.
TEST(ControllerFailurePageTest, AFailedFirstPageShowsWhatFailedUntilTheNetworkReturns) {
  struct Row {
    const char* name;
    bool networkAtStart;
    std::optional<std::string> failingUrl;
    std::string heading;
    std::string shownFor;
  };
  const std::string join = std::string(kHome) + "join/abcdefghij";
  const Row rows[] = {
      {"no network", false, kHome, "No network", kHome},
      {"a network, and the service refuses", true, kHome, "Tidewick cannot reach 127.0.0.1", kHome},
      {"the join page the program started with", true, join, "Tidewick cannot reach 127.0.0.1", join},
      {"no address from the view: HOME", false, std::nullopt, "No network", kHome},
  };
  for (const auto& [name, networkAtStart, failingUrl, heading, shownFor] : rows) {
    ControllerOnFakePlatform run;
    fake::FakePlatform& platform = run.platform;
    platform.desktop.networkAtStart = networkAtStart;
    run.makeController("/tmp/snapshot.png");
    run.controller->applicationDidFinishLaunching();
    platform.log.clear();
    run.controller->didFailNavigation({LoadFailureCause::ConnectionRefused, true, failingUrl});
    EXPECT_EQ(run.countInLog("web.failurePage " + shownFor), 1u) << name;
    ASSERT_EQ(run.web().failurePages.size(), 1u) << name;
    EXPECT_NE(run.web().failurePages[0].find("<h1 dir=\"auto\">" + heading + "</h1>"), std::string::npos) << name;
    EXPECT_EQ(run.web().currentUrl(), shownFor) << name << ": the page's address stays the one that failed";
    EXPECT_EQ(run.countPrefixInLog("dialog."), 0u) << name;
    EXPECT_EQ(run.countPrefixInLog("desktop.notify"), 0u) << name;
    platform.mainQueue.advance(10000);
    EXPECT_EQ(run.countPrefixInLog("web.snapshot"), 0u) << name << ": the failure page is no page of the service";

    platform.log.clear();
    SystemDelegate& system = *platform.desktop.systemDelegate;
    if (networkAtStart) system.networkAvailabilityChanged(false);
    system.networkAvailabilityChanged(true);
    EXPECT_EQ(run.countInLog("web.reload"), 1u) << name << ": the network's return loads the page again";
    run.controller->didFinishNavigation();
    platform.mainQueue.advance(3000);
    EXPECT_EQ(run.countPrefixInLog("web.snapshot"), 1u) << name << ": the service's page counts again";
  }
}

// The failure page keeps the failed service address as the view's, yet nothing that asks whose page is on top takes
// it for the service's: no task is typed into it, no device or download is granted, until a load that counts.
TEST_F(ControllerTest, TheFailurePageIsNoPageOfTheService) {
  launch();
  controller->didFailNavigation({LoadFailureCause::ConnectionRefused, true, std::string(kHome) + "call"});
  EXPECT_EQ(web().currentUrl(), std::string(kHome) + "call");
  const Task task{"1", "Plan", std::nullopt, std::nullopt, std::nullopt};
  controller->goTask(task);
  EXPECT_EQ(countInLog("web.script"), 0u);
  EXPECT_FALSE(controller->decidePermission(PermissionKind::CameraOrMicrophone));
  EXPECT_FALSE(controller->decideDownload(std::string(kHome) + "export.csv", TargetFrame::Main));
  EXPECT_FALSE(controller->decidePageTransfer()) << "no pasted image or dropped file for the failure page";
  EXPECT_FALSE(controller->decideClipboardRead({}));

  controller->didFinishNavigation();
  controller->goTask(task);
  EXPECT_EQ(countInLog("web.script"), 1u) << "the service's page loaded in its place";
  EXPECT_TRUE(controller->decidePermission(PermissionKind::CameraOrMicrophone));
  EXPECT_TRUE(controller->decideDownload(std::string(kHome) + "export.csv", TargetFrame::Main));
  EXPECT_TRUE(controller->decidePageTransfer());
}

// One reload is allowed per finished load. The first crash uses it up, the second finds none left
// and adds nothing to the log, and a finished navigation grants it again. Without this limit a
// page that crashes while loading would reload forever.
TEST_F(ControllerTest, ACrashedPageComesBackOnceUntilItLoads) {
  launch();
  controller->webContentProcessDidTerminate(WebProcessEnd::Crashed);
  EXPECT_EQ(platform.log, Log{"web.reload"});
  controller->webContentProcessDidTerminate(WebProcessEnd::Crashed);
  EXPECT_EQ(platform.log, Log{"web.reload"}) << "a crash while reloading is left alone";
  controller->didFinishNavigation();
  // A finished load also starts a refresh, which records its reading of the cookies; clearing
  // keeps that out of the comparison.
  platform.log.clear();
  controller->webContentProcessDidTerminate(WebProcessEnd::ExceededMemoryLimit);
  EXPECT_EQ(platform.log, Log{"web.reload"}) << "a new crash after a finished load";
  platform.log.clear();
  // This load makes a reload possible again. Without it the last check would pass for the wrong
  // reason, because the reload would already have been used up.
  controller->didFinishNavigation();
  platform.log.clear();
  controller->webContentProcessDidTerminate(WebProcessEnd::EndedByUs);
  EXPECT_TRUE(platform.log.empty());
}

// Messages reach the dialogs unchanged: an empty text still shows an alert, and percent signs and
// markup are not interpreted. For the prompt, an empty answer and no answer are different results,
// and scripts can tell them apart.
TEST_F(ControllerTest, ScriptDialogsPassTextsAndAnswersThrough) {
  launch();
  controller->runJavaScriptAlert("");
  platform.dialogs.confirmAnswer = false;
  EXPECT_FALSE(controller->runJavaScriptConfirm("Proceed?"));
  platform.dialogs.confirmAnswer = true;
  EXPECT_TRUE(controller->runJavaScriptConfirm("%s <b>x</b>"));
  platform.dialogs.promptAnswer = "";
  EXPECT_EQ(controller->runJavaScriptTextInput("Name?", std::nullopt), "") << "cleared field is empty text";
  platform.dialogs.promptAnswer.reset();
  EXPECT_EQ(controller->runJavaScriptTextInput("Name?", "def"), std::nullopt) << "cancel is no text";
  const Log expected = {"dialog.alert ", "dialog.confirm Proceed?", "dialog.confirm %s <b>x</b>",
                        "dialog.prompt Name? []", "dialog.prompt Name? [def]"};
  EXPECT_EQ(platform.log, expected);
}

TEST_F(ControllerTest, FileChooserAnswersLaterThroughItsOwnCompletion) {
  launch();
  std::vector<std::optional<std::vector<std::string>>> answers;
  controller->runOpenPanel(false, [&](auto files) { answers.push_back(files); });
  controller->runOpenPanel(true, [&](auto files) { answers.push_back(files); });
  EXPECT_EQ(platform.log, (Log{"dialog.files single", "dialog.files multiple"}));
  EXPECT_TRUE(answers.empty()) << "modeless: nothing answered yet";
  // Answering the second chooser first shows that each callback belongs to its own request: the
  // two files land in answers[0], the cancellation in answers[1].
  platform.dialogs.fileChoices[1](std::vector<std::string>{"/tmp/a", "/tmp/b"});
  platform.dialogs.fileChoices[0](std::nullopt);
  ASSERT_EQ(answers.size(), 2u);
  EXPECT_EQ(answers[0], (std::vector<std::string>{"/tmp/a", "/tmp/b"}));
  EXPECT_EQ(answers[1], std::nullopt);
}

TEST_F(ControllerTest, FinishedLoadRefreshesAndSnapshotsThreeSecondsLater) {
  launch("out/shot.png");
  controller->didFinishNavigation();
  EXPECT_EQ(platform.log, Log{"web.cookies"});
  platform.mainQueue.advance(1000);
  controller->didFinishNavigation();  // a second load before the first snapshot
  platform.mainQueue.advance(1999);
  EXPECT_EQ(countPrefixInLog("web.snapshot"), 0u);
  platform.mainQueue.advance(1);
  EXPECT_EQ(countInLog("web.snapshot out/shot.png"), 1u);
  platform.mainQueue.advance(1000);
  EXPECT_EQ(countInLog("web.snapshot out/shot.png"), 2u) << "each load takes its own";
}

// Which command lines name a path is the command line's table (SnapshotPathTest); without one, a load only refreshes.
TEST_F(ControllerTest, FinishedLoadWithoutAPathTakesNoSnapshot) {
  launch(std::nullopt);
  controller->didFinishNavigation();
  platform.mainQueue.advance(10000);
  EXPECT_EQ(countPrefixInLog("web.snapshot"), 0u);
  EXPECT_EQ(countInLog("web.cookies"), 1u) << "the refresh still starts";
}

// A download's progress reaches the dock's bar; its end, a notification whose buttons open the file or show it
// in its folder; a failure says why, and one the user cancelled says nothing.
TEST_F(ControllerTest, DownloadsShowTheirProgressAndSayWhereTheyWent) {
  launch();
  controller->downloadProgressed(1, 0.0);
  controller->downloadProgressed(1, 0.004);
  controller->downloadProgressed(1, 0.5);
  controller->downloadFinished(1, "/home/u/Downloads/report.pdf");
  EXPECT_EQ(platform.log, (Log{"dock.progress 0 visible", "dock.progress 50 visible", "dock.progress 0 hidden",
                               "desktop.notify download-1 Download finished | report.pdf [Open] [Show in Folder]"}));
  platform.log.clear();
  ASSERT_EQ(platform.desktop.notificationButtons.size(), 2u);
  platform.desktop.notificationButtons[0].chosen();
  platform.desktop.notificationButtons[1].chosen();
  EXPECT_EQ(platform.log, (Log{"desktop.openFile /home/u/Downloads/report.pdf",
                               "desktop.showInFolder /home/u/Downloads/report.pdf"}));

  platform.log.clear();
  controller->downloadProgressed(2, 0.25);
  controller->downloadFailed(2, "big.iso", DownloadFailure::Network);
  controller->downloadFailed(3, "never.txt", DownloadFailure::Cancelled);
  EXPECT_EQ(platform.log, (Log{"dock.progress 25 visible", "dock.progress 0 hidden",
                               "desktop.notify download-2 Download failed | big.iso: the connection was lost."}));
}

// A download that runs before the dock entry is exported shows its bar once the entry is there.
TEST_F(ControllerTest, ProgressBeforeTheDockEntryIsShownWhenItComes) {
  makeController();
  controller->applicationDidFinishLaunching();
  controller->downloadProgressed(1, 0.4);
  EXPECT_EQ(countPrefixInLog("dock.progress"), 0u);
  controller->startBackgroundWork();
  EXPECT_EQ(countInLog("dock.progress 40 visible"), 1u);
}

// The find bar: typing searches, the engine's count sets the label, Enter and Shift+Enter step with it, closing
// takes the highlights away. The index's own cases are FindInPageTest's.
TEST_F(ControllerTest, FindBarSearchesCountsAndSteps) {
  launch();
  controller->perform(MainMenuAction::FindNext);
  EXPECT_EQ(platform.log, Log{"window.findBar"}) << "nothing to find yet: the bar opens";
  platform.log.clear();
  controller->findBarTextChanged("tide");
  controller->findMatchesCounted(3);
  controller->findBarNext();
  controller->perform(MainMenuAction::FindPrevious);
  controller->findBarPrevious();
  EXPECT_EQ(platform.log, (Log{"web.find tide", "window.findStatus ", "window.findStatus 1 of 3", "web.findNext",
                               "window.findStatus 2 of 3", "web.findPrevious", "window.findStatus 1 of 3",
                               "web.findPrevious", "window.findStatus 3 of 3"}));
  platform.log.clear();
  controller->findBarTextChanged("");
  controller->findBarTextChanged("zzz");
  controller->findMatchesCounted(0);
  controller->findBarClosed();
  EXPECT_EQ(platform.log, (Log{"web.endFind", "window.findStatus ", "web.find zzz", "window.findStatus ",
                               "window.findStatus No matches", "web.endFind", "window.findStatus "}));
  platform.log.clear();
  controller->perform(MainMenuAction::Find);
  controller->perform(MainMenuAction::Print);
  EXPECT_EQ(platform.log, (Log{"window.findBar", "web.print"}));
}

}  // namespace
}  // namespace tidewick
