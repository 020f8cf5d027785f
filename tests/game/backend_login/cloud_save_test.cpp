// The cloud save: the throttle and the deferral, code 1350, a failed PUT, download retries, an
// unusable downloaded record and a store with more than one file.
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "game/core/save_json.h"
#include "login_world.h"

namespace kx::test {
namespace {

constexpr int k1350 = static_cast<int>(backend::ErrorCode::FileOperationPending);
constexpr int kDown = static_cast<int>(backend::ErrorCode::ConnectionError);
constexpr const char* kNetworkFailure = "Failed to handle network data! Check your connection and try again!";

// A guest signed in with its first record uploaded, and 15 s of server time passed since.
void SignInIdle(LoginWorld& d) {
  d.login->AnonymousLogin();
  ASSERT_TRUE(d.WaitSignedIn());
  ASSERT_TRUE(d.WaitUploadsIdle());
  d.Run(800);
}

TEST(CloudSave, CallsWithinTheThrottleCollapseIntoOneDeferredUploadOfTheNewestText) {
  LoginWorld d;
  SignInIdle(d);
  GameObject* indicator = d.world->engine->CreateObject("Saving");
  indicator->SetActive(false);
  d.login->savingIndicator = indicator;
  const size_t before = d.transport->PutBodies().size();
  for (int i = 0; i < 10; ++i) {
    d.login->UploadPlayerDataFile(kCloudSaveFileName, "{\"c\": " + std::to_string(i) + "}");
    if (i == 0) {
      EXPECT_TRUE(indicator->activeSelf()) << "shown while the upload runs";
    }
    d.Run(5);  // ten calls within one second
  }
  EXPECT_TRUE(d.login->willSaveAgain);
  ASSERT_TRUE(d.WaitUploadsIdle());
  EXPECT_FALSE(indicator->activeSelf()) << "hidden once the uploads finished";
  const std::vector<std::string> puts = d.transport->PutBodies();
  ASSERT_EQ(puts.size(), before + 2);
  EXPECT_EQ(puts[before], "{\"c\": 0}");
  EXPECT_EQ(puts[before + 1], "{\"c\": 9}");
  EXPECT_EQ(d.CloudText(), "{\"c\": 9}");
  EXPECT_EQ(d.login->GlobalFileLock, 0);
}

TEST(CloudSave, AnUploadBeforeTheFirstServerTimeIsDeferred) {
  LoginWorld d;
  // Two minimum dates: a difference of 0 defers.
  d.login->UploadPlayerDataFile(kCloudSaveFileName, "{}");
  EXPECT_TRUE(d.login->willSaveAgain);
  EXPECT_EQ(d.transport->Count(backend::kOpInitiateFileUploads), 0);
}

TEST(CloudSave, PendingOperationIsAbortedAndTheUploadSentAgainABoundedNumberOfTimes) {
  struct Case {
    const char* label;
    int failures;   ///< initiations refused with 1350 (-1: every one)
    int initiates;  ///< initiations in all
    int aborts;
    bool uploaded;
  };
  const Case cases[] = {
      {"once", 1, 2, 1, true}, {"every time", -1, 4, 3, false},  // three aborts, then the failure path; no retry left
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    LoginWorld d;
    SignInIdle(d);
    const int initiates = d.transport->Count(backend::kOpInitiateFileUploads);
    d.transport->Fail(backend::kOpInitiateFileUploads, k1350, c.failures);
    d.login->saveFileAttempts = 0;
    d.login->UploadPlayerDataFile(kCloudSaveFileName, "{\"c\": 77}");
    ASSERT_TRUE(d.WaitUploadsIdle());
    d.Run(200);  // nothing more starts by itself
    EXPECT_EQ(d.transport->Count(backend::kOpInitiateFileUploads) - initiates, c.initiates);
    EXPECT_EQ(d.transport->Count(backend::kOpAbortFileUploads), c.aborts);
    EXPECT_EQ(d.login->GlobalFileLock, 0);
    EXPECT_EQ(d.CloudText() == "{\"c\": 77}", c.uploaded);
    EXPECT_EQ(d.Toasts(kNetworkFailure), c.uploaded ? 0u : 1u);
    if (!c.uploaded) {
      // The next save call tries afresh and goes through once the store answers again.
      d.transport->Clear(backend::kOpInitiateFileUploads);
      d.login->UploadPlayerDataFile(kCloudSaveFileName, "{\"c\": 78}");
      ASSERT_TRUE(d.WaitUploadsIdle());
      EXPECT_EQ(d.CloudText(), "{\"c\": 78}");
      EXPECT_EQ(d.login->saveFileAttempts, 0);
    }
  }
}

TEST(CloudSave, FailedPutAbortsThePendingUploadAndRetries) {
  LoginWorld d;
  SignInIdle(d);
  const int initiates = d.transport->Count(backend::kOpInitiateFileUploads);
  d.transport->Fail("WebPut", kDown, 1);
  LogCapture logs;
  d.login->UploadPlayerDataFile(kCloudSaveFileName, "{\"c\": 5}");
  ASSERT_TRUE(d.WaitUploadsIdle());
  EXPECT_TRUE(logs.Contains("BEL: OnInitFileUpload - "));
  EXPECT_EQ(d.transport->Count(backend::kOpAbortFileUploads), 1);
  // The retry is not refused as pending: the aborted upload left nothing behind.
  EXPECT_EQ(d.transport->Count(backend::kOpInitiateFileUploads) - initiates, 2);
  EXPECT_EQ(d.CloudText(), "{\"c\": 5}");
  EXPECT_EQ(d.login->GlobalFileLock, 0);
}

TEST(CloudSave, FailedUploadsRetryAtMostTheLimitInARow) {
  LoginWorld d;
  SignInIdle(d);
  const int initiates = d.transport->Count(backend::kOpInitiateFileUploads);
  d.transport->Fail(backend::kOpFinalizeFileUploads, kDown, -1);
  d.login->UploadPlayerDataFile(kCloudSaveFileName, "{\"c\": 6}");
  ASSERT_TRUE(d.WaitUploadsIdle());
  const int tried = d.transport->Count(backend::kOpFinalizeFileUploads);
  const int started = d.transport->Count(backend::kOpInitiateFileUploads) - initiates;
  d.Run(1000);  // 20 s: no retry starts by itself once the attempts are spent
  EXPECT_EQ(d.transport->Count(backend::kOpFinalizeFileUploads), tried);
  EXPECT_EQ(d.transport->Count(backend::kOpInitiateFileUploads) - initiates, started);
  // Each attempt may first clear the upload its failed finalize left pending.
  EXPECT_EQ(d.login->saveFileAttempts, d.login->maxSaveAttempts);
  EXPECT_LE(started, d.login->maxSaveAttempts * 2);
  EXPECT_EQ(d.login->GlobalFileLock, 0);
}

// A device with an account whose cloud record holds `text` (and maybe a second file).
std::shared_ptr<LoginWorld::Shared> AccountWithCloud(const std::string& text, bool secondFile, TempDir& device) {
  auto shared = std::make_shared<LoginWorld::Shared>();
  LoginWorld d(shared, device.path());
  d.login->AnonymousLogin();
  EXPECT_TRUE(d.WaitSignedIn());
  EXPECT_TRUE(d.WaitUploadsIdle());
  d.Run(800);
  d.login->UploadPlayerDataFile(kCloudSaveFileName, text);
  EXPECT_TRUE(d.WaitUploadsIdle());
  if (secondFile) {
    d.Run(800);
    d.login->UploadPlayerDataFile("notes.json", "{}");
    EXPECT_TRUE(d.WaitUploadsIdle());
  }
  return shared;
}

TEST(CloudSave, DownloadsRetryThenReportTheConnectionFailure) {
  struct Case {
    int failures;
    bool signsIn;
    int gets;  ///< with maxAttemptsLoadFiles 3
  };
  const Case cases[] = {{2, true, 3}, {3, true, 4}, {4, false, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.failures);
    TempDir device;
    GameSave record;
    record.c = 900;
    record.sT = "7/15/2026 9:00:00 AM";  // newer than the device copy
    auto shared = AccountWithCloud(GameSaveToJson(record), false, device);
    LoginWorld d(shared, device.path());
    d.transport->Fail("WebGet", kDown, c.failures);
    LogCapture logs;
    d.login->AnonymousLogin();
    d.RunUntil([&] { return d.SignedIn() || logs.Contains("Generic Connection Failure"); });
    d.Run(20);
    EXPECT_EQ(d.SignedIn(), c.signsIn);
    EXPECT_EQ(d.transport->Count("WebGet"), c.gets);
    EXPECT_EQ(d.login->GlobalFileLock, 0);
    EXPECT_EQ(d.login->loadFilesAttempts, 0);
    if (c.signsIn) {
      EXPECT_EQ(d.world->current->currentCredits, 900);
    } else {
      EXPECT_EQ(GameSave::current, nullptr);          // no earlier record left in use
      EXPECT_EQ(d.Toasts("Failed to Connect!"), 0u);  // the loading screen shows nothing
      EXPECT_EQ(d.world->login.starts, 0);
    }
  }
}

TEST(CloudSave, AnEmptyOrMalformedRecordLogsOutWithoutStartingTheSession) {
  for (const char* text : {"", "{\"c\": \"lots\"", "[1, 2]"}) {
    SCOPED_TRACE(text);
    TempDir device;
    auto shared = AccountWithCloud(text, false, device);
    LoginWorld d(shared, device.path());
    d.login->AnonymousLogin();
    ASSERT_TRUE(d.RunUntil([&] { return d.Toasts("Failed to Load Player Data") > 0; }));
    d.Run(50);
    EXPECT_FALSE(d.SignedIn());
    EXPECT_EQ(d.world->login.starts, 0);
    EXPECT_EQ(GameSave::current, nullptr);
    EXPECT_TRUE(d.login->entityId.empty());
  }
}

TEST(CloudSave, StartUpRunsOnceAfterEveryFileArrived) {
  TempDir device;
  GameSave record;
  record.c = 42;
  auto shared = AccountWithCloud(GameSaveToJson(record), true, device);
  LoginWorld d(shared, device.path());
  d.login->AnonymousLogin();
  ASSERT_TRUE(d.WaitSignedIn());
  d.Run(50);
  EXPECT_EQ(d.transport->Count("WebGet"), 2);
  EXPECT_EQ(d.world->login.starts, 1);
  EXPECT_EQ(d.login->_entityFileJson.size(), 2u);
}

TEST(CloudSave, AnUploadDuringTheDownloadIsDeferredNotLost) {
  TempDir device;
  auto shared = AccountWithCloud(GameSaveToJson(GameSave()), false, device);
  LoginWorld d(shared, device.path());
  d.login->AnonymousLogin();
  ASSERT_TRUE(d.RunUntil([&] { return d.login->GlobalFileLock > 0; }));
  d.login->UploadPlayerDataFile(kCloudSaveFileName, "{\"c\": 3}");
  EXPECT_TRUE(d.login->willSaveAgain);
  ASSERT_TRUE(d.WaitSignedIn());
  ASSERT_TRUE(d.RunUntil([&] { return d.CloudText() == "{\"c\": 3}"; }, 3000));
}

}  // namespace
}  // namespace kx::test
