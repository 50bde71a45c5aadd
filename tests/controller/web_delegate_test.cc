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

// Notifications go to service pages only, and the service's origins have them from the start; choosing one of them
// brings the window forward.
TEST_F(ControllerTest, NotificationsAreTheServicesAndBringTheWindowBack) {
  launch();
  web().pageUrl = "http://127.0.0.1:8731/chat";
  EXPECT_TRUE(controller->decidePermission(PermissionKind::Notifications));
  web().pageUrl = "http://localhost:8731/chat";
  EXPECT_FALSE(controller->decidePermission(PermissionKind::Notifications));
  EXPECT_EQ(controller->notificationOrigins(),
            (std::vector<std::string>{"http://127.0.0.1:8731", "https://tidewick.app", "https://app.tidewick.app"}));
  controller->windowShouldClose();
  platform.log.clear();
  controller->notificationClicked();
  EXPECT_EQ(platform.log, Log{"window.present 0"});
  EXPECT_TRUE(window().visible);
}

// Which downloads ask is the download rule's table (DownloadRuleTest); here the page on top at the moment counts.
TEST_F(ControllerTest, DownloadsOfTheServiceAskWhereOthersAreRefused) {
  launch();
  web().pageUrl = "http://127.0.0.1:8731/files";
  EXPECT_TRUE(controller->decideDownload("http://127.0.0.1:8731/export.csv"));
  EXPECT_FALSE(controller->decideDownload("http://localhost:8731/export.csv")) << "another host's frame";
  web().pageUrl = "about:blank";
  EXPECT_FALSE(controller->decideDownload("http://127.0.0.1:8731/export.csv")) << "no service page on top";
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

TEST_F(ControllerTest, ACrashedPageComesBackOnceUntilItLoads) {
  launch();
  controller->webContentProcessDidTerminate(WebProcessEnd::Crashed);
  EXPECT_EQ(platform.log, Log{"web.reload"});
  controller->webContentProcessDidTerminate(WebProcessEnd::Crashed);
  EXPECT_EQ(platform.log, Log{"web.reload"}) << "a crash while reloading is left alone";
  controller->didFinishNavigation();
  platform.log.clear();
  controller->webContentProcessDidTerminate(WebProcessEnd::ExceededMemoryLimit);
  EXPECT_EQ(platform.log, Log{"web.reload"}) << "a new crash after a finished load";
  platform.log.clear();
  controller->didFinishNavigation();
  platform.log.clear();
  controller->webContentProcessDidTerminate(WebProcessEnd::EndedByUs);
  EXPECT_TRUE(platform.log.empty());
}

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

}  // namespace
}  // namespace tidewick
